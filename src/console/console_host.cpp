/*
 * Writes a run's messages, progress and deletion countdown to standard error. Status texts and
 * progress leave the terminal's current line open, which statusOpen_ and progressOpen_ record, so
 * EndStatusLine has to run before a whole line is printed. Change notices lead to DrawProgress,
 * which reads the run given to ShowProgressOf. ProcessEvents passes a stop signal on once, while
 * the deletion countdown checks the signal itself.
 */
#include "console/console_host.h"

#include <cstdio>
#include <thread>

#include "platform/stop_signal.h"
#include "platform/terminal.h"

namespace halvoren::console {

using engine::BoxKind;
using engine::Buttons;
using engine::DeletionWarningResult;

namespace {

// Message boxes use carriage returns and "\n" for line breaks; the console wants newlines.
std::string ConsoleText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += c == '\r' ? '\n' : c;
  return out;
}

}  // namespace

ConsoleHost::ConsoleHost() : terminal_(platform::StandardErrorIsTerminal()) {}

void ConsoleHost::Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void ConsoleHost::ProcessEvents() {
  if (platform::StopSignalled() && !stopDelivered_) {
    // Set before the call, so that events handled inside StopPressed cannot press Stop a second
    // time.
    stopDelivered_ = true;
    StopPressed();
  }
}

bool ConsoleHost::UrgentEventPending() const { return platform::StopSignalled() && !stopDelivered_; }

void ConsoleHost::EndStatusLine() {
  if (progressOpen_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    progressOpen_ = false;
    statusOpen_ = false;
    // Restarts the half-second delay, so the progress line does not return immediately after the
    // message that cleared it.
    seen_ = false;
  }
  if (statusOpen_) {
    std::fputs("\n", stderr);
    statusOpen_ = false;
  }
}

void ConsoleHost::ShowProgressOf(const engine::RunState& state, const engine::RunCounters& counters) {
  // Only the addresses are kept, so both objects must outlive every later change notice.
  state_ = &state;
  counters_ = &counters;
}

void ConsoleHost::NotifyChanged(const engine::ChangeNotice& notice) {
  if (notice.What == engine::Changed::Counters || notice.What == engine::Changed::Gauges) DrawProgress(false);
}

namespace {

std::string Megabytes(std::int64_t bytes) {
  char text[32];
  // Megabytes are decimal here: 1,500,000 bytes read "1.5 MB".
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

}  // namespace

void ConsoleHost::DrawProgress(bool force) {
  if (!terminal_ || state_ == nullptr || !state_->OperationActive) return;
  // A short run shows no progress; a long one redraws four times a second at the most.
  constexpr auto kFirstAfter = std::chrono::milliseconds(500);
  constexpr auto kBetween = std::chrono::milliseconds(250);
  const auto now = Now();
  // The first call starts the clock and draws nothing. With a change every 100 ms from time 0, the
  // line is drawn at 500 ms, then at 800 and 1100, the first changes at least 250 ms after the
  // last drawing.
  if (!seen_) {
    seen_ = true;
    firstSeen_ = now;
    drawnAt_ = now - kBetween;
  }
  if (now - firstSeen_ < kFirstAfter) return;
  if (!force && now - drawnAt_ < kBetween) return;
  drawnAt_ = now;
  const engine::RunCounters& c = *counters_;
  const double seconds = std::chrono::duration<double>(now - firstSeen_).count();
  const std::int64_t checked = c.TotalFilesCheckedValue;
  char line[256];
  // snprintf cuts the text at 255 characters, so large counts shorten the line and cannot overrun
  // the buffer.
  std::snprintf(line, sizeof line, "folder %d of %lld, %lld files checked, %lld added, %lld updated, %s copied, %s/s",
                state_->Progress.FolderGauge, static_cast<long long>(state_->Progress.FolderGaugeMax),
                static_cast<long long>(checked), static_cast<long long>(c.TotFilesAdded),
                static_cast<long long>(c.TotFilesUpdated), Megabytes(c.BytesCopied).c_str(),
                Megabytes(seconds > 0 ? static_cast<std::int64_t>(static_cast<double>(c.BytesCopied) / seconds) : 0)
                    .c_str());
  // The carriage return and erase code clear the old line first, so a shorter text leaves no
  // remains of a longer one.
  std::fprintf(stderr, "\r\033[K%s", line);
  std::fflush(stderr);
  progressOpen_ = true;
  statusOpen_ = true;
}

// The text is written even when standard error is no terminal, and the unattended answer is
// returned without waiting.
int ConsoleHost::ShowMessage(const std::string& text, BoxKind, Buttons, int unattended) {
  EndStatusLine();
  std::fprintf(stderr, "%s\n", ConsoleText(text).c_str());
  return unattended;
}

void ConsoleHost::ShowStatus(const std::string& text) {
  if (!terminal_) return;
  // Once the progress line shows, it stays the one line; the texts would only flicker over it.
  if (progressOpen_) return;
  std::fprintf(stderr, "\r\033[K%s", text.c_str());
  std::fflush(stderr);
  statusOpen_ = true;
}

DeletionWarningResult ConsoleHost::ShowDeletionWarning(int count, int seconds, bool) {
  EndStatusLine();
  for (int left = seconds; left >= 1; --left) {
    if (platform::StopSignalled()) {
      std::fputs("Deletion cancelled.\n", stderr);
      return DeletionWarningResult::Cancel;
    }
    std::fprintf(stderr, "%d UnMatched file(s) and/or folder(s) in target will be deleted in %d seconds!\n", count,
                 left);
    // Ten pauses of 100 ms make one second; a signal ends them early, and the next round then
    // reports the cancellation.
    for (int step = 0; step < 10 && !platform::StopSignalled(); ++step) Sleep(100);
  }
  // A signal during the last second has no further round to catch it, so it is checked once more
  // before deletion may go on.
  if (platform::StopSignalled()) return DeletionWarningResult::Cancel;
  return DeletionWarningResult::Continue;
}

// Answers OK without printing anything and leaves the caller's delay unchanged.
int ConsoleHost::ShowReplicateNotice(int&) { return engine::kMrOk; }

}  // namespace halvoren::console
