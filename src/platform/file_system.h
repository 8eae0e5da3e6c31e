// The file-system interface the rest of the program is written against. The engine, the log
// writer and the report files receive a FileSystem&, never a global, so that tests can put a
// fault-injecting wrapper in its place. Every call reports failure as an errno value; nothing
// throws.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mounts.h"
#include "platform/timestamp.h"

namespace halvoren::platform {

// Attribute bits as the program uses them everywhere.
inline constexpr std::uint32_t kAttrReadOnly = 1;
inline constexpr std::uint32_t kAttrHidden = 2;
inline constexpr std::uint32_t kAttrSystem = 4;
inline constexpr std::uint32_t kAttrVolume = 8;
inline constexpr std::uint32_t kAttrDirectory = 16;
inline constexpr std::uint32_t kAttrArchive = 32;
// The bits a file carries itself (no volume, no directory): what a copy and an archive keep.
inline constexpr std::uint32_t kAttrFileBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
// The bits kept as stored bits beside the file; read-only lives in the permission bits.
inline constexpr std::uint32_t kAttrStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;

// 1 January 1980 00:00:00 as a packed DOS date-time: the floor of every file time.
inline constexpr std::uint32_t kDosTimeFloor = 0x00210000;

// Other: a symbolic link, FIFO, socket or device, returned only when asked for (deletions must
// remove links themselves); it is never followed or opened.
enum class EntryKind { File, Directory, Other };
// What an Other entry is.
enum class OtherKind { None, SymbolicLink, Fifo, Socket, Device };

// One entry of a folder as read from a single status call (fstatat); symbolic links, FIFOs,
// sockets and devices never become entries.
struct DirEntry {
  std::string Name;
  EntryKind Kind = EntryKind::File;
  // Set for EntryKind::Other only.
  OtherKind Other = OtherKind::None;
  std::int64_t Size = 0;
  // Attribute bits. The read-only, hidden and directory bits always come from the status call
  // and the name; system and archive come from the stored bits when they were asked for
  // (SearchOptions::ReadStoredAttributes), else they take the values of a file that carries no
  // stored bits (archive set, system clear).
  std::uint32_t Attributes = 0;
  bool StoredAttributesRead = false;
  // The entry carries stored bits of its own (only known when they were read).
  bool StoredAttributesFound = false;
  // Modification time in seconds since the epoch, and packed as a local DOS date-time (0 before
  // 1980, which fails the listing's date guard; kDosTimeLast after 2107).
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;
  std::uint32_t DosTime = 0;
  [[nodiscard]] Timestamp Modified() const { return {ModifiedSeconds, ModifiedNanoseconds}; }
  // False when the status call could not give the entry's time (the age query failed).
  bool TimeValid = true;
  // The errno of a status call that failed (EACCES in a folder without search permission);
  // 0 when the status was read. Such an entry carries no time, size or permission bits.
  int StatusError = 0;
  // The file system the entry lies on (st_dev): deletions never cross into another one.
  std::uint64_t Device = 0;
  // Permission bits (st_mode & 07777) and owner, which copies carry over.
  std::uint32_t Mode = 0;
  std::uint32_t Owner = 0;
  std::uint32_t Group = 0;
  // The bytes the file takes on its disk (st_blocks); fewer than Size for a file with holes.
  std::int64_t AllocatedBytes = 0;
};

// A run of data in a file: bytes [Start, End). Start == End: no data from the offset asked on.
struct DataRegion {
  std::int64_t Start = 0;
  std::int64_t End = 0;
};

struct SearchOptions {
  // Attribute bits the caller accepts besides plain files (read-only and archive are always
  // accepted): entries carrying hidden, system or directory bits not asked for are passed over.
  std::uint32_t AcceptAttributes = kAttrFileBits;
  // Read the stored system/archive/hidden bits (an extended attribute read per entry). Only
  // needed when those bits decide something.
  bool ReadStoredAttributes = true;
  // Also return links, FIFOs, sockets and devices, as EntryKind::Other, whatever their attributes.
  bool IncludeOtherKinds = false;
  // Return folders only; entries the directory already tells are no folders cost no status call.
  bool DirectoriesOnly = false;
};

template <class T>
struct IoValue {
  T Value{};
  int Error = 0;  // errno, 0 on success
  explicit operator bool() const { return Error == 0; }
};

struct IoStatus {
  int Error = 0;
  explicit operator bool() const { return Error == 0; }
};

// A non-owning file descriptor handed out by the file system; Close() returns it.
using FileHandle = int;
inline constexpr FileHandle kNoHandle = -1;

// The permission bits a copy of a file with `sourceMode` gets: its rwx bits, never wider, with
// the read-only attribute applied on top (read-only clears every write bit; not read-only gives
// the owner's write bit back).
[[nodiscard]] constexpr std::uint32_t CopyPermissionBits(std::uint32_t sourceMode, std::uint32_t attributes) {
  std::uint32_t bits = sourceMode & 0777;
  if ((attributes & kAttrReadOnly) != 0) return bits & ~std::uint32_t{0222};
  if ((bits & 0222) == 0) bits |= 0200;
  return bits;
}

// The permission bits of a copy that could not be given its source's group: the group it got
// in its place may do no more than anyone else may.
[[nodiscard]] constexpr std::uint32_t ForeignGroupBits(std::uint32_t mode) {
  return (mode & ~std::uint32_t{0070}) | (mode & 0070 & ((mode & 0007) << 3));
}

// Whom a new file or folder is to belong to: its source's owner and group.
struct Ownership {
  std::uint32_t Owner = 0;
  std::uint32_t Group = 0;
};

class FolderReader;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Declares the folders a run works below (its source and target folders; an empty list ends
  // the declaration). Each root is taken as the user chose it, links in its own path included;
  // every path below a root is then resolved from the root's handle one folder at a time without
  // following symbolic links, and the call is made relative to the folder's handle, so a folder
  // swapped for a link during the run makes the call fail instead of redirecting it. Paths outside
  // every root are used as they are. A file system without such resolution ignores the call.
  virtual void SetRunRoots(const std::vector<std::string>& /*roots*/) {}

  // Entries of `folder` whose names match the DOS-style `pattern` ('*', '?', case ignored,
  // "*.*" matching every name), in the order the directory returns them, "." and ".." left
  // out. A folder that cannot be read gives an error and no entries.
  [[nodiscard]] virtual IoValue<std::vector<DirEntry>> FindEntries(const std::string& folder,
                                                                   const std::string& pattern,
                                                                   const SearchOptions& options) = 0;
  // The same entries handed to `take` one at a time instead of held in a list: `expect` first
  // learns how many can come at most (to size what they go into), and `take` returns false to end
  // the read. A folder that cannot be read gives its error and calls neither. The plain form
  // reads them all with FindEntries.
  [[nodiscard]] virtual IoStatus ForEachEntry(const std::string& folder, const std::string& pattern,
                                              const SearchOptions& options,
                                              const std::function<void(std::size_t)>& expect,
                                              const std::function<bool(DirEntry&)>& take);
  // The same entries read a batch at a time (see FolderReader); the folder is opened by this
  // call. The plain form reads them all here with FindEntries.
  [[nodiscard]] virtual std::unique_ptr<FolderReader> OpenFolderReader(const std::string& folder,
                                                                      const std::string& pattern,
                                                                      const SearchOptions& options);
  // The entry for one path, without following a final symbolic link (a link gives ELOOP).
  [[nodiscard]] virtual IoValue<DirEntry> Stat(const std::string& path, bool readStoredAttributes) = 0;
  // The entry of an open file (its name left empty): size, time, permission bits, owner, and
  // the stored bits when asked for.
  [[nodiscard]] virtual IoValue<DirEntry> StatHandle(FileHandle handle, bool readStoredAttributes) = 0;

  [[nodiscard]] virtual IoValue<FileHandle> OpenRead(const std::string& path) = 0;
  // OpenRead and StatHandle(false) of the opened file in one; the file system may read the status
  // once for both. On failure no handle is left open.
  [[nodiscard]] virtual IoValue<FileHandle> OpenReadWithStatus(const std::string& path, DirEntry& status) {
    auto opened = OpenRead(path);
    if (!opened) return opened;
    auto stat = StatHandle(opened.Value, false);
    if (!stat) {
      (void)Close(opened.Value);
      return {kNoHandle, stat.Error};
    }
    status = std::move(stat.Value);
    return opened;
  }
  // Creates or truncates a regular file for writing (mode 0666 before umask), or opens it for
  // appending when `append` is set. Never follows a final symbolic link.
  [[nodiscard]] virtual IoValue<FileHandle> OpenWrite(const std::string& path, bool append) = 0;
  // A new regular file with the permission bits 0600, opened for writing; EEXIST when the name
  // is taken (never follows or replaces anything).
  [[nodiscard]] virtual IoValue<FileHandle> CreateNew(const std::string& path) = 0;
  // An unnamed temporary file in `folder` (O_TMPFILE) with the permission bits 0600; EOPNOTSUPP
  // or EISDIR where the file system lacks it, so the caller can fall back to a named file.
  [[nodiscard]] virtual IoValue<FileHandle> CreateUnnamed(const std::string& folder) = 0;
  // The same with the permission bits `mode & 0777` asked for at the creation (narrowed as the
  // system narrows a new file's bits); a file system that cannot gives 0600, as CreateUnnamed.
  [[nodiscard]] virtual IoValue<FileHandle> CreateUnnamedAs(const std::string& folder, std::uint32_t /*mode*/) {
    return CreateUnnamed(folder);
  }
  // Gives an unnamed temporary file the name `path`; fails with EEXIST when the name is taken.
  [[nodiscard]] virtual IoStatus LinkUnnamed(FileHandle handle, const std::string& path) = 0;
  // A handle on the file at `path` itself, its last part not followed, that reads nothing and
  // needs no permission; closed with Close. While it is open the file outlives a rename over its
  // name, which then leaves the freeing of its space to that close. EOPNOTSUPP where the file
  // system has no such handles.
  [[nodiscard]] virtual IoValue<FileHandle> HoldFile(const std::string& /*path*/) { return {kNoHandle, EOPNOTSUPP}; }
  // Reads up to `size` bytes; 0 at the end of the file.
  [[nodiscard]] virtual IoValue<std::size_t> Read(FileHandle handle, void* buffer, std::size_t size) = 0;
  // Writes all `size` bytes or fails.
  [[nodiscard]] virtual IoStatus Write(FileHandle handle, const void* data, std::size_t size) = 0;
  // The same at a given offset, leaving the file position alone (an archive is read and written
  // out of order).
  [[nodiscard]] virtual IoValue<std::size_t> ReadAt(FileHandle handle, void* buffer, std::size_t size,
                                                    std::int64_t offset) = 0;
  [[nodiscard]] virtual IoStatus WriteAt(FileHandle handle, const void* data, std::size_t size,
                                         std::int64_t offset) = 0;
  [[nodiscard]] virtual IoStatus Sync(FileHandle handle) = 0;
  // Copies up to `size` bytes from `from` to `to` at their positions, which it moves on, inside
  // the kernel (copy_file_range: no bytes through this process; a file system that shares
  // extents may clone them). The bytes copied, 0 at the end of the source. ENOSYS, EXDEV,
  // EOPNOTSUPP or EINVAL where the kernel will not: the caller then goes on through a buffer
  // from the same positions. The default copies nothing (ENOSYS), so a wrapper sees every byte
  // through Read and Write.
  [[nodiscard]] virtual IoValue<std::size_t> CopyRange(FileHandle /*from*/, FileHandle /*to*/, std::size_t /*size*/) {
    return {0, ENOSYS};
  }
  // The first run of data at or after `offset` (SEEK_DATA, SEEK_HOLE), so that a copy can leave
  // the holes of a sparse file unwritten; the file's position is left at the run's start. A file
  // system that cannot tell gives all the rest of the file as data and leaves the position alone.
  [[nodiscard]] virtual IoValue<DataRegion> NextDataRegion(FileHandle /*handle*/, std::int64_t offset) {
    return {{offset, INT64_MAX}, 0};
  }
  // Moves the position of an open file (past a hole of the copy).
  [[nodiscard]] virtual IoStatus SeekTo(FileHandle /*handle*/, std::int64_t /*offset*/) { return {ENOSYS}; }
  // Sets the length of a file open for writing (a copy ending in a hole).
  [[nodiscard]] virtual IoStatus SetSize(FileHandle /*handle*/, std::int64_t /*size*/) { return {ENOSYS}; }
  virtual IoStatus Close(FileHandle handle) = 0;

  [[nodiscard]] virtual IoStatus Rename(const std::string& from, const std::string& to) = 0;
  // Removes a file or a symbolic link (never what it points to).
  [[nodiscard]] virtual IoStatus RemoveFile(const std::string& path) = 0;
  // Creates a folder with exactly the permission bits `mode & 0777` (the umask does not narrow
  // them); without a mode, 0777 under the umask. With a mode and `owner` it is private until it has
  // been given the owner and group as SetOwner gives them, and when it did not get the group its
  // bits are narrowed by ForeignGroupBits; that is no failure.
  [[nodiscard]] virtual IoStatus CreateFolder(const std::string& path,
                                              std::optional<std::uint32_t> mode = std::nullopt,
                                              std::optional<Ownership> owner = std::nullopt) = 0;
  // Removes an empty folder.
  [[nodiscard]] virtual IoStatus RemoveFolder(const std::string& path) = 0;

  // Sets modification and access time to the unpacked local time of `dosTime`.
  [[nodiscard]] virtual IoStatus SetFileDosTime(const std::string& path, std::uint32_t dosTime) = 0;
  [[nodiscard]] virtual IoStatus SetFileDosTime(FileHandle handle, std::uint32_t dosTime) = 0;
  // Sets modification and access time to `time`, as finely as the file system keeps it.
  [[nodiscard]] virtual IoStatus SetFileTime(FileHandle handle, Timestamp time) = 0;
  // The step between the modification times the file system holding `folder` keeps:
  // kDosTimeStep on FAT, coarser steps on the few others that keep them (exFAT, HFS), and
  // kNanosecondStep on the rest and when it cannot be told.
  [[nodiscard]] virtual std::int64_t TimeStep(const std::string& folder) = 0;
  // Applies the read-only (permission bits), system and archive (stored bits) of `attributes`;
  // hidden can only be stored, a leading dot stays hidden.
  [[nodiscard]] virtual IoStatus SetAttributes(const std::string& path, std::uint32_t attributes) = 0;
  [[nodiscard]] virtual IoStatus SetAttributes(FileHandle handle, std::uint32_t attributes) = 0;
  // SetAttributes for a file this process has just created (it carries no stored bits yet), so
  // the default bits (archive alone) need no store and a writable file no mode change.
  [[nodiscard]] virtual IoStatus SetNewFileAttributes(FileHandle handle, std::uint32_t attributes) = 0;
  [[nodiscard]] virtual IoValue<std::uint32_t> GetAttributes(const std::string& path) = 0;
  // Sets the permission bits (mode & 07777) of an open file.
  [[nodiscard]] virtual IoStatus SetPermissions(FileHandle handle, std::uint32_t mode) = 0;
  // Gives a file this process has just created an owner and group. Only a privileged process
  // can give a file away; where the owner cannot be given, the group alone is given (a group
  // this process belongs to), as cp -p does. Fails when the file does not carry the group
  // afterwards: then its group is another than the one asked for.
  [[nodiscard]] virtual IoStatus SetOwner(FileHandle handle, std::uint32_t owner, std::uint32_t group) = 0;
  // SetOwner, then SetPermissions with `mode` where the group was given and ForeignGroupBits of
  // it where not; the file system may leave out the calls that would change nothing. The result
  // of the permission change.
  [[nodiscard]] virtual IoStatus SetOwnerAndPermissions(FileHandle handle, std::uint32_t owner, std::uint32_t group,
                                                        std::uint32_t mode) {
    const bool groupGiven = static_cast<bool>(SetOwner(handle, owner, group));
    return SetPermissions(handle, groupGiven ? mode : ForeignGroupBits(mode));
  }

  // The mark of a file this program is still writing (the extended attribute
  // user.halvoren.partial), set on the open file before it gets a name, so that only files the
  // program made are ever taken for its leftovers. ENOTSUP where the file system keeps no
  // extended attributes.
  [[nodiscard]] virtual IoStatus MarkPartial(FileHandle handle) = 0;
  // True when the file carries the mark; ENOTSUP where the file system cannot carry one.
  [[nodiscard]] virtual IoValue<bool> HasPartialMark(const std::string& path) = 0;
  // Takes the mark off a file that got its final name (also from a read-only file).
  [[nodiscard]] virtual IoStatus ClearPartialMark(const std::string& path) = 0;

  // True when another process holds a write lock on the file (fcntl F_WRLCK or flock LOCK_EX);
  // an error when the file cannot be opened at all.
  [[nodiscard]] virtual IoValue<bool> IsLockedByOther(const std::string& path) = 0;

  // Free bytes for the user on the file system holding `path` (or its nearest existing
  // parent); -1 when it cannot be measured.
  [[nodiscard]] virtual std::int64_t FreeSpace(const std::string& path) = 0;

  // Starts writing an open file's bytes to its disk without waiting for them, so that a flush
  // of the whole file system later finds most of them written: `length` bytes from `offset`, or
  // all from `offset` on when `length` is 0. A hint: nothing fails.
  virtual void StartWriteBack(FileHandle /*handle*/, std::int64_t /*offset*/, std::int64_t /*length*/) {}
  // Flushes the whole file system holding `path` to its disk (syncfs), once for all the files
  // a run wrote there.
  [[nodiscard]] virtual IoStatus FlushFileSystem(const std::string& path) = 0;

  // The mounts of real file systems (pseudo file systems left out), as they are now: they give
  // the drive root of a path and tell whether removable media is plugged in.
  [[nodiscard]] virtual std::vector<MountEntry> Mounts() = 0;
};

// True when `path` is a folder itself; a link to one is not.
[[nodiscard]] inline bool IsFolder(FileSystem& fs, const std::string& path) {
  if (path.empty()) return false;
  auto stat = fs.Stat(path, false);
  return stat && stat.Value.Kind == EntryKind::Directory;
}

// The names of the folders directly inside `folder` (with its trailing slash), in listing
// order; hidden and system folders only with `hiddenToo`.
[[nodiscard]] inline IoValue<std::vector<std::string>> SubFolderNames(FileSystem& fs, const std::string& folder,
                                                                       bool hiddenToo) {
  SearchOptions search;
  search.AcceptAttributes = hiddenToo ? kAttrDirectory | kAttrHidden | kAttrSystem : kAttrDirectory;
  search.ReadStoredAttributes = !hiddenToo;
  search.DirectoriesOnly = true;
  auto found = fs.FindEntries(folder, "*.*", search);
  IoValue<std::vector<std::string>> names;
  names.Error = found.Error;
  for (const DirEntry& entry : found.Value) {
    if (entry.Kind == EntryKind::Directory) names.Value.push_back(entry.Name);
  }
  return names;
}

}  // namespace halvoren::platform
