// A forwarding file system that injects failures, for tests of every failure path: the Nth call
// of a kind fails with a chosen errno (counting from 1), or every call from the Nth on; a failure
// can also be tied to a path or the folder tree below it. A hook sees every call before it is
// forwarded, so a test can change the disk at a chosen moment (swap a folder for a link).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/forwarding_file_system.h"

namespace halvoren::platform {

enum class FaultOp { Find, Stat, OpenRead, OpenWrite, CreateUnnamed, Link, Read, Write, Sync, Close,
                     Rename, RemoveFile, CreateFolder, RemoveFolder, SetTime, SetAttributes };

class FaultFileSystem : public ForwardingFileSystem {
 public:
  // The call's kind, its number over every kind (1 = the first since the hook was set) and the
  // path it names (the first one for a rename; empty for calls on a handle).
  using CallHook = std::function<void(FaultOp op, int call, const std::string& path)>;

  explicit FaultFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // Fail the `nth` call of `op` (1 = the next one) with `error`; with `sticky` every later call
  // fails too.
  void FailNth(FaultOp op, int nth, int error, bool sticky = false);
  // Fail the `nth` call of `op` (counted from now) that names `path` or a path below it.
  void FailPath(FaultOp op, const std::string& path, int error, int nth = 1, bool sticky = false);
  // A write fails once `byteLimit` bytes have been written through this wrapper in total (counted
  // from this call on); the bytes up to the limit are written first (a short write, as a full
  // disk gives).
  void FailWritesAfterBytes(std::int64_t byteLimit, int error);
  void OnCall(CallHook hook);
  void Clear();
  [[nodiscard]] int Calls(FaultOp op) const;
  // Status calls on an open file that asked for its stored bits.
  [[nodiscard]] int StoredBitsReadsOnHandles() const { return storedBitsReads_; }

  IoValue<std::vector<DirEntry>> FindEntries(const std::string& folder, const std::string& pattern,
                                             const SearchOptions& options) override;
  IoValue<DirEntry> Stat(const std::string& path, bool readStoredAttributes) override;
  IoValue<DirEntry> StatHandle(FileHandle handle, bool readStoredAttributes) override;
  IoValue<FileHandle> OpenRead(const std::string& path) override;
  IoValue<FileHandle> OpenWrite(const std::string& path, bool append) override;
  IoValue<FileHandle> CreateNew(const std::string& path) override;
  IoValue<FileHandle> CreateUnnamed(const std::string& folder) override;
  IoStatus LinkUnnamed(FileHandle handle, const std::string& path) override;
  IoValue<std::size_t> Read(FileHandle handle, void* buffer, std::size_t size) override;
  IoStatus Write(FileHandle handle, const void* data, std::size_t size) override;
  // Counted and failed as Read and Write.
  IoValue<std::size_t> ReadAt(FileHandle handle, void* buffer, std::size_t size, std::int64_t offset) override;
  IoStatus WriteAt(FileHandle handle, const void* data, std::size_t size, std::int64_t offset) override;
  IoStatus Sync(FileHandle handle) override;
  IoStatus Close(FileHandle handle) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus RemoveFile(const std::string& path) override;
  IoStatus CreateFolder(const std::string& path, std::optional<std::uint32_t> mode = std::nullopt,
                        std::optional<Ownership> owner = std::nullopt) override;
  IoStatus RemoveFolder(const std::string& path) override;
  IoStatus SetFileDosTime(const std::string& path, std::uint32_t dosTime) override;
  IoStatus SetFileDosTime(FileHandle handle, std::uint32_t dosTime) override;
  IoStatus SetFileTime(FileHandle handle, Timestamp time) override;
  IoStatus SetAttributes(const std::string& path, std::uint32_t attributes) override;
  IoStatus SetAttributes(FileHandle handle, std::uint32_t attributes) override;
  IoStatus SetNewFileAttributes(FileHandle handle, std::uint32_t attributes) override;
  IoValue<std::uint32_t> GetAttributes(const std::string& path) override;
  IoStatus SetPermissions(FileHandle handle, std::uint32_t mode) override;
  IoStatus SetOwner(FileHandle handle, std::uint32_t owner, std::uint32_t group) override;
  IoStatus MarkPartial(FileHandle handle) override;
  IoValue<bool> HasPartialMark(const std::string& path) override;
  IoStatus ClearPartialMark(const std::string& path) override;
  IoValue<bool> IsLockedByOther(const std::string& path) override;
  std::int64_t FreeSpace(const std::string& path) override;
  IoStatus FlushFileSystem(const std::string& path) override;
  std::vector<MountEntry> Mounts() override;

  // Free space to report instead of the real value (tests of the space check); -2 = real value.
  std::int64_t FreeSpaceOverride = -2;
  // The mount table to report instead of the real one (a stick plugged in or pulled out).
  std::optional<std::vector<MountEntry>> MountsOverride;

 private:
  int storedBitsReads_ = 0;
  struct Rule {
    FaultOp Op{};
    int Nth = 0;
    int Error = 0;
    bool Sticky = false;
    // With a path, Nth counts the calls naming that path or one below it.
    std::string Path;
    int PathCalls = 0;
  };
  // Counts the call, runs the hook and returns the errno to inject, 0 for none.
  int Hit(FaultOp op, const std::string& path = {});

  std::map<FaultOp, int> calls_;
  std::vector<Rule> rules_;
  CallHook hook_;
  int hookCalls_ = 0;
  std::int64_t writeByteLimit_ = -1;
  int writeByteError_ = 0;
  std::int64_t bytesWritten_ = 0;
};

}  // namespace halvoren::platform
