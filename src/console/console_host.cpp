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
    stopDelivered_ = true;
    StopPressed();
  }
}

bool ConsoleHost::UrgentEventPending() const { return platform::StopSignalled() && !stopDelivered_; }

void ConsoleHost::EndStatusLine() {
  if (statusOpen_) {
    std::fputs("\n", stderr);
    statusOpen_ = false;
  }
}

int ConsoleHost::ShowMessage(const std::string& text, BoxKind, Buttons, int unattended) {
  EndStatusLine();
  std::fprintf(stderr, "%s\n", ConsoleText(text).c_str());
  return unattended;
}

void ConsoleHost::ShowStatus(const std::string& text) {
  if (!terminal_) return;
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
    for (int step = 0; step < 10 && !platform::StopSignalled(); ++step) Sleep(100);
  }
  if (platform::StopSignalled()) return DeletionWarningResult::Cancel;
  return DeletionWarningResult::Continue;
}

int ConsoleHost::ShowReplicateNotice(int&) { return engine::kMrOk; }

}  // namespace halvoren::console
