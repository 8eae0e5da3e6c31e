// The start of Halvoren32 without a display: the unattended run on the console.
#pragma once

#include "automation/command_line.h"
#include "program/program_start.h"

namespace halvoren::console {

// Why the start runs without a window: an interactive start says so.
enum class NoWindow { NoDisplay, DisplayUnreachable, WindowNotLoaded };

// Runs the start through the console and returns the exit status.
[[nodiscard]] int ConsoleStart(const automation::CommandLine& line, NoWindow why,
                               const program::StartAids& aids = {});

}  // namespace halvoren::console
