/*
 * Gives the engine's shared state its behaviour: what reaches the host, the report pages and the
 * log, and when. Report rows are passed to the host as they change, while gauge movements only set
 * a flag that goes out at the next event pump. Status text and the busy cursor are filtered
 * against the run state first. Code that pumps events runs host code, so options or the stop
 * request may differ afterwards.
 */
#include "engine/context.h"

#include "engine/date_window.h"
#include "engine/stop_and_errors.h"
#include "platform/text.h"

namespace halvoren::engine {

SyncContext::SyncContext(platform::FileSystem& fs, Host& host, std::string programFolder, platform::Clock& clock)
    : SyncServices{fs, host, clock, std::move(programFolder)},
      ownPanels_(std::make_unique<OwnPanels>()),
      SourcePanel(ownPanels_->Source),
      TargetPanel(ownPanels_->Target),
      Log(fs, ProgramFolder, LogOptions) {
  RebuildExcludeList(Options);
  UpdateDateWindow(Options, platform::DosToday(Time));
  Reports.SetObserver(&reportNotices_);
}

// Leaves ownPanels_ null and keeps references only, so the caller's panels must outlive the
// context.
SyncContext::SyncContext(platform::FileSystem& fs, Host& host, std::string programFolder, PanelState& sourcePanel,
                         PanelState& targetPanel, platform::Clock& clock)
    : SyncServices{fs, host, clock, std::move(programFolder)},
      SourcePanel(sourcePanel),
      TargetPanel(targetPanel),
      Log(fs, ProgramFolder, LogOptions) {
  RebuildExcludeList(Options);
  UpdateDateWindow(Options, platform::DosToday(Time));
  Reports.SetObserver(&reportNotices_);
}

// The pages outlive the member that tells of their changes.
SyncContext::~SyncContext() { Reports.SetObserver(nullptr); }

void SyncContext::ReportNotices::PageChanged(const reporting::PageChange& change) {
  using Kind = reporting::PageChange::Kind;
  // Any kind other than an insertion or a removal is passed on as a reset.
  const RowChange rows = change.What == Kind::Inserted  ? RowChange::Inserted
                         : change.What == Kind::Removed ? RowChange::Removed
                                                        : RowChange::Reset;
  host_.NotifyChanged(ChangeNotice{Changed::Report, change.Page, rows, change.First, change.Count});
}

void SyncContext::StatusMsg(const std::string& text) {
  if (QuietLevel >= 2) return;
  if (StatusText == text) return;
  // Returns before StatusText is set, so a "Ready" sent once the operation has ended is still seen
  // as new and shown.
  if (State.OperationActive && text == "Ready") return;
  StatusText = text;
  Ui.ShowStatus(text);
  if (text == "Ready") Ui.SetBusyCursor(false);
}

reporting::ReportGate SyncContext::Gate() const {
  reporting::ReportGate gate;
  gate.OperationActive = State.OperationActive;
  gate.UseReportForm = Options.UseReportForm;
  gate.ListUnMatchedFiles = Options.ListUnMatchedFiles;
  gate.UseCompression = Options.UseCompression;
  gate.KeptPages = KeptReportPages;
  return gate;
}

void SyncContext::AddReportEntry(reporting::ReportEntry entry, int category) {
  Reports.AddReportEntry(std::move(entry), category, Gate());
}

void SyncContext::AddMessage(const std::string& text) {
  Reports.AddReportEntry(reporting::MessageEntry(text), reporting::kMessages, Gate());
}

void SyncContext::ClearReport() { Reports.ClearReport(); }

void SyncContext::FlushNotices() {
  if (gaugesChanged_) {
    // Cleared before the call, so a gauge change noted while the host handles this notice is kept
    // for the next flush.
    gaugesChanged_ = false;
    Ui.NotifyChanged(Changed::Gauges);
  }
}

bool SyncContext::PumpEvents() {
  if (!Pump.Due(Ui.UrgentEventPending())) return false;
  PumpEventsNow();
  return true;
}

void SyncContext::PumpEventsNow() {
  FlushNotices();
  Ui.ProcessEvents();
}

void SyncContext::NoteWritten(const std::string& folder) {
  if (Walk != nullptr) Walk->NoteWritten(Fs, folder);
}

void SyncContext::WriteLogLine(const std::string& text, reporting::LogKind kind,
                               const reporting::FileLineColumns& columns) {
  // A stop that is requested but not yet confirmed already counts as stopped for the log.
  Log.WriteLogLine(text, kind, State.RunStopped || State.StopRequest > kNoStop, columns);
}

void SyncContext::SetCursor(bool busy) {
  // A confirmed stop is left for the loops to see: swallowed here, the walk would go on.
  if (State.StopRequest < kStopConfirmed) {
    (void)PollStop(*this);
  } else {
    PumpEventsNow();
  }
  // Two busy calls and one default leave 1, so the cursor stays busy; a surplus default gives -1,
  // which is set back to 0 so that the next busy call still shows.
  BusyCount += busy ? 1 : -1;
  if (BusyCount <= 0) {
    BusyCount = 0;
    Ui.SetBusyCursor(false);
  } else {
    Ui.SetBusyCursor(true);
  }
}

}  // namespace halvoren::engine
