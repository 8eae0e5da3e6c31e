// Runs on folder trees whose paths grow past PATH_MAX: every path text keeps its separators, so
// an entry is never taken for a file of its parent folder.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "engine_fixture.h"
#include "reporting/report_lists.h"
#include "support/deep_folders.h"

namespace halvoren::engine {
namespace {

using testing::DeepFolders;
using testing::EngineFixture;
using testing::LocalTime;

class LongPathTest : public ::testing::Test, public EngineFixture {
 protected:
  void SetUp() override {
    Tree.AddFolder("Proj");
    Tree.AddFolder("Backup/Proj");
    Ctx().SourcePanel.Folder = Tree.Path("Proj");
    Ctx().TargetPanel.Folder = Tree.Path("Backup");
    Ctx().Options.DisplayMessages = false;
    // The target's folder P (with its separator) ends a little short of PATH_MAX, so that the
    // path of its sub-folder Q does not fit any more.
    chain_ = DeepFolders::ChainOfLength(Tree.Path("Backup/Proj"), PATH_MAX - 10);
  }

  std::vector<std::string> chain_;
  const std::int64_t kT = LocalTime(2023, 1, 2, 3, 4, 6);
  const std::string kQ = std::string(20, 'q');
};

TEST_F(LongPathTest, ReplicaOfATreeDeeperThanPathMax) {
  DeepFolders source(Tree.Path("Proj"), chain_);
  DeepFolders target(Tree.Path("Backup/Proj"), chain_);
  ASSERT_EQ(target.Path("").size() + 1, static_cast<std::size_t>(PATH_MAX - 10));
  ASSERT_GT(target.Path(kQ).size(), static_cast<std::size_t>(PATH_MAX));
  // P/Qx exists on both sides; P/Q/x only in the target, so a replica drops it.
  source.AddFile(kQ + "x", "matched", kT);
  target.AddFile(kQ + "x", "matched", kT);
  source.AddFile(kQ + "/y", "deep y", kT);
  source.AddFile(kQ + "/r/s/deep.txt", "deeper still", kT);
  target.AddFile(kQ + "/x", "unmatched", kT);
  SetOption(Ctx(), Option::ReplicateFolders, true);
  SetOption(Ctx(), Option::DeletionDelay, 0);

  SyncButtonClick(Ctx(), Originator::SyncButton);

  EXPECT_EQ(target.Read(kQ + "x"), "matched") << "the parent's matched file is kept";
  EXPECT_EQ(target.Read(kQ + "/x"), "(missing)") << "the unmatched file is deleted";
  EXPECT_EQ(target.Read(kQ + "/y"), "deep y");
  EXPECT_EQ(target.Read(kQ + "/r/s/deep.txt"), "deeper still");
  std::string messages;
  for (const std::string& line : Page(reporting::kMessages)) messages += "\n" + line.substr(0, 30) + "..." + line.substr(line.size() - 40);
  EXPECT_EQ(Ctx().StatusText, "Done!") << messages;
}

}  // namespace
}  // namespace halvoren::engine
