/*
 * Turns a path into device and inode numbers, and works out whether a file system is mounted on a
 * folder. Both lookups follow links and give nullopt at the first step that fails. A caller keeps
 * one MediumOf result and later hands it to SameMedium with a newer one.
 */
#include "platform/folder_identity.h"

#include <sys/stat.h>

#include "platform/mounts.h"
#include "platform/paths.h"
#include "platform/real_path.h"

namespace halvoren::platform {

namespace {

std::optional<struct stat> StatusOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

}  // namespace

std::optional<FolderIdentity> IdentityOf(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const std::optional<std::string> local = LocalPath(path);
  if (!local) return std::nullopt;
  const std::optional<struct stat> status = StatusOf(*local);
  if (!status) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(status->st_dev), static_cast<std::uint64_t>(status->st_ino)};
}

std::optional<FolderMedium> MediumOf(const std::string& path) {
  // Links are resolved first so that the parent compared below is the folder's real one, not that
  // of a link to it.
  const std::optional<std::string> real = RealPath(path);
  if (!real) return std::nullopt;
  const std::optional<struct stat> status = StatusOf(*real);
  if (!status || !S_ISDIR(status->st_mode)) return std::nullopt;
  FolderMedium medium;
  medium.Identity = {static_cast<std::uint64_t>(status->st_dev), static_cast<std::uint64_t>(status->st_ino)};
  // A bind mount of a folder of the same file system keeps the device: the mount table tells.
  medium.MountPoint = IsDriveRoot(*real, ReadMounts());
  // A parent on another device also means a mount; a parent that cannot be read counts as none.
  if (!medium.MountPoint && *real != "/") {
    const std::optional<struct stat> parent = StatusOf(ParentWithSlash(*real));
    medium.MountPoint = parent && parent->st_dev != status->st_dev;
  }
  return medium;
}

bool SameMedium(const FolderMedium& chosen, const FolderMedium& now) {
  if (chosen.Identity.Device != now.Identity.Device) return false;
  // A plain folder deleted and made again with a new inode still passes.
  if (!chosen.MountPoint) return true;
  return now.MountPoint && chosen.Identity.Inode == now.Identity.Inode;
}

}  // namespace halvoren::platform
