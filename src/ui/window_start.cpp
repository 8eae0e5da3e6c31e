#include "ui/window_start.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <cstdlib>
#include <string>

#include "program/program_start.h"
#include "automation/auto_start.h"
#include "automation/automation_context.h"
#include "automation/monitor.h"
#include "automation/schedule.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "engine/scoped_value.h"
#include "engine/unmatched.h"
#include "platform/program_folder.h"
#include "platform/stop_signal.h"
#include "settings/batch_file.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "ui/dialog_calls.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/countdown_notice.h"
#include "ui/dialogs/password_forms.h"
#include "ui/main_sync_form.h"
#include "ui/panels/folder_panels.h"
#include "ui/panels/panel_screenshots.h"
#include "ui/pages.h"
#include "ui/tray/tray_icon.h"
#include "ui/widgets.h"

namespace halvoren::ui {

namespace {

// A test aid: HALVOREN_SCREENSHOTS=DIR writes a picture of every page and pane, and one taken
// during a run, then ends the program.
void TakeScreenshots(TMainSyncForm& form, TQtHost& host, const QString& folder) {
  QDir().mkpath(folder);
  auto grab = [&](const QString& name) {
    QApplication::processEvents();
    form.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
  };
  const char* pageNames[] = {"page-folder-selection", "page-synchronize", "page-build-batch-lists"};
  for (int page = 0; page < 3; ++page) {
    form.SetTabs1AndMenus(page);
    grab(QString::fromLatin1(pageNames[page]));
  }
  TakePanelScreenshots(form, folder, false);
  form.SetTabs1AndMenus(1);
  form.ShowOptionsButtonClick(true);
  const char* paneNames[] = {"pane-file-options", "pane-compression", "pane-reporting",
                             "pane-run-batch-lists", "pane-dial-up", "pane-pro-options"};
  for (int pane = 0; pane < 6; ++pane) {
    form.SetTabs2AndMenus(pane);
    grab(QString::fromLatin1(paneNames[pane]));
  }
  form.SetTabs2AndMenus(0);
  bool taken = false;
  bool longName = false;
  host.DuringRun = [&] {
    form.Repaint(engine::Changed::Counters);
    // A file whose name is too long for its label, while it is copied.
    const QLabel* name = form.Panes().Synchronize->CurrentFileName;
    if (!longName && !name->toolTip().isEmpty()) {
      longName = true;
      grab(QStringLiteral("run-long-file-name"));
    }
    if (taken) return;
    taken = true;
    grab(QStringLiteral("run-in-progress"));
  };
  form.SyncButtonClick();
  grab(QStringLiteral("run-done"));
  // The same folders into an archive: the red label says what the archive is being given.
  bool zipTaken = false;
  host.DuringRun = [&] {
    form.Repaint(engine::Changed::Counters);
    const QLabel* label = form.Panes().Synchronize->CompressionMessage;
    if (zipTaken || !label->isVisible()) return;
    zipTaken = true;
    grab(QStringLiteral("run-zip-in-progress"));
  };
  form.Panes().Compression->UseCompression->click();
  form.SyncButtonClick();
  host.DuringRun = nullptr;
  form.Panes().Compression->UseCompression->click();
  // The red list of the archive just written, while the panels still show the run's folders (a
  // batch list loaded below points them elsewhere).
  TakePanelScreenshots(form, folder, true);

  // The batch pages with a list loaded, when the pictures' program folder holds one.
  engine::SyncContext& context = form.Context();
  const std::string list = context.ProgramFolder + "Samples.SNC";
  if (QFileInfo(QString::fromStdString(list)).isFile()) {
    (void)settings::OpenBatchFileCommand(context, form.Settings(), settings::BatchSender::BuildOpen, list);
    (void)settings::OpenBatchFileCommand(context, form.Settings(), settings::BatchSender::PaneOpen, list);
    form.Repaint(engine::Changed::Everything);
    form.SetTabs2AndMenus(3);
    grab(QStringLiteral("pane-run-batch-lists-loaded"));
    form.SetTabs1AndMenus(2);
    grab(QStringLiteral("page-build-batch-lists-loaded"));
  }
  // The tray icon's menu and its tip, as the desktop shows them.
  if (TTrayIcon* tray = form.Tray(); tray != nullptr) {
    QMenu* menu = tray->Menu();
    menu->popup(form.geometry().center());
    QApplication::processEvents();
    menu->grab().save(folder + QStringLiteral("/tray-menu.png"));
    menu->hide();
    QToolTip::showText(form.geometry().center(),
                       QString::fromStdString(automation::TrayTipText(30 * 60000, false)), &form);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->inherits("QTipLabel") && widget->isVisible()) widget->grab().save(folder + QStringLiteral("/tray-tip.png"));
    }
    QToolTip::hideText();
  }
}

int ScreenWidth() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().width() : 0;
}

}  // namespace

int ParkedLeft(int screenWidth) { return screenWidth + 500; }

void ApplyLoadedSchedule(automation::AutomationContext& automation, const settings::SettingsState& settings) {
  // The seconds and the minutes first, so that each box's handler sees its number.
  automation.Schedule.PoleSecs = settings.PoleSecs;
  automation::SetPoleEvery(automation, settings.PoleEvery);
  automation.Schedule.RunSyncEveryMin = settings.RunSyncEveryMin;
  automation::SetRunSyncSched(automation, settings.RunSyncSched);
}

void ApplyMonitorAtStart(automation::AutomationContext& automation, settings::SettingsState& settings) {
  if (settings.MonitorAtStart) automation::SetMonitor(automation, true);
  settings.MonitorAtStart = false;
  automation.Queue.SetRunningRow(-1);
}

bool SplitRecentFolder(const std::string& caption, std::string& source, std::string& target) {
  static const std::string kBetween = " >> ";
  const std::size_t at = caption.find(kBetween);
  if (at == std::string::npos) return false;
  source = caption.substr(0, at);
  target = caption.substr(at + kBetween.size());
  return !source.empty() && !target.empty();
}

WindowFrontend::WindowFrontend(int& argc, char** argv) : argc_(argc), argv_(argv) {}

WindowFrontend::~WindowFrontend() {
  host_.SetForm(nullptr);
  panelsRegistration_.reset();
  form_.reset();
}

void WindowFrontend::EmptyTempFolder() {
  // The archive layer's leftovers of an earlier run go; nothing of it is shown or counted.
  engine::SyncContext& context = parts_->Context;
  const engine::SilentMessages silent(context);
  {
    const engine::ScopedValue<bool> active(context.State.OperationActive, true);
    (void)engine::DeleteFolderContents(context, platform::TempFolder());
  }
  context.Reports.ClearReport();
}

void WindowFrontend::Park() {
  parked_ = true;
  form_->move(ParkedLeft(ScreenWidth()), form_->y());
}

void WindowFrontend::Unpark(bool show) {
  if (parked_) form_->move(parts_->Settings.HomeLeft, form_->y());
  parked_ = false;
  if (show) form_->showNormal();
}

void WindowFrontend::Attach(const program::StartParts& parts) {
  parts_ = &parts;
  app_ = std::make_unique<QApplication>(argc_, argv_);
  QApplication::setApplicationName(QStringLiteral("Halvoren"));
  platform::InstallStopSignalHandlers();
  engine::SyncContext& context = parts.Context;
  settings::SettingsState& settings = parts.Settings;
  const automation::StartPlan& plan = parts.Plan;

  context.QuietLevel = 1;
  settings::ReadProConfig(context, settings, parts.Fs, parts.DefaultConfig, parts.DefaultConfig);
  EmptyTempFolder();
  ApplyLoadedSchedule(parts.Automation, settings);
  form_ = std::make_unique<TMainSyncForm>(context, settings, parts.Fs, parts.DefaultConfig);
  host_.SetForm(form_.get());
  form_->SetAutomation(&parts.Automation);
  form_->SetZip(&parts.Zip);
  form_->SetDialUp(&parts.DialUp, &parts.DialUpService, &parts.Shares);
  panelsRegistration_ =
      std::make_unique<engine::Registration<engine::PanelRefresher>>(context.Panels, form_->FolderPanels());
  form_->SetStatusObserver(statusObserver_);
  settings.ScreenWidth = ScreenWidth();
  form_->move(settings.MainLeft, settings.MainTop);
  if (plan.ParkedFromStart()) Park();
  ApplyMonitorAtStart(parts.Automation, settings);
  // A window started for the tray is the administrator's: it is shown and closed only with
  // the administrative password.
  if (plan.TrayFromStart()) {
    form_->AccessGuard = [this] {
      return AskAdminAccess(form_.get(), parts_->Settings.AdminPassword, parts_->Settings.MasterPassword);
    };
  }
  form_->Tray()->Unpark = [this] { Unpark(); };
  form_->Tray()->TipShown = [this](const std::string& tip) {
    if (statusObserver_ != nullptr) statusObserver_->TrayTipShown(tip);
  };
  // Without a notification area the window is not parked where nobody can reach it: it stays
  // minimised on the task bar.
  if (plan.TrayFromStart() && !form_->Tray()->SwitchOn()) Unpark(false);
  context.QuietLevel = 0;
  context.StatusMsg("Ready");

  countdown_ = std::make_unique<CountdownNoticeWindow>(form_.get());
}

void WindowFrontend::FolderOpened(bool targetPanel) {
  // A monitor switched on at start-up watches the folder the start points the panel at.
  if (!targetPanel) automation::MonitorFollowSourcePanel(parts_->Automation);
  form_->Repaint(engine::Changed::Everything);
}

void WindowFrontend::ShowMainWindow() {
  if (!parked_) form_->showNormal();
}

void WindowFrontend::PrepareUnattendedWindow() { form_->PrepareUnattendedRun(); }

void WindowFrontend::ParkInTray() {
  // With the icon the window has no place on the desktop until "Show"; without it, it waits
  // minimised on the task bar.
  if (form_->Tray()->SwitchOn()) {
    Park();
    form_->hide();
    return;
  }
  Unpark(false);
  form_->showMinimized();
}

void WindowFrontend::RestoreWindow() { Unpark(); }

void WindowFrontend::RefreshPanels(engine::SyncContext&) {
  form_->RefreshFileListings();
  form_->Repaint(engine::Changed::Everything);
}

// A configuration loaded by "-C" sets the schedule as the start's configuration did.
void WindowFrontend::ConfigFileLoaded() { ApplyLoadedSchedule(parts_->Automation, parts_->Settings); }

int WindowFrontend::Run(const std::function<std::optional<int>()>& autoStart) {
  const automation::StartPlan& plan = parts_->Plan;
  engine::SyncContext& context = parts_->Context;
  // No run can be started before the automatic start has pointed the panels: a press during
  // the splash would run on folders the window does not hold yet.
  form_->EnableMainControls(false);
  const auto releaseRunCommands = [this, &context] {
    if (!form_->Locked() || context.State.RunActive || context.BusyCount > 0) return;
    form_->EnableMainControls(true);
    form_->Repaint(engine::Changed::Everything);
  };
  // Panels the start gives no folder open on the folder the program was started in, as a file
  // manager does; folders of the command line take their place at the automatic start.
  for (const engine::Side side : {engine::Side::Source, engine::Side::Target}) {
    const std::string& folder = side == engine::Side::Source ? context.SourcePanel.Folder : context.TargetPanel.Folder;
    if (folder.empty()) (void)form_->FolderPanels().MoveFolderBox(side, QDir::currentPath().toStdString());
  }
  form_->Repaint(engine::Changed::Everything);
  if (plan.Unattended && plan.Min && !plan.HiddenStart) {
    // Minimised with the tray icon on, the window hides and only the icon shows.
    form_->showMinimized();
  } else {
    form_->show();
  }

  std::optional<int> ending;
  bool stoppedRun = false;
  // The about window is the splash of a window on the screen; its timer starts the automatic
  // start, about two seconds after start with the splash and one without.
  TAboutBox* about = AboutWindow(form_.get());
  QObject::connect(about, &TAboutBox::ShownChanged, form_.get(), [&context](bool shown) {
    context.QuietLevel = shown ? 1 : 0;
  });
  const QString shots = QString::fromLocal8Bit(qgetenv("HALVOREN_SCREENSHOTS"));
  QObject::connect(about, &TAboutBox::AutoStartDue, form_.get(), [&] {
    if (!shots.isEmpty()) {
      // The pictures are taken of an interactive start, its folders pointed at.
      if (plan.Unattended) {
        ending = program::kExitNotStarted;
        QApplication::exit(*ending);
        return;
      }
      (void)autoStart();
      releaseRunCommands();
      TakeScreenshots(*form_, host_, shots);
      // Nothing of the pictures' run is kept as the user's settings.
      parts_->Settings.SaveSettingsOnExit = false;
      form_->close();
      return;
    }
    ending = autoStart();
    stoppedRun = context.State.RunStopped;
    if (ending) {
      QApplication::exit(*ending);
      return;
    }
    releaseRunCommands();
  });
  about->StartCountdown(!parked_ && shots.isEmpty());

  // Ctrl-C or SIGTERM while no run is going on closes the window (a run sees it at its next
  // event pump and stops first).
  QTimer signalWatch;
  signalWatch.setInterval(100);
  QObject::connect(&signalWatch, &QTimer::timeout, form_.get(), [&] {
    if (!platform::StopSignalled() || context.State.RunActive || context.BusyCount > 0) return;
    signalWatch.stop();
    parts_->Settings.SaveSettingsOnExit = false;
    if (!ending) ending = program::kExitStopped;
    form_->CloseWithoutQuestions();
    QApplication::exit(*ending);
  });
  signalWatch.start();

  // The program's own timers (the queue of monitored and scheduled runs, the schedule) run from
  // the window's loop.
  QTimer automationTimers;
  automationTimers.setInterval(100);
  QObject::connect(&automationTimers, &QTimer::timeout, form_.get(), [this] {
    parts_->Automation.Timers.RunDue();
    form_->RepaintAutomationLists();
    form_->Tray()->Repaint();
  });
  automationTimers.start();

  int status = QApplication::exec();
  host_.SetForm(nullptr);
  if (ending) return *ending;
  // A stopped unattended run left the program open; closing it still says the run was stopped.
  if (plan.Unattended && stoppedRun) return program::kExitStopped;
  return status;
}

}  // namespace halvoren::ui
