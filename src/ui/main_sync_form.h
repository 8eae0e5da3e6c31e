// The main window: the main pages and their tabs, the option panes and their tabs, the message
// bar, the menus, and the window-wide operations the rest of the program calls. It shows the
// engine's plain data and edits it through the option entries; it keeps no copy of an option.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/host.h"
#include "ui/pages.h"
#include "ui/status_observer.h"

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QFrame;

namespace halvoren::automation {
class AutomationContext;
}
namespace halvoren::compression {
class ZipComponent;
}
namespace halvoren::connections {
class DialUp;
class DialUpService;
class ShareService;
}
namespace halvoren::engine {
class SyncContext;
}
namespace halvoren::platform {
class FileSystem;
}
namespace halvoren::settings {
struct SettingsState;
enum class ControlId : int;
}

namespace halvoren::ui {

class TOptionBinding;
class TReportToggle;
class TBatchCommands;
class TTrayIcon;
class TDialUpCommands;
class TFolderPanels;

class TMainSyncForm : public QMainWindow {
  Q_OBJECT
 public:
  TMainSyncForm(engine::SyncContext& context, settings::SettingsState& settings, platform::FileSystem& fs,
                std::string defaultConfigFile, QWidget* parent = nullptr);
  ~TMainSyncForm() override;

  engine::SyncContext& Context() { return context_; }
  settings::SettingsState& Settings() { return settings_; }

  // The window-wide operations.
  void StatusMsg(const std::string& text);
  void SetCursor(bool busy);
  void StartTimingEvent();
  void StopTimingEvent();
  // The run lock: false before an operation that must not be disturbed, true after it.
  void EnableMainControls(bool enabled);
  // Enables the controls as the enabling rule says for the data and the run lock as they are.
  void ApplyControlStates();
  // Whether the rule has that control enabled now.
  [[nodiscard]] bool ControlEnabled(settings::ControlId control) const;
  void SetTabs1AndMenus(int page);
  void SetTabs2AndMenus(int pane);
  // The expanded or collapsed display; `toggle` for the Options button and "&Expand Options".
  void ShowOptionsButtonClick(bool toggle);
  void SwapSourceAndTarget();
  // The Exit command: during an operation it asks the stop question first.
  void ExitCommand();
  // The Synchronize command with the window's originator.
  void SyncButtonClick();
  void PreReportButtonClick();
  // The Stop command; with an automatic start it also counts the press (the unattended run
  // stays open after a stopped run).
  void StopButtonClick();
  // The automatic runs the window shows; with them comes the tray icon (off until switched on).
  void SetAutomation(automation::AutomationContext* automation);
  [[nodiscard]] TTrayIcon* Tray() const { return tray_; }
  // The next restore of the minimised window was allowed already (the tray's "Show").
  void GrantRestore() { restoreGranted_ = true; }
  // The title of a window not minimised: the program and its version.
  void ShowDefaultTitle();
  // The queue of pending runs ("Que") and the watched folders, shown as they are now.
  void RepaintAutomationLists();
  [[nodiscard]] automation::AutomationContext* Automation() const { return automation_; }
  // The archive layer, for "Change Password"; unset, the command does nothing.
  void SetZip(compression::ZipComponent* zip);
  // The dial-up controller behind the "Dial-Up Service" pane and the share service of the
  // network drive dialogs; unset, their commands do nothing.
  void SetDialUp(connections::DialUp* dialUp, connections::DialUpService* service,
                 connections::ShareService* shares = nullptr);
  // For "Map Network Drive" and "Disconnect Network Drive" (ui::MapNetworkDrive and
  // ui::DisconnectNetworkDrive); null while unset.
  [[nodiscard]] connections::ShareService* Shares() const { return shares_; }
  // Told every status text as the status line shows it; unset, nobody is.
  void SetStatusObserver(StatusObserver* observer) { statusObserver_ = observer; }
  // Asked before the window is closed by Exit or its frame, and before a minimised window is
  // shown again: false keeps it as it is. Unset, nothing is asked.
  std::function<bool()> AccessGuard;
  // Closes the window without the stop question or the access guard (Ctrl-C, SIGTERM).
  void CloseWithoutQuestions();
  // The unattended run's window: the "Synchronize" page, "Save Settings On Exit" and "Expand
  // Options" off, the option panes collapsed.
  void PrepareUnattendedRun();
  // "Change Password" of the archive password, "Save Password" and "Set Administrative Password".
  void ChangeArchivePassword();
  void SaveArchivePassword();
  void SetAdministrativePassword();
  // Chooses recent folder item `n` (1 to 4): the source panel moves to the caption's folder
  // before " >> ", then the target panel to the one after it; a folder that is missing stops
  // there, silently.
  void ChooseRecentFolder(int n);
  // The lines of Custom1.TXT as read when the window was last shown (empty without the file).
  [[nodiscard]] const std::vector<std::string>& CustomLines() const { return customLines_; }
  // Relists the panels (RefreshFileListings).
  void RefreshFileListings();

  // Repaints the controls from the data, with their signals blocked.
  void Repaint(engine::Changed what);
  // The host's part.
  void ShowStatusText(const std::string& text);
  // The Stop button enabled exactly while an operation runs.
  // An operation is under way that Stop (and Escape, and Exit's question) can end.
  [[nodiscard]] bool StopAvailable() const;
  void RepaintStopButton();
  void LockForRun(bool locked);
  // The busy cursor over the window; the message bar's buttons and the tabs keep the arrow.
  void ShowBusyCursor(bool busy);
  // The folder panel the pointer last concerned: 1 source, 2 target.
  [[nodiscard]] int CurrentPanel() const { return currentPanel_; }
  [[nodiscard]] bool Locked() const { return locked_; }
  // The help context of the page or pane chosen last (0 at start): F1 opens its help page.
  [[nodiscard]] int HelpContext() const { return helpContext_; }

  // The window's two heights on its screen: those of the bands, but never more than the screen
  // holds, and with the room of a scroll bar when the screen is narrower than the window.
  [[nodiscard]] int CollapsedHeight() const { return FittedSize(false).height(); }
  [[nodiscard]] int ExpandedHeight() const { return FittedSize(true).height(); }
  // The width the bands ask for.
  [[nodiscard]] int WindowWidth() const { return windowWidth_; }
  // Where an expanded window of `height` with its top at `top` goes on a screen of
  // `screenHeight`: moved up when its bottom would leave the screen, never above the top.
  [[nodiscard]] static int FittedTop(int top, int height, int screenHeight);

  // The two folder panels at work (their listings and commands).
  [[nodiscard]] TFolderPanels& FolderPanels() const { return *folderPanels_; }

  // The pages and option panes with their controls.
  [[nodiscard]] const TWindowPanes& Panes() const { return panes_; }
  // The menu item of that control name, or null.
  [[nodiscard]] QAction* MenuItem(const char* name) const;
  // The report window with its toggle, right clicks and place.
  [[nodiscard]] TReportToggle& Reports() const { return *reportToggle_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape, and Enter that no control took, press the Stop button: it is the window's cancel
  // and default button.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Tool tips and hints, the busy cursor, the compression box's right click, and the menu
  // shortcuts taken before a text field's own key bindings.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildBands();
  void BuildMenus();
  void WireCommands();
  void ComputeSizes();
  void ApplyDisplayState();
  void ElapsedTick();
  void RepaintProgress();
  void TakeAutomationState();
  // The texts shown in the include and exclude boxes become their selected history entries, so
  // that what is saved shows again at the next start.
  void TakeHistoryTexts();
  // The window's place as the user left it, for the next save; a parked, minimised or hidden
  // window keeps the place it had.
  void TakeWindowPlace();
  void RepaintRunCommand();
  void MainTabChanging(int page);
  void ReadCustomItems();
  void RepaintMenus();
  [[nodiscard]] bool MayClose();
  void CloseWhenRunEnds();
  void CloseAfterRun();
  void WireCursorsAndHints();
  // The pointer moved over a control that shows the busy state, at `globalX` on the screen.
  void CheckCursor(int globalX);
  void ShowHint(QWidget* widget);
  void ShowRunTabs(bool run);
  [[nodiscard]] QSize FittedSize(bool expanded) const;

  engine::SyncContext& context_;
  settings::SettingsState& settings_;
  platform::FileSystem& fs_;
  std::string defaultConfigFile_;
  TOptionBinding* binding_ = nullptr;
  TReportToggle* reportToggle_ = nullptr;
  TBatchCommands* batch_ = nullptr;
  TTrayIcon* tray_ = nullptr;
  bool restoreGranted_ = false;
  TDialUpCommands* dialUpCommands_ = nullptr;
  connections::ShareService* shares_ = nullptr;
  TFolderPanels* folderPanels_ = nullptr;
  TWindowPanes panes_;

  QStackedWidget* notebook1_ = nullptr;
  QTabBar* tabSet1_ = nullptr;
  QFrame* separator_ = nullptr;
  QStackedWidget* notebook2_ = nullptr;
  QTabBar* tabSet2_ = nullptr;
  QFrame* msgPanel_ = nullptr;
  QLabel* statusPanel_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* showOptionsButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;

  int collapsedHeight_ = 0;
  int expandedHeight_ = 0;
  int windowWidth_ = 0;
  bool locked_ = false;
  int helpContext_ = 0;
  int currentPanel_ = 1;
  // The widget whose hint the status line shows, and the main page chosen before a run took
  // the "Build Batch Lists" tab away (-1: not taken).
  QPointer<QWidget> hinted_;
  int pageBeforeRun_ = -1;
  bool closeAfterRun_ = false;
  bool closing_ = false;
  bool closeUnasked_ = false;
  automation::AutomationContext* automation_ = nullptr;
  // The menu items by their control names, as the menus were built.
  std::map<std::string, QAction*, std::less<>> menuItems_;
  compression::ZipComponent* zip_ = nullptr;
  StatusObserver* statusObserver_ = nullptr;
  std::vector<std::string> customLines_;
  QElapsedTimer statusPainted_;
  QTimer elapsedTimer_;
  qint64 elapsedStart_ = 0;
};

}  // namespace halvoren::ui
