// Ctrl-C and SIGTERM as a request to stop: the handlers only raise a flag, which the program
// reads at its next event pump.
#pragma once

namespace halvoren::platform {

// Installs the SIGINT and SIGTERM handlers.
void InstallStopSignalHandlers();
// True once a signal asked to stop (it stays set).
[[nodiscard]] bool StopSignalled();
// Clears the flag (after the stop has been acted on).
void ClearStopSignal();

}  // namespace halvoren::platform
