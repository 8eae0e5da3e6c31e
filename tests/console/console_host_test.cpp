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
  EXPECT_EQ(sleeps, 20);
  platform::InstallStopSignalHandlers();
  host.Pause = [] { std::raise(SIGTERM); };
  EXPECT_EQ(host.ShowDeletionWarning(3, 5, false), DeletionWarningResult::Cancel);
  platform::ClearStopSignal();
}

}  // namespace
}  // namespace halvoren::engine
