#include "automation/countdown.h"

#include <chrono>
#include <optional>
#include <thread>

#include "automation/switches.h"
#include "platform/stop_signal.h"

namespace halvoren::automation {

DelayResult DelayCountdown(const std::string& argument, int placement, CountdownNotice& notice) {
  const std::string text = !argument.empty() && argument[0] == '-' ? argument.substr(1) : argument;
  if (text.empty() || (text[0] != 'D' && text[0] != 'd')) return {};
  const std::string digits = SwitchDigits(text, kDelayDigitsLimit);
  const std::optional<std::int32_t> seconds = WholeNumberValue(digits);
  if (!seconds) return {CountdownAnswer::Go, InvalidIntegerMessage(digits)};
  if (*seconds <= 0) return {};
  return {notice.Show(kCountdownFirstLine, *seconds, placement), {}};
}

ScreenRect CountdownNoticeRect(int placement, int width, int height, const ScreenRect& screen,
                               const ScreenRect& mainWindow) {
  if (placement == 1) return {screen.Width - width, screen.Height - height - 30, width, height};
  return {mainWindow.Left + mainWindow.Width / 2 - width / 2, mainWindow.Top + mainWindow.Height / 2 - height / 2,
          width, height};
}

ConsoleCountdown::ConsoleCountdown()
    : StopRequested([] { return platform::StopSignalled(); }),
      Sleep([](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }) {}

CountdownAnswer ConsoleCountdown::Show(const std::string& firstLine, int seconds, int) {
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

}  // namespace halvoren::automation
