/*
 * Turns the kernel's mount table into a list of drives and resolves local and "//server/share"
 * paths against it. ReadMounts reads the table, splits it into entries and filters them; the path
 * functions then work on that list. The overloads without a list read the table afresh, so a
 * caller with several questions should read once and pass the same list to each. Network paths are
 * sorted out before any normalising, which would fold their leading "//" into one slash. Shares
 * are looked for in the mount table and in the GVFS folder, whose entry names carry server and
 * share.
 */
#include "platform/mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/text.h"

namespace halvoren::platform {

namespace {

// The length must match the number of names: a missing one would leave an empty entry that matches
// an empty type. tmpfs and ramfs are absent because KeepMount judges them by their place.
constexpr std::array<std::string_view, 24> kPseudoTypes = {
    "proc",      "sysfs",    "cgroup",      "cgroup2",    "devpts",          "devtmpfs",
    "securityfs", "debugfs", "tracefs",     "pstore",     "bpf",             "mqueue",
    "hugetlbfs", "configfs", "fusectl",     "autofs",     "binfmt_misc",     "rpc_pipefs",
    "nsfs",      "efivarfs", "selinuxfs",   "rootfs",     "fuse.gvfsd-fuse", "fuse.portal"};

// For these types Source is read as "//server/share". Another network type, such as nfs, still
// counts as a drive by its mount point but yields no network root.
constexpr std::array<std::string_view, 3> kShareTypes = {"cifs", "smb3", "smbfs"};

template <std::size_t N>
bool OneOf(std::string_view value, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes blanks, tabs, newlines and backslashes of a field as \ooo.
std::string DecodeField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // All three digits must be present; a backslash without them is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
        IsOctal(field[i + 3])) {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. The three digits are then skipped here and
      // the backslash by the loop's own step.
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// True when `path` is `folder` or lies below it, comparing whole components.
bool IsUnder(std::string_view path, std::string_view folder) {
  // The general rule would look for a second slash right after "/" and so turn down "/home".
  if (folder == "/") return StartsWith(path, "/");
  // The character after the prefix decides: "/mnt/data2" is not under "/mnt/data", since '2' and
  // not '/' follows.
  return StartsWith(path, folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Repeated and trailing slashes and "." components removed; "/" stays "/".
std::string NormalisePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  std::size_t at = 0;
  while (at < path.size()) {
    while (at < path.size() && path[at] == '/') ++at;
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") {
      // A relative path gets no leading slash: "a//./b/" becomes "a/b", and "/a//b/" becomes
      // "/a/b". Parts named ".." are kept, not resolved.
      if (!out.empty() || path.front() == '/') out += '/';
      out.append(part);
    }
    at = end;
  }
  if (out.empty() && !path.empty() && path.front() == '/') out = "/";
  return out;
}

// The parts are views into `path`, whose text must outlive them.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// The removable-media folder holding a normalised absolute path, or empty.
std::string MediaRoot(std::string_view path) {
  const std::vector<std::string_view> parts = Components(path);
  auto join = [&](std::size_t count) {
    std::string root;
    for (std::size_t i = 0; i < count; ++i) {
      root += '/';
      root.append(parts[i]);
    }
    return root;
  };
  // The part counts demand a full media folder: "/media/u/stick/a" gives "/media/u/stick", while
  // "/media/u" has too few parts and gives an empty text.
  if (parts.size() >= 3 && parts[0] == "media") return join(3);
  if (parts.size() >= 4 && parts[0] == "run" && parts[1] == "media") return join(4);
  if (parts.size() >= 2 && parts[0] == "mnt") return join(2);
  return {};
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GvfsFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] != '\0') {
    std::string folder = runtime;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/gvfs";
  }
  return "/run/user/" + std::to_string(getuid()) + "/gvfs";
}

struct ShareName {
  std::string Server;
  std::string Share;
};

// "smb-share:[port=N,]server=NAME,share=NAME[,user=...]", the name under which GVFS shows a
// mounted share. A server on a port of its own is named server:port, as smb://server:port/ is.
bool ParseGvfsName(std::string_view name, ShareName& out) {
  // Names without the prefix, "." and ".." among them, are turned down here. `out` may be partly
  // filled when the result is false.
  constexpr std::string_view kPrefix = "smb-share:";
  if (!StartsWith(name, kPrefix)) return false;
  out = {};
  std::string_view port;
  for (std::string_view rest = name.substr(kPrefix.size()); !rest.empty();) {
    const std::size_t comma = std::min(rest.find(','), rest.size());
    const std::string_view pair = rest.substr(0, comma);
    rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view{};
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    if (pair.substr(0, equals) == "server") out.Server = pair.substr(equals + 1);
    if (pair.substr(0, equals) == "share") out.Share = pair.substr(equals + 1);
    if (pair.substr(0, equals) == "port") port = pair.substr(equals + 1);
  }
  // Joined after the loop because the port may come before the server:
  // "smb-share:port=1445,server=nas,share=docs" gives "nas:1445" and "docs".
  if (!port.empty() && !out.Server.empty()) out.Server += ":" + std::string(port);
  return !out.Server.empty() && !out.Share.empty();
}

// Calls `visit` with each share and its local folder until it returns true. Without a GVFS folder
// there are no calls, the same as with no share mounted.
template <class Visit>
void ForEachGvfsShare(Visit visit) {
  const std::string folder = GvfsFolder();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    ShareName share;
    if (ParseGvfsName(entry->d_name, share) && visit(share, folder + "/" + entry->d_name)) break;
  }
  closedir(dir);
}

// The source of a share mount as a network root; mount.cifs also takes backslashes.
std::string ShareRootOf(const MountEntry& mount) {
  if (!OneOf(mount.Type, kShareTypes)) return {};
  std::string source = mount.Source;
  std::replace(source.begin(), source.end(), '\\', '/');
  return NetworkRoot(source);
}

bool KeepMount(const MountEntry& mount) {
  if (OneOf(mount.Type, kPseudoTypes)) return false;
  if (IsUnder(mount.MountPoint, "/proc") || IsUnder(mount.MountPoint, "/sys")) return false;
  // Memory file systems elsewhere, such as a tmpfs on /tmp, stay in the list.
  if ((mount.Type == "tmpfs" || mount.Type == "ramfs") &&
      (IsUnder(mount.MountPoint, "/run") || IsUnder(mount.MountPoint, "/dev"))) {
    return false;
  }
  return true;
}

// Reads until the end instead of asking for the size first, because files under /proc report a
// size of 0. A file that cannot be opened gives an empty text, and so an empty mount list.
std::string ReadWholeFile(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

}  // namespace

// Fields are split before they are decoded, so "/media/u/My\040Disk" stays one field and only then
// gets its blank. Lines with fewer than three fields are skipped.
std::vector<MountEntry> ParseMounts(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    std::string_view fields[3];
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < line.size() && count < 3;) {
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      std::size_t stop = pos;
      while (stop < line.size() && line[stop] != ' ' && line[stop] != '\t') ++stop;
      if (stop > pos) fields[count++] = line.substr(pos, stop - pos);
      pos = stop;
    }
    if (count < 3) continue;
    mounts.push_back({DecodeField(fields[0]), DecodeField(fields[1]), DecodeField(fields[2])});
  }
  return mounts;
}

std::vector<MountEntry> RealMounts(std::vector<MountEntry> mounts) {
  std::vector<MountEntry> kept;
  for (MountEntry& mount : mounts) {
    // Filtered before the points are compared, so an autofs entry cannot replace a real mount on
    // the same point.
    if (!KeepMount(mount)) continue;
    // A later mount on the same point hides the earlier one.
    auto same = std::find_if(kept.begin(), kept.end(),
                             [&](const MountEntry& other) { return other.MountPoint == mount.MountPoint; });
    if (same != kept.end()) {
      *same = std::move(mount);
    } else {
      kept.push_back(std::move(mount));
    }
  }
  return kept;
}

std::vector<MountEntry> ReadMounts() { return RealMounts(ParseMounts(ReadWholeFile("/proc/self/mounts"))); }

bool IsNetworkPath(const std::string& path) {
  // The third character must not be a slash, which guarantees a server name that is not empty;
  // NetworkRoot and the trimming loop in IsDriveRoot depend on it.
  return path.size() > 2 && path[0] == '/' && path[1] == '/' && path[2] != '/';
}

std::string NetworkRoot(const std::string& path) {
  if (!IsNetworkPath(path)) return {};
  const std::size_t serverEnd = std::min(path.find('/', 2), path.size());
  std::string root = path.substr(0, serverEnd);
  // For "//nas/docs/a" the server ends at 5 and the share at 10, giving "//nas/docs". "//nas/" has
  // no share and gives "//nas". The result is a prefix of `path`, so LocalPath can cut it off by
  // length.
  if (serverEnd < path.size()) {
    const std::size_t shareEnd = std::min(path.find('/', serverEnd + 1), path.size());
    if (shareEnd > serverEnd + 1) root += path.substr(serverEnd, shareEnd - serverEnd);
  }
  return root;
}

std::optional<std::string> LocalPath(const std::string& path, const std::vector<MountEntry>& mounts) {
  if (!IsNetworkPath(path)) return path;
  // The longest share source holding the path: a mount may also be of a folder inside a share.
  const MountEntry* best = nullptr;
  std::size_t bestLength = 0;
  for (const MountEntry& mount : mounts) {
    if (!OneOf(mount.Type, kShareTypes)) continue;
    std::string source = mount.Source;
    std::replace(source.begin(), source.end(), '\\', '/');
    while (source.size() > 2 && source.back() == '/') source.pop_back();
    // Only a shorter source is passed over, so of two equally long ones the later mount wins.
    if (!IsNetworkPath(source) || source.size() > path.size() || source.size() < bestLength) continue;
    if (!EqualsNoCase(std::string_view(path).substr(0, source.size()), source)) continue;
    // The match must end at a whole component, or "//nas/docs2" would be taken for a folder in
    // "//nas/docs".
    if (path.size() != source.size() && path[source.size()] != '/') continue;
    best = &mount;
    bestLength = source.size();
  }
  // With "//nas/docs/sub" mounted on "/mnt/y", the path "//nas/docs/sub/a.txt" becomes
  // "/mnt/y/a.txt".
  if (best != nullptr) return best->MountPoint + path.substr(bestLength);
  const std::string root = NetworkRoot(path);
  std::optional<std::string> local;
  ForEachGvfsShare([&](const ShareName& share, const std::string& folder) {
    // A path naming just a server finds nothing here, since a GVFS share has both names.
    if (!EqualsNoCase("//" + share.Server + "/" + share.Share, root)) return false;
    local = folder + path.substr(root.size());
    return true;
  });
  return local;
}

std::optional<std::string> LocalPath(const std::string& path) {
  if (!IsNetworkPath(path)) return path;
  return LocalPath(path, ReadMounts());
}

std::string DriveRoot(const std::string& path, const std::vector<MountEntry>& mounts) {
  if (IsNetworkPath(path)) return NetworkRoot(path);
  if (path.empty() || path.front() != '/') return {};
  const std::string normal = NormalisePath(path);
  // Comes before the mounts, so a media folder is the drive root even with nothing mounted on it;
  // OnAbsentMedium relies on this.
  if (std::string media = MediaRoot(normal); !media.empty()) return media;
  std::string best = "/";
  for (const MountEntry& mount : mounts) {
    const std::string point = NormalisePath(mount.MountPoint);
    if (point.size() > best.size() && IsUnder(normal, point)) best = point;
  }
  return best;
}

bool IsDriveRoot(const std::string& path, const std::vector<MountEntry>& mounts) {
  if (IsNetworkPath(path)) {
    std::string trimmed = path;
    while (trimmed.back() == '/') trimmed.pop_back();
    return trimmed == NetworkRoot(path);
  }
  const std::string normal = NormalisePath(path);
  if (normal == "/") return true;
  return std::any_of(mounts.begin(), mounts.end(),
                     [&](const MountEntry& mount) { return NormalisePath(mount.MountPoint) == normal; });
}

bool DriveRootAvailable(const std::string& root, const std::vector<MountEntry>& mounts) {
  if (IsNetworkPath(root)) return LocalPath(NetworkRoot(root), mounts).has_value();
  const std::string normal = NormalisePath(root);
  if (normal.empty()) return false;
  // `normal` is not empty at this point, so the empty result for a path outside the media folders
  // cannot match.
  if (MediaRoot(normal) == normal) {
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const MountEntry& mount) { return NormalisePath(mount.MountPoint) == normal; });
  }
  return IsFolder(normal);
}

bool OnAbsentMedium(const std::string& path, const std::vector<MountEntry>& mounts) {
  if (path.empty() || IsNetworkPath(path)) return false;
  const std::string root = DriveRoot(path, mounts);
  // Only a media folder is a drive root without a mount; any other root is a mount point.
  return !root.empty() && !IsDriveRoot(root, mounts);
}

bool OnAbsentMedium(const std::string& path) { return OnAbsentMedium(path, ReadMounts()); }

// The first mention of a drive sets its place, and exact repeats are dropped. A mounted share can
// appear twice, by its mount point and by its network root.
std::vector<std::string> DriveList() {
  std::vector<std::string> drives;
  auto add = [&](std::string drive) {
    if (drive.empty() || std::find(drives.begin(), drives.end(), drive) != drives.end()) return;
    drives.push_back(std::move(drive));
  };
  const std::vector<MountEntry> mounts = ReadMounts();
  for (const MountEntry& mount : mounts) {
    // Single files bound into a container (/etc/hosts and the like) are no drives.
    if (IsFolder(mount.MountPoint)) add(mount.MountPoint);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') add(NormalisePath(home));
  for (const MountEntry& mount : mounts) add(ShareRootOf(mount));
  ForEachGvfsShare([&](const ShareName& share, const std::string&) {
    add("//" + share.Server + "/" + share.Share);
    // False keeps the walk going through all the shares.
    return false;
  });
  return drives;
}

}  // namespace halvoren::platform
