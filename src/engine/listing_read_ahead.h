// Listings read ahead of the walk: while the walk works on one folder pair, a few threads list
// the folders of the pairs that follow it in the queue, so that the walk finds each listing
// ready. The threads only read (FindEntries, through the same file system and with the same
// rules as the walk's own reads, and the step of the folder's times); everything else stays on the
// walk's thread, which takes the listings strictly in queue order.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace halvoren::engine {

// One folder listing: what FindEntries is asked.
struct ListingRequest {
  std::string Folder;
  std::string Pattern;
  platform::SearchOptions Search;
};

[[nodiscard]] bool SameRequest(const ListingRequest& a, const ListingRequest& b);

// A listing read ahead: the folder's entries and the step of the times its file system keeps
// (FileSystem::TimeStep), asked off the walk's thread too.
struct ReadAheadListing {
  std::vector<platform::DirEntry> Entries;
  std::int64_t TimeStep = platform::kNanosecondStep;
};

class ListingReadAhead {
 public:
  // `queue[i]` holds the source and the target listing of queue position i. At most `window`
  // positions past the walk's are read.
  ListingReadAhead(platform::FileSystem& fs, std::vector<std::array<ListingRequest, 2>> queue, int threads,
                   std::size_t window);
  // Stops the threads (a listing being read is finished first) and waits for them.
  ~ListingReadAhead();
  ListingReadAhead(const ListingReadAhead&) = delete;
  ListingReadAhead& operator=(const ListingReadAhead&) = delete;

  // The walk is at queue position `position`: what lies before it is not wanted any more.
  void Reach(std::size_t position);
  // The listing of `request` when the walk's position (side 0 source, 1 target) read it ahead,
  // waiting for it when it is being read; nullopt when it was not asked for, did not succeed or
  // the read-ahead has stopped: the walk then reads the folder itself.
  [[nodiscard]] std::optional<ReadAheadListing> Take(int side, const ListingRequest& request);
  // Shows `look` the requests and both listings of `position` once both are read and neither is
  // taken yet, under the read-ahead's lock (so `look` keeps only what it needs of them); false,
  // without waiting, when they are not there.
  using Look = std::function<void(const std::array<ListingRequest, 2>& requests,
                                  const platform::IoValue<ReadAheadListing>& source,
                                  const platform::IoValue<ReadAheadListing>& target)>;
  bool Peek(std::size_t position, const Look& look);
  // Ends the threads at once; every later Take gives nullopt.
  void Stop();

 private:
  struct Slot {
    std::optional<platform::IoValue<ReadAheadListing>> Result[2];
    bool Taken[2] = {false, false};
  };
  void Work();

  platform::FileSystem& fs_;
  std::vector<std::array<ListingRequest, 2>> queue_;
  std::vector<Slot> slots_;
  std::size_t window_;
  std::mutex mutex_;
  // Work for the threads (the walk moved on, or a stop), and a listing for the walk: two
  // signals, so that a finished listing does not wake every thread, and a moved walk not the walk.
  std::condition_variable work_;
  std::condition_variable ready_;
  // The walk waits for this side of its position (-1: it waits for nothing).
  int waitingSide_ = -1;
  // The walk's position and the next position a thread takes.
  std::size_t reached_ = 0;
  std::size_t next_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The threads a run reads ahead with by default: the processor's cores, at most 8.
[[nodiscard]] int DefaultReadAheadThreads();
// The copies a folder pass keeps in flight by default: a few per copy thread, so that the
// threads never wait for the walk to hand them the next one.
[[nodiscard]] int DefaultCopiesInFlight();
// The copies in flight for the configured number: 0 or less is the default, 1 copies one file
// after another, and more than kMostCopiesInFlight is cut to it (each copy holds a buffer).
inline constexpr int kMostCopiesInFlight = 256;
[[nodiscard]] int CopiesInFlightFor(int setting);

}  // namespace halvoren::engine
