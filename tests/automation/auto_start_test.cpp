/*
 * Checks the program's start in two stages: the command line becomes a StartPlan, and AutoStart
 * then carries that plan out. Plans are compared as one line of text made by Decisions. For the
 * second stage, scripted window services, a scripted countdown and the fixture's scripted engine
 * push their steps into one shared Trace, so a whole start is compared as an ordered string.
 * Callbacks and answers have to be in place before Start is called, because it goes through the
 * whole start before it returns. The last tests replace single callbacks to sample state in the
 * middle of a run.
 */
#include "automation/auto_start.h"

#include <gtest/gtest.h>

#include "engine/option_entries.h"

#include <functional>
#include <string>
#include <vector>

#include "automation/countdown.h"
#include "automation/monitor.h"
#include "automation/schedule.h"
#include "automation_fixture.h"
#include "engine/stop_and_errors.h"

namespace halvoren::automation {
namespace {

// Stands in for the folder check, so the plan tables need nothing on disk. rfind with position 0
// can match at the beginning alone, which makes this a prefix test: "/data/b" counts as existing,
// "/missing/b" and "data/b" do not.
bool IsDataFolder(const std::string& path) { return path.rfind("/data/", 0) == 0; }

// The decisions of a plan in one line, so a table row reads as the plan it expects.
std::string Decisions(const StartPlan& p) {
  // Parts are appended in a fixed order whatever the order of the arguments, so expected strings
  // must follow the order of the calls below. A flag that is off or a text that is empty leaves no
  // part.
  std::string out;
  auto flag = [&](bool on, const char* name) {
    if (on) out += std::string(name) + " ";
  };
  auto text = [&](const std::string& value, const char* name) {
    if (!value.empty()) out += std::string(name) + "=" + value + " ";
  };
  flag(p.NoArguments, "none");
  flag(p.NothingToStart, "nothing");
  text(p.BatchFile, "batch");
  text(p.SourceFolder, "source");
  text(p.TargetFolder, "target");
  flag(p.Unattended, "unattended");
  flag(p.HiddenStart, "hidden");
  flag(p.PreSync, "presync");
  flag(p.Min, "min");
  flag(p.IgnoreTargetSpace, "ignore");
  flag(p.AlwaysOverWrite, "overwrite");
  flag(p.MonitorAfterRun, "monitor");
  text(p.ConfigArgument, "C");
  text(p.ScheduleArgument, "S");
  text(p.DelayArgument, "D");
  // Parked and tray are worked out by the plan itself and can differ: "-X MIN" gives parked
  // without tray, "AUTORUN -m" gives both.
  flag(p.ParkedFromStart(), "parked");
  flag(p.TrayFromStart(), "tray");
  // Each part ends in a space, so the last one is dropped. A plan with no decisions gives an empty
  // string, on which pop_back would be undefined.
  if (!out.empty()) out.pop_back();
  return out;
}

TEST(StartPlanTest, ReadsArgumentsAndSwitches) {
  // Ends in a space so that further parts can follow it. The row with the two folders alone spells
  // its text out, because Decisions leaves no space at the end.
  const std::string pair = "source=/data/a target=/data/b ";
  const struct {
    std::vector<std::string> Arguments;
    std::string Expected;
  } cases[] = {
      {{}, "none"},
      {{"/data/a", "/data/b"}, "source=/data/a target=/data/b"},
      {{"/data/a", "/data/b", "-a"}, pair + "unattended"},
      {{"/data/a", "/data/b", "-Autorun"}, pair + "unattended"},
      {{"/data/a", "/data/b", "AUTORUN", "-m"}, pair + "unattended min parked tray"},
      // -I sets IgnoreTargetSpace and counts as MIN.
      {{"/data/a", "/data/b", "AUTORUN", "-I"}, pair + "unattended min ignore parked tray"},
      {{"/data/a", "/data/b", "AUTORUN", "-O"}, pair + "unattended overwrite"},
      // D30 counts for both -D and -S.
      {{"/data/a", "/data/b", "AUTORUN", "D30"}, pair + "unattended S=D30 D=D30"},
      // The -D argument is cut to five characters.
      {{"/data/a", "/data/b", "AUTORUN", "-D1200"}, pair + "unattended D=-D120"},
      {{"/data/a", "/data/b", "AUTORUN", "-S30", "-R"}, pair + "unattended monitor S=-S30"},
      {{"/data/a", "/data/b", "AUTORUN", "-C:NIGHT.CFG"}, pair + "unattended C=-C:NIGHT.CFG"},
      {{"/data/a", "/data/b", "-X", "MIN"}, pair + "unattended hidden min parked"},
      // A batch file: a bare name from the program folder, a path as given.
      {{"NIGHT.SNC", "AUTORUN"}, "batch=/opt/hv/NIGHT.SNC unattended"},
      {{"/data/b/night.snc"}, "batch=/data/b/night.snc"},
      // The target needs a '/' and an existing folder too.
      {{"/data/a", "data/b"}, "source=/data/a"},
      {{"/data/a", "/missing/b"}, "source=/data/a"},
      {{"/missing/a", "/data/b"}, "nothing"},
      // Neither batch nor folder: nothing more, unless -X lets the start go on.
      {{"hello", "AUTORUN"}, "nothing unattended"},
      {{"hello", "-X"}, "unattended hidden parked"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decisions(MakeStartPlan(CommandLine(c.Arguments), "/opt/hv/", IsDataFolder)), c.Expected);
}

// Folder, batch and "-C" arguments are names: the switch texts inside them count for nothing.
TEST(StartPlanTest, OperandsCountForNoSwitch) {
  const std::string pair = "source=/data/my-old target=/data/b-s-x-r ";
  const struct {
    std::vector<std::string> Arguments;
    std::string Expected;
  } cases[] = {
      {{"/data/my-old", "/data/b-s-x-r", "AUTORUN"}, pair + "unattended"},
      {{"/data/my-old", "/data/b-s-x-r"}, "source=/data/my-old target=/data/b-s-x-r"},
      {{"/data/my-old", "/data/b-s-x-r", "AUTORUN", "-C:/data/c-s-o-i.cfg"}, pair + "unattended C=-C:/data/c-s-o-i.cfg"},
      {{"/data/night-o-s.snc", "AUTORUN"}, "batch=/data/night-o-s.snc unattended"},
      // The other arguments still match loosely.
      {{"/data/my-old", "/data/b-s-x-r", "-autorun", "-o", "s5"}, pair + "unattended overwrite S=s5 D=s5"},
      // PRESYNC counts as "AUTORUN" does, but "-R" stays the monitor.
      {{"/data/my-old", "/data/b-s-x-r", "PRESYNC"}, pair + "unattended presync"},
      {{"/data/my-old", "/data/b-s-x-r", "-presync", "-R"}, pair + "unattended presync monitor"},
      {{"/data/my-old", "/data/b-s-x-r", "AUTORUN", "-R"}, pair + "unattended monitor"},
  };
  for (const auto& c : cases) {
    CommandLine line(c.Arguments);
    // Has to come before the plan is made, since MakeStartPlan reads the marks from the line.
    // "/data/my-old" contains "-o" and "/data/b-s-x-r" contains "-s", "-x" and "-r", yet the first
    // row expects no overwrite, S=, hidden or monitor.
    MarkOperands(line, IsDataFolder);
    EXPECT_EQ(Decisions(MakeStartPlan(line, "/opt/hv/", IsDataFolder)), c.Expected);
  }
}

// Answers the countdown at once instead of waiting, and records it as seconds@placement, such as
// "Countdown 30@0".
class ScriptedNotice final : public CountdownNotice {
 public:
  explicit ScriptedNotice(std::vector<std::string>& trace) : trace_(trace) {}
  CountdownAnswer Show(const std::string&, int seconds, int placement) override {
    trace_.push_back("Countdown " + std::to_string(seconds) + "@" + std::to_string(placement));
    return Answer;
  }
  CountdownAnswer Answer = CountdownAnswer::Go;

 private:
  // Refers to a trace owned by the test, which must live as long as the notice.
  std::vector<std::string>& trace_;
};

// The window's part of the start, scripted: each step a callback a test may replace.
class ScriptedStart final : public StartServices {
 public:
  // An empty std::function throws std::bad_function_call when called, so each step that a start
  // reaches needs a callback. The AutoStartTest constructor fills them all.
  std::function<void()> OnReadProConfig, OnShowMainWindow, OnPrepareUnattendedWindow, OnParkInTray, OnRestoreWindow,
      OnRefreshPanels;
  std::function<void(const std::string& path)> OnLoadBatchFile;
  std::function<void(const std::string& folder, bool targetPanel)> OnOpenFolder;
  // Not owned; the fixture points it at its own notice.
  CountdownNotice* Notice = nullptr;

  void ReadProConfig() override { OnReadProConfig(); }
  void LoadBatchFile(const std::string& path) override { OnLoadBatchFile(path); }
  void OpenFolder(const std::string& folder, bool targetPanel) override { OnOpenFolder(folder, targetPanel); }
  void ShowMainWindow() override { OnShowMainWindow(); }
  void PrepareUnattendedWindow() override { OnPrepareUnattendedWindow(); }
  void ParkInTray() override { OnParkInTray(); }
  void RestoreWindow() override { OnRestoreWindow(); }
  void RefreshPanels(engine::SyncContext&) override { OnRefreshPanels(); }
  CountdownNotice* Countdown() override { return Notice; }
};

// Turns a start into a list of steps. Services plays the window and Scripted, from the base
// fixture, plays the engine side; both write to Trace, so their steps appear in the order in which
// they really happened.
class AutoStartTest : public AutomationFixture {
 protected:
  AutoStartTest() {
    Services.OnReadProConfig = [this] { Trace.push_back("ProConfig"); };
    Services.OnLoadBatchFile = [this](const std::string& path) {
      // DisplayMessages is read at the moment of the call, so the step tells whether messages were
      // on while the batch loaded, not before or after. The run step below does the same.
      Trace.push_back("Batch " + path + (Sync.Options.DisplayMessages ? " shown" : " silent"));
    };
    Services.OnOpenFolder = [this](const std::string& folder, bool target) {
      Trace.push_back(std::string(target ? "Target " : "Source ") + folder);
      // An empty folder is traced but leaves the panel as it is. The interactive start depends on
      // this, since it opens both panels a second time after Show, with empty names when none were
      // given.
      if (!folder.empty()) (target ? Sync.TargetPanel.Folder : Sync.SourcePanel.Folder) = folder;
    };
    Services.OnShowMainWindow = [this] { Trace.push_back("Show"); };
    Services.OnPrepareUnattendedWindow = [this] { Trace.push_back("Prepare"); };
    Services.OnParkInTray = [this] { Trace.push_back("Tray"); };
    Services.OnRestoreWindow = [this] { Trace.push_back("Restore"); };
    Services.OnRefreshPanels = [this] { Trace.push_back("Refresh"); };
    Services.Notice = &Notice;
    Scripted.OnLoadConfigFile = [this](const std::string& path) { Trace.push_back("Config " + path); };
    Scripted.OnRunSync = [this] {
      Trace.push_back(std::string("Run") + (Sync.Options.DisplayMessages ? " shown" : " silent"));
      // Presses Stop from inside the run, so that AutoStart finds the press when the run returns.
      if (PressStopDuringRun) PressStop(Automation);
    };
  }

  StartResult Start(const std::vector<std::string>& arguments) {
    // The arguments are stored in the context first and the plan is made from that stored line, so
    // AutoStart and its plan see the same command line. Operands are not marked here.
    Automation.Arguments = CommandLine(arguments);
    return AutoStart(Automation, MakeStartPlan(Automation.Arguments, Automation.ProgramFolder, IsDataFolder), Services);
  }

  std::string Steps() const {
    std::string out;
    // The separator goes before every step but the first. An open step with an empty folder ends
    // in a space of its own, which is why the expected texts show two spaces in "Source  | Target
    // | Refresh".
    for (const std::string& step : Trace) out += (out.empty() ? "" : " | ") + step;
    return out;
  }

  // Declared before Notice, whose initializer takes a reference to it; members are built in the
  // order of declaration.
  std::vector<std::string> Trace;
  ScriptedNotice Notice{Trace};
  ScriptedStart Services;
  bool PressStopDuringRun = false;
};

// One start: its arguments, the scripted countdown answer and stop press, then the expected
// ending, steps and message boxes. Answer matters only in rows whose steps contain a countdown.
struct StartCase {
  std::vector<std::string> Arguments;
  CountdownAnswer Answer;
  bool PressStop;
  StartEnding Ending;
  std::string Steps;
  std::vector<std::string> Boxes;
};

// GoogleTest builds a new fixture object for each case, so neither the trace nor changed options
// carry over from one row to the next.
class AutoStartCaseTest : public AutoStartTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(AutoStartCaseTest, StepsAndEnding) {
  const StartCase& c = GetParam();
  // Both scripts are set before Start, which asks the countdown and performs the run before it
  // returns.
  Notice.Answer = c.Answer;
  PressStopDuringRun = c.PressStop;
  const StartResult result = Start(c.Arguments);
  EXPECT_EQ(result.Ending, c.Ending);
  EXPECT_EQ(Steps(), c.Steps);
  EXPECT_EQ(Boxes(), c.Boxes);
}

// The opening steps when both folders are given. An interactive start opens them again after Show,
// so its rows name the folders twice.
const std::string kPair = "ProConfig | Source /data/a | Target /data/b";
constexpr auto kGo = CountdownAnswer::Go;

// With "-D30" the countdown is 30@0, with "MIN -D5" it is 5@1 and the tray step follows it, and
// "-D0" shows none. Stop brings the window back and refreshes the panels without a run; Exit ends
// the start with neither. A stop pressed during the run still refreshes, but nothing is restored.
INSTANTIATE_TEST_SUITE_P(
    Starts, AutoStartCaseTest,
    ::testing::Values(
        StartCase{{}, kGo, false, StartEnding::Interactive, "ProConfig | Show | Source  | Target  | Refresh", {}},
        StartCase{{"/data/a", "/data/b"}, kGo, false, StartEnding::Interactive,
                  kPair + " | Show | Source /data/a | Target /data/b | Refresh", {}},
        // Neither batch nor folder without -X: nothing after the pro settings, not even "Ready".
        StartCase{{"hello", "AUTORUN"}, kGo, false, StartEnding::Interactive, "ProConfig", {}},
        StartCase{{"/data/a", "/data/b", "AUTORUN"}, kGo, false, StartEnding::EndProgram,
                  kPair + " | Prepare | Run silent", {}},
        StartCase{{"/data/a", "/data/b", "AUTORUN", "-D30"}, kGo, false, StartEnding::EndProgram,
                  kPair + " | Prepare | Countdown 30@0 | Run silent", {}},
        StartCase{{"/data/a", "/data/b", "AUTORUN", "MIN", "-D5"}, kGo, false, StartEnding::EndProgram,
                  kPair + " | Prepare | Countdown 5@1 | Tray | Run silent", {}},
        StartCase{{"/data/a", "/data/b", "AUTORUN", "-D0"}, kGo, false, StartEnding::EndProgram,
                  kPair + " | Prepare | Run silent", {}},
        StartCase{{"/data/a", "/data/b", "AUTORUN", "-D30"}, CountdownAnswer::Stop, false,
                  StartEnding::CountdownStopped, kPair + " | Prepare | Countdown 30@0 | Restore | Refresh", {}},
        StartCase{{"/data/a", "/data/b", "AUTORUN", "-D30"}, CountdownAnswer::Exit, false, StartEnding::ExitNow,
                  kPair + " | Prepare | Countdown 30@0", {}},
        StartCase{{"/data/a", "/data/b", "AUTORUN"}, kGo, true, StartEnding::StoppedDuringRun,
                  kPair + " | Prepare | Run silent | Refresh", {}},
        // Batch errors are not shown while the batch loads; -C loads its file before the batch,
        // so that the file's recent batch list cannot take the place of the one named here.
        StartCase{{"NIGHT.SNC", "AUTORUN", "-C:NIGHT.CFG"}, kGo, false, StartEnding::EndProgram,
                  "ProConfig | Config /opt/hv/NIGHT.CFG | Batch /opt/hv/NIGHT.SNC silent | Prepare | Run silent", {}},
        StartCase{{"NIGHT.SNC"}, kGo, false, StartEnding::Interactive,
                  "ProConfig | Batch /opt/hv/NIGHT.SNC silent | Show | Source  | Target  | Refresh", {}},
        // -X goes on without folders; the panels stay where they are.
        StartCase{{"hello", "-X"}, kGo, false, StartEnding::EndProgram,
                  "ProConfig | Source  | Target  | Prepare | Run silent", {}},
        // Seconds that are no number stop the start before the run.
        StartCase{{"/data/a", "/data/b", "AUTORUN", "-DAB"}, kGo, false, StartEnding::Failed, kPair + " | Prepare",
                  {"'' is not a valid integer value"}},
        // Minutes that are no number: the run has taken place, the schedule is not armed.
        StartCase{{"/data/a", "/data/b", "AUTORUN", "-S1.5"}, kGo, false, StartEnding::Failed,
                  kPair + " | Prepare | Run silent", {kRangeMessage, "'1.5' is not a valid integer value"}}));

TEST_F(AutoStartTest, IgnoreAndOverwriteSwitchesWinOverTheConfigurationFile) {
  // Replaces the fixture's callback and clears both options, as a configuration file with them off
  // would. They can be true at the end only if the start applies "-I" and "-O" after loading that
  // file.
  Scripted.OnLoadConfigFile = [this](const std::string&) {
    engine::SetOption(Sync, engine::Option::IgnoreTargetSpace, false);
    engine::SetOption(Sync, engine::Option::AlwaysOverWrite, false);
  };
  (void)Start({"/data/a", "/data/b", "AUTORUN", "-I", "-O", "-C:NIGHT.CFG"});
  EXPECT_TRUE(Sync.Options.IgnoreTargetSpace);
  EXPECT_TRUE(Sync.Options.AlwaysOverWrite);
}

TEST_F(AutoStartTest, BatchLoadsWithMessagesOffAndTheyComeBack) {
  // Without messages on beforehand, the last check could not tell restored from never changed.
  ASSERT_TRUE(Sync.Options.DisplayMessages);
  (void)Start({"NIGHT.SNC"});
  // Step 0 is "ProConfig", so the batch is step 1.
  EXPECT_EQ(Trace[1], "Batch /opt/hv/NIGHT.SNC silent");
  EXPECT_TRUE(Sync.Options.DisplayMessages);
}

TEST_F(AutoStartTest, UnattendedRunDisarmsTheScheduleAndScheduleSwitchArmsItAfterwards) {
  // Arms a 10 minute schedule first, so there is something to disarm. The interval is in
  // milliseconds: 10 * 60000 = 600000.
  Automation.Schedule.RunSyncEveryMin = "10";
  SetRunSyncSched(Automation, true);
  ASSERT_EQ(Automation.Timers.Interval(TimerId::Schedule), 10 * 60000);
  // Starts as true, so the check for false also fails if the run never takes place.
  bool armedDuringRun = true;
  // Takes the place of the fixture's run callback, so this test has no run step in its trace; it
  // samples the schedule flag during the run instead.
  Scripted.OnRunSync = [&] { armedDuringRun = Automation.Schedule.RunSyncSched; };

  const StartResult result = Start({"/data/a", "/data/b", "AUTORUN", "-S30", "-I", "-O"});

  // An armed schedule keeps the program alive, where the same start without "-S30" ends with
  // EndProgram.
  EXPECT_EQ(result.Ending, StartEnding::StayRunning);
  EXPECT_TRUE(result.Ran);
  EXPECT_FALSE(armedDuringRun);
  EXPECT_TRUE(Automation.Schedule.RunSyncSched);
  // The switch's 30 minutes, 1800000 ms, have replaced the 10 minutes set above.
  EXPECT_EQ(Automation.Timers.Interval(TimerId::Schedule), 30 * 60000);
  EXPECT_TRUE(Automation.Timers.Started(TimerId::Schedule));
  EXPECT_TRUE(Sync.Options.IgnoreTargetSpace);
  EXPECT_TRUE(Sync.Options.AlwaysOverWrite);
  // Messages stay off after an unattended run that keeps the program running, unlike the batch
  // load above, which turns them back on.
  EXPECT_FALSE(Sync.Options.DisplayMessages);
}

TEST_F(AutoStartTest, MonitorSwitchWatchesTheSourceAfterTheRun) {
  // The watch gets a folder that really exists in the test's home. "/data/a" on the command line
  // is a mere name that IsDataFolder accepts.
  Home.AddFolder("src");
  const std::string source = Home.Path("src");
  // Ignores the folder it is given and puts the real one in the source panel, so the watch is seen
  // to follow the panel and not the argument.
  Services.OnOpenFolder = [&](const std::string&, bool target) {
    (target ? Sync.TargetPanel.Folder : Sync.SourcePanel.Folder) = target ? "/data/b" : source;
  };
  // Starts as true for the same reason as the schedule flag above: a run that never happens must
  // not pass.
  bool monitorDuringRun = true;
  Scripted.OnRunSync = [&] { monitorDuringRun = Automation.MonitorSourceDriveCheck; };
  // Events may have been processed before this point, so the check compares with this count rather
  // than with zero.
  const int pumpsBefore = Host.ProcessEventsCalls;

  const StartResult result = Start({"/data/a", "/data/b", "AUTORUN", "-R"});

  EXPECT_EQ(result.Ending, StartEnding::StayRunning);
  EXPECT_FALSE(monitorDuringRun);
  EXPECT_TRUE(Automation.MonitorSourceDriveCheck);
  EXPECT_GT(Host.ProcessEventsCalls, pumpsBefore);
  // Exactly one folder is watched: the source, and not the target "/data/b".
  EXPECT_EQ(Automation.Watch.Folders(), std::vector<std::string>{source});
}

TEST_F(AutoStartTest, StopPressCountIsSetBackAfterTheRun) {
  PressStopDuringRun = true;
  EXPECT_EQ(Start({"/data/a", "/data/b", "-a"}).Ending, StartEnding::StoppedDuringRun);
  // The press is kept in two places: the count of presses goes back to 0 for the next run, while
  // the stop request in the engine's state remains 1.
  EXPECT_EQ(Automation.StopPresses, 0);
  EXPECT_EQ(Sync.State.StopRequest, 1);
}

}  // namespace
}  // namespace halvoren::automation
