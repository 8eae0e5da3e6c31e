// Unmatched target items: collecting them, deleting them after a run, deleting folder trees.
#pragma once

#include <string>

#include "engine/originator.h"
#include "reporting/report_entry.h"

namespace halvoren::engine {

class SyncContext;
struct WalkState;

// The date text of a folder line on the UnMatched page.
inline constexpr const char* kUnmatchedFolderDateText = reporting::kFolderMarkDateText;

void CollectUnmatchedFolders(SyncContext& context, const std::string& targetFolder);
// False when the user cancelled the deletion. What the walk keeps stays.
[[nodiscard]] bool DeleteUnmatchedAfterRun(SyncContext& context, const WalkState& walk, Originator originator);
// Deletes everything inside the folder; a folder on another file system (a mount) is a message
// and stays, with the folders holding it. True when the folder is empty afterwards.
bool DeleteFolderContents(SyncContext& context, const std::string& folder);
[[nodiscard]] bool RemoveFolder(SyncContext& context, const std::string& folder);

// The report's Delete command on the selected lines of the Added, Updated or UnMatched page.
// `ask` puts the confirmation question first (the menu); the run's own deletion skips it.
void DeleteSelectedReportLines(SyncContext& context, int category, bool ask);

}  // namespace halvoren::engine
