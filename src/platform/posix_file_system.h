// The real file system.
#pragma once

#include "platform/file_system.h"

namespace halvoren::platform {

class PosixFileSystem : public FileSystem {
 public:
  IoValue<std::vector<DirEntry>> FindEntries(const std::string& folder, const std::string& pattern,
                                             const SearchOptions& options) override;
  IoValue<DirEntry> Stat(const std::string& path, bool readStoredAttributes) override;
  IoValue<FileHandle> OpenRead(const std::string& path) override;
  IoValue<FileHandle> OpenWrite(const std::string& path, bool append) override;
  IoValue<FileHandle> CreateUnnamed(const std::string& folder) override;
  IoStatus LinkUnnamed(FileHandle handle, const std::string& path) override;
  IoValue<std::size_t> Read(FileHandle handle, void* buffer, std::size_t size) override;
  IoStatus Write(FileHandle handle, const void* data, std::size_t size) override;
  IoStatus Sync(FileHandle handle) override;
  IoStatus RestrictToOwner(FileHandle handle) override;
  IoStatus Close(FileHandle handle) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus RemoveFile(const std::string& path) override;
  IoStatus CreateFolder(const std::string& path) override;
  IoStatus RemoveFolder(const std::string& path) override;
  IoStatus SetFileDosTime(const std::string& path, std::uint32_t dosTime) override;
  IoStatus SetFileDosTime(FileHandle handle, std::uint32_t dosTime) override;
  IoStatus SetAttributes(const std::string& path, std::uint32_t attributes) override;
  IoStatus SetAttributes(FileHandle handle, std::uint32_t attributes) override;
  IoStatus SetNewFileAttributes(FileHandle handle, std::uint32_t attributes) override;
  IoValue<std::uint32_t> GetAttributes(const std::string& path) override;
  IoValue<bool> IsLockedByOther(const std::string& path) override;
  std::int64_t FreeSpace(const std::string& path) override;
  IoStatus FlushFileSystem(const std::string& path) override;
};

}  // namespace halvoren::platform
