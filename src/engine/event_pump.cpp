/*
 * Spaces out event handling by timing each call against the last timed true answer.
 */
#include "engine/event_pump.h"

namespace halvoren::engine {

bool EventPump::Due(bool urgent) {
  if (Interval <= std::chrono::steady_clock::duration::zero()) return true;
  const auto now = Clock != nullptr ? Clock->Now() : std::chrono::steady_clock::now();
  if (pumped_ && !urgent && now - last_ < Interval) return false;
  pumped_ = true;
  // An urgent answer restarts the interval too.
  last_ = now;
  return true;
}

}  // namespace halvoren::engine
