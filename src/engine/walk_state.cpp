#include "engine/walk_state.h"

#include "engine/file_data.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace halvoren::engine {

void WalkState::KeepTargetTree(const std::string& folder) {
  if (folder.empty()) return;
  // Folded: the lines of a compressed run are kept in lower case.
  const std::string kept = platform::FoldCase(AddBackslash(folder));
  for (const std::string& known : KeptTargetFolders) {
    if (kept.rfind(known, 0) == 0) return;
  }
  KeptTargetFolders.push_back(kept);
}

bool WalkState::IsKeptTarget(const std::string& path) const {
  if (KeptTargetFolders.empty() && KeptTargetFiles.empty()) return false;
  const std::string folded = platform::FoldCase(path);
  if (KeptTargetFiles.count(folded) != 0) return true;
  const std::string asFolder = AddBackslash(folded);
  for (const std::string& kept : KeptTargetFolders) {
    if (asFolder.rfind(kept, 0) == 0) return true;
  }
  return false;
}

void WalkState::NoteWritten(platform::FileSystem& fs, const std::string& folder) {
  if (folder.empty() || !WrittenFolders.insert(folder).second) return;
  auto stat = fs.Stat(WithoutTrailingSlash(folder), false);
  if (stat && WrittenFileSystems.count(stat.Value.Device) == 0) WrittenFileSystems[stat.Value.Device] = folder;
}

}  // namespace halvoren::engine
