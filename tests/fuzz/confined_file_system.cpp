#include "confined_file_system.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace halvoren::fuzz {

using platform::DirEntry;
using platform::FileHandle;
using platform::IoStatus;
using platform::IoValue;

bool ConfinedFileSystem::Inside(const std::string& path) const {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return false;
  const std::string normal = absolute.lexically_normal().string();
  return normal.compare(0, root_.size(), root_) == 0 || normal + "/" == root_;
}

void ConfinedFileSystem::Change(const char* what, const std::string& path) const {
  if (Inside(path)) return;
  std::fprintf(stderr, "halvoren fuzz: %s outside the program folder: '%s'\n", what, path.c_str());
  std::fflush(stderr);
  std::abort();
}

IoValue<std::vector<DirEntry>> ConfinedFileSystem::FindEntries(const std::string& folder, const std::string& pattern,
                                                               const platform::SearchOptions& options) {
  return disk_.FindEntries(folder, pattern, options);
}

IoValue<DirEntry> ConfinedFileSystem::Stat(const std::string& path, bool readStoredAttributes) {
  return disk_.Stat(path, readStoredAttributes);
}

IoValue<FileHandle> ConfinedFileSystem::OpenRead(const std::string& path) {
  return disk_.OpenRead(path);
}

IoValue<FileHandle> ConfinedFileSystem::OpenWrite(const std::string& path, bool append) {
  Change("writing", path);
  return disk_.OpenWrite(path, append);
}

IoValue<FileHandle> ConfinedFileSystem::CreateUnnamed(const std::string& folder) {
  Change("creating a file", folder + "/");
  return disk_.CreateUnnamed(folder);
}

IoStatus ConfinedFileSystem::LinkUnnamed(FileHandle handle, const std::string& path) {
  Change("creating", path);
  return disk_.LinkUnnamed(handle, path);
}

IoValue<std::size_t> ConfinedFileSystem::Read(FileHandle handle, void* buffer, std::size_t size) {
  return disk_.Read(handle, buffer, size);
}

IoStatus ConfinedFileSystem::Write(FileHandle handle, const void* data, std::size_t size) {
  return disk_.Write(handle, data, size);
}

IoStatus ConfinedFileSystem::Sync(FileHandle handle) { return disk_.Sync(handle); }

IoStatus ConfinedFileSystem::Close(FileHandle handle) { return disk_.Close(handle); }

IoStatus ConfinedFileSystem::Rename(const std::string& from, const std::string& to) {
  Change("renaming", from);
  Change("renaming onto", to);
  return disk_.Rename(from, to);
}

IoStatus ConfinedFileSystem::RemoveFile(const std::string& path) {
  Change("deleting", path);
  return disk_.RemoveFile(path);
}

IoStatus ConfinedFileSystem::CreateFolder(const std::string& path) {
  Change("creating a folder", path);
  return disk_.CreateFolder(path);
}

IoStatus ConfinedFileSystem::RemoveFolder(const std::string& path) {
  Change("removing a folder", path);
  return disk_.RemoveFolder(path);
}

IoStatus ConfinedFileSystem::SetFileDosTime(const std::string& path, std::uint32_t dosTime) {
  Change("setting the time of", path);
  return disk_.SetFileDosTime(path, dosTime);
}

IoStatus ConfinedFileSystem::SetFileDosTime(FileHandle handle, std::uint32_t dosTime) {
  return disk_.SetFileDosTime(handle, dosTime);
}

IoStatus ConfinedFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
  Change("setting the attributes of", path);
  return disk_.SetAttributes(path, attributes);
}

IoStatus ConfinedFileSystem::SetAttributes(FileHandle handle, std::uint32_t attributes) {
  return disk_.SetAttributes(handle, attributes);
}

IoStatus ConfinedFileSystem::SetNewFileAttributes(FileHandle handle, std::uint32_t attributes) {
  return disk_.SetNewFileAttributes(handle, attributes);
}

IoValue<std::uint32_t> ConfinedFileSystem::GetAttributes(const std::string& path) {
  return disk_.GetAttributes(path);
}

IoValue<bool> ConfinedFileSystem::IsLockedByOther(const std::string& path) {
  return disk_.IsLockedByOther(path);
}

std::int64_t ConfinedFileSystem::FreeSpace(const std::string& path) { return disk_.FreeSpace(path); }

IoStatus ConfinedFileSystem::FlushFileSystem(const std::string& path) {
  Change("flushing", path);
  return disk_.FlushFileSystem(path);
}

}  // namespace halvoren::fuzz
