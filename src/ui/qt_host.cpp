#include "ui/qt_host.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/dialog_calls.h"
#include "platform/stop_signal.h"
#include "engine/context.h"
#include "ui/main_sync_form.h"

namespace halvoren::ui {

namespace {

using engine::Buttons;

struct ButtonAnswer {
  QMessageBox::StandardButton Button;
  int Answer;
};

std::vector<ButtonAnswer> ButtonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return {{QMessageBox::Ok, engine::kMrOk}};
    case Buttons::OkCancel: return {{QMessageBox::Ok, engine::kMrOk}, {QMessageBox::Cancel, engine::kMrCancel}};
    case Buttons::YesNo: return {{QMessageBox::Yes, engine::kMrYes}, {QMessageBox::No, engine::kMrNo}};
    case Buttons::YesCancel: return {{QMessageBox::Yes, engine::kMrYes}, {QMessageBox::Cancel, engine::kMrCancel}};
    case Buttons::YesNoCancel:
      return {{QMessageBox::Yes, engine::kMrYes}, {QMessageBox::No, engine::kMrNo},
              {QMessageBox::Cancel, engine::kMrCancel}};
    case Buttons::AbortIgnore: return {{QMessageBox::Abort, engine::kMrAbort}, {QMessageBox::Ignore, engine::kMrIgnore}};
    case Buttons::AbortRetryIgnore:
      return {{QMessageBox::Abort, engine::kMrAbort}, {QMessageBox::Retry, engine::kMrRetry},
              {QMessageBox::Ignore, engine::kMrIgnore}};
  }
  return {{QMessageBox::Ok, engine::kMrOk}};
}

QMessageBox::Icon IconOf(engine::BoxKind kind) {
  switch (kind) {
    case engine::BoxKind::Information: return QMessageBox::Information;
    case engine::BoxKind::Warning: return QMessageBox::Warning;
    case engine::BoxKind::Error: return QMessageBox::Critical;
    case engine::BoxKind::Confirmation: return QMessageBox::Question;
  }
  return QMessageBox::Information;
}

}  // namespace

TQtHost::TQtHost() {
  sincePump_.start();
  sinceProgress_.start();
}

void TQtHost::FlushProgress() {
  progressPending_ = false;
  sinceProgress_.restart();
  if (form_ != nullptr) form_->Repaint(engine::Changed::Counters);
}

void TQtHost::ProcessEvents() {
  // Ctrl-C or SIGTERM is a confirmed stop of the operation going on, asked nothing.
  if (form_ != nullptr && !signalDelivered_ && platform::StopSignalled() &&
      (form_->Context().State.RunActive || form_->Context().BusyCount > 0)) {
    signalDelivered_ = true;
    form_->Context().State.StopRequest = engine::kStopConfirmed;
  }
  if (sincePump_.isValid() && sincePump_.elapsed() < kPumpIntervalMs) return;
  if (progressPending_) FlushProgress();
  QApplication::processEvents(QEventLoop::AllEvents);
  sincePump_.restart();
  if (DuringRun && form_ != nullptr && form_->Context().State.RunActive) DuringRun();
}

int TQtHost::ShowMessage(const std::string& text, engine::BoxKind kind, engine::Buttons buttons, int unattended) {
  // A box cut the run's event pumping short; the window must be answerable while it is shown.
  const std::vector<ButtonAnswer> answers = ButtonsOf(buttons);
  QMessageBox box(IconOf(kind), QStringLiteral("Halvoren"), QString::fromLocal8Bit(text.c_str()),
                  QMessageBox::NoButton, form_);
  // The engine ends lines with a carriage return, as the boxes always did.
  box.setText(box.text().replace(QLatin1Char('\r'), QLatin1Char('\n')));
  for (const ButtonAnswer& answer : answers) box.addButton(answer.Button);
  box.setDefaultButton(answers.front().Button);
  const int clicked = box.exec();
  for (const ButtonAnswer& answer : answers) {
    if (clicked == answer.Button) return answer.Answer;
  }
  // Closed by Escape or the title bar: the box's cancel answer, else the unattended one.
  for (const ButtonAnswer& answer : answers) {
    if (answer.Answer == engine::kMrCancel || answer.Answer == engine::kMrNo) return answer.Answer;
  }
  return unattended;
}

void TQtHost::ShowStatus(const std::string& text) {
  if (form_ != nullptr) form_->ShowStatusText(text);
}

void TQtHost::Beep() { QApplication::beep(); }

void TQtHost::SetBusyCursor(bool busy) {
  // The busy cursor is the main window's, not the application's: the boxes a run asks and the
  // window's Stop, Exit, Options and tabs keep the arrow.
  if (form_ != nullptr) form_->ShowBusyCursor(busy);
  // The Stop button follows the busy count at once; the rest of the display when it is due.
  if (form_ != nullptr) form_->RepaintStopButton();
  NotifyChanged(engine::Changed::Counters);
}

void TQtHost::LockControls(bool locked) {
  if (form_ != nullptr) form_->LockForRun(locked);
}

void TQtHost::NotifyChanged(const engine::ChangeNotice& notice) {
  const engine::Changed what = notice.What;
  if (form_ == nullptr) return;
  const engine::SyncContext& context = form_->Context();
  const bool progressOnly = what == engine::Changed::Counters || what == engine::Changed::Gauges ||
                            what == engine::Changed::Report || what == engine::Changed::SourceList ||
                            what == engine::Changed::TargetList;
  if (progressOnly && (context.State.RunActive || context.BusyCount > 0) &&
      sinceProgress_.elapsed() < kProgressIntervalMs) {
    progressPending_ = true;
    return;
  }
  progressPending_ = false;
  sinceProgress_.restart();
  form_->Repaint(what);
  if (DuringRun && what == engine::Changed::Counters && form_->Context().State.RunActive) DuringRun();
}

engine::DeletionWarningResult TQtHost::ShowDeletionWarning(int count, int seconds, bool manualDeleteEnabled) {
  return ShowDeletionWarningDialog(form_, count, seconds, manualDeleteEnabled);
}

int TQtHost::ShowReplicateNotice(int& deletionDelay) {
  return ShowReplicateNoticeDialog(form_, deletionDelay) ? engine::kMrOk : engine::kMrCancel;
}

}  // namespace halvoren::ui
