// A run of the Synchronize command: the folder queue, the tree walk and the end steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/originator.h"

namespace halvoren::engine {

class SyncContext;
struct WalkState;

// How a run of the Synchronize command ended: done ("Done!"), done with messages on the
// Messages page ("Done: There are messages!"), stopped, or not started (a run already going on,
// the controls busy, or a folder pair refused before anything was done).
enum class RunOutcome { Done, DoneWithMessages, Stopped, NotStarted };

// Starts a run unless one is running (twice with "Delete Unmatched Files Prior to Sync"); the
// outcome is that of the last run made.
RunOutcome SyncButtonClick(SyncContext& context, Originator originator);
RunOutcome RunSynchronization(SyncContext& context, Originator originator);
[[nodiscard]] int SyncDirectories(SyncContext& context, WalkState& walk, Originator originator);
// Queues the folders of the run: the batch rows', or the source panel's folder (with its tree)
// paired with `target`, the folder RunTarget gave.
void QueueSourceFolders(SyncContext& context, WalkState& walk, Originator originator, const std::string& target);
// Queues the pair and every folder below the source (pre-order); the number of folders below, or
// -1 when stopped.
[[nodiscard]] std::int64_t QueueFolderTree(SyncContext& context, WalkState& walk, const std::string& source,
                                           const std::string& target);
[[nodiscard]] int WalkFolderQueue(SyncContext& context, WalkState& walk, Originator originator);
// The folder a run of the source panel's folder into `target` synchronises into: `target`
// itself, or with Create Sub-Folder the sub-folder named like the source there (one differing
// only in case is used under its own name), created when missing. Empty when it cannot be
// created or entered.
[[nodiscard]] std::optional<std::string> RunTarget(SyncContext& context, WalkState& walk, Originator originator,
                                                   const std::string& target);
[[nodiscard]] bool EnsureTargetFolder(SyncContext& context, WalkState& walk, Originator originator,
                                      const std::string& path);
void RemoveCreatedFolders(SyncContext& context);

}  // namespace halvoren::engine
