// What one start of Halvoren32 shows: the console of a run without a display, or the window.
// The start itself (the checks of the command line, the program's parts, the automatic start,
// the summary and the exit status) is the same for both; ProgramStart in program_start.h runs it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace halvoren::automation {
class AutomationContext;
class CountdownNotice;
struct StartPlan;
}  // namespace halvoren::automation
namespace halvoren::compression {
class ZipComponent;
}
namespace halvoren::connections {
class DialUp;
class DialUpService;
class ShareService;
}
namespace halvoren::engine {
class Host;
class SyncContext;
}  // namespace halvoren::engine
namespace halvoren::platform {
class FileSystem;
}
namespace halvoren::settings {
struct SettingsState;
}

namespace halvoren::program {

// The program's parts, alive from Attach until Run returns.
struct StartParts {
  const automation::StartPlan& Plan;
  engine::SyncContext& Context;
  settings::SettingsState& Settings;
  automation::AutomationContext& Automation;
  compression::ZipComponent& Zip;
  platform::FileSystem& Fs;
  const std::string& DefaultConfig;
  connections::DialUp& DialUp;
  connections::DialUpService& DialUpService;
  connections::ShareService& Shares;
};

class StartFrontend {
 public:
  virtual ~StartFrontend() = default;

  // A window can be shown, so an interactive start is possible.
  [[nodiscard]] virtual bool Windowed() const = 0;
  // Without a window: why there is none, for the refusal of an interactive start.
  [[nodiscard]] virtual std::string WhyNoWindow() const { return "no display"; }
  // The engine's host; it must outlive the start.
  [[nodiscard]] virtual engine::Host& Host() = 0;
  // The parts exist and the default configuration is read: the front end builds what it shows.
  virtual void Attach(const StartParts& parts) = 0;
  // Calls `autoStart` once, when the program is ready for the automatic start. `autoStart`
  // returns the exit status when the program ends there, none when it stays running (for the
  // user at the window, or for the schedule or the monitor). Returns the exit status.
  [[nodiscard]] virtual int Run(const std::function<std::optional<int>()>& autoStart) = 0;
  // Before the summary of a run is written to standard error.
  virtual void BeforeSummary() {}

  // The steps of the automatic start as the front end shows them, each called after the
  // program's own part of the step (automation::StartServices says what each step is); the
  // defaults show nothing.

  // The countdown notice before an unattended run; none lets the run go on at once.
  [[nodiscard]] virtual automation::CountdownNotice* Countdown() = 0;
  // A panel was pointed at a folder (or left as it was, for an empty one).
  virtual void FolderOpened(bool /*targetPanel*/) {}
  virtual void ShowMainWindow() {}
  virtual void PrepareUnattendedWindow() {}
  virtual void ParkInTray() {}
  virtual void RestoreWindow() {}
  // The panels' last step; by default the context's RefreshFileListings.
  virtual void RefreshPanels(engine::SyncContext& context);
  // A "-C" configuration file was loaded.
  virtual void ConfigFileLoaded() {}
  // A monitor thread's notice; false leaves it to HandleRunError.
  [[nodiscard]] virtual bool ShowNotice(const std::string& /*text*/) { return false; }
};

}  // namespace halvoren::program
