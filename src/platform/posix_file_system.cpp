#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/dos_time.h"
#include "platform/mounts.h"
#include "platform/text.h"

namespace halvoren::platform {

namespace {

constexpr const char* kStoredAttributesName = "user.DOSATTRIB";
constexpr std::uint32_t kStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;
constexpr std::uint32_t kFilteredBits = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// The path handed to the system: a network path goes through the mount of its share.
class NativePath {
 public:
  explicit NativePath(const std::string& path) : path_(&path) {
    if (!IsNetworkPath(path)) return;
    if (std::optional<std::string> local = LocalPath(path)) {
      resolved_ = std::move(*local);
      path_ = &resolved_;
    } else {
      found_ = false;
    }
  }
  NativePath(const NativePath&) = delete;
  NativePath& operator=(const NativePath&) = delete;

  // False for a network path whose share is not mounted: such a path does not exist.
  [[nodiscard]] bool Found() const { return found_; }
  [[nodiscard]] const char* CStr() const { return path_->c_str(); }
  [[nodiscard]] const std::string& Str() const { return *path_; }

 private:
  const std::string* path_;
  std::string resolved_;
  bool found_ = true;
};

// The stored bits are hex text ("0x21"), or decimal. Samba puts the same text, NUL-terminated,
// in front of a binary record, so only the text up to the first NUL counts.
std::optional<std::uint32_t> ParseStoredAttributes(const char* data, std::size_t length) {
  std::string_view text(data, length);
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads the stored bits with `get` (lgetxattr or fgetxattr bound to the file); nullopt when the
// file carries none that can be read.
template <class Get>
std::optional<std::uint32_t> ReadStoredAttributes(Get get) {
  char buffer[256];
  ssize_t length = get(buffer, sizeof buffer);
  if (length >= 0) return ParseStoredAttributes(buffer, static_cast<std::size_t>(length));
  if (errno != ERANGE) return std::nullopt;
  const ssize_t size = get(nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::string large(static_cast<std::size_t>(size), '\0');
  length = get(large.data(), large.size());
  if (length < 0) return std::nullopt;
  return ParseStoredAttributes(large.data(), static_cast<std::size_t>(length));
}

std::optional<std::uint32_t> StoredAttributesAt(const char* path) {
  return ReadStoredAttributes(
      [path](void* buffer, std::size_t size) { return lgetxattr(path, kStoredAttributesName, buffer, size); });
}

std::uint32_t AttributesOf(std::string_view name, mode_t mode, std::optional<std::uint32_t> stored) {
  std::uint32_t attributes = 0;
  if ((mode & kWriteBits) == 0) attributes |= kAttrReadOnly;
  if (!name.empty() && name.front() == '.') attributes |= kAttrHidden;
  const bool folder = S_ISDIR(mode);
  if (folder) attributes |= kAttrDirectory;
  if (stored) {
    attributes |= *stored & kStoredBits;
  } else if (!folder) {
    attributes |= kAttrArchive;
  }
  return attributes;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

void SetEntryTime(DirEntry& entry, const struct stat& st) {
  entry.ModifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  if (std::optional<std::uint32_t> packed = EntryDosTime(entry.ModifiedSeconds)) {
    entry.DosTime = *packed;
    entry.TimeValid = true;
  } else {
    entry.DosTime = 0;
    entry.TimeValid = false;
  }
}

// The entry of a status result; the stored bits are read through `path` when asked for.
DirEntry MakeEntry(std::string name, const struct stat& st, const char* path, bool readStored) {
  DirEntry entry;
  entry.Kind = KindOf(st.st_mode);
  entry.Size = entry.Kind == EntryKind::File ? static_cast<std::int64_t>(st.st_size) : 0;
  std::optional<std::uint32_t> stored;
  if (readStored && entry.Kind != EntryKind::Other) {
    stored = StoredAttributesAt(path);
    entry.StoredAttributesRead = true;
  }
  entry.Attributes = AttributesOf(name, st.st_mode, stored);
  if (entry.Kind == EntryKind::Other) entry.Attributes &= ~kAttrArchive;
  SetEntryTime(entry, st);
  entry.Device = static_cast<std::uint64_t>(st.st_dev);
  entry.Mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  entry.Owner = static_cast<std::uint32_t>(st.st_uid);
  entry.Group = static_cast<std::uint32_t>(st.st_gid);
  entry.Name = std::move(name);
  return entry;
}

std::string LastComponent(const std::string& path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const std::size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return path.substr(0, end);
  return path.substr(slash + 1, end - slash - 1);
}

IoStatus Failure() { return {errno}; }

int RefuseKind(mode_t mode) {
  if (S_ISLNK(mode)) return ELOOP;
  if (!S_ISREG(mode) && !S_ISDIR(mode)) return EINVAL;
  return 0;
}

// Opened with O_NONBLOCK so that a FIFO cannot stall the open; regular files only.
IoValue<FileHandle> OpenRegular(const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return {kNoHandle, errno};
  struct stat st {};
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  }
  // O_NONBLOCK only kept the open from waiting on a FIFO; on a regular file it changes nothing.
  if (error != 0) {
    close(fd);
    return {kNoHandle, error};
  }
  return {fd, 0};
}

std::optional<struct timespec> TimeOfDos(std::uint32_t dosTime) {
  const std::optional<std::int64_t> seconds = UnixFromDosTime(dosTime);
  if (!seconds) return std::nullopt;
  struct timespec time {};
  time.tv_sec = static_cast<time_t>(*seconds);
  return time;
}

// The steps of an attribute change, bound to a path or to a descriptor.
struct AttributeTarget {
  int (*Status)(const void* target, struct stat* st);
  int (*ChangeMode)(const void* target, mode_t mode);
  int (*Store)(const void* target, const char* text, std::size_t length);
  const void* Target;
};

// User extended attributes need write permission on the file itself, so a read-only file gets
// its owner's write bit back while the stored bits are written.
IoStatus ApplyAttributes(const AttributeTarget& target, std::uint32_t attributes) {
  struct stat st {};
  if (target.Status(target.Target, &st) != 0) return Failure();
  if (int refused = RefuseKind(st.st_mode); refused != 0) return {refused};
  const mode_t current = st.st_mode & 07777;
  const bool readOnly = (attributes & kAttrReadOnly) != 0;
  const auto wanted = static_cast<mode_t>(readOnly ? current & ~kWriteBits : current | S_IWUSR);
  mode_t now = current;
  if ((current & S_IWUSR) == 0) {
    if (target.ChangeMode(target.Target, current | S_IWUSR) != 0) return Failure();
    now = current | S_IWUSR;
  }
  char text[16];
  const int length = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attributes & kStoredBits));
  int storeError = 0;
  if (target.Store(target.Target, text, static_cast<std::size_t>(length)) != 0) {
    // A file system without user extended attributes keeps no stored bits; that is no failure.
    if (errno != ENOTSUP && errno != EPERM) storeError = errno;
  }
  if (now != wanted && target.ChangeMode(target.Target, wanted) != 0) return Failure();
  return {storeError};
}

}  // namespace

IoValue<std::vector<DirEntry>> PosixFileSystem::FindEntries(const std::string& folder, const std::string& pattern,
                                                            const SearchOptions& options) {
  IoValue<std::vector<DirEntry>> result;
  NativePath native(folder);
  if (!native.Found()) {
    result.Error = ENOENT;
    return result;
  }
  const int folderFd = open(native.CStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    result.Error = errno;
    return result;
  }
  DIR* dir = fdopendir(folderFd);
  if (dir == nullptr) {
    result.Error = errno;
    close(folderFd);
    return result;
  }
  std::string base = native.Str();
  if (base.empty() || base.back() != '/') base += '/';
  const std::size_t baseLength = base.size();
  const bool acceptFolders = (options.AcceptAttributes & kAttrDirectory) != 0;
  const bool acceptHidden = (options.AcceptAttributes & kAttrHidden) != 0;

  for (;;) {
    errno = 0;
    const dirent* item = readdir(dir);
    if (item == nullptr) {
      if (errno != 0) {
        result.Error = errno;
        result.Value.clear();
      }
      break;
    }
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesWildcard(pattern, name)) continue;
    // What the directory itself tells rules an entry out before any status call.
    const unsigned char type = item->d_type;
    const bool plainKind = type == DT_REG || type == DT_DIR;
    if (type != DT_UNKNOWN && !plainKind && !options.IncludeOtherKinds) continue;
    if (!acceptHidden && name.front() == '.' && (plainKind || !options.IncludeOtherKinds)) continue;
    if (type == DT_DIR && !acceptFolders) continue;
    if (options.DirectoriesOnly && type != DT_DIR && type != DT_UNKNOWN) continue;

    struct stat st {};
    if (fstatat(folderFd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since the directory was read, or its status cannot be read: an entry whose kind
      // the directory told is listed without a time, anything else is passed over.
      if (errno == ENOENT || (type != DT_REG && type != DT_DIR)) continue;
      DirEntry entry;
      entry.Name = name;
      entry.Kind = type == DT_DIR ? EntryKind::Directory : EntryKind::File;
      entry.Attributes = AttributesOf(name, S_IWUSR | (type == DT_DIR ? S_IFDIR : S_IFREG), std::nullopt);
      entry.TimeValid = false;
      if ((entry.Attributes & kFilteredBits & ~options.AcceptAttributes) == 0) result.Value.push_back(std::move(entry));
      continue;
    }
    const EntryKind kind = KindOf(st.st_mode);
    if (kind == EntryKind::Other && !options.IncludeOtherKinds) continue;
    if (options.DirectoriesOnly && kind != EntryKind::Directory) continue;
    base.resize(baseLength);
    base.append(name);
    DirEntry entry = MakeEntry(std::string(name), st, base.c_str(), options.ReadStoredAttributes);
    if (kind != EntryKind::Other && (entry.Attributes & kFilteredBits & ~options.AcceptAttributes) != 0) continue;
    result.Value.push_back(std::move(entry));
  }
  closedir(dir);
  return result;
}

IoValue<DirEntry> PosixFileSystem::Stat(const std::string& path, bool readStoredAttributes) {
  NativePath native(path);
  if (!native.Found()) return {{}, ENOENT};
  struct stat st {};
  if (lstat(native.CStr(), &st) != 0) return {{}, errno};
  if (int refused = RefuseKind(st.st_mode); refused != 0) return {{}, refused};
  return {MakeEntry(LastComponent(path), st, native.CStr(), readStoredAttributes), 0};
}

IoValue<FileHandle> PosixFileSystem::OpenRead(const std::string& path) {
  NativePath native(path);
  if (!native.Found()) return {kNoHandle, ENOENT};
  return OpenRegular(native.CStr(), O_RDONLY);
}

IoValue<FileHandle> PosixFileSystem::OpenWrite(const std::string& path, bool append) {
  NativePath native(path);
  if (!native.Found()) return {kNoHandle, ENOENT};
  return OpenRegular(native.CStr(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
}

IoValue<FileHandle> PosixFileSystem::CreateUnnamed(const std::string& folder) {
  NativePath native(folder);
  if (!native.Found()) return {kNoHandle, ENOENT};
  // 0666 under the umask, as a named file would get: the file keeps it once linked.
  const int fd = open(native.CStr(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return {kNoHandle, errno};
  return {fd, 0};
}

IoStatus PosixFileSystem::LinkUnnamed(FileHandle handle, const std::string& path) {
  NativePath native(path);
  if (!native.Found()) return {ENOENT};
  char procPath[40];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", handle);
  if (linkat(AT_FDCWD, procPath, AT_FDCWD, native.CStr(), AT_SYMLINK_FOLLOW) == 0) return {};
  return Failure();
}

IoValue<std::size_t> PosixFileSystem::Read(FileHandle handle, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(handle, buffer, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

IoStatus PosixFileSystem::Write(FileHandle handle, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = write(handle, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return Failure();
    }
    if (put == 0) return {EIO};
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return {};
}

IoStatus PosixFileSystem::Sync(FileHandle handle) {
  if (fsync(handle) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::RestrictToOwner(FileHandle handle) {
  if (fchmod(handle, S_IRUSR | S_IWUSR) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::Close(FileHandle handle) {
  // On Linux the descriptor is released even when close reports EINTR; retrying could close
  // a descriptor another thread just received.
  if (close(handle) == 0 || errno == EINTR) return {};
  return Failure();
}

IoStatus PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  NativePath nativeFrom(from);
  NativePath nativeTo(to);
  if (!nativeFrom.Found() || !nativeTo.Found()) return {ENOENT};
  if (rename(nativeFrom.CStr(), nativeTo.CStr()) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::RemoveFile(const std::string& path) {
  NativePath native(path);
  if (!native.Found()) return {ENOENT};
  if (unlink(native.CStr()) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::CreateFolder(const std::string& path) {
  NativePath native(path);
  if (!native.Found()) return {ENOENT};
  if (mkdir(native.CStr(), 0777) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::RemoveFolder(const std::string& path) {
  NativePath native(path);
  if (!native.Found()) return {ENOENT};
  if (rmdir(native.CStr()) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::SetFileDosTime(const std::string& path, std::uint32_t dosTime) {
  const std::optional<struct timespec> time = TimeOfDos(dosTime);
  if (!time) return {EINVAL};
  NativePath native(path);
  if (!native.Found()) return {ENOENT};
  const struct timespec times[2] = {*time, *time};
  if (utimensat(AT_FDCWD, native.CStr(), times, AT_SYMLINK_NOFOLLOW) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::SetFileDosTime(FileHandle handle, std::uint32_t dosTime) {
  const std::optional<struct timespec> time = TimeOfDos(dosTime);
  if (!time) return {EINVAL};
  const struct timespec times[2] = {*time, *time};
  if (futimens(handle, times) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
  NativePath native(path);
  if (!native.Found()) return {ENOENT};
  const char* target = native.CStr();
  // fchmodat with AT_SYMLINK_NOFOLLOW refuses a link swapped in after the status call.
  AttributeTarget steps{
      [](const void* p, struct stat* st) { return lstat(static_cast<const char*>(p), st); },
      [](const void* p, mode_t mode) {
        return fchmodat(AT_FDCWD, static_cast<const char*>(p), mode, AT_SYMLINK_NOFOLLOW);
      },
      [](const void* p, const char* text, std::size_t length) {
        return lsetxattr(static_cast<const char*>(p), kStoredAttributesName, text, length, 0);
      },
      target};
  return ApplyAttributes(steps, attributes);
}

IoStatus PosixFileSystem::SetAttributes(FileHandle handle, std::uint32_t attributes) {
  AttributeTarget steps{
      [](const void* p, struct stat* st) { return fstat(*static_cast<const int*>(p), st); },
      [](const void* p, mode_t mode) { return fchmod(*static_cast<const int*>(p), mode); },
      [](const void* p, const char* text, std::size_t length) {
        return fsetxattr(*static_cast<const int*>(p), kStoredAttributesName, text, length, 0);
      },
      &handle};
  return ApplyAttributes(steps, attributes);
}

IoValue<std::uint32_t> PosixFileSystem::GetAttributes(const std::string& path) {
  IoValue<DirEntry> entry = Stat(path, true);
  return {entry.Value.Attributes, entry.Error};
}

IoValue<bool> PosixFileSystem::IsLockedByOther(const std::string& path) {
  NativePath native(path);
  if (!native.Found()) return {false, ENOENT};
  // Closing this descriptor drops any fcntl lock this process itself holds on the file; the
  // program holds none on the files it probes.
  const int fd = open(native.CStr(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {false, errno};
  bool locked = false;
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  // F_GETLK rather than F_OFD_GETLK: this process's own record locks are not another's.
  if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) locked = true;
  if (!locked) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      (void)flock(fd, LOCK_UN);
    } else if (errno == EWOULDBLOCK) {
      locked = true;
    }
  }
  close(fd);
  return {locked, 0};
}

IoStatus PosixFileSystem::SetNewFileAttributes(FileHandle handle, std::uint32_t attributes) {
  if ((attributes & kStoredBits) != kAttrArchive) return SetAttributes(handle, attributes);
  if ((attributes & kAttrReadOnly) == 0) return {};
  struct stat st {};
  if (fstat(handle, &st) != 0) return Failure();
  if (fchmod(handle, static_cast<mode_t>(st.st_mode & 07777 & ~kWriteBits)) != 0) return Failure();
  return {};
}

std::int64_t PosixFileSystem::FreeSpace(const std::string& path) {
  if (path.empty()) return -1;
  NativePath native(path);
  if (!native.Found()) return -1;
  std::string current = native.Str();
  for (;;) {
    struct statvfs info {};
    if (statvfs(current.c_str(), &info) == 0) {
      const unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
      constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
      return static_cast<std::int64_t>(bytes > kMax ? kMax : bytes);
    }
    if (errno != ENOENT && errno != ENOTDIR) return -1;
    while (current.size() > 1 && current.back() == '/') current.pop_back();
    const std::size_t slash = current.rfind('/');
    if (slash == std::string::npos) {
      if (current == ".") return -1;
      current = ".";
    } else if (slash == 0) {
      if (current == "/") return -1;
      current = "/";
    } else {
      current.resize(slash);
    }
  }
}

IoStatus PosixFileSystem::FlushFileSystem(const std::string& path) {
  NativePath native(path);
  if (!native.Found()) return {ENOENT};
  const int fd = open(native.CStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure();
  IoStatus result;
  if (syncfs(fd) != 0) result = Failure();
  close(fd);
  return result;
}

}  // namespace halvoren::platform
