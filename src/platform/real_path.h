// The canonical form of a path (every link, "." and ".." resolved), for telling whether one
// folder lies inside another.
#pragma once

#include <optional>
#include <string>

namespace halvoren::platform {

// nullopt when the path does not exist or cannot be resolved.
[[nodiscard]] std::optional<std::string> RealPath(const std::string& path);

// The path with its existing leading part resolved and the rest kept as written; the path
// itself when that fails.
[[nodiscard]] std::string WeaklyCanonical(const std::string& path);

}  // namespace halvoren::platform
