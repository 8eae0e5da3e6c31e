// The main window's side of the report window: the "Display &Reports" button and the
// "&Display Reporting Form" menu item as one toggle, the right clicks on the status line and the
// two counters that open it on their page, Shift+V on "Use &Log File", "Use Report &Form"
// hiding it, "Manually Delete From List" showing the UnMatched page, and the window's place and
// size kept with the settings.
#pragma once

#include <QObject>
#include <string>

#include "engine/host.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace halvoren::engine {
class SyncContext;
}
namespace halvoren::platform {
class FileSystem;
}
namespace halvoren::settings {
struct SettingsState;
}

namespace halvoren::ui {

class TReportForm;

class TReportToggle final : public QObject {
  Q_OBJECT
 public:
  // The controls of the main window it follows; all outlive it.
  struct Controls {
    QWidget* MainWindow = nullptr;
    QPushButton* DisplayButton = nullptr;
    QAction* MenuItem = nullptr;
    QLabel* StatusPanel = nullptr;
    QLabel* TotFilesAdded = nullptr;
    QLabel* TotFilesUpdated = nullptr;
    QCheckBox* UseLogFileCheck = nullptr;
  };
  // Reads the window's stored place from the default configuration file.
  TReportToggle(engine::SyncContext& context, settings::SettingsState& settings, platform::FileSystem& fs,
                const std::string& defaultConfigFile, const Controls& controls);
  ~TReportToggle() override;

  [[nodiscard]] TReportForm& Window() const { return *window_; }

  // The button and the menu item: shows the window when it is hidden, hides it otherwise.
  void Toggle();
  // Shows the window on `category` (through the toggle when it is hidden).
  void ShowPage(int category);
  // "Manually Delete From List": the UnMatched page with every line selected.
  void ShowUnmatchedToDelete();
  // The main window was shown again from the data: a switch of "Use Report &Form" hides the
  // report window; the pages' counts and totals follow with the run's counters.
  void Repainted(engine::Changed what);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RepaintToggle();
  void Place();
  void KeepPlace();

  engine::SyncContext& context_;
  settings::SettingsState& settings_;
  Controls controls_;
  TReportForm* window_ = nullptr;
  bool useReportForm_ = true;
  // V went down with Shift held on "Use &Log File"; its release shows the window.
  bool shiftedV_ = false;
};

}  // namespace halvoren::ui
