/*
 * Turns a "-D" argument into seconds, hands a positive count to the notice and passes its answer
 * back; the notice's place on the screen is worked out separately.
 */
#include "automation/countdown.h"

#include <optional>

#include "automation/switches.h"

namespace halvoren::automation {

DelayResult DelayCountdown(const std::string& argument, int placement, CountdownNotice& notice) {
  const std::string text = !argument.empty() && argument[0] == '-' ? argument.substr(1) : argument;
  if (text.empty() || (text[0] != 'D' && text[0] != 'd')) return {};
  const std::string digits = SwitchDigits(text, kDelayDigitsLimit);
  const std::optional<std::int32_t> seconds = WholeNumberValue(digits);
  // Answer is Go here too, so a caller has to look at Failure first.
  if (!seconds) return {CountdownAnswer::Go, InvalidIntegerMessage(digits)};
  if (*seconds <= 0) return {};
  return {notice.Show(kCountdownFirstLine, *seconds, placement), {}};
}

ScreenRect CountdownNoticeRect(int placement, int width, int height, const ScreenRect& screen,
                               const ScreenRect& mainWindow) {
  if (placement == 1) return {screen.Width - width, screen.Height - height - 30, width, height};
  // Left 100, Width 801 and a notice 300 wide give 100 + 400 - 150 = 350.
  return {mainWindow.Left + mainWindow.Width / 2 - width / 2, mainWindow.Top + mainWindow.Height / 2 - height / 2,
          width, height};
}

}  // namespace halvoren::automation
