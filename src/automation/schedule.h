// Scheduled runs and the tray: the "Run Sync Every:" and "Check Source Every:" boxes, the
// schedule timer's handler, "Run Now" and the tray tip that counts down to the next run. The runs
// themselves are queued and started by the queue runner (RunRealTimeSync).
#pragma once

#include <cstdint>
#include <string>

namespace halvoren::automation {

class AutomationContext;

inline constexpr const char* kRangeMessage = "Value must be between 1 and 32767.";
inline constexpr int kMaxScheduleMinutes = 32767;
// A tip the countdown leaves alone.
inline constexpr const char* kTrayTipAuto = "Halvoren (Auto)";

// The range message, unless QuietLevel is 1 (a configuration load at start).
void ShowRangeMessage(AutomationContext& automation);

// Handlers of the two boxes, acting on their current values.
void RunSyncSchedClick(AutomationContext& automation);
void PoleEveryClick(AutomationContext& automation);
// Set a box from the program; a change runs its handler as a click would.
void SetRunSyncSched(AutomationContext& automation, bool checked);
void SetPoleEvery(AutomationContext& automation, bool checked);

// The schedule timer fired: the count starts again; while "Run Sync Every:" is checked and no
// operation is active, every batch row with a source (or 0 for the panels' pair) is queued, and
// a "-S" of the command line arms the timer again.
void SchedRunTimerTimer(AutomationContext& automation);
// "Run Now": as the timer, unless a run is active; "Run Batch List" checked for a batch list.
void RunNow1Click(AutomationContext& automation);

// The tray tip for `remainingMs` to the next run: "Halvoren" and " (Running)", " (Run in N Hrs)",
// " (Run in N Mins)" or " (Run in approx. N Secs)".
[[nodiscard]] std::string TrayTipText(std::int64_t remainingMs, bool operationActive);
// The half-second countdown of the tip, while the schedule has an interval and the icon is on.
void UpdateTrayTip(AutomationContext& automation);

}  // namespace halvoren::automation
