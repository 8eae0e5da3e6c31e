// Copying one file into its target folder, and the access test of a file.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/delta_row.h"
#include "platform/file_system.h"
#include "platform/timestamp.h"

namespace halvoren::engine {

class SyncContext;

enum TransferResult : int {
  kTransferDone = 0,
  kTransferFailed = 1,
  kTransferIgnored = 2,
  kTransferLeaveFolder = 3,
  kTransferStopPass = 4,
};

inline constexpr std::size_t kCopyBufferSize = 8192;
// The most one kernel copy step moves: the stop is polled between steps.
inline constexpr std::int64_t kKernelCopyStep = 4 * 1024 * 1024;
// How much of a large copy is written before its write-out to the disk is started.
inline constexpr std::int64_t kWriteBackStretch = 8 * 1024 * 1024;

// What the caller knows of the target: the comparison found no file of that name.
enum class CopyHint { None, TargetListedMissing };

// One file to copy: sourceFolder/name to targetFolder/name, the target getting `dosTime` and the
// read-only, hidden, system and archive bits of `attributes`.
struct CopyRequest {
  std::string Name;
  std::string SourceFolder;
  std::string TargetFolder;
  std::uint32_t Attributes = 0;
  std::uint32_t DosTime = 0;
  // When set, the target gets this modification time instead of DosTime: as finely as the
  // target's file system keeps it, so that the next comparison finds the two alike.
  std::optional<platform::Timestamp> WriteTime;
  std::int64_t Size = 0;
  // When not empty, the name the matched target carries (it differs from Name in letter case
  // only); it is kept.
  std::string TargetName;
  CopyHint Hint = CopyHint::None;
  // The listing found no stored bits on the source: the copy does not read them again.
  bool NoStoredBits = false;
};

// The request for a work-list row.
[[nodiscard]] CopyRequest CopyRequestOf(const DeltaRow& row);

// The permission bits of a target folder the run creates: those of the source folder being
// synchronised (SourceFolder), with the owner's full access kept so that the run can fill it;
// nullopt (the umask's default) when the source folder's bits cannot be read.
[[nodiscard]] std::optional<std::uint32_t> TargetFolderMode(SyncContext& context);
// The owner and group of that source folder, which such a target folder is given as far as
// this process may (the group alone for an ordinary user); nullopt when they cannot be read.
[[nodiscard]] std::optional<platform::Ownership> TargetFolderOwner(SyncContext& context);

// A copy made off the walk's thread, to be finished on it in the pass's order: the source opened,
// the target checked and the bytes, bits, owner and time put into a temporary file, which only
// FinishCopy puts under the target's name. Dropped unfinished, it leaves the target as it was.
class FileCopier;
struct PreparedCopyDeleter {
  void operator()(FileCopier* copier) const;
};
using PreparedCopy = std::unique_ptr<FileCopier, PreparedCopyDeleter>;
// Touches only `fs` (and `copied`, the bytes so far); gives up (and keeps nothing) once `cancel`
// is set. With `madeIn` the file is made there, unnamed, for a target folder not made yet: it
// must lie on the file system that folder will be made on.
[[nodiscard]] PreparedCopy PrepareCopy(platform::FileSystem& fs, const CopyRequest& request, bool checkReadOnly,
                                       bool kernelCopy, const std::atomic<bool>& cancel,
                                       std::atomic<std::int64_t>* copied, const std::string& madeIn = {});
// The copy is complete and waits for FinishCopy only to get its name.
[[nodiscard]] bool CopyPrepared(const PreparedCopy& copy);
// The same copy: every field a copy is made from is equal.
[[nodiscard]] bool SameCopy(const CopyRequest& a, const CopyRequest& b);
// Reports the failure the copy met or publishes it, as CopyOneFile would have. A stop pending when
// the copy's turn came is the caller's to tell (CopyOneFile's copy would not have begun). With
// `retired`, a published copy goes there with its files still open, for the caller to close off
// the walk's thread (closing is a good part of a small file's cost); without it they are closed.
[[nodiscard]] TransferResult FinishCopy(SyncContext& context, PreparedCopy copy,
                                        std::vector<PreparedCopy>* retired = nullptr);

// The bytes go into a temporary file in the target folder that replaces the target only once it
// is complete, so the old target stays whole until then. Returns kTransferDone, kTransferFailed,
// kTransferLeaveFolder or kTransferStopPass. With `retired` the published copy goes there, as
// FinishCopy's does.
[[nodiscard]] TransferResult CopyOneFile(SyncContext& context, const CopyRequest& request,
                                         std::vector<PreparedCopy>* retired = nullptr);

// 0 when the file can be opened (and no other program holds it locked for writing), else the
// user's choice: 2 Ignore, 4 Abort.
[[nodiscard]] int CheckFileAccess(SyncContext& context, const std::string& path, int access);

// A name for an unfinished copy, unique to the copy: ".hvpart-" and 32 hex digits, the second
// half a check of the first.
[[nodiscard]] std::string CopyTempName();
// True for a name CopyTempName gives (its check holds). A name alone tells nothing: a user may
// have named a file so.
[[nodiscard]] bool IsCopyTempName(const std::string& name);
// True for a file an unfinished copy left in `folder`: a temporary name and the file's mark of
// an unfinished copy, or the name alone where the file system keeps no marks.
[[nodiscard]] bool IsCopyLeftover(platform::FileSystem& fs, const std::string& folder, const std::string& name);

}  // namespace halvoren::engine
