/*
 * Keeps the schedule box and the polling box from being armed together, queues rows when the
 * schedule timer fires, and words the tray tip from the time left. Each box has a setter that
 * stores the value and runs the click handler; a handler that accepts its number unchecks the
 * other box through that box's setter. ScheduleRemaining links the timer to the tip: the timer's
 * handler reloads it and UpdateTrayTip counts it down.
 */
#include "automation/schedule.h"

#include <cmath>
#include <optional>

#include "automation/automation_context.h"
#include "automation/switches.h"
#include "engine/context.h"
#include "engine/option_entries.h"

namespace halvoren::automation {

void ShowRangeMessage(AutomationContext& automation) {
  // Only the message is held back; the click handlers still put the refused field to "0".
  if (automation.Sync.QuietLevel == 1) return;
  (void)automation.Sync.Ui.ShowMessage(kRangeMessage, engine::BoxKind::Information, engine::Buttons::Ok,
                                       engine::kMrOk);
}

void RunSyncSchedClick(AutomationContext& automation) {
  ScheduleOptions& schedule = automation.Schedule;
  if (!schedule.RunSyncSched) {
    automation.Timers.Stop(TimerId::Schedule);
    schedule.RunSyncEveryMinEnabled = true;
    return;
  }
  schedule.RunSyncEveryMinEnabled = false;
  const std::optional<std::int32_t> minutes = WholeNumberValue(schedule.RunSyncEveryMin);
  if (minutes && *minutes >= 1 && *minutes <= kMaxScheduleMinutes) {
    (void)ApplySwitch(automation, "-S" + schedule.RunSyncEveryMin);
    // If polling was on, this runs the unchecked branch of PoleEveryClick, which just unlocks its
    // field and does not call back here.
    SetPoleEvery(automation, false);
    return;
  }
  ShowRangeMessage(automation);
  schedule.RunSyncEveryMin = "0";
  // A number out of range unchecks the box; text that is no number leaves it checked, unarmed.
  if (minutes) SetRunSyncSched(automation, false);
}

void PoleEveryClick(AutomationContext& automation) {
  ScheduleOptions& schedule = automation.Schedule;
  if (!schedule.PoleEvery) {
    schedule.PoleSecsEnabled = true;
    return;
  }
  schedule.PoleSecsEnabled = false;
  const std::optional<std::int32_t> seconds = WholeNumberValue(schedule.PoleSecs);
  if (seconds && *seconds >= 1) {
    // If the schedule was on, its handler also stops the schedule timer, so polling does not run
    // beside it.
    SetRunSyncSched(automation, false);
    return;
  }
  ShowRangeMessage(automation);
  schedule.PoleSecs = "0";
  if (seconds) SetPoleEvery(automation, false);
}

void SetRunSyncSched(AutomationContext& automation, bool checked) {
  // Ends the calls between setters and handlers: a box already in the wanted state runs no
  // handler.
  if (automation.Schedule.RunSyncSched == checked) return;
  automation.Schedule.RunSyncSched = checked;
  RunSyncSchedClick(automation);
}

void SetPoleEvery(AutomationContext& automation, bool checked) {
  if (automation.Schedule.PoleEvery == checked) return;
  automation.Schedule.PoleEvery = checked;
  PoleEveryClick(automation);
}

void SchedRunTimerTimer(AutomationContext& automation) {
  engine::SyncContext& sync = automation.Sync;
  // Reloaded before the checks below, so the tip's count restarts even when this firing queues
  // nothing.
  automation.Schedule.ScheduleRemaining = automation.Timers.Interval(TimerId::Schedule);
  if (!automation.Schedule.RunSyncSched || sync.State.OperationActive) return;
  if (automation.Batch.Loaded()) {
    for (int row : automation.Batch.RowsWithSource()) (void)automation.Queue.Append(row);
  } else {
    (void)automation.Queue.Append(0);
  }
  const int position = automation.Arguments.FindSwitch("-S");
  if (position > 0) {
    if (automation.Batch.Loaded()) engine::SetOption(sync, engine::Option::RunBatchList, true);
    (void)ApplySwitch(automation, automation.Arguments.Argument(position));
  }
}

void RunNow1Click(AutomationContext& automation) {
  engine::SyncContext& sync = automation.Sync;
  if (sync.State.RunActive) return;
  if (automation.Batch.Loaded()) engine::SetOption(sync, engine::Option::RunBatchList, true);
  SchedRunTimerTimer(automation);
}

std::string TrayTipText(std::int64_t remainingMs, bool operationActive) {
  // With 150 minutes left, 2.5 rounds to 2 Hrs; 5.5 minutes is cut to 5 and raised to 6 Mins;
  // 45500 ms gives 45 Secs. Zero or less adds no suffix.
  const double minutes = static_cast<double>(remainingMs) / 60000.0;
  std::string suffix;
  if (operationActive) {
    suffix = " (Running)";
  } else if (minutes > 60.01) {
    // Halves go to the even number, as the default rounding mode does.
    suffix = " (Run in " + std::to_string(static_cast<long long>(std::nearbyint(minutes / 60.0))) + " Hrs)";
  } else if (minutes > 1.01) {
    suffix = " (Run in " + std::to_string(static_cast<long long>(std::trunc(minutes)) + 1) + " Mins)";
  } else if (minutes > 0) {
    suffix = " (Run in approx. " + std::to_string(static_cast<long long>(std::trunc(minutes * 60.0))) + " Secs)";
  }
  return kTrayTipAtRest + suffix;
}

void UpdateTrayTip(AutomationContext& automation) {
  TrayState& tray = automation.Tray;
  if (automation.Timers.Interval(TimerId::Schedule) <= 0 || !tray.IconOn || tray.Tip == kTrayTipAuto) return;
  // One tick is taken off per call, so the tip keeps time only when this is called once a tick.
  automation.Schedule.ScheduleRemaining -= Scheduler::kTickMs;
  tray.Tip = TrayTipText(automation.Schedule.ScheduleRemaining, automation.Sync.State.OperationActive);
}

}  // namespace halvoren::automation
