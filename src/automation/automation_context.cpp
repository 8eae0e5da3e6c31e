#include "automation/automation_context.h"

#include <chrono>
#include <thread>

#include "automation/schedule.h"
#include "engine/context.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"

namespace halvoren::automation {

bool BatchSources::Loaded() const {
  return RowCount && Source && RowCount() >= 1 && !Source(1).empty();
}

std::vector<int> BatchSources::RowsWithSource() const {
  std::vector<int> rows;
  if (!RowCount || !Source) return rows;
  const int last = RowCount();
  for (int row = 1; row <= last; ++row) {
    if (!Source(row).empty()) rows.push_back(row);
  }
  return rows;
}

AutomationContext::AutomationContext(engine::SyncContext& sync, Clock& clock, std::string programFolder)
    : Sync(sync), ProgramFolder(std::move(programFolder)), Timers(clock), Watch(Queue) {
  Timers.SetAction(TimerId::Tick, [this] { HalfSecondTick(*this); });
  Timers.SetAction(TimerId::Schedule, [this] { SchedRunTimerTimer(*this); });
  RunSync = [this] { engine::SyncButtonClick(Sync, engine::Originator::SyncButton); };
  Sleep = [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
  Sync.Hooks.RestartMonitor = [this] { RestartMonitor(*this); };
  Sync.Hooks.ClearMonitorQueue = [this] { Queue.Clear(); };
}

AutomationContext::~AutomationContext() {
  Sync.Hooks.RestartMonitor = nullptr;
  Sync.Hooks.ClearMonitorQueue = nullptr;
}

void PressStop(AutomationContext& automation) {
  engine::StopButtonClick(automation.Sync);
  ++automation.StopPresses;
}

void HalfSecondTick(AutomationContext& automation) {
  if (automation.Sync.QuietLevel > 0) return;
  for (const std::string& notice : automation.Queue.TakeNotices()) {
    if (automation.Notice) {
      automation.Notice(notice);
    } else {
      (void)engine::HandleRunError(automation.Sync, notice, engine::kErrorDefaultBox);
    }
  }
  UpdateTrayTip(automation);
  RunRealTimeSync(automation);
}

}  // namespace halvoren::automation
