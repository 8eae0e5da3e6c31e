// The real file system. Below the roots a run declares (SetRunRoots), every call is made
// relative to a handle of the path's parent folder, reached from the root's handle without
// following symbolic links; the last few folder handles are kept, so a walk that works one
// folder at a time opens each folder about once.
#pragma once

#include <atomic>
#include <memory>

#include "platform/file_system.h"

namespace halvoren::platform {

class PosixFileSystem : public FileSystem {
 public:
  struct Options {
    // Resolve a folder below a root with one openat2 call (RESOLVE_NO_SYMLINKS); off, or where
    // the kernel lacks openat2, the folders are opened one by one with O_NOFOLLOW.
    bool ResolveInOneCall = true;
  };

  PosixFileSystem();
  explicit PosixFileSystem(Options options);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  void SetRunRoots(const std::vector<std::string>& roots) override;
  IoValue<std::vector<DirEntry>> FindEntries(const std::string& folder, const std::string& pattern,
                                             const SearchOptions& options) override;
  IoStatus ForEachEntry(const std::string& folder, const std::string& pattern, const SearchOptions& options,
                        const std::function<void(std::size_t)>& expect,
                        const std::function<bool(DirEntry&)>& take) override;
  // Reads through the folder's own handle, so its Next may run on another thread.
  std::unique_ptr<FolderReader> OpenFolderReader(const std::string& folder, const std::string& pattern,
                                                 const SearchOptions& options) override;
  IoValue<DirEntry> Stat(const std::string& path, bool readStoredAttributes) override;
  void StartWriteBack(FileHandle handle, std::int64_t offset, std::int64_t length) override;
  IoValue<DirEntry> StatHandle(FileHandle handle, bool readStoredAttributes) override;
  IoValue<FileHandle> OpenRead(const std::string& path) override;
  IoValue<FileHandle> OpenReadWithStatus(const std::string& path, DirEntry& status) override;
  IoValue<FileHandle> OpenWrite(const std::string& path, bool append) override;
  IoValue<FileHandle> CreateNew(const std::string& path) override;
  IoValue<FileHandle> CreateUnnamed(const std::string& folder) override;
  IoValue<FileHandle> CreateUnnamedAs(const std::string& folder, std::uint32_t mode) override;
  IoStatus LinkUnnamed(FileHandle handle, const std::string& path) override;
  IoValue<FileHandle> HoldFile(const std::string& path) override;
  IoValue<std::size_t> Read(FileHandle handle, void* buffer, std::size_t size) override;
  IoStatus Write(FileHandle handle, const void* data, std::size_t size) override;
  IoValue<std::size_t> ReadAt(FileHandle handle, void* buffer, std::size_t size, std::int64_t offset) override;
  IoStatus WriteAt(FileHandle handle, const void* data, std::size_t size, std::int64_t offset) override;
  IoStatus Sync(FileHandle handle) override;
  IoValue<std::size_t> CopyRange(FileHandle from, FileHandle to, std::size_t size) override;
  IoStatus SeekTo(FileHandle handle, std::int64_t offset) override;
  IoValue<DataRegion> NextDataRegion(FileHandle handle, std::int64_t offset) override;
  IoStatus SetSize(FileHandle handle, std::int64_t size) override;
  IoStatus Close(FileHandle handle) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus RemoveFile(const std::string& path) override;
  IoStatus CreateFolder(const std::string& path, std::optional<std::uint32_t> mode = std::nullopt,
                        std::optional<Ownership> owner = std::nullopt) override;
  IoStatus RemoveFolder(const std::string& path) override;
  IoStatus SetFileDosTime(const std::string& path, std::uint32_t dosTime) override;
  IoStatus SetFileDosTime(FileHandle handle, std::uint32_t dosTime) override;
  IoStatus SetFileTime(FileHandle handle, Timestamp time) override;
  std::int64_t TimeStep(const std::string& folder) override;
  IoStatus SetAttributes(const std::string& path, std::uint32_t attributes) override;
  IoStatus SetAttributes(FileHandle handle, std::uint32_t attributes) override;
  IoStatus SetNewFileAttributes(FileHandle handle, std::uint32_t attributes) override;
  IoValue<std::uint32_t> GetAttributes(const std::string& path) override;
  IoStatus SetPermissions(FileHandle handle, std::uint32_t mode) override;
  IoStatus SetOwner(FileHandle handle, std::uint32_t owner, std::uint32_t group) override;
  IoStatus SetOwnerAndPermissions(FileHandle handle, std::uint32_t owner, std::uint32_t group,
                                  std::uint32_t mode) override;
  IoStatus MarkPartial(FileHandle handle) override;
  IoValue<bool> HasPartialMark(const std::string& path) override;
  IoStatus ClearPartialMark(const std::string& path) override;
  IoValue<bool> IsLockedByOther(const std::string& path) override;
  std::int64_t FreeSpace(const std::string& path) override;
  IoStatus FlushFileSystem(const std::string& path) override;
  std::vector<MountEntry> Mounts() override { return ReadMounts(); }

  class Folders;

 private:
  std::unique_ptr<Folders> folders_;
  // Linking a handle without its path was refused once (no capability for it): not tried again.
  std::atomic<bool> noEmptyPathLink_{false};
};

}  // namespace halvoren::platform
