/*
 * Replays the answers a test has queued, taking one from the front for each question, and records
 * what was asked. With an empty queue it falls back to a fixed or given answer, so an unplanned
 * question never blocks the test.
 */
#include "support/scripted_host.h"

namespace halvoren::engine {

void ScriptedHost::ProcessEvents() {
  ++ProcessEventsCalls;
  if (OnProcessEvents) OnProcessEvents(ProcessEventsCalls);
}

int ScriptedHost::ShowMessage(const std::string& text, BoxKind kind, Buttons buttons, int unattended) {
  Boxes.push_back({text, kind, buttons});
  if (Answers.empty()) return unattended;
  int answer = Answers.front();
  Answers.pop_front();
  return answer;
}

// Only the count is recorded; the seconds and the manual delete flag are ignored.
DeletionWarningResult ScriptedHost::ShowDeletionWarning(int count, int, bool) {
  ++DeletionWarnings;
  DeletionWarningCounts.push_back(count);
  if (DeletionAnswers.empty()) return DeletionWarningResult::Continue;
  DeletionWarningResult answer = DeletionAnswers.front();
  DeletionAnswers.pop_front();
  return answer;
}

int ScriptedHost::ShowReplicateNotice(int& deletionDelay) {
  ++ReplicateNotices;
  if (ReplicateAnswers.empty()) return kMrOk;
  auto [answer, delay] = ReplicateAnswers.front();
  ReplicateAnswers.pop_front();
  // The delay changes only on an OK answer: {kMrOk, 5} sets 5, while {kMrOk, -1} leaves the
  // caller's value.
  if (answer == kMrOk && delay >= 0) deletionDelay = delay;
  return answer;
}

}  // namespace halvoren::engine
