// A forwarding file system that injects failures, for tests of every failure path: the Nth call
// of a kind fails with a chosen errno (counting from 1), or every call from the Nth on.
#pragma once

#include <map>

#include "platform/file_system.h"

namespace halvoren::platform {

enum class FaultOp { Find, Stat, OpenRead, OpenWrite, CreateUnnamed, Link, Read, Write, Sync, Close,
                     Rename, RemoveFile, CreateFolder, RemoveFolder, SetTime, SetAttributes };

class FaultFileSystem : public FileSystem {
 public:
  explicit FaultFileSystem(FileSystem& inner) : inner_(inner) {}

  // Fail the `nth` call of `op` (1 = the next one) with `error`; with `sticky` every later call
  // fails too.
  void FailNth(FaultOp op, int nth, int error, bool sticky = false);
  // A write fails once `byteLimit` bytes have been written through this wrapper in total (counted
  // from this call on); the bytes up to the limit are written first (a short write, as a full
  // disk gives).
  void FailWritesAfterBytes(std::int64_t byteLimit, int error);
  void Clear();
  [[nodiscard]] int Calls(FaultOp op) const;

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

  // Free space to report instead of the real value (tests of the space check); -2 = real value.
  std::int64_t FreeSpaceOverride = -2;

 private:
  struct Rule {
    int Nth = 0;
    int Error = 0;
    bool Sticky = false;
  };
  // Counts the call and returns the errno to inject, 0 for none.
  int Hit(FaultOp op);

  FileSystem& inner_;
  std::map<FaultOp, int> calls_;
  std::map<FaultOp, Rule> rules_;
  std::int64_t writeByteLimit_ = -1;
  int writeByteError_ = 0;
  std::int64_t bytesWritten_ = 0;
};

}  // namespace halvoren::platform
