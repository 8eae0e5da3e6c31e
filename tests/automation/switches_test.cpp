#include "automation/switches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "automation/countdown.h"
#include "automation/schedule.h"
#include "automation_fixture.h"

namespace halvoren::automation {
namespace {

const std::string kLongName = std::string(60, 'N') + ".CFG";

struct ApplyCase {
  std::string Argument;
  std::string Loaded;  // the configuration file loaded, "" for none
  std::int64_t IntervalMinutes;
  bool RunSyncSched;
  std::string MinutesField;
  std::string Failure;
  int RangeMessages;
};

void PrintTo(const ApplyCase& c, std::ostream* out) { *out << "'" << c.Argument << "'"; }

class ApplySwitchTest : public AutomationFixture, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplySwitchTest, LoadsConfigurationOrArmsSchedule) {
  const ApplyCase& c = GetParam();
  const SwitchResult result = ApplySwitch(Automation, c.Argument);

  EXPECT_EQ(result.Failure, c.Failure);
  EXPECT_EQ(Loaded, c.Loaded.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Loaded});
  EXPECT_EQ(Automation.Timers.Interval(TimerId::Schedule), c.IntervalMinutes * 60000);
  EXPECT_EQ(Automation.Schedule.ScheduleRemaining, c.IntervalMinutes * 60000);
  EXPECT_EQ(Automation.Timers.Started(TimerId::Schedule), c.IntervalMinutes > 0);
  EXPECT_EQ(Automation.Schedule.RunSyncSched, c.RunSyncSched);
  EXPECT_EQ(Automation.Schedule.RunSyncEveryMin, c.MinutesField);
  EXPECT_EQ(static_cast<int>(Host.Boxes.size()), c.RangeMessages);
  for (const auto& box : Host.Boxes) EXPECT_EQ(box.Text, kRangeMessage);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ApplySwitchTest,
    ::testing::Values(
        // "C": the file after the first colon; a bare name comes from the program folder.
        ApplyCase{"-C:NIGHT.CFG", "/opt/hv/NIGHT.CFG", 0, false, "0", "", 0},
        ApplyCase{"-C:/etc/x/NIGHT.CFG", "/etc/x/NIGHT.CFG", 0, false, "0", "", 0},
        // The switch letter is matched in any case; the file name keeps its own.
        ApplyCase{"c:night.cfg", "/opt/hv/night.cfg", 0, false, "0", "", 0},
        // Never cut, whether the program folder is put in front or a path is given.
        ApplyCase{"-C:" + kLongName, "/opt/hv/" + kLongName, 0, false, "0", "", 0},
        ApplyCase{"-C:/cfg/" + kLongName, "/cfg/" + kLongName, 0, false, "0", "", 0},
        ApplyCase{"-C:AB", "", 0, false, "0", "", 0},
        ApplyCase{"-CNIGHT.CFG", "", 0, false, "0", "", 0},
        // "S": the characters after the first that are no letters are the minutes.
        ApplyCase{"-S30", "", 30, true, "30", "", 0},
        ApplyCase{"s90", "", 90, true, "90", "", 0},
        ApplyCase{"-SAB12", "", 12, true, "12", "", 0},
        ApplyCase{"-S32767", "", 32767, true, "32767", "", 0},
        // Out of range: the box handler shows the range message and unchecks; nothing armed.
        ApplyCase{"-S0", "", 0, false, "0", "", 1},
        ApplyCase{"-S32768", "", 0, false, "0", "", 1},
        ApplyCase{"S-5", "", 0, false, "0", "", 1},
        // No number: the range message, then the failure; the box stays checked, unarmed.
        ApplyCase{"-S1.5", "", 0, true, "0", "'1.5' is not a valid integer value", 1},
        ApplyCase{"-S", "", 0, true, "0", "'' is not a valid integer value", 1},
        // Other letters, or a second dash, have no effect.
        ApplyCase{"-D30", "", 0, false, "0", "", 0}, ApplyCase{"X30", "", 0, false, "0", "", 0},
        ApplyCase{"--S30", "", 0, false, "0", "", 0}, ApplyCase{"", "", 0, false, "0", "", 0}));

TEST(WholeNumberValueTest, ReadsWhatTheRuntimeLibraryReads) {
  const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
      {"30", 30},         {" 30", 30},  {"-5", -5},       {"+7", 7},           {"$1F", 31},
      {"-$10", -16},      {"$FFFFFFFF", -1}, {"2147483647", 2147483647}, {"", std::nullopt},
      {"1.5", std::nullopt}, {"30 ", std::nullopt}, {"2147483648", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(WholeNumberValue(text), value) << "'" << text << "'";
}

class RecordingNotice final : public CountdownNotice {
 public:
  CountdownAnswer Show(const std::string& firstLine, int seconds, int placement) override {
    Shown.push_back(firstLine + " " + std::to_string(seconds) + " at " + std::to_string(placement));
    return Answer;
  }
  CountdownAnswer Answer = CountdownAnswer::Go;
  std::vector<std::string> Shown;
};

struct DelayCase {
  std::string Argument;
  int Seconds;  // the count shown, 0 for no notice
  std::string Failure;
};

TEST(DelayCountdownTest, CountsTheSecondsOfADForm) {
  const DelayCase cases[] = {
      {"-D30", 30, ""},  {"D30", 30, ""},
      // -D1200 reaches the countdown cut to five characters.
      {"-D120", 120, ""}, {"-d5", 5, ""}, {"-D123456", 12345, ""},
      {"-D0", 0, ""},    {"-D-5", 0, ""}, {"", 0, ""}, {"X", 0, ""}, {"/mnt/", 0, ""},
      {"-D", 0, "'' is not a valid integer value"},
      {"-DAB", 0, "'' is not a valid integer value"},
      {"-D1.5", 0, "'1.5' is not a valid integer value"},
  };
  for (const DelayCase& c : cases) {
    RecordingNotice notice;
    const DelayResult result = DelayCountdown(c.Argument, 1, notice);
    EXPECT_EQ(result.Failure, c.Failure) << c.Argument;
    EXPECT_EQ(result.Answer, CountdownAnswer::Go) << c.Argument;
    const std::vector<std::string> expected =
        c.Seconds > 0 ? std::vector<std::string>{"Automatic batch operation will " + std::to_string(c.Seconds) + " at 1"}
                      : std::vector<std::string>{};
    EXPECT_EQ(notice.Shown, expected) << c.Argument;
  }
}

TEST(DelayCountdownTest, AnswersWhatTheNoticeAnswers) {
  for (CountdownAnswer answer : {CountdownAnswer::Go, CountdownAnswer::Stop, CountdownAnswer::Exit}) {
    RecordingNotice notice;
    notice.Answer = answer;
    EXPECT_EQ(DelayCountdown("-D10", 0, notice).Answer, answer);
  }
}

TEST(DelayCountdownTest, NoticeSitsBottomRightOrCentredOverTheMainWindow) {
  const ScreenRect screen{0, 0, 1920, 1080};
  const ScreenRect rect = CountdownNoticeRect(1, 300, 200, screen, {});
  EXPECT_EQ(rect.Left, 1620);
  EXPECT_EQ(rect.Top, 850);
  // Over a parked window (screen width + 500), off the screen with it.
  const ScreenRect centred = CountdownNoticeRect(0, 301, 201, screen, {2420, 100, 601, 401});
  EXPECT_EQ(centred.Left, 2420 + 300 - 150);
  EXPECT_EQ(centred.Top, 100 + 200 - 100);
}

}  // namespace
}  // namespace halvoren::automation
