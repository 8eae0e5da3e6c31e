#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/copies_ahead.h"
#include "engine/file_copy.h"
#include "engine/file_data.h"
#include "engine/listing_read_ahead.h"
#include "engine/task_pool.h"
#include "engine_fixture.h"
#include "platform/dos_time.h"
#include "platform/posix_file_system.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {
namespace {

using testing::LocalTime;
using testing::TempTree;

constexpr std::int64_t kPlenty = std::int64_t{1} << 40;

ListingRequest Request(const TempTree& tree, const std::string& folder) {
  return ListingRequest{tree.Path(folder) + "/", "*.*", platform::SearchOptions{}};
}

// The request a pass makes for a file of `pair`, from the listing the pass reads.
CopyRequest RowRequest(platform::FileSystem& fs, const std::array<ListingRequest, 2>& pair, const std::string& name,
                       CopyHint hint) {
  CopyRequest request;
  for (const platform::DirEntry& entry : fs.FindEntries(pair[0].Folder, "*.*", pair[0].Search).Value) {
    if (entry.Name != name) continue;
    request.Name = name;
    request.SourceFolder = pair[0].Folder;
    request.TargetFolder = pair[1].Folder;
    request.Attributes = entry.Attributes & platform::kAttrFileBits;
    request.DosTime = platform::DosTimeBelowFloor(entry.DosTime) ? platform::kDosTimeFloor : entry.DosTime;
    request.WriteTime = ListedWriteTime(entry);
    request.Size = entry.Size;
    request.NoStoredBits = entry.StoredAttributesRead && !entry.StoredAttributesFound;
    request.Hint = hint;
  }
  return request;
}

void WaitForListings(ListingReadAhead& listings, std::size_t positions) {
  for (std::size_t p = 0; p < positions; ++p) {
    listings.Reach(0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!listings.Peek(p, [](auto&, auto&, auto&) {}) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

// The copies of the pairs ahead are those their passes will ask for: a file the target lacks, one
// it holds older, none for a file alike on both sides or too large; a pass gets a copy once, and
// only for the very request it was made for. Nothing made ahead has a name, and a stop leaves
// neither a file nor a folder.
TEST(CopiesAheadTest, MadeForWhatThePassesWillAskAndGivenOnlyForThat) {
  TempTree tree;
  const std::int64_t t = LocalTime(2023, 1, 2, 3, 4, 6);
  tree.AddFile("s0/new.txt", "new", t);
  tree.AddFile("s0/old.txt", "fresh bytes", t);
  tree.AddFile("d0/old.txt", "stale", t - 3600);
  tree.AddFile("s0/same.txt", "same", t);
  tree.AddFile("d0/same.txt", "same", t);
  tree.AddFile("s1/c.txt", "c", t);
  tree.AddFile("s1/e.txt", "e", t);
  tree.AddSizedFile("s1/big.bin", 2 * CopiesAhead::kLargest, t, 3);
  // d1 is not there yet: its copies are made unnamed in the folder above it. The walk is on the
  // first pair, whose pass makes its own copies.
  tree.AddFile("first/a.txt", "a", t);
  platform::PosixFileSystem fs;
  const std::vector<std::array<ListingRequest, 2>> queue = {{Request(tree, "first"), Request(tree, "first")},
                                                            {Request(tree, "s0"), Request(tree, "d0")},
                                                            {Request(tree, "s1"), Request(tree, "d1")}};
  const std::vector<std::string> before = tree.List();
  {
    ListingReadAhead listings(fs, queue, 2, 4);
    TaskPool pool(2);
    CopiesAhead ahead(fs, pool, listings, SyncOptions{}, true);
    WaitForListings(listings, queue.size());
    ahead.Reach(0, kPlenty);
    ahead.TopUp();
    EXPECT_EQ(ahead.Claim(RowRequest(fs, queue[0], "a.txt", CopyHint::None)), nullptr) << "the walk's own pair";
    ahead.Reach(1, kPlenty);

    auto prepared = [&](const CopyRequest& request) {
      std::shared_ptr<CopySlot> slot = ahead.Claim(request);
      if (!slot) return false;
      slot->Wait();
      return CopyPrepared(slot->Copy);
    };
    EXPECT_TRUE(prepared(RowRequest(fs, queue[1], "new.txt", CopyHint::TargetListedMissing)));
    EXPECT_FALSE(prepared(RowRequest(fs, queue[1], "new.txt", CopyHint::TargetListedMissing))) << "given once";
    EXPECT_TRUE(prepared(RowRequest(fs, queue[1], "old.txt", CopyHint::None)));
    EXPECT_FALSE(prepared(RowRequest(fs, queue[1], "same.txt", CopyHint::None)));
    EXPECT_EQ(tree.List(), before) << "a copy made ahead has no name";

    ahead.Reach(2, kPlenty);
    CopyRequest other = RowRequest(fs, queue[2], "c.txt", CopyHint::TargetListedMissing);
    other.Size += 1;
    EXPECT_FALSE(prepared(other)) << "another request than the one it was made for";
    EXPECT_TRUE(prepared(RowRequest(fs, queue[2], "e.txt", CopyHint::TargetListedMissing)));
    EXPECT_FALSE(prepared(RowRequest(fs, queue[2], "big.bin", CopyHint::TargetListedMissing)));
    ahead.Stop();
  }
  EXPECT_EQ(tree.List(), before);
  EXPECT_FALSE(tree.Exists("d1"));
}

// A target too full for copies ahead, or whose free space is not known, gets none.
TEST(CopiesAheadTest, NoneWhereTheTargetsFreeSpaceIsShortOrUnknown) {
  TempTree tree;
  tree.AddFile("s0/new.txt", "new");
  tree.AddFolder("d0");
  platform::PosixFileSystem fs;
  const std::vector<std::array<ListingRequest, 2>> queue = {{Request(tree, "d0"), Request(tree, "d0")},
                                                            {Request(tree, "s0"), Request(tree, "d0")}};
  for (const std::int64_t freeSpace : {std::int64_t{-1}, std::int64_t{1024 * 1024}}) {
    SCOPED_TRACE(freeSpace);
    ListingReadAhead listings(fs, queue, 1, 2);
    TaskPool pool(1);
    CopiesAhead ahead(fs, pool, listings, SyncOptions{}, true);
    WaitForListings(listings, queue.size());
    ahead.Reach(0, freeSpace);
    ahead.TopUp();
    ahead.Reach(1, freeSpace);
    EXPECT_EQ(ahead.Claim(RowRequest(fs, queue[1], "new.txt", CopyHint::TargetListedMissing)), nullptr);
  }
}

// A copy made in the folder above its target folder, which another file system has taken the
// place of by its turn, is made again there at its turn, and nothing is reported.
TEST(CopiesAheadTest, ACopyThatCannotBeLinkedAcrossIsMadeAtItsTurn) {
  testing::EngineFixture fixture;
  TempTree& tree = fixture.Tree;
  tree.AddFile("src/f.txt", "the source", LocalTime(2023, 1, 2, 3, 4, 6));
  tree.AddFolder("dst");
  fixture.Ctx().State.OperationActive = true;
  const std::array<ListingRequest, 2> pair = {Request(tree, "src"), Request(tree, "dst/new")};
  const CopyRequest request = RowRequest(fixture.Disk, pair, "f.txt", CopyHint::TargetListedMissing);
  std::atomic<bool> cancel{false};
  PreparedCopy copy =
      PrepareCopy(fixture.Faults, request, false, true, cancel, nullptr, tree.Path("dst") + "/");
  ASSERT_TRUE(CopyPrepared(copy));
  tree.AddFolder("dst/new");
  fixture.Faults.FailNth(platform::FaultOp::Link, 1, EXDEV);
  EXPECT_EQ(FinishCopy(fixture.Ctx(), std::move(copy)), kTransferDone);
  EXPECT_EQ(tree.Read("dst/new/f.txt"), "the source");
  EXPECT_TRUE(fixture.Page(reporting::kMessages).empty());
  EXPECT_EQ(fixture.Faults.Calls(platform::FaultOp::Link), 2) << "linked at its turn, from the target folder";
}

}  // namespace
}  // namespace halvoren::engine
