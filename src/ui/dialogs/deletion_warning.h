// The "File/Folder Deletion Warning": counts down before unmatched target items are deleted,
// and lets the user go on at once, cancel, or leave the deletion to the report window.
#pragma once

#include <QDialog>

#include "engine/host.h"

class QLabel;
class QPushButton;
class QTimer;

namespace halvoren::ui {

// Controls by objectName: "FileCountLabel" (the count), "SecondsLabel" (the remaining seconds),
// "ContinueButton", "CancelButton", "ManualDeleteButton", and the timer "DelayTimer".
class TFileDelTimer : public QDialog {
  Q_OBJECT

 public:
  // `count` unmatched lines, `seconds` to count down (a value below 1 continues at the first
  // tick); the manual button is disabled unless `manualDeleteEnabled` (off while a batch list
  // runs). Closing the window by its frame or Escape answers Cancel: nothing is deleted.
  TFileDelTimer(int count, int seconds, bool manualDeleteEnabled, QWidget* parent = nullptr);

  // The length of one countdown step; 1000 ms unless a test shortens it before showing.
  void SetTickInterval(int milliseconds);
  [[nodiscard]] int RemainingSeconds() const { return remaining_; }
  // Continue until a button or the countdown decides.
  [[nodiscard]] engine::DeletionWarningResult Answer() const { return answer_; }

 protected:
  void showEvent(QShowEvent* event) override;

 public slots:
  void reject() override;

 private:
  void Tick();
  void Finish(engine::DeletionWarningResult answer);

  int remaining_;
  engine::DeletionWarningResult answer_ = engine::DeletionWarningResult::Continue;
  QLabel* countLabel_;
  QLabel* secondsLabel_;
  QPushButton* manualButton_;
  QTimer* timer_;
};

// Shows the warning modally and returns how it ended. The caller carries out what the answer
// means (for ManualDelete: the stop request and the report window's UnMatched page).
[[nodiscard]] engine::DeletionWarningResult ShowDeletionWarning(QWidget* parent, int count, int seconds,
                                                                bool manualDeleteEnabled);

}  // namespace halvoren::ui
