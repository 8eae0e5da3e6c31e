// A clock for tests: the wall clock starts at a chosen moment and, like the monotonic clock,
// moves only when the code under test sleeps or the test moves it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/clock.h"

namespace halvoren::testing {

class FixedClock final : public platform::Clock {
 public:
  // `wallSeconds`: epoch seconds of the wall clock at monotonic 0.
  explicit FixedClock(std::int64_t wallSeconds = 0) : Wall(wallSeconds) {}

  [[nodiscard]] std::int64_t NowMs() override { return Now; }
  void SleepUntil(std::int64_t ms) override { Now = std::max(Now, ms); }
  [[nodiscard]] std::int64_t WallSeconds() override { return Wall + Now / 1000; }

  std::int64_t Now = 0;
  std::int64_t Wall = 0;
};

}  // namespace halvoren::testing
