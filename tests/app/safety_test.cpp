// End-to-end runs of the built Halvoren32 where a careless run would lose data: folders that
// cannot be read, names that differ only in letter case, mounts inside the target, folders nested
// in each other, and the attributes that must survive a copy.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "program.h"
#include "support/temp_tree.h"

namespace halvoren {
namespace {

using testing::HandToUnprivileged;
using testing::HasLineContaining;
using testing::HasLineStartingWith;
using testing::LabelOf;
using testing::LocalTime;
using testing::Program;
using testing::SplitLines;
using testing::TempTree;
using namespace std::chrono_literals;

const std::int64_t kOld = LocalTime(2021, 3, 4);
const std::int64_t kNew = LocalTime(2022, 5, 6);

constexpr const char* kReplicate = "DeleteUnmatched=1\nReplicateFolders=1\nDeleteUnmatchedWarningDelay=0\n";
constexpr const char* kDeleteUnmatched = "DeleteUnmatched=1\nDeleteUnmatchedWarningDelay=0\n";

class SafetyTest : public ::testing::Test {
 protected:
  SafetyTest() : program_(Tree.Path("home")) { Tree.AddFolder("home"); }

  // A configuration RUN.CFG in the program folder with these [File Options] lines.
  void Configure(const std::string& fileOptions) {
    Tree.AddFile("home/RUN.CFG", "[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\n" + fileOptions);
  }
  // Runs in the tree's root with RUN.CFG (see Configure) when one was written.
  int Run(std::vector<std::string> arguments) {
    if (Tree.Exists("home/RUN.CFG")) arguments.push_back("-C:RUN.CFG");
    return program_.Run(arguments, Tree.Root());
  }
  Program& Prog() { return program_; }
  std::vector<std::string> Err() { return SplitLines(Prog().Stderr()); }

  TempTree Tree;

 private:
  Program program_;
};

// --- A source folder that cannot be read keeps its target copy ---------------------------------

struct UnreadableCase {
  const char* Label;
  mode_t Mode;
  const char* Options;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.Label; }

class UnreadableFolderTest : public SafetyTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFolderTest, TargetCopyIsKeptWholeAndTheRunSaysSo) {
  const UnreadableCase& c = GetParam();
  Tree.AddFile("Proj/a.txt", "alpha", kNew);
  Tree.AddFile("Proj/locked/x.txt", "x, newer", kNew);
  Tree.AddFile("Proj/locked/deep/y.txt", "y", kOld);
  Tree.AddFile("Backup/Proj/locked/x.txt", "x", kOld);
  Tree.AddFile("Backup/Proj/locked/gone-from-source.txt", "only in the target", kOld);
  Tree.AddFile("Backup/Proj/locked/deep/y.txt", "y", kOld);
  Configure(c.Options);
  const std::string handOver = HandToUnprivileged(Tree.Root());
  if (!handOver.empty()) GTEST_SKIP() << handOver;
  Prog().Unprivileged = true;
  ASSERT_EQ(chmod(Tree.Path("Proj/locked").c_str(), c.Mode), 0);

  const int status = Run({"./Proj", "./Backup", "AUTORUN"});
  chmod(Tree.Path("Proj/locked").c_str(), 0755);

  EXPECT_EQ(status, 1) << Prog().Stderr();
  EXPECT_EQ(Tree.List("Backup/Proj/locked"),
            (std::vector<std::string>{"deep", "deep/y.txt", "gone-from-source.txt", "x.txt"}))
      << Prog().Stderr();
  EXPECT_EQ(Tree.Read("Backup/Proj/locked/x.txt"), "x");
  EXPECT_EQ(Tree.Read("Backup/Proj/locked/gone-from-source.txt"), "only in the target");
  EXPECT_EQ(Tree.Read("Backup/Proj/a.txt"), "alpha") << "the readable rest is still copied";
  const std::vector<std::string> err = Err();
  ASSERT_FALSE(err.empty());
  EXPECT_TRUE(HasLineStartingWith(err, "Done: There are messages! ")) << Prog().Stderr();
  EXPECT_TRUE(HasLineContaining(err, Tree.Path("Proj/locked"))) << "the message names the folder\n"
                                                                 << Prog().Stderr();
}

// Each permission as a real user meets it, which only the built program run as one shows; the
// engine's table crosses every way of being unreadable with replicating and deleting only.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableFolderTest,
                         ::testing::Values(UnreadableCase{"NoAccessReplicate", 0000, kReplicate},
                                           UnreadableCase{"NoListingDeleteUnmatched", 0300, kDeleteUnmatched},
                                           UnreadableCase{"NoSearchReplicate", 0600, kReplicate}),
                         LabelOf<UnreadableCase>);

// --- Names that differ only in letter case ------------------------------------------------------

struct CaseNameCase {
  const char* Label;
  const char* Options;
  std::vector<std::string> Arguments;
  // Files written before the run: old ones at kOld, new ones at kNew.
  std::vector<std::string> OldFiles;
  std::vector<std::string> NewFiles;
  // The tree below `Root` afterwards, and the files that hold the new content.
  const char* Root;
  std::vector<std::string> Expected;
  std::vector<std::string> Updated;
};

void PrintTo(const CaseNameCase& c, std::ostream* out) { *out << c.Label; }

class CaseNameTest : public SafetyTest, public ::testing::WithParamInterface<CaseNameCase> {};

TEST_P(CaseNameTest, TheSourceSpellingWinsAndNothingIsDoubled) {
  const CaseNameCase& c = GetParam();
  for (const std::string& name : c.OldFiles) Tree.AddFile(name, "old " + name, kOld);
  for (const std::string& name : c.NewFiles) Tree.AddFile(name, "new", kNew);
  Configure(c.Options);

  EXPECT_EQ(Run(c.Arguments), 0) << Prog().Stderr();
  EXPECT_EQ(Tree.List(c.Root), c.Expected) << Prog().Stderr();
  for (const std::string& name : c.Updated) {
    EXPECT_EQ(Tree.Read(std::string(c.Root) + "/" + name), "new") << name;
  }
}

// How names of other letter case pair up is the engine's rule, tested there with every kind of
// deletion; this run shows that the program's folder pair, its sub-folder and its options reach it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseNameTest,
    ::testing::Values(
        CaseNameCase{"SubFolderOfOtherCaseReplicate", kReplicate, {"./Photos", "./Backup", "AUTORUN"},
                     {"Backup/photos/p.jpg", "Backup/photos/stale.jpg"}, {"Photos/p.jpg"},
                     "Backup", {"photos", "photos/p.jpg"}, {"photos/p.jpg"}}),
    LabelOf<CaseNameCase>);

// --- A mount inside the target ------------------------------------------------------------------

// A bind mount, undone when the test ends however it ends.
class BindMount {
 public:
  BindMount(const std::string& from, const std::string& onto) : onto_(onto) {
    if (mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~BindMount() {
    if (mounted_) umount2(onto_.c_str(), MNT_DETACH);
  }
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  [[nodiscard]] bool Mounted() const { return mounted_; }
  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  std::string onto_;
  bool mounted_ = false;
  std::string error_;
};

// Disabled while it fails: the run keeps the mount point itself but still deletes the folders
// and files below it (outside/sub and sub/two.txt go). Enable it with the fix in the deletion of
// unmatched folders.
TEST_F(SafetyTest, ReplicationLeavesTheFilesOfAMountInsideTheTarget) {
  if (geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
  Tree.AddFile("Proj/a.txt", "alpha", kNew);
  Tree.AddFile("outside/one.txt", "one", kOld);
  Tree.AddFile("outside/sub/two.txt", "two", kOld);
  Tree.AddFolder("Backup/Proj/mounted");
  Configure(kReplicate);
  BindMount bind(Tree.Path("outside"), Tree.Path("Backup/Proj/mounted"));
  if (!bind.Mounted()) GTEST_SKIP() << "cannot bind-mount here: " << bind.Error();

  EXPECT_EQ(Run({"./Proj", "./Backup", "AUTORUN"}), 1) << Prog().Stderr();
  EXPECT_EQ(Tree.List("outside"), (std::vector<std::string>{"one.txt", "sub", "sub/two.txt"})) << Prog().Stderr();
  EXPECT_EQ(Tree.Read("outside/one.txt"), "one");
  EXPECT_EQ(Tree.Read("Backup/Proj/a.txt"), "alpha");
  EXPECT_TRUE(HasLineContaining(Err(), Tree.Path("Backup/Proj/mounted"))) << "the run names the mount\n"
                                                                          << Prog().Stderr();
}

// --- Folders inside each other ------------------------------------------------------------------

// Which pairs nest is the engine's rule, tested there on every relation; this run shows that the
// program refuses one before anything is touched.
TEST_F(SafetyTest, SourceInsideTargetIsRefusedAndTheTreeIsUntouched) {
  Tree.AddFile("Backup/src/a.txt", "alpha", kNew);
  Tree.AddFile("Backup/other.txt", "not in the source", kOld);
  Tree.AddFile("Backup/keep/b.txt", "b", kOld);
  Configure(std::string(kReplicate) + "CreateSubFolderOption=0\n");
  const std::vector<std::string> before = Tree.List("Backup");

  EXPECT_EQ(Run({"./Backup/src", "./Backup", "AUTORUN"}), 3);
  EXPECT_NE(Prog().Stderr().find("the source lies inside the target folder"), std::string::npos) << Prog().Stderr();
  EXPECT_EQ(Tree.List("Backup"), before);
  EXPECT_EQ(Tree.Read("Backup/other.txt"), "not in the source");
}

// --- Folders reached through a bind mount of the other ----------------------------------------

struct BoundCase {
  const char* Label;
  std::vector<std::string> Arguments;
  const char* Options;
  const char* Says;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.Label; }

class BoundFolderTest : public SafetyTest, public ::testing::WithParamInterface<BoundCase> {};

// "share" is "data" mounted a second time: share/photos is data/photos under another name.
TEST_P(BoundFolderTest, IsRefusedAndTheTreeIsUntouched) {
  if (geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
  Tree.AddFile("data/photos/a.jpg", "a", kNew);
  Tree.AddFile("data/photos/b.jpg", "b", kOld);
  Tree.AddFile("data/notes.txt", "not in the source", kOld);
  Tree.AddFolder("data/backup");
  Tree.AddFolder("share");
  Configure(GetParam().Options);
  const std::vector<std::string> before = Tree.List("data");
  BindMount bind(Tree.Path("data"), Tree.Path("share"));
  if (!bind.Mounted()) GTEST_SKIP() << "cannot bind-mount here: " << bind.Error();

  EXPECT_EQ(Run(GetParam().Arguments), 3) << Prog().Stderr();
  EXPECT_TRUE(HasLineContaining(Err(), GetParam().Says)) << Prog().Stderr();
  EXPECT_EQ(Tree.List("data"), before);
  EXPECT_EQ(Tree.Read("data/photos/a.jpg"), "a");
  EXPECT_EQ(Tree.Read("data/notes.txt"), "not in the source");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundFolderTest,
    ::testing::Values(BoundCase{"SourceThroughTheTargetsMount", {"./share/photos", "./data", "AUTORUN"}, kReplicate,
                                "the target is the source folder itself"},
                      BoundCase{"SourceThroughTheTargetsMountFlat",
                                {"./share/photos", "./data", "AUTORUN"},
                                "DeleteUnmatched=1\nReplicateFolders=1\nDeleteUnmatchedWarningDelay=0\n"
                                "CreateSubFolderOption=0\n",
                                "the source lies inside the target folder"},
                      BoundCase{"TargetThroughTheSourcesMount", {"./data", "./share/backup", "AUTORUN"}, kReplicate,
                                "the target lies inside the source folder"},
                      BoundCase{"MonitoredTargetThroughTheSourcesMount", {"./data", "./share/backup", "AUTORUN", "-R"},
                                "", "the monitor would see every copy as a change"}),
    LabelOf<BoundCase>);

// --- A source medium that goes away -------------------------------------------------------------

struct MediumCase {
  const char* Label;
  const char* Switch;
  // A tmpfs mounted on the source, or (nullptr) the tree's folder "medium" bound onto it, which
  // can be mounted again as the same file system.
  const char* Type;
};

void PrintTo(const MediumCase& c, std::ostream* out) { *out << c.Label; }

class GoneMediumTest : public SafetyTest, public ::testing::WithParamInterface<MediumCase> {
 protected:
  // Waits (at most 30 s) until `done` holds.
  template <class Done>
  bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return done();
  }
};

// Unmounted, the source's bare mount point is a missing folder, not an empty one: the replica
// keeps every file; the same medium mounted again is synchronised again.
TEST_P(GoneMediumTest, TheReplicaKeepsEveryFileUntilTheMediumIsBack) {
  const MediumCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "mounts need root";
  const bool bind = c.Type == nullptr;
  Tree.AddFolder("medium");
  Tree.AddFolder("Proj");
  Tree.AddFolder("Backup");
  Configure(kReplicate);
  auto mountMedium = [&]() -> bool {
    const int result = bind ? mount(Tree.Path("medium").c_str(), Tree.Path("Proj").c_str(), nullptr, MS_BIND, nullptr)
                            : mount("none", Tree.Path("Proj").c_str(), c.Type, 0, nullptr);
    return result == 0;
  };
  if (!mountMedium()) GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
  struct Unmount {
    std::string Point;
    ~Unmount() { umount2(Point.c_str(), MNT_DETACH); }
  } unmountAtEnd{Tree.Path("Proj")};
  Tree.AddFile("Proj/a.txt", "alpha", kOld);
  Tree.AddFile("Proj/sub/b.txt", "beta", kOld);
  const std::vector<std::string> replica = {"a.txt", "sub", "sub/b.txt"};
  // A minute of one second: the schedule's own timing, shortened by the test build.
  Prog().Executable = HALVOREN32_TEST_BUILD_PATH;
  Prog().Env.push_back("HALVOREN_MINUTE_SECONDS=1");
  Prog().Start({"./Proj", "./Backup", "AUTORUN", c.Switch, "-C:RUN.CFG"}, Tree.Root());
  ASSERT_TRUE(WaitFor([&] { return Prog().Stderr().find("staying on") != std::string::npos; })) << Prog().Stderr();
  ASSERT_EQ(Tree.List("Backup/Proj"), replica) << Prog().Stderr();

  ASSERT_EQ(umount2(Tree.Path("Proj").c_str(), 0), 0) << std::strerror(errno);
  const std::string notice = std::string(c.Switch) == "-R" ? "Monitored Folder Not Found: " : "is missing";
  EXPECT_TRUE(WaitFor([&] { return HasLineContaining(Err(), notice); })) << Prog().Stderr();
  // Long enough for the monitor to look for the folder twice and for several scheduled runs.
  std::this_thread::sleep_for(5s);
  EXPECT_EQ(Tree.List("Backup/Proj"), replica) << Prog().Stderr();
  EXPECT_FALSE(HasLineContaining(Err(), "Monitoring Source Folder Again: ")) << Prog().Stderr();

  if (bind) {
    Tree.AddFile("medium/later.txt", "later", kNew);
    ASSERT_TRUE(mountMedium()) << std::strerror(errno);
    EXPECT_TRUE(WaitFor([&] { return Tree.Exists("Backup/Proj/later.txt"); })) << Prog().Stderr();
    EXPECT_EQ(Tree.List("Backup/Proj"), (std::vector<std::string>{"a.txt", "later.txt", "sub", "sub/b.txt"}));
    if (std::string(c.Switch) == "-R") {
      EXPECT_TRUE(HasLineContaining(Err(), "Monitoring Source Folder Again: ")) << Prog().Stderr();
    }
  }
  Prog().Signal(SIGTERM);
  EXPECT_EQ(Prog().Wait(), 2) << Prog().Stderr();
}

INSTANTIATE_TEST_SUITE_P(Cases, GoneMediumTest,
                         ::testing::Values(MediumCase{"MonitorTmpfs", "-R", "tmpfs"},
                                           MediumCase{"MonitorBindMount", "-R", nullptr},
                                           MediumCase{"ScheduleTmpfs", "-S1", "tmpfs"},
                                           MediumCase{"ScheduleBindMount", "-S1", nullptr}),
                         LabelOf<MediumCase>);

TEST_F(SafetyTest, ATargetInsideTheSourceIsLeftOutOfTheWalk) {
  Tree.AddFile("Proj/a.txt", "alpha", kOld);
  Tree.AddFile("Proj/sub/b.txt", "beta", kOld);
  Tree.AddFolder("Proj/backup");
  const std::vector<std::string> copied = {"a.txt", "sub", "sub/b.txt"};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Run({"./Proj", "./Proj/backup", "AUTORUN"}), 0) << Prog().Stderr();
    EXPECT_EQ(Tree.List("Proj/backup/Proj"), copied) << "the target holds no copy of itself";
  }
}

// --- Attributes and permissions reach the target ------------------------------------------------

std::optional<std::uint32_t> StoredBits(const std::string& path, bool& readable) {
  char text[64] = {};
  const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text - 1);
  readable = length >= 0 || errno == ENODATA;
  if (length < 0) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(std::string(text, static_cast<std::size_t>(length)), nullptr, 0));
}

TEST_F(SafetyTest, StoredAttributesAndPermissionsReachTheTarget) {
  struct Stored {
    const char* Name;
    const char* Text;
    std::uint32_t Bits;
  };
  const Stored stored[] = {{"system.txt", "0x24", 0x24}, {"hidden.txt", "0x22", 0x22}, {"plain.txt", "0x0", 0}};
  for (const Stored& s : stored) {
    Tree.AddFile(std::string("Proj/") + s.Name, s.Name, kOld);
    if (setxattr(Tree.Path(std::string("Proj/") + s.Name).c_str(), "user.DOSATTRIB", s.Text, std::strlen(s.Text), 0) !=
        0) {
      GTEST_SKIP() << "the file system stores no user attributes: " << std::strerror(errno);
    }
  }
  struct Mode {
    const char* Name;
    mode_t Bits;
  };
  const Mode modes[] = {{"readonly.txt", 0444}, {"private.txt", 0600}, {"tool.sh", 0755}};
  for (const Mode& m : modes) {
    Tree.AddFile(std::string("Proj/") + m.Name, m.Name, kOld);
    ASSERT_EQ(chmod(Tree.Path(std::string("Proj/") + m.Name).c_str(), m.Bits), 0);
  }
  Tree.AddFolder("Backup");

  ASSERT_EQ(Run({"./Proj", "./Backup", "AUTORUN"}), 0) << Prog().Stderr();
  for (const Stored& s : stored) {
    bool readable = false;
    const std::optional<std::uint32_t> bits = StoredBits(Tree.Path(std::string("Backup/Proj/") + s.Name), readable);
    ASSERT_TRUE(readable) << s.Name;
    EXPECT_EQ(bits.value_or(0), s.Bits) << s.Name;
  }
  for (const Mode& m : modes) {
    struct stat st {};
    ASSERT_EQ(stat(Tree.Path(std::string("Backup/Proj/") + m.Name).c_str(), &st), 0) << m.Name;
    EXPECT_EQ(st.st_mode & 07777, m.Bits) << m.Name;
  }
}

// --- Owner and group of the copies of an ordinary user ------------------------------------------

TEST_F(SafetyTest, AnOrdinaryUsersCopiesKeepTheirGroupOrItsRightsGo) {
  if (geteuid() != 0) GTEST_SKIP() << "handing the source to another user needs root";
  constexpr int kOtherUser = 4444;
  constexpr int kHeldGroup = 5555;     // the running user is a member
  constexpr int kForeignGroup = 6666;  // it is not
  struct Entry {
    const char* Path;
    bool Folder;
    int Group;
    mode_t Mode;
    int CopyGroup;
    mode_t CopyMode;
  };
  const Entry entries[] = {
      {"team", true, kHeldGroup, 0750, kHeldGroup, 0750},
      {"team/plan.txt", false, kHeldGroup, 0640, kHeldGroup, 0640},
      {"shared.txt", false, kHeldGroup, 0640, kHeldGroup, 0640},
      // Read as anyone; the group the copy gets in its place may do no more than anyone.
      {"public", true, kForeignGroup, 0775, testing::kUnprivilegedId, 0755},
      {"public/notes.txt", false, kForeignGroup, 0664, testing::kUnprivilegedId, 0644},
  };
  for (const Entry& e : entries) {
    if (e.Folder) Tree.AddFolder(std::string("Proj/") + e.Path);
    else Tree.AddFile(std::string("Proj/") + e.Path, e.Path, kOld);
  }
  Tree.AddFolder("Backup");
  const std::string handOver = HandToUnprivileged(Tree.Root());
  if (!handOver.empty()) GTEST_SKIP() << handOver;
  for (const Entry& e : entries) {
    const std::string path = Tree.Path(std::string("Proj/") + e.Path);
    ASSERT_EQ(lchown(path.c_str(), kOtherUser, static_cast<gid_t>(e.Group)), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), e.Mode), 0) << path;
  }
  Prog().Unprivileged = true;
  Prog().Groups = {kHeldGroup};

  ASSERT_EQ(Run({"./Proj", "./Backup", "AUTORUN"}), 0) << Prog().Stderr();
  for (const Entry& e : entries) {
    struct stat st {};
    ASSERT_EQ(lstat(Tree.Path(std::string("Backup/Proj/") + e.Path).c_str(), &st), 0) << e.Path;
    EXPECT_EQ(st.st_uid, static_cast<uid_t>(testing::kUnprivilegedId)) << e.Path;
    EXPECT_EQ(st.st_gid, static_cast<gid_t>(e.CopyGroup)) << e.Path;
    EXPECT_EQ(st.st_mode & 07777, e.CopyMode) << e.Path;
  }
}

}  // namespace
}  // namespace halvoren
