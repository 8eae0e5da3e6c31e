// The notification-area icon of a program left running unattended: its menu ("Show", "Run Now",
// "Exit"), the tool tip that counts down to the next scheduled run, and what minimising and
// restoring the main window do with and without it. A desktop without a notification area gets
// no icon: the user is told once and the window stays minimised on the task bar, so the program
// is never lost in a tray nobody can see.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace halvoren::automation {
class AutomationContext;
}

namespace halvoren::ui {

class TMainSyncForm;

class TTrayIcon final : public QObject {
  Q_OBJECT
 public:
  TTrayIcon(TMainSyncForm& form, automation::AutomationContext& automation);
  ~TTrayIcon() override;

  // Switches the icon on, once for the program's life; false when the desktop has no
  // notification area (said once, and the window is left on the task bar).
  bool SwitchOn();
  [[nodiscard]] bool On() const;
  // The tool tip as the countdown holds it.
  void Repaint();

  // The menu's commands. "Show" and "Exit" ask for the administrative password when one is set.
  void Show1Click();
  void RunNow1Click();
  void Exit2Click();

  // The window was minimised or brought back.
  void FormMinimized();
  void FormRestored();

  // Brings a parked window back to its home position and shows it; set by the start.
  std::function<void()> Unpark;
  // Told every tip as the icon shows it; unset, nobody is.
  std::function<void(const std::string&)> TipShown;
  // Whether the desktop has a notification area; the toolkit's answer unless a test says.
  std::function<bool()> TrayAvailable;

  [[nodiscard]] QSystemTrayIcon* Icon() const { return icon_; }
  [[nodiscard]] QMenu* Menu() const { return menu_; }

 private:
  TMainSyncForm& form_;
  automation::AutomationContext& automation_;
  QSystemTrayIcon* icon_ = nullptr;
  QMenu* menu_ = nullptr;
  bool toldNoTray_ = false;
};

}  // namespace halvoren::ui
