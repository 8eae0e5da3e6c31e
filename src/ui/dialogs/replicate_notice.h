// The "Replicate Notice", shown when the user switches the deletion of unmatched items on: it
// says what replication does and asks for the seconds of the deletion warning.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace halvoren::ui {

// The seconds the field accepts: a whole number from 0 (delete without a warning) to this.
inline constexpr int kMaxDeletionDelay = 32767;

// The field's text as seconds: digits only (blanks around them allowed), 0 to kMaxDeletionDelay;
// none for anything else (empty, a sign, a fraction, letters, too large).
[[nodiscard]] std::optional<int> ParseDeletionDelay(const std::string& text);

// Controls by objectName: "Paragraph1" to "Paragraph3", "DeletionDelayEdit" with
// "DelayBeforeLabel" and "DelayAfterLabel", "DelayError" (shown while the field is refused),
// "OkButton", "CancelButton".
class TReplicateForm : public QDialog {
  Q_OBJECT

 public:
  // The field starts with `deletionDelay`.
  explicit TReplicateForm(int deletionDelay, QWidget* parent = nullptr);

  // The seconds typed; valid after the notice closed as OK (QDialog::Accepted).
  [[nodiscard]] int DeletionDelay() const { return delay_; }

 public slots:
  // "&Ok" closes only for a valid field; otherwise the rule is shown under the field and the
  // field selected for typing again.
  void accept() override;

 private:
  int delay_;
  QLineEdit* edit_;
  QLabel* error_;
};

// Shows the notice modally. OK: `deletionDelay` takes the seconds typed and kMrOk is returned;
// Cancel (also Escape or the frame's close): kMrCancel, `deletionDelay` unchanged. The caller
// switches the replication options off on Cancel.
[[nodiscard]] int ShowReplicateNotice(QWidget* parent, int& deletionDelay);

}  // namespace halvoren::ui
