// Another process holding a write lock on a file, as a program writing it does, until it is let
// go or the object ends.
#pragma once

#include <sys/types.h>

#include <string>

namespace halvoren::testing {

enum class LockKind {
  Record,  // an fcntl write lock (F_WRLCK) over the whole file
  Flock,   // an exclusive flock (LOCK_EX)
};

class LockHolder {
 public:
  explicit LockHolder(const std::string& path, LockKind kind = LockKind::Record);
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // True once the child holds the lock.
  [[nodiscard]] bool Locked() const { return locked_; }
  // Lets the child go and waits for it to end.
  void Release();

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

}  // namespace halvoren::testing
