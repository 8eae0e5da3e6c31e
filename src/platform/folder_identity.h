// Folders told apart by what they are rather than how they are reached: two paths name one
// folder when they lead to the same file system and the same number there, whatever bind mounts
// or links lie between them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvoren::platform {

struct FolderIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// The identity of what `path` leads to (links followed); nullopt when it cannot be reached.
[[nodiscard]] std::optional<FolderIdentity> IdentityOf(const std::string& path);

}  // namespace halvoren::platform
