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
// reason the progress display (gauges and counters) is repainted at most every 50 ms while an
// operation runs; the change that comes last is shown at the first pump after that (or before a
// modal window), and the end of the operation repaints everything. Report rows are never held
// back: each change of a page goes at once to that page's model, which tells its views of the
// very rows.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/event_pump.h"
#include "engine/host.h"
#include "reporting/report_entry.h"

namespace halvoren::reporting {
class ReportLists;
}

namespace halvoren::ui {

class TMainSyncForm;
class TReportPageModel;

class TQtHost final : public engine::Host {
 public:
  // `clock` times the event pumps and the progress repaints (null: the steady clock).
  explicit TQtHost(const engine::MonotonicClock* clock = nullptr);
  ~TQtHost() override;
  TQtHost(const TQtHost&) = delete;
  TQtHost& operator=(const TQtHost&) = delete;

  // The window shown (null: none); its context's report pages are shown with it.
  void SetForm(TMainSyncForm* form);
  // The report lists whose pages the models show (null: no models).
  void ShowReports(const reporting::ReportLists* lists);
  // The model of one report page (reporting::kAdded ...); null without report lists.
  [[nodiscard]] TReportPageModel* ReportModel(int category) const;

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
  [[nodiscard]] std::chrono::steady_clock::time_point Now() const;
  // The progress interval has passed since the last repaint of the progress display.
  [[nodiscard]] bool ProgressDue() const;
  void FlushProgress();
  void ShowReportChange(const engine::ChangeNotice& notice);
  // The report window's pages show the models of the report lists.
  void ShowModelsInWindow();

  TMainSyncForm* form_ = nullptr;
  const engine::MonotonicClock* clock_;
  const reporting::ReportLists* reports_ = nullptr;
  std::array<std::unique_ptr<TReportPageModel>, reporting::kReportCategoryCount> reportModels_;

  std::chrono::steady_clock::time_point pumpedAt_;
  std::chrono::steady_clock::time_point progressAt_;
  bool progressPending_ = false;
  bool signalDelivered_ = false;
};

}  // namespace halvoren::ui
