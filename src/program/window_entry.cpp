/*
 * Names the window module's file and leaves its folder to the platform's ProgramModulePathIn.
 */
#include "program/window_entry.h"

#include "platform/program_folder.h"

namespace halvoren::program {

std::string WindowModulePath(const std::string& executableFolder) {
  return platform::ProgramModulePathIn(executableFolder, "halvoren-window.so");
}

}  // namespace halvoren::program
