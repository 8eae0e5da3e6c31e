// The start of Halvoren32: the checks of the command line, the program's parts and the
// automatic start, the summary of an unattended run and the exit statuses, shown by the console
// (no display) or by the window.
#pragma once

#include <cstdint>
#include <string>

#include "automation/command_line.h"
#include "program/start_frontend.h"

namespace halvoren::program {

// Exit statuses of the program.
enum ExitStatus : int {
  kExitDone = 0,        // "Done!"
  kExitMessages = 1,    // "Done: There are messages!"
  kExitStopped = 2,     // stopped by a signal
  kExitNotStarted = 3,  // bad arguments, missing folders, or an interactive start
};

// What a test build of the program changes; the shipped program keeps the defaults.
struct StartAids {
  // The length of a schedule minute, so that a test sees "-S1" run again after a few seconds.
  std::int64_t MinuteMs = 60000;
};

// Runs the start for `line` through `frontend` and returns the exit status. An unattended run
// ("AUTORUN", "-X", "PRESYNC") is checked before anything runs and ends with the same summary on
// standard error and the same status whichever front end shows it.
[[nodiscard]] int ProgramStart(const automation::CommandLine& line, StartFrontend& frontend,
                               const StartAids& aids = {});

// "Halvoren32: " and `text` as a line on standard error, the form of every message of the start.
void PrintStartMessage(const std::string& text);

}  // namespace halvoren::program
