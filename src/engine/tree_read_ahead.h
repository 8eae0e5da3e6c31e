// The folder tree of a run read ahead: while the walk's queue is built one folder pair after the
// other, a few threads read the sub-folder names of the pairs below, so that the queue finds each
// pair's names ready. The threads only read (SubFolderNames, with the queue's own rules, and the
// same partner match for the target folders); the queue takes what it needs in its own order and
// reads a folder itself whenever it was not read ahead, so what it builds is what it would have
// built alone.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace halvoren::engine {

class FolderTreeReadAhead {
 public:
  // Reads from the pair `source`, `target` down. Folders under `excluded` (each ending with '/')
  // are not read. At most `most` folders' names wait to be taken at once.
  FolderTreeReadAhead(platform::FileSystem& fs, const std::string& source, const std::string& target,
                      std::vector<std::string> excluded, int threads, std::size_t most = 4096);
  // Stops the threads (a folder being read is finished first) and waits for them.
  ~FolderTreeReadAhead();
  FolderTreeReadAhead(const FolderTreeReadAhead&) = delete;
  FolderTreeReadAhead& operator=(const FolderTreeReadAhead&) = delete;

  // SubFolderNames(folder, hiddenToo) as read ahead, waiting for it while it is being read;
  // nullopt when it was not read ahead (the caller reads it then). Each is given once.
  [[nodiscard]] std::optional<platform::IoValue<std::vector<std::string>>> Take(const std::string& folder,
                                                                                bool hiddenToo);

 private:
  struct Pair {
    std::string Source;
    std::string Target;
  };
  struct Names {
    bool Ready = false;
    platform::IoValue<std::vector<std::string>> Value;
  };
  void Work();
  static std::string Key(const std::string& folder, bool hiddenToo) { return (hiddenToo ? "T" : "S") + folder; }

  platform::FileSystem& fs_;
  const std::vector<std::string> excluded_;
  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable ready_;
  // Pairs to read, the next last: the tree is read depth first, as the queue takes it.
  std::vector<Pair> pending_;
  std::unordered_map<std::string, Names> names_;
  std::size_t waiting_ = 0;  // names read and not taken yet
  int reading_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace halvoren::engine
