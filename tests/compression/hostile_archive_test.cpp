// Archives written by other tools, damaged or hostile, and source folders an archive cannot mirror
// name for name: what reaches the target, what is reported, and what later runs do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "compression/compressed_commands.h"
#include "compression/zip_archive_side.h"
#include "engine/run_driver.h"
#include "zip_fixture.h"

namespace halvoren::compression {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using engine::Side;
using testing::ReadPythonZip;

class HostileArchiveTest : public ::testing::Test, public testing::ZipFixture {
 protected:
  void SetUp() override {
    Ctx().Options.DisplayMessages = false;
    Ctx().Options.CreateSubFolder = false;
    Ctx().Options.IncludeSubFolderOption = true;
    Ctx().Options.UseCompression = true;
    Tree.AddFolder("src");
    Tree.AddFolder("dst");
    Ctx().Archive = ArchiveSide.get();
  }
  void Run() { engine::SyncButtonClick(Ctx(), engine::Originator::SyncButton); }
  std::int64_t Transferred() { return Ctx().Counters.TotFilesAdded + Ctx().Counters.TotFilesUpdated; }
  std::size_t MessagesWith(const std::string& text) const {
    const std::vector<std::string> lines = Messages();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  // Name and bytes of every file of dst/ (folders and what is in them left out).
  std::map<std::string, std::string> TargetFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Tree.Path("dst"))) {
      if (entry.is_regular_file()) files[entry.path().filename().string()] = testing::ReadFile(entry.path().string());
    }
    return files;
  }
  std::map<std::string, std::string> Contents(const std::string& archive) {
    std::map<std::string, std::string> contents;
    for (const auto& [name, member] : ReadPythonZip(Tree.Path(archive))) contents[name] = member.Bytes;
    return contents;
  }
};

using Members = std::vector<std::pair<std::string, std::string>>;
using Files = std::map<std::string, std::string>;

struct ArchiveCase {
  const char* Name;
  Members InArchive;
  std::map<std::string, std::uint32_t> Declared;
  // A folder of the target named like a member.
  const char* FolderInTarget;
  // Free space the target reports (-2: the real value).
  std::int64_t FreeSpace;
  Files Expected;
  std::int64_t Added;
  const char* Message;
  // The second run has nothing to do and says what it says once.
  bool SecondRunIdle;
};

TEST_F(HostileArchiveTest, ExpandingWritesEveryGoodMemberAndCountsOnlyWhatWasWritten) {
  const std::string longName(300, 'n');
  const std::string big(3 * 1024 * 1024, '\0');
  const ArchiveCase cases[] = {
      {"a member named like a folder of the target", {{"one.txt", "1"}, {"taken", "x"}, {"two.txt", "2"}}, {}, "taken",
       -2, {{"one.txt", "1"}, {"two.txt", "2"}}, 2, "taken: a folder", false},
      {"a member holding far more than it declares",
       {{"one.txt", "1"}, {"bomb.bin", big}, {"two.txt", "2"}}, {{"bomb.bin", 1000}}, nullptr, -2,
       {{"one.txt", "1"}, {"two.txt", "2"}}, 2, "more than the 1000 bytes", false},
      {"a member holding less than it declares", {{"short.txt", std::string(100, 's')}, {"two.txt", "2"}},
       {{"short.txt", 5000}}, nullptr, -2, {{"two.txt", "2"}}, 1, "short.txt", false},
      {"a member whose name is too long for a file", {{"one.txt", "1"}, {longName, "long"}, {"two.txt", "2"}}, {},
       nullptr, -2, {{"one.txt", "1"}, {"two.txt", "2"}}, 2, "File name too long", false},
      {"a target without room for the declared size", {{"data.bin", std::string(5000, 'd')}}, {}, nullptr, 1000, {},
       0, "Does Not Have Enough Available Space!", false},
      {"one name written twice", {{"dup.txt", "older"}, {"keep.txt", "k"}, {"dup.txt", "newer"}}, {}, nullptr, -2,
       {{"dup.txt", "newer"}, {"keep.txt", "k"}}, 2, "passed over", true},
      {"names differing only in case", {{"dup.txt", "lower"}, {"DUP.TXT", "upper"}}, {}, nullptr, -2,
       {{"DUP.TXT", "upper"}}, 1, "passed over", true},
  };
  Ctx().Options.CompressExpand = engine::CompressDirection::ExpandSource;
  for (const ArchiveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree.Remove("dst");
    Tree.AddFolder("dst");
    if (c.FolderInTarget != nullptr) Tree.AddFolder(std::string("dst/") + c.FolderInTarget);
    testing::WriteCraftedZip(Tree.Path("src/src.ZIP"), c.InArchive, c.Declared);
    Faults.FreeSpaceOverride = c.FreeSpace;

    Run();
    EXPECT_EQ(TargetFiles(), c.Expected);
    EXPECT_EQ(Ctx().Counters.TotFilesAdded, c.Added);
    EXPECT_EQ(MessagesWith(c.Message), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Ctx().StatusText, "Done: There are messages!");
    if (c.FolderInTarget != nullptr) {
      EXPECT_TRUE(std::filesystem::is_directory(Tree.Path("dst/") + c.FolderInTarget));
    }

    if (c.SecondRunIdle) {
      Run();
      EXPECT_EQ(Transferred(), 0);
      EXPECT_EQ(TargetFiles(), c.Expected);
      EXPECT_EQ(MessagesWith(c.Message), 1u) << ::testing::PrintToString(Messages());
      EXPECT_EQ(MessagesWith("File Size Discrepancy"), 0u);
    }
  }
}

TEST_F(HostileArchiveTest, ExpandCompressedFolderGoesOnPastABadMemberAndStopsEachAtItsDeclaredSize) {
  testing::WriteCraftedZip(Tree.Path("dst/dst.ZIP"),
                           {{"one.txt", "1"}, {"bomb.bin", std::string(2 * 1024 * 1024, 'b')}, {"two.txt", "2"}},
                           {{"bomb.bin", 10}});
  Ctx().TargetPanel.Folder = Tree.Path("dst");
  Ctx().Options.IncludeSubFolderOption = false;
  Host.Answers = {engine::kMrYes};
  ExpandCompressedFolder(Ctx(), *Zip, Side::Target);
  EXPECT_THAT(Tree.List("dst"), UnorderedElementsAre("dst.ZIP", "one.txt", "two.txt"));
  EXPECT_EQ(MessagesWith("bomb.bin: the member holds more than the 10 bytes"), 1u)
      << ::testing::PrintToString(Messages());
}

// A member flagged as strongly encrypted, which libzip cannot read, is refused on its own; opening
// it with a password set would leak libzip's sources (the sanitizer build sees that).
TEST_F(HostileArchiveTest, AMemberOfAnUnreadableEncryptionIsReportedAndTheOthersWritten) {
  testing::WriteCraftedZip(Tree.Path("src/src.ZIP"), {{"locked.txt", "locked"}, {"open.txt", "open"}}, {},
                           {{"locked.txt", 0x41}});
  for (const std::string password : {"", "some password"}) {
    SCOPED_TRACE("password '" + password + "'");
    Tree.Remove("dst");
    Tree.AddFolder("dst");
    ZipArchive archive(Disk, Tree.Path("src/src.ZIP"));
    const ZipOutcome outcome = archive.Extract({}, Tree.Path("dst"), password);
    EXPECT_THAT(Tree.List("dst"), ElementsAre("open.txt"));
    ASSERT_EQ(outcome.Failures.size(), 1u);
    EXPECT_EQ(outcome.Failures[0].Name, "locked.txt");
  }
}

// Source folders holding two names that differ only in case, into an archive.
TEST_F(HostileArchiveTest, CompressTargetStoresOneOfTwoNamesDifferingInCaseAndTellsOfTheOther) {
  const std::int64_t kT = testing::LocalTime(2023, 1, 2, 3, 4, 6);
  struct Case {
    const char* Name;
    // The archive before the run: members as the layer wrote them from these files.
    Members Before;
    std::int64_t BeforeTime;
  };
  const Case cases[] = {
      {"no archive yet", {}, 0},
      {"the archive holds the upper-case one, unchanged", {{"A.TXT", "upper"}}, kT},
      {"the archive holds an older upper-case one", {{"A.TXT", "old"}}, kT - 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree.Remove("dst");
    Tree.AddFolder("dst");
    Tree.Remove("src");
    if (!c.Before.empty()) {
      for (const auto& [name, bytes] : c.Before) Tree.AddFile("src/" + name, bytes, c.BeforeTime);
      Run();
      Tree.Remove("src");
    }
    Tree.AddFile("src/a.txt", "lower", kT);
    Tree.AddFile("src/A.TXT", "upper", kT);

    Run();
    const std::map<std::string, std::string> contents = Contents("dst/dst.ZIP");
    ASSERT_EQ(contents.size(), 1u);
    const auto& [member, bytes] = *contents.begin();
    EXPECT_EQ(bytes, Tree.Read("src/" + member)) << "the member holds the bytes of the file of its own name";
    if (!c.Before.empty()) {
      EXPECT_EQ(member, "A.TXT") << "a name's exact partner comes first";
    }
    EXPECT_EQ(MessagesWith("differing only in letter case"), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Ctx().StatusText, "Done: There are messages!");
    EXPECT_LE(Transferred(), 1);

    Run();
    EXPECT_EQ(Contents("dst/dst.ZIP"), contents);
    EXPECT_EQ(Transferred(), 0);
  }
}

TEST_F(HostileArchiveTest, ConsolidateDeletesOnlyTheOriginalsTheArchiveHolds) {
  Tree.AddFile("box/a.txt", "lower");
  Tree.AddFile("box/A.TXT", "upper");
  Tree.AddFile("box/b.txt", "beta");
  Ctx().TargetPanel.Folder = Tree.Path("box");
  Ctx().Options.IncludeSubFolderOption = false;
  Host.Answers = {engine::kMrYes};
  ConsolidateFileList(Ctx(), *Zip, Side::Target,
                      [this](Side, const std::string& folder, const std::vector<std::string>& names) {
                        for (const std::string& name : names) (void)Disk.RemoveFile(folder + name);
                      });
  const std::map<std::string, std::string> contents = Contents("box/box.ZIP");
  ASSERT_EQ(contents.size(), 2u);
  EXPECT_EQ(contents.at("b.txt"), "beta");
  const std::string stored = contents.count("a.txt") != 0 ? "a.txt" : "A.TXT";
  const std::string kept = stored == "a.txt" ? "A.TXT" : "a.txt";
  EXPECT_EQ(contents.at(stored), stored == "a.txt" ? "lower" : "upper");
  EXPECT_THAT(Tree.List("box"), UnorderedElementsAre("box.ZIP", kept));
  EXPECT_EQ(Tree.Read("box/" + kept), kept == "a.txt" ? "lower" : "upper");
  EXPECT_EQ(MessagesWith(kept), 1u) << ::testing::PrintToString(Messages());
}

// An archive that cannot be read says nothing of what its folder holds: the folder is reported
// and left as it is, and nothing at or below its target folder is taken for unmatched.
TEST_F(HostileArchiveTest, AnArchiveThatCannotBeReadKeepsItsTargetFolderWhole) {
  struct Case {
    const char* Name;
    engine::CompressDirection Direction;
    bool CutShort;  // else the archive cannot be opened (no permission)
  };
  const Case cases[] = {
      {"source archive cut short", engine::CompressDirection::ExpandSource, true},
      {"source archive not readable", engine::CompressDirection::ExpandSource, false},
      {"target archive cut short", engine::CompressDirection::CompressTarget, true},
      {"target archive not readable", engine::CompressDirection::CompressTarget, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool expand = c.Direction == engine::CompressDirection::ExpandSource;
    for (const char* folder : {"src", "dst"}) {
      Tree.Remove(folder);
      Tree.AddFolder(folder);
    }
    Faults.Clear();
    Ctx().Options.UseReportForm = true;
    Ctx().Options.ListUnMatchedFiles = false;
    Ctx().Options.DeleteUnmatched = false;
    const char* archive = expand ? "src/src.ZIP" : "dst/dst.ZIP";
    testing::WritePythonZip(Tree.Path(archive), {{"a.txt", "alpha"}, {"b.txt", std::string(4000, 'b')}});
    if (expand) {
      Ctx().Options.CompressExpand = c.Direction;
      Run();
      ASSERT_EQ(TargetFiles(), (Files{{"a.txt", "alpha"}, {"b.txt", std::string(4000, 'b')}}));
    } else {
      Tree.AddFile("src/a.txt", "alpha");
    }
    // A folder of the target with no source folder of its name.
    Tree.AddFile("dst/old/kept.txt", "kept");
    const std::string archiveBefore = Tree.Read(archive);
    if (c.CutShort) {
      std::filesystem::resize_file(Tree.Path(archive), archiveBefore.size() / 2);
    } else {
      Faults.FailPath(platform::FaultOp::OpenRead, Tree.Path(archive), EACCES, 1, true);
    }
    const std::string damaged = Tree.Read(archive);
    const Files targetBefore = TargetFiles();

    Ctx().Options.CompressExpand = c.Direction;
    Ctx().Options.ListUnMatchedFiles = true;
    Ctx().Options.DeleteUnmatched = true;
    Ctx().Options.DeletionDelay = 0;
    Run();
    EXPECT_EQ(TargetFiles(), targetBefore);
    EXPECT_EQ(Tree.Read("dst/old/kept.txt"), "kept");
    EXPECT_EQ(Tree.Read(archive), damaged) << "the archive is left as it is";
    EXPECT_EQ(Ctx().Counters.TotItemsDeleted, 0);
    EXPECT_EQ(Transferred(), 0);
    EXPECT_EQ(MessagesWith("Zip Error:"), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Ctx().StatusText, "Done: There are messages!");
  }
}

// A rewrite of the archive killed half-way leaves the file it was writing beside it; the next
// operation on the archive removes that file, and nothing else of a name like it, made before
// the rewrite or after the kill.
TEST_F(HostileArchiveTest, TheTemporaryFileOfAKilledRewriteIsRemovedByTheNextRun) {
  const std::string notes = Home.Path("HVTEMP00");
  const std::string archivePath = Tree.Path("dst/dst.ZIP");
  Tree.AddFile("src/first.txt", "first");
  ASSERT_EQ(ZipArchive(Disk, archivePath, notes).Add({Tree.Path("src/first.txt")}, {}).Status, ZipStatus::Ok);
  const std::string archiveBefore = Tree.Read("dst/dst.ZIP");
  // A user's file that only looks like the name of a rewrite.
  Tree.AddFile("dst/dst.ZIP.Old123", "mine too");
  Tree.AddSizedFile("src/big.bin", 16 * 1024 * 1024, 0, 9);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ZipArchive archive(Disk, archivePath, notes);
    archive.Events.OnStatus = [](int percent) {
      if (percent >= 50) raise(SIGKILL);
    };
    (void)archive.Add({Tree.Path("src/big.bin")}, {});
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Another one, made between the kill and the next run.
  Tree.AddFile("dst/dst.ZIP.backup", "mine");
  std::vector<std::string> left = Tree.List("dst");
  ASSERT_EQ(left.size(), 4u) << ::testing::PrintToString(left);
  // A file of the same pattern that no note accounts for stays too.
  const auto leftover = std::find_if(left.begin(), left.end(), [](const std::string& name) {
    return name.starts_with("dst.ZIP.") && name != "dst.ZIP.backup" && name != "dst.ZIP.Old123";
  });
  ASSERT_NE(leftover, left.end());

  // Without the program's working folder, the archive layer does not guess.
  (void)testing::MemberNames(Disk, archivePath);
  EXPECT_EQ(Tree.List("dst").size(), 4u);

  // A pre-sync report lists the archive and leaves its folder and the note as they are.
  Tree.Remove("src/big.bin");
  engine::SyncButtonClick(Ctx(), engine::Originator::PreReportButton);
  EXPECT_EQ(Tree.List("dst"), left);
  EXPECT_FALSE(std::filesystem::is_empty(notes));

  // The next run of the folder lists its archive through the component.
  Run();
  EXPECT_THAT(Tree.List("dst"), UnorderedElementsAre("dst.ZIP", "dst.ZIP.backup", "dst.ZIP.Old123"));
  EXPECT_EQ(Tree.Read("dst/dst.ZIP"), archiveBefore);
  EXPECT_EQ(Tree.Read("dst/dst.ZIP.backup"), "mine");
  EXPECT_TRUE(std::filesystem::is_empty(notes)) << "the note is gone with the leftover";
}

}  // namespace
}  // namespace halvoren::compression
