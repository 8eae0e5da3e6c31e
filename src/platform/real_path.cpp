#include "platform/real_path.h"

#include <climits>
#include <cstdlib>

#include "platform/mounts.h"

namespace halvoren::platform {

std::optional<std::string> RealPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::optional<std::string> local = LocalPath(path);
  if (!local) return std::nullopt;
  char buffer[PATH_MAX];
  if (realpath(local->c_str(), buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

}  // namespace halvoren::platform
