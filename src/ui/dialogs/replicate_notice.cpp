/*
 * Shows the replicate notice and lets the user edit the deletion delay in seconds. The form starts
 * from the caller's value, and accept() parses the field and stores the number, or shows the error
 * line and stays open. ShowReplicateNotice copies the stored delay back to the caller after
 * acceptance and reports the choice as an engine result code.
 */
#include "ui/dialogs/replicate_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>

#include "engine/host.h"
#include "ui/dialogs/dialog_parts.h"

namespace halvoren::ui {

// Blanks around the number are skipped and the rest must be digits: " 15 " gives 15, while an
// empty text, "-5", "+5" and "1.5" give nullopt.
std::optional<int> ParseDeletionDelay(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t");
  const char* begin = text.data() + first;
  // `last` is the index of the final non-blank character, so one is added to get the end pointer.
  const char* end = text.data() + last + 1;
  if (*begin < '0' || *begin > '9') return std::nullopt;  // from_chars would take a '-'
  int value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // Three separate refusals: a number too large for int, characters left over as in "12s", where
  // the parse stops at the 's', and a value above the limit.
  if (error != std::errc{} || stop != end || value > kMaxDeletionDelay) return std::nullopt;
  return value;
}

TReplicateForm::TReplicateForm(int deletionDelay, QWidget* parent) : QDialog(parent), delay_(deletionDelay) {
  setObjectName(QStringLiteral("ReplicateForm"));
  setWindowTitle(QStringLiteral("Replicate Notice"));
  setModal(true);

  auto* first = MakeParagraph(QStringLiteral("Replicate folders will match the target folder and all sub-folders "
                                             "with the selected source folder."),
                              "Paragraph1", this);
  auto* second = MakeParagraph(QStringLiteral("Any Files or folders that are found in the target folder "
                                              "that do not have a matching file in the "
                                              "source folder will be deleted."),
                               "Paragraph2", this);
  auto* third = MakeParagraph(QStringLiteral("All file option settings will be ignored during "
                                             "replication operation."),
                              "Paragraph3", this);
  // Word-wrapped labels can shrink to a narrow column, so a minimum width keeps the paragraphs
  // readable.
  const int textWidth = fontMetrics().averageCharWidth() * 52;
  for (QLabel* paragraph : {first, second, third}) paragraph->setMinimumWidth(textWidth);

  auto* before = new QLabel(QStringLiteral("Display Deletetion Warning For "), this);
  before->setObjectName(QStringLiteral("DelayBeforeLabel"));
  edit_ = new QLineEdit(QString::number(deletionDelay), this);
  edit_->setObjectName(QStringLiteral("DeletionDelayEdit"));
  edit_->setMaxLength(6);
  edit_->setAlignment(Qt::AlignRight);
  edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
  before->setBuddy(edit_);
  auto* after = new QLabel(QStringLiteral("Seconds."), this);
  after->setObjectName(QStringLiteral("DelayAfterLabel"));
  auto* delayLine = new QHBoxLayout;
  delayLine->setSpacing(6);
  delayLine->addStretch(1);
  delayLine->addWidget(before);
  delayLine->addWidget(edit_);
  delayLine->addWidget(after);
  delayLine->addStretch(1);

  error_ = MakeParagraph(QStringLiteral("Enter the seconds as a whole number from 0 to %1.").arg(kMaxDeletionDelay),
                         "DelayError", this);
  error_->setAlignment(Qt::AlignHCenter);
  QPalette red = error_->palette();
  red.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
  error_->setPalette(red);
  error_->hide();
  // textEdited fires for the user's changes, so the message goes away as soon as a correction
  // begins.
  connect(edit_, &QLineEdit::textEdited, error_, &QWidget::hide);

  auto* ok = MakeButton(QStringLiteral("&Ok"), "OkButton", this);
  auto* cancel = MakeButton(QStringLiteral("C&ancel"), "CancelButton", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TReplicateForm::accept);
  connect(cancel, &QPushButton::clicked, this, &TReplicateForm::reject);

  auto* layout = new QVBoxLayout(this);
  ApplyDialogSpacing(layout);
  layout->addWidget(first);
  layout->addWidget(second);
  layout->addWidget(third);
  layout->addSpacing(4);
  layout->addLayout(delayLine);
  layout->addWidget(error_);
  layout->addSpacing(4);
  layout->addLayout(MakeButtonRow({ok, cancel}));
  // The fixed size follows the size hint, so the dialog grows and shrinks as the error line is
  // shown and hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  edit_->setFocus();
  edit_->selectAll();
}

void TReplicateForm::accept() {
  const std::optional<int> seconds = ParseDeletionDelay(FromQt(edit_->text()));
  if (!seconds) {
    error_->show();
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  // delay_ changes after a valid entry only, so a refused one leaves the earlier number.
  delay_ = *seconds;
  QDialog::accept();
}

int ShowReplicateNotice(QWidget* parent, int& deletionDelay) {
  TReplicateForm notice(deletionDelay, parent);
  // Cancelling returns before the assignment, so the caller's deletionDelay keeps its value.
  if (notice.exec() != QDialog::Accepted) return engine::kMrCancel;
  deletionDelay = notice.DeletionDelay();
  return engine::kMrOk;
}

}  // namespace halvoren::ui
