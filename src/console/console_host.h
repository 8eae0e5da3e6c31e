// The host of a run without a display: boxes take their unattended answer and are written to
// standard error, status texts go to standard error while it is a terminal, countdowns count
// there and go on, and Ctrl-C or SIGTERM is a confirmed stop.
#pragma once

#include <string>

#include "engine/host.h"

namespace halvoren::console {

class ConsoleHost : public engine::Host {
 public:
  ConsoleHost();

  void ProcessEvents() override;
  int ShowMessage(const std::string& text, engine::BoxKind kind, engine::Buttons buttons, int unattended) override;
  void ShowStatus(const std::string& text) override;
  void Beep() override {}
  void SetBusyCursor(bool) override {}
  void LockControls(bool) override {}
  using engine::Host::NotifyChanged;
  void NotifyChanged(const engine::ChangeNotice&) override {}
  // A signal waiting to be turned into a press of Stop.
  [[nodiscard]] bool UrgentEventPending() const override;
  engine::DeletionWarningResult ShowDeletionWarning(int count, int seconds, bool manualDeleteEnabled) override;
  int ShowReplicateNotice(int& deletionDelay) override;

  // Ends a status line left open on the terminal.
  void EndStatusLine();

 protected:
  // Called once from ProcessEvents after a signal arrived: the program presses Stop there.
  virtual void StopPressed() {}
  // The pause between countdown steps.
  virtual void Sleep(int milliseconds);

 private:
  bool terminal_ = false;
  bool statusOpen_ = false;
  bool stopDelivered_ = false;
};

}  // namespace halvoren::console
