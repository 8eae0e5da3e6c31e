// A target folder swapped for a link to a folder outside the target, at any moment of a copy or
// a deletion, or again and again by another thread: nothing outside the target is ever touched.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

#include "engine/file_copy.h"
#include "engine/unmatched.h"
#include "engine_fixture.h"
#include "platform/dos_time.h"

namespace halvoren::engine {
namespace {

using platform::kAttrArchive;
using testing::LocalTime;

// DOS times count seconds in steps of two, so the even second, 2, survives packing without
// rounding.
const std::uint32_t kDosTime = platform::PackDosDateTime({2022, 5, 5, 10, 0, 2});
const std::int64_t kOutsideTime = LocalTime(2018, 3, 3, 9, 0, 0);

// Names, contents and times of every file below a folder.
std::map<std::string, std::string> Snapshot(const testing::TempTree& tree, const std::string& folder) {
  // Each file maps to the hash of its contents and its time, and each folder to a fixed mark.
  // Comparing two maps therefore shows added, missing, rewritten and re-dated files, while a
  // folder's own time is left out.
  std::map<std::string, std::string> files;
  for (const std::string& name : tree.List(folder)) {
    const std::string path = folder + "/" + name;
    files[name] = tree.IsFolder(path) ? "<folder>"
                                      : std::to_string(std::hash<std::string>{}(tree.Read(path))) + "@" +
                                            std::to_string(tree.MTime(path));
  }
  return files;
}

// Builds the source, the target and the outside tree for one run. Work and swaps leave links and
// deleted files behind, so tests that need a clean start construct a new one.
struct SwapFixture : testing::EngineFixture {
  SwapFixture() {
    Tree.AddSizedFile("src/sub/f.txt", 5 * 8192 + 7, 0, 3);
    Tree.AddFile("dst/a/b/f.txt", "old target", kOutsideTime);
    Tree.AddFile("dst/a/b/x.txt", "unmatched", kOutsideTime);
    Tree.AddFile("dst/a/b/c/y.txt", "unmatched below", kOutsideTime);
    // What a redirected call would hit: the same names outside the target.
    for (const char* folder : {"outside", "outside/b"}) {
      Tree.AddFile(std::string(folder) + "/f.txt", "outside f", kOutsideTime);
      Tree.AddFile(std::string(folder) + "/x.txt", "outside x", kOutsideTime);
      Tree.AddFile(std::string(folder) + "/c/y.txt", "outside y", kOutsideTime);
    }
    // Must come after the outside files are made and before any work, because the tests compare
    // against this state at the end.
    Before = Snapshot(Tree, "outside");
    Ctx().State.OperationActive = true;
    // The folders that get swapped, dst/a and dst/a/b, lie below the second root. The roots
    // themselves stay in place.
    Faults.SetRunRoots({Tree.Path("src"), Tree.Path("dst")});
  }
  // A derived destructor runs before the base's members are destroyed, so Faults and Tree still
  // exist here.
  ~SwapFixture() { Faults.SetRunRoots({}); }

  // Puts a link to the outside folder where `folder` was (the folder itself moves aside).
  void Swap(const std::string& folder) {
    // Either swap leads the same path to the same outside file. With dst/a linked to outside, or
    // dst/a/b linked to outside/b, dst/a/b/f.txt resolves to outside/b/f.txt, which exists and
    // would visibly change.
    const std::string path = Tree.Path(folder);
    const std::string outside = Tree.Path(folder == "dst/a" ? "outside" : "outside/b");
    // Late moments of a deletion come after the folder is gone: there is nothing left to swap.
    if (!Tree.IsFolder(folder)) return;
    // The rename has to come first, since symlink fails when the name is already taken. A failed
    // ASSERT leaves only this method; the work that triggered the swap goes on.
    ASSERT_EQ(std::rename(path.c_str(), (path + ".moved").c_str()), 0);
    ASSERT_EQ(symlink((folder == "dst/a" ? Tree.Path("outside") : outside).c_str(), path.c_str()), 0);
  }

  // Replaces the "old target" file already in dst/a/b. Size is read at the time of the call, so it
  // matches whatever the source holds then. Callers that race with a swap ignore the result.
  int CopyIntoNested() {
    return CopyOneFile(Ctx(), {.Name = "f.txt",
                               .SourceFolder = Tree.Path("src/sub"),
                               .TargetFolder = Tree.Path("dst/a/b"),
                               .Attributes = kAttrArchive,
                               .DosTime = kDosTime,
                               .WriteTime = std::nullopt,
                               .Size = Tree.Size("src/sub/f.txt"),
                               .TargetName = {},
                               .Hint = CopyHint::None});
  }

  std::map<std::string, std::string> Before;
};

enum class Work { Copy, DeleteContents, RemoveTree };

// Results are dropped on purpose: work whose folder is swapped away may fail or stop early, and
// the tests judge only what happened outside.
void RunWork(SwapFixture& f, Work work) {
  switch (work) {
    case Work::Copy:
      (void)f.CopyIntoNested();
      break;
    case Work::DeleteContents:
      // Starts one level above dst/a/b, so the swapped folder can be the starting folder itself or
      // one met on the way down.
      DeleteFolderContents(f.Ctx(), f.Tree.Path("dst/a"));
      break;
    case Work::RemoveTree:
      // The folder is emptied first and then removed by a separate call, so a swap can also fall
      // between the two steps.
      DeleteFolderContents(f.Ctx(), f.Tree.Path("dst/a/b"));
      (void)RemoveFolder(f.Ctx(), f.Tree.Path("dst/a/b"));
      break;
  }
}

// A dry run without a swap counts the calls the work makes; the work is then repeated once per
// call, with the swap just before it. If the dry run counts 12 calls, 12 runs follow, swapping
// before call 1, then before call 2, up to call 12.
TEST(FolderSwapTest, SwapAtAnyCallNeverReachesOutside) {
  struct Case {
    const char* Name;
    Work What;
    const char* Swapped;
  } cases[] = {
      {"copy, parent swapped", Work::Copy, "dst/a/b"},
      {"copy, grandparent swapped", Work::Copy, "dst/a"},
      {"deletion, inner folder swapped", Work::DeleteContents, "dst/a/b"},
      {"deletion, its own folder swapped", Work::DeleteContents, "dst/a"},
      {"folder removal, folder swapped", Work::RemoveTree, "dst/a/b"},
  };
  for (const Case& c : cases) {
    int calls = 0;
    {
      SwapFixture dry;
      // Each call overwrites the number, so the last one, the total, is left when the work ends.
      dry.Faults.OnCall([&](platform::FaultOp, int call, const std::string&) { calls = call; });
      RunWork(dry, c.What);
    }
    // Without this check, work that stopped at once would leave the loop below with next to
    // nothing to try, and the test would still pass.
    ASSERT_GT(calls, 2) << c.Name;
    for (int moment = 1; moment <= calls; ++moment) {
      SCOPED_TRACE(std::string(c.Name) + ", before call " + std::to_string(moment));
      // A new fixture for every moment, because the previous run left a link in the target and may
      // have deleted files.
      SwapFixture f;
      f.Faults.OnCall([&](platform::FaultOp, int call, const std::string&) {
        // Equality makes the swap happen once per run. It runs inside the hook, on the same
        // thread, so its place between two calls is exact.
        if (call == moment) f.Swap(c.Swapped);
      });
      RunWork(f, c.What);
      EXPECT_EQ(Snapshot(f.Tree, "outside"), f.Before);
    }
  }
}

// Copies once with no roots set and once with them restored, onto the same target, to show that
// ordinary work succeeds either way.
TEST(FolderSwapTest, WithoutRootsTheSamePathsStillWork) {
  SwapFixture f;
  f.Faults.SetRunRoots({});
  EXPECT_EQ(f.CopyIntoNested(), kTransferDone);
  EXPECT_EQ(f.Tree.Read("dst/a/b/f.txt"), f.Tree.Read("src/sub/f.txt"));
  f.Faults.SetRunRoots({f.Tree.Path("src"), f.Tree.Path("dst")});
  // The source shrinks from 40967 bytes to 7, so a target still holding the old contents, or a
  // tail of them, fails the last check.
  f.Tree.AddFile("src/sub/f.txt", "changed");
  EXPECT_EQ(CopyOneFile(f.Ctx(), {.Name = "f.txt",
                                  .SourceFolder = f.Tree.Path("src/sub"),
                                  .TargetFolder = f.Tree.Path("dst/a/b"),
                                  .Attributes = kAttrArchive,
                                  .DosTime = kDosTime,
                                  .WriteTime = std::nullopt,
                                  .Size = f.Tree.Size("src/sub/f.txt"),
                                  .TargetName = {},
                                  .Hint = CopyHint::None}),
            kTransferDone);
  EXPECT_EQ(f.Tree.Read("dst/a/b/f.txt"), "changed");
}

// Swaps at moments no hook chooses: a second thread keeps exchanging dst/a/b for a link while this
// one does 10 copies and a deletion per burst, 300 copies and 30 deletions in all.
TEST(FolderSwapTest, RacingSwapsNeverReachOutside) {
  SwapFixture f;
  const std::string folder = f.Tree.Path("dst/a/b");
  // The side name is in dst/a too, so the deletion of dst/a can also meet the real folder while it
  // is moved aside.
  const std::string aside = folder + ".real";
  const std::string outside = f.Tree.Path("outside/b");
  for (int burst = 0; burst < 30; ++burst) {
    std::atomic<bool> done{false};
    std::thread swapper([&] {
      while (!done.load()) {
        // Fails when the deletion has already removed the folder. Going back to the loop's test
        // lets the thread still see done and end.
        if (std::rename(folder.c_str(), aside.c_str()) != 0) continue;
        (void)symlink(outside.c_str(), folder.c_str());
        // Gives the other thread a chance to run while the link is in place; the second yield does
        // the same while the real folder is back.
        std::this_thread::yield();
        (void)unlink(folder.c_str());
        (void)std::rename(aside.c_str(), folder.c_str());
        std::this_thread::yield();
      }
    });
    for (int round = 0; round < 10; ++round) (void)f.CopyIntoNested();
    DeleteFolderContents(f.Ctx(), f.Tree.Path("dst/a"));
    done = true;
    // The swapper tests done only at the top of its loop, so it finishes its pass and takes the
    // link away before it ends. The join must come before AddFile below, which could otherwise
    // write through the link and change the outside tree itself.
    swapper.join();
    // The folder again, with files to delete, once the swapping has paused.
    f.Ctx().State.OperationActive = true;
    f.Tree.AddFile("dst/a/b/c/y.txt", "unmatched below", kOutsideTime);
  }
  // One comparison after all bursts is enough, since nothing repairs the outside tree in between
  // and any damage would remain.
  EXPECT_EQ(Snapshot(f.Tree, "outside"), f.Before);
}

}  // namespace
}  // namespace halvoren::engine
