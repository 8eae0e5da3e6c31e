#include "platform/dos_time.h"

#include <ctime>

#include "platform/file_system.h"

namespace halvoren::platform {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back. Whole-day arithmetic on the
// calendar itself cannot be shifted by a daylight-saving change.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

std::uint32_t PackTm(const std::tm& tm) {
  DosDateTime value;
  value.Year = tm.tm_year + 1900;
  value.Month = tm.tm_mon + 1;
  value.Day = tm.tm_mday;
  value.Hour = tm.tm_hour;
  value.Minute = tm.tm_min;
  // A leap second (60) would overflow the field.
  value.Second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return PackDosDateTime(value);
}

}  // namespace

std::uint32_t PackDosDateTime(const DosDateTime& value) {
  auto field = [](int number, unsigned mask) { return static_cast<std::uint32_t>(number) & mask; };
  return field(value.Year - kFirstYear, 0x7Fu) << 25 | field(value.Month, 0x0Fu) << 21 |
         field(value.Day, 0x1Fu) << 16 | field(value.Hour, 0x1Fu) << 11 | field(value.Minute, 0x3Fu) << 5 |
         field(value.Second / 2, 0x1Fu);
}

DosDateTime UnpackDosDateTime(std::uint32_t packed) {
  DosDateTime value;
  value.Year = kFirstYear + static_cast<int>(packed >> 25);
  value.Month = static_cast<int>((packed >> 21) & 0x0Fu);
  value.Day = static_cast<int>((packed >> 16) & 0x1Fu);
  value.Hour = static_cast<int>((packed >> 11) & 0x1Fu);
  value.Minute = static_cast<int>((packed >> 5) & 0x3Fu);
  value.Second = static_cast<int>(packed & 0x1Fu) * 2;
  return value;
}

namespace {

// The packed local time of `seconds`: 0 before 1980, `afterLast` after 2107.
std::optional<std::uint32_t> PackLocal(std::int64_t seconds, std::optional<std::uint32_t> afterLast) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (localtime_r(&time, &tm) == nullptr) return std::nullopt;
  const int year = tm.tm_year + 1900;
  if (year < kFirstYear) return 0u;
  if (year > kLastYear) return afterLast;
  return PackTm(tm);
}

}  // namespace

std::optional<std::uint32_t> DosTimeFromUnix(std::int64_t seconds) { return PackLocal(seconds, std::nullopt); }

std::optional<std::uint32_t> EntryDosTime(std::int64_t seconds) {
  // The files of a folder mostly share a few times: each is taken to local time once. A slot
  // remembers the zone it was converted in, so a zone set anew (tzset) converts again.
  struct Slot {
    std::int64_t Seconds = 0;
    const char* Zone = nullptr;
    long Offset = 0;
    std::optional<std::uint32_t> Packed;
    bool Used = false;
  };
  constexpr std::size_t kSlots = 64;
  thread_local Slot slots[kSlots];
  Slot& slot = slots[static_cast<std::uint64_t>(seconds) % kSlots];
  if (slot.Used && slot.Seconds == seconds && slot.Zone == tzname[0] && slot.Offset == timezone) return slot.Packed;
  slot.Packed = PackLocal(seconds, kDosTimeLast);
  slot.Seconds = seconds;
  // Read after the conversion, which sets the zone up the first time.
  slot.Zone = tzname[0];
  slot.Offset = timezone;
  slot.Used = true;
  return slot.Packed;
}

bool AfterLastDosTime(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm tm{};
  return localtime_r(&time, &tm) != nullptr && tm.tm_year + 1900 > kLastYear;
}

std::tm CalendarOfDosTime(std::uint32_t packed) {
  const DosDateTime value = UnpackDosDateTime(packed);
  std::tm tm{};
  tm.tm_year = value.Year - 1900;
  tm.tm_mon = value.Month - 1;
  tm.tm_mday = value.Day;
  tm.tm_hour = value.Hour;
  tm.tm_min = value.Minute;
  tm.tm_sec = value.Second;
  tm.tm_isdst = -1;
  return tm;
}

std::optional<std::int64_t> UnixFromDosTime(std::uint32_t packed) {
  const DosDateTime value = UnpackDosDateTime(packed);
  if (value.Month < 1 || value.Month > 12) return std::nullopt;
  if (value.Day < 1 || value.Day > DaysInMonth(value.Year, value.Month)) return std::nullopt;
  if (value.Hour > 23 || value.Minute > 59 || value.Second > 59) return std::nullopt;
  std::tm tm = CalendarOfDosTime(packed);
  const std::time_t time = std::mktime(&tm);
  // -1 is also 1969-12-31 23:59:59 UTC, which no valid packed value can reach.
  if (time == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(time);
}

std::uint32_t DosAddDays(std::uint32_t packed, int days) {
  DosDateTime value = UnpackDosDateTime(packed);
  const std::int64_t moved = DaysFromCivil(value.Year, value.Month, value.Day) + days;
  if (moved < DaysFromCivil(kFirstYear, 1, 1)) {
    value.Year = kFirstYear;
    value.Month = 1;
    value.Day = 1;
  } else if (moved > DaysFromCivil(kLastYear, 12, 31)) {
    value.Year = kLastYear;
    value.Month = 12;
    value.Day = 31;
  } else {
    CivilFromDays(moved, value.Year, value.Month, value.Day);
  }
  return PackDosDateTime(value);
}

}  // namespace halvoren::platform
