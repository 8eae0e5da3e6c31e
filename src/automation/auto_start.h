// The automatic start: what the command line asks for, read once into a plan, and the routine
// that carries it out shortly after the program has started — the batch file or folder pair,
// the switches, and the unattended run with its countdown and its ending.
#pragma once

#include <functional>
#include <string>

#include "automation/command_line.h"

namespace halvoren::engine {
class SyncContext;
}

namespace halvoren::automation {

class AutomationContext;
class CountdownNotice;

struct StartPlan {
  bool NoArguments = false;
  // Argument 1 is neither a batch file nor a folder and "-X" is absent: nothing more is done.
  bool NothingToStart = false;
  // Argument 1 when it holds ".SNC" (any case); a name without '/' is taken from the program folder.
  std::string BatchFile;
  // Argument 1 when it holds '/' and names a folder, and argument 2 when it does too.
  std::string SourceFolder;
  std::string TargetFolder;

  bool Unattended = false;  // "AUTORUN", "-X" or "PRESYNC"
  // "PRESYNC": every unattended run is the pre-sync report, which copies and deletes nothing.
  bool PreSync = false;
  bool HiddenStart = false;  // "-X": parked from the first moment, no splash
  bool Min = false;
  bool IgnoreTargetSpace = false;
  bool AlwaysOverWrite = false;
  bool MonitorAfterRun = false;  // "-R"
  // The arguments that matched, empty when absent.
  std::string ConfigArgument;    // "-C"
  std::string HiddenArgument;    // "-X"
  std::string ScheduleArgument;  // "-S"
  // The "-D" argument cut to its first five characters.
  std::string DelayArgument;

  // The start sequence: the main window starts parked, and in the tray without the splash.
  [[nodiscard]] bool ParkedFromStart() const { return (Unattended && Min) || HiddenStart; }
  [[nodiscard]] bool TrayFromStart() const { return Unattended && Min && !HiddenStart; }
};

// Marks the arguments that are names rather than switches: argument 1 when it is the batch file
// or the source folder, argument 2 when it is the target folder after a source, and the first
// other argument that counts as "-C". Called once before the plan is made and the switches read.
void MarkOperands(CommandLine& line, const std::function<bool(const std::string&)>& isFolder);

// "PRESYNC": an argument that is not an operand and contains "PRESYNC" (any case) or begins
// with "-P". Unlike "AUTORUN" it has no second-letter form, which would make "-R" a pre-sync.
[[nodiscard]] bool HasPreSyncSwitch(const CommandLine& line);

// Reads the command line; `isFolder` tells whether a path names an existing folder.
[[nodiscard]] StartPlan MakeStartPlan(const CommandLine& line, const std::string& programFolder,
                                      const std::function<bool(const std::string&)>& isFolder);

// What the start needs of the window and of other layers, one method a step; the defaults do
// nothing (the console has no window to show).
class StartServices {
 public:
  virtual ~StartServices() = default;

  // ReadProConfig of the default configuration file; failures are ignored.
  virtual void ReadProConfig() {}
  // RunBatchFile, then row 1 made current, the first recent batch file selected and "&Edit"
  // of the active batch enabled.
  virtual void LoadBatchFile(const std::string& path);
  // OpenFolderWithDialUp: points a panel at a folder; an empty folder leaves the panel as it is.
  virtual void OpenFolder(const std::string& folder, bool targetPanel);
  virtual void ShowMainWindow() {}
  // The unattended run's window: the "Synchronize" page, "Save Settings on Exit" and "Expand
  // Options" off, the option panes collapsed.
  virtual void PrepareUnattendedWindow() {}
  // Placement 1 and the countdown went on: the window parked, its task-bar button hidden, the
  // tray icon on.
  virtual void ParkInTray() {}
  // The countdown was stopped: the window's state normal, a parked window back at HomeLeft,
  // the application restored.
  virtual void RestoreWindow() {}
  // The last step: a panel at a drive root selects its first entry; both file lists rebuilt.
  // By default the context's RefreshFileListings.
  virtual void RefreshPanels(engine::SyncContext& sync);
  // Asked once everything is loaded, before the countdown: a text saying why the unattended run
  // must not start (no usable folder pair, one folder inside the other), or empty.
  [[nodiscard]] virtual std::string CheckBeforeRun() { return {}; }
  // The countdown notice; without one the count is not shown and the run goes on at once.
  [[nodiscard]] virtual CountdownNotice* Countdown() { return nullptr; }
};

enum class StartEnding {
  Interactive,       // no unattended run: the program is there for the user
  EndProgram,        // the unattended run is over: end at once, settings not saved
  StayRunning,       // "-S" armed the schedule or "-R" switched the monitor on
  StoppedDuringRun,  // Stop was pressed during the unattended run: the program stays open
  CountdownStopped,  // "&Stop" on the countdown: no run, the program stays open
  ExitNow,           // "E&xit" on the countdown: end at once
  Failed,            // a switch value was no number: shown, the start stopped there
  Refused,           // CheckBeforeRun refused the run: nothing ran, the reason not yet shown
};

struct StartResult {
  StartEnding Ending = StartEnding::Interactive;
  // The message of a Failed or Refused start.
  std::string Failure;
  // The unattended run took place.
  bool Ran = false;
};

// The automatic start, run once. A failure is shown through the host as it arises.
StartResult AutoStart(AutomationContext& automation, const StartPlan& plan, StartServices& services);

}  // namespace halvoren::automation
