// The data the main window holds, gathered in one object that every engine routine works on:
// options, run state and counters, the two panels' lists, the report lists and the log writer.
// The window shows it and edits it through the option entries; tests drive it without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/file_data.h"
#include "engine/host.h"
#include "engine/run_state.h"
#include "engine/sync_options.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/mounts.h"
#include "reporting/log_writer.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {

// What a confirmed stop must also reach outside the engine (the monitor, a dial-up connection,
// the archive layer); each is optional.
struct StopHooks {
  std::function<void()> RestartMonitor;
  std::function<void()> DialUpUserDisconnect;
  std::function<void()> AbortCompression;
  std::function<void()> ClearMonitorQueue;
};

// What a batch run needs of the active batch list; all are set together by whoever owns the list.
struct BatchRunHooks {
  // The last row number of the active list (rows count from 1); 0 without a list.
  std::function<int()> RowCount;
  // True when the row's source and target cells are both filled.
  std::function<bool(int row)> IsBatchItem;
  // Makes the row current: loads its settings and points the panels at its folders. -1 the row
  // is not usable, 0 done, 1 a folder cannot be reached.
  std::function<int(int row)> InitiateBatchItem;
  // The row's target cell.
  std::function<std::string(int row)> RowTarget;
  // The selected row of the active list.
  std::function<int()> SelectedRow;

  [[nodiscard]] bool Ready() const {
    return RowCount && IsBatchItem && InitiateBatchItem && RowTarget && SelectedRow;
  }
};

// The archive side of compressed synchronisation, supplied by the compression layer (the engine
// knows archives only through these). All are set together; while they are not, a run behaves as
// if UseCompression were off.
struct CompressionHooks {
  // Empties the component's list of files to process.
  std::function<void()> ClearFileList;
  // Switches the archive view of `side` on and the other one off, and lists the side's archive
  // into that side's file list; ArchiveName becomes that archive.
  std::function<void(Side side)> ListArchiveSide;
  // Switches both archive views off.
  std::function<void()> ViewsOff;
  // Before a folder's transfers: "Preparing" shown, ArchiveName set to the archive of `side`
  // and the extraction folder to the target folder.
  std::function<void(Side side)> PrepareFolder;
  // Collects one file for the folder's operation: a full source path to compress, or a member
  // name to extract; `text` says what is done. Returns a TransferResult.
  std::function<int(const std::string& path, const std::string& text)> AddFile;
  std::function<int(const std::string& member, const std::string& text)> ExtractFile;
  // Adds the collected files to the archive in use, or extracts them into the extraction
  // folder (Side::Source: the archive is the source's). Nothing collected does nothing.
  std::function<int(Side archiveSide)> ProcessFolder;
  // After an add of ProcessFolder: the full paths of the files the archive was seen to hold.
  // Without it a folder's files count only when ProcessFolder came through as a whole.
  std::function<std::vector<std::string>()> StoredFiles;
  // The archive a folder (ending in '/') is kept in.
  std::function<std::string(const std::string& folder)> FolderArchive;
  // Deletes the named members from `archive`. Returns a TransferResult.
  std::function<int(const std::string& archive, const std::vector<std::string>& names)> DeleteMembers;

  [[nodiscard]] bool Ready() const {
    return ClearFileList && ListArchiveSide && ViewsOff && PrepareFolder && AddFile && ExtractFile && ProcessFolder &&
           FolderArchive && DeleteMembers;
  }
};

class SyncContext {
 public:
  // `programFolder` ends with '/': the logs live there. `clock` gives today's date.
  SyncContext(platform::FileSystem& fs, Host& host, std::string programFolder,
              platform::Clock& clock = platform::TheSystemClock());
  SyncContext(const SyncContext&) = delete;
  SyncContext& operator=(const SyncContext&) = delete;

  platform::FileSystem& Fs;
  Host& Ui;
  platform::Clock& Time;
  std::string ProgramFolder;

  SyncOptions Options;
  reporting::LogOptions LogOptions;
  ControlStates Controls;
  RunState State;
  RunCounters Counters;

  // The folders selected in the two panels and their file lists.
  std::string SourceFolder;
  std::string TargetFolder;
  FileList SourceList;
  FileList TargetList;
  // The mount table as read at the start of a run (drive roots of new target folders).
  std::vector<platform::MountEntry> Mounts;
  // The mount table of the run when one was read, else the file system's current one.
  [[nodiscard]] std::vector<platform::MountEntry> CurrentMounts() const { return Mounts.empty() ? Fs.Mounts() : Mounts; }
  // Target folders (ending in '/') and files (folded full paths) this run leaves alone: their
  // source could not be read, or the target could not be listed. Nothing at or below them is
  // unmatched, so nothing there is deleted or replicated away.
  std::vector<std::string> KeptTargetFolders;
  std::unordered_set<std::string> KeptTargetFiles;
  // Target folders whose source name differs only in case from a sibling's: before the walk
  // enters one, it makes sure the target can hold both names.
  std::unordered_set<std::string> CaseCollisionTargets;
  // Source folders the walk leaves out (the target lies inside the source).
  std::vector<std::string> WalkExcludedSources;
  // The file systems a run wrote to, by device, each with a folder on it; flushed at its end.
  std::map<std::uint64_t, std::string> WrittenFileSystems;
  std::unordered_set<std::string> WrittenFolders;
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
  StopHooks Hooks;
  // Called when the selected batch row must be marked as changed.
  std::function<void()> MarkBatchRowChanged;
  // True during a batch run with rows after the selected one.
  std::function<bool()> BatchRowsAfterSelected;
  BatchRunHooks Batch;
  CompressionHooks Compression;
  // Called when an option change asks for the file panels to be listed again.
  std::function<void()> RefreshFileListings;
  // Called when an option change asks for the batch-run state to be evaluated again.
  std::function<void()> UpdateBatchRunState;

  // The status line: nothing while QuietLevel is 2 or more, while it already shows the text, or
  // while an operation is active and the text is "Ready".
  void StatusMsg(const std::string& text);
  // The report gate from the current values.
  [[nodiscard]] reporting::ReportGate Gate() const;
  // Whether an entry of `category` would be collected now: callers on a per-file path ask first,
  // so that no entry text is built for nothing.
  [[nodiscard]] bool ReportCollects(int category) const { return Gate().Accepts(category); }
  void AddReportEntry(reporting::ReportEntry entry, int category);
  // A line of the Messages page (collected at any time).
  void AddMessage(const std::string& text);
  // Leaves the target folder and everything below it alone for the rest of the run.
  void KeepTargetTree(const std::string& folder);
  // True when the path (a file or a folder) lies at or below a kept folder, or is a kept file.
  [[nodiscard]] bool IsKeptTarget(const std::string& path) const;
  // Remembers that the run wrote into `folder`, so that its file system is flushed at the end.
  void NoteWritten(const std::string& folder);
  void WriteLogLine(const std::string& text, reporting::LogKind kind,
                    const reporting::FileLineColumns& columns = {});
  // The busy cursor nests: each busy adds to BusyCount, each default takes one away; both let
  // pending events be handled first (PollStop).
  void SetCursor(bool busy);
  // UseCompression in effect for runs: the option on and the archive layer connected. Without
  // the hooks a run synchronises plain folders; ArchiveName then stays empty, so the listing
  // and the comparison have no archive to pass over either.
  [[nodiscard]] bool Compressing() const { return Options.UseCompression && Compression.Ready(); }
};

}  // namespace halvoren::engine
