#include "platform/dos_time.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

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

namespace {

// Stretches of time over which the local zone's offset from UTC stays the same, each found once
// through the C library and shared by every thread: the library's conversion takes one lock
// for the whole process, on which the threads that read folders side by side would queue for
// every file. A zone set anew (tzset) starts the table afresh.
class OffsetSpans {
 public:
  std::optional<long> Find(std::int64_t seconds) {
    std::shared_lock lock(mutex_);
    if (!SameZone()) return std::nullopt;
    auto after = std::upper_bound(spans_.begin(), spans_.end(), seconds,
                                  [](std::int64_t t, const Span& span) { return t < span.From; });
    if (after == spans_.begin()) return std::nullopt;
    const Span& span = *(after - 1);
    if (seconds >= span.To) return std::nullopt;
    return span.Offset;
  }

  // The offset at `seconds`, with the stretch around it added to the table; none when the
  // library cannot convert the time.
  std::optional<long> Learn(std::int64_t seconds) {
    const std::optional<long> offset = OffsetAt(seconds);
    if (!offset) return std::nullopt;
    const std::int64_t to = Edge(seconds, *offset, +1);
    const std::int64_t from = Edge(seconds, *offset, -1);
    std::unique_lock lock(mutex_);
    if (!SameZone()) {
      spans_.clear();
      zone_ = tzname[0];
      offset_ = timezone;
    }
    // Spans found by different threads may overlap; each is right wherever it reaches.
    auto at = std::upper_bound(spans_.begin(), spans_.end(), from,
                               [](std::int64_t t, const Span& span) { return t < span.From; });
    if (spans_.size() < kMostSpans) spans_.insert(at, Span{from, to + 1, *offset});
    return offset;
  }

 private:
  struct Span {
    std::int64_t From = 0;
    std::int64_t To = 0;  // past the last second
    long Offset = 0;
  };
  static constexpr std::size_t kMostSpans = 4096;
  // Zones change their offset at most a few times a year: probes a week apart at most cannot
  // step over a change and its return.
  static constexpr std::int64_t kLongestStep = 7 * 86400;
  static constexpr std::int64_t kLongestSpan = 400 * 86400;

  bool SameZone() const { return zone_ == tzname[0] && offset_ == timezone; }

  static std::optional<long> OffsetAt(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&time, &tm) == nullptr) return std::nullopt;
    return tm.tm_gmtoff;
  }

  // The last second, going in `direction` from `seconds`, that still has `offset`.
  static std::int64_t Edge(std::int64_t seconds, long offset, int direction) {
    std::int64_t same = seconds;
    std::int64_t step = 3600;
    while (std::abs(same - seconds) < kLongestSpan) {
      const std::int64_t probe = same + direction * step;
      if (OffsetAt(probe) != offset) {
        // The change lies between `same` and `probe`: halve until it is found to the second.
        std::int64_t other = probe;
        while (std::abs(other - same) > 1) {
          const std::int64_t middle = same + (other - same) / 2;
          if (OffsetAt(middle) == offset) {
            same = middle;
          } else {
            other = middle;
          }
        }
        return same;
      }
      same = probe;
      step = std::min(step * 2, kLongestStep);
    }
    return same;
  }

  std::shared_mutex mutex_;
  std::vector<Span> spans_;
  const char* zone_ = nullptr;
  long offset_ = 0;
};

std::optional<std::uint32_t> PackWithOffset(std::int64_t seconds, long offset) {
  const std::int64_t local = seconds + offset;
  const std::int64_t days = (local >= 0 ? local : local - 86399) / 86400;
  const std::int64_t ofDay = local - days * 86400;
  DosDateTime value;
  CivilFromDays(days, value.Year, value.Month, value.Day);
  if (value.Year < kFirstYear) return 0u;
  if (value.Year > kLastYear) return kDosTimeLast;
  value.Hour = static_cast<int>(ofDay / 3600);
  value.Minute = static_cast<int>(ofDay / 60 % 60);
  value.Second = static_cast<int>(ofDay % 60);
  return PackDosDateTime(value);
}

}  // namespace

std::optional<std::uint32_t> EntryDosTime(std::int64_t seconds) {
  // Only times a packed date can hold are learned (1980 to 2107, with a day to spare): a time far
  // outside goes to the library at once, and the probes around it cannot overflow.
  constexpr std::int64_t kFirstLearned = 315'446'400;   // 1979-12-31
  constexpr std::int64_t kLastLearned = 4'354'905'600;  // 2108-01-02
  if (seconds < kFirstLearned || seconds > kLastLearned) return PackLocal(seconds, kDosTimeLast);
  static OffsetSpans spans;
  std::optional<long> offset = spans.Find(seconds);
  if (!offset) offset = spans.Learn(seconds);
  if (!offset) return PackLocal(seconds, kDosTimeLast);
  return PackWithOffset(seconds, *offset);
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
