/*
 * Checks how typed option texts become lists, limits and dates, and how changing one option alters
 * others. The first tests call the parsing and date functions directly on tables of inputs or on a
 * plain SyncOptions. The coupling tests go through SetOption on the fixture's context and then
 * read the resulting Options. There the fixture's Host records notices and hands out prepared
 * answers, which must be queued before the SetOption call that raises the notice. A recording
 * batch counts which changes mark its row.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/date_window.h"
#include "engine/option_entries.h"
#include "engine_fixture.h"
#include "platform/dos_time.h"
#include "support/recording_parts.h"

namespace halvoren::engine {
namespace {

using testing::EngineFixture;

// Entries are split at semicolons and trimmed, and repeats are dropped whatever their case,
// keeping the first spelling: ".bak;.BAK;.Tmp" gives ".bak" and ".Tmp". An empty entry between
// semicolons is kept once, but a blank text gives an empty list.
TEST(ExcludeListTest, SplitsTrimsAndDropsRepeats) {
  struct Case {
    const char* Text;
    std::vector<std::string> Expected;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {".BAK; .TMP;;", {".BAK", ".TMP", ""}},
      {".bak;.BAK;.Tmp", {".bak", ".Tmp"}},
      {"TMP", {"TMP"}},
      {";", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildExcludeList(c.Text), c.Expected) << c.Text;
}

// Whether a limit applies and what it is are separate questions. "0100" has the value 100 but is
// off because of its first digit, while "" and "12x" are on with the value 0.
TEST(SizeLimitTest, FirstDigitZeroMeansNoLimit) {
  struct Case {
    const char* Text;
    bool Active;
    std::int64_t Value;
  } cases[] = {
      {"0", false, 0}, {"0100", false, 100}, {"100", true, 100}, {"12x", true, 0}, {"", true, 0},
      {"5000000000", true, 5000000000LL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SizeLimitActive(c.Text), c.Active) << c.Text;
    EXPECT_EQ(SizeLimitValue(c.Text), c.Value) << c.Text;
  }
}

// Blanks around the number are accepted and a blank text is valid, but signs, units and inner
// spaces are not. The largest accepted value is the top of a signed 64-bit integer; one more is
// refused.
TEST(SizeLimitTest, ValidOnlyAsAWholeNumberOfBytes) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"", true},          {"0", true},          {"0100", true},        {" 512 ", true},
      {"9223372036854775807", true},             {"9223372036854775808", false},
      {"10 MB", false},    {"-5", false},        {"+5", false},         {"1.5", false},
      {"0x10", false},     {"1 000", false},     {"  ", true},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(SizeLimitValid(text), valid) << "'" << text << "'";
}

TEST(TypedDateTest, TwoDigitYearsAndBadDates) {
  // The date sits in the upper 16 bits as years since 1980, month and day: 0 << 9 | 1 << 5 | 1 is
  // 0x21. The lower half, the time, is zero.
  EXPECT_EQ(ParseTypedDate("01/01/80"), 0x00210000u);
  // Two-digit years turn at 80: 80 to 99 fall in the 1900s and lower ones in the 2000s, so 79 is
  // 2079.
  EXPECT_EQ(platform::UnpackDosDateTime(ParseTypedDate("12/31/79")).Year, 2079);
  EXPECT_EQ(platform::UnpackDosDateTime(ParseTypedDate("06/15/99")).Year, 1999);
  EXPECT_EQ(platform::UnpackDosDateTime(ParseTypedDate("06/15/2031")).Year, 2031);
  // Impossible dates and an unfilled input mask give 0, which no real date can equal because
  // months and days count from 1.
  EXPECT_EQ(ParseTypedDate("02/30/24"), 0u);
  EXPECT_EQ(ParseTypedDate("13/01/24"), 0u);
  EXPECT_EQ(ParseTypedDate("  /  /  "), 0u);
  EXPECT_EQ(TypedDateText(ParseTypedDate("03/07/05")), "03/07/05");
}

TEST(DateWindowTest, BoundsFollowTheChoice) {
  SyncOptions options;
  // Two days into a month, so that going back crosses into the month before.
  const std::uint32_t today = platform::PackDosDateTime({2024, 3, 2, 0, 0, 0});
  UpdateDateWindow(options, today);
  EXPECT_EQ(options.DateFromLabel, platform::kDosTimeFloor);
  EXPECT_EQ(options.DateToLabel, today);
  EXPECT_EQ(options.UseFileDatesLabel, "File Dates: 01/01/80 To: 03/02/24") << "midnight bounds show no time";

  options.UseDatesAll = false;
  options.UseDatesNoDays = true;
  // A count of zero days still covers today, so both bounds fall on the same day.
  options.PastDaysCount = "0";
  UpdateDateWindow(options, today);
  EXPECT_EQ(options.DateFromLabel, today);
  EXPECT_EQ(options.DateToLabel, today);

  // The bounds checked next are those left by the call with "0", so this step depends on the one
  // before it.
  options.PastDaysCount = "-4";
  UpdateDateWindow(options, today);
  EXPECT_EQ(options.DateFromLabel, today) << "a negative count keeps the bounds";

  // Back from 2 March 2024: 1 March, 29 February, 28 February. The leap day has to be counted, or
  // the result would be 27 February.
  options.PastDaysCount = "3";
  UpdateDateWindow(options, today);
  EXPECT_EQ(options.DateFromLabel, platform::PackDosDateTime({2024, 2, 28, 0, 0, 0}));
  EXPECT_EQ(options.DateToLabel, today);

  options.UseDatesNoDays = false;
  options.UseDatesFromTo = true;
  options.UseDateFromValue = ParseTypedDate("01/02/03");
  // Zero is also what ParseTypedDate returns for a blank or bad date, so such an upper bound ends
  // at today.
  options.UseDateToValue = 0;
  UpdateDateWindow(options, today);
  EXPECT_EQ(options.DateFromLabel, ParseTypedDate("01/02/03"));
  EXPECT_EQ(options.DateToLabel, today) << "a zero upper bound is today";
  EXPECT_EQ(options.UseFileDatesLabel, "File Dates: 01/02/03 To: " + TypedDateText(today));
}

TEST(DateWindowTest, OnlyWholeDaysCount) {
  std::uint32_t day = ParseTypedDate("05/10/20");
  // Adds 23:59:58 to the day: hours start at bit 11, minutes at bit 5, and 29 is a count of
  // two-second steps. A comparison of whole values would put this time after the upper bound.
  std::uint32_t late = day | (23u << 11) | (59u << 5) | 29u;
  EXPECT_TRUE(InsideDateWindow(late, day, day));
  EXPECT_FALSE(InsideDateWindow(platform::DosAddDays(late, 1), day, day));
  EXPECT_FALSE(InsideDateWindow(platform::DosAddDays(day, -1), day, day));
}

class OptionCouplingTest : public ::testing::Test, public EngineFixture {};

TEST_F(OptionCouplingTest, TwinsShareTheirValue) {
  struct Case {
    Option Twin;
    Option Main;
  } cases[] = {{Option::SyncOptAdd, Option::AddFilesOption},
               {Option::SyncOptUpdate, Option::UpdateFilesOption},
               {Option::SyncOptIncludeSub, Option::IncludeSubFolderOption},
               {Option::SyncOptUseCompression, Option::UseCompression}};
  // Writes through the twin and reads the main option, then the other way round. The two values
  // differ, so an option that never changes cannot pass both checks.
  for (const Case& c : cases) {
    SetOption(Ctx(), c.Twin, false);
    EXPECT_FALSE(BoolOption(Ctx().Options, c.Main)) << OptionName(c.Twin);
    SetOption(Ctx(), c.Main, true);
    EXPECT_TRUE(BoolOption(Ctx().Options, c.Twin)) << OptionName(c.Twin);
  }
}

TEST_F(OptionCouplingTest, ReplicateSwitchesDeleteUnmatchedOnAndOff) {
  SetOption(Ctx(), Option::ReplicateFolders, true);
  // A reference, so the checks after the later SetOption calls see the new values.
  const SyncOptions& o = Ctx().Options;
  EXPECT_TRUE(o.DeleteUnmatched);
  EXPECT_TRUE(o.UseReportForm);
  EXPECT_TRUE(o.ListUnMatchedFiles);
  // Replicating also switches DeleteUnmatched on, yet the user is asked only once.
  EXPECT_EQ(Host.ReplicateNotices, 1);

  SetOption(Ctx(), Option::DeleteUnMatchPriorToSync, true);
  // Both options depend on deleting unmatched files, so switching that off takes them down with
  // it.
  SetOption(Ctx(), Option::DeleteUnmatched, false);
  EXPECT_FALSE(o.ReplicateFolders);
  EXPECT_FALSE(o.DeleteUnMatchPriorToSync);
}

TEST_F(OptionCouplingTest, ReplicateNoticeCancelUndoesEverything) {
  // The pair holds the button pressed and the deletion delay entered.
  Host.ReplicateAnswers.push_back({kMrCancel, -1});
  SetOption(Ctx(), Option::SyncOptReplicate, true);
  const SyncOptions& o = Ctx().Options;
  EXPECT_FALSE(o.DeleteUnmatched);
  EXPECT_FALSE(o.ReplicateFolders);
}

TEST_F(OptionCouplingTest, ReplicateNoticeOkTakesTheDelay) {
  Host.ReplicateAnswers.push_back({kMrOk, 25});
  SetOption(Ctx(), Option::DeleteUnmatched, true);
  EXPECT_EQ(Ctx().Options.DeletionDelay, 25);
}

// At a raised quiet level the coupling still takes place, as DeleteUnmatched and the list option
// show; only the boxes and the notice are left out.
TEST_F(OptionCouplingTest, QuietLoadsShowNoNotices) {
  Ctx().QuietLevel = 1;
  SetOption(Ctx(), Option::AlwaysOverWrite, true);
  SetOption(Ctx(), Option::DeleteUnMatchPriorToSync, true);
  EXPECT_TRUE(Host.Boxes.empty());
  EXPECT_EQ(Host.ReplicateNotices, 0);
  EXPECT_TRUE(Ctx().Options.DeleteUnmatched);
  EXPECT_TRUE(Ctx().Options.ListUnMatchedFiles);
}

TEST_F(OptionCouplingTest, NoticesOfOverwriteAndPriorDeletion) {
  SetOption(Ctx(), Option::AlwaysOverWrite, true);
  // An ASSERT, because the next line indexes the list and must not run when it is empty.
  ASSERT_EQ(Host.Boxes.size(), 1u);
  // rfind with position 0 can match only at the start, so this tests the beginning of the text and
  // leaves the rest free.
  EXPECT_EQ(Host.Boxes[0].Text.rfind("Warning!  Using this option may cause loss of data. \n\n", 0), 0u);
  SetOption(Ctx(), Option::DeleteUnMatchPriorToSync, true);
  ASSERT_EQ(Host.Boxes.size(), 2u);
  EXPECT_EQ(Host.Boxes[1].Text.rfind("Note!  This option will run the sync operation twice.", 0), 0u);
  EXPECT_TRUE(Ctx().Options.DeleteUnmatched);
  EXPECT_EQ(Host.ReplicateNotices, 1);
}

TEST_F(OptionCouplingTest, TextEntriesKeepDerivedValues) {
  SetOption(Ctx(), Option::ExcludeString, ".bak; tmp");
  EXPECT_EQ(Ctx().Options.ExcludeList, (std::vector<std::string>{".bak", "tmp"}));
  // An empty text becomes "0" because SizeLimitActive treats "" as a limit that is on, while a
  // leading zero means no limit.
  SetOption(Ctx(), Option::MinFileSize, "");
  EXPECT_EQ(Ctx().Options.MinFileSize, "0");
  SetOption(Ctx(), Option::UseDatesFromTo, true);
  // The bound follows at once, without a separate call to UpdateDateWindow.
  SetOption(Ctx(), Option::UseDateFrom, "02/03/04");
  EXPECT_EQ(Ctx().Options.DateFromLabel, ParseTypedDate("02/03/04"));
  EXPECT_FALSE(Ctx().Options.UseDatesAll);
  // "Today" is the clock's day, whatever the hour.
  Time.Wall = testing::LocalTime(2031, 12, 31, 23, 59, 59);
  TodayButtonClick(Ctx());
  EXPECT_EQ(Ctx().Options.UseDateTo, "12/31/31");
  EXPECT_EQ(Ctx().Options.DateToLabel, platform::PackDosDateTime({2031, 12, 31, 0, 0, 0}));
  SetOption(Ctx(), Option::UseDatesAll, true);
  EXPECT_EQ(Ctx().Options.DateFromLabel, platform::kDosTimeFloor);
  EXPECT_EQ(Ctx().Options.DateToLabel, platform::PackDosDateTime({2031, 12, 31, 0, 0, 0}));
}

// Covers a switch, a text and a number, each of which marks the row once.
TEST_F(OptionCouplingTest, ChangesMarkTheBatchRow) {
  testing::RecordingBatch batch;
  Ctx().Batch = &batch;
  SetOption(Ctx(), Option::CreateSubFolder, false);
  SetOption(Ctx(), Option::IncludeString, "*.doc");
  SetOption(Ctx(), Option::DeletionDelay, 4);
  EXPECT_EQ(batch.Marks, 3);
  // The batch is a local that ends with the test body, before the fixture does, so the context
  // must not keep its address.
  Ctx().Batch = nullptr;
}

// Both starting values are tried, since a guard that simply switched messages back on would pass
// with true alone.
TEST_F(OptionCouplingTest, SilentMessagesComeBackHoweverTheStepEnds) {
  testing::RecordingBatch batch;
  Ctx().Batch = &batch;
  for (const bool before : {true, false}) {
    SetOption(Ctx(), Option::DisplayMessages, before);
    try {
      // The guard needs a name: an unnamed temporary would be destroyed at the end of this
      // statement and restore the messages too early.
      const SilentMessages silent(Ctx());
      EXPECT_FALSE(Ctx().Options.DisplayMessages);
      // Leaves the block by unwinding, so only the guard's destructor can put the value back
      // before the check below.
      throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Ctx().Options.DisplayMessages, before);
  }
  // Silencing is no change of the settings.
  EXPECT_EQ(batch.Marks, 0);
  Ctx().Batch = nullptr;
}

}  // namespace
}  // namespace halvoren::engine
