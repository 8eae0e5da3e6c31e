/*
 * Counts down in a modal notice and reports whether to go on, stop or exit. ShowCountdownNotice
 * builds the form, hands it a placing function and runs it; the show event places the window and
 * starts the timer, and Tick lowers the count. The buttons, Escape and the end of the count all go
 * through Finish, which stores the answer that is read after exec() returns.
 */
#include "ui/dialogs/countdown_notice.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialogs/dialog_parts.h"

namespace halvoren::ui {

using automation::CountdownAnswer;

// CustomizeWindowHint switches off the default title-bar hints, so only those listed here apply: a
// title, and staying on top.
TCountdownForm::TCountdownForm(const std::string& firstLine, int seconds, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      remaining_(seconds) {
  setObjectName(QStringLiteral("CountdownForm"));
  setWindowTitle(QStringLiteral("Halvoren Notice"));
  setModal(true);

  auto* first = new QLabel(ToQt(firstLine), this);
  first->setObjectName(QStringLiteral("FirstLine"));
  first->setAlignment(Qt::AlignHCenter);

  auto* beginIn = new QLabel(QStringLiteral("begin in"), this);
  beginIn->setObjectName(QStringLiteral("BeginInLabel"));
  seconds_ = new QLabel(QString::number(seconds), this);
  seconds_->setObjectName(QStringLiteral("SecondsLabel"));
  QFont large = seconds_->font();
  large.setBold(true);
  large.setPointSizeF(large.pointSizeF() * 2.4);
  seconds_->setFont(large);
  QPalette red = seconds_->palette();
  red.setColor(QPalette::WindowText, QColor(0xd0, 0x10, 0x10));
  seconds_->setPalette(red);
  seconds_->setAlignment(Qt::AlignCenter);
  // Sized for the starting figure but for no fewer than two digits, so the line does not shift as
  // digits drop away: 120 gets room for three, 5 gets room for two.
  seconds_->setMinimumWidth(seconds_->fontMetrics().horizontalAdvance(QString::number(std::max(seconds, 10))) + 8);
  auto* secondsText = new QLabel(QStringLiteral("seconds."), this);
  secondsText->setObjectName(QStringLiteral("SecondsTextLabel"));

  auto* countLine = new QHBoxLayout;
  countLine->setSpacing(10);
  countLine->addStretch(1);
  countLine->addWidget(beginIn);
  countLine->addWidget(seconds_);
  countLine->addWidget(secondsText);
  countLine->addStretch(1);

  auto* continueButton = MakeButton(QStringLiteral("&C&ontinue"), "ContinueButton", this);
  auto* stopButton = MakeButton(QStringLiteral("&Stop"), "StopButton", this);
  auto* exitButton = MakeButton(QStringLiteral("E&xit"), "ExitButton", this);
  continueButton->setDefault(true);
  connect(continueButton, &QPushButton::clicked, this, [this] { Finish(CountdownAnswer::Go); });
  connect(stopButton, &QPushButton::clicked, this, [this] { Finish(CountdownAnswer::Stop); });
  connect(exitButton, &QPushButton::clicked, this, [this] { Finish(CountdownAnswer::Exit); });

  auto* layout = new QVBoxLayout(this);
  ApplyDialogSpacing(layout);
  layout->addWidget(first);
  layout->addLayout(countLine);
  layout->addSpacing(4);
  layout->addLayout(MakeButtonRow({continueButton, stopButton, exitButton}));
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The timer is only set up here; time spent between construction and showing does not count.
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("CountdownTimer"));
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &TCountdownForm::Tick);
}

void TCountdownForm::SetTickInterval(int milliseconds) { timer_->setInterval(milliseconds); }

// When no function is set, the position is left to Qt.
void TCountdownForm::PlaceOnShow(std::function<QPoint(QSize)> place) { place_ = std::move(place); }

void TCountdownForm::showEvent(QShowEvent* event) {
  // The size is final only now, once the dialog has been polished and laid out for showing.
  if (place_) move(place_(frameGeometry().size()));
  QDialog::showEvent(event);
  // exec() resets the result to 0 before showing, so the count starts then. A further show event
  // finds the timer active and leaves it alone, as a restart would begin the current second anew.
  if (!timer_->isActive() && result() == 0) timer_->start();
}

// From 3 the label shows 2, then 1, and the third tick reaches 0 and answers Go. A start of 0 or
// less answers Go at the first tick, with the label held at 0 rather than going negative.
void TCountdownForm::Tick() {
  --remaining_;
  seconds_->setText(QString::number(std::max(remaining_, 0)));
  if (remaining_ < 1) Finish(CountdownAnswer::Go);
}

// Stop and Exit both close the dialog as Rejected, so callers must read Answer() and not the
// dialog result to tell them apart. The answer is stored before done(), which ends exec() and
// emits the dialog's finishing signals.
void TCountdownForm::Finish(CountdownAnswer answer) {
  timer_->stop();
  answer_ = answer;
  done(answer == CountdownAnswer::Go ? Accepted : Rejected);
}

// Someone at the keyboard pressed Escape: the safe answer is to leave the run to them.
void TCountdownForm::reject() { Finish(CountdownAnswer::Stop); }

CountdownAnswer ShowCountdownNotice(QWidget* mainWindow, const std::string& firstLine, int seconds, int placement) {
  TCountdownForm notice(firstLine, seconds, mainWindow);
  // The notice goes on the main window's screen, or on the primary screen when there is no window
  // or it has none.
  QScreen* screen = mainWindow != nullptr && mainWindow->screen() != nullptr ? mainWindow->screen()
                                                                            : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->geometry();
    // Without a main window the screen area stands in for it, so centring over it centres on the
    // screen.
    const QRect main = mainWindow != nullptr ? mainWindow->frameGeometry() : area;
    // The rectangles are captured by value and stay as they were at this call; only the notice's
    // own size is supplied later, at the show event.
    notice.PlaceOnShow([=](QSize size) {
      const automation::ScreenRect where = automation::CountdownNoticeRect(
          placement, size.width(), size.height(), {area.left(), area.top(), area.width(), area.height()},
          {main.left(), main.top(), main.width(), main.height()});
      return QPoint(where.Left, where.Top);
    });
  }
  notice.exec();
  return notice.Answer();
}

}  // namespace halvoren::ui
