/*
 * Checks the timed side of automation: the schedule's minutes field, its countdown in the tray and
 * the timers underneath. A firing of the schedule timer only queues rows; the next half-second
 * tick takes them off and runs them. Everything happens on one thread against a fake clock, so
 * hours pass at once and firing times can be compared exactly. The last two tests use a Scheduler
 * alone, to fix what happens when an action blocks or calls back into the timers.
 */
#include "automation/schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/switches.h"
#include "automation_fixture.h"

namespace halvoren::automation {
namespace {

// In milliseconds, the unit of the fake clock and of the timer intervals.
constexpr std::int64_t kMinute = 60000;

// Above 60 minutes the tip shows rounded hours: 150 minutes are 2.5, which gives 2. From there
// down to just above 60 seconds it shows whole minutes plus one, so 90 seconds give 1 + 1 = 2. At
// 60 seconds and below it shows seconds, and at zero or less just the name. A running
// synchronisation overrides the countdown.
TEST(TrayTipTextTest, CountsDownInHoursMinutesAndSeconds) {
  const struct {
    std::int64_t Remaining;
    bool Running;
    const char* Tip;
  } cases[] = {
      {90 * kMinute, false, "Halvoren (Run in 2 Hrs)"},
      // Halves go to the even number.
      {150 * kMinute, false, "Halvoren (Run in 2 Hrs)"},
      {61 * kMinute, false, "Halvoren (Run in 1 Hrs)"},
      {60 * kMinute, false, "Halvoren (Run in 61 Mins)"},
      {30 * kMinute, false, "Halvoren (Run in 31 Mins)"},
      {90 * 1000, false, "Halvoren (Run in 2 Mins)"},
      {60 * 1000, false, "Halvoren (Run in approx. 60 Secs)"},
      {30 * 1000, false, "Halvoren (Run in approx. 30 Secs)"},
      {500, false, "Halvoren (Run in approx. 0 Secs)"},
      {0, false, "Halvoren"},
      {-500, false, "Halvoren"},
      {30 * kMinute, true, "Halvoren (Running)"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrayTipText(c.Remaining, c.Running), c.Tip) << c.Remaining;
}

class ScheduleTest : public AutomationFixture {
 protected:
  // The field is filled first because checking the box reads and validates it.
  void Arm(const std::string& minutes) {
    Automation.Schedule.RunSyncEveryMin = minutes;
    SetRunSyncSched(Automation, true);
  }
};

TEST_F(ScheduleTest, TrayTipCountsOnlyWithIntervalAndIconAndNotInAutoMode) {
  Automation.Tray.IconOn = true;
  UpdateTrayTip(Automation);
  EXPECT_EQ(Automation.Tray.Tip, "Halvoren");
  EXPECT_EQ(Automation.Schedule.ScheduleRemaining, 0);

  Arm("30");
  UpdateTrayTip(Automation);
  // One update takes off one tick: 1800000 - 500 = 1799500 ms. That is 29 whole minutes, shown as
  // 29 + 1 = 30.
  EXPECT_EQ(Automation.Schedule.ScheduleRemaining, 30 * kMinute - 500);
  EXPECT_EQ(Automation.Tray.Tip, "Halvoren (Run in 30 Mins)");

  // Neither an update without the icon nor one showing the automatic tip may count down, so the
  // remaining time stays at 1799500 ms.
  Automation.Tray.IconOn = false;
  UpdateTrayTip(Automation);
  Automation.Tray.IconOn = true;
  Automation.Tray.Tip = kTrayTipAuto;
  UpdateTrayTip(Automation);
  EXPECT_EQ(Automation.Schedule.ScheduleRemaining, 30 * kMinute - 500);
  EXPECT_EQ(Automation.Tray.Tip, kTrayTipAuto);
}

TEST_F(ScheduleTest, RunsEveryThirtyMinutesOnTheTickAfterTheTimer) {
  std::vector<std::int64_t> runTimes;
  Scripted.OnRunSync = [&] { runTimes.push_back(Time.Now); };
  Automation.Tray.IconOn = true;
  ASSERT_TRUE(ApplySwitch(Automation, "-S30").Ok());

  // The loop moves the fake clock itself. Firings fall at 30, 60 and 90 minutes; the next, at 120,
  // lies beyond the end, so three runs are expected.
  Automation.Timers.RunLoop([&] { return Time.Now >= 95 * kMinute; });

  ASSERT_EQ(runTimes.size(), 3u);
  for (std::size_t i = 0; i < runTimes.size(); ++i) {
    // The first run, i = 0, is due at 1800000 ms. It may start up to one tick later, because the
    // timer only queues the row.
    const std::int64_t due = static_cast<std::int64_t>(i + 1) * 30 * kMinute;
    EXPECT_GE(runTimes[i], due);
    EXPECT_LE(runTimes[i], due + Scheduler::kTickMs);
  }
  // The count started again from the full interval at 90 minutes.
  EXPECT_EQ(Automation.Tray.Tip, "Halvoren (Run in 26 Mins)");
  EXPECT_TRUE(Automation.Queue.Empty());
}

// Starting the timer by hand while the box is unchecked must have no effect. Five minutes leave
// room for several firings of a one-minute interval, and none may lead to a run.
TEST_F(ScheduleTest, NothingRunsWhileTheBoxIsUnchecked) {
  ASSERT_TRUE(ApplySwitch(Automation, "-S1").Ok());
  SetRunSyncSched(Automation, false);
  Automation.Timers.Start(TimerId::Schedule);  // as minimising to the tray does
  Automation.Timers.RunLoop([&] { return Time.Now >= 5 * kMinute; });
  EXPECT_TRUE(Runs.empty());
}

// A number out of range unchecks the box and puts "0" in the field. The quiet level decides only
// whether the message appears, not whether the value is rejected.
TEST_F(ScheduleTest, RangeMessageAndFallbackOfTheMinutesField) {
  const struct {
    std::string Minutes;
    int QuietLevel;
    bool Message;
    bool Checked;
    std::string Field;
    bool FieldEnabled;
    std::int64_t Interval;
  } cases[] = {
      {"15", 0, false, true, "15", false, 15 * kMinute},
      {"0", 0, true, false, "0", true, 0},
      {"40000", 0, true, false, "0", true, 0},
      // The start-up load (level 1) keeps the message away; "Load Settings" (level 2) shows it.
      {"0", 1, false, false, "0", true, 0},
      {"0", 2, true, false, "0", true, 0},
      // No number: the box stays checked, the field disabled, nothing armed.
      {"abc", 0, true, true, "0", false, 0},
  };
  for (const auto& c : cases) {
    AutomationFixture::Host.Boxes.clear();
    // Unchecking and clearing the interval undo the previous case. Otherwise the 15 minutes armed
    // first could still be there where an interval of 0 is expected.
    SetRunSyncSched(Automation, false);
    Automation.Timers.SetInterval(TimerId::Schedule, 0);
    Sync.QuietLevel = c.QuietLevel;
    Arm(c.Minutes);
    Sync.QuietLevel = 0;
    SCOPED_TRACE(c.Minutes + " at level " + std::to_string(c.QuietLevel));
    EXPECT_EQ(Boxes(), c.Message ? std::vector<std::string>{kRangeMessage} : std::vector<std::string>{});
    EXPECT_EQ(Automation.Schedule.RunSyncSched, c.Checked);
    EXPECT_EQ(Automation.Schedule.RunSyncEveryMin, c.Field);
    EXPECT_EQ(Automation.Schedule.RunSyncEveryMinEnabled, c.FieldEnabled);
    EXPECT_EQ(Automation.Timers.Interval(TimerId::Schedule), c.Interval);
  }
}

// Row 3 has no source and is skipped. The second firing adds nothing, since rows 1, 2 and 4 are
// still queued.
TEST_F(ScheduleTest, TimerQueuesEveryBatchRowWithASourceOnce) {
  UseBatch({"/s/1", "/s/2", "", "/s/4"});
  Arm("30");
  SchedRunTimerTimer(Automation);
  SchedRunTimerTimer(Automation);
  EXPECT_EQ(Automation.Queue.Texts(), (std::vector<std::string>{"1", "2", "4"}));
}

// An empty source in row 1 alone decides this: row 2 has one, yet only the panel pair, row 0, is
// queued.
TEST_F(ScheduleTest, TimerQueuesThePanelPairWithoutASourceInRowOne) {
  UseBatch({"", "/s/2"});
  Arm("30");
  SchedRunTimerTimer(Automation);
  EXPECT_EQ(Automation.Queue.Rows(), std::vector<int>{0});
}

// The firing is skipped, not postponed: nothing is queued, and the count goes from 5 ms back to
// the full 1800000 ms.
TEST_F(ScheduleTest, TimerDuringAnOperationOnlyRestartsTheCount) {
  Arm("30");
  Automation.Schedule.ScheduleRemaining = 5;
  Sync.State.OperationActive = true;
  SchedRunTimerTimer(Automation);
  EXPECT_TRUE(Automation.Queue.Empty());
  EXPECT_EQ(Automation.Schedule.ScheduleRemaining, 30 * kMinute);
}

// The box is armed with 30 minutes, but the firing reads "-S5" from the arguments and that value
// wins, in the timer as well as in the field.
TEST_F(ScheduleTest, CommandLineScheduleRearmsWithItsValueAndChecksRunBatchList) {
  UseBatch({"/s/1"});
  Automation.Arguments = CommandLine({"NIGHT.SNC", "AUTORUN", "-S5"});
  Arm("30");
  SchedRunTimerTimer(Automation);
  EXPECT_EQ(Automation.Timers.Interval(TimerId::Schedule), 5 * kMinute);
  EXPECT_EQ(Automation.Schedule.RunSyncEveryMin, "5");
  EXPECT_TRUE(Sync.Options.RunBatchList);
}

TEST_F(ScheduleTest, RunNowQueuesOnlyWhileScheduledAndNoRunIsActive) {
  RunNow1Click(Automation);
  EXPECT_TRUE(Automation.Queue.Empty());

  Arm("30");
  Sync.State.RunActive = true;
  RunNow1Click(Automation);
  EXPECT_TRUE(Automation.Queue.Empty());

  Sync.State.RunActive = false;
  RunNow1Click(Automation);
  EXPECT_EQ(Automation.Queue.Rows(), std::vector<int>{0});
}

// The two boxes exclude each other: checking one unchecks the other and, for the schedule, also
// stops its timer.
TEST_F(ScheduleTest, CheckSourceEveryExcludesTheSchedule) {
  Arm("30");
  Automation.Schedule.PoleSecs = "20";
  SetPoleEvery(Automation, true);
  EXPECT_FALSE(Automation.Schedule.RunSyncSched);
  EXPECT_FALSE(Automation.Timers.Started(TimerId::Schedule));
  EXPECT_FALSE(Automation.Schedule.PoleSecsEnabled);

  // Unchecking it leaves a schedule armed meanwhile alone; arming the schedule unchecks it.
  Arm("30");
  EXPECT_FALSE(Automation.Schedule.PoleEvery);
  SetPoleEvery(Automation, false);
  EXPECT_TRUE(Automation.Timers.Started(TimerId::Schedule));

  // A rejected value must not cost the user the schedule: the range message appears, the box stays
  // unchecked and the schedule remains on.
  Automation.Schedule.PoleSecs = "0";
  SetPoleEvery(Automation, true);
  EXPECT_FALSE(Automation.Schedule.PoleEvery);
  EXPECT_TRUE(Automation.Schedule.RunSyncSched);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kRangeMessage});
}

TEST(SchedulerTest, MissedFiringsAreNotCaughtUp) {
  FakeClock time;
  Scheduler timers(time);
  int ticks = 0;
  timers.SetAction(TimerId::Tick, [&] {
    // The first tick blocks for ten seconds, as a long run does.
    if (++ticks == 1) time.Now += 10000;
  });
  timers.Stop(TimerId::Clock);
  // After the long tick the firings go on in steps of 500 from 10500. The loop ends when the clock
  // reaches 12000, so the tick due at that moment is not counted.
  timers.RunLoop([&] { return time.Now >= 12000; });
  // At 500 (blocking until 10500), 10500, 11000 and 11500, not twenty more.
  EXPECT_EQ(ticks, 4);
}

TEST(SchedulerTest, ActionMayRunTheDueTimersAgain) {
  FakeClock time;
  Scheduler timers(time);
  int ticks = 0;
  int seconds = 0;
  timers.SetAction(TimerId::Clock, [&] { ++seconds; });
  timers.SetAction(TimerId::Tick, [&] {
    ++ticks;
    // An event pump inside a run fires the clock that fell due; the outer round then does not
    // fire it a second time.
    time.Now += 200;
    // Calls back into the scheduler from within an action. The tick must no longer count as due at
    // this point, or it would call itself without end.
    timers.RunDue();
  });
  time.Now = 1000;
  timers.RunDue();
  // One firing each: the inner round neither repeats the tick nor leaves the clock to be fired
  // again by the outer one.
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(seconds, 1);
}

}  // namespace
}  // namespace halvoren::automation
