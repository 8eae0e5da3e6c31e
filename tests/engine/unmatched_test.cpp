/*
 * Checks what happens to files and folders listed on the unmatched page when their lines are
 * deleted, how folders get onto that page, and how a sync run ends when manual deletion is chosen.
 * A test builds files in Tree, gets lines for them onto a report page, marks lines in Selected,
 * and then compares the disk with the report pages. Answers and faults are queued, so they must be
 * set before the call that uses them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "engine/unmatched.h"
#include "engine_fixture.h"
#include "platform/dos_time.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {
namespace {

using reporting::ReportField;
using testing::EngineFixture;
using testing::LocalTime;

class UnmatchedTest : public ::testing::Test, public EngineFixture {
 protected:
  void SetUp() override {
    Ctx().Options.DisplayMessages = false;
    Ctx().Options.ListUnMatchedFiles = true;
  }
  // Creates the file and its report line together, so the line leads back to something on disk.
  // The folder keeps its trailing slash: a path ending in "t/a" splits into a folder ending in
  // "t/" and the name "a".
  void AddUnmatchedFile(const std::string& relative, std::int64_t size) {
    Tree.AddSizedFile(relative, size, kT);
    const std::string path = Tree.Path(relative);
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    Ctx().State.OperationActive = true;
    Ctx().AddReportEntry(reporting::FileEntry(path.substr(folder.size()), folder, size, *platform::EntryDosTime(kT), "UnMatched Files"),
                         reporting::kUnMatched);
    // Lowered again so that a deletion starts with no operation active; the first test also
    // expects it to be down afterwards.
    Ctx().State.OperationActive = false;
  }
  reporting::ReportPage& UnMatched() { return Ctx().Reports.Page(reporting::kUnMatched); }
  // The seconds are even because a DOS time counts in steps of two seconds, so 6 survives the
  // conversion unchanged.
  const std::int64_t kT = LocalTime(2023, 1, 2, 3, 4, 6);
};

TEST_F(UnmatchedTest, DeletingSelectedFilesLowersTheTotal) {
  AddUnmatchedFile("t/a", 100);
  AddUnmatchedFile("t/b", 200);
  AddUnmatchedFile("t/c", 300);
  AddUnmatchedFile("t/keep", 7);
  // The total is 100 + 200 + 300 + 7. Once the three selected files are gone, only the 7 of "keep"
  // may be left.
  ASSERT_EQ(UnMatched().SizeTotal, "607");
  UnMatched().Selected.assign(UnMatched().Size(), true);
  // The line to spare is found by its name in field 1, so the test does not depend on the order of
  // the lines on the page.
  for (std::size_t i = 0; i < UnMatched().Size(); ++i) {
    if (ReportField(UnMatched().Line(i), 1) == "keep") UnMatched().Selected[i] = false;
  }
  Host.Answers.push_back(kMrYes);
  DeleteSelectedReportLines(Ctx(), reporting::kUnMatched, true);
  // An assertion that ends the test here, because the next line reads the first box and there must
  // be one.
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_EQ(Host.Boxes[0].Text, "Are you sure you want to delete 3 file(s) and/or folder(s)?");
  EXPECT_EQ(Tree.List("t"), (std::vector<std::string>{"keep"}));
  EXPECT_EQ(UnMatched().SizeTotal, "7");
  EXPECT_EQ(UnMatched().ItemCount, "1");
  EXPECT_EQ(Page(reporting::kDeletions).size(), 3u);
  EXPECT_FALSE(Ctx().State.OperationActive);
}

TEST_F(UnmatchedTest, AnsweringNoDeletesNothing) {
  AddUnmatchedFile("t/a", 100);
  UnMatched().Selected.assign(1, true);
  Host.Answers.push_back(kMrNo);
  DeleteSelectedReportLines(Ctx(), reporting::kUnMatched, true);
  EXPECT_TRUE(Tree.Exists("t/a"));
  EXPECT_EQ(UnMatched().Size(), 1u);
}

TEST_F(UnmatchedTest, AFileThatCannotBeDeletedIsReportedAndTheRestGoOn) {
  AddUnmatchedFile("t/a", 1);
  AddUnmatchedFile("t/b", 1);
  UnMatched().Selected.assign(2, true);
  // Only the first removal fails, so one of the two files stays on disk. The test counts what is
  // left and does not say which file it is.
  Faults.FailNth(platform::FaultOp::RemoveFile, 1, EACCES);
  DeleteSelectedReportLines(Ctx(), reporting::kUnMatched, false);
  EXPECT_EQ(Tree.List("t").size(), 1u);
  auto messages = Page(reporting::kMessages);
  ASSERT_EQ(messages.size(), 1u);
  // Searching backwards from position 0 can only match at the start, which makes this a test for a
  // prefix.
  EXPECT_EQ(messages[0].rfind("Cannot Delete File ", 0), 0u);
  EXPECT_EQ(UnMatched().Size(), 0u) << "a failed line leaves the list too";
}

TEST_F(UnmatchedTest, FolderLinesDeleteTheWholeTree) {
  Tree.AddFile("t/old/x/y.txt", "y", kT);
  Tree.AddFile("t/old/z.txt", "z", kT);
  Tree.AddFile("elsewhere/keep.txt", "k", kT);
  // The link points at a folder outside "t". Deleting the tree must remove the link itself and not
  // follow it, or "elsewhere/keep.txt" would be lost.
  Tree.AddSymlink("t/old/x/out", Tree.Path("elsewhere"));
  Ctx().State.OperationActive = true;
  Ctx().Options.UseReportForm = true;
  CollectUnmatchedFolders(Ctx(), Tree.Path("t"));
  Ctx().State.OperationActive = false;
  // Two lines fit "t/old" and "t/old/x": the root "t" and the link to a folder get none. One
  // selected folder therefore lies inside the other.
  ASSERT_EQ(UnMatched().Size(), 2u);
  UnMatched().Selected.assign(2, true);
  DeleteSelectedReportLines(Ctx(), reporting::kUnMatched, false);
  EXPECT_TRUE(Tree.List("t").empty());
  EXPECT_EQ(Tree.Read("elsewhere/keep.txt"), "k");
  auto deletions = Page(reporting::kDeletions);
  bool folderDeleted = std::any_of(deletions.begin(), deletions.end(), [](const std::string& line) {
    return ReportField(line, 1) == "old" && ReportField(line, 3) == "---";
  });
  EXPECT_TRUE(folderDeleted);
}

TEST_F(UnmatchedTest, HiddenFoldersAreNotCollected) {
  // "inner" has no leading dot itself, so the single expected line shows that a hidden folder also
  // hides what is below it.
  Tree.AddFolder("t/.cache/inner");
  Tree.AddFolder("t/visible");
  Ctx().State.OperationActive = true;
  CollectUnmatchedFolders(Ctx(), Tree.Path("t"));
  auto lines = Page(reporting::kUnMatched);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(ReportField(lines[0], 1), "visible");
  EXPECT_EQ(ReportField(lines[0], 3), "Folder-------------");
}

TEST_F(UnmatchedTest, ManualDeletionStopsTheRunAndDeletesNothing) {
  Ctx().SourcePanel.Folder = Tree.Path("src");
  Ctx().TargetPanel.Folder = Tree.Path("dst");
  Tree.AddFile("src/a.txt", "a", kT);
  // The target holds the source under its own folder name, so this file is compared with
  // "src/stray.txt", which does not exist, and counts as unmatched.
  Tree.AddFile("dst/src/stray.txt", "s", kT);
  SetOption(Ctx(), Option::DeleteUnmatched, true);
  Host.DeletionAnswers.push_back(DeletionWarningResult::ManualDelete);
  SyncButtonClick(Ctx(), Originator::SyncButton);
  EXPECT_TRUE(Tree.Exists("dst/src/stray.txt"));
  EXPECT_NE(Home.Read("Halvoren.Log").find("Synchronization Stopped: "), std::string::npos);
  EXPECT_EQ(UnMatched().Size(), 1u);
  EXPECT_EQ(UnMatched().SelectedCount(), 1u) << "the lines stay selected for the report's own Delete";
}

TEST_F(UnmatchedTest, DeleteIsRefusedOnPagesWithoutIt) {
  Ctx().State.OperationActive = true;
  Ctx().AddReportEntry(reporting::FileEntry("x", Tree.Path(""), 1, *platform::EntryDosTime(kT), "Size Exclusion"), reporting::kExcluded);
  Ctx().State.OperationActive = false;
  Tree.AddFile("x", "1", kT);
  // The file exists, its line is selected and no confirmation is asked for, so its survival shows
  // that the page itself refuses the deletion.
  Ctx().Reports.Page(reporting::kExcluded).Selected.assign(1, true);
  DeleteSelectedReportLines(Ctx(), reporting::kExcluded, false);
  EXPECT_TRUE(Tree.Exists("x"));
}

}  // namespace
}  // namespace halvoren::engine
