// What a run's walk through the folder tree keeps for itself: the folder queue, the folders and
// files it leaves alone, and the file systems it wrote to. The run driver owns it; the routines
// of a run are handed it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/file_data.h"
#include "engine/panel_state.h"
#include "engine/run_state.h"

namespace halvoren::platform {
class FileSystem;
}

namespace halvoren::engine {

struct WalkState {
  // The folder pair the walk is working on and its two lists. Published (Walking) from the first
  // folder the walk enters until the walk ends: the window shows this pair while a run walks,
  // and the panels keep their own folders and lists.
  std::string SourceFolder;
  std::string TargetFolder;
  FileList SourceList;
  FileList TargetList;
  bool Walking = false;
  [[nodiscard]] WorkPair Pair() { return {SourceFolder, TargetFolder, SourceList, TargetList}; }
  // The folder pairs still to walk, in step; QueueTags only during a batch run.
  std::vector<std::string> SourceDirList;
  std::vector<std::string> TargetDirList;
  std::vector<QueueTag> QueueTags;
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
  // The file systems the run wrote to, by device, each with a folder on it; flushed at its end.
  std::map<std::uint64_t, std::string> WrittenFileSystems;
  std::unordered_set<std::string> WrittenFolders;

  // Leaves the target folder and everything below it alone for the rest of the run.
  void KeepTargetTree(const std::string& folder);
  // True when the path (a file or a folder) lies at or below a kept folder, or is a kept file.
  [[nodiscard]] bool IsKeptTarget(const std::string& path) const;
  // Remembers that the run wrote into `folder`, so that its file system is flushed at the end.
  void NoteWritten(platform::FileSystem& fs, const std::string& folder);
};

}  // namespace halvoren::engine
