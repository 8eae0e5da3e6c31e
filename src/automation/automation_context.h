// What the program holds for its automatic runs: the schedule and monitor switches of the "Pro
// Options" pane, the tray, the timers, the queue of pending runs and the monitor threads, with
// the few services of other layers they call. Plain data and operations: a window shows and
// edits it, the console drives it without one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/change_queue.h"
#include "automation/command_line.h"
#include "automation/monitor.h"
#include "automation/scheduler.h"
#include "engine/stop_listener.h"

namespace halvoren::engine {
class SyncContext;
}

namespace halvoren::automation {

struct ScheduleOptions {
  bool RunSyncSched = false;             // "Run Sync Every:"
  std::string RunSyncEveryMin = "0";     // its minutes field
  bool RunSyncEveryMinEnabled = true;
  bool PoleEvery = false;                // "Check Source Every:"
  std::string PoleSecs = "0";
  bool PoleSecsEnabled = true;
  // Milliseconds to the next scheduled run, counted down by the tray tip.
  std::int64_t ScheduleRemaining = 0;
};

inline constexpr const char* kTrayTipAtRest = "Halvoren";

struct TrayState {
  bool IconOn = false;
  std::string Tip = kTrayTipAtRest;
};

// The active batch list as the automatic runs see it: the sync context's batch source; without
// one there is no list.
class BatchRows {
 public:
  explicit BatchRows(engine::SyncContext& sync) : sync_(sync) {}

  // A batch list is loaded when row 1 has a source.
  [[nodiscard]] bool Loaded() const;
  // The rows whose source is not empty, in order.
  [[nodiscard]] std::vector<int> RowsWithSource() const;
  [[nodiscard]] std::string Source(int row) const;
  // Makes the row the grid's current row (selection only; its settings are not loaded).
  void SelectRow(int row) const;

 private:
  engine::SyncContext& sync_;
};

// What the automatic runs call in the program around them. The defaults serve a program of
// the engine alone: no configuration file is loaded, a run is engine::SyncButtonClick, a notice
// goes through HandleRunError and a pause sleeps.
class AutomationServices {
 public:
  virtual ~AutomationServices() = default;

  // Loads a "-C" configuration file quietly when it carries a compile date; nothing otherwise.
  virtual void LoadConfigFile(const std::string& path);
  // The Synchronize command.
  virtual void RunSync(engine::SyncContext& sync);
  // Shows a monitor thread's notice (a watched folder gone or back); false leaves it to
  // HandleRunError like the other monitor messages.
  [[nodiscard]] virtual bool ShowNotice(const std::string& text);
  // The one-second pause of a monitor restart.
  virtual void Sleep(int milliseconds);
};

// A confirmed stop restarts the monitor and drops the queued runs: registered with the sync
// context as one of its stop listeners (engine::StopRegistration) by whoever owns both.
class AutomationContext final : public engine::StopListener {
 public:
  // Sets the timers' actions (the tick's tray tip and queue runner, the schedule timer).
  AutomationContext(engine::SyncContext& sync, Clock& clock, std::string programFolder);
  AutomationContext(const AutomationContext&) = delete;
  AutomationContext& operator=(const AutomationContext&) = delete;

  engine::SyncContext& Sync;
  // Ends with '/'.
  std::string ProgramFolder;
  CommandLine Arguments;

  ScheduleOptions Schedule;
  TrayState Tray;
  Scheduler Timers;
  ChangeQueue Queue;
  // The monitor threads and the list of watched folders; declared after Queue, which the
  // threads use until they are joined.
  FolderWatch Watch;
  bool MonitorSourceDriveCheck = false;
  bool RealTimeBusy = false;
  // 1 when the countdown notice sits at the bottom right and the unattended run goes to the tray.
  int CountdownPlacement = 0;
  // The length of a schedule minute; only tests of the whole program make it shorter.
  std::int64_t MinuteMs = 60000;
  // Presses of Stop since the unattended run last looked.
  int StopPresses = 0;

  BatchRows Batch;

  // The program's services from now on, in place of the defaults; `services` outlives the
  // context or the next call.
  void UseServices(AutomationServices& services) { services_ = &services; }
  void UseDefaultServices() { services_ = &defaults_; }
  void LoadConfigFile(const std::string& path) { services_->LoadConfigFile(path); }
  void RunSync() { services_->RunSync(Sync); }
  [[nodiscard]] bool ShowNotice(const std::string& text) { return services_->ShowNotice(text); }
  void Sleep(int milliseconds) { services_->Sleep(milliseconds); }

  void StopConfirmed() override;
  void StopShown() override;

 private:
  AutomationServices defaults_;
  AutomationServices* services_ = &defaults_;
};

// The Stop button: the stop request and one more press counted.
void PressStop(AutomationContext& automation);

// The half-second tick: the tray tip, then the queue runner; nothing while QuietLevel is above 0.
void HalfSecondTick(AutomationContext& automation);

}  // namespace halvoren::automation
