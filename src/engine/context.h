// What the engine routines of the main window work on, in named parts: the shared services
// (SyncServices, the base), the options (SyncOptions and the log options, handed on as
// `const SyncOptions&` to the routines that only read them), the run state and counters, the
// report lists and the log writer, and references to the two panels, which their owner keeps. A
// run's walk keeps its own state (WalkState) and is reachable here only while it runs. The window
// shows it and edits it through the option entries; tests drive it without a window.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/archive_side.h"
#include "engine/batch_source.h"
#include "engine/event_pump.h"
#include "engine/file_data.h"
#include "engine/host.h"
#include "engine/panel_state.h"
#include "engine/panel_refresher.h"
#include "engine/run_state.h"
#include "engine/stop_listener.h"
#include "engine/sync_options.h"
#include "engine/sync_services.h"
#include "engine/walk_state.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folder_identity.h"
#include "platform/mounts.h"
#include "reporting/log_writer.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {

// Puts a part into one of the context's slots for the part's lifetime and takes it out again.
template <class Part>
class Registration {
 public:
  Registration(Part*& slot, Part& part) : slot_(slot), part_(&part), previous_(slot) { slot_ = part_; }
  ~Registration() {
    if (slot_ == part_) slot_ = previous_;
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  Part*& slot_;
  Part* part_;
  Part* previous_;
};

class SyncContext : public SyncServices {
  // The panels of a context made without any (tests, tools); declared first, as the panel
  // references below are bound to them.
  struct OwnPanels {
    PanelState Source;
    PanelState Target;
  };
  std::unique_ptr<OwnPanels> ownPanels_;

 public:
  // `programFolder` ends with '/': the logs live there. `clock` gives today's date. The two
  // panels belong to whoever shows them; a context made without them has panels of its own.
  SyncContext(platform::FileSystem& fs, Host& host, std::string programFolder, PanelState& sourcePanel,
              PanelState& targetPanel, platform::Clock& clock = platform::TheSystemClock());
  SyncContext(platform::FileSystem& fs, Host& host, std::string programFolder,
              platform::Clock& clock = platform::TheSystemClock());
  ~SyncContext();
  SyncContext(const SyncContext&) = delete;
  SyncContext& operator=(const SyncContext&) = delete;

  // The options, read where needed: a change between two files is seen at the next one.
  SyncOptions Options;
  reporting::LogOptions LogOptions;
  RunState State;
  RunCounters Counters;

  // The two panels: the folders selected in them and their file lists.
  PanelState& SourcePanel;
  PanelState& TargetPanel;
  // The pair the listing, the folder pass and the archive side work on: the walk's while a run
  // walks, else the panels'.
  [[nodiscard]] WorkPair Work() {
    if (Walk != nullptr && Walk->Walking) return Walk->Pair();
    return {SourcePanel.Folder, TargetPanel.Folder, SourcePanel.List, TargetPanel.List};
  }
  // The folders of Work(), read only: the window shows them, so a run shows the pair it walks.
  [[nodiscard]] const std::string& WorkSourceFolder() const {
    return Walk != nullptr && Walk->Walking ? Walk->SourceFolder : SourcePanel.Folder;
  }
  [[nodiscard]] const std::string& WorkTargetFolder() const {
    return Walk != nullptr && Walk->Walking ? Walk->TargetFolder : TargetPanel.Folder;
  }
  // The mount table as read at the start of a run (drive roots of new target folders).
  std::vector<platform::MountEntry> Mounts;
  // The mount table of the run when one was read, else the file system's current one.
  [[nodiscard]] std::vector<platform::MountEntry> CurrentMounts() const { return Mounts.empty() ? Fs.Mounts() : Mounts; }
  // The medium each source folder lay on when a run first took it (path without a trailing
  // '/'): a later run that finds another one there takes the folder for missing.
  std::map<std::string, platform::FolderMedium> SourceMedia;
  // The archive file name in use while UseCompression is on.
  std::string ArchiveName;

  reporting::ReportLists Reports;
  reporting::LogWriter Log;

  // 1 while options are set by the program (a batch row, a settings load): notices stay away.
  int QuietLevel = 0;
  int BusyCount = 0;
  std::string StatusText;
  // The command line asked for an unattended run ("AUTORUN").
  bool Unattended = false;
  // The report pages collected (ReportGate::KeptPages).
  std::uint32_t KeptReportPages = ~std::uint32_t{0};
  // The parts outside the engine it talks to; null means the part is absent: no batch list, no
  // archive layer, no panels to list again. Each is put in place by a Registration.
  BatchSource* Batch = nullptr;
  ArchiveSide* Archive = nullptr;
  PanelRefresher* Panels = nullptr;
  // The walk of the run going on, put in place by the run driver that owns it.
  WalkState* Walk = nullptr;
  // Everyone a confirmed stop must reach, in the order they registered.
  std::vector<StopListener*> StopListeners;

  // When events are handled; tests set a clock of their own or a zero interval.
  EventPump Pump;

  // The status line: nothing while QuietLevel is 2 or more, while it already shows the text, or
  // while an operation is active and the text is "Ready".
  void StatusMsg(const std::string& text);
  // The report gate from the current values.
  [[nodiscard]] reporting::ReportGate Gate() const;
  // Whether an entry of `category` would be collected now: callers on a per-file path ask first,
  // so that no entry text is built for nothing.
  [[nodiscard]] bool ReportCollects(int category) const { return Gate().Accepts(category); }
  // Adds the entry to its page; the host hears of the rows as they change.
  void AddReportEntry(reporting::ReportEntry entry, int category);
  // A line of the Messages page (collected at any time).
  void AddMessage(const std::string& text);
  // Empties the report pages (ReportLists::ClearReport).
  void ClearReport();
  // The gauges moved: the host hears of it at the next event pump.
  void NoteGaugesChanged() { gaugesChanged_ = true; }
  // Hands the coalesced notice of the gauges to the host now.
  void FlushNotices();
  // Lets pending events be handled, at most once per Pump.Interval unless the host has an
  // urgent one; the coalesced notices go out first. True when events were handled.
  bool PumpEvents();
  // Lets pending events be handled now, whatever the time since the last time.
  void PumpEventsNow();
  // Remembers that the run going on wrote into `folder`, so that its file system is flushed at
  // the end; outside a run nothing is flushed.
  void NoteWritten(const std::string& folder);
  void WriteLogLine(const std::string& text, reporting::LogKind kind,
                    const reporting::FileLineColumns& columns = {});
  // The busy cursor nests: each busy adds to BusyCount, each default takes one away; both let
  // pending events be handled first (PollStop).
  void SetCursor(bool busy);
  // UseCompression in effect for runs: the option on and the archive layer connected. Without
  // the hooks a run synchronises plain folders; ArchiveName then stays empty, so the listing
  // and the comparison have no archive to pass over either.
  [[nodiscard]] bool Compressing() const { return Options.UseCompression && Archive != nullptr; }
  // The options ask for the file panels to be listed again.
  void RefreshFileListings() {
    if (Panels != nullptr) Panels->RefreshFileListings();
  }

 private:
  // Hands each change of a report page's rows to the host as it is made: a model over the page
  // must hear of every row inserted or removed before anybody reads the page again.
  class ReportNotices final : public reporting::PageObserver {
   public:
    explicit ReportNotices(Host& host) : host_(host) {}
    void PageChanged(const reporting::PageChange& change) override;

   private:
    Host& host_;
  };

  ReportNotices reportNotices_{Ui};
  bool gaugesChanged_ = false;
};

// Adds a stop listener to the context for the registration's lifetime.
class StopRegistration {
 public:
  StopRegistration(SyncContext& context, StopListener& listener) : context_(context), listener_(&listener) {
    context_.StopListeners.push_back(listener_);
  }
  ~StopRegistration() {
    auto& listeners = context_.StopListeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener_), listeners.end());
  }
  StopRegistration(const StopRegistration&) = delete;
  StopRegistration& operator=(const StopRegistration&) = delete;

 private:
  SyncContext& context_;
  StopListener* listener_;
};

}  // namespace halvoren::engine
