/*
 * Turns the command line into a start plan and carries that plan out through the automation
 * context and the window's services. MarkOperands has to run first, because the switch searches in
 * MakeStartPlan pass over marked arguments. AutoStart then applies the settings, the batch file or
 * folders and the hidden-start switch, and hands an unattended plan to UnattendedRun, whose ending
 * goes back to the caller.
 */
#include "automation/auto_start.h"

#include "automation/automation_context.h"
#include "automation/countdown.h"
#include "automation/monitor.h"
#include "automation/schedule.h"
#include "automation/switches.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "platform/text.h"

namespace halvoren::automation {

namespace {

bool HasSlash(const std::string& text) { return text.find('/') != std::string::npos; }

// Shows the failure before moving the text into the result, since the string is empty or
// unspecified after the move. `ran` tells the caller whether the synchronization had already taken
// place.
StartResult Fail(AutomationContext& automation, std::string failure, bool ran) {
  (void)automation.Sync.Ui.ShowMessage(failure, engine::BoxKind::Error, engine::Buttons::Ok, engine::kMrOk);
  return {StartEnding::Failed, std::move(failure), ran};
}

void OpenPanels(const StartPlan& plan, StartServices& services) {
  services.OpenFolder(plan.SourceFolder, false);
  services.OpenFolder(plan.TargetFolder, true);
}

// Stands in when the services offer no countdown notice: it answers Go at the first call, so
// DelayCountdown needs no null case.
class NoNotice final : public CountdownNotice {
 public:
  CountdownAnswer Show(const std::string&, int, int) override { return CountdownAnswer::Go; }
};

// The unattended run from its countdown to its ending.
StartResult UnattendedRun(AutomationContext& automation, const StartPlan& plan, StartServices& services) {
  engine::SyncContext& sync = automation.Sync;
  // Asked before anything is changed, so a refused run leaves the window, the options, the monitor
  // and the schedule as they were.
  if (std::string refusal = services.CheckBeforeRun(); !refusal.empty()) {
    return {StartEnding::Refused, std::move(refusal), false};
  }
  services.PrepareUnattendedWindow();
  engine::SetOption(sync, engine::Option::DisplayMessages, false);
  // Monitor and schedule are switched off whatever the loaded settings said; after the run only
  // "-R" and "-S" switch them on again here.
  SetMonitor(automation, false);
  SetRunSyncSched(automation, false);
  if (plan.Min) automation.CountdownPlacement = 1;

  NoNotice goOn;
  CountdownNotice* shown = services.Countdown();
  CountdownNotice& notice = shown != nullptr ? *shown : goOn;
  const DelayResult delay = DelayCountdown(plan.DelayArgument, automation.CountdownPlacement, notice);
  if (!delay.Failure.empty()) return Fail(automation, delay.Failure, false);
  if (delay.Answer == CountdownAnswer::Exit) return {StartEnding::ExitNow, {}, false};
  if (delay.Answer == CountdownAnswer::Stop) {
    services.RestoreWindow();
    return {StartEnding::CountdownStopped, {}, false};
  }

  // Reached only when the countdown was neither stopped nor left by Exit, so a stopped countdown
  // never parks the window.
  if (automation.CountdownPlacement == 1) services.ParkInTray();
  automation.RunSync();
  // PressStop counts presses while RunSync is busy. The count is set back to 0 here so that the
  // same press is not met again, and the return skips "-S" and "-R": a stopped run arms neither.
  if (automation.StopPresses > 0) {
    automation.StopPresses = 0;
    return {StartEnding::StoppedDuringRun, {}, true};
  }
  if (plan.ScheduleArgument.empty() && !plan.MonitorAfterRun) return {StartEnding::EndProgram, {}, true};
  // With "-S" and "-R" both given, the schedule is armed first; a bad schedule value ends the
  // start before the monitor is switched on.
  if (!plan.ScheduleArgument.empty()) {
    const SwitchResult armed = ApplySwitch(automation, plan.ScheduleArgument);
    if (!armed.Ok()) return Fail(automation, armed.Failure, true);
  }
  if (plan.MonitorAfterRun) {
    sync.Ui.ProcessEvents();
    SetMonitor(automation, true);
  }
  return {StartEnding::StayRunning, {}, true};
}

}  // namespace

// Argument 1 is marked before "-C" is looked for, because a switch name also matches in the middle
// of an argument: the folder "/data/my-copies/" contains "-C" and would otherwise be taken for the
// configuration switch.
void MarkOperands(CommandLine& line, const std::function<bool(const std::string&)>& isFolder) {
  const std::string first = line.Argument(1);
  if (platform::UpperCase(first).find(".SNC") != std::string::npos) {
    line.SetOperand(1);
  } else if (HasSlash(first) && isFolder(first)) {
    line.SetOperand(1);
    // The slash alone is enough here, while MakeStartPlan also wants an existing folder. A target
    // path that does not exist is thus no target, but is not read as a switch either.
    if (HasSlash(line.Argument(2))) line.SetOperand(2);
  }
  const int config = line.FindSwitch("-C");
  if (config > 0) line.SetConfigOperand(config);
}

bool HasPreSyncSwitch(const CommandLine& line) {
  for (int position = 1; position <= line.Count(); ++position) {
    // Keeps a folder or file name such as "/data/presync/" from turning the run into a report.
    if (line.IsOperand(position)) continue;
    const std::string text = platform::UpperCase(line.Argument(position));
    if (text.find("PRESYNC") != std::string::npos || text.rfind("-P", 0) == 0) return true;
  }
  return false;
}

StartPlan MakeStartPlan(const CommandLine& line, const std::string& programFolder,
                        const std::function<bool(const std::string&)>& isFolder) {
  StartPlan plan;
  plan.NoArguments = line.Count() == 0;
  if (plan.NoArguments) return plan;

  // An absent switch gives position -1, for which Argument returns an empty text, so no separate
  // test is needed.
  auto matching = [&](const char* name) { return line.Argument(line.FindSwitch(name)); };
  plan.HiddenStart = line.Has("-X");
  plan.PreSync = HasPreSyncSwitch(line);
  plan.Unattended = line.Has("AUTORUN") || plan.HiddenStart || plan.PreSync;
  plan.Min = line.Has("MIN");
  plan.IgnoreTargetSpace = line.Has("-I");
  plan.AlwaysOverWrite = line.Has("-O");
  plan.MonitorAfterRun = line.Has("-R");
  // A marked "-C" argument is an operand and FindSwitch passes over it, so its stored position is
  // asked first; the search serves a line on which none was marked.
  plan.ConfigArgument = line.Argument(line.ConfigPosition() > 0 ? line.ConfigPosition() : line.FindSwitch("-C"));
  plan.HiddenArgument = matching("-X");
  plan.ScheduleArgument = matching("-S");
  // For example, "-D1200" becomes "-D120".
  plan.DelayArgument = matching("-D").substr(0, 5);

  const std::string first = line.Argument(1);
  if (platform::UpperCase(first).find(".SNC") != std::string::npos) {
    // The two texts are joined without a separator, so programFolder must end with '/'.
    plan.BatchFile = HasSlash(first) ? first : programFolder + first;
  } else if (HasSlash(first) && isFolder(first)) {
    plan.SourceFolder = first;
    const std::string second = line.Argument(2);
    if (HasSlash(second) && isFolder(second)) plan.TargetFolder = second;
  } else if (!plan.HiddenStart) {
    // "-X" alone is a valid start without batch file or folder; any other first argument that
    // names neither stops the start.
    plan.NothingToStart = true;
  }
  return plan;
}

StartResult AutoStart(AutomationContext& automation, const StartPlan& plan, StartServices& services) {
  engine::SyncContext& sync = automation.Sync;
  services.ReadProConfig();
  // Set after ReadProConfig, so the command line outweighs the default configuration. Only true is
  // ever set: an absent switch leaves the configured value alone.
  if (plan.IgnoreTargetSpace) engine::SetOption(sync, engine::Option::IgnoreTargetSpace, true);
  if (plan.AlwaysOverWrite) engine::SetOption(sync, engine::Option::AlwaysOverWrite, true);

  if (plan.NoArguments) {
    services.ShowMainWindow();
    OpenPanels(plan, services);
    services.RefreshPanels(sync);
    return {};
  }
  if (plan.NothingToStart) return {};

  // The file named with "-C" is read before the batch file is loaded: the batch file of the
  // command line is the one that runs (a file read with a list active loads its own recent list
  // again), and its rows start from the settings of that file.
  if (!plan.ConfigArgument.empty()) {
    (void)ApplySwitch(automation, plan.ConfigArgument);
    // What the command line asks for outweighs the file it names.
    if (plan.IgnoreTargetSpace) engine::SetOption(sync, engine::Option::IgnoreTargetSpace, true);
    if (plan.AlwaysOverWrite) engine::SetOption(sync, engine::Option::AlwaysOverWrite, true);
  }
  if (!plan.BatchFile.empty()) {
    // Load errors must not wait for an answer in a box.
    const engine::SilentMessages silent(sync);
    services.LoadBatchFile(plan.BatchFile);
  } else {
    OpenPanels(plan, services);
  }

  sync.StatusMsg("Ready");
  // Applied after the batch file or the folders are in place and before the unattended run; a bad
  // value ends the start with Failed and nothing has run.
  if (!plan.HiddenArgument.empty()) {
    const SwitchResult applied = ApplySwitch(automation, plan.HiddenArgument);
    if (!applied.Ok()) return Fail(automation, applied.Failure, false);
  }

  StartResult result;
  if (!plan.Unattended) {
    services.ShowMainWindow();
    OpenPanels(plan, services);
  } else {
    result = UnattendedRun(automation, plan, services);
    // These endings return without a panel refresh; the others leave the program open and go on to
    // it.
    if (result.Ending == StartEnding::EndProgram || result.Ending == StartEnding::ExitNow ||
        result.Ending == StartEnding::Failed || result.Ending == StartEnding::Refused) {
      return result;
    }
  }
  services.RefreshPanels(sync);
  return result;
}

void StartServices::LoadBatchFile(const std::string&) {}

void StartServices::OpenFolder(const std::string&, bool) {}

void StartServices::RefreshPanels(engine::SyncContext& sync) { sync.RefreshFileListings(); }

}  // namespace halvoren::automation
