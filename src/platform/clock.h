// Time as the program reads it: a monotonic clock for timers and waits, and the wall clock for
// today's date. Whoever needs either receives a Clock, so tests run at a date and an hour of
// their choosing and move through hours of timers in an instant.
#pragma once

#include <cstdint>

namespace halvoren::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a monotonic clock.
  [[nodiscard]] virtual std::int64_t NowMs() = 0;
  // Returns at `ms` or later (a fake clock just moves to it).
  virtual void SleepUntil(std::int64_t ms) = 0;
  // Seconds since the epoch of the wall clock.
  [[nodiscard]] virtual std::int64_t WallSeconds() = 0;
};

class SystemClock final : public Clock {
 public:
  [[nodiscard]] std::int64_t NowMs() override;
  void SleepUntil(std::int64_t ms) override;
  [[nodiscard]] std::int64_t WallSeconds() override;
};

// The one system clock of the process, for owners that are not handed another.
[[nodiscard]] Clock& TheSystemClock();

// The packed local date-time of the clock's now, and of its today at midnight.
[[nodiscard]] std::uint32_t DosNow(Clock& clock);
[[nodiscard]] std::uint32_t DosToday(Clock& clock);

}  // namespace halvoren::platform
