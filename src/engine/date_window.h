// The date window of the selection: the applied bounds and the label that shows them.
#pragma once

#include "engine/sync_options.h"

namespace halvoren::engine {

// Recomputes DateFromLabel, DateToLabel and UseFileDatesLabel from the date choice; `today` is
// the packed date of today at midnight.
void UpdateDateWindow(SyncOptions& options, std::uint32_t today);

// "File Dates: " + lower bound + " To: " + upper bound, each in the "c" form.
[[nodiscard]] std::string DateWindowLabel(std::uint32_t from, std::uint32_t to);

// Whether a file time lies inside the window; only whole days count.
[[nodiscard]] bool InsideDateWindow(std::uint32_t fileTime, std::uint32_t from, std::uint32_t to);

}  // namespace halvoren::engine
