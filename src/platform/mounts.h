// Drives as mounted file systems: the drive list, the drive root of a path, network roots.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace halvoren::platform {

struct MountEntry {
  std::string Source;      // device or //server/share
  std::string MountPoint;  // absolute path
  std::string Type;        // file-system type
};

// Parses the text of /proc/self/mounts (octal escapes decoded).
[[nodiscard]] std::vector<MountEntry> ParseMounts(const std::string& text);
// The mounts of real file systems among `mounts`: pseudo file systems (proc, sysfs, cgroup,
// devpts, ...), anything under /proc or /sys and tmpfs under /run or /dev left out; of several
// mounts on one point the last (the visible one) is kept.
[[nodiscard]] std::vector<MountEntry> RealMounts(std::vector<MountEntry> mounts);
// Real file systems of the machine (pseudo file systems left out), read from /proc/self/mounts.
[[nodiscard]] std::vector<MountEntry> ReadMounts();

// True for "//server/share..." paths.
[[nodiscard]] bool IsNetworkPath(const std::string& path);
// "//server/share" of a network path; empty otherwise.
[[nodiscard]] std::string NetworkRoot(const std::string& path);

// The local path through which a network path is reached: the mount point of the CIFS/SMB mount
// whose source holds it, or the GVFS folder of its share; nullopt while the share is not mounted.
// Any other path is returned as it is.
[[nodiscard]] std::optional<std::string> LocalPath(const std::string& path, const std::vector<MountEntry>& mounts);
[[nodiscard]] std::optional<std::string> LocalPath(const std::string& path);

// The drive root of a path: the media folder for paths under /media/USER/NAME,
// /run/media/USER/NAME or /mnt/NAME; the network root for a network path; otherwise the longest
// mount point holding the path.
[[nodiscard]] std::string DriveRoot(const std::string& path, const std::vector<MountEntry>& mounts);
// True when `path` is a mount point or "/".
[[nodiscard]] bool IsDriveRoot(const std::string& path, const std::vector<MountEntry>& mounts);
// True when a path's drive root currently exists as a drive (for a media folder: something is
// mounted there).
[[nodiscard]] bool DriveRootAvailable(const std::string& root, const std::vector<MountEntry>& mounts);

// True when `path` lies on a removable-media folder (/media/USER/NAME, /run/media/USER/NAME,
// /mnt/NAME) with nothing mounted on it: what is there is the bare mount point, not the medium.
[[nodiscard]] bool OnAbsentMedium(const std::string& path, const std::vector<MountEntry>& mounts);
[[nodiscard]] bool OnAbsentMedium(const std::string& path);

// The drive list: mount points of real file systems, the home folder and network roots.
[[nodiscard]] std::vector<std::string> DriveList();

}  // namespace halvoren::platform
