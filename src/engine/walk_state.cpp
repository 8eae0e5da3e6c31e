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
  if (!stat) return;
  auto [kept, added] = WrittenFileSystems.try_emplace(stat.Value.Device, folder);
  // A deleted folder notes its parent: the flush then goes through the parent, since the folder
  // kept before may be the one deleted, or inside it.
  const std::string parent = AddBackslash(folder);
  if (!added && AddBackslash(kept->second).rfind(parent, 0) == 0) kept->second = folder;
}

}  // namespace halvoren::engine
