#include "platform/dos_time.h"

#include <gtest/gtest.h>
#include <vector>
#include <thread>
#include <filesystem>
#include <atomic>

#include "platform/file_system.h"
#include "platform/clock.h"
#include "support/fixed_clock.h"
#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using testing::LocalTime;

TEST(DosTimeTest, PackAndUnpack) {
  struct Case {
    DosDateTime Value;
    std::uint32_t Packed;
  };
  const Case cases[] = {
      {{1980, 1, 1, 0, 0, 0}, kDosTimeFloor},
      {{1980, 1, 1, 0, 0, 2}, 0x00210001u},
      {{2000, 2, 29, 13, 45, 30}, (20u << 25) | (2u << 21) | (29u << 16) | (13u << 11) | (45u << 5) | 15u},
      {{2043, 12, 31, 23, 59, 58}, 0x7F9FBF7Du},
      {{2044, 1, 1, 0, 0, 0}, 0x80210000u},
      {{2107, 12, 31, 23, 59, 58}, kDosTimeLast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value.Year);
    EXPECT_EQ(PackDosDateTime(c.Value), c.Packed);
    const DosDateTime back = UnpackDosDateTime(c.Packed);
    EXPECT_EQ(back.Year, c.Value.Year);
    EXPECT_EQ(back.Month, c.Value.Month);
    EXPECT_EQ(back.Day, c.Value.Day);
    EXPECT_EQ(back.Hour, c.Value.Hour);
    EXPECT_EQ(back.Minute, c.Value.Minute);
    EXPECT_EQ(back.Second, c.Value.Second);
  }
  // Two-second resolution: an odd second is cut down.
  EXPECT_EQ(UnpackDosDateTime(PackDosDateTime({2001, 2, 3, 4, 5, 59})).Second, 58);
}

TEST(DosTimeTest, FromUnixAndTheFloor) {
  // Before 1980 gives a value under the floor, which the listing's guard catches.
  const auto before = DosTimeFromUnix(LocalTime(1979, 12, 31, 23, 59, 58));
  ASSERT_TRUE(before.has_value());
  EXPECT_TRUE(DosTimeBelowFloor(*before));
  EXPECT_EQ(DosTimeFromUnix(LocalTime(1980, 1, 1, 0, 0, 0)), kDosTimeFloor);
  EXPECT_FALSE(DosTimeBelowFloor(kDosTimeFloor));

  EXPECT_EQ(DosTimeFromUnix(LocalTime(2001, 2, 3, 4, 5, 7)), PackDosDateTime({2001, 2, 3, 4, 5, 6}));

  // From 2044 the top bit is set; such a value is as valid as any up to the end of 2107.
  for (int year : {2044, 2050, 2107}) {
    SCOPED_TRACE(year);
    const std::int64_t seconds = LocalTime(year, 6, 1, 12, 0, 0);
    const auto late = DosTimeFromUnix(seconds);
    ASSERT_TRUE(late.has_value());
    EXPECT_NE(*late & 0x80000000u, 0u);
    EXPECT_FALSE(DosTimeBelowFloor(*late));
    EXPECT_EQ(UnpackDosDateTime(*late).Year, year);
    EXPECT_EQ(UnixFromDosTime(*late), seconds);
    EXPECT_FALSE(AfterLastDosTime(seconds));
  }
  EXPECT_FALSE(DosTimeBelowFloor(kDosTimeLast));
  EXPECT_FALSE(AfterLastDosTime(LocalTime(2107, 12, 31, 23, 59, 59)));
  EXPECT_TRUE(AfterLastDosTime(LocalTime(2108, 1, 1, 0, 0, 0)));

  EXPECT_FALSE(DosTimeFromUnix(LocalTime(2108, 1, 1, 12, 0, 0)).has_value());
  EXPECT_EQ(EntryDosTime(LocalTime(2108, 1, 1, 12, 0, 0)), kDosTimeLast);
  EXPECT_EQ(EntryDosTime(LocalTime(1975, 5, 5, 12, 0, 0)), 0u);
  EXPECT_EQ(EntryDosTime(LocalTime(2010, 5, 5, 12, 0, 0)), PackDosDateTime({2010, 5, 5, 12, 0, 0}));
}

TEST(DosTimeTest, UnixRoundTrip) {
  const DosDateTime values[] = {
      {1980, 1, 1, 0, 0, 0},  {1984, 2, 29, 23, 59, 58}, {1999, 12, 31, 23, 59, 58},
      {2024, 3, 31, 3, 30, 0}, {2024, 10, 27, 1, 15, 20}, {2107, 12, 31, 23, 59, 58},
  };
  for (const DosDateTime& value : values) {
    const std::uint32_t packed = PackDosDateTime(value);
    SCOPED_TRACE(packed);
    const auto seconds = UnixFromDosTime(packed);
    ASSERT_TRUE(seconds.has_value());
    EXPECT_EQ(*seconds, LocalTime(value.Year, value.Month, value.Day, value.Hour, value.Minute, value.Second));
    EXPECT_EQ(EntryDosTime(*seconds), packed);
  }
}

TEST(DosTimeTest, ImpossiblePackedValuesHaveNoTime) {
  const std::uint32_t valid = PackDosDateTime({2001, 2, 3, 4, 5, 6});
  const std::uint32_t cases[] = {
      0,                                             // month 0, day 0
      (valid & ~(0x0Fu << 21)) | (13u << 21),        // month 13
      valid & ~(0x1Fu << 16),                        // day 0
      PackDosDateTime({2001, 2, 29, 0, 0, 0}),       // not a leap year
      PackDosDateTime({2001, 4, 31, 0, 0, 0}),
      (valid & ~(0x1Fu << 11)) | (24u << 11),        // hour 24
      (valid & ~(0x3Fu << 5)) | (60u << 5),          // minute 60
      (valid & ~0x1Fu) | 30u,                        // second 60
  };
  for (std::uint32_t packed : cases) {
    SCOPED_TRACE(packed);
    EXPECT_FALSE(UnixFromDosTime(packed).has_value());
  }
  EXPECT_TRUE(UnixFromDosTime(PackDosDateTime({2000, 2, 29, 0, 0, 0})).has_value());
}

TEST(DosTimeTest, AddDaysKeepsTheTimeOfDay) {
  struct Case {
    DosDateTime From;
    int Days;
    DosDateTime To;
  };
  const Case cases[] = {
      {{2024, 3, 30, 12, 34, 56}, 1, {2024, 3, 31, 12, 34, 56}},  // across the spring change
      {{2024, 3, 31, 0, 0, 0}, -1, {2024, 3, 30, 0, 0, 0}},
      {{2024, 10, 26, 23, 0, 0}, 2, {2024, 10, 28, 23, 0, 0}},    // across the autumn change
      {{2024, 2, 28, 8, 0, 0}, 1, {2024, 2, 29, 8, 0, 0}},
      {{2023, 2, 28, 8, 0, 0}, 1, {2023, 3, 1, 8, 0, 0}},
      {{1999, 12, 31, 6, 0, 0}, 1, {2000, 1, 1, 6, 0, 0}},
      {{2024, 1, 15, 6, 0, 0}, -365, {2023, 1, 15, 6, 0, 0}},
      {{2024, 1, 15, 6, 0, 0}, 0, {2024, 1, 15, 6, 0, 0}},
      // Kept inside the representable years.
      {{1980, 1, 2, 6, 0, 0}, -5, {1980, 1, 1, 6, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PackDosDateTime(c.From));
    EXPECT_EQ(DosAddDays(PackDosDateTime(c.From), c.Days), PackDosDateTime(c.To));
  }
}

TEST(ClockTest, TodayIsMidnightOfTheClocksLocalDay) {
  struct Case {
    std::int64_t Wall;
    DosDateTime Now;
  } cases[] = {
      {testing::LocalTime(2024, 2, 29, 0, 0, 0), {2024, 2, 29, 0, 0, 0}},
      {testing::LocalTime(2024, 2, 29, 23, 59, 59), {2024, 2, 29, 23, 59, 58}},
      {testing::LocalTime(2024, 3, 31, 3, 30, 1), {2024, 3, 31, 3, 30, 0}},  // just after the spring change
      {testing::LocalTime(1980, 1, 1, 0, 0, 0), {1980, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Wall);
    testing::FixedClock clock(c.Wall);
    EXPECT_EQ(DosNow(clock), PackDosDateTime(c.Now));
    DosDateTime midnight = c.Now;
    midnight.Hour = midnight.Minute = midnight.Second = 0;
    EXPECT_EQ(DosToday(clock), PackDosDateTime(midnight));
  }
  // A clock set after 2107 cannot be packed: the floor stands in.
  testing::FixedClock late(testing::LocalTime(2108, 1, 1));
  EXPECT_EQ(DosNow(late), kDosTimeFloor);
}

TEST(ClockTest, SystemClockGivesAValidDay) {
  const std::uint32_t today = DosToday(TheSystemClock());
  EXPECT_EQ(today, DosDay(today));
  EXPECT_FALSE(DosTimeBelowFloor(today));
  EXPECT_TRUE(UnixFromDosTime(DosNow(TheSystemClock())).has_value());
}

}  // namespace
}  // namespace halvoren::platform

namespace halvoren::platform {
namespace {

// A listing's times are taken to local time once per value; a zone set anew converts anew.
TEST(EntryDosTimeTest, TheSameSecondsInAnotherZoneConvertAgain) {
  const std::int64_t seconds = 1'650'000'000;  // 2022-04-15 05:20:00 UTC
  std::uint32_t utc = 0;
  std::uint32_t newYork = 0;
  {
    testing::ScopedEnv zone("TZ", "UTC0");
    tzset();
    utc = EntryDosTime(seconds).value_or(0);
    EXPECT_EQ(EntryDosTime(seconds).value_or(1), utc);
    EXPECT_EQ(utc, DosTimeFromUnix(seconds).value_or(2));
  }
  {
    testing::ScopedEnv zone("TZ", "EST5EDT");
    tzset();
    newYork = EntryDosTime(seconds).value_or(0);
    EXPECT_EQ(newYork, DosTimeFromUnix(seconds).value_or(2));
  }
  tzset();
  EXPECT_EQ(UnpackDosDateTime(utc).Hour, 5);
  EXPECT_EQ(UnpackDosDateTime(newYork).Hour, 1);
}

// The listing's conversion, which learns once over what stretches a zone keeps its offset, gives
// what the C library gives for each second: on both sides of every change of a year (a half-hour
// change too), from many threads at once.
TEST(EntryDosTimeTest, EverySecondAroundAChangeAsTheLibraryGivesIt) {
  struct Zone {
    const char* Name;
    std::int64_t Change;  // a moment the zone changes its offset (UTC seconds)
  };
  const Zone zones[] = {
      {"Europe/Berlin", 1'679'792'400},       // 2023-03-26 01:00 UTC
      {"America/New_York", 1'699'164'000},    // 2023-11-05 06:00 UTC
      {"Australia/Lord_Howe", 1'680'359'400}, // 2023-04-01 14:30 UTC, a half-hour change
      {"UTC0", 1'700'000'000},
  };
  for (const Zone& zone : zones) {
    SCOPED_TRACE(zone.Name);
    if (zone.Name[0] != 'U' && !std::filesystem::exists(std::string("/usr/share/zoneinfo/") + zone.Name)) continue;
    testing::ScopedEnv tz("TZ", zone.Name);
    tzset();
    // The second before the change first, then the change itself: the stretch learned from the
    // first must end where the change is.
    std::vector<std::int64_t> moments = {zone.Change - 1, zone.Change, zone.Change + 1, zone.Change - 2,
                                         zone.Change + 2};
    for (std::int64_t d = -7200; d <= 7200; d += 17) moments.push_back(zone.Change + d);
    // Far from the change as well, in the order a folder may give them.
    for (std::int64_t k = 0; k < 200; ++k) moments.push_back(zone.Change + (k % 2 ? 1 : -1) * k * 86'413);
    for (const std::int64_t moment : moments) {
      ASSERT_EQ(EntryDosTime(moment), DosTimeFromUnix(moment)) << moment;
    }
    // Again with a table learned afresh by many threads at once.
    testing::ScopedEnv utc("TZ", "UTC0");
    tzset();
    (void)EntryDosTime(0);
    testing::ScopedEnv again("TZ", zone.Name);
    tzset();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        for (std::size_t i = static_cast<std::size_t>(t); i < moments.size(); i += 3) {
          if (EntryDosTime(moments[i]) != DosTimeFromUnix(moments[i])) ++wrong;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
  }
  tzset();
}

}  // namespace
}  // namespace halvoren::platform
