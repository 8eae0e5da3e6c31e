/*
 * Puts an icon with a menu in the notification area and passes its commands to the main window and
 * the automation. The constructor builds only the menu; SwitchOn creates the icon, and until it
 * succeeds icon_ is null and Repaint does nothing. Tray.IconOn decides whether a minimised window
 * is hidden or stays on the task bar. The tip is kept in Tray.Tip, and Repaint copies it to the
 * icon.
 */
#include "ui/tray/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include "automation/automation_context.h"
#include "automation/schedule.h"
#include "automation/scheduler.h"
#include "engine/context.h"
#include "ui/main_sync_form.h"

namespace halvoren::ui {

namespace {

constexpr const char* kNoTrayText =
    "This desktop has no notification area for the Halvoren icon.\n\n"
    "Halvoren keeps running minimised on the task bar instead.";

}  // namespace

TTrayIcon::TTrayIcon(TMainSyncForm& form, automation::AutomationContext& automation)
    : QObject(&form), form_(form), automation_(automation) {
  TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  // The menu is a widget, so the form is its parent; the tray icon does not take ownership of it.
  menu_ = new QMenu(&form_);
  menu_->setObjectName(QStringLiteral("TrayPopupMenu1"));
  QAction* show = menu_->addAction(QStringLiteral("Show"));
  show->setObjectName(QStringLiteral("Show1"));
  QAction* runNow = menu_->addAction(QStringLiteral("Run Now"));
  runNow->setObjectName(QStringLiteral("RunNow1"));
  menu_->addSeparator();
  QAction* exit = menu_->addAction(QStringLiteral("Exit"));
  exit->setObjectName(QStringLiteral("Exit2"));
  // Each command runs once the menu has closed, so a password prompt is not a child of it.
  connect(show, &QAction::triggered, this, [this] { QMetaObject::invokeMethod(this, &TTrayIcon::Show1Click, Qt::QueuedConnection); });
  connect(runNow, &QAction::triggered, this, &TTrayIcon::RunNow1Click);
  connect(exit, &QAction::triggered, this, [this] { QMetaObject::invokeMethod(this, &TTrayIcon::Exit2Click, Qt::QueuedConnection); });
}

TTrayIcon::~TTrayIcon() = default;

bool TTrayIcon::On() const { return automation_.Tray.IconOn; }

bool TTrayIcon::SwitchOn() {
  // A repeated call succeeds without creating a second icon.
  if (automation_.Tray.IconOn) return true;
  if (!TrayAvailable()) {
    // Later calls still return false, but the notice is not shown again.
    if (!toldNoTray_) {
      toldNoTray_ = true;
      // Not modal: an unattended run goes on while the notice waits for the user.
      auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Halvoren"), QString::fromUtf8(kNoTrayText),
                                  QMessageBox::Ok, &form_);
      box->setObjectName(QStringLiteral("NoTrayNotice"));
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setWindowModality(Qt::NonModal);
      box->show();
    }
    return false;
  }
  icon_ = new QSystemTrayIcon(form_.windowIcon(), this);
  icon_->setObjectName(QStringLiteral("TrayIcon1"));
  icon_->setContextMenu(menu_);
  automation_.Tray.IconOn = true;
  automation_.Tray.Tip = automation::kTrayTipAtRest;
  icon_->setToolTip(QString::fromStdString(automation_.Tray.Tip));
  // The first tip is reported here because Repaint would find it already on the icon and stay
  // silent.
  if (TipShown) TipShown(automation_.Tray.Tip);
  // A click on the icon itself is "Show", as a user of a tray expects.
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // Other reasons are ignored, so a right click opens only the menu.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) Show1Click();
  });
  icon_->show();
  return true;
}

void TTrayIcon::Repaint() {
  if (icon_ == nullptr) return;
  const QString tip = QString::fromStdString(automation_.Tray.Tip);
  // The window's timer calls this every 100 ms; TipShown hears only of a tip that differs from the
  // one on the icon.
  if (icon_->toolTip() == tip) return;
  icon_->setToolTip(tip);
  if (TipShown) TipShown(automation_.Tray.Tip);
}

void TTrayIcon::Show1Click() {
  // A refused guard leaves the window as it is; with no guard set, nothing is asked.
  if (form_.AccessGuard && !form_.AccessGuard()) return;
  form_.GrantRestore();
  // A parked window lies beyond the screen's right edge, so showNormal alone would leave it out of
  // sight.
  if (Unpark) {
    Unpark();
  } else {
    form_.showNormal();
  }
  form_.raise();
  form_.activateWindow();
}

void TTrayIcon::RunNow1Click() {
  // The qualified name picks the automation's free function; unqualified, it would find this
  // method.
  automation::RunNow1Click(automation_);
  form_.RepaintAutomationLists();
}

// The Exit command asks for the password itself before the window closes.
void TTrayIcon::Exit2Click() { form_.ExitCommand(); }

void TTrayIcon::FormMinimized() {
  engine::SyncContext& sync = automation_.Sync;
  if (automation_.Tray.IconOn) {
    // Only the icon stays; the schedule counts on (an interval of 0 never fires).
    form_.hide();
    // A schedule timer already started is left alone.
    if (!automation_.Timers.Started(automation::TimerId::Schedule)) automation_.Timers.Start(automation::TimerId::Schedule);
    return;
  }
  sync.State.MinimizedToTaskbar = true;
}

void TTrayIcon::FormRestored() {
  engine::SyncContext& sync = automation_.Sync;
  sync.State.MinimizedToTaskbar = false;
  form_.ShowDefaultTitle();
  // Unpark itself shows the window, so it is queued to run from the event loop and not inside this
  // call.
  if (Unpark) QMetaObject::invokeMethod(this, [this] { Unpark(); }, Qt::QueuedConnection);
}

}  // namespace halvoren::ui
