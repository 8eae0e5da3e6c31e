// The command-line switches that carry a value: "-C:file" loads a configuration file, "-S"
// followed by minutes arms the schedule; and the whole-number reading they share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvoren::automation {

class AutomationContext;

// The whole number `text` holds as the run-time library reads it (leading blanks, a sign, "$"
// for hexadecimal); none when any of it does not fit.
[[nodiscard]] std::optional<std::int32_t> WholeNumberValue(const std::string& text);
// "'%s' is not a valid integer value".
[[nodiscard]] std::string InvalidIntegerMessage(const std::string& text);

inline constexpr std::size_t kSwitchTextLimit = 50;

// The file a "-C" argument names: the text after its first ":", with the program folder (ending
// with '/') in front of a name without '/'; never cut. Empty when the argument is no "C" form or
// the name is shorter than 3 characters.
[[nodiscard]] std::string ConfigSwitchFile(const std::string& argument, const std::string& programFolder);
// The minutes text of an "S" form: the characters after the first that are not letters, at
// most 50.
[[nodiscard]] std::string SwitchDigits(const std::string& argumentWithoutDash, std::size_t limit);

struct SwitchResult {
  // "'%s' is not a valid integer value" when the minutes of an "S" form are no number.
  std::string Failure;
  [[nodiscard]] bool Ok() const { return Failure.empty(); }
};

// Applies an argument beginning, after one optional "-", with C (a configuration file is
// loaded) or S (the minutes go to "Run Sync Every:", the box is checked and the schedule timer
// armed with minutes x 60000 ms, or disarmed for a number outside 1 to 32767); any other
// argument has no effect.
[[nodiscard]] SwitchResult ApplySwitch(AutomationContext& automation, const std::string& argument);

}  // namespace halvoren::automation
