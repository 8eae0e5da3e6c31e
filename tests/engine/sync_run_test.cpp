/*
 * Runs the synchronise command on small folder trees and checks what it leaves behind: target
 * files, logs, report pages, counters and state. A run queues the source folders with their
 * mirrored targets, copies folder by folder, then handles unmatched items and writes a summary.
 * The tests step into a run through the host's event hook, which can click Stop, throw or start a
 * second command, and through injected file system faults. Options, faults, hooks and answers must
 * be in place before the command starts, because it returns only when the run is over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <stdexcept>
#include <fcntl.h>

#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"
#include "engine/unmatched.h"
#include "engine_fixture.h"
#include "platform/mounts.h"
#include "support/lock_holder.h"
#include "support/read_back.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {
namespace {

using reporting::ReportField;
using testing::EngineFixture;
using testing::LocalTime;

class SyncRunTest : public ::testing::Test, public EngineFixture {
 protected:
  void SetUp() override {
    Ctx().SourcePanel.Folder = Tree.Path("Proj");
    Ctx().TargetPanel.Folder = Tree.Path("Backup");
    Tree.AddFolder("Proj");
    Tree.AddFolder("Backup");
    // With messages off, run errors get their silent answers and no box waits for one. A test that
    // stops a run still queues its Yes.
    Ctx().Options.DisplayMessages = false;
  }
  void Run(Originator originator = Originator::SyncButton) { SyncButtonClick(Ctx(), originator); }
  std::string Log() { return Home.Read("Halvoren.Log"); }
  // Six is an even second, so a copied file's time can be compared with this value exactly.
  const std::int64_t kT = LocalTime(2023, 1, 2, 3, 4, 6);
};

// The five entries in the target are the three files and the two folders on their way. The hidden
// folder is neither copied nor counted, as the 3 checked files show, and the empty folder does not
// stay in the target.
TEST_F(SyncRunTest, WholeTreeIntoASubFolderNamedLikeTheSource) {
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  Tree.AddFile("Proj/sub/b.txt", "beta", kT);
  Tree.AddFile("Proj/sub/deeper/c.txt", "gamma", kT);
  Tree.AddFile("Proj/.git/config", "hidden folder", kT);
  Tree.AddFolder("Proj/emptydir");
  Run();
  EXPECT_EQ(Tree.List("Backup/Proj"), (std::vector<std::string>{"a.txt", "sub", "sub/b.txt", "sub/deeper",
                                                                 "sub/deeper/c.txt"}));
  EXPECT_EQ(Tree.Read("Backup/Proj/sub/deeper/c.txt"), "gamma");
  EXPECT_EQ(Tree.MTime("Backup/Proj/a.txt"), kT - 0) << "even seconds are kept exactly";
  EXPECT_EQ(Ctx().StatusText, "Done!");
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 3);
  EXPECT_EQ(Ctx().Counters.TotalFilesCheckedValue, 3);
  std::string log = Log();
  EXPECT_NE(log.find("Creating Folder: " + Tree.Path("Backup/Proj")), std::string::npos);
  EXPECT_NE(log.find("\r\n     3 Files added.\r\n     3 Files checked.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Synchronization Completed: "), std::string::npos);
  EXPECT_EQ(Ctx().TargetPanel.Folder, Tree.Path("Backup")) << "the target panel returns to the saved target";
  EXPECT_FALSE(Ctx().State.RunActive);
  EXPECT_FALSE(Ctx().State.OperationActive);
}

// The walk works on a pair of its own: the panels keep their folders and lists through the run,
// and the pair the window shows is the one being synchronised.
TEST_F(SyncRunTest, TheWalkLeavesThePanelsAndShowsThePairItWorksOn) {
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  Tree.AddFile("Proj/sub/b.txt", "beta", kT);
  // An entry with no file behind it. If the walk read a folder into a panel's list, this name
  // would be replaced or get company.
  TFileData kept;
  kept.FileName = "listed-by-the-panel";
  Ctx().SourcePanel.List.Items.push_back(kept);
  Ctx().TargetPanel.List.Items.push_back(kept);
  std::set<std::pair<std::string, std::string>> panels;
  std::set<std::pair<std::string, std::string>> shown;
  std::size_t panelListSizes = 0;
  Host.OnProcessEvents = [&](int) {
    // Outside the operation the work folders are the panels' own, so only samples taken during it
    // say anything about the walk.
    if (!Ctx().State.OperationActive) return;
    panels.emplace(Ctx().SourcePanel.Folder, Ctx().TargetPanel.Folder);
    shown.emplace(Ctx().WorkSourceFolder(), Ctx().WorkTargetFolder());
    // Keeps the largest size seen. The final 1 means that neither list ever grew at a sample, and,
    // as the start value is 0, that at least one sample was taken.
    panelListSizes = std::max({panelListSizes, Ctx().SourcePanel.List.Items.size(), Ctx().TargetPanel.List.Items.size()});
  };
  Run();
  ASSERT_EQ(Tree.List("Backup/Proj"), (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"}));
  EXPECT_EQ(panels, (std::set<std::pair<std::string, std::string>>{{Tree.Path("Proj"), Tree.Path("Backup")}}));
  using Pair = std::pair<std::string, std::string>;
  EXPECT_THAT(shown, ::testing::IsSupersetOf({Pair{Tree.Path("Proj"), Tree.Path("Backup/Proj")},
                                              Pair{Tree.Path("Proj/sub"), Tree.Path("Backup/Proj/sub")}}));
  EXPECT_EQ(panelListSizes, 1u);
  EXPECT_EQ(Names(Ctx().SourcePanel.List), std::vector<std::string>{"listed-by-the-panel"});
  EXPECT_EQ(Names(Ctx().TargetPanel.List), std::vector<std::string>{"listed-by-the-panel"});
  EXPECT_EQ(Ctx().WorkSourceFolder(), Tree.Path("Proj")) << "after the run the panels are shown again";
}

// "Data" has two candidates that differ only in case, "DATA" and "data". Giving it the first one
// found could take "data" away from its exact partner, so exact matches have to win before the
// loose ones are handed out. The names differ in case alone, so the test needs a file system that
// tells them apart.
TEST_F(SyncRunTest, FoldersDifferingInCaseEachFindTheirOwnPartner) {
  Tree.AddFile("Proj/Data/x.txt", "x", kT);
  Tree.AddFile("Proj/data/y.txt", "y", kT);
  Tree.AddFile("Backup/proj/DATA/old.txt", "old", kT);
  Tree.AddFolder("Backup/proj/data");
  Run();
  // The sub-folder named like the source in another case is used; "data" keeps its exact
  // partner, whichever is listed first, and "Data" takes the one that differs only in case.
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"proj", "proj/DATA", "proj/DATA/old.txt",
                                                           "proj/DATA/x.txt", "proj/data", "proj/data/y.txt"}));
}

TEST_F(SyncRunTest, AFailureWhileQueueingLeavesNoSwitchedStateBehind) {
  Tree.AddFolder("Proj/sub");
  Ctx().Options.DisplayMessages = true;
  // Messages are off only while the folders are counted.
  Host.OnProcessEvents = [this](int) {
    // The option starts as true, so finding it off marks the counting phase. The exception passes
    // through the whole command to the caller, and the option and RunActive must be restored on
    // that path too. If counting handled no events, nothing would be thrown and the test would
    // fail.
    if (!Ctx().Options.DisplayMessages) throw std::runtime_error("no memory left");
  };
  EXPECT_THROW(Run(), std::runtime_error);
  Host.OnProcessEvents = nullptr;
  EXPECT_TRUE(Ctx().Options.DisplayMessages);
  EXPECT_FALSE(Ctx().State.RunActive) << "a run that is no longer going on must not bar the next one";
}

TEST_F(SyncRunTest, SummaryLines) {
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  SetOption(Ctx(), Option::IncludeString, "*.txt");
  SetOption(Ctx(), Option::MaxFileSize, "900");
  Run();
  std::string log = Log();
  const std::string summary = std::string(55, '-') + "\r\n     " + Ctx().Options.UseFileDatesLabel +
                              "\r\n   File Filters: *.txt\r\nFile Exclusions: None\r\nExclude Files >  900\r\n     0 "
                              "Files updated.\r\n     1 Files added.\r\n     1 Files checked.\r\nSynchronization "
                              "Completed: ";
  EXPECT_NE(log.find(summary), std::string::npos) << log;
  // The footer must be the very end of the log: 49 equal signs plus 5 characters for the two line
  // ends and the space between them.
  EXPECT_EQ(log.rfind(std::string(49, '=') + "\r\n \r\n"), log.size() - 49 - 5);
}

// "proj" matches "Proj" with case ignored, so no further sub-folder is made inside it and the file
// lands directly in the target.
TEST_F(SyncRunTest, TargetAlreadyNamedLikeTheSourceIsUsedAsItIs) {
  Tree.AddFolder("Backup/proj");
  Ctx().TargetPanel.Folder = Tree.Path("Backup/proj");
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  Run();
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"proj", "proj/a.txt"}));
}

TEST_F(SyncRunTest, OnlyTheTopFolderWithoutSubFolders) {
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  Tree.AddFile("Proj/sub/b.txt", "beta", kT);
  SetOption(Ctx(), Option::IncludeSubFolderOption, false);
  SetOption(Ctx(), Option::CreateSubFolder, false);
  // Queues once by hand to look at the list and the count, which are both 1 for the top folder
  // alone. The run that follows checks the same options by their result on disk.
  QueueSourceFolders(Ctx(), Walk, Originator::SyncButton, Ctx().TargetPanel.Folder);
  EXPECT_EQ(Walk.SourceDirList.size(), 1u);
  EXPECT_EQ(Ctx().Counters.PreFolderCount, 1);
  Run();
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"a.txt"}));
}

TEST_F(SyncRunTest, QueueIsPreOrderWithMirroredTargets) {
  Tree.AddFolder("Proj/a/x");
  Tree.AddFolder("Proj/b");
  Tree.AddFolder("Proj/.hidden/y");
  // The result counts sub-folders only: a, a/x and b make 3, while the lists hold 4 because the
  // top folder comes first. The hidden folder is left out together with the folder inside it. Both
  // lists share one index, so an entry of one belongs to the entry at the same place in the other.
  EXPECT_EQ(QueueFolderTree(Ctx(), Walk, Tree.Path("Proj"), "/t"), 3);
  auto& sources = Walk.SourceDirList;
  auto& targets = Walk.TargetDirList;
  ASSERT_EQ(sources.size(), 4u);
  EXPECT_EQ(sources[0], Tree.Path("Proj"));
  auto ax = std::find(sources.begin(), sources.end(), Tree.Path("Proj/a/x"));
  auto a = std::find(sources.begin(), sources.end(), Tree.Path("Proj/a"));
  ASSERT_NE(ax, sources.end());
  // The child follows its parent directly, whichever of "a" and "b" the directory lists first.
  // That way a parent's target comes up before those below it.
  EXPECT_EQ(ax - a, 1) << "depth first";
  EXPECT_EQ(targets[static_cast<std::size_t>(ax - sources.begin())], "/t/a/x");
}

// Emptiness works its way up: "inside" gets no file, and "nothing" holds only "inside", so neither
// may remain. The folder with the copied file stays.
TEST_F(SyncRunTest, CreatedFoldersThatStayEmptyAreRemoved) {
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  Tree.AddFolder("Proj/nothing/inside");
  SetOption(Ctx(), Option::IncludeString, "*.txt");
  Run();
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"Proj", "Proj/a.txt"}));
}

TEST_F(SyncRunTest, SecondRunChangesNothing) {
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  Tree.AddFile("Proj/sub/b.txt", "beta", kT);
  Run();
  Run();
  // The counters start again with each run: the first one added 2 files, yet 0 is expected here.
  // Both files are still checked.
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 0);
  EXPECT_EQ(Ctx().Counters.TotFilesUpdated, 0);
  EXPECT_EQ(Ctx().Counters.TotalFilesCheckedValue, 2);
}

TEST_F(SyncRunTest, StopDuringTheRunDeletesNothing) {
  for (int i = 0; i < 30; ++i) Tree.AddFile("Proj/f" + std::to_string(i), "x", kT);
  Tree.AddFile("Backup/Proj/stray", "keep me", kT);
  SetOption(Ctx(), Option::DeleteUnmatched, true);
  SetOption(Ctx(), Option::DeletionDelay, 0);
  Host.OnProcessEvents = [&](int call) {
    // Call 40 has to fall after the copying has begun and before all 30 files are done. If the
    // number of event rounds per folder or file changes, this number may have to follow; the check
    // on fewer than 30 added files notices a stop that comes too late. With a deletion delay of 0
    // no warning would hold back the deletion, so only the stop keeps the stray file.
    if (call == 40) StopButtonClick(Ctx());
  };
  Host.Answers.push_back(kMrYes);
  Run();
  EXPECT_TRUE(Tree.Exists("Backup/Proj/stray"));
  EXPECT_TRUE(Page(reporting::kUnMatched).empty());
  EXPECT_NE(Log().find("Synchronization Stopped: "), std::string::npos);
  EXPECT_TRUE(Ctx().State.RunStopped);
  EXPECT_EQ(Ctx().State.StopRequest, 0);
  EXPECT_LT(Ctx().Counters.TotFilesAdded, 30);
}

// Links below "gone" are removed as entries of their own. Descending through "link" would empty
// the folder outside the tree, and the file read back at the end shows that this did not happen.
// "emptysrc" stays because the source has it, though its old file goes. The attribute set on
// ro.txt does not keep that file, and the hidden folder is not touched.
TEST_F(SyncRunTest, ReplicationRemovesUnmatchedItemsButNeverFollowsLinks) {
  Tree.AddFile("outside/precious.txt", "do not touch", kT);
  Tree.AddFile("Proj/keep.txt", "k", kT);
  Tree.AddFolder("Proj/emptysrc");
  Tree.AddFile("Backup/Proj/stray.txt", "s", kT);
  Tree.AddFile("Backup/Proj/gone/deep/file.txt", "g", kT);
  Tree.AddSymlink("Backup/Proj/gone/link", Tree.Path("outside"));
  Tree.AddSymlink("Backup/Proj/gone/filelink", Tree.Path("outside/precious.txt"));
  Tree.AddFile("Backup/Proj/emptysrc/old.txt", "o", kT);
  Tree.AddFile("Backup/Proj/.hiddendir/x", "h", kT);
  Tree.AddFile("Backup/Proj/ro.txt", "r", kT);
  Tree.SetAttributes("Backup/Proj/ro.txt", 1);
  SetOption(Ctx(), Option::ReplicateFolders, true);
  SetOption(Ctx(), Option::DeletionDelay, 0);
  Run();
  EXPECT_EQ(Tree.List("Backup/Proj"), (std::vector<std::string>{".hiddendir", ".hiddendir/x", "emptysrc", "keep.txt"}));
  EXPECT_EQ(Tree.Read("outside/precious.txt"), "do not touch");
  EXPECT_EQ(Host.DeletionWarnings, 0) << "a delay of 0 deletes without the warning";
  auto deletions = Page(reporting::kDeletions);
  EXPECT_FALSE(deletions.empty());
}

TEST_F(SyncRunTest, CancelledWarningDeletesNothing) {
  Tree.AddFile("Proj/keep.txt", "k", kT);
  Tree.AddFile("Backup/Proj/stray.txt", "s", kT);
  SetOption(Ctx(), Option::DeleteUnmatched, true);
  // The delay is not set to 0 here, unlike in the other deletion tests, so the warning does appear
  // and takes this answer.
  Host.DeletionAnswers.push_back(DeletionWarningResult::Cancel);
  Run();
  EXPECT_EQ(Host.DeletionWarnings, 1);
  EXPECT_TRUE(Tree.Exists("Backup/Proj/stray.txt"));
  EXPECT_EQ(Page(reporting::kUnMatched).size(), 1u) << "the list stays for review";
}

TEST_F(SyncRunTest, PreSyncReportListsButDeletesNothing) {
  Tree.AddFile("Proj/keep.txt", "k", kT);
  Tree.AddFile("Backup/Proj/stray.txt", "s", kT);
  SetOption(Ctx(), Option::DeleteUnmatched, true);
  SetOption(Ctx(), Option::DeletionDelay, 0);
  // The same options as for a real deletion, but a report run neither copies nor deletes. It fills
  // the page of unmatched items and writes to a log of its own.
  Run(Originator::PreReportButton);
  EXPECT_TRUE(Tree.Exists("Backup/Proj/stray.txt"));
  EXPECT_FALSE(Tree.Exists("Backup/Proj/keep.txt"));
  EXPECT_EQ(Page(reporting::kUnMatched).size(), 1u);
  EXPECT_NE(Home.Read("PreSync.Log").find("Pre-Synchronization Report Completed: "), std::string::npos);
}

// Nothing of the source is left out without a word: each link, FIFO, socket and device is one
// line of the log, with its name escaped like every name there, and the run is still done.
TEST_F(SyncRunTest, EntriesThatAreNeverCopiedAreNamedInTheLog) {
  Tree.AddFile("Proj/a.txt", "a", kT);
  Tree.AddSymlink("Proj/link.txt", "a.txt");
  // Points back at the top of the source, so a walk that followed it would go round in circles.
  Tree.AddSymlink("Proj/sub/up", Tree.Path("Proj"));
  Tree.AddSymlink("Proj/odd\nname", "a.txt");
  Tree.AddFifo("Proj/pipe");
  Tree.AddSocket("Proj/sock");
  // Making a device node usually needs root rights, so its line is expected only if the node could
  // be created.
  const bool device = Tree.AddDevice("Proj/null");
  // Two wildcards that both match every name: still one line per entry.
  Ctx().Options.IncludeString = "*.*;*";
  std::vector<std::string> expected = {
      "Not copied (symbolic link): " + Tree.Path("Proj/link.txt"),
      "Not copied (symbolic link): " + Tree.Path("Proj/sub/up"),
      "Not copied (symbolic link): " + Tree.Path("Proj/") + "odd\\nname",
      "Not copied (FIFO): " + Tree.Path("Proj/pipe"),
      "Not copied (socket): " + Tree.Path("Proj/sock"),
  };
  if (device) expected.push_back("Not copied (device): " + Tree.Path("Proj/null"));

  EXPECT_EQ(SyncButtonClick(Ctx(), Originator::SyncButton), RunOutcome::Done);
  EXPECT_EQ(Ctx().StatusText, "Done!");
  std::vector<std::string> notCopied;
  for (const std::string& line : testing::SplitLines(Log())) {
    if (line.rfind("Not copied", 0) == 0) notCopied.push_back(line);
  }
  // The order in which a directory lists its entries is not fixed, so the lines are compared
  // without regard to order. A duplicate line would still fail.
  EXPECT_THAT(notCopied, ::testing::UnorderedElementsAreArray(expected));
  EXPECT_EQ(Tree.List("Backup/Proj"), (std::vector<std::string>{"a.txt"})) << "a folder holding only a link stays out";
}

TEST_F(SyncRunTest, FileInUseIsNotDeleted) {
  Tree.AddFile("Proj/keep.txt", "k", kT);
  Tree.AddFile("Backup/Proj/old/busy.txt", "b", kT);
  SetOption(Ctx(), Option::DeleteUnmatched, true);
  SetOption(Ctx(), Option::DeletionDelay, 0);
  testing::LockHolder holder(Tree.Path("Backup/Proj/old/busy.txt"), testing::LockKind::Flock);
  // Without the lock the file would simply be deleted, and the checks below would fail for the
  // wrong reason.
  ASSERT_TRUE(holder.Locked());
  Run();
  holder.Release();
  EXPECT_TRUE(Tree.Exists("Backup/Proj/old/busy.txt"));
  auto messages = Page(reporting::kMessages);
  bool reported = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
    return m.rfind("Could Not Delete File:", 0) == 0;
  });
  EXPECT_TRUE(reported);
  EXPECT_EQ(Ctx().StatusText, "Done: There are messages!");
}

TEST_F(SyncRunTest, PriorDeletionRunsTwice) {
  Tree.AddFile("Proj/keep.txt", "k", kT);
  Tree.AddFile("Backup/Proj/stray.txt", "s", kT);
  SetOption(Ctx(), Option::DeleteUnMatchPriorToSync, true);
  SetOption(Ctx(), Option::DeletionDelay, 0);
  Run();
  EXPECT_EQ(Tree.List("Backup/Proj"), (std::vector<std::string>{"keep.txt"}));
  std::string log = Log();
  std::size_t first = log.find("Synchronization Started: ");
  ASSERT_NE(first, std::string::npos);
  // The search goes on one character after the first hit, so it needs a second start line in the
  // same log. The option itself is still set after both runs.
  EXPECT_NE(log.find("Synchronization Started: ", first + 1), std::string::npos) << "two runs";
  EXPECT_TRUE(Ctx().Options.DeleteUnMatchPriorToSync);
}

TEST_F(SyncRunTest, SameFolderAtStartEndsWithTheTargetOnTheSource) {
  Ctx().TargetPanel.Folder = Ctx().SourcePanel.Folder;
  // Both panels name one folder, and without a sub-folder nothing makes the two paths differ.
  SetOption(Ctx(), Option::CreateSubFolder, false);
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  Run();
  EXPECT_TRUE(Ctx().State.SavedTarget.empty());
  EXPECT_EQ(Ctx().TargetPanel.Folder, Ctx().SourcePanel.Folder);
}

// A media folder is a drive only while something is mounted on it: a target below an unplugged
// stick is refused before anything is created, so the backup never lands on the root file system.
TEST(RemovableMediaTest, ATargetOnAStickNeedsTheStickMounted) {
  const std::string target = "/media/hv-user/STICK/backup";
  struct Case {
    const char* Name;
    std::vector<platform::MountEntry> Mounts;
    bool Attempted;
  } cases[] = {
      {"nothing mounted", {{"/dev/sda1", "/", "ext4"}}, false},
      {"another stick mounted", {{"/dev/sda1", "/", "ext4"}, {"/dev/sdb1", "/media/hv-user/OTHER", "vfat"}}, false},
      {"a pseudo file system in its place", {{"/dev/sda1", "/", "ext4"}, {"proc", "/media/hv-user/STICK", "proc"}},
       false},
      {"the stick mounted", {{"/dev/sda1", "/", "ext4"}, {"/dev/sdb1", "/media/hv-user/STICK", "vfat"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EngineFixture f;
    f.Faults.MountsOverride = platform::RealMounts(c.Mounts);
    // Nothing on the real disk is touched: the one folder a run may make fails as a locked drive would.
    f.Faults.FailPath(platform::FaultOp::CreateFolder, "/media", EACCES, 1, true);
    std::vector<std::string> created;
    f.Faults.OnCall([&](platform::FaultOp op, int, const std::string& path) {
      if (op == platform::FaultOp::CreateFolder) created.push_back(path);
    });
    // The result is false in every row, even with the stick mounted, because the injected fault
    // then refuses the folder. What tells the rows apart is the list of attempted folders and the
    // wording of the error: "create/goto" for a drive that is not there, plain "create" for a
    // failed attempt.
    EXPECT_FALSE(EnsureTargetFolder(f.Ctx(), f.Walk, Originator::SyncButton, target));
    const std::string errors = f.Home.Read("HVError.LOG");
    if (c.Attempted) {
      EXPECT_EQ(created, std::vector<std::string>{target}) << "the stick's own folder is its drive root";
      EXPECT_NE(errors.find("Could not create folder: " + target), std::string::npos) << errors;
    } else {
      EXPECT_TRUE(created.empty());
      EXPECT_NE(errors.find("Could not create/goto folder: " + target), std::string::npos) << errors;
    }
  }
}

TEST_F(SyncRunTest, AFolderThatCannotBeCreatedIsAMessage) {
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  // The first folder the run creates is the sub-folder named like the source, so this fault leaves
  // the run without its target.
  Faults.FailNth(platform::FaultOp::CreateFolder, 1, EACCES, true);
  Run();
  EXPECT_FALSE(Tree.Exists("Backup/Proj"));
  EXPECT_EQ(Ctx().StatusText, "Done: There are messages!");
  EXPECT_EQ(Page(reporting::kMessages)[0], MessageLabel("Could not create folder:") + Tree.Path("Backup/Proj"));
}

TEST_F(SyncRunTest, SecondCommandWhileRunningIsIgnored) {
  Tree.AddFile("Proj/a.txt", "alpha", kT);
  int nested = 0;
  Host.OnProcessEvents = [&](int) {
    // The counter goes up before the click is sent, so event handling inside the nested command
    // sees 1 or more and cannot click again. The nested command must return without writing a
    // start line.
    if (nested++ == 0) SyncButtonClick(Ctx(), Originator::SyncButton);
  };
  Run();
  std::string log = Log();
  std::size_t first = log.find("Synchronization Started: ");
  EXPECT_EQ(log.find("Synchronization Started: ", first + 1), std::string::npos);
}

}  // namespace
}  // namespace halvoren::engine

namespace halvoren::engine {
namespace {

// A folder pair as SyncRunTest sets it up, one per case of a table.
struct PairRun : EngineFixture {
  PairRun() {
    Ctx().SourcePanel.Folder = Tree.Path("Proj");
    Ctx().TargetPanel.Folder = Tree.Path("Backup");
    Tree.AddFolder("Proj");
    Tree.AddFolder("Backup");
    Ctx().Options.DisplayMessages = false;
    Tree.AddFile("Proj/a.txt", "alpha", kT);
  }
  // Set before the constructor's body runs, although it is declared after it, so the file added
  // there already gets this time.
  const std::int64_t kT = LocalTime(2023, 1, 2, 3, 4, 6);
};

// The outcome the Synchronize command returns, beside the status text it leaves.
TEST(RunOutcomeTest, OfTheCommand) {
  struct Case {
    const char* Name;
    std::function<void(PairRun&)> Arrange;
    RunOutcome Expected;
    const char* Status;  // nullptr: not looked at
  };
  const std::vector<Case> cases = {
      {"done", [](PairRun&) {}, RunOutcome::Done, "Done!"},
      {"messages", [](PairRun& t) { t.Faults.FailNth(platform::FaultOp::CreateFolder, 1, EACCES, true); },
       RunOutcome::DoneWithMessages, "Done: There are messages!"},
      {"stopped",
       [](PairRun& t) {
         for (int i = 0; i < 10; ++i) t.Tree.AddFile("Proj/f" + std::to_string(i), "x", t.kT);
         t.Host.OnProcessEvents = [&t](int call) {
           if (call == 5) StopButtonClick(t.Ctx());
         };
         t.Host.Answers.push_back(kMrYes);
       },
       RunOutcome::Stopped, nullptr},
      {"refused pair",
       [](PairRun& t) {
         // The target lies inside the source while unmatched items are to be deleted. This pair is
         // turned down before any run starts.
         t.Tree.AddFolder("Proj/inside");
         t.Ctx().TargetPanel.Folder = t.Tree.Path("Proj/inside");
         SetOption(t.Ctx(), Option::DeleteUnmatched, true);
       },
       RunOutcome::NotStarted, nullptr},
      {"controls busy", [](PairRun& t) { t.Ctx().BusyCount = 1; }, RunOutcome::NotStarted, nullptr},
      {"stopped in the first of two runs",
       [](PairRun& t) {
         // This option makes the command run twice. If the second run went ahead after the stop,
         // its own outcome would replace Stopped, so the stop has to end the whole command.
         SetOption(t.Ctx(), Option::DeleteUnMatchPriorToSync, true);
         SetOption(t.Ctx(), Option::DeletionDelay, 0);
         t.Host.OnProcessEvents = [&t](int call) {
           if (call == 3) StopButtonClick(t.Ctx());
         };
         t.Host.Answers.push_back(kMrYes);
       },
       RunOutcome::Stopped, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new fixture for each row, so faults, hooks, queued answers and a raised BusyCount do not
    // reach the next one.
    PairRun t;
    c.Arrange(t);
    EXPECT_EQ(SyncButtonClick(t.Ctx(), Originator::SyncButton), c.Expected);
    if (c.Status != nullptr) EXPECT_EQ(t.Ctx().StatusText, c.Status);
  }
}

}  // namespace
}  // namespace halvoren::engine
