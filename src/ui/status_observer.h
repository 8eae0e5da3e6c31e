// Whoever wants to follow the status line of the main window, line by line, and the tray's tip.
#pragma once

#include <string>

namespace halvoren::ui {

class StatusObserver {
 public:
  virtual ~StatusObserver() = default;
  // Called with every text the status line shows, as it is shown.
  virtual void StatusShown(const std::string& text) = 0;
  // Called with every tool tip the tray icon shows, as it is shown.
  virtual void TrayTipShown(const std::string& /*tip*/) {}
};

}  // namespace halvoren::ui
