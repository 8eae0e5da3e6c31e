/*
 * Resolves paths through the system: RealPath goes through LocalPath and realpath and needs the
 * path to exist, WeaklyCanonical does not.
 */
#include "platform/real_path.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/mounts.h"

namespace halvoren::platform {

std::optional<std::string> RealPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::optional<std::string> local = LocalPath(path);
  if (!local) return std::nullopt;
  char buffer[PATH_MAX];
  // realpath may write up to PATH_MAX bytes, hence the buffer size.
  if (realpath(local->c_str(), buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

std::string WeaklyCanonical(const std::string& path) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
  return error ? path : real.string();
}

}  // namespace halvoren::platform
