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

// The packed time of a listed entry: as DosTimeFromUnix, but a year after 2107 gives kDosTimeLast,
// which the date guard catches like any year from 2044. nullopt only when the time cannot be
// converted to local time at all.
[[nodiscard]] std::optional<std::uint32_t> EntryDosTime(std::int64_t seconds);

// The date guard of a listing: the packed value read as a signed 32-bit number must not be below
// the 1980 floor; years from 2044 set the top bit and so fail it too.
[[nodiscard]] inline bool DosTimeBelowFloor(std::uint32_t packed) {
  return static_cast<std::int32_t>(packed) < static_cast<std::int32_t>(0x00210000);
}

// Whole days: the packed date with the time of day cleared.
[[nodiscard]] inline std::uint32_t DosDay(std::uint32_t packed) { return packed & 0xFFFF0000u; }

// `packed` moved by whole days (negative goes back); the time of day is kept.
[[nodiscard]] std::uint32_t DosAddDays(std::uint32_t packed, int days);

}  // namespace halvoren::platform
