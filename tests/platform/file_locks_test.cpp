/*
 * Tests the probe that tells whether someone else holds a lock on a file. It has to notice both
 * record locks and flock locks, which the system keeps apart, so each kind is taken for real and
 * probed before and after its release.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_file_system.h"
#include "support/lock_holder.h"
#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using testing::LockHolder;
using testing::TempTree;

class FileLocksTest : public ::testing::Test {
 protected:
  void SetUp() override { tree_.AddFile("f", "content"); }
  [[nodiscard]] IoValue<bool> Probe() { return fs_.IsLockedByOther(tree_.Path("f")); }

  TempTree tree_;
  PosixFileSystem fs_;
};

TEST_F(FileLocksTest, UnlockedFile) {
  auto probe = Probe();
  ASSERT_TRUE(probe);
  EXPECT_FALSE(probe.Value);
  // Merely holding the file open is no lock.
  const int fd = open(tree_.Path("f").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(Probe().Value);
  close(fd);
}

TEST_F(FileLocksTest, RecordWriteLockOfAnotherProcess) {
  // The lock needs a second process, because record locks never conflict within the process that
  // owns them.
  LockHolder child(tree_.Path("f"));
  ASSERT_TRUE(child.Locked());
  auto probe = Probe();
  ASSERT_TRUE(probe);
  EXPECT_TRUE(probe.Value);
  child.Release();
  EXPECT_FALSE(Probe().Value);
}

TEST_F(FileLocksTest, ExclusiveFlockOfAnotherOpenFile) {
  const int fd = open(tree_.Path("f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // An flock lock belongs to the open file, not the process, so the probe's own open conflicts
  // with it and no child is needed.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  auto probe = Probe();
  ASSERT_TRUE(probe);
  EXPECT_TRUE(probe.Value);
  ASSERT_EQ(flock(fd, LOCK_UN), 0);
  EXPECT_FALSE(Probe().Value);
  // A shared lock of another reader does not make the file busy.
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  EXPECT_FALSE(Probe().Value);
  close(fd);
}

TEST_F(FileLocksTest, ProbeErrors) {
  tree_.AddSymlink("link", "f");
  EXPECT_EQ(fs_.IsLockedByOther(tree_.Path("missing")).Error, ENOENT);
  // The link's target exists, so the error shows that the probe refuses the link itself.
  EXPECT_EQ(fs_.IsLockedByOther(tree_.Path("link")).Error, ELOOP);
}

}  // namespace
}  // namespace halvoren::platform
