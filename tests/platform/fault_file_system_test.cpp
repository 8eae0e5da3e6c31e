/*
 * Tests a file system wrapper that passes calls on to a real one and makes chosen calls fail.
 * Rules pick the failing call by its number, by the bytes written so far or by path, and calls are
 * counted per kind of operation whether they fail or not. The tests check both the error returned
 * and what is left on disk, which shows whether the real file system was reached.
 */
#include "support/fault_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using testing::TempTree;

class FaultFileSystemTest : public ::testing::Test {
 protected:
  // A function that returns a value cannot use ASSERT, so a failed open is recorded here and the
  // test runs on with whatever handle came back.
  FileHandle OpenOut(const std::string& name) {
    auto opened = faults_.OpenWrite(tree_.Path(name), false);
    EXPECT_TRUE(opened) << opened.Error;
    return opened.Value;
  }

  TempTree tree_;
  PosixFileSystem real_;
  // Built on real_, so it must stay declared after it: members are constructed in order of
  // declaration.
  FaultFileSystem faults_{real_};
};

TEST_F(FaultFileSystemTest, NthCallFailsOnceCountingFromNow) {
  tree_.AddFile("a", "x");
  ASSERT_TRUE(faults_.Stat(tree_.Path("a"), false));
  // One Stat has already been made, yet 2 counts from here: call 2 overall passes, call 3 fails
  // and call 4 passes again.
  faults_.FailNth(FaultOp::Stat, 2, EIO);
  EXPECT_TRUE(faults_.Stat(tree_.Path("a"), false));
  EXPECT_EQ(faults_.Stat(tree_.Path("a"), false).Error, EIO);
  EXPECT_TRUE(faults_.Stat(tree_.Path("a"), false));
  EXPECT_EQ(faults_.Calls(FaultOp::Stat), 4);
  EXPECT_EQ(faults_.Calls(FaultOp::Rename), 0);
}

TEST_F(FaultFileSystemTest, StickyFailureNeverReachesTheInnerFileSystem) {
  tree_.AddFile("a", "x");
  faults_.FailNth(FaultOp::Rename, 1, EACCES, true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(faults_.Rename(tree_.Path("a"), tree_.Path("b")).Error, EACCES);
  EXPECT_TRUE(tree_.Exists("a"));
  EXPECT_FALSE(tree_.Exists("b"));

  // Without the sticky flag the rule is spent after one failure, so the same removal then
  // succeeds.
  faults_.FailNth(FaultOp::RemoveFile, 1, EPERM);
  EXPECT_EQ(faults_.RemoveFile(tree_.Path("a")).Error, EPERM);
  EXPECT_TRUE(tree_.Exists("a"));
  EXPECT_TRUE(faults_.RemoveFile(tree_.Path("a")));
}

TEST_F(FaultFileSystemTest, ByteLimitWritesUpToTheLimitThenFails) {
  const FileHandle out = OpenOut("out");
  faults_.FailWritesAfterBytes(10, ENOSPC);
  EXPECT_TRUE(faults_.Write(out, "123456", 6));
  // 6 of the 10 bytes are used, so "abcd" is written before the error. A failed write can
  // therefore leave part of its data in the file.
  EXPECT_EQ(faults_.Write(out, "abcdef", 6).Error, ENOSPC);
  EXPECT_EQ(faults_.Write(out, "z", 1).Error, ENOSPC);
  ASSERT_TRUE(faults_.Close(out));
  EXPECT_EQ(tree_.Read("out"), "123456abcd");
}

TEST_F(FaultFileSystemTest, FailedCloseStillReleasesTheDescriptor) {
  const FileHandle out = OpenOut("out");
  faults_.FailNth(FaultOp::Close, 1, EIO);
  EXPECT_EQ(faults_.Close(out).Error, EIO);
  // The descriptor is gone despite the error, so a caller must not close it a second time.
  EXPECT_EQ(fcntl(out, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST_F(FaultFileSystemTest, QueriesCountAsStatusCalls) {
  tree_.AddFile("a", "x");
  faults_.FailNth(FaultOp::Stat, 2, EIO);
  EXPECT_TRUE(faults_.GetAttributes(tree_.Path("a")));
  EXPECT_EQ(faults_.IsLockedByOther(tree_.Path("a")).Error, EIO);
  EXPECT_EQ(faults_.Calls(FaultOp::Stat), 2);

  EXPECT_GE(faults_.FreeSpace(tree_.Root()), 0);
  faults_.FreeSpaceOverride = 1234;
  EXPECT_EQ(faults_.FreeSpace(tree_.Root()), 1234);
}

TEST_F(FaultFileSystemTest, ClearDropsRulesAndCounts) {
  const FileHandle out = OpenOut("out");
  faults_.FailNth(FaultOp::Write, 1, EIO, true);
  // Either rule alone would fail the first write below, so its success shows that both were
  // dropped. The open handle stays usable.
  faults_.FailWritesAfterBytes(0, ENOSPC);
  faults_.Clear();
  EXPECT_EQ(faults_.Calls(FaultOp::OpenWrite), 0);
  EXPECT_TRUE(faults_.Write(out, "abc", 3));
  EXPECT_EQ(faults_.Calls(FaultOp::Write), 1);
  ASSERT_TRUE(faults_.Close(out));
  EXPECT_EQ(tree_.Read("out"), "abc");
}

TEST_F(FaultFileSystemTest, FaultsChosenByPathAndAHookSeesEveryCall) {
  tree_.AddFile("keep/a", "x");
  tree_.AddFile("keep/sub/b", "y");
  tree_.AddFile("other/c", "z");
  // Only removals below keep count towards the 2: other/c is passed over, keep/a is the first and
  // keep/sub/b the second.
  faults_.FailPath(FaultOp::RemoveFile, tree_.Path("keep"), EBUSY, 2);
  std::vector<std::string> seen;
  faults_.OnCall([&](FaultOp op, int call, const std::string& path) {
    if (op == FaultOp::RemoveFile) seen.push_back(std::to_string(call) + " " + path.substr(tree_.Root().size()));
  });
  EXPECT_TRUE(faults_.RemoveFile(tree_.Path("other/c")));
  EXPECT_TRUE(faults_.RemoveFile(tree_.Path("keep/a")));
  EXPECT_EQ(faults_.RemoveFile(tree_.Path("keep/sub/b")).Error, EBUSY) << "the second call below keep";
  EXPECT_TRUE(tree_.Exists("keep/sub/b"));
  EXPECT_TRUE(faults_.RemoveFile(tree_.Path("keep/sub/b")));
  // The hook's numbers count every removal, inside keep or not, and include the third, which
  // failed.
  EXPECT_EQ(seen, (std::vector<std::string>{"1 other/c", "2 keep/a", "3 keep/sub/b", "4 keep/sub/b"}));
  tree_.AddFile("keeper", "not below keep");
  faults_.FailPath(FaultOp::RemoveFile, tree_.Path("keep"), EBUSY, 1, true);
  // The rule matches whole path components: keeper merely starts with the same letters, or this
  // first removal would fail.
  EXPECT_TRUE(faults_.RemoveFile(tree_.Path("keeper")));
}

}  // namespace
}  // namespace halvoren::platform
