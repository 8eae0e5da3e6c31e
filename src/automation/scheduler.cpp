/*
 * Runs a small fixed set of repeating timers against a replaceable clock. RunLoop alternates
 * between RunDue, which calls the due actions one after another on the calling thread, and a sleep
 * until the next due time. A long action therefore delays the other timers.
 */
#include "automation/scheduler.h"

#include <algorithm>

namespace halvoren::automation {

Scheduler::Scheduler(Clock& clock) : clock_(clock) {
  SetInterval(TimerId::Tick, kTickMs);
  SetInterval(TimerId::Clock, kClockMs);
  Start(TimerId::Tick);
  Start(TimerId::Clock);
}

void Scheduler::SetAction(TimerId timer, std::function<void()> action) { At(timer).Action = std::move(action); }

void Scheduler::SetInterval(TimerId timer, std::int64_t intervalMs) {
  Timer& t = At(timer);
  t.IntervalMs = intervalMs;
  // A running timer begins a full new interval from now; a stopped one gets its due time in Start.
  if (t.Running) t.Due = clock_.NowMs() + intervalMs;
}

void Scheduler::Start(TimerId timer) {
  Timer& t = At(timer);
  t.Running = true;
  t.Due = clock_.NowMs() + t.IntervalMs;
}

void Scheduler::Stop(TimerId timer) { At(timer).Running = false; }

std::int64_t Scheduler::Interval(TimerId timer) const { return At(timer).IntervalMs; }

bool Scheduler::Started(TimerId timer) const { return At(timer).Running; }

std::optional<std::int64_t> Scheduler::NextDue() const {
  std::optional<std::int64_t> next;
  for (const Timer& t : timers_) {
    if (t.CanFire() && (!next || t.Due < *next)) next = t.Due;
  }
  return next;
}

void Scheduler::RunDue() {
  const std::int64_t now = clock_.NowMs();
  // Each timer at most once per call, so an action that keeps the clock moving (a fake clock,
  // a long run) cannot keep this call going.
  std::array<bool, 3> fired{};
  for (;;) {
    Timer* next = nullptr;
    std::size_t index = 0;
    for (std::size_t i = 0; i < timers_.size(); ++i) {
      Timer& t = timers_[i];
      if (fired[i] || !t.CanFire() || t.Due > now) continue;
      if (next == nullptr || t.Due < next->Due) {
        next = &t;
        index = i;
      }
    }
    if (next == nullptr) return;
    fired[index] = true;
    // Counting from the old due time keeps the rhythm: due 1000, interval 500, now 1100 gives
    // 1500. At now 1700 that is already past, so the next is 2200 and the missed firings are
    // dropped. Set before the action, so a change the action makes to its own timer stands.
    std::int64_t due = next->Due + next->IntervalMs;
    if (due <= now) due = now + next->IntervalMs;
    next->Due = due;
    if (next->Action) {
      // A copy: the action may replace itself.
      const std::function<void()> action = next->Action;
      action();
    }
  }
}

void Scheduler::RunLoop(const std::function<bool()>& stopRequested) {
  while (!stopRequested()) {
    RunDue();
    if (stopRequested()) return;
    const std::int64_t now = clock_.NowMs();
    // Sleeps one tick at most, so a stop request is noticed even when no timer is near.
    const std::int64_t wake = std::min(NextDue().value_or(now + kTickMs), now + kTickMs);
    clock_.SleepUntil(std::max(wake, now));
  }
}

}  // namespace halvoren::automation
