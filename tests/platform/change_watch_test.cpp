/*
 * Tests folder watching against real changes in a temporary tree. A test builds its tree, opens
 * the watch, makes a change and reads the outcome from Wait: Changed, TimedOut or Failed. The tree
 * has to be complete before Open, so that building it is not taken for a change. Where changes are
 * to be told apart, each is waited for before the next is made, because a burst is merged into one
 * report.
 */
#include "platform/change_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using WaitResult = ChangeWatch::WaitResult;

// Generous for a real event; a change that must not be reported is given this long to show up.
constexpr int kEventMs = 5000;
constexpr int kQuietMs = 300;

// The stream is closed on return, so the text has reached the file before the caller starts to
// wait.
void Append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

// The change is reported, and nothing is left over for the next wait.
void ExpectOneChange(ChangeWatch& watch, const std::string& what) {
  EXPECT_EQ(watch.Wait(kEventMs), WaitResult::Changed) << what;
  // One action may raise several events, as a rename touches two names; a second Changed here
  // would mean they were not merged. A passing check costs the full quiet time.
  EXPECT_EQ(watch.Wait(kQuietMs), WaitResult::TimedOut) << what;
}

// A folder to watch with a file and two levels of sub-folders, and a tree beside it.
struct WatchedTree {
  WatchedTree() {
    Tree.AddFile("watched/file.txt", "content");
    Tree.AddFolder("watched/sub/deeper");
    Tree.AddFolder("outside/tree/below");
  }
  std::string Watched(const std::string& relative = "") const { return Tree.Path("watched/" + relative); }

  testing::TempTree Tree;
};

// A new fixture is made for each test, so changes to the tree never carry over into another one.
class ChangeWatchTest : public ::testing::Test, public WatchedTree {};

TEST_F(ChangeWatchTest, ReportsEveryKindOfChangeInTheFolder) {
  const struct {
    const char* What;
    std::function<void(WatchedTree&)> Change;
  } cases[] = {
      {"new file", [](WatchedTree& t) { t.Tree.AddFile("watched/new.txt", "x"); }},
      {"write", [](WatchedTree& t) { Append(t.Watched("file.txt"), "more"); }},
      {"attributes", [](WatchedTree& t) { chmod(t.Watched("file.txt").c_str(), 0444); }},
      {"write time", [](WatchedTree& t) { t.Tree.SetMTime("watched/file.txt", 315532800); }},
      {"rename", [](WatchedTree& t) {
         std::rename(t.Watched("file.txt").c_str(), t.Watched("renamed.txt").c_str());
       }},
      {"delete", [](WatchedTree& t) { t.Tree.Remove("watched/file.txt"); }},
      {"new folder", [](WatchedTree& t) { t.Tree.AddFolder("watched/made"); }},
  };
  for (const auto& c : cases) {
    // Each case gets its own tree, since an earlier one may have renamed or deleted file.txt.
    // Declared before the watch, the tree also outlives it; otherwise its removal would happen
    // under an open watch.
    WatchedTree fresh;
    ChangeWatch watch;
    ASSERT_TRUE(watch.Open(fresh.Watched(), false)) << c.What;
    c.Change(fresh);
    ExpectOneChange(watch, c.What);
  }
}

TEST_F(ChangeWatchTest, BurstIsTakenInOneWait) {
  ChangeWatch watch;
  ASSERT_TRUE(watch.Open(Watched(), false));
  for (int i = 0; i < 10; ++i) Append(Watched("file.txt"), std::to_string(i));
  ExpectOneChange(watch, "ten writes");
}

TEST_F(ChangeWatchTest, FolderAloneIgnoresItsSubFolders) {
  ChangeWatch watch;
  ASSERT_TRUE(watch.Open(Watched(), false));
  EXPECT_EQ(watch.WatchedFolders(), 1u);
  Tree.AddFile("watched/sub/deeper/x.txt", "x");
  EXPECT_EQ(watch.Wait(kQuietMs), WaitResult::TimedOut);
}

TEST_F(ChangeWatchTest, SubTreeWatchesFoldersBelowAndThoseMadeOrMovedInLater) {
  ChangeWatch watch;
  ASSERT_TRUE(watch.Open(Watched(), true));
  // watched, sub and deeper make 3; the tree under outside is not counted.
  EXPECT_EQ(watch.WatchedFolders(), 3u);
  Tree.AddFile("watched/sub/deeper/x.txt", "x");
  ExpectOneChange(watch, "deep write");

  Tree.AddFolder("watched/later");
  ExpectOneChange(watch, "folder made");
  // The wait above has already used up the making of the folder, so a change reported now can only
  // come from the file inside it.
  Tree.AddFile("watched/later/y.txt", "y");
  ExpectOneChange(watch, "write in the folder made later");

  ASSERT_EQ(std::rename(Tree.Path("outside/tree").c_str(), Watched("tree").c_str()), 0);
  ExpectOneChange(watch, "tree moved in");
  // The write goes to below, not to the moved folder itself: a moved-in tree has to be watched at
  // every level, although only its top was renamed.
  Tree.AddFile("watched/tree/below/z.txt", "z");
  ExpectOneChange(watch, "write below the moved-in tree");

  // Moved out again, it is no longer watched.
  ASSERT_EQ(std::rename(Watched("tree").c_str(), Tree.Path("gone").c_str()), 0);
  ExpectOneChange(watch, "tree moved out");
  Tree.AddFile("gone/below/w.txt", "w");
  EXPECT_EQ(watch.Wait(kQuietMs), WaitResult::TimedOut);
}

TEST_F(ChangeWatchTest, NeverFollowsSymbolicLinks) {
  Tree.AddSymlink("watched/link", Tree.Path("outside"));
  ChangeWatch watch;
  ASSERT_TRUE(watch.Open(Watched(), true));
  // Still 3: following the link would add outside, tree and below, making 6.
  EXPECT_EQ(watch.WatchedFolders(), 3u);
  Tree.AddFile("outside/tree/seen-through-link.txt", "x");
  EXPECT_EQ(watch.Wait(kQuietMs), WaitResult::TimedOut);

  Tree.AddSymlink("link-to-watched", Watched());
  ChangeWatch throughLink;
  // The link is refused even as the starting folder, although it leads to a real one.
  EXPECT_EQ(throughLink.Open(Tree.Path("link-to-watched"), true).Error, ENOTDIR);
}

TEST_F(ChangeWatchTest, FolderThatCannotBeWatched) {
  ChangeWatch watch;
  EXPECT_EQ(watch.Open(Tree.Path("missing"), true).Error, ENOENT);
  EXPECT_EQ(watch.Open(Watched("file.txt"), false).Error, ENOTDIR);
  EXPECT_FALSE(watch.IsOpen());
  // Without an open folder the wait fails rather than times out, so a caller can tell a dead watch
  // from a quiet folder.
  EXPECT_EQ(watch.Wait(0), WaitResult::Failed);
}

TEST_F(ChangeWatchTest, WatchedFolderRemovedEndsTheWatch) {
  Tree.AddFolder("lonely");
  ChangeWatch watch;
  ASSERT_TRUE(watch.Open(Tree.Path("lonely/"), false));
  Tree.Remove("lonely");
  // The removal itself is reported first; only the wait after it fails.
  EXPECT_EQ(watch.Wait(kEventMs), WaitResult::Changed);
  EXPECT_EQ(watch.Wait(kEventMs), WaitResult::Failed);
}

}  // namespace
}  // namespace halvoren::platform
