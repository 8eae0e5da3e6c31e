// The about window: the program's name, version and purpose. It is also the start-up splash,
// and its one-second timer starts the automatic start.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace halvoren::ui {

// Controls by objectName: "ProgramIcon", "ProductName", "Version", "Comments", "OKButton"
// (hidden while the window is the splash), the timer "StartTimer".
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  // `programName` and `version` come from the build (the project's name and version).
  TAboutBox(const std::string& programName, const std::string& version, QWidget* parent = nullptr);

  // "&About Halvoren": shows the window without waiting; when it is shown already it is
  // brought to the front.
  void ShowAbout();
  // The start: with `splash` the window is shown without a frame and the count starts at 2,
  // otherwise the window stays hidden and the count starts at 0. Each tick lowers the count;
  // when it is 0 or below the window is hidden and AutoStartDue is emitted, once.
  void StartCountdown(bool splash);
  // The length of one tick; 1000 ms unless a test shortens it.
  void SetTickInterval(int milliseconds);
  [[nodiscard]] bool IsSplash() const { return splash_; }

 signals:
  // The main window holds its quiet level at 1 while the window is shown.
  void ShownChanged(bool shown);
  // The count of StartCountdown ran out: time for the automatic start.
  void AutoStartDue();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Tick();
  void UseSplashLook(bool splash);

  int count_ = 0;
  bool splash_ = false;
  QPushButton* ok_;
  QTimer* timer_;
};

}  // namespace halvoren::ui
