/*
 * Warns that unmatched target items are about to be deleted and counts down to it.
 * ShowDeletionWarning runs the dialog modally; its show event starts the timer and each Tick
 * lowers the figure. The buttons, a dismissal and the end of the count all pass through Finish,
 * which records the answer. Nothing is deleted here: the answer goes back to the caller.
 */
#include "ui/dialogs/deletion_warning.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialogs/dialog_parts.h"

namespace halvoren::ui {

using engine::DeletionWarningResult;

TFileDelTimer::TFileDelTimer(int count, int seconds, bool manualDeleteEnabled, QWidget* parent)
    : QDialog(parent), remaining_(seconds) {
  setObjectName(QStringLiteral("FileDelTimer"));
  setWindowTitle(QStringLiteral("File/Folder Deletion Warning"));
  setModal(true);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("WarningIcon"));
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize, iconSize));
  icon->setAlignment(Qt::AlignTop);

  countLabel_ = new QLabel(QString::number(count), this);
  countLabel_->setObjectName(QStringLiteral("FileCountLabel"));
  secondsLabel_ = new QLabel(QString::number(seconds), this);
  secondsLabel_->setObjectName(QStringLiteral("SecondsLabel"));
  for (QLabel* figure : {countLabel_, secondsLabel_}) {
    QFont bold = figure->font();
    bold.setBold(true);
    figure->setFont(bold);
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  // Room for the widest count the seconds can start from, so the line does not jump while it counts.
  secondsLabel_->setMinimumWidth(secondsLabel_->fontMetrics().horizontalAdvance(QString::number(seconds)));

  auto* afterCount = new QLabel(QStringLiteral("UnMatched file(s) and/or folder(s) in"), this);
  afterCount->setObjectName(QStringLiteral("AfterCountLabel"));
  auto* beforeSeconds = new QLabel(QStringLiteral("target will be deleted in"), this);
  beforeSeconds->setObjectName(QStringLiteral("BeforeSecondsLabel"));
  auto* afterSeconds = new QLabel(QStringLiteral("seconds!"), this);
  afterSeconds->setObjectName(QStringLiteral("AfterSecondsLabel"));

  auto* lines = new QGridLayout;
  lines->setHorizontalSpacing(6);
  lines->setVerticalSpacing(4);
  lines->addWidget(countLabel_, 0, 0);
  lines->addWidget(afterCount, 0, 1, 1, 2);
  auto* secondsLine = new QHBoxLayout;
  secondsLine->setSpacing(6);
  secondsLine->addWidget(beforeSeconds);
  secondsLine->addWidget(secondsLabel_);
  secondsLine->addWidget(afterSeconds);
  secondsLine->addStretch(1);
  // The second line has a layout of its own across all three columns, so its words are not pushed
  // into the columns set by the count above.
  lines->addLayout(secondsLine, 1, 0, 1, 3);
  lines->setColumnStretch(2, 1);

  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  top->addWidget(icon);
  top->addLayout(lines, 1);

  auto* continueButton = MakeButton(QStringLiteral("&Continue"), "ContinueButton", this);
  auto* cancelButton = MakeButton(QStringLiteral("C&ancel"), "CancelButton", this);
  manualButton_ = MakeButton(QStringLiteral("Manually Delete From List"), "ManualDeleteButton", this);
  // The button is disabled, not hidden, so the row looks the same in either case.
  manualButton_->setEnabled(manualDeleteEnabled);
  // Enter cancels: a key pressed in passing must not delete sooner than the countdown would.
  cancelButton->setDefault(true);
  connect(continueButton, &QPushButton::clicked, this, [this] { Finish(DeletionWarningResult::Continue); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { Finish(DeletionWarningResult::Cancel); });
  connect(manualButton_, &QPushButton::clicked, this, [this] { Finish(DeletionWarningResult::ManualDelete); });

  auto* layout = new QVBoxLayout(this);
  ApplyDialogSpacing(layout);
  layout->addLayout(top);
  layout->addSpacing(4);
  layout->addLayout(MakeButtonRow({continueButton, cancelButton, manualButton_}));
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Created stopped; the countdown begins when the dialog is shown, not when it is built.
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("DelayTimer"));
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &TFileDelTimer::Tick);
}

void TFileDelTimer::SetTickInterval(int milliseconds) { timer_->setInterval(milliseconds); }

void TFileDelTimer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A repeated show event must not restart a running timer, as that would lengthen the current
  // second. exec() sets the result to 0 before showing, so the first show passes this test.
  if (!timer_->isActive() && result() == 0) timer_->start();
}

// From 2 the label shows 1, then the second tick reaches 0 and answers Continue: with nobody at
// the keyboard the deletion goes ahead. A start below 1 ends at the first tick, and the label
// never shows a negative figure from here.
void TFileDelTimer::Tick() {
  --remaining_;
  secondsLabel_->setText(QString::number(std::max(remaining_, 0)));
  if (remaining_ < 1) Finish(DeletionWarningResult::Continue);
}

// Cancel and ManualDelete both close the dialog as Rejected, so only Answer() tells them apart.
// The timer stops first, so no later tick can replace the user's answer with Continue, and the
// answer is stored before done() lets exec() return.
void TFileDelTimer::Finish(DeletionWarningResult answer) {
  timer_->stop();
  answer_ = answer;
  done(answer == DeletionWarningResult::Continue ? Accepted : Rejected);
}

// QDialog sends both Escape and the frame's close button here. Without this override the dialog
// would close with answer_ still at its initial Continue, and a dismissed warning would be taken
// as consent to delete.
void TFileDelTimer::reject() { Finish(DeletionWarningResult::Cancel); }

// exec() blocks the caller but runs an event loop of its own, which is what lets the timer tick
// while this function waits. The answer is copied out before the dialog is destroyed.
DeletionWarningResult ShowDeletionWarning(QWidget* parent, int count, int seconds, bool manualDeleteEnabled) {
  TFileDelTimer warning(count, seconds, manualDeleteEnabled, parent);
  warning.exec();
  return warning.Answer();
}

}  // namespace halvoren::ui
