/*
 * Checks how the console stands in for windows: boxes answer themselves, a process signal becomes
 * a press of Stop, and a progress line goes to standard error only when that is a terminal. The
 * first tests replace the host's pauses, the progress tests its clock, so the timing does not
 * depend on the machine. The stop flag belongs to the process and not to one host, so the signal
 * tests clear it before and after use.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "console/console_host.h"
#include "platform/stop_signal.h"

namespace halvoren::engine {
namespace {

using console::ConsoleHost;

// The host with its presses of Stop counted and its pauses scripted.
class ScriptedConsoleHost final : public ConsoleHost {
 public:
  int Presses = 0;
  std::function<void()> Pause = [] {};

 protected:
  void StopPressed() override { ++Presses; }
  void Sleep(int) override { Pause(); }
};

TEST(ConsoleHostTest, BoxesTakeTheUnattendedAnswer) {
  ConsoleHost host;
  EXPECT_EQ(host.ShowMessage("question", BoxKind::Information, Buttons::YesNo, kMrYes), kMrYes);
  EXPECT_EQ(host.ShowMessage("error", BoxKind::Information, Buttons::AbortIgnore, kMrIgnore), kMrIgnore);
  int delay = 10;
  EXPECT_EQ(host.ShowReplicateNotice(delay), kMrOk);
  EXPECT_EQ(delay, 10);
}

TEST(ConsoleHostTest, SignalBecomesOneStopPress) {
  platform::InstallStopSignalHandlers();
  platform::ClearStopSignal();
  ScriptedConsoleHost host;
  const int& presses = host.Presses;
  host.ProcessEvents();
  EXPECT_EQ(presses, 0);
  std::raise(SIGINT);
  EXPECT_TRUE(platform::StopSignalled());
  // The first call turns the pending signal into a press; the second must not count the same
  // signal again.
  host.ProcessEvents();
  host.ProcessEvents();
  EXPECT_EQ(presses, 1);
  platform::ClearStopSignal();
}

TEST(ConsoleHostTest, DeletionCountdownGoesOnOrCancelsOnSignal) {
  platform::ClearStopSignal();
  ScriptedConsoleHost host;
  int sleeps = 0;
  host.Pause = [&] { ++sleeps; };
  EXPECT_EQ(host.ShowDeletionWarning(3, 2, false), DeletionWarningResult::Continue);
  // The 2 passed above gives 20 pauses, ten for each second.
  EXPECT_EQ(sleeps, 20);
  platform::InstallStopSignalHandlers();
  // Raised from inside a pause, so the countdown meets the signal while it waits. The handlers
  // must be installed by now, since SIGTERM would otherwise end the test process.
  host.Pause = [] { std::raise(SIGTERM); };
  EXPECT_EQ(host.ShowDeletionWarning(3, 5, false), DeletionWarningResult::Cancel);
  platform::ClearStopSignal();
}

}  // namespace
}  // namespace halvoren::engine

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace halvoren::engine {
namespace {

// Standard error sent elsewhere for the life of the object (and put back after).
class RedirectedStandardError {
 public:
  // The old descriptor is duplicated before dup2 replaces it, and the flush sends text still
  // buffered to the old place.
  explicit RedirectedStandardError(int fd) : saved_(dup(2)) {
    std::fflush(stderr);
    dup2(fd, 2);
  }
  ~RedirectedStandardError() {
    // Flushed while descriptor 2 still leads to the other place, or the last text would turn up on
    // the real standard error.
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }
  RedirectedStandardError(const RedirectedStandardError&) = delete;
  RedirectedStandardError& operator=(const RedirectedStandardError&) = delete;

 private:
  int saved_;
};

class ClockedConsoleHost final : public ConsoleHost {
 public:
  std::chrono::steady_clock::time_point At{};

 protected:
  std::chrono::steady_clock::time_point Now() const override { return At; }
};

// Needs a non-blocking descriptor: read then fails once nothing is waiting and ends the loop,
// where a blocking one would hang.
std::string Drain(int fd) {
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

struct ProgressRun {
  RunState State;
  RunCounters Counters;
  ProgressRun() {
    State.OperationActive = true;
    State.Progress.FolderGauge = 3;
    State.Progress.FolderGaugeMax = 10;
    Counters.TotalFilesCheckedValue = 42;
    Counters.TotFilesAdded = 7;
    Counters.BytesCopied = 3'000'000;
  }
};

TEST(ConsoleProgressTest, ALongRunRewritesOneLineOnATerminalAndClearsItAtTheEnd) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string first;
  std::string early;
  std::string soon;
  std::string later;
  std::string end;
  {
    const RedirectedStandardError onTerminal(slave);
    ClockedConsoleHost host;
    ProgressRun run;
    host.ShowProgressOf(run.State, run.Counters);
    using std::chrono::milliseconds;
    host.NotifyChanged(Changed::Counters);
    early = Drain(master);
    // The speed follows from this step: 3,000,000 bytes in 0.6 s are the 5.0 MB/s expected below.
    host.At += milliseconds(600);
    host.NotifyChanged(Changed::Counters);
    first = Drain(master);
    // Only 100 ms after the last drawing, so the new count 43 has to wait. The next step makes it
    // 400 ms, and the line is drawn again.
    host.At += milliseconds(100);
    run.Counters.TotalFilesCheckedValue = 43;
    host.NotifyChanged(Changed::Gauges);
    soon = Drain(master);
    host.At += milliseconds(300);
    host.NotifyChanged(Changed::Counters);
    later = Drain(master);
    host.ShowStatus("Synchronizing folder: X");
    host.EndStatusLine();
    end = Drain(master);
  }
  close(slave);
  close(master);
  EXPECT_EQ(early, "") << "a short run shows no progress";
  EXPECT_EQ(first.rfind("\r\033[K", 0), 0u) << "the line is rewritten in place";
  EXPECT_NE(first.find("folder 3 of 10, 42 files checked, 7 added, 0 updated, 3.0 MB copied, 5.0 MB/s"),
            std::string::npos)
      << first;
  EXPECT_EQ(first.find('\n'), std::string::npos);
  EXPECT_EQ(soon, "") << "no redraw within a quarter of a second";
  EXPECT_NE(later.find("43 files checked"), std::string::npos) << later;
  EXPECT_EQ(end, "\r\033[K") << "status texts leave the progress line alone; it is cleared before the summary";
}

TEST(ConsoleProgressTest, NothingOfItGoesToAFile) {
  char name[] = "/tmp/halvoren-progress-XXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  {
    const RedirectedStandardError toFile(file);
    ClockedConsoleHost host;
    ProgressRun run;
    host.ShowProgressOf(run.State, run.Counters);
    for (int i = 0; i < 10; ++i) {
      // Ten steps make 4 s, far beyond the 600 ms that brought the line up on the terminal, so the
      // file stays empty because of what it is and not for lack of time.
      host.At += std::chrono::milliseconds(400);
      host.NotifyChanged(Changed::Counters);
    }
    host.EndStatusLine();
  }
  EXPECT_EQ(lseek(file, 0, SEEK_END), 0);
  close(file);
  unlink(name);
}

}  // namespace
}  // namespace halvoren::engine
