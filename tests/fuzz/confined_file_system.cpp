/*
 * Places a path check in front of operations that change the disk. Each override hands its path to
 * Change, which returns only if Inside accepts it, and then forwards the call with its arguments
 * unchanged to Inner(). The check must come first, since a forwarded call has already touched the
 * disk.
 */
#include "confined_file_system.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace halvoren::fuzz {

using platform::FileHandle;
using platform::IoStatus;
using platform::IoValue;

// Works on the text of the path, so the path need not exist yet. With the root "/r/", "/r/a/../b"
// becomes "/r/b" and is inside, while "/r/../x" becomes "/x" and is not. A path that cannot be
// made absolute counts as outside.
bool ConfinedFileSystem::Inside(const std::string& path) const {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return false;
  const std::string normal = absolute.lexically_normal().string();
  // The root's final slash keeps a neighbour such as "/rx" from matching "/r/". The second test
  // accepts the root itself written without that slash.
  return normal.compare(0, root_.size(), root_) == 0 || normal + "/" == root_;
}

void ConfinedFileSystem::Change(const char* what, const std::string& path) const {
  if (Inside(path)) return;
  std::fprintf(stderr, "halvoren fuzz: %s outside the program folder: '%s'\n", what, path.c_str());
  // Flushed by hand because abort need not write out buffered text.
  std::fflush(stderr);
  std::abort();
}

IoValue<FileHandle> ConfinedFileSystem::OpenWrite(const std::string& path, bool append) {
  Change("writing", path);
  return Inner().OpenWrite(path, append);
}

IoValue<FileHandle> ConfinedFileSystem::CreateNew(const std::string& path) {
  Change("creating", path);
  return Inner().CreateNew(path);
}

IoValue<FileHandle> ConfinedFileSystem::CreateUnnamed(const std::string& folder) {
  // The new file has no name to check, so its folder is checked, with a slash added to mark it as
  // one.
  Change("creating a file", folder + "/");
  return Inner().CreateUnnamed(folder);
}

IoStatus ConfinedFileSystem::LinkUnnamed(FileHandle handle, const std::string& path) {
  Change("creating", path);
  return Inner().LinkUnnamed(handle, path);
}

IoStatus ConfinedFileSystem::Rename(const std::string& from, const std::string& to) {
  // Both ends are checked, because a rename takes an entry away from one place and may replace one
  // at the other.
  Change("renaming", from);
  Change("renaming onto", to);
  return Inner().Rename(from, to);
}

IoStatus ConfinedFileSystem::RemoveFile(const std::string& path) {
  Change("deleting", path);
  return Inner().RemoveFile(path);
}

IoStatus ConfinedFileSystem::CreateFolder(const std::string& path, std::optional<std::uint32_t> mode,
                                          std::optional<platform::Ownership> owner) {
  Change("creating a folder", path);
  return Inner().CreateFolder(path, mode, owner);
}

IoStatus ConfinedFileSystem::RemoveFolder(const std::string& path) {
  Change("removing a folder", path);
  return Inner().RemoveFolder(path);
}

IoStatus ConfinedFileSystem::SetFileDosTime(const std::string& path, std::uint32_t dosTime) {
  Change("setting the time of", path);
  return Inner().SetFileDosTime(path, dosTime);
}

IoStatus ConfinedFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
  Change("setting the attributes of", path);
  return Inner().SetAttributes(path, attributes);
}

IoStatus ConfinedFileSystem::ClearPartialMark(const std::string& path) {
  Change("changing the marks of", path);
  return Inner().ClearPartialMark(path);
}

IoStatus ConfinedFileSystem::FlushFileSystem(const std::string& path) {
  Change("flushing", path);
  return Inner().FlushFileSystem(path);
}

}  // namespace halvoren::fuzz
