// Where a folder pass puts the files of its work list: copied into the target folder, into or
// out of an archive, or only reported. The pass picks one writer per pass and hands it each
// row to transfer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/delta_row.h"
#include "engine/file_copy.h"
#include "engine/sync_options.h"

namespace halvoren::engine {

class ArchiveSide;
class SyncContext;
struct WalkState;

// Transfer's answer for a row whose file waits for the folder's one archive operation: it
// counts only when Finish reports it written.
inline constexpr int kTransferCollected = kTransferStopPass + 1;

class TargetWriter {
 public:
  virtual ~TargetWriter() = default;

  // Once per folder, before its first row; `archiveName` is the archive in use, if any.
  virtual void StartFolder(const std::string& /*archiveName*/) {}
  // Transfers one row of the work list. Returns a TransferResult, kTransferIgnored for a row
  // it leaves alone, or kTransferCollected.
  [[nodiscard]] virtual int Transfer(const DeltaRow& row) = 0;
  // A row's file came through (logged and reported already); before it is counted.
  virtual void Written(const DeltaRow& /*row*/) {}
  // After the folder's rows, also after a stop: finishes what the rows began and hands each
  // collected row that came through to `written`. kTransferStopPass when the pass is to stop.
  [[nodiscard]] virtual int Finish(const std::function<void(const DeltaRow&)>& /*written*/) {
    return kTransferDone;
  }
};

// What a pass writes through: the pre-sync report when `preReport`, else the archive side
// when compressing, else plain copies into `targetFolder`.
[[nodiscard]] std::unique_ptr<TargetWriter> MakeTargetWriter(SyncContext& context, const SyncOptions& options,
                                                             WalkState& walk, const std::string& targetFolder,
                                                             bool preReport);

}  // namespace halvoren::engine
