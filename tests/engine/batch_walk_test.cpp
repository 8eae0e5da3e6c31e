/*
 * Runs whole batches through SyncButtonClick and checks which rows are run, with which options,
 * and what is copied or deleted. The fixture is itself the batch source: the engine asks it for
 * rows and calls InitiateBatchItem, which sets the row's options and points the panels at its
 * folders before the row is walked. Tests fill rows, and deletes where needed, then set the panels
 * to the first row and start the run. Hooks on the host's event processing look into a running
 * walk or stop it from inside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "engine/scoped_value.h"
#include "engine/stop_and_errors.h"
#include "engine_fixture.h"

namespace halvoren::engine {
namespace {

using testing::EngineFixture;
using testing::LocalTime;

// A batch list kept as plain rows; making a row current points the panels at its folders and
// applies its include text, as the batch grid does.
class BatchWalkTest : public ::testing::Test, public EngineFixture, public BatchSource {
 protected:
  struct Row {
    std::string Source;
    std::string Target;
    std::string Include;
  };
  // Sub-folders are switched off so that files land directly in a row's target; the test about
  // sub-folders switches them on again. Setting Batch to this fixture is what lets the engine see
  // the rows.
  void SetUp() override {
    Ctx().Options.DisplayMessages = false;
    SetOption(Ctx(), Option::CreateSubFolder, false);
    Ctx().Options.RunBatchList = true;
    Ctx().Batch = this;
  }
  int RowCount() const override { return static_cast<int>(rows.size()); }
  // Rows are numbered from 1 and the vector from 0, so row must lie between 1 and RowCount(). A
  // row lacking either folder is no batch item.
  bool IsBatchItem(int row) const override {
    const Row& r = rows[static_cast<std::size_t>(row - 1)];
    return !r.Source.empty() && !r.Target.empty();
  }
  std::string RowSource(int row) const override { return rows[static_cast<std::size_t>(row - 1)].Source; }
  std::string RowTarget(int row) const override { return rows[static_cast<std::size_t>(row - 1)].Target; }
  int SelectedRow() const override { return selected; }
  void SelectRow(int row) override { selected = row; }
  // Returns 0 when the row is ready and 1 when its source is not a folder. In the second case the
  // message has been reported and the panels stay where they were, but the row is already
  // selected, recorded in initiated and has set its include text.
  int InitiateBatchItem(int row) override {
    selected = row;
    initiated.push_back(row);
    const Row& r = rows[static_cast<std::size_t>(row - 1)];
    SetOption(Ctx(), Option::IncludeString, r.Include);
    // Rows beyond the end of deletes leave the option alone, so an empty vector lets a setting
    // made by the test hold for the whole batch.
    if (static_cast<std::size_t>(row) <= deletes.size()) {
      ScopedValue<int> quiet(Ctx().QuietLevel, 1);
      SetOption(Ctx(), Option::DeleteUnmatched, deletes[static_cast<std::size_t>(row - 1)]);
    }
    // The row holds a full path while the tree is asked for the part after its root. An empty
    // Source would make substr throw, so half-filled rows must be sorted out before this call.
    if (!Tree.IsFolder(r.Source.substr(Tree.Root().size()))) {
      HandleRunError(Ctx(), MessageLabel("Folder Not Accessible:") + r.Source, 0);
      return 1;
    }
    Ctx().SourcePanel.Folder = r.Source;
    Ctx().TargetPanel.Folder = r.Target;
    return 0;
  }
  bool RowsAfterSelected() const override { return false; }
  void MarkSelectedRowChanged() override {}
  void UpdateBatchRunState() override {}

  std::vector<Row> rows;
  // Delete Unmatched of each row, when given; without it the option stays as it is.
  std::vector<bool> deletes;
  std::vector<int> initiated;
  int selected = 1;
  const std::int64_t kT = LocalTime(2023, 4, 5, 6, 7, 8);
};

// Making a row current points the panels at the row's folders; the walk through the row's tree
// never moves them, and shows the pair it is working on instead.
TEST_F(BatchWalkTest, TheWalkThroughARowLeavesThePanelsAtTheRowsFolders) {
  Tree.AddFile("one/sub/a.txt", "1", kT);
  Tree.AddFile("two/deep/er/b.txt", "2", kT);
  Tree.AddFolder("out1");
  Tree.AddFolder("out2");
  rows = {{Tree.Path("one"), Tree.Path("out1"), "*.*"}, {Tree.Path("two"), Tree.Path("out2"), "*.*"}};
  // Sets, because events are processed many times during one row; what counts is which folders
  // were seen and not how often.
  std::set<std::pair<std::string, std::string>> panels;
  std::set<std::string> shownSources;
  Host.OnProcessEvents = [&](int) {
    // Events outside the operation are left out, so only what the panels show during the walk is
    // collected.
    if (!Ctx().State.OperationActive) return;
    panels.emplace(Ctx().SourcePanel.Folder, Ctx().TargetPanel.Folder);
    shownSources.insert(Ctx().WorkSourceFolder());
  };
  Ctx().SourcePanel.Folder = rows[0].Source;
  Ctx().TargetPanel.Folder = rows[0].Target;
  EXPECT_EQ(SyncButtonClick(Ctx(), Originator::SyncButton), RunOutcome::Done);
  EXPECT_EQ(Tree.List("out2"), (std::vector<std::string>{"deep", "deep/er", "deep/er/b.txt"}));
  // Exactly one pair for each row: a panel that followed the walk into one/sub or two/deep would
  // add another pair and fail here.
  EXPECT_EQ(panels, (std::set<std::pair<std::string, std::string>>{{rows[0].Source, rows[0].Target},
                                                                    {rows[1].Source, rows[1].Target}}));
  for (const char* folder : {"one/sub", "two/deep", "two/deep/er"}) {
    EXPECT_EQ(shownSources.count(Tree.Path(folder)), 1u) << folder;
  }
}

TEST_F(BatchWalkTest, EveryRowWithItsOwnOptionsAndTheUnreachableRowReported) {
  Tree.AddFile("one/a.txt", "1", kT);
  Tree.AddFile("one/a.doc", "1", kT);
  Tree.AddFile("three/b.txt", "3", kT);
  Tree.AddFile("three/b.doc", "3", kT);
  Tree.AddFolder("out1");
  Tree.AddFolder("out3");
  // Each row lets through one of the two files in its source, so an include text carried over from
  // another row would show in the targets. The middle row has no source on disk and must not keep
  // the third from running.
  rows = {{Tree.Path("one"), Tree.Path("out1"), "*.txt"},
          {Tree.Path("missing"), Tree.Path("out2"), "*.*"},
          {Tree.Path("three"), Tree.Path("out3"), "*.doc"}};
  Ctx().SourcePanel.Folder = Tree.Path("one");
  Ctx().TargetPanel.Folder = Tree.Path("out1");
  SyncButtonClick(Ctx(), Originator::SyncButton);
  EXPECT_EQ(Tree.List("out1"), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(Tree.List("out3"), (std::vector<std::string>{"b.doc"}));
  // The row failed before its target was used, so the folder was not made either.
  EXPECT_FALSE(Tree.Exists("out2"));
  EXPECT_EQ(Ctx().StatusText, "Done: There are messages!");
  EXPECT_EQ(Page(reporting::kMessages)[0], MessageLabel("Folder Not Accessible:") + Tree.Path("missing"));
  // One file from row 1 and one from row 3; the unreachable row adds nothing.
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 2);
  EXPECT_EQ(selected, 1) << "row 1 is selected again after the walk";
}

TEST_F(BatchWalkTest, EveryRowGoesIntoItsSubFolderLikeTheWindowsPair) {
  SetOption(Ctx(), Option::CreateSubFolder, true);
  Tree.AddFile("one/a.txt", "1", kT);
  Tree.AddFile("three/b.txt", "3", kT);
  Tree.AddFile("five/c.txt", "5", kT);
  Tree.AddFolder("out1/ONE");
  Tree.AddFolder("out3");
  Tree.AddFolder("x/FIVE");
  rows = {{Tree.Path("one"), Tree.Path("out1"), "*.*"},
          {Tree.Path("three"), Tree.Path("out3"), "*.*"},
          {Tree.Path("five"), Tree.Path("x/FIVE"), "*.*"}};
  Ctx().SourcePanel.Folder = Tree.Path("one");
  Ctx().TargetPanel.Folder = Tree.Path("out1");
  SyncButtonClick(Ctx(), Originator::SyncButton);
  // An existing sub-folder in another case, a new one, and a target that bears the name already.
  EXPECT_EQ(Tree.List("out1"), (std::vector<std::string>{"ONE", "ONE/a.txt"}));
  EXPECT_EQ(Tree.List("out3"), (std::vector<std::string>{"three", "three/b.txt"}));
  // Source five matches FIVE without regard to case, so c.txt goes straight into x/FIVE and no
  // x/FIVE/five is made.
  EXPECT_EQ(Tree.List("x"), (std::vector<std::string>{"FIVE", "FIVE/c.txt"}));
}

TEST_F(BatchWalkTest, WithoutABatchSourceOnlyThePanelsPairRuns) {
  Tree.AddFile("one/a.txt", "1", kT);
  Tree.AddFile("three/b.txt", "3", kT);
  Tree.AddFolder("out1");
  Tree.AddFolder("out3");
  rows = {{Tree.Path("one"), Tree.Path("out1"), "*.*"}, {Tree.Path("three"), Tree.Path("out3"), "*.*"}};
  // RunBatchList stays on from SetUp, so the missing source alone has to keep the rows from
  // running.
  Ctx().Batch = nullptr;
  Ctx().SourcePanel.Folder = Tree.Path("one");
  Ctx().TargetPanel.Folder = Tree.Path("out1");
  EXPECT_EQ(SyncButtonClick(Ctx(), Originator::SyncButton), RunOutcome::Done);
  EXPECT_EQ(Tree.List("out1"), (std::vector<std::string>{"a.txt"}));
  EXPECT_TRUE(Tree.List("out3").empty());
  EXPECT_TRUE(initiated.empty());
}

TEST_F(BatchWalkTest, CancelledDeletionEndsTheBatch) {
  Tree.AddFile("one/a.txt", "1", kT);
  Tree.AddFile("out1/stray.txt", "s", kT);
  Tree.AddFile("three/b.txt", "3", kT);
  Tree.AddFolder("out3");
  rows = {{Tree.Path("one"), Tree.Path("out1"), "*.*"}, {Tree.Path("three"), Tree.Path("out3"), "*.*"}};
  Ctx().SourcePanel.Folder = Tree.Path("one");
  Ctx().TargetPanel.Folder = Tree.Path("out1");
  // Raised while the option is changed and put back to 0 before the run, so that the run itself
  // works at the normal level.
  Ctx().QuietLevel = 1;
  SetOption(Ctx(), Option::DeleteUnmatched, true);
  Ctx().QuietLevel = 0;
  // Only one answer is queued, for the warning of row 1; row 2 must not get as far as asking.
  Host.DeletionAnswers.push_back(DeletionWarningResult::Cancel);
  SyncButtonClick(Ctx(), Originator::SyncButton);
  EXPECT_TRUE(Tree.Exists("out1/stray.txt"));
  // The copy of row 1 is there although its deletion was cancelled: the files were transferred
  // before the question was asked.
  EXPECT_TRUE(Tree.Exists("out1/a.txt"));
  EXPECT_TRUE(Tree.List("out3").empty()) << "the rows after a cancelled deletion are not run";
}

// Pairs a, b and c: each source holds f.txt, each target stray.txt of its own. Deletion starts
// the UnMatched listing, which stays on for the rows after a deleting row.
TEST_F(BatchWalkTest, EveryRowDeletesOnlyWhatItListedItself) {
  // Warnings holds one number for each deletion question, in order. Initiated holds row numbers
  // from 1, each once, and NotRun the message texts without their label.
  struct Case {
    const char* Label;
    std::vector<std::string> Rows;  // pair names, "+" deleting; "-x" a row without source, "x-" without target
    std::vector<std::string> Strays;  // the pairs that keep their stray file
    std::vector<int> Warnings;        // the items each deletion warning counted
    std::vector<int> Initiated;
    std::vector<std::string> NotRun;
  };
  // In the first case b and c each have one stray file and ask about 1 item. The stray of a is
  // listed in between but not deleted; if it stayed in the list, the warning for c would count 2
  // and out_a would lose its file.
  const Case cases[] = {
      {"a listing row between deleting rows", {"b+", "a", "c+"}, {"a"}, {1, 1}, {1, 2, 3}, {}},
      {"a listing row given twice", {"b+", "a", "a", "c+"}, {"a"}, {1, 1}, {1, 2, 3, 4}, {}},
      {"half-filled rows",
       {"b+", "-a+", "c-+", "a"},
       {"a", "c"},
       {1},
       {1, 4},
       {"row 2: no source folder is set", "row 3: no target folder is set"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    rows.clear();
    deletes.clear();
    initiated.clear();
    Host.DeletionWarningCounts.clear();
    for (const char* name : {"a", "b", "c"}) {
      // Takes away what the case before left in the target, so each case starts with the stray
      // file alone.
      Tree.Remove(std::string("out_") + name);
      Tree.AddFile(std::string("src_") + name + "/f.txt", name, kT);
      Tree.AddFile(std::string("out_") + name + "/stray.txt", name, kT);
    }
    for (std::string text : c.Rows) {
      Row r;
      r.Include = "*.*";
      // One entry goes into deletes for each row, so both vectors keep the same index. The plus
      // sign has to come off before the minus signs are looked for, since it stands last.
      deletes.push_back(text.back() == '+');
      if (deletes.back()) text.pop_back();
      const bool noSource = text.front() == '-';
      const bool noTarget = text.back() == '-';
      // Example: "-a+" loses its plus and becomes "-a", which gives name a, no source and target
      // out_a. "c-+" becomes "c-", which gives name c, source src_c and no target.
      const std::string name = noSource ? text.substr(1) : noTarget ? text.substr(0, text.size() - 1) : text;
      if (!noSource) r.Source = Tree.Path("src_" + name);
      if (!noTarget) r.Target = Tree.Path("out_" + name);
      rows.push_back(r);
    }
    Ctx().QuietLevel = 1;
    SetOption(Ctx(), Option::DeleteUnmatched, false);
    // Switched off for each case, because a deleting row of the case before has left the listing
    // on.
    SetOption(Ctx(), Option::ListUnMatchedFiles, false);
    Ctx().QuietLevel = 0;
    Ctx().SourcePanel.Folder = rows[0].Source;
    Ctx().TargetPanel.Folder = rows[0].Target;
    SyncButtonClick(Ctx(), Originator::SyncButton);
    for (const char* name : {"a", "b", "c"}) {
      const bool kept = std::find(c.Strays.begin(), c.Strays.end(), name) != c.Strays.end();
      EXPECT_EQ(Tree.Exists(std::string("out_") + name + "/stray.txt"), kept) << name;
    }
    EXPECT_EQ(Host.DeletionWarningCounts, c.Warnings);
    // Sorted and freed of repeats, so the check is about which rows were made current and not
    // about how often or in what order.
    std::vector<int> made = initiated;
    std::sort(made.begin(), made.end());
    made.erase(std::unique(made.begin(), made.end()), made.end());
    EXPECT_EQ(made, c.Initiated);
    std::vector<std::string> notRun;
    for (const std::string& line : Page(reporting::kMessages)) {
      EXPECT_EQ(line.find("Cannot Delete File"), std::string::npos) << line;
      if (line.rfind(MessageLabel("Batch row not run:"), 0) == 0) {
        // Cuts the label off, which leaves text such as "row 2: no source folder is set" to
        // compare.
        notRun.push_back(line.substr(MessageLabel("Batch row not run:").size()));
      }
    }
    EXPECT_EQ(notRun, c.NotRun);
  }
}

// A stop confirmed inside a row's folder pass ends the batch: neither that row nor a later one
// deletes anything, and no later row is walked.
TEST_F(BatchWalkTest, AStopInsideARowEndsTheBatchWithoutDeleting) {
  Tree.AddFile("src_a/f.txt", "a", kT);
  Tree.AddFile("src_a/g.txt", "a", kT);
  Tree.AddFile("out_a/f.txt", "a", kT);
  Tree.AddFile("out_a/g.txt", "a", kT);
  Tree.AddFile("out_a/stray.txt", "a", kT);
  Tree.AddFile("src_b/f.txt", "b", kT);
  Tree.AddFile("out_b/stray.txt", "b", kT);
  rows = {{Tree.Path("src_a"), Tree.Path("out_a"), "*.*"}, {Tree.Path("src_b"), Tree.Path("out_b"), "*.*"}};
  // Both rows would delete their stray file if the batch went on, so the files still there at the
  // end show that it did not.
  deletes = {true, true};
  bool pressed = false;
  Host.OnProcessEvents = [&](int) {
    // Inside the folder pass of row 1, once its target is listed.
    if (pressed || !Ctx().State.OperationActive || Ctx().WorkTargetFolder() != Tree.Path("out_a") ||
        Ctx().Work().TargetList.Items.empty()) {
      return;
    }
    // The hook acts only once; later events find pressed set and leave the stop request as the
    // engine has it.
    pressed = true;
    Ctx().State.StopRequest = kStopConfirmed;
  };
  Ctx().SourcePanel.Folder = rows[0].Source;
  Ctx().TargetPanel.Folder = rows[0].Target;
  EXPECT_EQ(SyncButtonClick(Ctx(), Originator::SyncButton), RunOutcome::Stopped);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(Tree.List("out_a"), (std::vector<std::string>{"f.txt", "g.txt", "stray.txt"}));
  EXPECT_EQ(Tree.List("out_b"), std::vector<std::string>{"stray.txt"});
  // The stop ends the run before row 1 reaches its deletion question, so nobody is asked at all.
  EXPECT_EQ(Host.DeletionWarnings, 0);
}

}  // namespace
}  // namespace halvoren::engine
