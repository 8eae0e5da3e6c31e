// The countdown notice before an unattended run ("-D" followed by seconds), shown through an
// interface: a window shows the notice with its buttons, the console counts on standard error.
#pragma once

#include <cstddef>
#include <string>

namespace halvoren::automation {

enum class CountdownAnswer {
  Go,    // the count ran out, or "&C&ontinue"
  Stop,  // "&Stop": no run, the program stays for interactive use
  Exit,  // "E&xit": the program ends at once
};

inline constexpr const char* kCountdownFirstLine = "Automatic batch operation will";

class CountdownNotice {
 public:
  virtual ~CountdownNotice() = default;
  // Shows `firstLine` and the seconds, lowers the count every 1000 ms and answers Go when it
  // falls below 1, unless a button answers first. `placement` 1 puts the notice at the bottom
  // right of the screen, 0 centres it over the main window.
  [[nodiscard]] virtual CountdownAnswer Show(const std::string& firstLine, int seconds, int placement) = 0;
};

struct DelayResult {
  CountdownAnswer Answer = CountdownAnswer::Go;
  // "'%s' is not a valid integer value" when the seconds are no number; the start stops there.
  std::string Failure;
};

inline constexpr std::size_t kDelayDigitsLimit = 5;

// The countdown for a "-D" argument: Go without a "D" form or for 0 seconds or less, else the
// notice's answer.
[[nodiscard]] DelayResult DelayCountdown(const std::string& argument, int placement, CountdownNotice& notice);

struct ScreenRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// Where the notice of `width` x `height` goes: bottom right of the screen (30 above its foot)
// with placement 1, else centred over the main window, halves truncated toward zero.
[[nodiscard]] ScreenRect CountdownNoticeRect(int placement, int width, int height, const ScreenRect& screen,
                                             const ScreenRect& mainWindow);

}  // namespace halvoren::automation
