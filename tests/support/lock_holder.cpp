/*
 * Forks a child that takes the lock, since a process's own fcntl locks never conflict with each
 * other. The child reports 'y' or 'n' through one pipe, then blocks on the other until Release
 * closes the parent's end.
 */
#include "support/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace halvoren::testing {

LockHolder::LockHolder(const std::string& path, LockKind kind) {
  int ready[2];
  int release[2];
  if (pipe(ready) != 0) return;
  if (pipe(release) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // Without this the child would hold its own pipe open and never see the end of input.
    close(release[1]);
    const int fd = open(path.c_str(), O_RDWR);
    bool held = false;
    if (fd >= 0 && kind == LockKind::Record) {
      // Zeroed start and length mean the whole file, however far it grows.
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      held = fcntl(fd, F_SETLK, &lock) == 0;
    } else if (fd >= 0) {
      held = flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    const char status = held ? 'y' : 'n';
    if (write(ready[1], &status, 1) != 1) _exit(1);
    // Returns when the parent closes its end (or ends).
    char ignored = 0;
    if (read(release[0], &ignored, 1) < 0) _exit(1);
    _exit(0);
  }
  // Lets the read below end if the child dies without reporting.
  close(ready[1]);
  close(release[0]);
  release_ = release[1];
  char status = 'n';
  locked_ = pid_ > 0 && read(ready[0], &status, 1) == 1 && status == 'y';
  close(ready[0]);
}

void LockHolder::Release() {
  if (release_ >= 0) close(release_);
  release_ = -1;
  // Must follow the close above: the child exits only once its pipe ends.
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
  pid_ = -1;
  locked_ = false;
}

}  // namespace halvoren::testing
