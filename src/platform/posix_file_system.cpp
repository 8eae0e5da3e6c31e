#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/dos_time.h"
#include "platform/folder_reader.h"
#include "platform/mounts.h"
#include "platform/processors.h"
#include "platform/text.h"

namespace halvoren::platform {

namespace {

constexpr const char* kStoredAttributesName = "user.DOSATTRIB";
constexpr const char* kPartialMarkName = "user.halvoren.partial";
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

std::optional<std::uint32_t> StoredAttributesOf(int fd) {
  return ReadStoredAttributes(
      [fd](void* buffer, std::size_t size) { return fgetxattr(fd, kStoredAttributesName, buffer, size); });
}

std::uint32_t AttributesOf(std::string_view name, mode_t mode, std::optional<std::uint32_t> stored) {
  std::uint32_t attributes = 0;
  if ((mode & kWriteBits) == 0) attributes |= kAttrReadOnly;
  if (!name.empty() && name.front() == '.') attributes |= kAttrHidden;
  const bool folder = S_ISDIR(mode);
  if (folder) attributes |= kAttrDirectory;
  if (stored) {
    attributes |= *stored & kAttrStoredBits;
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

OtherKind OtherKindOf(mode_t mode) {
  if (S_ISLNK(mode)) return OtherKind::SymbolicLink;
  if (S_ISFIFO(mode)) return OtherKind::Fifo;
  if (S_ISSOCK(mode)) return OtherKind::Socket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return OtherKind::Device;
  return OtherKind::None;
}

void SetEntryTime(DirEntry& entry, const struct stat& st) {
  entry.ModifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  entry.ModifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  if (std::optional<std::uint32_t> packed = EntryDosTime(entry.ModifiedSeconds)) {
    entry.DosTime = *packed;
    entry.TimeValid = true;
  } else {
    entry.DosTime = 0;
    entry.TimeValid = false;
  }
}

// The entry of a status result with the stored bits, when they were read.
DirEntry MakeEntry(std::string name, const struct stat& st, bool storedRead, std::optional<std::uint32_t> stored) {
  DirEntry entry;
  entry.Kind = KindOf(st.st_mode);
  if (entry.Kind == EntryKind::Other) entry.Other = OtherKindOf(st.st_mode);
  entry.Size = entry.Kind == EntryKind::File ? static_cast<std::int64_t>(st.st_size) : 0;
  if (entry.Kind == EntryKind::Other) stored.reset();
  entry.StoredAttributesRead = storedRead && entry.Kind != EntryKind::Other;
  entry.StoredAttributesFound = stored.has_value();
  entry.Attributes = AttributesOf(name, st.st_mode, stored);
  if (entry.Kind == EntryKind::Other) entry.Attributes &= ~kAttrArchive;
  SetEntryTime(entry, st);
  entry.Device = static_cast<std::uint64_t>(st.st_dev);
  entry.Mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  entry.Owner = static_cast<std::uint32_t>(st.st_uid);
  entry.Group = static_cast<std::uint32_t>(st.st_gid);
  entry.AllocatedBytes = static_cast<std::int64_t>(st.st_blocks) * 512;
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

// Opened with O_NONBLOCK so that a FIFO cannot stall the open; regular files only. `status`,
// when given, receives the status the kind check read.
IoValue<FileHandle> OpenRegularAt(int dir, const char* name, int flags, mode_t mode = 0666,
                                  struct stat* status = nullptr) {
  const int fd = openat(dir, name, flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) return {kNoHandle, errno};
  struct stat own {};
  struct stat& st = status != nullptr ? *status : own;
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

// Opens a folder (links followed, as open does) whose path may be longer than PATH_MAX: the
// path is handed over in pieces that fit, each relative to the folder the one before reached.
int OpenFolderOfAnyLength(const std::string& path) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (path.size() < PATH_MAX) return open(path.c_str(), kFlags);
  int dir = AT_FDCWD;
  std::size_t start = 0;
  for (;;) {
    // A piece past the first never begins with '/': it would be taken from the root.
    while (start > 0 && start < path.size() && path[start] == '/') ++start;
    const bool last = path.size() - start < PATH_MAX;
    std::size_t end = path.size();
    if (!last) {
      end = path.rfind('/', start + PATH_MAX - 2);
      if (end == std::string::npos || end < start) {
        if (dir != AT_FDCWD) close(dir);
        errno = ENAMETOOLONG;
        return -1;
      }
      ++end;  // the piece keeps its separator, so "/" alone stays the root
    }
    const std::string piece = path.substr(start, end - start);
    const int next = openat(dir, piece.empty() ? "." : piece.c_str(), last ? kFlags : O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int saved = errno;
    if (dir != AT_FDCWD) close(dir);
    if (next < 0 || last) {
      errno = saved;
      return next;
    }
    dir = next;
    start = end;
  }
}

// Gives the new file or folder `fd` the owner and group, or the group alone where the owner
// cannot be given (only a privileged process gives things away). True when it carries the group
// afterwards; else errno says why not. `status`, when given, receives the status read first.
bool GiveOwner(int fd, std::uint32_t owner, std::uint32_t group, struct stat* status = nullptr) {
  struct stat own {};
  struct stat& st = status != nullptr ? *status : own;
  if (fstat(fd, &st) != 0) return false;
  const auto uid = static_cast<uid_t>(owner);
  const auto gid = static_cast<gid_t>(group);
  // Mostly the new file is this process's own already.
  if (st.st_uid == uid && st.st_gid == gid) return true;
  if (fchown(fd, uid, gid) == 0) return true;
  if (errno != EPERM && errno != EINVAL) return false;
  if (st.st_gid == gid) return true;
  return fchown(fd, static_cast<uid_t>(-1), gid) == 0;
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
  const int length = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attributes & kAttrStoredBits));
  int storeError = 0;
  if (target.Store(target.Target, text, static_cast<std::size_t>(length)) != 0) {
    // A file system without user extended attributes keeps no stored bits; that is no failure.
    if (errno != ENOTSUP && errno != EPERM) storeError = errno;
  }
  if (now != wanted && target.ChangeMode(target.Target, wanted) != 0) return Failure();
  return {storeError};
}

// A user extended attribute change on a file whose owner's write bit is off, which the kernel
// refuses even to the owner: the bit is given back for the change. `change` returns 0 or -1.
template <class Change, class GetMode, class SetMode>
IoStatus WithOwnerWrite(Change change, GetMode getMode, SetMode setMode) {
  if (change() == 0) return {};
  if (errno != EACCES) return Failure();
  struct stat st {};
  if (getMode(&st) != 0) return Failure();
  if ((st.st_mode & S_IWUSR) != 0) return {EACCES};
  const mode_t mode = st.st_mode & 07777;
  if (setMode(mode | S_IWUSR) != 0) return Failure();
  IoStatus result;
  if (change() != 0) result = Failure();
  (void)setMode(mode);
  return result;
}

// A descriptor shared by the cache and the calls using it, closed by the last of them.
struct SharedFd {
  explicit SharedFd(int fd) : Fd(fd) {}
  ~SharedFd() {
    if (Fd >= 0) close(Fd);
  }
  SharedFd(const SharedFd&) = delete;
  SharedFd& operator=(const SharedFd&) = delete;
  int Fd;
};
using FdRef = std::shared_ptr<SharedFd>;

// Where a call on a path is made: `Name` relative to `DirFd`. Outside every root DirFd is
// AT_FDCWD and Name the whole native path.
struct Place {
  FdRef Dir;
  int DirFd = AT_FDCWD;
  std::string Name;
  int Error = 0;
  // Reached through a root's handle: a final link is never followed either.
  bool Beneath = false;

  // The path that reaches the entry through the folder's handle without following a final
  // link, for the calls that have no *at form (the l*xattr calls).
  [[nodiscard]] std::string LinkFreePath() const {
    if (DirFd == AT_FDCWD) return Name;
    return "/proc/self/fd/" + std::to_string(DirFd) + "/" + Name;
  }
};

// One entry as getdents64 returns it.
struct DirectoryItem {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// Reads a folder's entries straight from the kernel into a buffer of its own: no status call
// and no descriptor flags changed per folder, as readdir's fdopendir makes. Owns the descriptor.
class DirectoryReader {
 public:
  explicit DirectoryReader(int fd) : fd_(fd) {}
  ~DirectoryReader() { close(fd_); }
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // The next entry, or nullptr at the end or on an error (Error()).
  const DirectoryItem* Next() {
    if (position_ >= filled_) {
      if (ended_) return nullptr;
      long got = 0;
      do {
        got = syscall(SYS_getdents64, fd_, buffer_.get(), kBufferSize);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) {
        if (got < 0) error_ = errno;
        ended_ = true;
        return nullptr;
      }
      filled_ = static_cast<std::size_t>(got);
      position_ = 0;
    }
    const auto* item = reinterpret_cast<const DirectoryItem*>(buffer_.get() + position_);
    position_ += item->d_reclen;
    return item;
  }
  [[nodiscard]] int Error() const { return error_; }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  int fd_;
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  int error_ = 0;
  bool ended_ = false;
};

bool MatchesEveryName(std::string_view pattern) { return pattern == "*.*" || pattern == "*"; }

constexpr int kFolderHandleFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t kCachedFolders = 8;

}  // namespace

class PosixFileSystem::Folders {
 public:
  explicit Folders(Options options) : options_(options) {}

  void SetRoots(const std::vector<std::string>& roots) {
    std::lock_guard lock(mutex_);
    cache_.clear();
    roots_.clear();
    for (const std::string& root : roots) {
      NativePath native(root);
      if (!native.Found() || native.Str().empty()) continue;
      std::string path = native.Str();
      while (path.size() > 1 && path.back() == '/') path.pop_back();
      roots_.push_back(Root{std::move(path), nullptr});
    }
  }

  // The parent folder's handle and the last name of `path`.
  Place Locate(const std::string& path) { return Find(path, false); }
  // The folder's own handle (Name "."), for calls that take a folder.
  Place LocateFolder(const std::string& path) { return Find(path, true); }

  // Our own removal or rename of `path`: handles of it and below it are no longer its.
  void Forget(const std::string& path) {
    NativePath native(path);
    if (!native.Found()) return;
    std::lock_guard lock(mutex_);
    if (roots_.empty()) return;
    std::string text = native.Str();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    for (std::size_t r = 0; r < roots_.size(); ++r) {
      const std::string& root = roots_[r].Path;
      if (text == root) {
        roots_[r].Fd.reset();
        std::erase_if(cache_, [r](const Cached& c) { return c.Root == r; });
      } else if (Below(text, root)) {
        const std::string rel = Relative(text, root);
        std::erase_if(cache_, [&](const Cached& c) {
          return c.Root == r && c.Rel.compare(0, rel.size(), rel) == 0 &&
                 (c.Rel.size() == rel.size() || c.Rel[rel.size()] == '/');
        });
      }
    }
  }

 private:
  struct Root {
    std::string Path;
    FdRef Fd;
  };
  struct Cached {
    std::size_t Root;
    std::string Rel;
    FdRef Fd;
  };

  static bool Below(const std::string& path, const std::string& root) {
    if (root == "/") return path.size() > 1 && path.front() == '/';
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
  }

  // The part of `path` below `root`, its names joined by single slashes; "" for the root itself,
  // nullopt when a ".." would climb.
  static std::optional<std::string> Normalised(const std::string& path, const std::string& root) {
    std::string rel;
    std::size_t start = root == "/" ? 1 : root.size() + 1;
    while (start < path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      const std::string_view part(path.data() + start, end - start);
      start = end + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") return std::nullopt;
      if (!rel.empty()) rel += '/';
      rel.append(part);
    }
    return rel;
  }
  static std::string Relative(const std::string& path, const std::string& root) {
    return Normalised(path, root).value_or(std::string());
  }

  Place Find(const std::string& path, bool folderItself) {
    Place place;
    NativePath native(path);
    if (!native.Found()) {
      place.Error = ENOENT;
      return place;
    }
    std::lock_guard lock(mutex_);
    std::size_t best = roots_.size();
    for (std::size_t r = 0; r < roots_.size(); ++r) {
      if (Below(native.Str(), roots_[r].Path) && (best == roots_.size() || roots_[r].Path.size() > roots_[best].Path.size())) {
        best = r;
      }
    }
    std::optional<std::string> rel;
    if (best != roots_.size()) rel = Normalised(native.Str(), roots_[best].Path);
    if (best == roots_.size() || (rel && rel->empty())) {
      // Outside every root, or a root itself: the path as the user gave it.
      place.Name = native.Str();
      return place;
    }
    if (!rel) {
      place.Error = EXDEV;
      return place;
    }
    place.Beneath = true;
    std::string folder;
    if (folderItself) {
      folder = *rel;
      place.Name = ".";
    } else {
      const std::size_t slash = rel->rfind('/');
      folder = slash == std::string::npos ? std::string() : rel->substr(0, slash);
      place.Name = slash == std::string::npos ? *rel : rel->substr(slash + 1);
    }
    int error = 0;
    place.Dir = Handle(best, folder, error);
    if (!place.Dir) {
      place.Error = error;
      return place;
    }
    place.DirFd = place.Dir->Fd;
    return place;
  }

  FdRef RootHandle(std::size_t r, int& error) {
    Root& root = roots_[r];
    if (!root.Fd) {
      // The root as the user chose it: links in its own path are followed.
      const int fd = open(root.Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) {
        error = errno;
        return nullptr;
      }
      root.Fd = std::make_shared<SharedFd>(fd);
    }
    return root.Fd;
  }

  // The handle of the folder `rel` below root `r`, reached without following any link.
  FdRef Handle(std::size_t r, const std::string& rel, int& error) {
    if (rel.empty()) return RootHandle(r, error);
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
      if (it->Root == r && it->Rel == rel) {
        FdRef found = it->Fd;
        if (std::next(it) != cache_.end()) {
          Cached moved = std::move(*it);
          cache_.erase(it);
          cache_.push_back(std::move(moved));
        }
        return found;
      }
    }
    int fd = -1;
    const std::size_t slash = rel.rfind('/');
    const std::string parentRel = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    FdRef parent;
    for (const Cached& c : cache_) {
      if (c.Root == r && c.Rel == parentRel) parent = c.Fd;
    }
    if (parent) {
      fd = openat(parent->Fd, rel.c_str() + (slash == std::string::npos ? 0 : slash + 1), kFolderHandleFlags);
    } else {
      FdRef root = RootHandle(r, error);
      if (!root) return nullptr;
      fd = OpenBeneath(root->Fd, rel);
    }
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    auto handle = std::make_shared<SharedFd>(fd);
    if (cache_.size() >= kCachedFolders) cache_.erase(cache_.begin());
    cache_.push_back(Cached{r, rel, handle});
    return handle;
  }

  int OpenBeneath(int rootFd, const std::string& rel) {
    if (options_.ResolveInOneCall && !noOpenat2_) {
      struct open_how how {};
      how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
      how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
      const long fd = syscall(SYS_openat2, rootFd, rel.c_str(), &how, sizeof how);
      // A path past PATH_MAX fits no single call: it is taken folder by folder below.
      if (fd >= 0 || (errno != ENOSYS && errno != ENAMETOOLONG)) return static_cast<int>(fd);
      if (errno == ENOSYS) noOpenat2_ = true;
    }
    // One folder at a time, none of them followed when it is a link.
    int current = rootFd;
    std::size_t start = 0;
    while (start <= rel.size()) {
      std::size_t end = rel.find('/', start);
      if (end == std::string::npos) end = rel.size();
      const std::string part = rel.substr(start, end - start);
      start = end + 1;
      const int next = openat(current, part.c_str(), kFolderHandleFlags);
      const int saved = errno;
      if (current != rootFd) close(current);
      if (next < 0) {
        errno = saved;
        return -1;
      }
      current = next;
    }
    return current;
  }

  Options options_;
  std::mutex mutex_;
  std::vector<Root> roots_;
  // The most recently used handle last.
  std::vector<Cached> cache_;
  bool noOpenat2_ = false;
};

PosixFileSystem::PosixFileSystem() : PosixFileSystem(Options{}) {}
PosixFileSystem::PosixFileSystem(Options options) : folders_(std::make_unique<Folders>(options)) {}
PosixFileSystem::~PosixFileSystem() = default;

void PosixFileSystem::SetRunRoots(const std::vector<std::string>& roots) { folders_->SetRoots(roots); }

namespace {

// FindEntries' choice of one directory entry, shared by the whole read and the reader by
// batches: what the directory tells rules an entry out before any status call; the status and
// the stored bits are read through the folder's handle. `base` is "/proc/self/fd/N/" of the
// folder; its first `baseLength` characters stay. False when the entry is passed over.
// What the directory alone tells of an entry: false when it is passed over before any status
// call (its name, its pattern, the kind the directory gives).
bool MayChooseEntry(std::string_view name, unsigned char type, const std::string& pattern, bool everyName,
                    const SearchOptions& options) {
  if (name == "." || name == "..") return false;
  if (!everyName && !MatchesWildcard(pattern, name)) return false;
  const bool acceptFolders = (options.AcceptAttributes & kAttrDirectory) != 0;
  const bool acceptHidden = (options.AcceptAttributes & kAttrHidden) != 0;
  const bool plainKind = type == DT_REG || type == DT_DIR;
  if (type != DT_UNKNOWN && !plainKind && !options.IncludeOtherKinds) return false;
  if (!acceptHidden && name.front() == '.' && (plainKind || !options.IncludeOtherKinds)) return false;
  if (type == DT_DIR && !acceptFolders) return false;
  if (options.DirectoriesOnly && type != DT_DIR && type != DT_UNKNOWN) return false;
  return true;
}

// The status part of the choice, for an entry MayChooseEntry let through.
bool ChooseAdmittedEntry(int folderFd, const char* entryName, unsigned char type, const SearchOptions& options,
                         std::string& base, std::size_t baseLength, DirEntry& entry) {
  const std::string_view name = entryName;
  struct stat st {};
  if (fstatat(folderFd, entryName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // Gone since the directory was read, or its status cannot be read: an entry whose kind
    // the directory told is listed without a time, anything else is passed over.
    const int statusError = errno;
    if (statusError == ENOENT || (type != DT_REG && type != DT_DIR)) return false;
    entry = DirEntry{};
    entry.Name = name;
    entry.StatusError = statusError;
    entry.Kind = type == DT_DIR ? EntryKind::Directory : EntryKind::File;
    entry.Attributes = AttributesOf(name, S_IWUSR | (type == DT_DIR ? S_IFDIR : S_IFREG), std::nullopt);
    entry.TimeValid = false;
    return (entry.Attributes & kFilteredBits & ~options.AcceptAttributes) == 0;
  }
  const EntryKind kind = KindOf(st.st_mode);
  if (kind == EntryKind::Other && !options.IncludeOtherKinds) return false;
  if (options.DirectoriesOnly && kind != EntryKind::Directory) return false;
  std::optional<std::uint32_t> stored;
  const bool readStored = options.ReadStoredAttributes && kind != EntryKind::Other;
  if (readStored) {
    base.resize(baseLength);
    base.append(name);
    stored = StoredAttributesAt(base.c_str());
  }
  entry = MakeEntry(std::string(name), st, readStored, stored);
  return kind == EntryKind::Other || (entry.Attributes & kFilteredBits & ~options.AcceptAttributes) == 0;
}

// A large folder's status calls are shared out over helper threads: the names go out in chunks,
// are read side by side, and come back strictly in the folder's order. A small folder is read on
// the calling thread, where starting helpers would cost more than they save.
constexpr std::size_t kSharedStatusFrom = 4096;
constexpr std::size_t kStatusChunk = 256;
// Helpers of all reads together, so that reads side by side do not each start a full set.
std::atomic<int> statusHelpersInUse{0};

int ClaimStatusHelpers() {
  const int most = std::min(ProcessorsAvailable(), 8) - 1;
  int inUse = statusHelpersInUse.load(std::memory_order_relaxed);
  for (;;) {
    if (most - inUse <= 0) return 0;
    if (statusHelpersInUse.compare_exchange_weak(inUse, most)) return most - inUse;
  }
}

// The names a folder read admitted, NUL-separated, each with where it starts and the kind the
// directory gave.
struct AdmittedNames {
  std::string Text;
  std::vector<std::uint32_t> Starts;
  std::vector<unsigned char> Types;
  [[nodiscard]] const char* Name(std::size_t i) const { return Text.c_str() + Starts[i]; }
};

// Hands `take` every admitted entry of the names in their order, until it returns false.
void TakeSharingStatus(int folderFd, const AdmittedNames& names, const SearchOptions& options,
                       const std::string& base, int helpers, const std::function<bool(DirEntry&)>& take) {
  const std::vector<unsigned char>& types = names.Types;
  const std::size_t chunks = (types.size() + kStatusChunk - 1) / kStatusChunk;
  struct Slot {
    std::vector<DirEntry> Entries = std::vector<DirEntry>(kStatusChunk);
    std::vector<char> Chosen = std::vector<char>(kStatusChunk);
    std::size_t Chunk = SIZE_MAX;  // the chunk the slot holds, once read
  };
  const std::size_t ringSize = 2 * static_cast<std::size_t>(helpers + 1);
  std::vector<Slot> ring(ringSize);
  std::mutex mutex;
  std::condition_variable ready;
  std::condition_variable room;
  std::size_t consumed = 0;
  bool stopping = false;
  std::atomic<std::size_t> nextChunk{0};

  const auto work = [&] {
    std::string ownBase = base;
    const std::size_t baseLength = ownBase.size();
    for (;;) {
      const std::size_t chunk = nextChunk.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= chunks) return;
      {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return stopping || chunk < consumed + ringSize; });
        if (stopping) return;
      }
      Slot& slot = ring[chunk % ringSize];
      const std::size_t first = chunk * kStatusChunk;
      const std::size_t count = std::min(kStatusChunk, types.size() - first);
      for (std::size_t i = 0; i < count; ++i) {
        slot.Chosen[i] = ChooseAdmittedEntry(folderFd, names.Name(first + i), types[first + i], options, ownBase,
                                             baseLength, slot.Entries[i]) ? 1 : 0;
      }
      {
        const std::lock_guard lock(mutex);
        slot.Chunk = chunk;
      }
      // The calling thread is the only one waiting for a chunk.
      ready.notify_one();
    }
  };
  std::vector<std::thread> threads;
  // The helpers end and are given back however the hand-out ends.
  struct Finish {
    std::mutex& Mutex;
    bool& Stopping;
    std::condition_variable& Room;
    std::vector<std::thread>& Threads;
    int Helpers;
    ~Finish() {
      {
        const std::lock_guard lock(Mutex);
        Stopping = true;
      }
      Room.notify_all();
      for (std::thread& thread : Threads) thread.join();
      statusHelpersInUse.fetch_sub(Helpers);
    }
  } finish{mutex, stopping, room, threads, helpers};
  threads.reserve(static_cast<std::size_t>(helpers));
  for (int i = 0; i < helpers; ++i) threads.emplace_back(work);

  for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
    Slot& slot = ring[chunk % ringSize];
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return slot.Chunk == chunk; });
    }
    const std::size_t count = std::min(kStatusChunk, types.size() - chunk * kStatusChunk);
    for (std::size_t i = 0; i < count; ++i) {
      if (slot.Chosen[i] != 0 && !take(slot.Entries[i])) return;
    }
    {
      const std::lock_guard lock(mutex);
      ++consumed;
    }
    room.notify_all();
  }
}

bool ChooseEntry(int folderFd, const char* entryName, unsigned char type, const std::string& pattern, bool everyName,
                 const SearchOptions& options, std::string& base, std::size_t baseLength, DirEntry& entry) {
  return MayChooseEntry(entryName, type, pattern, everyName, options) &&
         ChooseAdmittedEntry(folderFd, entryName, type, options, base, baseLength, entry);
}

}  // namespace

IoValue<std::vector<DirEntry>> PosixFileSystem::FindEntries(const std::string& folder, const std::string& pattern,
                                                            const SearchOptions& options) {
  IoValue<std::vector<DirEntry>> result;
  const IoStatus read = ForEachEntry(
      folder, pattern, options, [&](std::size_t most) { result.Value.reserve(most); },
      [&](DirEntry& entry) {
        result.Value.push_back(std::move(entry));
        return true;
      });
  result.Error = read.Error;
  return result;
}

IoStatus PosixFileSystem::ForEachEntry(const std::string& folder, const std::string& pattern,
                                       const SearchOptions& options, const std::function<void(std::size_t)>& expect,
                                       const std::function<bool(DirEntry&)>& take) {
  const Place place = folders_->Locate(folder);
  if (place.Error != 0) return {place.Error};
  const int folderFd =
      openat(place.DirFd, place.Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (place.Beneath ? O_NOFOLLOW : 0));
  if (folderFd < 0) return {errno};
  DirectoryReader dir(folderFd);
  // The stored bits are read through the folder's handle, never through a name that may lead
  // elsewhere by now.
  std::string base = "/proc/self/fd/" + std::to_string(folderFd) + "/";
  const std::size_t baseLength = base.size();
  const bool everyName = MatchesEveryName(pattern);

  // The names first, then their status: what they go into is sized once, which for a folder of
  // many files is far less than a list grown by doubling, and a read error ends the read before
  // any entry is handed out.
  AdmittedNames names;
  for (;;) {
    const DirectoryItem* item = dir.Next();
    if (item == nullptr) {
      if (dir.Error() != 0) return {dir.Error()};
      break;
    }
    if (!MayChooseEntry(item->d_name, item->d_type, pattern, everyName, options)) continue;
    names.Starts.push_back(static_cast<std::uint32_t>(names.Text.size()));
    names.Text.append(item->d_name);
    names.Text.push_back('\0');
    names.Types.push_back(item->d_type);
  }
  const std::size_t count = names.Types.size();
  expect(count);
  if (count >= kSharedStatusFrom) {
    if (const int helpers = ClaimStatusHelpers(); helpers > 0) {
      TakeSharingStatus(folderFd, names, options, base, helpers, take);
      return {};
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    DirEntry entry;
    if (ChooseAdmittedEntry(folderFd, names.Name(i), names.Types[i], options, base, baseLength, entry) && !take(entry)) {
      break;
    }
  }
  return {};
}

void PosixFileSystem::StartWriteBack(FileHandle handle, std::int64_t offset, std::int64_t length) {
  // Only starts the write-out of the dirty pages; the flush at the run's end waits for them.
  (void)sync_file_range(handle, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

IoValue<DirEntry> PosixFileSystem::Stat(const std::string& path, bool readStoredAttributes) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {{}, place.Error};
  struct stat st {};
  if (fstatat(place.DirFd, place.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {{}, errno};
  if (int refused = RefuseKind(st.st_mode); refused != 0) return {{}, refused};
  std::optional<std::uint32_t> stored;
  if (readStoredAttributes) stored = StoredAttributesAt(place.LinkFreePath().c_str());
  return {MakeEntry(LastComponent(path), st, readStoredAttributes, stored), 0};
}

IoValue<DirEntry> PosixFileSystem::StatHandle(FileHandle handle, bool readStoredAttributes) {
  struct stat st {};
  if (fstat(handle, &st) != 0) return {{}, errno};
  std::optional<std::uint32_t> stored;
  if (readStoredAttributes) stored = StoredAttributesOf(handle);
  return {MakeEntry(std::string(), st, readStoredAttributes, stored), 0};
}

IoValue<FileHandle> PosixFileSystem::OpenRead(const std::string& path) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {kNoHandle, place.Error};
  return OpenRegularAt(place.DirFd, place.Name.c_str(), O_RDONLY);
}

IoValue<FileHandle> PosixFileSystem::OpenReadWithStatus(const std::string& path, DirEntry& status) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {kNoHandle, place.Error};
  struct stat st {};
  auto opened = OpenRegularAt(place.DirFd, place.Name.c_str(), O_RDONLY, 0666, &st);
  if (opened) status = MakeEntry(std::string(), st, false, std::nullopt);
  return opened;
}

IoValue<FileHandle> PosixFileSystem::OpenWrite(const std::string& path, bool append) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {kNoHandle, place.Error};
  return OpenRegularAt(place.DirFd, place.Name.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
}

IoValue<FileHandle> PosixFileSystem::CreateNew(const std::string& path) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {kNoHandle, place.Error};
  const int fd = openat(place.DirFd, place.Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                        0600);
  if (fd < 0) return {kNoHandle, errno};
  return {fd, 0};
}

IoValue<FileHandle> PosixFileSystem::CreateUnnamed(const std::string& folder) {
  const Place place = folders_->LocateFolder(folder);
  if (place.Error != 0) return {kNoHandle, place.Error};
  // Private until the copy gives it its final bits.
  const int fd = openat(place.DirFd, place.Name.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return {kNoHandle, errno};
  return {fd, 0};
}

IoValue<FileHandle> PosixFileSystem::CreateUnnamedAs(const std::string& folder, std::uint32_t mode) {
  const Place place = folders_->LocateFolder(folder);
  if (place.Error != 0) return {kNoHandle, place.Error};
  // Without a name nobody else can open the file, so it may carry its final bits from the start
  // and need no mode change later.
  const int fd = openat(place.DirFd, place.Name.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode & 0777));
  if (fd < 0) return {kNoHandle, errno};
  return {fd, 0};
}

IoStatus PosixFileSystem::LinkUnnamed(FileHandle handle, const std::string& path) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {place.Error};
  // Straight from the handle where the kernel allows it (it asks for a capability), which spares
  // resolving the handle's path; else through that path.
  if (!noEmptyPathLink_.load(std::memory_order_relaxed)) {
    if (linkat(handle, "", place.DirFd, place.Name.c_str(), AT_EMPTY_PATH) == 0) return {};
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return Failure();
    noEmptyPathLink_.store(true, std::memory_order_relaxed);
  }
  char procPath[40];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", handle);
  if (linkat(AT_FDCWD, procPath, place.DirFd, place.Name.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
  return Failure();
}

IoValue<FileHandle> PosixFileSystem::HoldFile(const std::string& path) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {kNoHandle, place.Error};
  const int fd = openat(place.DirFd, place.Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {kNoHandle, errno};
  return {fd, 0};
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

IoValue<std::size_t> PosixFileSystem::ReadAt(FileHandle handle, void* buffer, std::size_t size, std::int64_t offset) {
  for (;;) {
    const ssize_t got = pread(handle, buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

IoStatus PosixFileSystem::WriteAt(FileHandle handle, const void* data, std::size_t size, std::int64_t offset) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = pwrite(handle, bytes, size, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      return Failure();
    }
    if (put == 0) return {EIO};
    bytes += put;
    offset += put;
    size -= static_cast<std::size_t>(put);
  }
  return {};
}

IoStatus PosixFileSystem::Sync(FileHandle handle) {
  if (fsync(handle) == 0) return {};
  return Failure();
}

IoValue<std::size_t> PosixFileSystem::CopyRange(FileHandle from, FileHandle to, std::size_t size) {
  for (;;) {
    const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, size, 0);
    if (copied >= 0) return {static_cast<std::size_t>(copied), 0};
    if (errno != EINTR) return {0, errno};
  }
}

IoValue<DataRegion> PosixFileSystem::NextDataRegion(FileHandle handle, std::int64_t offset) {
  const off_t data = lseek(handle, static_cast<off_t>(offset), SEEK_DATA);
  if (data < 0) {
    // ENXIO: only a hole (or nothing) from the offset on. The position is the caller's again.
    if (errno == ENXIO) return {{offset, offset}, 0};
    // A file system that cannot tell: everything is data (lseek failed, so nothing moved).
    if (errno == EINVAL || errno == EOPNOTSUPP) return {{offset, INT64_MAX}, 0};
    return {{}, errno};
  }
  const off_t hole = lseek(handle, data, SEEK_HOLE);
  if (hole < 0 || lseek(handle, data, SEEK_SET) < 0) return {{}, errno};
  return {{static_cast<std::int64_t>(data), static_cast<std::int64_t>(hole)}, 0};
}

IoStatus PosixFileSystem::SeekTo(FileHandle handle, std::int64_t offset) {
  if (lseek(handle, static_cast<off_t>(offset), SEEK_SET) >= 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::SetSize(FileHandle handle, std::int64_t size) {
  for (;;) {
    if (ftruncate(handle, static_cast<off_t>(size)) == 0) return {};
    if (errno != EINTR) return Failure();
  }
}

IoStatus PosixFileSystem::Close(FileHandle handle) {
  // On Linux the descriptor is released even when close reports EINTR; retrying could close
  // a descriptor another thread just received.
  if (close(handle) == 0 || errno == EINTR) return {};
  return Failure();
}

IoStatus PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  const Place source = folders_->Locate(from);
  const Place target = folders_->Locate(to);
  if (source.Error != 0) return {source.Error};
  if (target.Error != 0) return {target.Error};
  if (renameat(source.DirFd, source.Name.c_str(), target.DirFd, target.Name.c_str()) != 0) return Failure();
  folders_->Forget(from);
  folders_->Forget(to);
  return {};
}

IoStatus PosixFileSystem::RemoveFile(const std::string& path) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {place.Error};
  if (unlinkat(place.DirFd, place.Name.c_str(), 0) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::CreateFolder(const std::string& path, std::optional<std::uint32_t> mode,
                                       std::optional<Ownership> owner) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {place.Error};
  auto bits = static_cast<mode_t>(mode ? *mode & 0777 : 0777);
  if (mode && owner) {
    // Nobody else may enter the folder before it belongs to whom it is to belong.
    if (mkdirat(place.DirFd, place.Name.c_str(), 0700) != 0) return Failure();
    const int fd = openat(place.DirFd, place.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Failure();
    if (!GiveOwner(fd, owner->Owner, owner->Group)) bits = static_cast<mode_t>(ForeignGroupBits(bits));
    IoStatus result;
    if (fchmod(fd, bits) != 0) result = Failure();
    close(fd);
    return result;
  }
  if (mkdirat(place.DirFd, place.Name.c_str(), bits) != 0) return Failure();
  // mkdir narrows the bits by the umask (which cannot be read without a race); the folder is to
  // carry exactly the bits asked for.
  if (mode) {
    if (fchmodat(place.DirFd, place.Name.c_str(), bits, AT_SYMLINK_NOFOLLOW) != 0) return Failure();
  }
  return {};
}

IoStatus PosixFileSystem::RemoveFolder(const std::string& path) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {place.Error};
  if (unlinkat(place.DirFd, place.Name.c_str(), AT_REMOVEDIR) != 0) return Failure();
  folders_->Forget(path);
  return {};
}

IoStatus PosixFileSystem::SetFileDosTime(const std::string& path, std::uint32_t dosTime) {
  const std::optional<struct timespec> time = TimeOfDos(dosTime);
  if (!time) return {EINVAL};
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {place.Error};
  const struct timespec times[2] = {*time, *time};
  if (utimensat(place.DirFd, place.Name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::SetFileDosTime(FileHandle handle, std::uint32_t dosTime) {
  const std::optional<struct timespec> time = TimeOfDos(dosTime);
  if (!time) return {EINVAL};
  const struct timespec times[2] = {*time, *time};
  if (futimens(handle, times) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::SetFileTime(FileHandle handle, Timestamp time) {
  if (time.Nanoseconds < 0 || time.Nanoseconds > 999'999'999) return {EINVAL};
  struct timespec exact {};
  exact.tv_sec = static_cast<time_t>(time.Seconds);
  exact.tv_nsec = static_cast<long>(time.Nanoseconds);
  const struct timespec times[2] = {exact, exact};
  if (futimens(handle, times) == 0) return {};
  return Failure();
}

namespace {

// The kernel does not tell the step of a file system's times; these are the file systems whose
// step is coarser than a nanosecond (their f_type values from statfs).
std::int64_t TimeStepOfType(unsigned long type) {
  switch (type) {
    case 0x4d44: return kDosTimeStep;                      // msdos, vfat
    case 0x2011BAB0: return 10'000'000;                    // exfat: 10 ms
    case 0x4244: case 0x482b: case 0x9660: return 1'000'000'000;  // hfs, hfsplus, iso9660
    case 0x7366746e: case 0x5346544e: return 100;          // ntfs3, ntfs: 100 ns
    case 0xFF534D42: case 0xFE534D42: return 100;          // cifs, smb2
    default: return kNanosecondStep;
  }
}

}  // namespace

std::int64_t PosixFileSystem::TimeStep(const std::string& folder) {
  NativePath native(folder);
  if (!native.Found()) return kNanosecondStep;
  struct statfs info {};
  if (statfs(native.CStr(), &info) != 0) return kNanosecondStep;
  return TimeStepOfType(static_cast<unsigned long>(info.f_type));
}

namespace {

struct PlaceTarget {
  int Dir;
  const char* Name;
  const char* LinkFree;
};

}  // namespace

IoStatus PosixFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {place.Error};
  const std::string linkFree = place.LinkFreePath();
  const PlaceTarget target{place.DirFd, place.Name.c_str(), linkFree.c_str()};
  // fchmodat with AT_SYMLINK_NOFOLLOW refuses a link swapped in after the status call.
  AttributeTarget steps{
      [](const void* p, struct stat* st) {
        const auto* t = static_cast<const PlaceTarget*>(p);
        return fstatat(t->Dir, t->Name, st, AT_SYMLINK_NOFOLLOW);
      },
      [](const void* p, mode_t mode) {
        const auto* t = static_cast<const PlaceTarget*>(p);
        return fchmodat(t->Dir, t->Name, mode, AT_SYMLINK_NOFOLLOW);
      },
      [](const void* p, const char* text, std::size_t length) {
        return lsetxattr(static_cast<const PlaceTarget*>(p)->LinkFree, kStoredAttributesName, text, length, 0);
      },
      &target};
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

IoStatus PosixFileSystem::SetPermissions(FileHandle handle, std::uint32_t mode) {
  if (fchmod(handle, static_cast<mode_t>(mode & 07777)) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::SetOwner(FileHandle handle, std::uint32_t owner, std::uint32_t group) {
  if (GiveOwner(handle, owner, group)) return {};
  return {errno != 0 ? errno : EPERM};
}

IoStatus PosixFileSystem::SetOwnerAndPermissions(FileHandle handle, std::uint32_t owner, std::uint32_t group,
                                                 std::uint32_t mode) {
  struct stat st {};
  errno = 0;
  const bool groupGiven = GiveOwner(handle, owner, group, &st);
  const auto wanted = static_cast<mode_t>((groupGiven ? mode : ForeignGroupBits(mode)) & 07777);
  // The status read before any owner change: an owner change clears set-id bits, so only a file
  // that kept its owner and group is known to carry those bits still.
  const bool unchanged = groupGiven && st.st_uid == static_cast<uid_t>(owner) && st.st_gid == static_cast<gid_t>(group);
  if (unchanged && S_ISREG(st.st_mode) && (st.st_mode & 07777) == wanted) return {};
  if (fchmod(handle, wanted) == 0) return {};
  return Failure();
}

IoStatus PosixFileSystem::MarkPartial(FileHandle handle) {
  return WithOwnerWrite([handle] { return fsetxattr(handle, kPartialMarkName, "1", 1, 0); },
                        [handle](struct stat* st) { return fstat(handle, st); },
                        [handle](mode_t mode) { return fchmod(handle, mode); });
}

IoValue<bool> PosixFileSystem::HasPartialMark(const std::string& path) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {false, place.Error};
  const std::string linkFree = place.LinkFreePath();
  if (lgetxattr(linkFree.c_str(), kPartialMarkName, nullptr, 0) >= 0) return {true, 0};
  if (errno == ENODATA) return {false, 0};
  return {false, errno};
}

IoStatus PosixFileSystem::ClearPartialMark(const std::string& path) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {place.Error};
  const std::string linkFree = place.LinkFreePath();
  IoStatus result = WithOwnerWrite(
      [&] { return lremovexattr(linkFree.c_str(), kPartialMarkName); },
      [&](struct stat* st) { return fstatat(place.DirFd, place.Name.c_str(), st, AT_SYMLINK_NOFOLLOW); },
      [&](mode_t mode) { return fchmodat(place.DirFd, place.Name.c_str(), mode, AT_SYMLINK_NOFOLLOW); });
  if (result.Error == ENODATA) return {};
  return result;
}

IoValue<bool> PosixFileSystem::IsLockedByOther(const std::string& path) {
  const Place place = folders_->Locate(path);
  if (place.Error != 0) return {false, place.Error};
  // Closing this descriptor drops any fcntl lock this process itself holds on the file; the
  // program holds none on the files it probes.
  const int fd = openat(place.DirFd, place.Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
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
  if ((attributes & kAttrStoredBits) != kAttrArchive) return SetAttributes(handle, attributes);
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
  const int fd = OpenFolderOfAnyLength(native.Str());
  if (fd < 0) return Failure();
  IoStatus result;
  if (syncfs(fd) != 0) result = Failure();
  close(fd);
  return result;
}

namespace {

// FindEntries' reading, an entry at a time from a folder handle of its own: Next touches no
// state of the file system, so it may run on a thread of its own. The choice of entries is the
// one FindEntries makes.
class PosixFolderReader final : public FolderReader {
 public:
  PosixFolderReader(int error, int folderFd, std::string pattern, const SearchOptions& options)
      : error_(error), pattern_(std::move(pattern)), options_(options) {
    if (error_ != 0) return;
    dir_ = fdopendir(folderFd);
    if (dir_ == nullptr) {
      error_ = errno;
      close(folderFd);
      return;
    }
    fd_ = folderFd;
    base_ = "/proc/self/fd/" + std::to_string(folderFd) + "/";
    baseLength_ = base_.size();
  }
  ~PosixFolderReader() override {
    if (dir_ != nullptr) closedir(dir_);
  }
  PosixFolderReader(const PosixFolderReader&) = delete;
  PosixFolderReader& operator=(const PosixFolderReader&) = delete;

  [[nodiscard]] bool Done() const override { return done_; }

  IoValue<std::vector<DirEntry>> Next(std::size_t most) override {
    IoValue<std::vector<DirEntry>> result;
    if (done_) return result;
    if (error_ != 0) {
      result.Error = error_;
      Finish();
      return result;
    }
    const bool everyName = MatchesEveryName(pattern_);
    while (result.Value.size() < most) {
      errno = 0;
      const dirent* item = readdir(dir_);
      if (item == nullptr) {
        if (errno != 0) {
          result.Error = errno;
          result.Value.clear();
        }
        Finish();
        break;
      }
      DirEntry entry;
      if (ChooseEntry(fd_, item->d_name, item->d_type, pattern_, everyName, options_, base_, baseLength_, entry)) {
        result.Value.push_back(std::move(entry));
      }
    }
    return result;
  }

 private:
  void Finish() {
    done_ = true;
    if (dir_ != nullptr) closedir(dir_);
    dir_ = nullptr;
  }

  int error_;
  std::string pattern_;
  SearchOptions options_;
  DIR* dir_ = nullptr;
  int fd_ = -1;
  std::string base_;
  std::size_t baseLength_ = 0;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<FolderReader> PosixFileSystem::OpenFolderReader(const std::string& folder, const std::string& pattern,
                                                                const SearchOptions& options) {
  const Place place = folders_->Locate(folder);
  if (place.Error != 0) return std::make_unique<PosixFolderReader>(place.Error, -1, pattern, options);
  const int folderFd =
      openat(place.DirFd, place.Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (place.Beneath ? O_NOFOLLOW : 0));
  if (folderFd < 0) return std::make_unique<PosixFolderReader>(errno, -1, pattern, options);
  return std::make_unique<PosixFolderReader>(0, folderFd, pattern, options);
}

}  // namespace halvoren::platform
