/*
 * Joins the timers, the change queue, the folder monitor and the batch list into one context and
 * supplies the default services. The tick timer drives HalfSecondTick, which shows the monitor
 * threads' notices on the program's thread and then starts queued runs. A stop comes back through
 * StopConfirmed and StopShown.
 */
#include "automation/automation_context.h"

#include <chrono>
#include <thread>

#include "automation/schedule.h"
#include "engine/context.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"

namespace halvoren::automation {

bool BatchRows::Loaded() const {
  return sync_.Batch != nullptr && sync_.Batch->RowCount() >= 1 && !sync_.Batch->RowSource(1).empty();
}

std::vector<int> BatchRows::RowsWithSource() const {
  std::vector<int> rows;
  if (sync_.Batch == nullptr) return rows;
  const int last = sync_.Batch->RowCount();
  // Batch rows count from 1; row 0 stands for the panels' folder pair and is never listed.
  for (int row = 1; row <= last; ++row) {
    if (!sync_.Batch->RowSource(row).empty()) rows.push_back(row);
  }
  return rows;
}

std::string BatchRows::Source(int row) const { return sync_.Batch != nullptr ? sync_.Batch->RowSource(row) : std::string(); }

void BatchRows::SelectRow(int row) const {
  if (sync_.Batch != nullptr) sync_.Batch->SelectRow(row);
}

// Watch is given Queue, so Queue must be declared before it. The timer actions capture this, so
// the context must stay at one address, which the deleted copy operations ensure.
AutomationContext::AutomationContext(engine::SyncContext& sync, Clock& clock, std::string programFolder)
    : Sync(sync), ProgramFolder(std::move(programFolder)), Timers(clock), Watch(Queue), Batch(sync) {
  Timers.SetAction(TimerId::Tick, [this] { HalfSecondTick(*this); });
  Timers.SetAction(TimerId::Schedule, [this] { SchedRunTimerTimer(*this); });
}

void AutomationServices::LoadConfigFile(const std::string&) {}

void AutomationServices::RunSync(engine::SyncContext& sync) {
  (void)engine::SyncButtonClick(sync, engine::Originator::SyncButton);
}

bool AutomationServices::ShowNotice(const std::string&) { return false; }

void AutomationServices::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void AutomationContext::StopConfirmed() { RestartMonitor(*this); }

void AutomationContext::StopShown() { Queue.Clear(); }

void PressStop(AutomationContext& automation) {
  engine::StopButtonClick(automation.Sync);
  ++automation.StopPresses;
}

void HalfSecondTick(AutomationContext& automation) {
  // Notices and queued rows are left untouched while quiet, so a later tick still finds them.
  if (automation.Sync.QuietLevel > 0) return;
  // The notices are taken out as a whole before the first is shown, so the queue's lock is not
  // held while a message is up and threads can go on posting.
  for (const std::string& notice : automation.Queue.TakeNotices()) {
    if (!automation.ShowNotice(notice)) (void)engine::HandleRunError(automation.Sync, notice, engine::kErrorDefaultBox);
  }
  UpdateTrayTip(automation);
  RunRealTimeSync(automation);
}

}  // namespace halvoren::automation
