// The engine's host for the window.
//
// Threading: everything runs on the window's thread, the engine included. A long operation
// keeps the window alive by pumping events inside PollStop (ProcessEvents below), so a press of
// Stop or Exit is handled in the middle of the run, nested inside it. What keeps such nested
// handlers from starting a second operation is the run lock (EnableMainControls), the busy
// count and RunActive, exactly as for the console. A worker thread would need a second copy of
// every option and counter the window shows, or locks around all of them; one thread needs
// neither. Pumping costs a little per call, and the engine calls PollStop per file, so events
// are pumped at most every 30 ms; a Stop press therefore waits at most that long. For the same
// reason the progress display is repainted at most every 50 ms while an operation runs; the
// change that comes last is shown at the next pump at the latest, and the end of the operation
// repaints everything.
#pragma once

#include <QElapsedTimer>
#include <functional>
#include <string>

#include "engine/host.h"

namespace halvoren::ui {

class TMainSyncForm;

class TQtHost final : public engine::Host {
 public:
  TQtHost();
  void SetForm(TMainSyncForm* form) { form_ = form; }

  void ProcessEvents() override;
  int ShowMessage(const std::string& text, engine::BoxKind kind, engine::Buttons buttons, int unattended) override;
  void ShowStatus(const std::string& text) override;
  void Beep() override;
  void SetBusyCursor(bool busy) override;
  void LockControls(bool locked) override;
  using engine::Host::NotifyChanged;
  void NotifyChanged(const engine::ChangeNotice& notice) override;
  engine::DeletionWarningResult ShowDeletionWarning(int count, int seconds, bool manualDeleteEnabled) override;
  int ShowReplicateNotice(int& deletionDelay) override;

  // Called at each change of the counters and at each event pump while a run is active (the
  // screenshots use it).
  std::function<void()> DuringRun;

  // Shortest time between two event pumps.
  static constexpr int kPumpIntervalMs = 30;
  // Shortest time between two repaints of the progress display during an operation: the
  // engine tells of a change per file (and per buffer of a large copy), far more often than
  // anybody can read, and setting some twenty labels each time would cost more than the copy.
  static constexpr int kProgressIntervalMs = 50;

 private:
  TMainSyncForm* form_ = nullptr;
  void FlushProgress();

  QElapsedTimer sincePump_;
  QElapsedTimer sinceProgress_;
  bool progressPending_ = false;
  bool signalDelivered_ = false;
};

}  // namespace halvoren::ui
