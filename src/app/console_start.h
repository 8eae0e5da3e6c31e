// The start of Halvoren32 while it has no window: the unattended run of a folder pair given on
// the command line, on the console host.
#pragma once

#include "automation/command_line.h"

namespace halvoren::app {

// Exit statuses of the program.
enum ExitStatus : int {
  kExitDone = 0,        // "Done!"
  kExitMessages = 1,    // "Done: There are messages!"
  kExitStopped = 2,     // stopped by a signal
  kExitNotStarted = 3,  // bad arguments, missing folders, or an interactive start
};

// Runs the start for `line`; `displayAvailable` tells whether a window could be shown.
// Returns the exit status.
[[nodiscard]] int ConsoleStart(const automation::CommandLine& line, bool displayAvailable);

}  // namespace halvoren::app
