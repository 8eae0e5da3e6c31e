// A folder read a batch of entries at a time, and the same read done on a thread of its own, so
// that a window can show the first entries of a large folder while the rest is still read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace halvoren::platform {

// The entries FindEntries gives for the same folder, pattern and options, in the same order,
// handed out in batches. A reader is opened on the caller's thread (the folder is found and
// opened there); Next then only reads from the reader's own handle, so it may run on another
// thread while the file system serves other calls.
class FolderReader {
 public:
  virtual ~FolderReader() = default;
  // Up to `most` further entries; an error (the folder cannot be opened or read) ends the read,
  // and no entries come with it. Empty and Done() once the folder has been read.
  [[nodiscard]] virtual IoValue<std::vector<DirEntry>> Next(std::size_t most) = 0;
  [[nodiscard]] virtual bool Done() const = 0;
};

// A reader over entries read at once (a file system without a reader of its own).
class ReadFolderReader final : public FolderReader {
 public:
  explicit ReadFolderReader(IoValue<std::vector<DirEntry>> found) : found_(std::move(found)) {}
  IoValue<std::vector<DirEntry>> Next(std::size_t most) override;
  [[nodiscard]] bool Done() const override { return done_; }

 private:
  IoValue<std::vector<DirEntry>> found_;
  std::size_t at_ = 0;
  bool done_ = false;
};

// What a background read hands over: the entries of the reader at `Reader` (an index into the
// readers it was given), or the error that ended that reader.
struct FolderBatch {
  std::size_t Reader = 0;
  std::vector<DirEntry> Entries;
  int Error = 0;
  // The last batch of its reader.
  bool Last = false;
};

// Reads the readers in turn on a thread of its own and queues their batches; the owner takes
// them when it likes. The thread touches nothing but the readers and the queue. Destroying the
// read stops the thread after the entry it is on.
class BackgroundFolderRead {
 public:
  BackgroundFolderRead(std::vector<std::unique_ptr<FolderReader>> readers, std::size_t batchSize);
  ~BackgroundFolderRead();
  BackgroundFolderRead(const BackgroundFolderRead&) = delete;
  BackgroundFolderRead& operator=(const BackgroundFolderRead&) = delete;

  // The batches read since the last call, in reading order.
  [[nodiscard]] std::vector<FolderBatch> Take();
  // Every reader has been read to its end (the batches may still wait to be taken).
  [[nodiscard]] bool Finished() const { return finished_.load(); }

 private:
  void Run();

  std::vector<std::unique_ptr<FolderReader>> readers_;
  std::size_t batchSize_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::deque<FolderBatch> queue_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace halvoren::platform
