#include "program/window_entry.h"

namespace halvoren::program {

std::string WindowModulePath(const std::string& executableFolder) {
  return executableFolder + "../" HALVOREN_MODULE_DIR "/halvoren-window.so";
}

}  // namespace halvoren::program
