// Moving the libraries that came with the program from the program folder into the system
// folder, as HVInstall does when its window opens.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "install/file_ops.h"

namespace halvoren::install {

inline constexpr const char* kAllLibrariesMask = "XC*.dll;RAS*.dll;";
// Libraries of the compression kit: an existing system copy is kept.
inline constexpr const char* kCompressionLibrariesMask = "XC*.dll";
// Libraries of the dial-up service: an existing system copy is replaced.
inline constexpr const char* kDialUpLibrariesMask = "RAS*.dll";
inline constexpr const char* kEveryLibraryMask = "*.dll";

inline constexpr const char* kMovingFilesText = "Moving Files";
inline constexpr const char* kInstallationDoneText = "Halvoren Installation Done!";

struct MoveSummary {
  std::vector<std::string> Copied;   // names that now have a copy from the program folder
  std::vector<std::string> Deleted;  // names removed from the program folder
};

// Moves the libraries of `programFolder` into `systemFolder` (both with or without a trailing
// '/'; the system folder is created when missing). `show` receives each progress text and
// file name in order. A library leaves the program folder only when the system folder holds a
// copy with the same bytes, so a failed copy, an older system copy that was kept, or a library
// of neither kind never loses its only copy. Single failures are silent, as the window shows no
// errors here; the summary says what happened.
MoveSummary MoveLibraries(const std::string& programFolder, const std::string& systemFolder, FileOps& ops,
                          const std::function<void(const std::string&)>& show);

}  // namespace halvoren::install
