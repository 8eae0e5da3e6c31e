/*
 * Keeps one process-wide flag, raised by the signal handler and polled and cleared by the program.
 */
#include "platform/stop_signal.h"

#include <csignal>

namespace halvoren::platform {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int) { gStopSignal = 1; }

}  // namespace

void InstallStopSignalHandlers() {
  // Zeroed flags leave out SA_RESTART, so a blocking call can end with EINTR.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalled() { return gStopSignal != 0; }

void ClearStopSignal() { gStopSignal = 0; }

}  // namespace halvoren::platform
