#include "automation/monitor.h"

#include <algorithm>
#include <optional>

#include "automation/automation_context.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "engine/stop_and_errors.h"
#include "platform/change_watch.h"
#include "platform/folder_identity.h"
#include "platform/mounts.h"

namespace halvoren::automation {

std::chrono::milliseconds WatchTiming::SettleTime(std::uint16_t row) const {
  return (static_cast<std::int64_t>(row) + 1) * SettleStep;
}

TCallDirThread::TCallDirThread(WatchTarget target, ChangeQueue& queue, WatchTiming timing)
    : target_(std::move(target)), queue_(queue), timing_(timing), thread_([this](std::stop_token stop) { Body(stop); }) {}

TCallDirThread::~TCallDirThread() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

bool TCallDirThread::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool TCallDirThread::WaitEnded(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, timeout, [this] { return ended_; });
}

bool TCallDirThread::WaitFirstLook(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, timeout, [this] { return looked_ || ended_; });
}

namespace {
constexpr std::int64_t kStopSliceMs = 50;
constexpr std::chrono::milliseconds kFirstLookLimit{2000};
}  // namespace

bool TCallDirThread::Pause(const std::stop_token& stop, std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  (void)wake_.wait_for(lock, stop, time, [] { return false; });
  return !stop.stop_requested();
}

void TCallDirThread::Body(const std::stop_token& stop) {
  using WaitResult = platform::ChangeWatch::WaitResult;
  // A folder that is not there (removed, a medium taken out) is looked for every few seconds
  // and watched again once it is back: the monitor never goes deaf without saying so.
  bool reported = false;
  // The medium the folder lay on when it was first watched. Unmounting it leaves the bare mount
  // point, an empty folder a run would replicate over the whole target: the folder counts as
  // missing until that same file system is back.
  std::optional<platform::FolderMedium> chosen;
  auto onItsMedium = [&] {
    if (platform::OnAbsentMedium(target_.Folder)) return false;
    const std::optional<platform::FolderMedium> now = platform::MediumOf(target_.Folder);
    if (!now) return false;
    if (!chosen) chosen = now;
    return platform::SameMedium(*chosen, *now);
  };
  auto firstLookOver = [&] {
    std::lock_guard lock(mutex_);
    if (looked_) return;
    looked_ = true;
    wake_.notify_all();
  };
  while (!stop.stop_requested()) {
    platform::ChangeWatch watch;
    // Watched first, then looked at: a medium that goes away in between is seen by the watch.
    if (!watch.Open(target_.Folder, target_.WatchSubTree) || !onItsMedium()) {
      if (!reported) queue_.PostNotice(kWatchLostMessage + target_.Folder);
      reported = true;
      firstLookOver();
      if (!Pause(stop, timing_.Retry)) break;
      continue;
    }
    watching_ = true;
    firstLookOver();
    if (reported) {
      queue_.PostNotice(kWatchBackMessage + target_.Folder);
      // What came back has not been synchronised yet.
      (void)queue_.OfferChange(target_.Row);
    }
    reported = false;
    bool gone = false;
    while (!stop.stop_requested() && !gone) {
      WaitResult result = watch.Wait(static_cast<int>(timing_.Wait.count()));
      // Also after a change: a folder that never rests must not keep a switched-off thread.
      if (stop.stop_requested()) break;
      if (result == WaitResult::Failed) {
        gone = true;
        break;
      }
      if (result == WaitResult::TimedOut) {
        // Not every unmount reaches the watch (a bind mount's file system stays mounted elsewhere).
        if (!onItsMedium()) gone = true;
        ++quietWaits_;
        continue;
      }
      (void)queue_.OfferChange(target_.Row);
      // Settling: the changes of the burst are taken here, so that the folder's own removal is
      // noticed at once; a change seen meanwhile is offered again afterwards (it may have come
      // after the run of the first one began).
      const auto settled = std::chrono::steady_clock::now() + timing_.SettleTime(target_.Row);
      bool more = false;
      while (!stop.stop_requested()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(settled - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // In short slices: a request to end cuts the settling short.
        result = watch.Wait(static_cast<int>(std::min<std::int64_t>(left.count(), kStopSliceMs)));
        if (result == WaitResult::Failed) {
          gone = true;
          break;
        }
        if (result == WaitResult::Changed) more = true;
      }
      if (more && !gone && !stop.stop_requested()) (void)queue_.OfferChange(target_.Row);
    }
    watching_ = false;
    if (gone) {
      queue_.PostNotice(kWatchLostMessage + target_.Folder);
      reported = true;
      if (!Pause(stop, timing_.Retry)) break;
    }
  }
  watching_ = false;
  std::lock_guard lock(mutex_);
  ended_ = true;
  wake_.notify_all();
}

FolderWatch::~FolderWatch() {
  // All asked first, so the joins overlap.
  for (auto& thread : active_) thread->RequestStop();
  for (auto& thread : stopping_) thread->RequestStop();
}

void FolderWatch::Start(const std::vector<WatchTarget>& targets) {
  ReleaseEnded();
  const std::size_t first = active_.size();
  for (const WatchTarget& target : targets) active_.push_back(std::make_unique<TCallDirThread>(target, queue_, timing_));
  // Once the monitor is said to be on, a change is never missed: each folder is watched (or
  // reported missing) before this returns. A folder that takes longer, on a slow share, is
  // still watched as soon as it answers.
  for (std::size_t i = first; i < active_.size(); ++i) (void)active_[i]->WaitFirstLook(kFirstLookLimit);
}

void FolderWatch::StopAll() {
  for (auto& thread : active_) {
    thread->RequestStop();
    stopping_.push_back(std::move(thread));
  }
  active_.clear();
  ReleaseEnded();
}

bool FolderWatch::JoinStopped(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool all = true;
  for (auto& thread : stopping_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!thread->WaitEnded(std::max(left, std::chrono::milliseconds(0)))) all = false;
  }
  ReleaseEnded();
  return all;
}

void FolderWatch::ReleaseEnded() {
  std::erase_if(stopping_, [](const std::unique_ptr<TCallDirThread>& thread) { return thread->Ended(); });
}

std::vector<std::string> FolderWatch::Folders() const {
  std::vector<std::string> folders;
  for (const auto& thread : active_) folders.push_back(thread->Target().Folder);
  return folders;
}

std::size_t FolderWatch::Watching() const {
  return static_cast<std::size_t>(
      std::count_if(active_.begin(), active_.end(), [](const auto& thread) { return thread->Watching(); }));
}

std::vector<std::uint64_t> FolderWatch::QuietWaits() const {
  std::vector<std::uint64_t> waits;
  for (const auto& thread : active_) waits.push_back(thread->QuietWaits());
  return waits;
}

bool FolderWatch::RowNotWatched(int row) const {
  return std::any_of(active_.begin(), active_.end(), [row](const auto& thread) {
    return thread->Target().Row == row && !thread->Watching();
  });
}

void SetMonitor(AutomationContext& automation, bool on) {
  if (automation.MonitorSourceDriveCheck == on) return;
  automation.MonitorSourceDriveCheck = on;
  MonitorSourceDriveCheckClick(automation);
}

void MonitorSourceDriveCheckClick(AutomationContext& automation) {
  engine::SyncContext& sync = automation.Sync;
  if (!automation.MonitorSourceDriveCheck) {
    automation.Watch.StopAll();
    automation.Queue.Clear();
    return;
  }
  automation.Queue.Clear();
  const bool subTree = sync.Options.IncludeSubFolderOption;
  if (!automation.Batch.Loaded()) {
    RunSourcemonitor(automation, sync.SourcePanel.Folder, subTree, 0);
    return;
  }
  for (int row : automation.Batch.RowsWithSource()) {
    const std::string source = automation.Batch.Source(row);
    RunSourcemonitor(automation, source, subTree, row);
    (void)engine::HandleRunError(sync, kMonitoringMessage + source, engine::kErrorDefaultBox);
  }
  engine::SetOption(sync, engine::Option::RunBatchList, false);
}

void RunSourcemonitor(AutomationContext& automation, const std::string& folder, bool watchSubTree, int row) {
  // A panel that shows no folder yet (the monitor switched on at start-up) has nothing to watch.
  if (!automation.MonitorSourceDriveCheck || row < 0 || row > 0xFFFF || folder.empty()) return;
  automation.Watch.Start({WatchTarget{folder, watchSubTree, static_cast<std::uint16_t>(row)}});
}

void MonitorFollowSourcePanel(AutomationContext& automation) {
  if (!automation.MonitorSourceDriveCheck || automation.Batch.Loaded()) return;
  const engine::SyncContext& sync = automation.Sync;
  if (automation.Watch.Folders() == std::vector<std::string>{sync.SourcePanel.Folder}) return;
  automation.Watch.StopAll();
  RunSourcemonitor(automation, sync.SourcePanel.Folder, sync.Options.IncludeSubFolderOption, 0);
}

void RestartMonitor(AutomationContext& automation) {
  if (!automation.MonitorSourceDriveCheck) return;
  SetMonitor(automation, false);
  automation.Sleep(1000);
  SetMonitor(automation, true);
}

namespace {

// Runs row `row` from the queue; true when it was queued again meanwhile and must run again.
bool RunQueuedRow(AutomationContext& automation, int row) {
  engine::SyncContext& sync = automation.Sync;
  // A watched folder that is gone has been reported by its thread; a run would only find it
  // missing (and a replica would lose its target).
  if (automation.MonitorSourceDriveCheck && automation.Watch.RowNotWatched(row)) return false;
  engine::SetOption(sync, engine::Option::RunBatchList, false);
  automation.Queue.SetRunningRow(row);
  if (!automation.Batch.Loaded()) {
    automation.RunSync();
  } else {
    automation.Batch.SelectRow(row);
    sync.RefreshFileListings();
    if (sync.Batch != nullptr) (void)sync.Batch->InitiateBatchItem(row);
    if (!automation.Batch.Source(row).empty()) automation.RunSync();
  }
  // Queued again by the schedule, or changed while it ran: once more, at once.
  const bool queuedAgain = automation.Queue.Remove(row);
  const bool changedMeanwhile = automation.Queue.TakeChangedWhileRunning();
  return queuedAgain || changedMeanwhile;
}

}  // namespace

void RunRealTimeSync(AutomationContext& automation) {
  engine::SyncContext& sync = automation.Sync;
  const ScheduleOptions& schedule = automation.Schedule;
  if (!automation.MonitorSourceDriveCheck && !schedule.PoleEvery && !schedule.RunSyncSched) {
    automation.Queue.Clear();
    return;
  }
  if (automation.Queue.Empty() || sync.State.RunActive || automation.RealTimeBusy) return;
  automation.RealTimeBusy = true;

  if (schedule.RunSyncSched || schedule.PoleEvery || sync.SourcePanel.Folder != sync.TargetPanel.Folder ||
      sync.Options.UseCompression) {
    // The queue holds rows of at most three digits only, so every entry can be run.
    if (const std::optional<int> first = automation.Queue.PopFront()) {
      while (RunQueuedRow(automation, *first)) {
      }
    }
  } else {
    // The monitor alone with the source folder as its own target: nothing to synchronise.
    if (automation.Batch.Loaded()) automation.Batch.SelectRow(1);
    (void)automation.Queue.PopFront();
    sync.RefreshFileListings();
  }

  automation.RealTimeBusy = false;
  sync.StatusMsg("Ready");
  automation.Queue.SetRunningRow(-1);
}

}  // namespace halvoren::automation
