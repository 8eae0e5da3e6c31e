// Folders told apart by what they are rather than how they are reached: two paths name one
// folder when they lead to the same file system and the same number there, whatever bind mounts
// or links lie between them. Also the medium a folder lies on, so that a folder whose medium
// went away (leaving the bare mount point behind) is not taken for an empty folder.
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

// What a folder lies on: its identity, and whether a file system is mounted on the folder itself.
struct FolderMedium {
  FolderIdentity Identity;
  bool MountPoint = false;
};

// nullopt when the folder cannot be reached or is no folder.
[[nodiscard]] std::optional<FolderMedium> MediumOf(const std::string& path);

// True when `now` is the medium the folder had when `chosen` was taken: the same file system,
// and where one was mounted on the folder itself, that same one mounted there again (an unmount
// leaves the bare mount point of the file system below; another medium in its place differs).
[[nodiscard]] bool SameMedium(const FolderMedium& chosen, const FolderMedium& now);

}  // namespace halvoren::platform
