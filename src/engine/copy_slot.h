// A copy handed to the copy threads, and what it came to.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/file_copy.h"
#include "platform/file_system.h"

namespace halvoren::engine {

struct CopySlot {
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false;
  PreparedCopy Copy;
  // The bytes copied so far, for the file gauge.
  std::atomic<std::int64_t> Copied{0};
  // Set, the copy gives up and keeps nothing; shared by the copies dropped together.
  std::shared_ptr<std::atomic<bool>> Cancel;
  // Made before its folder pass decided it: anything short of a complete copy is made again at
  // its turn, which tells what it meets as a copy made then would.
  bool Ahead = false;

  // Waits until the copy's task has put its result here.
  void Wait() {
    std::unique_lock lock(Mutex);
    Done.wait(lock, [&] { return Finished; });
  }
};

struct SlotCopy {
  std::shared_ptr<CopySlot> Slot;
  CopyRequest Request;
};

// Makes each copy of `group` in turn into its slot (on a copy thread); a copy whose slot was
// cancelled before it began is not begun. `madeIn` as PrepareCopy's.
inline void MakeCopies(platform::FileSystem& fs, const std::vector<SlotCopy>& group, bool checkReadOnly,
                       bool kernelCopy, const std::string& madeIn = {}) {
  for (const SlotCopy& job : group) {
    CopySlot& slot = *job.Slot;
    PreparedCopy copy;
    if (!slot.Cancel->load()) {
      try {
        copy = PrepareCopy(fs, job.Request, checkReadOnly, kernelCopy, *slot.Cancel, &slot.Copied, madeIn);
      } catch (const std::exception&) {
        copy.reset();
      }
    }
    {
      std::lock_guard lock(slot.Mutex);
      slot.Copy = std::move(copy);
      slot.Finished = true;
    }
    slot.Done.notify_all();
  }
}

}  // namespace halvoren::engine
