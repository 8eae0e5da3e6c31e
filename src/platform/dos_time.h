// Packed DOS date-times: bits 25-31 year since 1980, 21-24 month, 16-20 day, 11-15 hour,
// 5-10 minute, 0-4 seconds / 2. Always in local time.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace halvoren::platform {

struct DosDateTime {
  int Year = 1980;  // 1980..2107
  int Month = 1;    // 1..12
  int Day = 1;      // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;   // even after packing
};

[[nodiscard]] std::uint32_t PackDosDateTime(const DosDateTime& value);
[[nodiscard]] DosDateTime UnpackDosDateTime(std::uint32_t packed);

// Local time of `seconds` since the epoch packed with two-second resolution (seconds truncated).
// Years before 1980 give a value below the floor (0 is returned for them), years after 2107 give
// nullopt.
[[nodiscard]] std::optional<std::uint32_t> DosTimeFromUnix(std::int64_t seconds);
// The epoch seconds of the unpacked local time; nullopt for an impossible date.
[[nodiscard]] std::optional<std::int64_t> UnixFromDosTime(std::uint32_t packed);

// The fields of a packed value as a broken-down local time (tm_isdst -1: the zone decides), as
// packed, also when they form no real date; week day and day of the year are not filled in.
[[nodiscard]] std::tm CalendarOfDosTime(std::uint32_t packed);

// 31 December 2107 23:59:58, the last packed value; its top bit is set.
inline constexpr std::uint32_t kDosTimeLast = 0xFF9FBF7Du;

// The packed time of a listed entry: as DosTimeFromUnix, but a year after 2107 gives kDosTimeLast
// (AfterLastDosTime tells it from a time inside the range). nullopt only when the time cannot be
// converted to local time at all.
[[nodiscard]] std::optional<std::uint32_t> EntryDosTime(std::int64_t seconds);

// True when the local time of `seconds` lies after 2107, beyond what a packed value can hold.
[[nodiscard]] bool AfterLastDosTime(std::int64_t seconds);

// The date guard of a listing: a packed value below the 1980 floor. The year field holds 7 bits
// (1980 to 2107); years from 2044 set the top bit and are as valid as any other.
[[nodiscard]] inline bool DosTimeBelowFloor(std::uint32_t packed) { return packed < 0x00210000u; }

// Whole days: the packed date with the time of day cleared.
[[nodiscard]] inline std::uint32_t DosDay(std::uint32_t packed) { return packed & 0xFFFF0000u; }

// `packed` moved by whole days (negative goes back); the time of day is kept.
[[nodiscard]] std::uint32_t DosAddDays(std::uint32_t packed, int days);

}  // namespace halvoren::platform
