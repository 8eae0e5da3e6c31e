/*
 * Wraps another FileSystem and makes chosen calls fail. A method that can be made to fail first
 * passes its FaultOp to Hit, which counts the call and returns the errno to inject; apart from
 * Close, a nonzero one is returned without touching the inner system. Write has a second trigger,
 * a byte budget that works independently of the call rules. Counters and rules are kept per
 * FaultOp, so methods that share one also share its count.
 */
#include "platform/fault_file_system.h"

#include <algorithm>

namespace halvoren::platform {

// With 3 calls already counted, an nth of 2 stores 5: the next call passes and the one after it
// fails. Each op holds one rule, so a new one replaces the old. An nth below 1 acts as 1, and an
// error of 0 injects nothing, because Hit uses 0 for no failure.
void FaultFileSystem::FailNth(FaultOp op, int nth, int error, bool sticky) {
  // Kept as the absolute call number, so "the nth from now" survives earlier calls.
  rules_[op] = Rule{calls_[op] + std::max(nth, 1), error, sticky};
}

// A limit of 0 fails the first write that carries data; a negative limit switches the budget off.
void FaultFileSystem::FailWritesAfterBytes(std::int64_t byteLimit, int error) {
  writeByteLimit_ = byteLimit;
  writeByteError_ = error;
  bytesWritten_ = 0;
}

// Call counts restart too, so Calls gives 0 afterwards. FreeSpaceOverride keeps its value.
void FaultFileSystem::Clear() {
  calls_.clear();
  rules_.clear();
  writeByteLimit_ = -1;
  writeByteError_ = 0;
  bytesWritten_ = 0;
}

// Looks up with find, since operator[] would insert an entry and cannot be used in a const method.
int FaultFileSystem::Calls(FaultOp op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

int FaultFileSystem::Hit(FaultOp op) {
  // Counted before any rule is looked up, so Calls includes failed calls and those made while no
  // rule was set.
  const int call = ++calls_[op];
  auto it = rules_.find(op);
  if (it == rules_.end()) return 0;
  const Rule& rule = it->second;
  // With Nth 5, call 5 fails and call 6 passes again, unless the rule is sticky.
  if (call == rule.Nth || (rule.Sticky && call > rule.Nth)) return rule.Error;
  return 0;
}

IoValue<std::vector<DirEntry>> FaultFileSystem::FindEntries(const std::string& folder, const std::string& pattern,
                                                            const SearchOptions& options) {
  if (int error = Hit(FaultOp::Find)) return {{}, error};
  return inner_.FindEntries(folder, pattern, options);
}

IoValue<DirEntry> FaultFileSystem::Stat(const std::string& path, bool readStoredAttributes) {
  if (int error = Hit(FaultOp::Stat)) return {{}, error};
  return inner_.Stat(path, readStoredAttributes);
}

IoValue<FileHandle> FaultFileSystem::OpenRead(const std::string& path) {
  if (int error = Hit(FaultOp::OpenRead)) return {kNoHandle, error};
  return inner_.OpenRead(path);
}

IoValue<FileHandle> FaultFileSystem::OpenWrite(const std::string& path, bool append) {
  if (int error = Hit(FaultOp::OpenWrite)) return {kNoHandle, error};
  return inner_.OpenWrite(path, append);
}

IoValue<FileHandle> FaultFileSystem::CreateUnnamed(const std::string& folder) {
  if (int error = Hit(FaultOp::CreateUnnamed)) return {kNoHandle, error};
  return inner_.CreateUnnamed(folder);
}

IoStatus FaultFileSystem::LinkUnnamed(FileHandle handle, const std::string& path) {
  if (int error = Hit(FaultOp::Link)) return {error};
  return inner_.LinkUnnamed(handle, path);
}

IoValue<std::size_t> FaultFileSystem::Read(FileHandle handle, void* buffer, std::size_t size) {
  if (int error = Hit(FaultOp::Read)) return {0, error};
  return inner_.Read(handle, buffer, size);
}

IoStatus FaultFileSystem::Write(FileHandle handle, const void* data, std::size_t size) {
  // A failure injected by call number writes nothing and leaves the byte budget as it was.
  if (int error = Hit(FaultOp::Write)) return {error};
  if (writeByteLimit_ >= 0) {
    // With a limit of 100 and 80 bytes written, a write of 50 has room for 20: those are written,
    // then the error is returned. The next write finds no room and fails without reaching the
    // inner system. A write of exactly 20 would have passed.
    const std::int64_t room = std::max<std::int64_t>(writeByteLimit_ - bytesWritten_, 0);
    if (static_cast<std::int64_t>(size) > room) {
      // As a full disk does: what fits is written, then the write fails.
      if (room > 0) {
        IoStatus partial = inner_.Write(handle, data, static_cast<std::size_t>(room));
        // A real failure of the inner system takes precedence over the injected one, and its bytes
        // are not counted.
        if (!partial) return partial;
        bytesWritten_ += room;
      }
      return {writeByteError_};
    }
  }
  IoStatus written = inner_.Write(handle, data, size);
  if (written) bytesWritten_ += static_cast<std::int64_t>(size);
  return written;
}

IoStatus FaultFileSystem::Sync(FileHandle handle) {
  if (int error = Hit(FaultOp::Sync)) return {error};
  return inner_.Sync(handle);
}

// Has no FaultOp, so it is neither counted nor made to fail.
IoStatus FaultFileSystem::RestrictToOwner(FileHandle handle) { return inner_.RestrictToOwner(handle); }

IoStatus FaultFileSystem::Close(FileHandle handle) {
  // The inner handle is always released, so an injected failure leaks no descriptor.
  const int error = Hit(FaultOp::Close);
  IoStatus closed = inner_.Close(handle);
  // The injected error hides the inner result, even when the real close failed as well.
  if (error != 0) return {error};
  return closed;
}

IoStatus FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  if (int error = Hit(FaultOp::Rename)) return {error};
  return inner_.Rename(from, to);
}

IoStatus FaultFileSystem::RemoveFile(const std::string& path) {
  if (int error = Hit(FaultOp::RemoveFile)) return {error};
  return inner_.RemoveFile(path);
}

IoStatus FaultFileSystem::CreateFolder(const std::string& path) {
  if (int error = Hit(FaultOp::CreateFolder)) return {error};
  return inner_.CreateFolder(path);
}

IoStatus FaultFileSystem::RemoveFolder(const std::string& path) {
  if (int error = Hit(FaultOp::RemoveFolder)) return {error};
  return inner_.RemoveFolder(path);
}

IoStatus FaultFileSystem::SetFileDosTime(const std::string& path, std::uint32_t dosTime) {
  if (int error = Hit(FaultOp::SetTime)) return {error};
  return inner_.SetFileDosTime(path, dosTime);
}

// Counts under SetTime together with the overload by path, so an nth rule runs across both.
IoStatus FaultFileSystem::SetFileDosTime(FileHandle handle, std::uint32_t dosTime) {
  if (int error = Hit(FaultOp::SetTime)) return {error};
  return inner_.SetFileDosTime(handle, dosTime);
}

IoStatus FaultFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
  if (int error = Hit(FaultOp::SetAttributes)) return {error};
  return inner_.SetAttributes(path, attributes);
}

IoStatus FaultFileSystem::SetAttributes(FileHandle handle, std::uint32_t attributes) {
  if (int error = Hit(FaultOp::SetAttributes)) return {error};
  return inner_.SetAttributes(handle, attributes);
}

// Shares the SetAttributes count with both overloads of that method.
IoStatus FaultFileSystem::SetNewFileAttributes(FileHandle handle, std::uint32_t attributes) {
  if (int error = Hit(FaultOp::SetAttributes)) return {error};
  return inner_.SetNewFileAttributes(handle, attributes);
}

// Counts as Stat, as IsLockedByOther does: a test that fails the nth Stat must include these calls
// in its count.
IoValue<std::uint32_t> FaultFileSystem::GetAttributes(const std::string& path) {
  if (int error = Hit(FaultOp::Stat)) return {0, error};
  return inner_.GetAttributes(path);
}

IoValue<bool> FaultFileSystem::IsLockedByOther(const std::string& path) {
  if (int error = Hit(FaultOp::Stat)) return {false, error};
  return inner_.IsLockedByOther(path);
}

std::int64_t FaultFileSystem::FreeSpace(const std::string& path) {
  // Any value but -2 is returned as it stands, -1 included, and no call is counted.
  if (FreeSpaceOverride != -2) return FreeSpaceOverride;
  return inner_.FreeSpace(path);
}

IoStatus FaultFileSystem::FlushFileSystem(const std::string& path) {
  // Shares its count with Sync on a single handle.
  if (int error = Hit(FaultOp::Sync)) return {error};
  return inner_.FlushFileSystem(path);
}

}  // namespace halvoren::platform
