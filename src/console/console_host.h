// The host of a run without a display: boxes take their unattended answer and are written to
// standard error, status texts go to standard error while it is a terminal, countdowns count
// there and go on, and Ctrl-C or SIGTERM is a confirmed stop.
#pragma once

#include <chrono>
#include <string>

#include "engine/host.h"
#include "engine/run_state.h"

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
  // On a terminal, counts and gauges that changed redraw the progress line.
  void NotifyChanged(const engine::ChangeNotice& notice) override;
  // A signal waiting to be turned into a press of Stop.
  [[nodiscard]] bool UrgentEventPending() const override;
  engine::DeletionWarningResult ShowDeletionWarning(int count, int seconds, bool manualDeleteEnabled) override;
  int ShowReplicateNotice(int& deletionDelay) override;

  // Ends a status line left open on the terminal; a progress line is cleared instead.
  void EndStatusLine();

  // The run whose progress a terminal shows: one line, rewritten in place at most a few times a
  // second (folders, files, bytes, rate) once the run has gone on for a moment. Nothing of it is
  // written when standard error is no terminal.
  void ShowProgressOf(const engine::RunState& state, const engine::RunCounters& counters);

 protected:
  // Called once from ProcessEvents after a signal arrived: the program presses Stop there.
  virtual void StopPressed() {}
  // The pause between countdown steps.
  virtual void Sleep(int milliseconds);
  [[nodiscard]] virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
  // Whether standard error is a terminal (read once, at the start).
  [[nodiscard]] bool Terminal() const { return terminal_; }

 private:
  void DrawProgress(bool force);

  bool terminal_ = false;
  bool statusOpen_ = false;
  // The open line is the progress line.
  bool progressOpen_ = false;
  const engine::RunState* state_ = nullptr;
  const engine::RunCounters* counters_ = nullptr;
  std::string status_;
  std::chrono::steady_clock::time_point firstSeen_{};
  std::chrono::steady_clock::time_point drawnAt_{};
  bool seen_ = false;
  bool stopDelivered_ = false;
};

}  // namespace halvoren::console
