// A file system that hands every call to an inner one. Wrappers (fault injection, tracing)
// derive from it and override only the calls they change; a call added to FileSystem reaches
// the inner file system through every wrapper without touching them. The calls FileSystem
// composes of others itself (OpenReadWithStatus, CreateUnnamedAs, SetOwnerAndPermissions) and the
// kernel copy (CopyRange, NextDataRegion, SeekTo, SetSize) are not forwarded: through a wrapper they
// come down to the calls it sees, and every byte goes through its Read and Write.
#pragma once

#include "platform/file_system.h"
#include "platform/folder_reader.h"

namespace halvoren::platform {

// Calls go one way: the outermost wrapper passes a call to its inner file system, and the result
// comes back unchanged. What the inner object calls on itself stays there and does not come up to
// a wrapper's overrides. File handles pass through untranslated, so a wrapper that returns handles
// of its own from an open call must also override the calls that take a FileHandle.
class ForwardingFileSystem : public FileSystem {
 public:
  // The inner file system is borrowed, not owned, so it must outlive this object. Wrappers can be
  // stacked: with A around B around C, a Read on A runs B's Read and then C's, unless one of them
  // overrides it.
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  void SetRunRoots(const std::vector<std::string>& roots) override { inner_.SetRunRoots(roots); }
  IoValue<std::vector<DirEntry>> FindEntries(const std::string& folder, const std::string& pattern,
                                             const SearchOptions& options) override {
    return inner_.FindEntries(folder, pattern, options);
  }
  // The reader is made by the inner file system, and the caller owns it. What it delivers does not
  // pass through FindEntries of a wrapper, so a wrapper that changes listings has to override both
  // calls.
  std::unique_ptr<FolderReader> OpenFolderReader(const std::string& folder, const std::string& pattern,
                                                 const SearchOptions& options) override {
    return inner_.OpenFolderReader(folder, pattern, options);
  }
  void StartWriteBack(FileHandle handle, std::int64_t offset, std::int64_t length) override {
    inner_.StartWriteBack(handle, offset, length);
  }
  IoValue<DirEntry> Stat(const std::string& path, bool readStoredAttributes) override {
    return inner_.Stat(path, readStoredAttributes);
  }
  IoValue<DirEntry> StatHandle(FileHandle handle, bool readStoredAttributes) override {
    return inner_.StatHandle(handle, readStoredAttributes);
  }
  IoValue<FileHandle> OpenRead(const std::string& path) override { return inner_.OpenRead(path); }
  IoValue<FileHandle> OpenWrite(const std::string& path, bool append) override { return inner_.OpenWrite(path, append); }
  IoValue<FileHandle> CreateNew(const std::string& path) override { return inner_.CreateNew(path); }
  IoValue<FileHandle> CreateUnnamed(const std::string& folder) override { return inner_.CreateUnnamed(folder); }
  IoStatus LinkUnnamed(FileHandle handle, const std::string& path) override { return inner_.LinkUnnamed(handle, path); }
  IoValue<FileHandle> HoldFile(const std::string& path) override { return inner_.HoldFile(path); }
  IoValue<std::size_t> Read(FileHandle handle, void* buffer, std::size_t size) override {
    return inner_.Read(handle, buffer, size);
  }
  // Reads at an offset do not come down to Read here. A wrapper that counts, alters or fails reads
  // has to override both, and likewise both Write and WriteAt.
  IoValue<std::size_t> ReadAt(FileHandle handle, void* buffer, std::size_t size, std::int64_t offset) override {
    return inner_.ReadAt(handle, buffer, size, offset);
  }
  IoStatus WriteAt(FileHandle handle, const void* data, std::size_t size, std::int64_t offset) override {
    return inner_.WriteAt(handle, data, size, offset);
  }
  IoStatus Write(FileHandle handle, const void* data, std::size_t size) override {
    return inner_.Write(handle, data, size);
  }
  IoStatus Sync(FileHandle handle) override { return inner_.Sync(handle); }
  // A wrapper that keeps a record per handle drops it here. Handles are handed out by OpenRead,
  // OpenWrite, CreateNew, CreateUnnamed and HoldFile.
  IoStatus Close(FileHandle handle) override { return inner_.Close(handle); }
  IoStatus Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
  IoStatus RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }
  // Default arguments follow the static type of the object in the call, not the override that
  // runs, so these must stay equal to those of FileSystem. Both values are passed on explicitly,
  // which leaves the inner defaults unused.
  IoStatus CreateFolder(const std::string& path, std::optional<std::uint32_t> mode = std::nullopt,
                        std::optional<Ownership> owner = std::nullopt) override {
    return inner_.CreateFolder(path, mode, owner);
  }
  IoStatus RemoveFolder(const std::string& path) override { return inner_.RemoveFolder(path); }
  IoStatus SetFileDosTime(const std::string& path, std::uint32_t dosTime) override {
    return inner_.SetFileDosTime(path, dosTime);
  }
  // Overriding just one SetFileDosTime in a derived class hides the other from calls made through
  // that class's own type; calls through FileSystem& still find both. The same holds for the
  // SetAttributes pair.
  IoStatus SetFileDosTime(FileHandle handle, std::uint32_t dosTime) override {
    return inner_.SetFileDosTime(handle, dosTime);
  }
  IoStatus SetFileTime(FileHandle handle, Timestamp time) override { return inner_.SetFileTime(handle, time); }
  std::int64_t TimeStep(const std::string& folder) override { return inner_.TimeStep(folder); }
  IoStatus SetAttributes(const std::string& path, std::uint32_t attributes) override {
    return inner_.SetAttributes(path, attributes);
  }
  IoStatus SetAttributes(FileHandle handle, std::uint32_t attributes) override {
    return inner_.SetAttributes(handle, attributes);
  }
  IoStatus SetNewFileAttributes(FileHandle handle, std::uint32_t attributes) override {
    return inner_.SetNewFileAttributes(handle, attributes);
  }
  IoValue<std::uint32_t> GetAttributes(const std::string& path) override { return inner_.GetAttributes(path); }
  IoStatus SetPermissions(FileHandle handle, std::uint32_t mode) override { return inner_.SetPermissions(handle, mode); }
  IoStatus SetOwner(FileHandle handle, std::uint32_t owner, std::uint32_t group) override {
    return inner_.SetOwner(handle, owner, group);
  }
  IoStatus MarkPartial(FileHandle handle) override { return inner_.MarkPartial(handle); }
  IoValue<bool> HasPartialMark(const std::string& path) override { return inner_.HasPartialMark(path); }
  IoStatus ClearPartialMark(const std::string& path) override { return inner_.ClearPartialMark(path); }
  IoValue<bool> IsLockedByOther(const std::string& path) override { return inner_.IsLockedByOther(path); }
  std::int64_t FreeSpace(const std::string& path) override { return inner_.FreeSpace(path); }
  IoStatus FlushFileSystem(const std::string& path) override { return inner_.FlushFileSystem(path); }
  std::vector<MountEntry> Mounts() override { return inner_.Mounts(); }

 protected:
  // Lets an override do the real work on the wrapped object. Calling the same method on itself
  // instead would recurse.
  FileSystem& Inner() { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace halvoren::platform
