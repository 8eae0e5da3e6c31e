/*
 * Turns a stop request held in the shared RunState into a return value that loops act on, and
 * turns an error code into a dialog answer plus a recorded message. Commands only set StopRequest;
 * the next poll pumps events, asks the question if needed, and reports the outcome. A confirmed
 * request stays set for one further poll so that an enclosing loop sees it too. Error handling is
 * separate from this state and leaves it to the caller to act on the answer.
 */
#include "engine/stop_and_errors.h"

#include <climits>
#include <thread>
#include <vector>

#include "engine/context.h"
#include "reporting/text_layout.h"

namespace halvoren::engine {

namespace {

constexpr const char* kStopping = "Stopping..... Please Wait!";

void AbortCompression(SyncContext& context) {
  if (context.Archive != nullptr) context.Archive->Abort();
}

// RunStopped is marked only while a run is active, so stopping another operation leaves the run's
// flag alone.
int Stopped(SyncContext& context) {
  if (context.State.RunActive) context.State.RunStopped = true;
  return 1;
}

}  // namespace

int PollStop(SyncContext& context) {
  RunState& state = context.State;
  // Pumping events can re-enter this function and clear the request, so the value on entry is kept
  // and still returned below as a stop.
  int remembered = state.StopRequest;
  // The stop request is read at every call; events are handled at most once per interval.
  (void)context.PumpEvents();
  switch (state.StopRequest) {
    case kStopForcedByArchive:
      context.Ui.SetBusyCursor(false);
      state.StopRequest = kNoStop;
      context.BusyCount = 0;
      AbortCompression(context);
      context.StatusMsg(kStopping);
      return Stopped(context);
    case kStopConfirmed:
      if (state.StopConfirmedOutside) {
        // The question was asked outside the loops; this call reports the stop as the asking
        // call does, and the next one clears it.
        state.StopConfirmedOutside = false;
        return Stopped(context);
      }
      context.Ui.SetBusyCursor(false);
      state.StopRequest = kNoStop;
      context.BusyCount = 0;
      context.StatusMsg(kStopping);
      return Stopped(context);
    default:
      break;
  }
  if (state.StopRequest <= kNoStop) {
    state.StopConfirmedOutside = false;
    if (remembered > 0 && state.RunActive) state.RunStopped = true;
    return remembered;
  }

  context.Ui.SetBusyCursor(false);
  // Without a display a stop always comes from Ctrl-C or SIGTERM, which is a confirmed stop.
  int answer = context.Ui.ShowMessage("Are you sure you want to terminate the current operation?",
                                      BoxKind::Information, Buttons::YesNo, kMrYes);
  int result = 0;
  if (answer == kMrYes) {
    // A copy: a listener may register or leave while it is told.
    const std::vector<StopListener*> listeners = context.StopListeners;
    for (StopListener* listener : listeners) listener->StopConfirmed();
    context.StatusMsg("Ready");
    // Left set on purpose: the next call takes the confirmed case, returns 1 again and resets it
    // to kNoStop.
    state.StopRequest = kStopConfirmed;
    context.BusyCount = 0;
    AbortCompression(context);
    context.StatusMsg(kStopping);
    for (StopListener* listener : listeners) listener->StopShown();
    result = Stopped(context);
  } else {
    state.StopRequest = kNoStop;
    context.BusyCount = 0;
  }
  context.Ui.SetBusyCursor(true);
  return result;
}

int HandleRunError(SyncContext& context, const std::string& message, int errorCode) {
  const bool show = context.Options.DisplayMessages;
  std::string reported = message;
  int answer = kMrOk;
  // With messages off, `silent` is returned without touching the cursor; otherwise the busy cursor
  // comes back only if something still counts as busy.
  auto box = [&](const std::string& text, Buttons buttons, int silent) {
    if (!show) return silent;
    context.Ui.SetBusyCursor(false);
    int result = context.Ui.ShowMessage(text, BoxKind::Information, buttons, silent);
    if (context.BusyCount > 0) context.Ui.SetBusyCursor(true);
    return result;
  };
  switch (errorCode) {
    case kErrorAbortIgnore:
      answer = box(message, Buttons::AbortIgnore, kMrIgnore);
      break;
    case kErrorContinue:
      answer = box(message + "\rDo you want to continue?", Buttons::YesCancel, kMrYes);
      break;
    case kErrorNetworkPath:
      reported = "Network Path Error, Drive not available.";
      answer = box(reported, Buttons::Ok, kMrOk);
      break;
    case kErrorDiskFull:
      // Continuing is offered only when batch rows remain after the selected one; otherwise there
      // is nothing to choose and the box has just OK.
      if (context.Batch != nullptr && context.Batch->RowsAfterSelected()) {
        answer = box("Disk full error, drive: " + message + "\rDo you want to continue batch processing?",
                     Buttons::YesCancel, kMrYes);
      } else {
        answer = box(message, Buttons::Ok, kMrOk);
      }
      context.WriteLogLine("Disk Full Error: " + message, reporting::LogKind::FileErrorLine);
      break;
    case kErrorAbortRetryIgnore:
      answer = box(message, Buttons::AbortRetryIgnore, kMrCancel);
      break;
    case kErrorLogOnly:
      answer = kMrOk;
      context.WriteLogLine(message, reporting::LogKind::FileErrorLine);
      break;
    default:
      answer = box(message, Buttons::Ok, kMrOk);
      break;
  }
  // Reached for every code, so an error answered silently still leaves its message; code 53
  // records its fixed text instead of the caller's.
  context.AddMessage(reported);
  return answer;
}

int AskStopOutsideLoops(SyncContext& context) {
  RunState& state = context.State;
  state.StopRequest = kStopAsked;
  const int result = PollStop(context);
  // After a Yes, StopRequest is 2 with this flag set: the next poll returns 1 and clears the flag,
  // the second returns 1 and clears the request, and a third returns 0.
  state.StopConfirmedOutside = result > 0 && state.StopRequest == kStopConfirmed;
  return result;
}

void StopButtonClick(SyncContext& context) { context.State.StopRequest = kStopAsked; }

std::string MessageLabel(const std::string& label) { return reporting::PadRight(label, 26); }

}  // namespace halvoren::engine
