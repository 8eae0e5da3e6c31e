// Where the program keeps its files: HALVOREN_HOME, the executable's folder when writable, or
// $XDG_DATA_HOME/Halvoren.
#pragma once

#include <string>

namespace halvoren::platform {

// The program folder with a trailing '/'; created when missing.
// True for the folders of installed programs (/usr/bin, /opt/..., ...): never a program folder,
// even for a user who may write there.
[[nodiscard]] bool IsSystemProgramFolder(const std::string& folder);
[[nodiscard]] std::string ProgramFolder();
// The folder of the running executable with a trailing '/'.
[[nodiscard]] std::string ExecutableFolder();
// A module of the program (the window, the connection services) by its file name: in the
// program's module folder beside the executable's bin/ folder (lib/<architecture>/halvoren/), in
// the build tree as in the installed program. The ...In form takes the executable's folder.
[[nodiscard]] std::string ProgramModulePath(const std::string& fileName);
[[nodiscard]] std::string ProgramModulePathIn(const std::string& executableFolder, const std::string& fileName);
// The file name of the running executable.
[[nodiscard]] std::string ExecutableName();
// The working folder HVTEMP00 of the program folder (or of the cache folder for a program
// folder on a network file system), with a trailing '/'.
[[nodiscard]] std::string TempFolder();
// A read-only file shipped with the program ("help/index.html", "Readme.txt", "halvoren.svg"):
// beside the executable in an unpacked copy, else in share/halvoren/ beside the bin/ folder of
// an installed (or built) one. Empty when neither holds it. The ...In form takes the folder.
[[nodiscard]] std::string ResourcePath(const std::string& name);
[[nodiscard]] std::string ResourcePathIn(const std::string& executableFolder, const std::string& name);

}  // namespace halvoren::platform
