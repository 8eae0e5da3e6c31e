/*
 * Turns the user's date choice into a lower and an upper bound with a label, and tests file times
 * against such bounds. UpdateDateWindow tries the choices in order, then fills in missing bounds
 * before it builds the label.
 */
#include "engine/date_window.h"

#include <charconv>

#include "platform/dos_time.h"
#include "platform/file_system.h"
#include "platform/locale_format.h"

namespace halvoren::engine {

namespace {

bool ParseInt(const std::string& text, int& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  // Digits followed by anything else, as in "7x", still store 7 in value, so callers must test the
  // result first.
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

void UpdateDateWindow(SyncOptions& options, std::uint32_t today) {
  if (options.UseDatesAll) {
    options.DateFromLabel = platform::kDosTimeFloor;
    options.DateToLabel = today;
  } else if (options.UseDatesNoDays) {
    // A count that is not a number is treated like a negative one: the bounds stay.
    int days = -1;
    if (ParseInt(options.PastDaysCount, days) && days >= 0) {
      // With a count of 7 the window starts seven days before today; with 0 it is today alone.
      options.DateFromLabel = platform::DosAddDays(today, -days);
      options.DateToLabel = today;
    }
  } else if (options.UseDatesFromTo) {
    options.DateFromLabel = options.UseDateFromValue;
    options.DateToLabel = options.UseDateToValue;
  }
  // A zero bound means unset, which can remain when no choice above applied.
  if (options.DateFromLabel == 0) options.DateFromLabel = platform::kDosTimeFloor;
  if (options.DateToLabel == 0) options.DateToLabel = today;
  options.UseFileDatesLabel = DateWindowLabel(options.DateFromLabel, options.DateToLabel);
}

std::string DateWindowLabel(std::uint32_t from, std::uint32_t to) {
  return "File Dates: " + platform::DateTimeText(from) + " To: " + platform::DateTimeText(to);
}

bool InsideDateWindow(std::uint32_t fileTime, std::uint32_t from, std::uint32_t to) {
  // Dropping the time of day keeps a file from late on the last day inside.
  const std::uint32_t day = platform::DosDay(fileTime);
  return day >= platform::DosDay(from) && day <= platform::DosDay(to);
}

}  // namespace halvoren::engine
