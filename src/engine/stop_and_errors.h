// The cooperative stop every long loop calls between steps, and the one place where an error met
// during an operation is shown or answered silently.
#pragma once

#include <string>

#include "engine/file_data.h"

namespace halvoren::engine {

class SyncContext;

// Error codes that select the dialog of HandleRunError. Any code without a dialog of its own
// gets the plain box with OK: kErrorDefaultBox says so where it is meant.
inline constexpr int kErrorDefaultBox = 0;
inline constexpr int kErrorAbortIgnore = 2;
inline constexpr int kErrorContinue = 5;
inline constexpr int kErrorNetworkPath = 53;
inline constexpr int kErrorDiskFull = 101;
inline constexpr int kErrorAbortRetryIgnore = 112;
inline constexpr int kErrorLogOnly = 2500;

// Above 0 when the caller must stop. A confirmed stop is reported by the call that asked and by
// the next call, which clears it, so nested loops both end.
[[nodiscard]] int PollStop(SyncContext& context);

// The stop question asked by a command outside the operation's loops (Exit while an operation
// runs). A Yes reaches the loops as a stop their own call asked for: the next call reports it and
// leaves it for the one after, which clears it, so the nested loops all end as after Stop.
[[nodiscard]] int AskStopOutsideLoops(SyncContext& context);

// The answer of the box as a modal result; with DisplayMessages off the silent answer.
int HandleRunError(SyncContext& context, const std::string& message, int errorCode);

// The Stop command.
void StopButtonClick(SyncContext& context);

// A label padded on the right to 26 characters, as run messages begin.
[[nodiscard]] std::string MessageLabel(const std::string& label);

}  // namespace halvoren::engine
