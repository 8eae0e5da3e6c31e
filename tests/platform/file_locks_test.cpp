#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_file_system.h"
#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using testing::TempTree;

// A child process that holds an fcntl write lock on a file until it is let go.
class LockingChild {
 public:
  explicit LockingChild(const std::string& path) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const int fd = open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char status = (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) ? 'y' : 'n';
      (void)!write(ready[1], &status, 1);
      char ignored;
      (void)!read(release[0], &ignored, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char status = 'n';
    locked_ = read(ready[0], &status, 1) == 1 && status == 'y';
    close(ready[0]);
  }
  ~LockingChild() { Release(); }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  [[nodiscard]] bool Locked() const { return locked_; }
  void Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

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
  LockingChild child(tree_.Path("f"));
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
  EXPECT_EQ(fs_.IsLockedByOther(tree_.Path("link")).Error, ELOOP);
}

}  // namespace
}  // namespace halvoren::platform
