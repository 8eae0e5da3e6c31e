// Engine-wide values of the process and the counters of a run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/delta_row.h"

namespace halvoren::engine {

// Marker closing each batch row in the folder queue.
inline constexpr const char* kNextMarker = "Next";

// What the walk knows of a queued entry of a batch run: the row it belongs to, and whether it is
// the marker that closes the row. The marker is never read as a folder.
struct QueueTag {
  int Row = 0;
  bool RowEnd = false;
};

// Values of RunState::StopRequest. Loops test "> kNoStop": every other value means stop. A stop
// that is only asked for still waits for its confirmation; the archive layer's own stop aborts
// the running archive operation as well.
inline constexpr int kNoStop = 0;
inline constexpr int kStopAsked = 1;
inline constexpr int kStopConfirmed = 2;
inline constexpr int kStopForcedByArchive = 25;

struct TargetDeltaGrid {
  // Row 0 is the heading; after a reset the grid holds the heading and one empty row.
  std::vector<DeltaRow> Rows = std::vector<DeltaRow>(2);
  std::size_t CurrentRow = 1;
  // Bytes of every row of the last comparison (the compression progress uses it).
  std::int64_t ComparisonTotal = 0;
  bool UpdateListEnabled = false;
  [[nodiscard]] std::size_t FileRows() const { return Rows.size() > 1 ? Rows.size() - 1 : 0; }
};

// The progress displays of the window, as values.
struct Gauges {
  int FileGauge = 0;
  int DirGauge = 0;
  int FolderGauge = 0;
  std::int64_t FolderGaugeMax = 0;
  std::string CurrentFileName = "none";
  std::string ActiveFileSize = "0";
  std::string TargetFreeSpaceText;
};

class ListingReadAhead;
class FolderTreeReadAhead;
class TaskPool;
class CopiesAhead;

struct RunState {
  // One of the StopRequest values below.
  int StopRequest = kNoStop;
  // The threads that read a walk's listings ahead of it (0: the walk reads every folder itself),
  // and, while a walk has them, the read-ahead it takes its listings from.
  int ReadAheadThreads = 0;
  ListingReadAhead* ReadAhead = nullptr;
  // While the walk's queue is built, the sub-folder names read ahead of it.
  FolderTreeReadAhead* TreeAhead = nullptr;
  // The copies a folder pass keeps in flight side by side (1: one after the other, on the walk's
  // thread), and while a walk has them, the threads that make them.
  int CopiesInFlight = 1;
  TaskPool* CopyPool = nullptr;
  // While a walk has them, the copies made ahead of its passes on those threads.
  CopiesAhead* Ahead = nullptr;
  // Copies go through the kernel (copy_file_range) where it will; off, through a buffer.
  bool KernelCopies = true;
  // A confirmed stop that a question outside the operation's loops confirmed (Exit during a
  // run): the loops have not yet had the report the asking call gives.
  bool StopConfirmedOutside = false;
  bool OperationActive = false;
  bool RunActive = false;
  bool RunStopped = false;
  std::int64_t TargetFreeSpace = -1;
  bool MinimizedToTaskbar = false;
  std::vector<std::string> DirDelList;
  TargetDeltaGrid Delta;
  Gauges Progress;
  // Files copied since TargetFreeSpace was last measured, and when that was (steady seconds).
  int CopiesSinceSpaceMeasured = 0;
  double SpaceMeasuredAt = 0;

  // Captions of the add and update counters: "Added:"/"Updated:" in a run, "Add:"/"Update:" in
  // a pre-sync report.
  std::string AddCaption = "Added:";
  std::string UpdateCaption = "Updated:";
  // While a pre-sync report runs: it only reports, and changes nothing on any disk, not even
  // the leftovers of earlier runs.
  bool PreSyncRun = false;
  // Folders remembered by a run to put the panels back at its end.
  std::string RunStartSource;
  std::string RunStartTarget;
  std::string WalkStartSource;
  std::string SavedTarget;
  // Seconds since the epoch when the run's clock started.
  std::int64_t RunStartedAt = 0;
  std::string Title = "Halvoren";
};

struct RunCounters {
  std::int64_t PreFolderCount = 0;
  std::int64_t TotFileSize = 0;
  std::int64_t TotalFileCount = 0;
  std::int64_t TotalFilesCheckedValue = 0;
  std::int64_t TotFilesAdded = 0;
  std::int64_t TotFilesUpdated = 0;
  // Files and folders removed by unmatched deletion and replication (a folder counts once, and
  // each item inside it counts too). Spans both runs of "Delete Unmatched Files Prior to Sync".
  std::int64_t TotItemsDeleted = 0;
  std::int64_t SDirSize = 0;
  std::int64_t TDirSize = 0;
  std::int64_t AddByteValue = 0;
  std::int64_t UpdateByteValue = 0;
  // -1 shows as "?" before the first comparison.
  std::int64_t DeltaCount = -1;
  std::int64_t DirFileCount = 0;
  std::int64_t CurrentFileNo = 0;
  // The bytes of the files copied this run (for the progress a terminal shows).
  std::int64_t BytesCopied = 0;

  // The counts a run starts from zero; the deletions, the folder sizes and the work-list counts
  // have their own moments.
  void ResetForRun() {
    BytesCopied = 0;
    TotFilesAdded = 0;
    TotFilesUpdated = 0;
    TotFileSize = 0;
    TotalFilesCheckedValue = 0;
    TotalFileCount = 0;
  }
};

}  // namespace halvoren::engine
