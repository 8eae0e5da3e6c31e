#include "console/console_start.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "automation/auto_start.h"
#include "automation/automation_context.h"
#include "console/console_countdown.h"
#include "connections/dial_up.h"
#include "console/console_host.h"
#include "engine/context.h"
#include "platform/stop_signal.h"
#include "program/program_start.h"
#include "program/start_frontend.h"

namespace halvoren::console {

namespace {

// Questions have their unattended answer; only the stop question is ever asked here (Ctrl-C or
// SIGTERM is a confirmed stop), and printing it would ask the user something nobody answers.
class UnattendedHost final : public ConsoleHost {
 public:
  // The automatic runs whose Stop a signal presses.
  void PressStopOn(automation::AutomationContext& automation) { automation_ = &automation; }

  // The dial-up connection whose watch runs while events are handled, at most every half second:
  // the window's tick runs it, and a console run would otherwise not.
  void WatchConnectionOf(connections::DialUp& dialUp) { dialUp_ = &dialUp; }
  void ProcessEvents() override {
    ConsoleHost::ProcessEvents();
    const auto now = std::chrono::steady_clock::now();
    if (dialUp_ != nullptr && now - lastWatch_ >= std::chrono::milliseconds(500)) {
      lastWatch_ = now;
      dialUp_->ConnectionWatch();
    }
  }

  int ShowMessage(const std::string& text, engine::BoxKind kind, engine::Buttons buttons, int unattended) override {
    if (buttons == engine::Buttons::YesNo || buttons == engine::Buttons::YesNoCancel) return unattended;
    return ConsoleHost::ShowMessage(text, kind, buttons, unattended);
  }

 protected:
  void StopPressed() override {
    if (automation_ != nullptr) automation::PressStop(*automation_);
  }

 private:
  automation::AutomationContext* automation_ = nullptr;
  connections::DialUp* dialUp_ = nullptr;
  std::chrono::steady_clock::time_point lastWatch_{};
};

// The console: questions take their unattended answer, the countdown counts on standard error,
// and a program kept on by "-S" or "-R" waits for its timers until Ctrl-C or SIGTERM.
class ConsoleFrontend final : public program::StartFrontend {
 public:
  explicit ConsoleFrontend(NoWindow why) : why_(why) {}

  [[nodiscard]] bool Windowed() const override { return false; }
  [[nodiscard]] engine::Host& Host() override { return host_; }
  [[nodiscard]] std::string WhyNoWindow() const override {
    switch (why_) {
      case NoWindow::NoDisplay: return "no display";
      case NoWindow::DisplayUnreachable: return "the display cannot be reached";
      case NoWindow::WindowNotLoaded: return "the window cannot be loaded";
    }
    return "no display";
  }

  void Attach(const program::StartParts& parts) override {
    parts_ = &parts;
    platform::InstallStopSignalHandlers();
    host_.PressStopOn(parts.Automation);
    connections::DialUp& dialUp = parts.DialUp;
    host_.WatchConnectionOf(dialUp);
    // The dial-up log has no window here: its lines go to standard error as they come.
    dialUp.OnLogLine = [this](const std::string& line) {
      host_.EndStatusLine();
      std::fprintf(stderr, "Dial-up: %s\n", line.c_str());
    };
    host_.ShowProgressOf(parts.Context.State, parts.Context.Counters);
  }

  [[nodiscard]] int Run(const std::function<std::optional<int>()>& autoStart) override {
    const std::optional<int> status = autoStart();
    if (status) return *status;
    StayRunning();
    return program::kExitStopped;
  }

  void BeforeSummary() override { host_.EndStatusLine(); }

  [[nodiscard]] automation::CountdownNotice* Countdown() override { return &countdown_; }
  // A watched folder gone or back is told on standard error; no box waits for an answer.
  [[nodiscard]] bool ShowNotice(const std::string& text) override {
    program::PrintStartMessage(text);
    return true;
  }

 private:
  void StayRunning() {
    const automation::StartPlan& plan = parts_->Plan;
    automation::AutomationContext& automation = parts_->Automation;
    std::string what;
    if (!plan.ScheduleArgument.empty()) what = "synchronising every " + automation.Schedule.RunSyncEveryMin + " minute(s)";
    if (plan.MonitorAfterRun) {
      // The threads set their watches in a moment; only a watch that is set is announced.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (automation.Watch.Watching() < automation.Watch.Folders().size() &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      for (const std::string& folder : automation.Watch.Folders()) {
        if (!what.empty()) what += "; ";
        what += "watching " + folder;
      }
      if (automation.Watch.Watching() < automation.Watch.Folders().size()) {
        what += " (not watched at the moment; looked for every few seconds)";
      }
    }
    program::PrintStartMessage("staying on, " + what + "; Ctrl-C or SIGTERM ends it");
    automation.Timers.RunLoop([] { return platform::StopSignalled(); });
    host_.EndStatusLine();
    std::fputs("Stopped.\n", stderr);
  }

  NoWindow why_;
  UnattendedHost host_;
  ConsoleCountdown countdown_;
  const program::StartParts* parts_ = nullptr;
};

}  // namespace

int ConsoleStart(const automation::CommandLine& line, NoWindow why, const program::StartAids& aids) {
  ConsoleFrontend console(why);
  return program::ProgramStart(line, console, aids);
}

}  // namespace halvoren::console
