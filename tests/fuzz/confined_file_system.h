// The real file system, kept to one folder for changes: reading goes anywhere, as the program's
// own does, but creating, writing, renaming or deleting anything outside the folder is a fault
// of the program (an input made it reach out of its folder). The target ends with the path
// before the change is made.
#pragma once

#include <string>

#include "platform/posix_file_system.h"

namespace halvoren::fuzz {

class ConfinedFileSystem : public platform::FileSystem {
 public:
  // `root` ends with '/'.
  explicit ConfinedFileSystem(std::string root) : root_(std::move(root)) {}

  // Whether `path`, made absolute and without "." and ".." parts, lies inside the folder.
  [[nodiscard]] bool Inside(const std::string& path) const;

  platform::IoValue<std::vector<platform::DirEntry>> FindEntries(const std::string& folder, const std::string& pattern,
                                                                 const platform::SearchOptions& options) override;
  platform::IoValue<platform::DirEntry> Stat(const std::string& path, bool readStoredAttributes) override;
  platform::IoValue<platform::FileHandle> OpenRead(const std::string& path) override;
  platform::IoValue<platform::FileHandle> OpenWrite(const std::string& path, bool append) override;
  platform::IoValue<platform::FileHandle> CreateUnnamed(const std::string& folder) override;
  platform::IoStatus LinkUnnamed(platform::FileHandle handle, const std::string& path) override;
  platform::IoValue<std::size_t> Read(platform::FileHandle handle, void* buffer, std::size_t size) override;
  platform::IoStatus Write(platform::FileHandle handle, const void* data, std::size_t size) override;
  platform::IoStatus Sync(platform::FileHandle handle) override;
  platform::IoStatus Close(platform::FileHandle handle) override;
  platform::IoStatus Rename(const std::string& from, const std::string& to) override;
  platform::IoStatus RemoveFile(const std::string& path) override;
  platform::IoStatus CreateFolder(const std::string& path) override;
  platform::IoStatus RemoveFolder(const std::string& path) override;
  platform::IoStatus SetFileDosTime(const std::string& path, std::uint32_t dosTime) override;
  platform::IoStatus SetFileDosTime(platform::FileHandle handle, std::uint32_t dosTime) override;
  platform::IoStatus SetAttributes(const std::string& path, std::uint32_t attributes) override;
  platform::IoStatus SetAttributes(platform::FileHandle handle, std::uint32_t attributes) override;
  platform::IoStatus SetNewFileAttributes(platform::FileHandle handle, std::uint32_t attributes) override;
  platform::IoValue<std::uint32_t> GetAttributes(const std::string& path) override;
  platform::IoValue<bool> IsLockedByOther(const std::string& path) override;
  std::int64_t FreeSpace(const std::string& path) override;
  platform::IoStatus FlushFileSystem(const std::string& path) override;
  std::vector<platform::MountEntry> Mounts() override { return disk_.Mounts(); }

 private:
  // Ends the target when a change would reach outside the folder.
  void Change(const char* what, const std::string& path) const;

  std::string root_;
  platform::PosixFileSystem disk_;
};

}  // namespace halvoren::fuzz
