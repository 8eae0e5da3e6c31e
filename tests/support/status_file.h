// The window's status line written to a file, one line a text as it is shown, so that a test
// driving the window by its keys sees when a run is done; the tray icon's tips likewise, to the
// file of the same name with ".tips" added.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "ui/status_observer.h"

namespace halvoren::testing {

class StatusFile final : public ui::StatusObserver {
 public:
  explicit StatusFile(std::string path) : path_(std::move(path)) {}

  void StatusShown(const std::string& text) override { Append(path_, text); }
  void TrayTipShown(const std::string& tip) override { Append(path_.empty() ? path_ : path_ + ".tips", tip); }

 private:
  static void Append(const std::string& path, const std::string& line) {
    if (path.empty()) return;
    // Opened for every line, so that the file holds each one as soon as it is shown.
    if (std::FILE* file = std::fopen(path.c_str(), "a"); file != nullptr) {
      std::fprintf(file, "%s\n", line.c_str());
      std::fclose(file);
    }
  }

  std::string path_;
};

}  // namespace halvoren::testing
