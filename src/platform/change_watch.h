// Change notification on a folder or on a whole folder tree, for the real-time monitor: names,
// folders, attributes, sizes and write times. The only code that calls inotify.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "platform/file_system.h"

namespace halvoren::platform {

class ChangeWatch {
 public:
  enum class WaitResult { Changed, TimedOut, Failed };

  ChangeWatch() = default;
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  // Watches `folder`, and with `subTree` every folder below it, including folders created or
  // moved in later. Symbolic links are never followed: a link given as `folder` fails with
  // ENOTDIR, linked folders inside the tree are not entered. Folders below that cannot be
  // watched (no access, the watch limit reached) are left out; only the folder itself counts.
  [[nodiscard]] IoStatus Open(const std::string& folder, bool subTree);
  void Close();
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }

  // Waits at most `timeoutMs` for changes. Every change pending when it returns is taken
  // together, so a burst seen in one call counts once; changes made between two calls are kept
  // for the next one. Failed when the watched folder itself is gone or the wait cannot be made.
  [[nodiscard]] WaitResult Wait(int timeoutMs);

  // The folders under watch (the folder itself and, for a tree, those below).
  [[nodiscard]] std::size_t WatchedFolders() const { return folders_.size(); }

 private:
  void AddTree(const std::string& folder);
  int AddOne(const std::string& folder);
  void ForgetTree(const std::string& folder);
  // Reads every pending event; true when one of them is a change.
  bool ReadEvents();

  int fd_ = -1;
  int rootWatch_ = -1;
  bool subTree_ = false;
  bool rootGone_ = false;
  std::string root_;
  std::map<int, std::string> folders_;
};

}  // namespace halvoren::platform
