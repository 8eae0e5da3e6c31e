/*
 * Hands out folder entries in batches, either from a list already read or through a thread that
 * works through several readers in turn. That thread fills a bounded queue under the mutex, Take
 * empties it and wakes the thread, and the destructor cancels and joins. The FileSystem defaults
 * at the end build on FindEntries.
 */
#include "platform/folder_reader.h"

#include <algorithm>
#include <iterator>

namespace halvoren::platform {

namespace {
// Batches read but not yet taken: a reader far ahead of a busy window waits instead of holding
// the whole folder twice.
constexpr std::size_t kQueuedBatches = 64;
}  // namespace

IoValue<std::vector<DirEntry>> ReadFolderReader::Next(std::size_t most) {
  IoValue<std::vector<DirEntry>> batch;
  if (done_) return batch;
  if (!found_) {
    batch.Error = found_.Error;
    done_ = true;
    return batch;
  }
  // With 5 entries and `most` 2 the batches hold 2, 2 and 1, and Done() turns true with the third.
  // An empty folder gives one empty batch.
  const std::size_t count = std::min(most, found_.Value.size() - at_);
  const auto from = found_.Value.begin() + static_cast<std::ptrdiff_t>(at_);
  batch.Value.assign(std::make_move_iterator(from), std::make_move_iterator(from + static_cast<std::ptrdiff_t>(count)));
  at_ += count;
  if (at_ >= found_.Value.size()) {
    done_ = true;
    found_.Value.clear();
  }
  return batch;
}

// A batch size of 0 is raised to 1, since an empty request would never move a reader forward.
BackgroundFolderRead::BackgroundFolderRead(std::vector<std::unique_ptr<FolderReader>> readers, std::size_t batchSize)
    : readers_(std::move(readers)), batchSize_(std::max<std::size_t>(batchSize, 1)) {
  thread_ = std::thread([this] { Run(); });
}

BackgroundFolderRead::~BackgroundFolderRead() {
  {
    // Set under the mutex so that the thread cannot miss the wake-up between testing its condition
    // and going to sleep, which would hang the join.
    const std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
  }
  room_.notify_all();
  thread_.join();
}

std::vector<FolderBatch> BackgroundFolderRead::Take() {
  std::vector<FolderBatch> taken;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    taken.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
  }
  room_.notify_all();
  return taken;
}

void BackgroundFolderRead::Run() {
  for (std::size_t index = 0; index < readers_.size() && !cancelled_; ++index) {
    FolderReader& reader = *readers_[index];
    for (;;) {
      IoValue<std::vector<DirEntry>> read = reader.Next(batchSize_);
      FolderBatch batch;
      batch.Reader = index;
      batch.Error = read.Error;
      batch.Entries = std::move(read.Value);
      // An error ends this reader only; the loop goes on with the next.
      batch.Last = read.Error != 0 || reader.Done();
      const bool last = batch.Last;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return cancelled_ || queue_.size() < kQueuedBatches; });
        if (cancelled_) return;
        queue_.push_back(std::move(batch));
      }
      if (last) break;
    }
  }
  // Set after the last batch is queued, so a Take made after Finished() returned true gets all
  // that remained.
  finished_ = true;
}

}  // namespace halvoren::platform

namespace halvoren::platform {

IoStatus FileSystem::ForEachEntry(const std::string& folder, const std::string& pattern, const SearchOptions& options,
                                  const std::function<void(std::size_t)>& expect,
                                  const std::function<bool(DirEntry&)>& take) {
  IoValue<std::vector<DirEntry>> found = FindEntries(folder, pattern, options);
  if (!found) return {found.Error};
  expect(found.Value.size());
  for (DirEntry& entry : found.Value) {
    // Stopping early still counts as success.
    if (!take(entry)) break;
  }
  return {};
}

std::unique_ptr<FolderReader> FileSystem::OpenFolderReader(const std::string& folder, const std::string& pattern,
                                                           const SearchOptions& options) {
  // A failed read is kept in the reader and comes out of its first Next.
  return std::make_unique<ReadFolderReader>(FindEntries(folder, pattern, options));
}

}  // namespace halvoren::platform
