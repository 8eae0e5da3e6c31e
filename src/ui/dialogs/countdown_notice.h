// The "Halvoren Notice": the countdown before an unattended run (and before a dial-up retry),
// a small stay-on-top window without title-bar buttons.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <functional>
#include <string>

#include "automation/countdown.h"

class QLabel;
class QTimer;

namespace halvoren::ui {

// Controls by objectName: "FirstLine", "SecondsLabel" (the large red figures), "BeginInLabel",
// "SecondsTextLabel", "ContinueButton" (the default), "StopButton", "ExitButton", the timer
// "CountdownTimer".
class TCountdownForm : public QDialog {
  Q_OBJECT

 public:
  // `firstLine` is automation::kCountdownFirstLine for the unattended start.
  TCountdownForm(const std::string& firstLine, int seconds, QWidget* parent = nullptr);

  // The length of one countdown step; 1000 ms unless a test shortens it before showing.
  void SetTickInterval(int milliseconds);
  // Where the notice goes, asked with its frame size when it is shown.
  void PlaceOnShow(std::function<QPoint(QSize)> place);
  [[nodiscard]] int RemainingSeconds() const { return remaining_; }
  // Go when the count ran out or "&C&ontinue" was pressed; Stop for "&Stop" (also Escape);
  // Exit for "E&xit", after which the caller ends the program at once.
  [[nodiscard]] automation::CountdownAnswer Answer() const { return answer_; }

 protected:
  void showEvent(QShowEvent* event) override;

 public slots:
  void reject() override;

 private:
  void Tick();
  void Finish(automation::CountdownAnswer answer);

  int remaining_;
  automation::CountdownAnswer answer_ = automation::CountdownAnswer::Go;
  std::function<QPoint(QSize)> place_;
  QLabel* seconds_;
  QTimer* timer_;
};

// Shows the notice modally: with `placement` 1 at the bottom right of the screen, else centred
// over `mainWindow` (which may lie off the screen while it is parked; no main window: centred
// on the screen). Returns the notice's answer.
[[nodiscard]] automation::CountdownAnswer ShowCountdownNotice(QWidget* mainWindow, const std::string& firstLine,
                                                              int seconds, int placement);

// The notice for automation::DelayCountdown and the dial-up retry, over a main window.
class CountdownNoticeWindow final : public automation::CountdownNotice {
 public:
  explicit CountdownNoticeWindow(QWidget* mainWindow) : mainWindow_(mainWindow) {}
  [[nodiscard]] automation::CountdownAnswer Show(const std::string& firstLine, int seconds, int placement) override {
    return ShowCountdownNotice(mainWindow_, firstLine, seconds, placement);
  }

 private:
  QWidget* mainWindow_;
};

}  // namespace halvoren::ui
