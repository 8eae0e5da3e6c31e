#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/event_pump.h"
#include "support/scripted_host.h"
#include "engine/stop_and_errors.h"
#include "platform/posix_file_system.h"
#include "reporting/report_entry.h"
#include "reporting/report_lists.h"
#include "support/temp_tree.h"

namespace halvoren::engine {
namespace {

using namespace std::chrono_literals;

class HandClock final : public MonotonicClock {
 public:
  std::chrono::steady_clock::time_point Now() const override { return At; }
  std::chrono::steady_clock::time_point At{std::chrono::hours(1)};
};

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
    clock.At = start + step.At;
    EXPECT_EQ(pump.Due(step.Urgent), step.Due) << step.At.count() << " ms";
  }
}

TEST(EventPumpTest, ZeroIntervalIsAlwaysDue) {
  HandClock clock;
  EventPump pump;
  pump.Clock = &clock;
  pump.Interval = {};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pump.Due(false));
}

// A scripted host that can say an urgent event waits.
class UrgentHost : public ScriptedHost {
 public:
  bool UrgentEventPending() const override { return Urgent; }
  bool Urgent = false;
};

struct PumpFixture {
  PumpFixture() { Context.Pump.Clock = &Clock; }
  testing::TempTree Home;
  platform::PosixFileSystem Disk;
  UrgentHost Host;
  HandClock Clock;
  SyncContext Context{Disk, Host, Home.Root()};
};

TEST(ContextPumpTest, StopChecksBetweenPumpsHandleNoEventsButSeeTheStopFlag) {
  PumpFixture f;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(PollStop(f.Context), 0);
  EXPECT_EQ(f.Host.ProcessEventsCalls, 1) << "one pump within the interval";

  f.Clock.At += kEventPumpInterval;
  ASSERT_EQ(PollStop(f.Context), 0);
  EXPECT_EQ(f.Host.ProcessEventsCalls, 2);

  // Set from outside between two pumps: the very next check asks the question.
  StopButtonClick(f.Context);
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
  EXPECT_EQ(f.Host.ProcessEventsCalls, 3);
}

TEST(ContextPumpTest, GaugesAreNoticedOncePerPump) {
  PumpFixture f;
  ASSERT_EQ(PollStop(f.Context), 0);
  for (int i = 0; i < 50; ++i) {
    f.Context.NoteGaugesChanged();
    (void)PollStop(f.Context);
  }
  EXPECT_TRUE(f.Host.Notices.empty()) << "nothing until events are handled";
  f.Clock.At += kEventPumpInterval;
  (void)PollStop(f.Context);
  EXPECT_EQ(f.Host.Notices, (std::vector<ChangeNotice>{{Changed::Gauges}}));
}

// Report rows reach the host at the pump, one notice per page, naming the rows.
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
  auto rows = [](int page, RowChange change, std::size_t first, std::size_t count) {
    return ChangeNotice{Changed::Report, page, change, first, count};
  };
  const std::vector<Case> cases = {
      {"messages append", {}, {{kMessages, "m1"}, {kMessages, "m2"}, {kMessages, "m3"}},
       {rows(kMessages, RowChange::Inserted, 0, 3)}},
      {"after rows already shown", {{kMessages, "old1"}, {kMessages, "old2"}},
       {{kMessages, "m1"}, {kMessages, "m2"}}, {rows(kMessages, RowChange::Inserted, 2, 2)}},
      {"added files go on top", {{kAdded, "old.txt"}}, {{kAdded, "a.txt"}, {kAdded, "b.txt"}},
       {rows(kAdded, RowChange::Inserted, 0, 2)}},
      {"two pages", {}, {{kAdded, "a.txt"}, {kMessages, "m1"}, {kAdded, "b.txt"}},
       {rows(kAdded, RowChange::Inserted, 0, 2), rows(kMessages, RowChange::Inserted, 0, 1)}},
      {"a repeated message adds nothing", {{kMessages, "m1"}}, {{kMessages, "m1"}}, {}},
      {"unmatched items leave their page", {{kUnMatched, "a.txt"}, {kUnMatched, "b.txt"}},
       {{kUnMatched, "-a.txt"}, {kUnMatched, "-b.txt"}}, {rows(kUnMatched, RowChange::Removed, 0, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PumpFixture f;
    f.Context.State.OperationActive = true;
    f.Context.Options.ListUnMatchedFiles = true;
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
    f.Context.FlushNotices();
    f.Host.Notices.clear();
    for (const auto& [page, text] : c.Added) add(page, text);
    EXPECT_TRUE(f.Host.Notices.empty()) << "nothing before events are handled";
    f.Context.PumpEventsNow();
    EXPECT_EQ(f.Host.Notices, c.Expected);
  }
}

TEST(ReportNoticeTest, PagesChangedByOtherMeansAreShownAgainWhole) {
  PumpFixture f;
  f.Context.State.OperationActive = true;
  f.Context.AddMessage("m1");
  f.Context.Reports.Page(reporting::kMessages).Append("written past the context");
  f.Context.FlushNotices();
  EXPECT_EQ(f.Host.Notices, (std::vector<ChangeNotice>{{Changed::Report, reporting::kMessages, RowChange::Reset}}));

  f.Host.Notices.clear();
  f.Context.ClearReport();
  f.Context.FlushNotices();
  ASSERT_EQ(f.Host.Notices.size(), static_cast<std::size_t>(reporting::kReportCategoryCount));
  for (const ChangeNotice& notice : f.Host.Notices) EXPECT_EQ(notice.Rows, RowChange::Reset) << notice.Page;
}

}  // namespace
}  // namespace halvoren::engine
