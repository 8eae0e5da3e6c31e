// Where the program keeps its files: HALVOREN_HOME, the executable's folder when writable, or
// $XDG_DATA_HOME/Halvoren.
#pragma once

#include <string>

namespace halvoren::platform {

// The program folder with a trailing '/'; created when missing.
[[nodiscard]] std::string ProgramFolder();
// The folder of the running executable with a trailing '/'.
[[nodiscard]] std::string ExecutableFolder();
// The file name of the running executable.
[[nodiscard]] std::string ExecutableName();
// The working folder HVTEMP00 of the program folder (or of the cache folder for a program
// folder on a network file system), with a trailing '/'.
[[nodiscard]] std::string TempFolder();

}  // namespace halvoren::platform
