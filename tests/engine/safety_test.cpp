// Runs that must not lose target data: unreadable folders, names differing only in case,
// folder pairs that are unusable or nested, other file systems inside the target, links in a
// replica, and the end of a run (flush, stop, deletion count).
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "engine/context.h"
#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "support/scripted_host.h"
#include "engine/stop_and_errors.h"
#include "engine/unmatched.h"
#include "support/fault_file_system.h"
#include "platform/posix_file_system.h"
#include "platform/text.h"
#include "reporting/report_lists.h"
#include "support/temp_tree.h"

namespace halvoren::engine {
namespace {

using testing::LocalTime;
using testing::TempTree;

// The disk with faults tied to folders: a folder that cannot be listed, a folder whose entries
// give no status (read permission without search permission) or no valid dates, a folder shown
// on another device, and the flushes asked for.
class RiggedFileSystem : public platform::FaultFileSystem {
 public:
  explicit RiggedFileSystem(platform::FileSystem& inner) : FaultFileSystem(inner) {}

  // The two overrides below look keys up by exact text, so a fault on "src/locked/" leaves
  // "src/locked/deep/" untouched. A key without its closing '/' would match nothing, and the fault
  // would silently not happen.
  std::map<std::string, int> ListingFails;    // folder with '/' -> errno
  std::set<std::string> EntriesUnreadable;    // folder with '/': its entries' dates are not valid
  std::map<std::string, int> EntriesWithoutStatus;  // folder with '/' -> the status error of its entries
  // Written without '/' because FindEntries looks up folder plus entry name, and Stat strips a
  // trailing slash first. Both therefore show the same device for one folder, whether it is seen
  // in its parent's listing or asked for directly.
  std::map<std::string, std::uint64_t> Devices;  // path without '/' -> device
  std::vector<std::string> Flushed;
  int FlushError = 0;

  // A rigged listing error returns at once, with no entries and without asking the base class.
  // Otherwise the real listing is read and its entries are altered one by one. The faults are
  // independent, so one entry can lose its dates and also show another device.
  platform::IoValue<std::vector<platform::DirEntry>> FindEntries(const std::string& folder, const std::string& pattern,
                                                                 const platform::SearchOptions& options) override {
    // Callers may pass the folder with or without its closing '/'; the maps are keyed with it.
    const std::string key = AddBackslash(folder);
    if (auto it = ListingFails.find(key); it != ListingFails.end()) return {{}, it->second};
    auto found = FaultFileSystem::FindEntries(folder, pattern, options);
    for (platform::DirEntry& entry : found.Value) {
      if (EntriesUnreadable.count(key) != 0) {
        entry.TimeValid = false;
        entry.DosTime = 0;
      }
      // Only the fields that come from a status call are spoiled; the name stays. That is what a
      // folder with read but no search permission gives: names can be read, but asking about them
      // fails.
      if (auto it = EntriesWithoutStatus.find(key); it != EntriesWithoutStatus.end()) {
        entry.StatusError = it->second;
        entry.TimeValid = false;
        entry.DosTime = 0;
        entry.Size = 0;
      }
      // The key ends in '/', so joining the name gives the form Devices uses: "dst/" and "mount2"
      // make "dst/mount2".
      if (auto it = Devices.find(key + entry.Name); it != Devices.end()) entry.Device = it->second;
    }
    return found;
  }
  platform::IoValue<platform::DirEntry> Stat(const std::string& path, bool stored) override {
    auto stat = FaultFileSystem::Stat(path, stored);
    // Only the device is replaced. An error from the real call stays in the result, so a path that
    // is not there still counts as failing.
    if (auto it = Devices.find(WithoutTrailingSlash(path)); it != Devices.end()) stat.Value.Device = it->second;
    return stat;
  }
  // The path is noted before the rigged error is returned, so Flushed counts the flushes asked
  // for, including those that fail.
  platform::IoStatus FlushFileSystem(const std::string& path) override {
    Flushed.push_back(path);
    if (FlushError != 0) return {FlushError};
    return FaultFileSystem::FlushFileSystem(path);
  }
};

class SafetyTest : public ::testing::Test {
 protected:
  // The log goes to Home, a tree of its own, so listings of Tree hold nothing but what the test
  // and the run put there.
  SafetyTest() : Rigged(Disk), Context(Rigged, Host, Home.Root()) {
    Tree.AddFolder("src");
    Tree.AddFolder("dst");
    Context.Pump.Interval = {};
    Context.SourcePanel.Folder = Tree.Path("src");
    Context.TargetPanel.Folder = Tree.Path("dst");
    Context.Options.DisplayMessages = false;
    // With the sub-folder off, the contents of src go straight into dst: src/a.txt becomes
    // dst/a.txt. The paths the tests expect depend on this, and a test that wants dst/src/ has to
    // switch the option on again.
    SetOption(Context, Option::CreateSubFolder, false);
  }
  // QuietLevel is raised just while the option is set and ends at 0, whatever it was before. The
  // delay is written straight into Options after SetOption, so the run has no countdown to wait
  // for. A test that wants a countdown must set its delay after this call.
  void Replicate() {
    Context.QuietLevel = 1;
    SetOption(Context, Option::ReplicateFolders, true);
    Context.QuietLevel = 0;
    Context.Options.DeletionDelay = 0;
  }
  // Works as Replicate does, delay included, but switches on the deletion of unmatched items
  // without folder replication.
  void DeleteUnmatched() {
    Context.QuietLevel = 1;
    SetOption(Context, Option::DeleteUnmatched, true);
    Context.QuietLevel = 0;
    Context.Options.DeletionDelay = 0;
  }
  void Run() { SyncButtonClick(Context, Originator::SyncButton); }
  std::vector<std::string> Messages() const { return Context.Reports.Page(reporting::kMessages).Lines(); }
  // Matches a part of a line, so a test can name just the label or the reason and leave out the
  // temporary paths around it.
  bool HasMessage(const std::string& part) const {
    for (const std::string& line : Messages()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::string Log() const { return Home.Read("Halvoren.Log"); }

  // Members are built in this order: Rigged takes Disk, and Context takes Rigged, Host and the
  // root of Home. Destruction runs backwards, so Context goes before everything it was built on.
  // Moving Context up would hand it objects that do not exist yet.
  TempTree Tree;
  TempTree Home;
  platform::PosixFileSystem Disk;
  RiggedFileSystem Rigged;
  ScriptedHost Host;
  SyncContext Context;
  // Given to a file on both sides, this stamp makes the two equal in date. Tests that need a newer
  // source add to it, as LetterCaseTest does with kT + 10.
  const std::int64_t kT = LocalTime(2023, 1, 2, 3, 4, 6);
};

// ---- folders that cannot be read ----

// What the folder's listing gives when it cannot be read.
enum class Unreadable {
  ListingFails,  // no listing at all
  NoStatus,      // names without a status, as a folder with read but no search permission gives
  BadDates,      // entries whose date stamps are not valid
};

struct UnreadableCase {
  std::string Label;
  unsigned Mode;  // the permission that makes the folder unreadable for a user; 0777: none does
  // Used instead of Mode when the test runs as root, whom permission bits do not stop, and in
  // cases no permission can produce, such as a disk error.
  Unreadable Fault;  // its equivalent for root
  int Error;
  bool ReplicateFolders;  // replicating, or deleting unmatched files only
};

// googletest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.Label; }

class UnreadableSourceTest : public SafetyTest, public ::testing::WithParamInterface<UnreadableCase> {};

// Two unmatched files tell the cases apart. dst/gone.txt lies beside a readable source folder and
// must go, which proves that deletion was really on. dst/locked/only-in-target.txt has no partner
// either, but with src/locked unreadable nobody can know that, so it must stay with the rest of
// its folder.
TEST_P(UnreadableSourceTest, KeepsTheWholeTargetTreeAndEndsWithMessages) {
  const UnreadableCase& c = GetParam();
  Tree.AddFile("src/ok.txt", "ok", kT);
  Tree.AddFile("src/locked/a.txt", "a", kT);
  Tree.AddFile("src/locked/deep/b.txt", "b", kT);
  Tree.AddFile("dst/ok.txt", "ok", kT);
  Tree.AddFile("dst/gone.txt", "unmatched for real", kT);
  Tree.AddFile("dst/locked/a.txt", "a", kT);
  Tree.AddFile("dst/locked/only-in-target.txt", "x", kT);
  Tree.AddFile("dst/locked/deep/b.txt", "b", kT);
  if (c.ReplicateFolders) {
    Replicate();
  } else {
    DeleteUnmatched();
  }
  // An ordinary user gets the real permission fault through chmod. Root, and the cases marked
  // 0777, get the rigged one, so each case is exercised under either account.
  const bool asUser = geteuid() != 0 && c.Mode != 0777;
  const std::string locked = Tree.Path("src/locked/");
  if (asUser) {
    ASSERT_EQ(chmod(Tree.Path("src/locked").c_str(), c.Mode), 0);
  } else if (c.Fault == Unreadable::ListingFails) {
    Rigged.ListingFails[locked] = c.Error;
  } else if (c.Fault == Unreadable::NoStatus) {
    Rigged.EntriesWithoutStatus[locked] = c.Error;
  } else {
    Rigged.EntriesUnreadable.insert(locked);
  }
  Run();
  // Permissions are restored before the checks, because an ordinary user could not list or empty a
  // folder left at 0000 when the temporary tree is cleaned up.
  if (asUser) chmod(Tree.Path("src/locked").c_str(), 0755);
  EXPECT_EQ(Tree.List("dst/locked"),
            (std::vector<std::string>{"a.txt", "deep", "deep/b.txt", "only-in-target.txt"}));
  EXPECT_FALSE(Tree.Exists("dst/gone.txt")) << "unmatched files elsewhere still go";
  EXPECT_EQ(Context.StatusText, "Done: There are messages!");
}

// Each way a folder cannot be read, replicating and deleting unmatched files only.
std::vector<UnreadableCase> UnreadableCases() {
  // The modes follow the POSIX bits for folders. 0300 allows writing and searching but no listing,
  // so reading the folder fails as a whole. 0600 allows listing without searching, so the names
  // arrive but their status does not. BadDateStamps carries error 0 because its branch of the test
  // does not use the error.
  const UnreadableCase faults[] = {
      {"NoPermissions", 0000, Unreadable::ListingFails, EACCES, true},
      {"WriteAndSearchOnly", 0300, Unreadable::ListingFails, EACCES, true},
      {"ReadWithoutSearch", 0600, Unreadable::NoStatus, EACCES, true},
      {"DiskError", 0777, Unreadable::ListingFails, EIO, true},
      {"BadDateStamps", 0777, Unreadable::BadDates, 0, true},
  };
  std::vector<UnreadableCase> cases;
  // Each of the five rows yields two cases, ten in all: DiskError as it stands replicates, and
  // DiskErrorDeleteUnmatched deletes without replicating. The suffix also keeps the test names
  // unique, which googletest insists on.
  for (const UnreadableCase& fault : faults) {
    cases.push_back(fault);
    UnreadableCase deleting = fault;
    deleting.Label += "DeleteUnmatched";
    deleting.ReplicateFolders = false;
    cases.push_back(deleting);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableSourceTest, ::testing::ValuesIn(UnreadableCases()),
                         [](const auto& caseInfo) { return caseInfo.param.Label; });

// dst/b has no partner in src, so it is what a replicating run would remove. One failed read must
// be enough to keep it.
TEST_F(SafetyTest, AFailedTreeCountKeepsTheSubFoldersItCouldNotSee) {
  Tree.AddFile("src/a/x.txt", "x", kT);
  Tree.AddFile("dst/a/x.txt", "x", kT);
  Tree.AddFile("dst/b/y.txt", "y", kT);
  Replicate();
  // The count of folders fails once; the walk's listing of the same folder later succeeds.
  Rigged.FailNth(platform::FaultOp::Find, 1, EIO);
  Run();
  EXPECT_TRUE(Tree.Exists("dst/b/y.txt"));
  EXPECT_EQ(Context.StatusText, "Done: There are messages!");
}

TEST_F(SafetyTest, AnUnlistableTargetIsAMessageAndGetsNothing) {
  Tree.AddFile("src/new.txt", "n", kT);
  // Just the listing fails; the folder itself is still there and writable. If new.txt is missing
  // afterwards, it is because the run held back, not because the copy could not be written.
  Rigged.ListingFails[Tree.Path("dst/")] = EIO;
  Run();
  EXPECT_FALSE(Tree.Exists("dst/new.txt"));
  EXPECT_TRUE(HasMessage("Folder not synchronized:"));
  EXPECT_EQ(Context.StatusText, "Done: There are messages!");
}

// ---- names differing only in case ----

enum class Deletion { Replicate, DeleteUnmatched, None };

struct CaseCase {
  const char* Label;
  std::vector<std::string> Source;   // files (folders end with '/'), relative to src
  std::vector<std::string> Target;   // relative to dst
  bool CreateSubFolder;
  // Compared element by element, so a row must give its entries in the order Tree.List does, each
  // folder before its contents.
  std::vector<std::string> Expected;  // Tree.List("dst") after the run
  // Rows that leave this out replicate. The rows with None show that finding a partner in another
  // letter case does not depend on any deletion being on.
  Deletion Deletes = Deletion::Replicate;
};

class LetterCaseTest : public SafetyTest, public ::testing::WithParamInterface<CaseCase> {};

// Source files hold "new" and are ten seconds younger; target files hold "old". In
// ExactFileFoundAfterItsTwin, a.txt must be paired with the target's a.txt although A.TXT is there
// too. The twin is then left without a partner and deleted, and a.txt reads "new". A wrong pairing
// would show either as a surviving twin or as "old" bytes.
TEST_P(LetterCaseTest, ExactPartnerFirstAndTheStaleTwinGoes) {
  const CaseCase& c = GetParam();
  for (const std::string& item : c.Source) Tree.AddFile("src/" + item, "new", kT + 10);
  for (const std::string& item : c.Target) Tree.AddFile("dst/" + item, "old", kT);
  if (c.CreateSubFolder) SetOption(Context, Option::CreateSubFolder, true);
  if (c.Deletes == Deletion::Replicate) Replicate();
  if (c.Deletes == Deletion::DeleteUnmatched) DeleteUnmatched();
  Run();
  EXPECT_EQ(Tree.List("dst"), c.Expected);
  // The bare "Done!" also shows that the run raised no message; with messages the text would
  // differ.
  EXPECT_EQ(Context.StatusText, "Done!");
  for (const std::string& item : c.Expected) {
    if (Tree.IsFolder("dst/" + item)) continue;
    EXPECT_EQ(Tree.Read("dst/" + item), "new") << item;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LetterCaseTest,
    ::testing::Values(
        CaseCase{"ExactFileKeptStaleTwinDeleted", {"A.TXT"}, {"A.TXT", "a.txt"}, false, {"A.TXT"}},
        CaseCase{"ExactFileFoundAfterItsTwin", {"a.txt"}, {"A.TXT", "a.txt"}, false, {"a.txt"}},
        CaseCase{"FileUpdatedUnderItsOwnName", {"Notes.txt"}, {"notes.TXT"}, false, {"notes.TXT"}},
        CaseCase{"ExactFolderKeptStaleTwinDeleted",
                 {"Photos/p.jpg"},
                 {"Photos/p.jpg", "photos/p.jpg"},
                 false,
                 {"Photos", "Photos/p.jpg"}},
        CaseCase{"FolderUpdatedUnderItsOwnName", {"Photos/p.jpg"}, {"photos/p.jpg"}, false, {"photos", "photos/p.jpg"}},
        CaseCase{"CreateSubFolderUsesTheExistingSpelling",
                 {"p.jpg"},
                 {"SRC/p.jpg"},
                 true,
                 {"SRC", "SRC/p.jpg"}},
        CaseCase{"TwoSourceNamesEachGetTheirOwn", {"A.TXT", "a.txt"}, {"a.txt"}, false, {"A.TXT", "a.txt"}},
        CaseCase{"StaleTwinDeletedWithoutReplicating", {"A.TXT"}, {"A.TXT", "a.txt"}, false, {"A.TXT"},
                 Deletion::DeleteUnmatched},
        CaseCase{"NewFileGoesIntoTheFolderOfOtherCase",
                 {"Photos/p.jpg", "Photos/new.jpg"},
                 {"photos/p.jpg"},
                 false,
                 {"photos", "photos/new.jpg", "photos/p.jpg"},
                 Deletion::None},
        CaseCase{"CreateSubFolderUsesTheExistingSpellingCopying", {"p.jpg"}, {"SRC/p.jpg"}, true, {"SRC", "SRC/p.jpg"},
                 Deletion::None},
        CaseCase{"CreateSubFolderReplicatesInTheExistingSpelling",
                 {"p.jpg"},
                 {"SRC/p.jpg", "SRC/stale.jpg"},
                 true,
                 {"SRC", "SRC/p.jpg"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Label); });

// A target that folds case answers for a name it does not list.
class FoldingFileSystem : public RiggedFileSystem {
 public:
  using RiggedFileSystem::RiggedFileSystem;
  std::string Folder;  // with '/'
  // The disk's own answer comes first. Only when that fails for a path under Folder are the
  // entries compared without regard to case. With A.TXT in place, asking for dst/a.txt therefore
  // gives the status of A.TXT. This covers direct children only, as "sub/x" equals no entry name.
  platform::IoValue<platform::DirEntry> Stat(const std::string& path, bool stored) override {
    auto stat = RiggedFileSystem::Stat(path, stored);
    if (stat || path.rfind(Folder, 0) != 0) return stat;
    // The base class is named explicitly, here and in the calls around it, so that the lookup does
    // not come back into this override.
    auto listed = RiggedFileSystem::FindEntries(Folder, "*.*", platform::SearchOptions{});
    for (const auto& entry : listed.Value) {
      if (platform::EqualsNoCase(entry.Name, path.substr(Folder.size()))) return RiggedFileSystem::Stat(Folder + entry.Name, stored);
    }
    return stat;
  }
};

TEST(LetterCaseCollisionTest, ASecondNameTheTargetCannotHoldIsAMessageAndNothingIsDeleted) {
  TempTree tree;
  TempTree home;
  platform::PosixFileSystem disk;
  FoldingFileSystem folding(disk);
  ScriptedHost host;
  SyncContext context(folding, host, home.Root());
  tree.AddFile("src/A.TXT", "upper", LocalTime(2023, 1, 2));
  tree.AddFile("src/a.txt", "lower", LocalTime(2023, 1, 2));
  tree.AddFolder("dst");
  // Must be set before the run: an empty Folder is a prefix of every path, so the folding would
  // not be confined to the target.
  folding.Folder = tree.Path("dst/");
  context.SourcePanel.Folder = tree.Path("src");
  context.TargetPanel.Folder = tree.Path("dst");
  context.Options.DisplayMessages = false;
  SetOption(context, Option::CreateSubFolder, false);
  context.QuietLevel = 1;
  SetOption(context, Option::ReplicateFolders, true);
  context.Options.DeletionDelay = 0;
  SyncButtonClick(context, Originator::SyncButton);
  EXPECT_EQ(tree.List("dst"), (std::vector<std::string>{"A.TXT"}));
  EXPECT_EQ(tree.Read("dst/A.TXT"), "upper") << "the second name never overwrites the first";
  const auto messages = context.Reports.Page(reporting::kMessages).Lines();
  // Asserted rather than expected, since the next line reads messages[0].
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Name differs only in case:"), std::string::npos);
  EXPECT_EQ(context.Counters.TotItemsDeleted, 0);
}

// ---- folder pairs the engine refuses ----

// With Create Sub-Folder the run goes into an existing folder named like the source in another
// case; when that folder holds the source, deleting its unmatched items would take the source.
TEST_F(SafetyTest, ASubFolderDifferingOnlyInCaseThatHoldsTheSourceIsRefused) {
  for (const bool replicate : {false, true}) {
    SCOPED_TRACE(replicate ? "replicating" : "deleting unmatched");
    Tree.AddFile("dst/proj/sub/Proj/a.txt", "a", kT);
    Tree.AddFile("dst/proj/notes.txt", "n", kT);
    Context.SourcePanel.Folder = Tree.Path("dst/proj/sub/Proj");
    Context.TargetPanel.Folder = Tree.Path("dst");
    // The source is named Proj, so the run would go into dst/Proj. The folder found there is
    // dst/proj, and the source sits inside it at dst/proj/sub/Proj. Comparing spellings exactly
    // would miss that.
    SetOption(Context, Option::CreateSubFolder, true);
    if (replicate) {
      Replicate();
    } else {
      DeleteUnmatched();
    }
    const auto before = Tree.List();
    Run();
    EXPECT_EQ(Tree.List(), before);
    EXPECT_TRUE(HasMessage("the source lies inside the target folder")) << Context.StatusText;
  }
}

// Which pairs nest is NestingProblem's rule, tested on every relation beside it; the nested rows
// here show that a run asks it, with the deletion its options make.

struct PairCase {
  const char* Label;
  std::string Source;  // relative to the tree; "" for none
  std::string Target;
  bool Replicate;
  bool Refused;
};

class FolderPairTest : public SafetyTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(FolderPairTest, UnusableOrNestedPairsAreRefusedBeforeAnythingHappens) {
  const PairCase& c = GetParam();
  // These files serve every row: dst/src is a source nested in its target, and src/a.txt doubles
  // as a target that is a file.
  Tree.AddFile("dst/src/keep.txt", "k", kT);
  Tree.AddFile("dst/other.txt", "o", kT);
  Tree.AddFile("src/a.txt", "a", kT);
  // An empty folder is passed on as empty rather than joined to the tree, which would turn it into
  // a path.
  Context.SourcePanel.Folder = c.Source.empty() ? "" : Tree.Path(c.Source);
  Context.TargetPanel.Folder = c.Target.empty() ? "" : Tree.Path(c.Target);
  if (c.Replicate) Replicate();
  // What an earlier run counted; a refused run did nothing, so its summary counts nothing.
  Context.Counters.TotFilesAdded = 7;
  Context.Counters.TotalFilesCheckedValue = 9;
  Context.Counters.TotItemsDeleted = 3;
  const auto before = Tree.List();
  Run();
  if (c.Refused) {
    EXPECT_EQ(Tree.List(), before);
    EXPECT_EQ(Context.Counters.TotFilesAdded, 0);
    EXPECT_EQ(Context.Counters.TotalFilesCheckedValue, 0);
    EXPECT_EQ(Context.Counters.TotItemsDeleted, 0);
    EXPECT_TRUE(HasMessage("Run not started:"));
    // Finding the label at position 0 means the status text begins with it; elsewhere in the text
    // it would not count.
    EXPECT_EQ(Context.StatusText.rfind(MessageLabel("Run not started:"), 0), 0u) << Context.StatusText;
    EXPECT_TRUE(Log().empty()) << "no log is opened for a refused run";
  } else {
    // Any ending with "Done" will do, as this row is about the run being allowed, not about its
    // messages.
    EXPECT_NE(Context.StatusText.find("Done"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderPairTest,
    ::testing::Values(PairCase{"EmptySource", "", "dst", false, true}, PairCase{"EmptyTarget", "src", "", false, true},
                      PairCase{"MissingSource", "nowhere", "dst", false, true},
                      PairCase{"TargetIsAFile", "src", "src/a.txt", false, true},
                      PairCase{"SourceInsideTargetReplicating", "dst/src", "dst", true, true},
                      PairCase{"SourceInsideTargetCopyingOnly", "dst/src", "dst", false, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Label); });

TEST_F(SafetyTest, ATargetInsideTheSourceIsLeftOutOfTheWalk) {
  Tree.AddFile("src/a.txt", "a", kT);
  Tree.AddFile("src/sub/b.txt", "b", kT);
  Context.TargetPanel.Folder = Tree.Path("src/backup");
  Tree.AddFolder("src/backup");
  // Two runs are needed. In the first, src/backup is still empty; in the second it holds a.txt and
  // sub, and a walk that entered it would copy them into a backup folder of its own.
  Run();
  Run();
  EXPECT_EQ(Tree.List("src/backup"), (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"}));
}

// ---- other file systems inside the target ----

TEST_F(SafetyTest, DeletionNeverEntersAFolderOnAnotherDevice) {
  Tree.AddFile("src/keep.txt", "k", kT);
  Tree.AddFile("dst/keep.txt", "k", kT);
  Tree.AddFile("dst/old/mounted/data.bin", "someone else's disk", kT);
  Tree.AddFile("dst/old/plain.txt", "p", kT);
  Tree.AddFile("dst/mount2/x.bin", "x", kT);
  // The rigged devices need only differ from that of dst. One folder lies inside an unmatched
  // folder and the other directly in the target, so the check is needed at both depths:
  // old/plain.txt goes while old/mounted stays.
  Rigged.Devices[Tree.Path("dst/old/mounted")] = 4242;
  Rigged.Devices[Tree.Path("dst/mount2")] = 4243;
  Replicate();
  Run();
  EXPECT_TRUE(Tree.Exists("dst/old/mounted/data.bin"));
  EXPECT_TRUE(Tree.Exists("dst/mount2/x.bin"));
  EXPECT_FALSE(Tree.Exists("dst/old/plain.txt"));
  EXPECT_TRUE(HasMessage("Folder on another drive:"));
  EXPECT_EQ(Context.StatusText, "Done: There are messages!");
}

// Unlike the rigged test above, both folders here are in one temporary tree, and a bind mount
// keeps the device number of what it shows. A comparison of device numbers alone would not reveal
// this mount.
TEST_F(SafetyTest, ARealBindMountInTheTargetStays) {
  if (geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
  Tree.AddFile("src/keep.txt", "k", kT);
  Tree.AddFile("elsewhere/precious.txt", "p", kT);
  Tree.AddFolder("dst/mnt");
  if (mount(Tree.Path("elsewhere").c_str(), Tree.Path("dst/mnt").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "bind mount refused here";
  }
  Replicate();
  Run();
  // Looked up through elsewhere itself and saved, so that the mount is undone before any check is
  // made.
  const bool kept = Tree.Exists("elsewhere/precious.txt");
  umount2(Tree.Path("dst/mnt").c_str(), MNT_DETACH);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(HasMessage("Folder on another drive:"));
}

// ---- folders on mounts: identity and media ----

// A mount for the length of a test (a bind mount without a type), undone however it ends.
class TestMount {
 public:
  // Failure does not throw; it leaves mounted_ false, so callers must ask Mounted() before relying
  // on the mount. With a type the flags are 0, and from is then only the name of the source.
  TestMount(const std::string& from, const std::string& onto, const char* type)
      : onto_(onto),
        mounted_(mount(from.c_str(), onto.c_str(), type, type == nullptr ? MS_BIND : 0, nullptr) == 0) {}
  ~TestMount() { Unmount(); }
  // A copy would unmount the same path a second time and could take away a mount made there since.
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;
  [[nodiscard]] bool Mounted() const { return mounted_; }
  // Clearing the flag makes a second call harmless, so a test may unmount early and leave the
  // destructor nothing to do.
  void Unmount() {
    if (mounted_) umount2(onto_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  std::string onto_;
  bool mounted_;
};

TEST_F(SafetyTest, ASourceReachedThroughABindMountOfTheTargetIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
  Tree.AddFile("dst/photos/a.jpg", "a", kT);
  Tree.AddFile("dst/notes.txt", "n", kT);
  Tree.AddFolder("share");
  // share/photos and dst/photos are one folder under two paths, and the paths alone show no
  // nesting. As a local, the mount is undone at the end of the test body, before the fixture
  // removes its tree.
  TestMount bind(Tree.Path("dst"), Tree.Path("share"), nullptr);
  if (!bind.Mounted()) GTEST_SKIP() << "bind mount refused here";
  Context.SourcePanel.Folder = Tree.Path("share/photos");
  Replicate();
  const auto before = Tree.List("dst");
  Run();
  EXPECT_EQ(Tree.List("dst"), before) << "the source is the target's own folder";
  EXPECT_TRUE(HasMessage("the source lies inside the target folder")) << Context.StatusText;
}

struct MediumCase {
  const char* Label;
  // A tmpfs, or (nullptr) a bind mount of the tree's folder "medium".
  const char* Type;
  // What is mounted afterwards: the tree folder bound again (the same file system and folder
  // again), another tree folder, or (nullptr) nothing.
  const char* Remount;
  bool BackAfterRemount;
};

void PrintTo(const MediumCase& c, std::ostream* out) { *out << c.Label; }

class GoneMediumTest : public SafetyTest, public ::testing::WithParamInterface<MediumCase> {};

TEST_P(GoneMediumTest, TheBareMountPointIsMissingAndTheReplicaStays) {
  const MediumCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "mounts need root";
  Tree.AddFolder("medium");
  Tree.AddFile("other/x.txt", "x", kT);
  // Mounted before the source files are added, so a.txt and sub land on the medium and not in the
  // folder beneath. Once it is unmounted, src exists but is empty, which to a replicating run
  // looks like a source whose files were all deleted.
  auto medium = std::make_unique<TestMount>(c.Type == nullptr ? Tree.Path("medium") : std::string("none"),
                                            Tree.Path("src"), c.Type);
  if (!medium->Mounted()) GTEST_SKIP() << "mount refused here";
  Tree.AddFile("src/a.txt", "a", kT);
  Tree.AddFile("src/sub/b.txt", "b", kT);
  Replicate();
  Run();
  const std::vector<std::string> replica = {"a.txt", "sub", "sub/b.txt"};
  ASSERT_EQ(Tree.List("dst"), replica) << Context.StatusText;

  medium->Unmount();
  Run();
  EXPECT_EQ(Tree.List("dst"), replica) << "nothing is deleted for a medium that went away";
  EXPECT_TRUE(HasMessage("is missing")) << Context.StatusText;
  if (c.Remount == nullptr) return;

  // The new mount is made before the assignment destroys the old object. That object was unmounted
  // above and so does nothing; if it still counted as mounted, its destructor would detach the new
  // mount from the same path.
  medium = std::make_unique<TestMount>(Tree.Path(c.Remount), Tree.Path("src"), nullptr);
  ASSERT_TRUE(medium->Mounted());
  // Written through the tree folder and seen in src through the bind. With "medium", a.txt and sub
  // are still there from the first run, so later.txt joins them in dst. With "other", neither
  // x.txt nor later.txt may reach the replica.
  Tree.AddFile(std::string(c.Remount) + "/later.txt", "l", kT);
  Run();
  if (c.BackAfterRemount) {
    EXPECT_EQ(Tree.List("dst"), (std::vector<std::string>{"a.txt", "later.txt", "sub", "sub/b.txt"}))
        << Context.StatusText;
  } else {
    EXPECT_EQ(Tree.List("dst"), replica) << "another medium in its place is no source of this replica";
    EXPECT_TRUE(HasMessage("is missing")) << Context.StatusText;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoneMediumTest,
                         ::testing::Values(MediumCase{"Tmpfs", "tmpfs", nullptr, false},
                                           MediumCase{"SameFolderBoundAgain", nullptr, "medium", true},
                                           MediumCase{"OtherFolderBound", nullptr, "other", false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.Label); });

// ---- unmatched items by kind ----

TEST_F(SafetyTest, FileNamesHoldingDashesAreDeletedAsFiles) {
  Tree.AddFile("src/keep.txt", "k", kT);
  Tree.AddFile("dst/keep.txt", "k", kT);
  Tree.AddFile("dst/report---old.txt", "stale", kT);
  Tree.AddFile("dst/---", "stale", kT);
  DeleteUnmatched();
  Run();
  EXPECT_EQ(Tree.List("dst"), (std::vector<std::string>{"keep.txt"}));
  EXPECT_EQ(Context.Counters.TotItemsDeleted, 2);
}

TEST_F(SafetyTest, AReplicaLosesItsLinksButNotWhatTheyPointTo) {
  Tree.AddFile("src/keep.txt", "k", kT);
  Tree.AddFile("dst/keep.txt", "k", kT);
  Tree.AddFile("outside/target.txt", "never touched", kT);
  Tree.AddFolder("outside/dir");
  Tree.AddFile("outside/dir/inner.txt", "never touched", kT);
  Tree.AddSymlink("dst/file-link", Tree.Path("outside/target.txt"));
  Tree.AddSymlink("dst/dir-link", Tree.Path("outside/dir"));
  Tree.AddSymlink("dst/dangling", Tree.Path("nowhere"));
  Tree.AddFifo("dst/fifo");
  Replicate();
  Run();
  EXPECT_EQ(Tree.List("dst"), (std::vector<std::string>{"keep.txt"}));
  EXPECT_EQ(Tree.Read("outside/target.txt"), "never touched");
  EXPECT_TRUE(Tree.Exists("outside/dir/inner.txt"));
  // Two links to things that exist, one dangling link and the fifo make four. inner.txt behind
  // dir-link is not among them, because the link is removed without being entered.
  EXPECT_EQ(Context.Counters.TotItemsDeleted, 4);
}

TEST_F(SafetyTest, DeletionsOfFilesAndFoldersAreCounted) {
  Tree.AddFile("src/keep.txt", "k", kT);
  Tree.AddFile("dst/keep.txt", "k", kT);
  Tree.AddFile("dst/gone.txt", "g", kT);
  Tree.AddFile("dst/old/a.txt", "a", kT);
  Tree.AddFile("dst/old/b.txt", "b", kT);
  DeleteUnmatched();
  Context.QuietLevel = 1;
  SetOption(Context, Option::DeleteUnMatchPriorToSync, true);
  Context.QuietLevel = 0;
  Run();
  EXPECT_EQ(Tree.List("dst"), (std::vector<std::string>{"keep.txt"}));
  EXPECT_EQ(Context.Counters.TotItemsDeleted, 4) << "two files and a folder with its two files, over both runs";
}

// ---- the end of a run ----

TEST_F(SafetyTest, TheTargetFileSystemIsFlushedOnceBeforeTheEnd) {
  Tree.AddFile("src/a.txt", "a", kT);
  Tree.AddFile("src/sub/b.txt", "b", kT);
  Run();
  // The two copies go into different folders, yet there is one flush for the run and not one for
  // each file or folder.
  ASSERT_EQ(Rigged.Flushed.size(), 1u);
  EXPECT_EQ(Context.StatusText, "Done!");
}

TEST_F(SafetyTest, ARunThatWroteNothingFlushesNothingAndAFailedFlushIsAMessage) {
  Tree.AddFile("src/a.txt", "a", kT);
  Tree.AddFile("dst/a.txt", "a", kT);
  Run();
  EXPECT_TRUE(Rigged.Flushed.empty());
  // The first run found equal files and wrote nothing. This new file gives the second run
  // something to copy, without which the rigged flush error would never be met.
  Tree.AddFile("src/b.txt", "b", kT);
  Rigged.FlushError = EIO;
  Run();
  EXPECT_TRUE(HasMessage("Could not flush to disk:"));
  EXPECT_EQ(Context.StatusText, "Done: There are messages!");
}

// The folder the flush goes through may be one the run went on to delete: an unmatched folder
// whose files were deleted first, then the folder itself.
TEST_F(SafetyTest, AFolderDeletedAfterItsFilesLeavesTheFlushAFolderThatIsThere) {
  Tree.AddFile("src/a.txt", "a", kT);
  Tree.AddFile("dst/a.txt", "a", kT);
  Tree.AddFile("dst/old/deep/z.txt", "z", kT);
  DeleteUnmatched();
  Run();
  EXPECT_FALSE(Tree.Exists("dst/old"));
  EXPECT_FALSE(HasMessage("Could not flush to disk:"));
  EXPECT_EQ(Context.StatusText, "Done!");
  ASSERT_EQ(Rigged.Flushed.size(), 1u);
  // The slash is added on both sides so that the comparison does not depend on which form the
  // engine passes.
  EXPECT_EQ(AddBackslash(Rigged.Flushed[0]), AddBackslash(Tree.Path("dst")));
}

TEST_F(SafetyTest, AStopDuringTheDeletionCountdownClosesTheLogAsStopped) {
  Tree.AddFile("src/a.txt", "a", kT);
  Tree.AddFile("dst/gone.txt", "g", kT);
  DeleteUnmatched();
  // Has to follow DeleteUnmatched(), which sets the delay to 0; the other way round there would be
  // no countdown to stop.
  Context.Options.DeletionDelay = 10;
  Host.DeletionAnswers.push_back(DeletionWarningResult::Cancel);
  // The countdown ends because of the stop signal, which the next pump delivers.
  int calls = 0;
  // The first condition guards the counter, so calls made before the warning do not use it up. The
  // stop is therefore pressed once, at the first call after the warning has been shown.
  Host.OnProcessEvents = [&](int) {
    if (Host.DeletionWarnings > 0 && calls++ == 0) StopButtonClick(Context);
  };
  Run();
  EXPECT_TRUE(Tree.Exists("dst/gone.txt"));
  const std::string log = Log();
  // Both captions are checked, so a log that was first closed as completed and then marked as
  // stopped would fail too.
  EXPECT_NE(log.find("Synchronization Stopped: "), std::string::npos) << log;
  EXPECT_EQ(log.find("Synchronization Completed: "), std::string::npos);
}

TEST_F(SafetyTest, AFileInTheWayOfATargetFolderIsNoDisconnectedDrive) {
  Tree.AddFile("src/sub/a.txt", "a", kT);
  // The target does hold something at dst/sub, so the folder cannot be made there, and the message
  // has to name that path as the obstacle.
  Tree.AddFile("dst/sub", "a file where the folder goes", kT);
  Run();
  EXPECT_FALSE(HasMessage("Possible disconnected drive"));
  EXPECT_TRUE(HasMessage(MessageLabel("Not a folder:") + Tree.Path("dst/sub")));
}

}  // namespace
}  // namespace halvoren::engine
