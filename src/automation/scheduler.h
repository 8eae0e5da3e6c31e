// The program's timers: the half-second tick (tray tip, queue runner, connection watch), the
// one-second clock of a run and the schedule timer. Time comes from a Clock, so tests drive the
// timers through hours in an instant. A window calls RunDue from a timer of its own; without a
// window RunLoop waits for the next due time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/clock.h"

namespace halvoren::automation {

using platform::Clock;

enum class TimerId : int { Tick = 0, Clock = 1, Schedule = 2 };

class Scheduler {
 public:
  static constexpr std::int64_t kTickMs = 500;
  static constexpr std::int64_t kClockMs = 1000;

  // The tick and the clock run from the start; the schedule timer starts stopped, interval 0.
  explicit Scheduler(Clock& clock);

  void SetAction(TimerId timer, std::function<void()> action);
  // A timer fires every `intervalMs` while it is started; an interval of 0 or less never fires.
  // Changing the interval of a started timer starts its count again.
  void SetInterval(TimerId timer, std::int64_t intervalMs);
  // Starts the count from now (also when already started).
  void Start(TimerId timer);
  void Stop(TimerId timer);
  [[nodiscard]] std::int64_t Interval(TimerId timer) const;
  [[nodiscard]] bool Started(TimerId timer) const;

  // Fires each due timer once, earliest first. Firings missed while the program was busy are
  // not caught up: a late timer fires once and counts on from then. An action may call RunDue
  // again (a run's event pump); a timer is re-armed before its action runs.
  void RunDue();
  // The earliest time a timer fires; none while no timer can fire.
  [[nodiscard]] std::optional<std::int64_t> NextDue() const;
  // Runs the timers until `stopRequested` answers true; it is asked after every round and at
  // least every kTickMs.
  void RunLoop(const std::function<bool()>& stopRequested);

  [[nodiscard]] Clock& Time() { return clock_; }

 private:
  struct Timer {
    std::int64_t IntervalMs = 0;
    bool Running = false;
    std::int64_t Due = 0;
    std::function<void()> Action;
    [[nodiscard]] bool CanFire() const { return Running && IntervalMs > 0; }
  };
  Timer& At(TimerId timer) { return timers_[static_cast<std::size_t>(timer)]; }
  const Timer& At(TimerId timer) const { return timers_[static_cast<std::size_t>(timer)]; }

  Clock& clock_;
  std::array<Timer, 3> timers_;
};

}  // namespace halvoren::automation
