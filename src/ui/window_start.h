// The start of Halvoren32 with a window: the main window's start-up sequence, the about window
// as the splash whose timer starts the automatic start, and the unattended run shown in the
// window (parked off the screen for "-X", minimised for "MIN").
#pragma once

#include <memory>
#include <string>

#include "engine/context.h"
#include "program/start_frontend.h"
#include "automation/countdown.h"
#include "ui/qt_host.h"
#include "ui/status_observer.h"

class QApplication;
class QWidget;

namespace halvoren::automation {
class AutomationContext;
}
namespace halvoren::settings {
struct SettingsState;
}

namespace halvoren::ui {

class TMainSyncForm;

// The left edge of a parked window: the screen's width plus 500.
[[nodiscard]] int ParkedLeft(int screenWidth);

// The schedule's boxes and numbers as a configuration load left them: each box checked runs its
// handler, which arms the schedule (or shows the range message unless QuietLevel is 1).
void ApplyLoadedSchedule(automation::AutomationContext& automation, const settings::SettingsState& settings);

// A configuration saved with the monitor on asks the start to switch it on once: the box checked
// (its click handler watching the source), the request cleared, no queued row running.
void ApplyMonitorAtStart(automation::AutomationContext& automation, settings::SettingsState& settings);

// "Source >> Target" of a recent-folder item split into its two folders; false when the
// caption holds no " >> " or either side is empty.
[[nodiscard]] bool SplitRecentFolder(const std::string& caption, std::string& source, std::string& target);

class WindowFrontend final : public program::StartFrontend {
 public:
  WindowFrontend(int& argc, char** argv);
  ~WindowFrontend() override;

  [[nodiscard]] bool Windowed() const override { return true; }
  [[nodiscard]] engine::Host& Host() override { return host_; }
  void Attach(const program::StartParts& parts) override;
  [[nodiscard]] int Run(const std::function<std::optional<int>()>& autoStart) override;

  [[nodiscard]] automation::CountdownNotice* Countdown() override { return countdown_.get(); }
  void FolderOpened(bool targetPanel) override;
  void ShowMainWindow() override;
  void PrepareUnattendedWindow() override;
  void ParkInTray() override;
  void RestoreWindow() override;
  void RefreshPanels(engine::SyncContext& context) override;
  void ConfigFileLoaded() override;

  // Follows the main window's status line from its first text on; `observer` outlives the start.
  void ObserveStatus(StatusObserver& observer) { statusObserver_ = &observer; }

 private:
  void EmptyTempFolder();
  void Park();
  // Back at the home position; shown in the normal state unless `show` is false.
  void Unpark(bool show = true);

  int& argc_;
  char** argv_;
  TQtHost host_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<TMainSyncForm> form_;
  // The window's panels are the ones option changes and run ends list again.
  std::unique_ptr<engine::Registration<engine::PanelRefresher>> panelsRegistration_;
  std::unique_ptr<automation::CountdownNotice> countdown_;
  const program::StartParts* parts_ = nullptr;
  StatusObserver* statusObserver_ = nullptr;
  bool parked_ = false;
};

}  // namespace halvoren::ui
