/*
 * Measures waits on the steady clock, so that setting the system time cannot stretch them, and
 * derives packed dates from wall time.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/dos_time.h"
#include "platform/file_system.h"

namespace halvoren::platform {

std::int64_t SystemClock::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SystemClock::SleepUntil(std::int64_t ms) {
  const std::int64_t left = ms - NowMs();
  // A time already past returns at once.
  if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

std::int64_t SystemClock::WallSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

Clock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}

// A year after 2107 gives no value and becomes kDosTimeFloor; one before 1980 stays 0.
std::uint32_t DosNow(Clock& clock) { return DosTimeFromUnix(clock.WallSeconds()).value_or(kDosTimeFloor); }

std::uint32_t DosToday(Clock& clock) { return DosDay(DosNow(clock)); }

}  // namespace halvoren::platform
