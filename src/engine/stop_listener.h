// Those outside the engine that a confirmed stop or the end of a run must reach (the monitor, a
// dial-up connection).
#pragma once

namespace halvoren::engine {

class StopListener {
 public:
  virtual ~StopListener() = default;

  // The user confirmed the stop, before the stop is shown ("Stopping.....").
  virtual void StopConfirmed() = 0;
  // The stop is shown and the archive operation aborted: pending work is dropped here.
  virtual void StopShown() {}
  // A run of the Synchronize command has written its summary; the window is not restored yet.
  virtual void RunEnded() {}
};

}  // namespace halvoren::engine
