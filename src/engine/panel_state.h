// What a file panel holds: the folder it is open on and the files listed there. Whoever shows
// the panels owns them; the engine reads and lists them for the window's commands and starts a
// run from their pair, but a run's walk never moves them.
#pragma once

#include <string>

#include "engine/file_data.h"

namespace halvoren::engine {

struct PanelState {
  std::string Folder;
  FileList List;
};

// A folder pair and its two lists, as a folder pass works on it: the two panels, or the pair a
// run's walk is working on.
struct WorkPair {
  std::string& SourceFolder;
  std::string& TargetFolder;
  FileList& SourceList;
  FileList& TargetList;
};

}  // namespace halvoren::engine
