/*
 * Reads the value-carrying command-line switches and applies them to the automation context.
 * ApplySwitch drops an optional dash, looks at the first letter and either hands a file name from
 * ConfigSwitchFile to the configuration loader or takes the minutes from SwitchDigits. Those
 * minutes pass through WholeNumberValue and end up as the interval of the schedule timer. A number
 * that cannot be read comes back as the text in SwitchResult, not as an exception.
 */
#include "automation/switches.h"

#include "automation/automation_context.h"
#include "automation/command_line.h"
#include "automation/schedule.h"

namespace halvoren::automation {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsLetter(char c) {
  const char u = Upper(c);
  return u >= 'A' && u <= 'Z';
}

std::string WithoutDash(const std::string& argument) {
  return !argument.empty() && argument[0] == '-' ? argument.substr(1) : argument;
}

}  // namespace

std::optional<std::int32_t> WholeNumberValue(const std::string& text) {
  if (WholeNumberErrorPosition(text) != 0) return std::nullopt;
  std::size_t i = 0;
  while (text[i] == ' ') ++i;
  // The loops and tests here index without a bounds check: the check above has accepted the text,
  // and reading a std::string at its size yields a zero character.
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const bool hex = text[i] == '$';
  if (hex) ++i;
  // Unsigned, so that overflow wraps instead of being undefined: "$FFFFFFFF" becomes -1 and
  // "-2147483648" passes through 2147483648 on its way to the lowest value.
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = Upper(text[i]);
    const std::uint32_t digit = c <= '9' ? static_cast<std::uint32_t>(c - '0') : static_cast<std::uint32_t>(c - 'A' + 10);
    value = value * (hex ? 16u : 10u) + digit;
  }
  // Hexadecimal fills all 32 bits, as the run-time library's integers do.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::string InvalidIntegerMessage(const std::string& text) { return "'" + text + "' is not a valid integer value"; }

std::string SwitchDigits(const std::string& argumentWithoutDash, std::size_t limit) {
  std::string digits;
  // Starts at 1 to skip the switch letter. Signs and punctuation stay in: "Smin15" gives "15",
  // "S-5" gives "-5".
  for (std::size_t i = 1; i < argumentWithoutDash.size() && digits.size() < limit; ++i) {
    if (!IsLetter(argumentWithoutDash[i])) digits += argumentWithoutDash[i];
  }
  return digits;
}

std::string ConfigSwitchFile(const std::string& argument, const std::string& programFolder) {
  const std::string text = WithoutDash(argument);
  if (text.empty() || Upper(text[0]) != 'C') return {};
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return {};
  // Not cut: paths are as long as the platform allows.
  std::string name = text.substr(colon + 1);
  if (name.size() < 3) return {};
  if (name.find('/') == std::string::npos) name = programFolder + name;
  return name;
}

SwitchResult ApplySwitch(AutomationContext& automation, const std::string& argument) {
  const std::string text = WithoutDash(argument);
  if (text.empty()) return {};
  const char kind = Upper(text[0]);
  if (kind == 'C') {
    const std::string file = ConfigSwitchFile(argument, automation.ProgramFolder);
    if (!file.empty()) automation.LoadConfigFile(file);
    return {};
  }
  if (kind != 'S') return {};

  ScheduleOptions& schedule = automation.Schedule;
  const std::string minutesText = SwitchDigits(text, kSwitchTextLimit);
  // The text and the check mark are set before the number is read, so they stay even when the
  // reading fails.
  schedule.RunSyncEveryMin = minutesText;
  SetRunSyncSched(automation, true);
  const std::optional<std::int32_t> minutes = WholeNumberValue(minutesText);
  if (!minutes) return {InvalidIntegerMessage(minutesText)};
  if (*minutes >= 1 && *minutes <= kMaxScheduleMinutes) {
    const std::int64_t interval = static_cast<std::int64_t>(*minutes) * automation.MinuteMs;
    automation.Timers.SetInterval(TimerId::Schedule, interval);
    schedule.ScheduleRemaining = interval;
    // Started after the interval is set, so the count runs from now: 15 minutes of 60000 ms give
    // 900000.
    automation.Timers.Start(TimerId::Schedule);
  } else {
    // An interval of 0 is enough to disarm the timer; CanFire then answers false even while it is
    // started.
    automation.Timers.SetInterval(TimerId::Schedule, 0);
    schedule.ScheduleRemaining = 0;
  }
  return {};
}

}  // namespace halvoren::automation
