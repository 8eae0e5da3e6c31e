// The start of Halvoren32 without a display: the unattended run on the console.
#pragma once

#include "automation/command_line.h"
#include "program/program_start.h"

namespace halvoren::console {

// Runs the start through the console and returns the exit status; `displayAvailable` tells
// whether a display was named (for the message of an interactive start).
[[nodiscard]] int ConsoleStart(const automation::CommandLine& line, bool displayAvailable,
                               const program::StartAids& aids = {});

}  // namespace halvoren::console
