// Copying one file into its target folder, and the access test of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// What the caller knows of the target: the comparison found no file of that name.
enum class CopyHint { None, TargetListedMissing };

// Copies sourceFolder/name to targetFolder/name and gives the target `dosTime` and the
// read-only, hidden, system and archive bits of `attributes`. The bytes go into a temporary file
// in the target folder that replaces the target only once it is complete, so the old target
// stays whole until then. `targetName`, when not empty, is the name the matched target carries
// (it differs from `name` in letter case only) and is kept. Returns 0, 1, 3 or 4.
[[nodiscard]] int CopyOneFile(SyncContext& context, const std::string& name, const std::string& sourceFolder,
                              const std::string& targetFolder, std::uint32_t attributes, std::uint32_t dosTime,
                              std::int64_t size, const std::string& targetName = {},
                              CopyHint hint = CopyHint::None);

// 0 when the file can be opened (and no other program holds it locked for writing), else the
// user's choice: 2 Ignore, 4 Abort.
[[nodiscard]] int CheckFileAccess(SyncContext& context, const std::string& path, int access);

// The name an unfinished copy of `name` carries in the target folder (listings pass over it).
[[nodiscard]] std::string CopyTempName(const std::string& name);

}  // namespace halvoren::engine
