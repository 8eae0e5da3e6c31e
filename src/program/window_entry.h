// The window's entry point. The window lives in a module of its own that the start loads only
// where a display answers, so that a run from cron or a terminal never maps the toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace halvoren::automation {
class CommandLine;
}
namespace halvoren::ui {
class StatusObserver;
}

namespace halvoren::program {

// What the start hands the window. A module of another build refuses a call of another version.
struct WindowCall {
  int Version = 0;
  int* Argc = nullptr;
  char** Argv = nullptr;
  const automation::CommandLine* Line = nullptr;
  // Follows the window's status line; null in the shipped program.
  ui::StatusObserver* Status = nullptr;
  std::int64_t MinuteMs = 60000;
};
inline constexpr int kWindowCallVersion = 1;
// What the entry returns for a call it refuses; no exit status of the program is negative.
inline constexpr int kWindowCallRefused = -1;

// The module's one exported function: int halvoren_window_main(const WindowCall*).
inline constexpr const char* kWindowEntrySymbol = "halvoren_window_main";
using WindowEntry = int (*)(const WindowCall*);

// The window module of the program whose executable lies in `executableFolder` (with a trailing
// '/'): the program's module folder beside its bin/ folder (lib/<architecture>/halvoren/), in
// the build tree as in the installed program.
[[nodiscard]] std::string WindowModulePath(const std::string& executableFolder);

}  // namespace halvoren::program
