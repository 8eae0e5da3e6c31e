/*
 * Checks when the host gets to handle its events and what it is told of changes on the report
 * pages. Time comes from a clock that stands still until a test moves it, so whether a pump falls
 * due depends on the steps a test takes and not on the machine's speed. The pump is tried alone
 * first, then through a context, whose stop checks drive it, with a scripted host counting the
 * pumps and recording the notices. Gauge changes wait for the next pump, while report rows are
 * told at once. Tests therefore clear the recorded notices after their setup, so that what remains
 * comes from the step under test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/event_pump.h"
#include "support/scripted_host.h"
#include "engine/stop_and_errors.h"
#include "engine/unmatched.h"
#include "engine/walk_state.h"
#include "platform/posix_file_system.h"
#include "reporting/report_entry.h"
#include "reporting/report_lists.h"
#include "support/temp_tree.h"

namespace halvoren::engine {

// Failures name the notice, not its bytes.
[[maybe_unused]] static void PrintTo(const ChangeNotice& notice, std::ostream* out) {
  // Indexed by the value of Rows, so the names must stand in the order of the RowChange
  // enumerators. One added there needs its name here too, or the read below runs past the array.
  static const char* const kRows[] = {"Inserted", "Removed", "Reset"};
  *out << "{what " << static_cast<int>(notice.What) << ", page " << notice.Page << ", "
       << kRows[static_cast<int>(notice.Rows)] << " " << notice.First << "+" << notice.Count << "}";
}

namespace {

using namespace std::chrono_literals;

class HandClock final : public MonotonicClock {
 public:
  std::chrono::steady_clock::time_point Now() const override { return At; }
  // Tests move this forward by offsets. Two checks with no change in between happen at the very
  // same instant.
  std::chrono::steady_clock::time_point At{std::chrono::hours(1)};
};

// All steps run on one pump, so each expectation rests on the steps before it. The interval is
// left at its default, which the table takes as 30 ms. A check that is not due must not restart
// it: 30 ms is due because the last pump was at 0, though checks came at 10 and 29. The urgent
// pump at 40 moves the next due time from 60 to 70.
TEST(EventPumpTest, DueOncePerInterval) {
  struct Step {
    std::chrono::milliseconds At;
    bool Urgent;
    bool Due;
  };
  const std::vector<Step> steps = {
      {0ms, false, true},    // the first call
      {10ms, false, false},  // within the interval
      {29ms, false, false},
      {30ms, false, true},  // a whole interval after the last pump
      {31ms, false, false},
      {40ms, true, true},  // urgent: at once, and the interval starts again
      {69ms, false, false},
      {70ms, false, true},
  };
  HandClock clock;
  const auto start = clock.At;
  EventPump pump;
  pump.Clock = &clock;
  for (const Step& step : steps) {
    // Set from the fixed start and not added to the last value, since the table gives times from
    // the first call.
    clock.At = start + step.At;
    EXPECT_EQ(pump.Due(step.Urgent), step.Due) << step.At.count() << " ms";
  }
}

TEST(EventPumpTest, ZeroIntervalIsAlwaysDue) {
  HandClock clock;
  EventPump pump;
  pump.Clock = &clock;
  // No time passes between the calls below, and zero elapsed time already fills an interval of
  // zero. EngineFixture uses the same setting to get events at each stop check.
  pump.Interval = {};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pump.Due(false));
}

// A scripted host that can say an urgent event waits.
class UrgentHost : public ScriptedHost {
 public:
  bool UrgentEventPending() const override { return Urgent; }
  // Stays set until a test clears it; handling events does not reset it, so each check made
  // meanwhile finds an urgent event waiting.
  bool Urgent = false;
};

struct PumpFixture {
  PumpFixture() { Context.Pump.Clock = &Clock; }
  testing::TempTree Home;
  platform::PosixFileSystem Disk;
  UrgentHost Host;
  HandClock Clock;
  // Declared last because it is built from the members above. Members are destroyed in reverse
  // order, so it also goes before the file system, host and clock it was given.
  SyncContext Context{Disk, Host, Home.Root()};
};

TEST(ContextPumpTest, StopChecksBetweenPumpsHandleNoEventsButSeeTheStopFlag) {
  PumpFixture f;
  // The first check pumps because nothing was pumped before. The other 99 come at the same instant
  // and must not.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(PollStop(f.Context), 0);
  EXPECT_EQ(f.Host.ProcessEventsCalls, 1) << "one pump within the interval";

  // Exactly one interval later, not a moment more, is enough for the next pump.
  f.Clock.At += kEventPumpInterval;
  ASSERT_EQ(PollStop(f.Context), 0);
  EXPECT_EQ(f.Host.ProcessEventsCalls, 2);

  // Set from outside between two pumps: the very next check asks the question.
  StopButtonClick(f.Context);
  // The answer has to be queued before the check, which puts the question and reads the reply
  // within the one call. The clock has not moved since the last pump, so the count stays at 2.
  f.Host.Answers.push_back(kMrYes);
  f.Context.State.RunActive = true;
  EXPECT_EQ(PollStop(f.Context), 1);
  EXPECT_EQ(f.Host.ProcessEventsCalls, 2);
  EXPECT_TRUE(f.Context.State.RunStopped);
}

TEST(ContextPumpTest, AnUrgentEventIsHandledAtTheNextCheck) {
  PumpFixture f;
  ASSERT_EQ(PollStop(f.Context), 0);
  f.Host.Urgent = true;
  ASSERT_EQ(PollStop(f.Context), 0);
  ASSERT_EQ(PollStop(f.Context), 0);
  // One pump for the first check and one for each of the two urgent ones, all without the clock
  // moving.
  EXPECT_EQ(f.Host.ProcessEventsCalls, 3);
}

TEST(ContextPumpTest, GaugesAreNoticedOncePerPump) {
  PumpFixture f;
  // Uses up the pump that a first check always gets. Without it the first turn of the loop would
  // pump and hand on a gauge notice too early.
  ASSERT_EQ(PollStop(f.Context), 0);
  for (int i = 0; i < 50; ++i) {
    f.Context.NoteGaugesChanged();
    (void)PollStop(f.Context);
  }
  EXPECT_TRUE(f.Host.Notices.empty()) << "nothing until events are handled";
  f.Clock.At += kEventPumpInterval;
  (void)PollStop(f.Context);
  // Fifty changes come out as one notice. The whole list is compared, so a notice of another kind
  // would fail here as well.
  EXPECT_EQ(f.Host.Notices, (std::vector<ChangeNotice>{{Changed::Gauges}}));
}

ChangeNotice Rows(int page, RowChange change, std::size_t first, std::size_t count) {
  return ChangeNotice{Changed::Report, page, change, first, count};
}

// The report notices among all the host heard of.
std::vector<ChangeNotice> ReportNotices(const ScriptedHost& host) {
  std::vector<ChangeNotice> notices;
  for (const ChangeNotice& notice : host.Notices) {
    if (notice.What == Changed::Report) notices.push_back(notice);
  }
  return notices;
}

// Report rows reach the host as each entry changes its page, naming the page and the rows; a
// pump hands on no report notice of its own.
TEST(ReportNoticeTest, NamesThePageAndTheRows) {
  using reporting::kAdded;
  using reporting::kMessages;
  using reporting::kUnMatched;
  struct Case {
    const char* Name;
    std::vector<std::pair<int, std::string>> Before;  // entries the host already heard of
    std::vector<std::pair<int, std::string>> Added;   // (page, reason or name)
    std::vector<ChangeNotice> Expected;
  };
  const std::vector<Case> cases = {
      {"messages append",
       {},
       {{kMessages, "m1"}, {kMessages, "m2"}, {kMessages, "m3"}},
       {Rows(kMessages, RowChange::Inserted, 0, 1), Rows(kMessages, RowChange::Inserted, 1, 1),
        Rows(kMessages, RowChange::Inserted, 2, 1)}},
      {"after rows already shown",
       {{kMessages, "old1"}, {kMessages, "old2"}},
       {{kMessages, "m1"}, {kMessages, "m2"}},
       {Rows(kMessages, RowChange::Inserted, 2, 1), Rows(kMessages, RowChange::Inserted, 3, 1)}},
      {"added files go on top",
       {{kAdded, "old.txt"}},
       {{kAdded, "a.txt"}, {kAdded, "b.txt"}},
       {Rows(kAdded, RowChange::Inserted, 0, 1), Rows(kAdded, RowChange::Inserted, 0, 1)}},
      {"two pages",
       {},
       {{kAdded, "a.txt"}, {kMessages, "m1"}, {kAdded, "b.txt"}},
       {Rows(kAdded, RowChange::Inserted, 0, 1), Rows(kMessages, RowChange::Inserted, 0, 1),
        Rows(kAdded, RowChange::Inserted, 0, 1)}},
      {"a repeated message adds nothing", {{kMessages, "m1"}}, {{kMessages, "m1"}}, {}},
      // b went in above a; each matched item takes its own line out.
      {"unmatched items leave their page",
       {{kUnMatched, "a.txt"}, {kUnMatched, "b.txt"}},
       {{kUnMatched, "-a.txt"}, {kUnMatched, "-b.txt"}},
       {Rows(kUnMatched, RowChange::Removed, 1, 1), Rows(kUnMatched, RowChange::Removed, 0, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PumpFixture f;
    f.Context.State.OperationActive = true;
    f.Context.Options.ListUnMatchedFiles = true;
    // Puts an entry on its page by the way that page is fed: messages as text, the others as file
    // entries. An unmatched item is taken off by a second entry with the same name, folder, size
    // and time, with only the reason changed.
    auto add = [&](int page, const std::string& text) {
      constexpr std::uint32_t kDosTime = 0x56220000;
      if (page == kMessages) {
        f.Context.AddMessage(text);
      } else if (page == kUnMatched) {
        // "-name" takes the named item off the page again.
        const bool gone = text.front() == '-';
        f.Context.AddReportEntry(
            reporting::FileEntry(gone ? text.substr(1) : text, "/t/", 1, kDosTime, gone ? "Deleted" : "UnMatched Files"),
            page);
      } else {
        f.Context.AddReportEntry(reporting::FileEntry(text, "/s/", 1, kDosTime, ""), page);
      }
    };
    for (const auto& [page, text] : c.Before) add(page, text);
    f.Host.Notices.clear();
    for (const auto& [page, text] : c.Added) add(page, text);
    // No pump has run so far, which shows that the notices came straight from the changes.
    EXPECT_EQ(f.Host.ProcessEventsCalls, 0);
    EXPECT_EQ(f.Host.Notices, c.Expected) << "each change as it is made";
    f.Host.Notices.clear();
    f.Context.PumpEventsNow();
    EXPECT_EQ(ReportNotices(f.Host), std::vector<ChangeNotice>{}) << "nothing is told twice";
  }
}

TEST(ReportNoticeTest, PagesChangedPastTheContextAreToldToo) {
  PumpFixture f;
  f.Context.State.OperationActive = true;
  f.Context.AddMessage("m1");
  f.Host.Notices.clear();
  // Goes to the page itself, not through the context. The row is 1 because "m1" already holds row
  // 0.
  f.Context.Reports.Page(reporting::kMessages).Append("written past the context");
  EXPECT_EQ(f.Host.Notices, (std::vector<ChangeNotice>{Rows(reporting::kMessages, RowChange::Inserted, 1, 1)}));

  f.Host.Notices.clear();
  f.Context.ClearReport();
  // Each page is reset, even those that held nothing; only the messages page was written to here.
  ASSERT_EQ(f.Host.Notices.size(), static_cast<std::size_t>(reporting::kReportCategoryCount));
  for (const ChangeNotice& notice : f.Host.Notices) EXPECT_EQ(notice.Rows, RowChange::Reset) << notice.Page;
}

// An UnMatched page of ten files t/f0 ... t/f9 of 1 to 10 bytes, rows in that order; t/f6 and
// t/f7 lie in t/sub/.
struct TenLinePage : PumpFixture {
  TenLinePage() {
    Context.Options.ListUnMatchedFiles = true;
    Context.Options.DisplayMessages = false;
    reporting::ReportPage& page = Context.Reports.Page(reporting::kUnMatched);
    for (int i = 0; i < 10; ++i) {
      const std::string relative = (i == 6 || i == 7 ? "t/sub/f" : "t/f") + std::to_string(i);
      Home.AddSizedFile(relative, i + 1);
      const std::string path = Home.Path(relative);
      // Keeps the closing slash, so the rest of the path is the bare name: row 6 gets a folder
      // ending in t/sub/ and the name f6.
      const std::string folder = path.substr(0, path.rfind('/') + 1);
      page.Append(reporting::FileEntry(path.substr(folder.size()), folder, i + 1, 0x56220000, "UnMatched Files",
                                       reporting::LineKind::File));
    }
    // The lines are appended directly to the page, so the totals are set by hand: 1 + 2 + ... + 10
    // = 55 bytes. Each case below subtracts from this.
    page.SizeTotal = "55";
    page.ItemCount = "10";
    Host.Notices.clear();
  }
  void Select(std::initializer_list<std::size_t> rows) {
    reporting::ReportPage& page = Context.Reports.Page(reporting::kUnMatched);
    // One flag for each row, all cleared first, so an earlier selection does not linger. The rows
    // given must be below the page's size.
    page.Selected.assign(page.Size(), false);
    for (std::size_t row : rows) page.Selected[row] = true;
  }
};

// Rows that leave a page otherwise than by an entry (a deletion, lines kept out of a run, a
// report file loaded over them) are named as they go, as one notice per run of neighbours.
TEST(ReportNoticeTest, RowsTakenOffAPageAreNamed) {
  using reporting::kDeletions;
  using reporting::kUnMatched;
  struct Case {
    const char* Name;
    std::function<void(TenLinePage&)> Change;
    std::vector<ChangeNotice> Expected;
    std::string SizeTotalAfter;
  };
  const std::vector<Case> cases = {
      {"a deletion of rows 3 to 5",
       [](TenLinePage& f) {
         // Rows 3 to 5 hold 4 + 5 + 6 = 15 bytes, leaving 40. Each deleted file first gets its own
         // line on top of the deletions page, then the three neighbours leave in one notice.
         f.Select({3, 4, 5});
         DeleteSelectedReportLines(f.Context, kUnMatched, false);
       },
       {Rows(kDeletions, RowChange::Inserted, 0, 1), Rows(kDeletions, RowChange::Inserted, 0, 1),
        Rows(kDeletions, RowChange::Inserted, 0, 1), Rows(kUnMatched, RowChange::Removed, 3, 3)},
       "40"},
      {"a deletion of rows 1, 3 and 4",
       [](TenLinePage& f) {
         // The runs go from the bottom up, so each notice names rows as they stand at that moment.
         // Were row 1 taken out first, the other two would already have moved to 2 and 3. The
         // bytes gone are 2 + 4 + 5 = 11, leaving 44.
         f.Select({1, 3, 4});
         DeleteSelectedReportLines(f.Context, kUnMatched, false);
       },
       {Rows(kDeletions, RowChange::Inserted, 0, 1), Rows(kDeletions, RowChange::Inserted, 0, 1),
        Rows(kDeletions, RowChange::Inserted, 0, 1), Rows(kUnMatched, RowChange::Removed, 3, 2),
        Rows(kUnMatched, RowChange::Removed, 1, 1)},
       "44"},
      {"lines a run leaves alone",
       [](TenLinePage& f) {
         engine::WalkState walk;
         // The folder must be marked before the call below. Its files, rows 6 and 7 with 7 + 8 =
         // 15 bytes, then leave the page without a line among the deletions, and the other eight
         // stay.
         walk.KeepTargetTree(f.Home.Path("t/sub/"));
         EXPECT_TRUE(DeleteUnmatchedAfterRun(f.Context, walk, Originator::SyncButton));
       },
       {Rows(kUnMatched, RowChange::Removed, 6, 2)},
       "40"},
      {"a report file of as many lines loaded over them",
       [](TenLinePage& f) {
         reporting::ReportPage other;
         // Ten lines again, so the page's size is the same before and after. The host can learn of
         // the new content only from the Reset notice.
         for (int i = 0; i < 10; ++i) other.Append("other line " + std::to_string(i));
         const std::string file = f.Home.Path("UnMatched.HVR");
         // A failed ASSERT returns from this lambda only; the expectations in the loop below still
         // run for the case.
         ASSERT_TRUE(reporting::SaveReportFile(f.Disk, file, other, kUnMatched, "stamp"));
         f.Host.Notices.clear();
         EXPECT_EQ(reporting::LoadReportFile(f.Context.Reports, f.Disk, file, kUnMatched,
                                             [](const std::string&) { return true; }),
                   "");
       },
       {Rows(kUnMatched, RowChange::Reset, 0, 0)},
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TenLinePage f;
    c.Change(f);
    EXPECT_EQ(ReportNotices(f.Host), c.Expected);
    EXPECT_EQ(f.Context.Reports.Page(kUnMatched).SizeTotal, c.SizeTotalAfter);
  }
}

}  // namespace
}  // namespace halvoren::engine
