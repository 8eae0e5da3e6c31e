// A panel's list built from a folder read elsewhere and handed over in batches, so that a window
// can show the first files of a large folder while the rest is read. The records, their order,
// the folder size and the messages are those ListFolderFiles gives a panel; the selection rules
// are applied here, on the caller's thread, to each batch as it comes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/panel_state.h"
#include "platform/file_system.h"

namespace halvoren::engine {

class SyncContext;

class PanelListing {
 public:
  // Empties the panel's list of `side` and works out what to read: the folder and its patterns
  // (the include patterns, or every name while folders are replicated), read in turn.
  PanelListing(SyncContext& context, Side side);

  [[nodiscard]] Side ListSide() const { return side_; }
  // The folder, ending with '/'.
  [[nodiscard]] const std::string& Folder() const { return folder_; }
  [[nodiscard]] const std::vector<std::string>& Patterns() const { return patterns_; }
  [[nodiscard]] const platform::SearchOptions& Search() const { return search_; }

  // The next entries of the reading, patterns in turn, each in the order it was read.
  void Add(std::span<const platform::DirEntry> entries);
  // The folder could not be read for one pattern: the list is not the whole folder.
  void Unreadable();
  // The listing is done (or was stopped, `stopped`): the window is told the list changed.
  // False when the list is not the whole folder.
  bool Finish(bool stopped = false);
  [[nodiscard]] std::size_t Count() const;

 private:
  SyncContext& context_;
  Side side_;
  std::string folder_;
  std::vector<std::string> patterns_;
  platform::SearchOptions search_;
  std::string previous_;
  bool first_ = true;
  bool complete_ = true;
};

}  // namespace halvoren::engine
