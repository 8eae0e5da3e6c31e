// The start of Halvoren32: the checks of the command line, the program's parts and the
// automatic start, shown by the console (no display) or by the window.
#pragma once

#include "program/start_frontend.h"
#include "automation/command_line.h"

namespace halvoren::app {

// Exit statuses of the program.
enum ExitStatus : int {
  kExitDone = 0,        // "Done!"
  kExitMessages = 1,    // "Done: There are messages!"
  kExitStopped = 2,     // stopped by a signal
  kExitNotStarted = 3,  // bad arguments, missing folders, or an interactive start
};

// Runs the start for `line` through `frontend` and returns the exit status. An unattended run
// ("AUTORUN", "-X", "PRESYNC") is checked before anything runs and ends with the same summary on
// standard error and the same status whichever front end shows it.
[[nodiscard]] int ProgramStart(const automation::CommandLine& line, StartFrontend& frontend);

// The start without a window; `displayAvailable` tells whether a display was named (for the
// message of an interactive start).
[[nodiscard]] int ConsoleStart(const automation::CommandLine& line, bool displayAvailable);

}  // namespace halvoren::app
