#include "automation/monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "automation/schedule.h"
#include "automation_fixture.h"
#include "engine/stop_and_errors.h"
#include "reporting/report_lists.h"

namespace halvoren::automation {
namespace {

using namespace std::chrono_literals;

// Generous: real inotify events on a loaded machine.
constexpr auto kEventTimeout = 5s;

// Polls every 10 ms on the calling thread. The condition is tested before the deadline, so one
// that becomes true during the last sleep still counts, and one that already holds returns without
// sleeping.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = kEventTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Creates the file if it is missing and otherwise appends. The stream closes on return, so the
// whole text has been handed to the system before the caller starts waiting for its event.
void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

// Rows 0 to 999 are accepted, -1 and 1000 refused, and a row already queued is refused by both
// entry points. They differ only for the running row: OfferChange(7) fails while 7 runs, Append(7)
// succeeds.
TEST(ChangeQueueTest, EachRowOnceInOrderSeenAndNeverTheRunningRow) {
  ChangeQueue queue;
  EXPECT_TRUE(queue.Append(3));
  EXPECT_TRUE(queue.OfferChange(0));
  EXPECT_FALSE(queue.Append(3));
  EXPECT_FALSE(queue.OfferChange(0));
  EXPECT_FALSE(queue.Append(1000));
  EXPECT_FALSE(queue.Append(-1));
  EXPECT_TRUE(queue.Append(999));
  queue.SetRunningRow(7);
  EXPECT_FALSE(queue.OfferChange(7));
  EXPECT_TRUE(queue.Append(7));  // the schedule queues regardless of the running row
  EXPECT_EQ(queue.Texts(), (std::vector<std::string>{"3", "0", "999", "7"}));
  EXPECT_EQ(queue.PopFront(), 3);
  EXPECT_TRUE(queue.Remove(999));
  EXPECT_FALSE(queue.Remove(999));
  EXPECT_EQ(queue.Rows(), (std::vector<int>{0, 7}));
  queue.Clear();
  EXPECT_EQ(queue.PopFront(), std::nullopt);
}

// Eight threads offer the same 100 rows, so 800 offers must leave 100 entries. This holds only if
// the check for a duplicate and the insertion happen as one step.
TEST(ChangeQueueTest, RowsOfferedFromManyThreadsAreQueuedOnce) {
  ChangeQueue queue;
  std::vector<std::jthread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&queue] {
      for (int row = 0; row < 100; ++row) (void)queue.OfferChange(row);
    });
  }
  // Destroying a jthread joins it, so every offer has finished before the rows are read. The order
  // depends on how the threads interleaved, hence the sort below.
  threads.clear();
  std::vector<int> rows = queue.Rows();
  std::sort(rows.begin(), rows.end());
  ASSERT_EQ(rows.size(), 100u);
  for (int row = 0; row < 100; ++row) EXPECT_EQ(rows[static_cast<std::size_t>(row)], row);
}

// One call of RunRealTimeSync: the state before it, then what it must leave behind.
struct RunnerCase {
  const char* Name;
  std::vector<std::string> Batch;  // sources of the batch rows; empty: no batch list
  bool Monitor;
  bool Schedule;
  bool SameFolders;
  bool RunActive;
  // Appended in this order before the call, so the first entry is the one the call takes.
  std::vector<int> Queued;
  std::vector<int> Runs;
  // Rows still queued after the call.
  std::vector<int> Left;
  // Batch rows selected by the call, which can include a row that was not run.
  std::vector<int> Selected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes of the struct.
void PrintTo(const RunnerCase& c, std::ostream* out) { *out << c.Name; }

class RunRealTimeSyncTest : public AutomationFixture, public ::testing::WithParamInterface<RunnerCase> {};

// Each case calls the runner once and compares the recorded runs, the rest of the queue and the
// selection.
TEST_P(RunRealTimeSyncTest, RunsTheFirstQueuedRow) {
  const RunnerCase& c = GetParam();
  if (!c.Batch.empty()) UseBatch(c.Batch);
  const std::vector<int>& initiated = Batch.Initiated;
  Automation.MonitorSourceDriveCheck = c.Monitor;
  Automation.Schedule.RunSyncSched = c.Schedule;
  Sync.SourcePanel.Folder = "/data/src";
  Sync.TargetPanel.Folder = c.SameFolders ? "/data/src" : "/data/dst";
  Sync.State.RunActive = c.RunActive;
  // Set beforehand so that the check after the call can show that a run switches it off.
  Sync.Options.RunBatchList = true;
  for (int row : c.Queued) (void)Automation.Queue.Append(row);

  RunRealTimeSync(Automation);

  EXPECT_EQ(Runs, c.Runs);
  EXPECT_EQ(Automation.Queue.Rows(), c.Left);
  EXPECT_EQ(Selected, c.Selected);
  if (!c.Batch.empty() && !c.Runs.empty()) {
    EXPECT_EQ(initiated, c.Runs);
  }
  if (!c.Runs.empty()) {
    EXPECT_FALSE(Sync.Options.RunBatchList);
  }
  // Must hold on every path, also when nothing ran. A running row left set would make OfferChange
  // go on refusing that row's changes.
  EXPECT_EQ(Automation.Queue.RunningRow(), -1);
  EXPECT_FALSE(Automation.RealTimeBusy);
}

// With rows 2 and 3 queued, one call runs 2 and leaves 3 for the next. A row without a source is
// selected and dropped, an active run leaves the queue untouched, and with both switches off the
// queue is emptied unrun. The schedule, unlike the monitor alone, also runs a pair whose two
// folders are equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunRealTimeSyncTest,
    ::testing::Values(
        RunnerCase{"PanelPair", {}, true, false, false, false, {0}, {0}, {}, {}},
        RunnerCase{"OneRowPerTick", {"/s/1", "/s/2", "/s/3"}, true, false, false, false, {2, 3}, {2}, {3}, {2}},
        RunnerCase{"RowWithoutSourceIsNotRun", {"/s/1", ""}, true, false, false, false, {2}, {}, {}, {2}},
        RunnerCase{"WhileARunIsActive", {}, true, false, false, true, {0}, {}, {0}, {}},
        RunnerCase{"NoSwitchOnEmptiesTheQueue", {}, false, false, false, false, {0, 4}, {}, {}, {}},
        // The monitor alone over a source that is its own target: the entry goes, nothing runs.
        RunnerCase{"SameFolderMonitorOnly", {"/s/1", "/s/2"}, true, false, true, false, {2, 1}, {}, {1}, {1}},
        RunnerCase{"SameFolderScheduled", {}, false, true, true, false, {0}, {0}, {}, {}}),
    [](const ::testing::TestParamInfo<RunnerCase>& param) { return std::string(param.param.Name); });

using QueueRunnerTest = AutomationFixture;

// The queue starts as 1, 2. Row 1 is taken and queued again behind 2 during its run, yet it runs a
// second time within the same call, and only 2 is left.
TEST_F(QueueRunnerTest, RowQueuedAgainDuringItsOwnRunRunsAgainAtOnce) {
  UseBatch({"/s/1", "/s/2"});
  Automation.MonitorSourceDriveCheck = true;
  Sync.SourcePanel.Folder = "/s/1";
  // Differs from the source because the monitor alone drops an entry whose two folders are the
  // same.
  Sync.TargetPanel.Folder = "/t/1";
  (void)Automation.Queue.Append(1);
  (void)Automation.Queue.Append(2);
  Scripted.OnRunSync = [&] {
    Runs.push_back(Automation.Queue.RunningRow());
    // Only the first run queues the row again, so the second one ends the repetition.
    if (Runs.size() == 1) (void)Automation.Queue.Append(1);
  };
  RunRealTimeSync(Automation);
  EXPECT_EQ(Runs, (std::vector<int>{1, 1}));
  EXPECT_EQ(Automation.Queue.Rows(), std::vector<int>{2});
}

TEST(WatchTimingTest, DefaultsAreTheProgramsOwnTiming) {
  const WatchTiming timing;
  EXPECT_EQ(timing.Wait, 600ms);
  EXPECT_EQ(timing.Retry, 2000ms);
  const struct {
    std::uint16_t Row;
    std::chrono::milliseconds Settle;
  } cases[] = {{0, 400ms}, {1, 800ms}, {9, 4000ms}, {999, 400000ms}, {65535, 26214400ms}};
  // Settling lasts (row + 1) times the step of 400 ms: row 9 gives 10 * 400 = 4000 ms. Row 65535
  // gives 65536 * 400 = 26214400 ms, so adding one must not wrap around in 16 bits.
  for (const auto& c : cases) EXPECT_EQ(timing.SettleTime(c.Row), c.Settle) << "row " << c.Row;
}

// Short waits and settling, so that the threads answer within milliseconds; a test that
// depends on the length of the settling sets its own.
constexpr WatchTiming kQuickTiming{.SettleStep = 10ms, .Wait = 20ms, .Retry = 50ms};

class MonitorTest : public AutomationFixture {
 protected:
  // The target lies outside the watched folders and differs from each source, so the equal-folder
  // rule does not drop the queued rows. The timing is set before a test switches the monitor on.
  MonitorTest() {
    Sync.TargetPanel.Folder = "/data/target";
    Sync.Options.IncludeSubFolderOption = true;
    Automation.Watch.SetTiming(kQuickTiming);
  }

  std::string Folder(const std::string& name) {
    Home.AddFolder(name);
    return Home.Path(name);
  }

  // Waits until every watching thread has settled and then heard nothing for a whole wait:
  // each change made before the call has been taken and offered.
  bool WaitQuiet() {
    // Each thread has its own count of quiet waits, and all of them must rise above this snapshot:
    // from 4, 7 the counts 5, 7 are not enough, while 5, 8 are.
    const std::vector<std::uint64_t> before = Automation.Watch.QuietWaits();
    return WaitFor([&] {
      const std::vector<std::uint64_t> now = Automation.Watch.QuietWaits();
      // If a watch starts or ends meanwhile, the counts can't be paired with the snapshot, so the
      // wait goes on and fails at the timeout unless the number of threads matches again.
      if (now.size() != before.size()) return false;
      for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] <= before[i]) return false;
      }
      return true;
    });
  }
};

// Ten writes to one file may raise many events, but row 0 is refused while it is queued, so a
// single entry remains.
TEST_F(MonitorTest, BurstOfWritesQueuesThePanelPairOnce) {
  const std::string source = Folder("src");
  Sync.SourcePanel.Folder = source;
  SetMonitor(Automation, true);
  ASSERT_EQ(Automation.Watch.Folders(), std::vector<std::string>{source});
  ASSERT_TRUE(WaitFor([&] { return Automation.Watch.Watching() == 1; }));

  for (int i = 0; i < 10; ++i) Write(source + "/report.txt", "line " + std::to_string(i) + "\n");
  ASSERT_TRUE(WaitFor([&] { return !Automation.Queue.Empty(); }));
  // Past the settling, the rest of the burst has been seen too.
  ASSERT_TRUE(WaitQuiet());
  EXPECT_EQ(Automation.Queue.Texts(), std::vector<std::string>{"0"});

  RunRealTimeSync(Automation);
  EXPECT_EQ(Runs, std::vector<int>{0});
  // The recorded run touches no files, so an entry appearing now could only be a late event of the
  // burst.
  ASSERT_TRUE(WaitQuiet());
  EXPECT_TRUE(Automation.Queue.Empty());
}

// A change made the moment the monitor is switched on is not missed: the folders are watched,
// or reported missing, before the switch returns.
TEST_F(MonitorTest, FoldersAreWatchedWhenTheMonitorIsOn) {
  const std::string source = Folder("src");
  UseBatch({source, Home.Path("missing")});
  // Repeated because a gap between switching on and watching would show only with unlucky timing.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    SetMonitor(Automation, true);
    // Checked without waiting on purpose: the watch must already be in place when SetMonitor
    // returns.
    EXPECT_EQ(Automation.Watch.Watching(), 1u);
    const std::vector<std::string> notices = Automation.Queue.TakeNotices();
    EXPECT_EQ(notices, std::vector<std::string>{kWatchLostMessage + Home.Path("missing")});
    Write(source + "/at-once.txt", "x");
    EXPECT_TRUE(WaitFor([&] { return !Automation.Queue.Empty(); }));
    SetMonitor(Automation, false);
    // The old threads must be gone before the next round, or a late notice of theirs could be
    // counted there. The notices left over are discarded for the same reason.
    ASSERT_TRUE(Automation.Watch.JoinStopped(5s));
    (void)Automation.Queue.TakeNotices();
  }
}

TEST_F(MonitorTest, WatchFollowsTheSourcePanelWithoutABatchList) {
  const std::string first = Folder("first");
  const std::string second = Folder("second");
  // Switched on before the panel had a folder, as a start with a saved monitor does.
  Sync.SourcePanel.Folder.clear();
  // With an empty panel folder there is nothing to watch, yet the monitor stays on and can pick up
  // the folder later.
  SetMonitor(Automation, true);
  EXPECT_TRUE(Automation.Watch.Folders().empty());
  Sync.SourcePanel.Folder = second;
  MonitorFollowSourcePanel(Automation);
  ASSERT_EQ(Automation.Watch.Folders(), std::vector<std::string>{second});
  ASSERT_TRUE(WaitFor([&] { return Automation.Watch.Watching() == 1; }));
  Write(second + "/new.txt", "x");
  ASSERT_TRUE(WaitFor([&] { return !Automation.Queue.Empty(); }));
  EXPECT_EQ(Automation.Queue.Texts(), std::vector<std::string>{"0"});
  // Nothing was reported missing on the way.
  EXPECT_TRUE(Automation.Queue.TakeNotices().empty());

  // With a batch list the rows' sources are watched, whatever the panel shows.
  UseBatch({first});
  // Switched off and on again so that the new batch list replaces the panel folder as the source
  // of the watches.
  SetMonitor(Automation, false);
  SetMonitor(Automation, true);
  Sync.SourcePanel.Folder = second;
  MonitorFollowSourcePanel(Automation);
  EXPECT_EQ(Automation.Watch.Folders(), std::vector<std::string>{first});

  // Off, it starts nothing.
  SetMonitor(Automation, false);
  MonitorFollowSourcePanel(Automation);
  EXPECT_TRUE(Automation.Watch.Folders().empty());
}

// Row n has its source in BatchRows[n - 1], so row 2 is the folder "two" and row 3 is "three".
TEST_F(MonitorTest, ChangeDuringItsOwnRunRunsTheRowOnceMoreAndAnotherRowAfterIt) {
  UseBatch({Folder("one"), Folder("two"), Folder("three")});
  SetMonitor(Automation, true);
  ASSERT_TRUE(WaitFor([&] { return Automation.Watch.Watching() == 3; }));
  // Each watched row is reported, and "Run Batch List" goes off.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Monitoring Source Folder " + BatchRows[0],
                                               "Monitoring Source Folder " + BatchRows[1],
                                               "Monitoring Source Folder " + BatchRows[2]}));
  EXPECT_EQ(Sync.Reports.Page(reporting::kMessages).Size(), 3u);

  (void)Automation.Queue.Append(2);
  Scripted.OnRunSync = [&] {
    Runs.push_back(Automation.Queue.RunningRow());
    // The repeated run writes nothing, otherwise row 2 would keep changing during its own runs.
    if (Runs.size() > 1) return;
    // A file saved into row 2's source while row 2 runs may be missed by this run.
    Write(BatchRows[1] + "/a.txt", "saved during row 2's run");
    Write(BatchRows[2] + "/b.txt", "changed meanwhile");
    // Row 3 is not running, so its change goes into the queue. Row 2's change is refused there and
    // has to be remembered separately. A failed ASSERT in this lambda leaves only the lambda, not
    // the test.
    ASSERT_TRUE(WaitFor([&] { return Automation.Queue.Contains(3); }));
    // Row 2's thread has taken its change too.
    ASSERT_TRUE(WaitQuiet());
  };

  RunRealTimeSync(Automation);
  EXPECT_EQ(Runs, (std::vector<int>{2, 2})) << "the change during its own run runs row 2 again";
  EXPECT_EQ(Automation.Queue.Rows(), std::vector<int>{3});
  RunRealTimeSync(Automation);
  EXPECT_EQ(Runs, (std::vector<int>{2, 2, 3}));
}

TEST_F(MonitorTest, RemovedFolderIsReportedNotRunAndWatchedAgainWhenBack) {
  const std::string source = Folder("src");
  Sync.SourcePanel.Folder = source;
  std::vector<std::string> notices;
  Scripted.OnNotice = [&](const std::string& text) { notices.push_back(text); };
  SetMonitor(Automation, true);
  ASSERT_TRUE(WaitFor([&] { return Automation.Watch.Watching() == 1; }));

  // Gives the watch a change to queue before the folder disappears, so the test also covers an
  // entry whose source is gone.
  Home.AddFile("src/a.txt", "a");
  Home.Remove("src");
  // The loss must be noticed before the tick, or the tick could still run the queued row.
  ASSERT_TRUE(WaitFor([&] { return Automation.Watch.Watching() == 0; }));
  HalfSecondTick(Automation);
  EXPECT_EQ(notices, std::vector<std::string>{kWatchLostMessage + source});
  EXPECT_TRUE(Runs.empty()) << "a folder that is gone is not synchronised";
  EXPECT_TRUE(Automation.Queue.Empty()) << "its queued change went with it";

  Home.AddFolder("src");
  ASSERT_TRUE(WaitFor([&] { return Automation.Watch.Watching() == 1; }, 2 * kEventTimeout));
  // Nothing was written after the folder came back: its return alone queues the row.
  ASSERT_TRUE(WaitFor([&] { return !Automation.Queue.Empty(); }));
  HalfSecondTick(Automation);
  EXPECT_EQ(notices.back(), kWatchBackMessage + source);
  EXPECT_EQ(Runs, std::vector<int>{0}) << "what came back is synchronised";

  // The new watch hears changes again.
  ASSERT_TRUE(WaitQuiet());
  Write(source + "/later.txt", "later");
  ASSERT_TRUE(WaitFor([&] { return !Automation.Queue.Empty(); }));
  HalfSecondTick(Automation);
  EXPECT_EQ(Runs, (std::vector<int>{0, 0}));
}

TEST_F(MonitorTest, SwitchingOffEmptiesQueueAndListAndEndsTheThreads) {
  // A settling far longer than the joins below may take.
  Automation.Watch.SetTiming({.SettleStep = 1s, .Wait = 25ms, .Retry = 50ms});
  // Rows 3 to 8 have no source and are not listed. Row 9 is used because its settling, 10 times
  // the step of one second, outlasts the three seconds allowed for the join.
  UseBatch({Folder("one"), "/missing/folder", "", "", "", "", "", "", Folder("nine")});
  SetMonitor(Automation, true);
  // A folder that cannot be watched stays listed; its thread just ends.
  EXPECT_EQ(Automation.Watch.Folders(), (std::vector<std::string>{BatchRows[0], BatchRows[1], BatchRows[8]}));
  ASSERT_TRUE(WaitFor([&] { return Automation.Watch.Watching() == 2; }));
  // Row 9 goes into its settling sleep of ten seconds, which switching off cuts short.
  Write(BatchRows[8] + "/b.txt", "x");
  ASSERT_TRUE(WaitFor([&] { return Automation.Queue.Contains(9); }));
  (void)Automation.Queue.Append(1);

  SetMonitor(Automation, false);
  EXPECT_TRUE(Automation.Queue.Empty());
  EXPECT_TRUE(Automation.Watch.Folders().empty());
  // Succeeds within three seconds only if the sleep of row 9 is interrupted; waiting for its end
  // would take about ten.
  EXPECT_TRUE(Automation.Watch.JoinStopped(3s));
  EXPECT_EQ(Automation.Watch.Stopping(), 0u);
}

// PollStop reaches the automation through the fixture's AutomationStops registration. After the
// user confirms, the monitor is on again for the same folder, but the row queued before is gone.
TEST_F(MonitorTest, ConfirmedStopRestartsTheMonitorAndEmptiesItsQueue) {
  const std::string source = Folder("src");
  Sync.SourcePanel.Folder = source;
  SetMonitor(Automation, true);
  int slept = 0;
  // Adds up the requested pauses without sleeping, so the total of 1000 ms is checked however it
  // is divided.
  Scripted.OnSleep = [&](int milliseconds) { slept += milliseconds; };
  (void)Automation.Queue.Append(0);
  Sync.State.StopRequest = 1;
  Host.Answers.push_back(engine::kMrYes);

  EXPECT_EQ(engine::PollStop(Sync), 1);

  EXPECT_EQ(slept, 1000);
  EXPECT_TRUE(Automation.MonitorSourceDriveCheck);
  EXPECT_EQ(Automation.Watch.Folders(), std::vector<std::string>{source});
  EXPECT_TRUE(Automation.Queue.Empty());
  EXPECT_TRUE(Automation.Watch.JoinStopped(3s));
}

}  // namespace
}  // namespace halvoren::automation
