// One source folder compared with its target folder and synchronised.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/originator.h"
#include "engine/panel_state.h"
#include "engine/run_state.h"
#include "engine/sync_options.h"

namespace halvoren::engine {

class SyncContext;
struct SyncServices;
struct WalkState;

// Synchronises the pair's target with its source: lists the target (the source list is the
// caller's), compares and transfers. The context is the services it reports to (log, report,
// gauges, host); what it keeps out of the run's deletion and what it wrote goes into `walk`.
// kTransferDone when the pass ran through (also when single files failed), kTransferStopPass
// when it was stopped.
[[nodiscard]] int SyncFolderPass(SyncContext& context, const SyncOptions& options, WorkPair pair, WalkState& walk,
                                 Originator originator);
// Compares the pair's two file lists into the work list; afterwards the target list holds
// exactly the target files without a source counterpart.
void BuildTargetDelta(SyncContext& context, WorkPair pair);
// What the options make of a work-list row.
enum class TransferDecision : unsigned char { Skip, Update, Add };
[[nodiscard]] TransferDecision DecideTransfer(const SyncOptions& options, const DeltaRow& row);

// A source file and its target partner, as the comparison sees them.
struct FilePair {
  std::int64_t SourceSize = 0;
  // Empty when the target has no partner of the source file.
  std::optional<std::int64_t> TargetSize;
  // The source's time against the target's, as finely as both file systems keep times.
  std::strong_ordering Time = std::strong_ordering::equal;
};
struct TransferVerdict {
  // Whether the pair is a row of the work list, and as what.
  bool Listed = false;
  DeltaStatus Status = DeltaStatus::NoMatch;
  // Same time, different sizes and a target that is not empty: said, and left alone.
  bool SizeDiscrepancy = false;
  TransferDecision Action = TransferDecision::Skip;
};
// Whether a pair is added, updated or left as it is.
[[nodiscard]] TransferVerdict DecideTransfer(const SyncOptions& options, const FilePair& pair);
// "0 bytes", "1023 bytes", "1.00 KB", "1,046.33 MB", "1.00 GB".
[[nodiscard]] std::string FormatByteSize(std::int64_t bytes);
// Free bytes of the drive of `root`; -1 when unknown.
[[nodiscard]] std::int64_t DriveFreeSpace(const SyncServices& services, const std::string& root);
// Measures the drive of `target` again into TargetFreeSpace and its display text.
void RefreshTargetFreeSpace(SyncContext& context, const std::string& target);
// After a file of `size` bytes was copied into `target`: the free space goes down by the file
// at once and is measured again every few files, so a run of many small files does not ask the
// file system after each one.
void TargetSpaceAfterCopy(SyncContext& context, const std::string& target, std::int64_t size);
// The archive markers of the Added, Updated and UnMatched pages: set for a run that compresses
// its target, cleared otherwise.
void SetArchiveMarkers(SyncContext& context, bool compressedTarget);
// Resets the work list and the per-folder counters.
void ClearDelta(SyncContext& context);

}  // namespace halvoren::engine
