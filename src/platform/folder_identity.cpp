#include "platform/folder_identity.h"

#include <sys/stat.h>

#include "platform/mounts.h"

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

}  // namespace halvoren::platform
