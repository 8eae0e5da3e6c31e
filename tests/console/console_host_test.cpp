#include <gtest/gtest.h>

#include <csignal>

#include "console/console_host.h"
#include "platform/stop_signal.h"

namespace halvoren::engine {
namespace {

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
  ConsoleHost host;
  int presses = 0;
  host.StopPressed = [&] { ++presses; };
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
  ConsoleHost host;
  int sleeps = 0;
  host.Sleep = [&](int) { ++sleeps; };
  EXPECT_EQ(host.ShowDeletionWarning(3, 2, false), DeletionWarningResult::Continue);
  EXPECT_EQ(sleeps, 20);
  platform::InstallStopSignalHandlers();
  host.Sleep = [&](int) { std::raise(SIGTERM); };
  EXPECT_EQ(host.ShowDeletionWarning(3, 5, false), DeletionWarningResult::Cancel);
  platform::ClearStopSignal();
}

}  // namespace
}  // namespace halvoren::engine
