#include "ui/qt_host.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include "ui/dialog_calls.h"
#include "platform/stop_signal.h"
#include "engine/context.h"
#include "ui/main_sync_form.h"
#include "ui/report/report_form.h"
#include "ui/report/report_page_model.h"
#include "ui/report/report_toggle.h"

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

TQtHost::TQtHost(const engine::MonotonicClock* clock) : clock_(clock) {
  pumpedAt_ = Now();
  progressAt_ = pumpedAt_;
}

TQtHost::~TQtHost() = default;

std::chrono::steady_clock::time_point TQtHost::Now() const {
  return clock_ != nullptr ? clock_->Now() : std::chrono::steady_clock::now();
}

void TQtHost::SetForm(TMainSyncForm* form) {
  form_ = form;
  if (form != nullptr) ShowReports(&form->Context().Reports);
  ShowModelsInWindow();
}

void TQtHost::ShowModelsInWindow() {
  if (form_ == nullptr) return;
  std::array<TReportPageModel*, reporting::kReportCategoryCount> models{};
  for (std::size_t i = 0; i < models.size(); ++i) models[i] = reportModels_[i].get();
  form_->Reports().Window().SetModels(models);
}

void TQtHost::ShowReports(const reporting::ReportLists* lists) {
  if (lists == reports_) return;
  reports_ = lists;
  for (int category = 0; category < reporting::kReportCategoryCount; ++category) {
    auto& model = reportModels_[static_cast<std::size_t>(category)];
    // The window's views let go of a model before it goes.
    if (form_ != nullptr && model != nullptr) form_->Reports().Window().List(category)->setModel(nullptr);
    model = lists != nullptr ? std::make_unique<TReportPageModel>(*lists, category) : nullptr;
  }
  ShowModelsInWindow();
}

TReportPageModel* TQtHost::ReportModel(int category) const {
  if (category < 0 || category >= reporting::kReportCategoryCount) return nullptr;
  return reportModels_[static_cast<std::size_t>(category)].get();
}

bool TQtHost::ProgressDue() const { return Now() - progressAt_ >= std::chrono::milliseconds(kProgressIntervalMs); }

void TQtHost::FlushProgress() {
  progressPending_ = false;
  progressAt_ = Now();
  if (form_ != nullptr) form_->Repaint(engine::Changed::Counters);
}

void TQtHost::ProcessEvents() {
  // Ctrl-C or SIGTERM is a confirmed stop of the operation going on, asked nothing.
  if (form_ != nullptr && !signalDelivered_ && platform::StopSignalled() &&
      (form_->Context().State.RunActive || form_->Context().BusyCount > 0)) {
    signalDelivered_ = true;
    form_->Context().State.StopRequest = engine::kStopConfirmed;
  }
  if (Now() - pumpedAt_ < std::chrono::milliseconds(kPumpIntervalMs)) return;
  if (progressPending_ && ProgressDue()) FlushProgress();
  QApplication::processEvents(QEventLoop::AllEvents);
  pumpedAt_ = Now();
  if (DuringRun && form_ != nullptr && form_->Context().State.RunActive) DuringRun();
}

int TQtHost::ShowMessage(const std::string& text, engine::BoxKind kind, engine::Buttons buttons, int unattended) {
  // A box cut the run's event pumping short; the window must be answerable while it is shown,
  // and its progress display show what the run waits at.
  if (progressPending_) FlushProgress();
  const std::vector<ButtonAnswer> answers = ButtonsOf(buttons);
  // A question of the report window's commands (its Delete) is asked over that window.
  QWidget* owner = form_;
  if (form_ != nullptr && QApplication::activeWindow() == &form_->Reports().Window()) owner = QApplication::activeWindow();
  QMessageBox box(IconOf(kind), QStringLiteral("Halvoren"), QString::fromLocal8Bit(text.c_str()),
                  QMessageBox::NoButton, owner);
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
  // Report rows go to their page's model at once and nowhere else: a model that heard of a
  // change later than its page made it would show rows that are gone.
  if (what == engine::Changed::Report) {
    ShowReportChange(notice);
    return;
  }
  if (what == engine::Changed::Everything) {
    for (const auto& model : reportModels_) {
      if (model != nullptr) model->Refresh();
    }
  }
  if (form_ == nullptr) return;
  const engine::SyncContext& context = form_->Context();
  const bool progressOnly = what == engine::Changed::Counters || what == engine::Changed::Gauges ||
                            what == engine::Changed::SourceList || what == engine::Changed::TargetList;
  if (progressOnly && (context.State.RunActive || context.BusyCount > 0) && !ProgressDue()) {
    progressPending_ = true;
    return;
  }
  progressPending_ = false;
  progressAt_ = Now();
  form_->Repaint(what);
  if (DuringRun && what == engine::Changed::Counters && form_->Context().State.RunActive) DuringRun();
}

void TQtHost::ShowReportChange(const engine::ChangeNotice& notice) {
  // No page: the report as a whole (the archive markers of a pass).
  if (notice.Page < 0) {
    for (const auto& model : reportModels_) {
      if (model != nullptr) model->Refresh();
    }
    return;
  }
  if (TReportPageModel* model = ReportModel(notice.Page)) model->RowsChanged(notice);
}

engine::DeletionWarningResult TQtHost::ShowDeletionWarning(int count, int seconds, bool manualDeleteEnabled) {
  if (progressPending_) FlushProgress();
  const engine::DeletionWarningResult answer = ShowDeletionWarningDialog(form_, count, seconds, manualDeleteEnabled);
  // The user deletes by hand: the report window shows what would have gone, every line selected.
  if (answer == engine::DeletionWarningResult::ManualDelete && form_ != nullptr) {
    form_->Reports().ShowUnmatchedToDelete();
  }
  return answer;
}

int TQtHost::ShowReplicateNotice(int& deletionDelay) {
  if (progressPending_) FlushProgress();
  return ShowReplicateNoticeDialog(form_, deletionDelay) ? engine::kMrOk : engine::kMrCancel;
}

}  // namespace halvoren::ui
