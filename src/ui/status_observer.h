// Whoever wants to follow the status line of the main window, line by line.
#pragma once

#include <string>

namespace halvoren::ui {

class StatusObserver {
 public:
  virtual ~StatusObserver() = default;
  // Called with every text the status line shows, as it is shown.
  virtual void StatusShown(const std::string& text) = 0;
};

}  // namespace halvoren::ui
