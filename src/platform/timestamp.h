// Modification times as file systems keep them, and the steps between them.
#pragma once

#include <compare>
#include <cstdint>

namespace halvoren::platform {

// A modification time as a file system keeps it.
struct Timestamp {
  std::int64_t Seconds = 0;
  std::int64_t Nanoseconds = 0;  // 0 to 999,999,999
  friend constexpr auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

// Steps, in nanoseconds, between the modification times a file system keeps. FAT keeps packed
// DOS date-times: two-second steps.
inline constexpr std::int64_t kNanosecondStep = 1;
inline constexpr std::int64_t kDosTimeStep = 2'000'000'000;

// `time` cut down to a whole number of `step`s (a divisor or a whole multiple of a second).
[[nodiscard]] constexpr Timestamp TruncatedToStep(Timestamp time, std::int64_t step) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  if (step <= 1) return time;
  if (step < kSecond) return {time.Seconds, time.Nanoseconds - time.Nanoseconds % step};
  const std::int64_t seconds = step / kSecond;
  std::int64_t whole = time.Seconds / seconds;
  if (time.Seconds % seconds < 0) --whole;
  return {whole * seconds, 0};
}

}  // namespace halvoren::platform
