// When the engine lets pending events be handled. The stop check runs at every step of a long
// loop (every copy buffer); handling events and repainting the gauges that often would cost more
// than the copy, so they happen at most once per interval.
#pragma once

#include <chrono>

namespace halvoren::engine {

// About thirty repaints a second: a window stays responsive, a 1 GiB copy pays nothing for it.
inline constexpr std::chrono::milliseconds kEventPumpInterval{30};

// A monotonic time source; tests pass one they move by hand.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  [[nodiscard]] virtual std::chrono::steady_clock::time_point Now() const = 0;
};

class EventPump {
 public:
  // True on the first call and then once Interval has passed since the last true answer;
  // `urgent` makes it true at once.
  [[nodiscard]] bool Due(bool urgent);

  // Zero lets events be handled at every call.
  std::chrono::steady_clock::duration Interval = kEventPumpInterval;
  // Null: std::chrono::steady_clock.
  const MonotonicClock* Clock = nullptr;

 private:
  bool pumped_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace halvoren::engine
