// The start of Halvoren32 with a window.
#pragma once

#include "automation/command_line.h"

namespace halvoren::ui {

// DISPLAY or WAYLAND_DISPLAY names a display whose socket can be reached (or Qt is told to
// draw off screen).
[[nodiscard]] bool DisplayReachable();

// Opens the main window for an interactive start and returns the program's exit status when
// it is closed; -1 when the command line asks for an unattended run, which the console start
// carries out.
[[nodiscard]] int WindowStart(const automation::CommandLine& line, int argc, char** argv);

}  // namespace halvoren::ui
