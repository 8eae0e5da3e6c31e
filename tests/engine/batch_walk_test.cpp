#include <gtest/gtest.h>

#include <vector>

#include "engine/option_entries.h"
#include "engine/run_driver.h"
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
  void SetUp() override {
    Ctx().Options.DisplayMessages = false;
    SetOption(Ctx(), Option::CreateSubFolder, false);
    Ctx().Options.RunBatchList = true;
    Ctx().Batch = this;
  }
  int RowCount() const override { return static_cast<int>(rows.size()); }
  bool IsBatchItem(int row) const override {
    const Row& r = rows[static_cast<std::size_t>(row - 1)];
    return !r.Source.empty() && !r.Target.empty();
  }
  std::string RowSource(int row) const override { return rows[static_cast<std::size_t>(row - 1)].Source; }
  std::string RowTarget(int row) const override { return rows[static_cast<std::size_t>(row - 1)].Target; }
  int SelectedRow() const override { return selected; }
  void SelectRow(int row) override { selected = row; }
  int InitiateBatchItem(int row) override {
    selected = row;
    initiated.push_back(row);
    const Row& r = rows[static_cast<std::size_t>(row - 1)];
    SetOption(Ctx(), Option::IncludeString, r.Include);
    if (!Tree.IsFolder(r.Source.substr(Tree.Root().size()))) {
      HandleRunError(Ctx(), MessageLabel("Folder Not Accessible:") + r.Source, 0);
      return 1;
    }
    Ctx().SourceFolder = r.Source;
    Ctx().TargetFolder = r.Target;
    return 0;
  }
  bool RowsAfterSelected() const override { return false; }
  void MarkSelectedRowChanged() override {}
  void UpdateBatchRunState() override {}

  std::vector<Row> rows;
  std::vector<int> initiated;
  int selected = 1;
  const std::int64_t kT = LocalTime(2023, 4, 5, 6, 7, 8);
};

TEST_F(BatchWalkTest, EveryRowWithItsOwnOptionsAndTheUnreachableRowReported) {
  Tree.AddFile("one/a.txt", "1", kT);
  Tree.AddFile("one/a.doc", "1", kT);
  Tree.AddFile("three/b.txt", "3", kT);
  Tree.AddFile("three/b.doc", "3", kT);
  Tree.AddFolder("out1");
  Tree.AddFolder("out3");
  rows = {{Tree.Path("one"), Tree.Path("out1"), "*.txt"},
          {Tree.Path("missing"), Tree.Path("out2"), "*.*"},
          {Tree.Path("three"), Tree.Path("out3"), "*.doc"}};
  Ctx().SourceFolder = Tree.Path("one");
  Ctx().TargetFolder = Tree.Path("out1");
  SyncButtonClick(Ctx(), Originator::SyncButton);
  EXPECT_EQ(Tree.List("out1"), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(Tree.List("out3"), (std::vector<std::string>{"b.doc"}));
  EXPECT_FALSE(Tree.Exists("out2"));
  EXPECT_EQ(Ctx().StatusText, "Done: There are messages!");
  EXPECT_EQ(Page(reporting::kMessages)[0], MessageLabel("Folder Not Accessible:") + Tree.Path("missing"));
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 2);
  EXPECT_EQ(selected, 1) << "row 1 is selected again after the walk";
}

TEST_F(BatchWalkTest, WithoutABatchSourceOnlyThePanelsPairRuns) {
  Tree.AddFile("one/a.txt", "1", kT);
  Tree.AddFile("three/b.txt", "3", kT);
  Tree.AddFolder("out1");
  Tree.AddFolder("out3");
  rows = {{Tree.Path("one"), Tree.Path("out1"), "*.*"}, {Tree.Path("three"), Tree.Path("out3"), "*.*"}};
  Ctx().Batch = nullptr;
  Ctx().SourceFolder = Tree.Path("one");
  Ctx().TargetFolder = Tree.Path("out1");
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
  Ctx().SourceFolder = Tree.Path("one");
  Ctx().TargetFolder = Tree.Path("out1");
  Ctx().QuietLevel = 1;
  SetOption(Ctx(), Option::DeleteUnmatched, true);
  Ctx().QuietLevel = 0;
  Host.DeletionAnswers.push_back(DeletionWarningResult::Cancel);
  SyncButtonClick(Ctx(), Originator::SyncButton);
  EXPECT_TRUE(Tree.Exists("out1/stray.txt"));
  EXPECT_TRUE(Tree.Exists("out1/a.txt"));
  EXPECT_TRUE(Tree.List("out3").empty()) << "the rows after a cancelled deletion are not run";
}

}  // namespace
}  // namespace halvoren::engine
