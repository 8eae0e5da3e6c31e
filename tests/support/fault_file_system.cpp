/*
 * Wraps a file system so that tests can make chosen calls fail. Nearly every override first passes
 * its kind, and its path if it has one, to Hit, which counts the call, runs the hook and looks for
 * a matching rule. An error from Hit is returned without forwarding, so the inner file system
 * stays untouched; Close is the exception. Write and WriteAt also share a byte budget, while
 * FreeSpace and Mounts skip Hit and use the public overrides. Several methods share one kind, so
 * an nth call counts all of them together.
 */
#include "support/fault_file_system.h"

#include <algorithm>

namespace halvoren::platform {

namespace {

// The match ends at a whole name: "/a/b" covers "/a/b" and "/a/b/c" but not "/a/bc". An empty
// prefix matches nothing.
bool NamesPathOrBelow(const std::string& path, const std::string& prefix) {
  if (prefix.empty() || path.compare(0, prefix.size(), prefix) != 0) return false;
  return path.size() == prefix.size() || prefix.back() == '/' || path[prefix.size()] == '/';
}

}  // namespace

void FaultFileSystem::FailNth(FaultOp op, int nth, int error, bool sticky) {
  // Kept as the absolute call number, so "the nth from now" survives earlier calls. A new rule
  // for an operation replaces its earlier one.
  std::erase_if(rules_, [op](const Rule& rule) { return rule.Op == op && rule.Path.empty(); });
  // After 3 calls of this kind, an nth of 2 is stored as 5. An nth below 1 counts as 1, the next
  // call.
  rules_.push_back(Rule{op, calls_[op] + std::max(nth, 1), error, sticky, {}, 0});
}

// Adds to the earlier rules instead of replacing them. The rule's own counter starts at 0, so
// calls made before this one do not count towards nth.
void FaultFileSystem::FailPath(FaultOp op, const std::string& path, int error, int nth, bool sticky) {
  rules_.push_back(Rule{op, std::max(nth, 1), error, sticky, path, 0});
}

// A limit of 0 fails the next write that has any bytes; a negative limit turns the check off.
void FaultFileSystem::FailWritesAfterBytes(std::int64_t byteLimit, int error) {
  writeByteLimit_ = byteLimit;
  writeByteError_ = error;
  bytesWritten_ = 0;
}

void FaultFileSystem::OnCall(CallHook hook) {
  hook_ = std::move(hook);
  hookCalls_ = 0;
}

// Also restarts the numbering that Calls reports. The free space and mount overrides and the count
// of stored-bits reads keep their values.
void FaultFileSystem::Clear() {
  calls_.clear();
  rules_.clear();
  hook_ = nullptr;
  hookCalls_ = 0;
  writeByteLimit_ = -1;
  writeByteError_ = 0;
  bytesWritten_ = 0;
}

int FaultFileSystem::Calls(FaultOp op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

int FaultFileSystem::Hit(FaultOp op, const std::string& path) {
  const int call = ++calls_[op];
  // Runs before the rules are looked at and also for calls that will fail. A FailPath set inside
  // the hook can therefore hit this very call, whereas a FailNth with 1 hits the next one, as this
  // call is already counted.
  if (hook_) hook_(op, ++hookCalls_, path);
  int error = 0;
  // The loop goes on after an error is found, because every path rule that matches must still
  // advance its own counter. When several rules fire at once, the earliest added gives the error.
  // A rule with Nth 2 fails only the second call; a sticky one fails the second, the third and so
  // on.
  for (Rule& rule : rules_) {
    if (rule.Op != op) continue;
    int number = call;
    if (!rule.Path.empty()) {
      if (!NamesPathOrBelow(path, rule.Path)) continue;
      number = ++rule.PathCalls;
    }
    if (error == 0 && (number == rule.Nth || (rule.Sticky && number > rule.Nth))) error = rule.Error;
  }
  return error;
}

IoValue<std::vector<DirEntry>> FaultFileSystem::FindEntries(const std::string& folder, const std::string& pattern,
                                                            const SearchOptions& options) {
  if (int error = Hit(FaultOp::Find, folder)) return {{}, error};
  return ForwardingFileSystem::FindEntries(folder, pattern, options);
}

IoValue<DirEntry> FaultFileSystem::Stat(const std::string& path, bool readStoredAttributes) {
  if (int error = Hit(FaultOp::Stat, path)) return {{}, error};
  return ForwardingFileSystem::Stat(path, readStoredAttributes);
}

// Calls on a handle carry no path, so only FailNth rules reach them. A read of stored bits is
// counted only when no failure was injected.
IoValue<DirEntry> FaultFileSystem::StatHandle(FileHandle handle, bool readStoredAttributes) {
  if (int error = Hit(FaultOp::Stat)) return {{}, error};
  if (readStoredAttributes) ++storedBitsReads_;
  return ForwardingFileSystem::StatHandle(handle, readStoredAttributes);
}

IoValue<FileHandle> FaultFileSystem::OpenRead(const std::string& path) {
  if (int error = Hit(FaultOp::OpenRead, path)) return {kNoHandle, error};
  return ForwardingFileSystem::OpenRead(path);
}

IoValue<FileHandle> FaultFileSystem::OpenWrite(const std::string& path, bool append) {
  if (int error = Hit(FaultOp::OpenWrite, path)) return {kNoHandle, error};
  return ForwardingFileSystem::OpenWrite(path, append);
}

// Counts as OpenWrite, so a rule for that kind covers creating a file as well as opening one.
IoValue<FileHandle> FaultFileSystem::CreateNew(const std::string& path) {
  if (int error = Hit(FaultOp::OpenWrite, path)) return {kNoHandle, error};
  return ForwardingFileSystem::CreateNew(path);
}

IoValue<FileHandle> FaultFileSystem::CreateUnnamed(const std::string& folder) {
  if (int error = Hit(FaultOp::CreateUnnamed, folder)) return {kNoHandle, error};
  return ForwardingFileSystem::CreateUnnamed(folder);
}

IoStatus FaultFileSystem::LinkUnnamed(FileHandle handle, const std::string& path) {
  if (int error = Hit(FaultOp::Link, path)) return {error};
  return ForwardingFileSystem::LinkUnnamed(handle, path);
}

IoValue<std::size_t> FaultFileSystem::Read(FileHandle handle, void* buffer, std::size_t size) {
  if (int error = Hit(FaultOp::Read)) return {0, error};
  return ForwardingFileSystem::Read(handle, buffer, size);
}

IoStatus FaultFileSystem::Write(FileHandle handle, const void* data, std::size_t size) {
  if (int error = Hit(FaultOp::Write)) return {error};
  if (writeByteLimit_ >= 0) {
    // With a limit of 10 and 8 bytes written, a write of 5 has room for 2: those 2 are forwarded,
    // the total becomes 10 and the call fails. The next write has room 0, so it forwards nothing
    // and fails.
    const std::int64_t room = std::max<std::int64_t>(writeByteLimit_ - bytesWritten_, 0);
    if (static_cast<std::int64_t>(size) > room) {
      // As a full disk does: what fits is written, then the write fails.
      if (room > 0) {
        IoStatus partial = ForwardingFileSystem::Write(handle, data, static_cast<std::size_t>(room));
        // A real failure of the inner file system takes precedence over the injected one, and its
        // bytes are not counted.
        if (!partial) return partial;
        bytesWritten_ += room;
      }
      return {writeByteError_};
    }
  }
  IoStatus written = ForwardingFileSystem::Write(handle, data, size);
  if (written) bytesWritten_ += static_cast<std::int64_t>(size);
  return written;
}

IoValue<std::size_t> FaultFileSystem::ReadAt(FileHandle handle, void* buffer, std::size_t size, std::int64_t offset) {
  if (int error = Hit(FaultOp::Read)) return {0, error};
  return ForwardingFileSystem::ReadAt(handle, buffer, size, offset);
}

// Draws on the same budget as Write. The budget counts bytes sent, not file size, so writing twice
// at one offset spends it twice.
IoStatus FaultFileSystem::WriteAt(FileHandle handle, const void* data, std::size_t size, std::int64_t offset) {
  if (int error = Hit(FaultOp::Write)) return {error};
  if (writeByteLimit_ >= 0) {
    const std::int64_t room = std::max<std::int64_t>(writeByteLimit_ - bytesWritten_, 0);
    if (static_cast<std::int64_t>(size) > room) {
      if (room > 0) {
        IoStatus partial = ForwardingFileSystem::WriteAt(handle, data, static_cast<std::size_t>(room), offset);
        if (!partial) return partial;
        bytesWritten_ += room;
      }
      return {writeByteError_};
    }
  }
  IoStatus written = ForwardingFileSystem::WriteAt(handle, data, size, offset);
  if (written) bytesWritten_ += static_cast<std::int64_t>(size);
  return written;
}

IoStatus FaultFileSystem::Sync(FileHandle handle) {
  if (int error = Hit(FaultOp::Sync)) return {error};
  return ForwardingFileSystem::Sync(handle);
}

IoStatus FaultFileSystem::Close(FileHandle handle) {
  // The inner handle is always released, so an injected failure leaks no descriptor.
  const int error = Hit(FaultOp::Close);
  IoStatus closed = ForwardingFileSystem::Close(handle);
  // The injected error hides the result of the real close.
  if (error != 0) return {error};
  return closed;
}

// Only the old name is matched against path rules; the hook sees only that name too.
IoStatus FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  if (int error = Hit(FaultOp::Rename, from)) return {error};
  return ForwardingFileSystem::Rename(from, to);
}

IoStatus FaultFileSystem::RemoveFile(const std::string& path) {
  if (int error = Hit(FaultOp::RemoveFile, path)) return {error};
  return ForwardingFileSystem::RemoveFile(path);
}

IoStatus FaultFileSystem::CreateFolder(const std::string& path, std::optional<std::uint32_t> mode,
                                       std::optional<Ownership> owner) {
  if (int error = Hit(FaultOp::CreateFolder, path)) return {error};
  return ForwardingFileSystem::CreateFolder(path, mode, owner);
}

IoStatus FaultFileSystem::RemoveFolder(const std::string& path) {
  if (int error = Hit(FaultOp::RemoveFolder, path)) return {error};
  return ForwardingFileSystem::RemoveFolder(path);
}

IoStatus FaultFileSystem::SetFileDosTime(const std::string& path, std::uint32_t dosTime) {
  if (int error = Hit(FaultOp::SetTime, path)) return {error};
  return ForwardingFileSystem::SetFileDosTime(path, dosTime);
}

IoStatus FaultFileSystem::SetFileDosTime(FileHandle handle, std::uint32_t dosTime) {
  if (int error = Hit(FaultOp::SetTime)) return {error};
  return ForwardingFileSystem::SetFileDosTime(handle, dosTime);
}

IoStatus FaultFileSystem::SetFileTime(FileHandle handle, Timestamp time) {
  if (int error = Hit(FaultOp::SetTime)) return {error};
  return ForwardingFileSystem::SetFileTime(handle, time);
}

IoStatus FaultFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
  if (int error = Hit(FaultOp::SetAttributes, path)) return {error};
  return ForwardingFileSystem::SetAttributes(path, attributes);
}

IoStatus FaultFileSystem::SetAttributes(FileHandle handle, std::uint32_t attributes) {
  if (int error = Hit(FaultOp::SetAttributes)) return {error};
  return ForwardingFileSystem::SetAttributes(handle, attributes);
}

// Counts as SetAttributes, as do the permission, owner and partial mark setters, so adding one of
// these calls to the code under test shifts which call an nth rule hits.
IoStatus FaultFileSystem::SetNewFileAttributes(FileHandle handle, std::uint32_t attributes) {
  if (int error = Hit(FaultOp::SetAttributes)) return {error};
  return ForwardingFileSystem::SetNewFileAttributes(handle, attributes);
}

IoValue<std::uint32_t> FaultFileSystem::GetAttributes(const std::string& path) {
  if (int error = Hit(FaultOp::Stat, path)) return {0, error};
  return ForwardingFileSystem::GetAttributes(path);
}

IoStatus FaultFileSystem::SetPermissions(FileHandle handle, std::uint32_t mode) {
  if (int error = Hit(FaultOp::SetAttributes)) return {error};
  return ForwardingFileSystem::SetPermissions(handle, mode);
}

IoStatus FaultFileSystem::SetOwner(FileHandle handle, std::uint32_t owner, std::uint32_t group) {
  if (int error = Hit(FaultOp::SetAttributes)) return {error};
  return ForwardingFileSystem::SetOwner(handle, owner, group);
}

IoStatus FaultFileSystem::MarkPartial(FileHandle handle) {
  if (int error = Hit(FaultOp::SetAttributes)) return {error};
  return ForwardingFileSystem::MarkPartial(handle);
}

// A query, so it counts as Stat, like GetAttributes and IsLockedByOther.
IoValue<bool> FaultFileSystem::HasPartialMark(const std::string& path) {
  if (int error = Hit(FaultOp::Stat, path)) return {false, error};
  return ForwardingFileSystem::HasPartialMark(path);
}

IoStatus FaultFileSystem::ClearPartialMark(const std::string& path) {
  if (int error = Hit(FaultOp::SetAttributes, path)) return {error};
  return ForwardingFileSystem::ClearPartialMark(path);
}

IoValue<bool> FaultFileSystem::IsLockedByOther(const std::string& path) {
  if (int error = Hit(FaultOp::Stat, path)) return {false, error};
  return ForwardingFileSystem::IsLockedByOther(path);
}

std::int64_t FaultFileSystem::FreeSpace(const std::string& path) {
  if (FreeSpaceOverride != -2) return FreeSpaceOverride;
  return ForwardingFileSystem::FreeSpace(path);
}

std::vector<MountEntry> FaultFileSystem::Mounts() {
  // An override holding an empty list still counts as set and reports no mounts at all.
  if (MountsOverride) return *MountsOverride;
  return ForwardingFileSystem::Mounts();
}

// Shares its kind with Sync, but carries a path, so FailPath can single it out.
IoStatus FaultFileSystem::FlushFileSystem(const std::string& path) {
  if (int error = Hit(FaultOp::Sync, path)) return {error};
  return ForwardingFileSystem::FlushFileSystem(path);
}

}  // namespace halvoren::platform
