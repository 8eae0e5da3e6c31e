// The host of a run without a display: boxes take their unattended answer and are written to
// standard error, status texts go to standard error while it is a terminal, countdowns count
// there and go on, and Ctrl-C or SIGTERM is a confirmed stop.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "engine/host.h"

namespace halvoren::engine {

class ConsoleHost : public Host {
 public:
  ConsoleHost();

  void ProcessEvents() override;
  int ShowMessage(const std::string& text, BoxKind kind, Buttons buttons, int unattended) override;
  void ShowStatus(const std::string& text) override;
  void Beep() override {}
  void SetBusyCursor(bool) override {}
  void LockControls(bool) override {}
  using Host::NotifyChanged;
  void NotifyChanged(const ChangeNotice&) override {}
  // A signal waiting to be turned into a press of Stop.
  [[nodiscard]] bool UrgentEventPending() const override;
  DeletionWarningResult ShowDeletionWarning(int count, int seconds, bool manualDeleteEnabled) override;
  int ShowReplicateNotice(int& deletionDelay) override;

  // Called from ProcessEvents when a signal arrived (the program presses Stop there).
  std::function<void()> StopPressed;
  // Sleeps between countdown steps; tests shorten it.
  std::function<void(int milliseconds)> Sleep;

  // Ends a status line left open on the terminal.
  void EndStatusLine();

 private:
  bool terminal_ = false;
  bool statusOpen_ = false;
  bool stopDelivered_ = false;
};

}  // namespace halvoren::engine
