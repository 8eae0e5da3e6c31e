// Reading a folder into a panel's file list through the selection rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/file_data.h"
#include "engine/panel_state.h"

namespace halvoren::engine {

class SyncContext;
struct SyncOptions;

// Fills the list of `side` of the pair the context works on (Work()) from its folder of that side; SDirSize or TDirSize become
// the bytes of the files that passed. False when the folder, or an entry of it, could not be
// read (during a walk a folder that cannot be read is a run message): the list is then not the
// whole folder, and nothing may be decided from what is missing in it.
bool ListFolderFiles(SyncContext& context, Side side);
// The same for a pair of the caller's (the walk's): its folder of `side` into its list.
bool ListFolderFiles(SyncContext& context, WorkPair pair, Side side);

struct ListingRequest;
// What the walk's listing of `folder` on `side` asks FindEntries, as ListFolderFiles asks it
// during a walk (its first pattern; nullopt when the include patterns are more than one).
[[nodiscard]] std::optional<ListingRequest> WalkListingRequest(SyncContext& context, const std::string& folder,
                                                               Side side);

// The selection test of one found file; a file that passes is appended to the list of `side`.
// Exclusions are reported for the source side only. `writeTime` is the file's modification time
// as its file system keeps it; an archive member has none.
bool SelectListedFile(SyncContext& context, const std::string& name, const std::string& folder, Side side,
                      std::int64_t compressedSize, std::uint32_t attributes, std::uint32_t fileTime,
                      std::int64_t size, std::optional<platform::Timestamp> writeTime = std::nullopt);

// The same for a pair of the caller's.
bool SelectListedFile(SyncContext& context, WorkPair pair, const std::string& name, const std::string& folder,
                      Side side, std::int64_t compressedSize, std::uint32_t attributes, std::uint32_t fileTime,
                      std::int64_t size, std::optional<platform::Timestamp> writeTime);

// Why the selection leaves a found file out (its attribute boxes, excluded name parts, size limits
// or date window), empty when it takes it; `dateOnly` is set where the report shows the file's
// date without its time.
[[nodiscard]] std::string ExclusionReason(const SyncOptions& options, const std::string& name,
                                          std::uint32_t attributes, std::uint32_t fileTime, std::int64_t size,
                                          bool* dateOnly = nullptr);

}  // namespace halvoren::engine
