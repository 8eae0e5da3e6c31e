/*
 * Prints the seconds left to Out and answers Go once they have run out, or Stop when a stop is
 * requested. StopRequested and Sleep are virtual, so a subclass can replace both the signal and
 * the clock.
 */
#include "console/console_countdown.h"

#include <chrono>
#include <thread>

#include "platform/stop_signal.h"

namespace halvoren::console {

using automation::CountdownAnswer;

CountdownAnswer ConsoleCountdown::Show(const std::string& firstLine, int seconds, int) {
  // Zero or negative seconds skip the loop and answer Go at once.
  for (int left = seconds; left >= 1; --left) {
    std::fprintf(Out, "%s begin in %d seconds.\n", firstLine.c_str(), left);
    std::fflush(Out);
    for (int step = 0; step < 10; ++step) {
      if (StopRequested()) {
        std::fputs("Stopped: no automatic operation.\n", Out);
        return CountdownAnswer::Stop;
      }
      Sleep(100);
    }
  }
  return CountdownAnswer::Go;
}

bool ConsoleCountdown::StopRequested() { return platform::StopSignalled(); }

void ConsoleCountdown::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace halvoren::console
