// Dates, times and numbers in the user's locale (LC_TIME, LC_NUMERIC), with the C-locale forms
// "%m/%d/%y", "%H:%M:%S", "," and "." as fallbacks.
#pragma once

#include <cstdint>
#include <string>

namespace halvoren::platform {

// Reads the locale once (call after setlocale); later calls to the formatters use it.
void LoadLocaleFormats();

[[nodiscard]] std::string ShortDateText(std::uint32_t dosTime);
[[nodiscard]] std::string LongTimeText(std::uint32_t dosTime);
// The "c" form: short date, then a blank and the long time unless the time is midnight.
[[nodiscard]] std::string DateTimeText(std::uint32_t dosTime);
// The time stamp of logs and report files: now, as DateTimeText.
[[nodiscard]] std::string TimeStampNow();

[[nodiscard]] char ThousandsSeparator();
[[nodiscard]] char DecimalSeparator();

}  // namespace halvoren::platform
