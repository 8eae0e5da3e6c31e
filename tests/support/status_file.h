// The window's status line written to a file, one line a text as it is shown, so that a test
// driving the window by its keys sees when a run is done.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "ui/status_observer.h"

namespace halvoren::testing {

class StatusFile final : public ui::StatusObserver {
 public:
  explicit StatusFile(std::string path) : path_(std::move(path)) {}

  void StatusShown(const std::string& text) override {
    if (path_.empty()) return;
    // Opened for every line, so that the file holds each one as soon as it is shown.
    if (std::FILE* file = std::fopen(path_.c_str(), "a"); file != nullptr) {
      std::fprintf(file, "%s\n", text.c_str());
      std::fclose(file);
    }
  }

 private:
  std::string path_;
};

}  // namespace halvoren::testing
