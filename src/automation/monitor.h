// The real-time monitor: one thread per watched source folder waits for changes and offers the
// folder's row number to the ChangeQueue; the program's thread takes the rows out at its ticks
// and runs them (RunRealTimeSync). The threads touch nothing but the queue.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "automation/change_queue.h"

namespace halvoren::automation {

class AutomationContext;

struct WatchTarget {
  std::string Folder;
  bool WatchSubTree = false;
  // The batch row the folder belongs to; 0 for the folder pair of the panels.
  std::uint16_t Row = 0;
};

// How long a monitor thread waits and settles; the defaults are the program's own timing.
struct WatchTiming {
  // After a change the thread settles for (row + 1) x SettleStep, so a burst of changes gives
  // one entry and rows settle at different speeds; a request to end cuts the settling short.
  std::chrono::milliseconds SettleStep{400};
  // The longest wait for a change; a request to end is noticed after it at the latest.
  std::chrono::milliseconds Wait{600};
  // A folder that cannot be watched (gone, or not there yet) is looked for this often.
  std::chrono::milliseconds Retry{2000};

  [[nodiscard]] std::chrono::milliseconds SettleTime(std::uint16_t row) const;
};

class TCallDirThread {
 public:
  // Starts the thread.
  TCallDirThread(WatchTarget target, ChangeQueue& queue, WatchTiming timing = {});
  // Asks the thread to end and joins it.
  ~TCallDirThread();
  TCallDirThread(const TCallDirThread&) = delete;
  TCallDirThread& operator=(const TCallDirThread&) = delete;

  void RequestStop() { thread_.request_stop(); }
  [[nodiscard]] const WatchTarget& Target() const { return target_; }
  // The change notification is set up: false while the folder cannot be watched (missing, no
  // access), true again once it is back and watched anew.
  [[nodiscard]] bool Watching() const { return watching_.load(); }
  [[nodiscard]] bool Ended() const;
  // True when the thread's body returned within `timeout`.
  [[nodiscard]] bool WaitEnded(std::chrono::milliseconds timeout);
  // Waits until the first attempt to watch the folder is over (watched, or reported missing);
  // true when it was within `timeout`.
  bool WaitFirstLook(std::chrono::milliseconds timeout);
  // Waits that ended without a change since the folder was first watched: one more than seen
  // before means the thread has settled and heard nothing for a whole wait since.
  [[nodiscard]] std::uint64_t QuietWaits() const { return quietWaits_.load(); }

 private:
  void Body(const std::stop_token& stop);
  // Waits on the mutex for `time`, cut short by a request to end; false when it was.
  bool Pause(const std::stop_token& stop, std::chrono::milliseconds time);

  WatchTarget target_;
  ChangeQueue& queue_;
  const WatchTiming timing_;
  std::atomic<bool> watching_{false};
  std::atomic<std::uint64_t> quietWaits_{0};
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  bool ended_ = false;
  bool looked_ = false;
  // Last: the thread starts once the members above exist.
  std::jthread thread_;
};

// The monitor threads of one switch-on and the list of their folders in start order.
class FolderWatch {
 public:
  explicit FolderWatch(ChangeQueue& queue, WatchTiming timing = {}) : queue_(queue), timing_(timing) {}
  // Asks every thread to end and joins them (within one wait).
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // One thread per target; every folder is listed, also one that cannot be watched. Returns
  // once each folder is watched or reported missing (a folder slow to answer: after 2 s).
  void Start(const std::vector<WatchTarget>& targets);
  // Empties the list and asks its threads to end; returns at once.
  void StopAll();
  // Joins the threads asked to end; true when all of them ended within `timeout`.
  [[nodiscard]] bool JoinStopped(std::chrono::milliseconds timeout);

  [[nodiscard]] std::vector<std::string> Folders() const;
  // Threads of the list whose change notification is set up.
  [[nodiscard]] std::size_t Watching() const;
  // Whether the folder of `row` is listed and cannot be watched at the moment.
  [[nodiscard]] bool RowNotWatched(int row) const;
  // Threads asked to end that have not been joined yet.
  [[nodiscard]] std::size_t Stopping() const { return stopping_.size(); }
  // The quiet waits of each listed thread, in start order (see TCallDirThread::QuietWaits).
  [[nodiscard]] std::vector<std::uint64_t> QuietWaits() const;
  // The timing of the threads started from now on.
  void SetTiming(const WatchTiming& timing) { timing_ = timing; }

 private:
  void ReleaseEnded();

  ChangeQueue& queue_;
  WatchTiming timing_;
  std::vector<std::unique_ptr<TCallDirThread>> active_;
  std::vector<std::unique_ptr<TCallDirThread>> stopping_;
};

inline constexpr const char* kMonitoringMessage = "Monitoring Source Folder ";
inline constexpr const char* kWatchLostMessage = "Monitored Folder Not Found: ";
inline constexpr const char* kWatchBackMessage = "Monitoring Source Folder Again: ";

// Sets MonitorSourceDriveCheck; a change runs its click handler.
void SetMonitor(AutomationContext& automation, bool on);
// The click handler. On: the queue emptied, one thread per batch row with a source (each
// reported, "Run Batch List" switched off) or one for the source panel's folder as row 0.
// Off: the watched folders and the queue emptied, the threads told to end.
void MonitorSourceDriveCheckClick(AutomationContext& automation);
// Starts a monitor thread while the monitor is on.
void RunSourcemonitor(AutomationContext& automation, const std::string& folder, bool watchSubTree, int row);
// A monitor that is on for the panel pair (no batch list loaded) watches the source panel's
// folder: after the panel was pointed elsewhere, the watch moves there too.
void MonitorFollowSourcePanel(AutomationContext& automation);
// A confirmed stop: a monitor that is on is switched off, and on again after one second.
void RestartMonitor(AutomationContext& automation);

// The queue runner of the half-second tick: runs the first queued row unless a run is active.
void RunRealTimeSync(AutomationContext& automation);

}  // namespace halvoren::automation
