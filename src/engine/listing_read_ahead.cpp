/*
 * Worker threads list the folders of a queue in advance, and the walk collects the results at its
 * own position. Reach moves that position forward, which frees the slots passed and opens new
 * positions to the threads. Work claims the next position, lists both sides without holding the
 * lock and stores them in the slot; Take waits for one side and moves it out. The mutex guards the
 * slots, the positions and the stop flag, while the queue stays unchanged after construction and
 * is read without it.
 */
#include "engine/listing_read_ahead.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/processors.h"

namespace halvoren::engine {

bool SameRequest(const ListingRequest& a, const ListingRequest& b) {
  return a.Folder == b.Folder && a.Pattern == b.Pattern && a.Search.AcceptAttributes == b.Search.AcceptAttributes &&
         a.Search.ReadStoredAttributes == b.Search.ReadStoredAttributes &&
         a.Search.IncludeOtherKinds == b.Search.IncludeOtherKinds &&
         a.Search.DirectoriesOnly == b.Search.DirectoriesOnly;
}

// Members are initialised in declaration order, so slots_ reads the size of queue_ after the move
// into it. The threads start in the body, when everything Work touches exists.
ListingReadAhead::ListingReadAhead(platform::FileSystem& fs, std::vector<std::array<ListingRequest, 2>> queue,
                                   int threads, std::size_t window)
    : fs_(fs), queue_(std::move(queue)), slots_(queue_.size()), window_(std::max<std::size_t>(window, 1)) {
  threads = std::max(threads, 1);
  threads_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

ListingReadAhead::~ListingReadAhead() {
  Stop();
  for (std::thread& thread : threads_) thread.join();
}

void ListingReadAhead::Stop() {
  {
    // The flag is set under the mutex so that a thread between testing its condition and falling
    // asleep cannot miss the wake-up.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  ready_.notify_all();
}

void ListingReadAhead::Reach(std::size_t position) {
  std::size_t opened = 0;
  {
    std::lock_guard lock(mutex_);
    // Frees the listings the walk has passed, taken or not. With a window of 4, Reach(1) from 0
    // clears slot 0 and opens position 4.
    for (std::size_t p = reached_; p < position && p < slots_.size(); ++p) slots_[p] = Slot{};
    if (position <= reached_) return;
    opened = position - reached_;
    reached_ = position;
  }
  // One thread per position the window gained: waking them all, most to find nothing to read,
  // cost the walk more than a listing of a small folder.
  if (opened >= threads_.size()) {
    work_.notify_all();
  } else {
    for (std::size_t i = 0; i < opened; ++i) work_.notify_one();
  }
}

std::optional<ReadAheadListing> ListingReadAhead::Take(int side, const ListingRequest& request) {
  std::unique_lock lock(mutex_);
  const std::size_t position = reached_;
  if (stopping_ || position >= queue_.size() || side < 0 || side > 1 ||
      slots_[position].Taken[side] || !SameRequest(queue_[position][static_cast<std::size_t>(side)], request)) {
    return std::nullopt;
  }
  // Once only: a second listing of the same folder reads it anew.
  slots_[position].Taken[side] = true;
  waitingSide_ = side;
  ready_.wait(lock, [&] { return stopping_ || slots_[position].Result[side].has_value(); });
  waitingSide_ = -1;
  if (stopping_ && !slots_[position].Result[side]) return std::nullopt;
  platform::IoValue<ReadAheadListing> result = std::move(*slots_[position].Result[side]);
  slots_[position].Result[side].reset();
  // A folder that could not be read is read again by the walk: it may have been made since.
  if (!result) return std::nullopt;
  return std::move(result.Value);
}

bool ListingReadAhead::Peek(std::size_t position, const Look& look) {
  std::lock_guard lock(mutex_);
  if (stopping_ || position < reached_ || position >= queue_.size()) return false;
  const Slot& slot = slots_[position];
  if (slot.Taken[0] || slot.Taken[1] || !slot.Result[0] || !slot.Result[1]) return false;
  // `look` must not call back into this object: the mutex is held and is not recursive.
  look(queue_[position], *slot.Result[0], *slot.Result[1]);
  return true;
}

void ListingReadAhead::Work() {
  for (;;) {
    std::size_t position = 0;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || (next_ < queue_.size() && next_ < reached_ + window_); });
      if (stopping_) return;
      // Positions the walk has passed are not read.
      next_ = std::max(next_, reached_);
      // When the walk has gone past the end of the queue, nothing is left to claim and the thread
      // goes back to waiting for the stop.
      if (next_ >= queue_.size()) continue;
      position = next_++;
    }
    for (std::size_t side = 0; side < 2; ++side) {
      const ListingRequest& request = queue_[position][side];
      platform::IoValue<ReadAheadListing> found;
      if (request.Folder.empty()) {
        found.Error = ENOENT;
      } else {
        platform::IoValue<std::vector<platform::DirEntry>> entries =
            fs_.FindEntries(request.Folder, request.Pattern, request.Search);
        found.Error = entries.Error;
        if (entries) found.Value = ReadAheadListing{std::move(entries.Value), fs_.TimeStep(request.Folder)};
      }
      bool wanted = false;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // The walk may have moved on during the listing; a late result is dropped, as its slot was
        // already cleared and would not be cleared again.
        if (position >= reached_) slots_[position].Result[side] = std::move(found);
        wanted = position == reached_ && waitingSide_ == static_cast<int>(side);
      }
      if (wanted) ready_.notify_one();
    }
  }
}

int DefaultReadAheadThreads() { return std::clamp(platform::ProcessorsAvailable(), 1, 8); }

// With 16 processors the clamp gives 8 threads and so 32 copies; with one processor it is 4.
int DefaultCopiesInFlight() { return 4 * DefaultReadAheadThreads(); }

int CopiesInFlightFor(int setting) {
  if (setting <= 0) return DefaultCopiesInFlight();
  return std::min(setting, kMostCopiesInFlight);
}

}  // namespace halvoren::engine
