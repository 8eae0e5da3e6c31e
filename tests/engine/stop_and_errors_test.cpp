/*
 * Checks how a running operation is stopped and how run errors are answered, with a recording host
 * in place of the user. A stop travels as a number in State.StopRequest: PollStop handles events,
 * asks where needed, returns above zero, and a later poll clears the number. HandleRunError turns
 * an error code into a box or a silent answer and also feeds the message page and the log. Answers
 * are queued before the call that needs them.
 */
#include <gtest/gtest.h>

#include "engine/stop_and_errors.h"
#include "engine_fixture.h"
#include "support/recording_parts.h"

namespace halvoren::engine {
namespace {

using testing::EngineFixture;

class StopTest : public ::testing::Test, public EngineFixture {
 protected:
  // Two nested loops polling for a stop that arrives at the third round of event handling.
  void ExpectTwoNestedLoopsEnd();
};

TEST_F(StopTest, NoStopReturnsZero) {
  EXPECT_EQ(PollStop(Ctx()), 0);
  EXPECT_TRUE(Host.Boxes.empty());
  EXPECT_EQ(Host.ProcessEventsCalls, 1);
}

TEST_F(StopTest, StopAnsweredNoGoesOn) {
  // The click arrives inside the poll's own event handling, so the same call has to notice it,
  // ask, and turn the No into a result of 0.
  Host.OnProcessEvents = [&](int) { StopButtonClick(Ctx()); };
  Host.Answers.push_back(kMrNo);
  Ctx().BusyCount = 3;
  EXPECT_EQ(PollStop(Ctx()), 0);
  EXPECT_EQ(Ctx().State.StopRequest, 0);
  EXPECT_EQ(Ctx().BusyCount, 0);
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_EQ(Host.Boxes[0].Text, "Are you sure you want to terminate the current operation?");
  EXPECT_EQ(Host.Boxes[0].ButtonSet, Buttons::YesNo);
}

TEST_F(StopTest, ConfirmedStopEndsTwoNestedLoops) {
  Host.OnProcessEvents = [&](int call) {
    if (call == 3) StopButtonClick(Ctx());
  };
  Host.Answers.push_back(kMrYes);
  ExpectTwoNestedLoopsEnd();
}

// Exit during a run asks the question itself, in the middle of the loops' event handling; the
// loops end as after Stop.
TEST_F(StopTest, StopConfirmedOutsideTheLoopsEndsTwoNestedLoops) {
  Host.OnProcessEvents = [&](int call) {
    if (call == 3) {
      EXPECT_EQ(AskStopOutsideLoops(Ctx()), 1);
    }
  };
  Host.Answers.push_back(kMrYes);
  ExpectTwoNestedLoopsEnd();
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_EQ(Host.Boxes[0].Text, "Are you sure you want to terminate the current operation?");
}

// Polls 1 and 2 return 0; the stop comes in during poll 3, so the inner loop breaks after three
// rounds. The outer loop's poll is the fourth and must still return above 0, or another outer
// round would start. It also sets StopRequest back to 0, which is why the fifth poll at the end
// returns 0.
void StopTest::ExpectTwoNestedLoopsEnd() {
  Ctx().State.RunActive = true;
  int outerRounds = 0;
  int innerRounds = 0;
  bool outerStopped = false;
  for (int outer = 0; outer < 10 && !outerStopped; ++outer) {
    ++outerRounds;
    for (int inner = 0; inner < 10; ++inner) {
      ++innerRounds;
      if (PollStop(Ctx()) > 0) break;
    }
    if (PollStop(Ctx()) > 0) outerStopped = true;
  }
  EXPECT_TRUE(outerStopped);
  EXPECT_EQ(outerRounds, 1);
  EXPECT_EQ(innerRounds, 3);
  EXPECT_EQ(Ctx().State.StopRequest, 0) << "the second call clears the confirmed stop";
  EXPECT_TRUE(Ctx().State.RunStopped);
  EXPECT_EQ(Ctx().StatusText, "Stopping..... Please Wait!");
  EXPECT_EQ(PollStop(Ctx()), 0);
}

TEST_F(StopTest, ForcedStopsNeedNoQuestion) {
  // 2 is also what a Yes leaves for the next loop level; 25 aborts the registered archive as well.
  // One poll uses up either code. The archive is new in each round, so its count starts at 0 for
  // both.
  for (int forced : {2, 25}) {
    testing::CountingArchive archive;
    Registration<ArchiveSide> registered(Ctx().Archive, archive);
    Ctx().State.StopRequest = forced;
    EXPECT_EQ(PollStop(Ctx()), 1) << forced;
    EXPECT_EQ(Ctx().State.StopRequest, 0);
    EXPECT_EQ(archive.Aborts, forced == 25 ? 1 : 0);
  }
  EXPECT_TRUE(Host.Boxes.empty());
}

TEST_F(StopTest, ConfirmedStopReachesEveryListenerWhileRegistered) {
  std::vector<std::string> journal;
  testing::RecordingStopListener monitor("monitor", &journal);
  testing::RecordingStopListener dialUp("dial-up", &journal);
  testing::CountingArchive archive;
  Registration<ArchiveSide> registeredArchive(Ctx().Archive, archive);
  {
    StopRegistration first(Ctx(), monitor);
    StopRegistration second(Ctx(), dialUp);
    Ctx().State.StopRequest = 1;
    Host.Answers.push_back(kMrYes);
    EXPECT_EQ(PollStop(Ctx()), 1);
    EXPECT_EQ(Ctx().State.StopRequest, 2);
    // Two passes in the order of registration: both listeners hear of the confirmation before the
    // first one gets its second call.
    EXPECT_EQ(journal, (std::vector<std::string>{"monitor confirmed", "dial-up confirmed", "monitor shown",
                                                 "dial-up shown"}));
    EXPECT_EQ(archive.Aborts, 1);
  }
  EXPECT_TRUE(Ctx().StopListeners.empty()) << "registrations end with their scope";
  Ctx().State.StopRequest = 0;
  // A 1 makes the poll ask again. Left at 2 it would return 1 without a question, and the
  // unchanged listener counts below would prove nothing about the ended registrations.
  Ctx().State.StopRequest = 1;
  Host.Answers.push_back(kMrYes);
  EXPECT_EQ(PollStop(Ctx()), 1);
  EXPECT_EQ(monitor.Confirmed, 1);
  EXPECT_EQ(dialUp.Shown, 1);
}

class RunErrorTest : public ::testing::Test, public EngineFixture {};

TEST_F(RunErrorTest, BoxesAndSilentAnswers) {
  // In rows without a box, ButtonSet and BoxText are fillers that are not compared. The silent
  // rows for 2, 5 and 112 queue an answer other than the expected one: for 5, Cancel is queued and
  // Yes expected, so a result taken from the queue would show up.
  struct Case {
    int Code;
    bool Display;
    int Answer;  // queued answer when a box shows
    int Expected;
    bool Box;
    Buttons ButtonSet;
    std::string BoxText;
  } cases[] = {
      {2, true, kMrAbort, kMrAbort, true, Buttons::AbortIgnore, "msg"},
      {2, false, kMrAbort, kMrIgnore, false, Buttons::Ok, ""},
      {5, true, kMrCancel, kMrCancel, true, Buttons::YesCancel, "msg\rDo you want to continue?"},
      {5, false, kMrCancel, kMrYes, false, Buttons::Ok, ""},
      {53, true, kMrOk, kMrOk, true, Buttons::Ok, "Network Path Error, Drive not available."},
      {101, true, kMrOk, kMrOk, true, Buttons::Ok, "msg"},
      {112, true, kMrRetry, kMrRetry, true, Buttons::AbortRetryIgnore, "msg"},
      {112, false, kMrRetry, kMrCancel, false, Buttons::Ok, ""},
      {2500, true, kMrAbort, kMrOk, false, Buttons::Ok, ""},
      {0, true, kMrOk, kMrOk, true, Buttons::Ok, "msg"},
      {1000, false, kMrOk, kMrOk, false, Buttons::Ok, ""},
  };
  for (const Case& c : cases) {
    Host.Boxes.clear();
    Host.Answers.clear();
    Host.Answers.push_back(c.Answer);
    Ctx().Options.DisplayMessages = c.Display;
    EXPECT_EQ(HandleRunError(Ctx(), "msg", c.Code), c.Expected) << c.Code << " " << c.Display;
    ASSERT_EQ(Host.Boxes.size(), c.Box ? 1u : 0u) << c.Code;
    if (c.Box) {
      EXPECT_EQ(Host.Boxes[0].Text, c.BoxText) << c.Code;
      EXPECT_EQ(Host.Boxes[0].ButtonSet, c.ButtonSet) << c.Code;
    }
  }
}

TEST_F(RunErrorTest, DiskFullAsksToContinueABatch) {
  testing::RecordingBatch batch;
  batch.RowsAfter = true;
  Ctx().Batch = &batch;
  Host.Answers.push_back(kMrCancel);
  EXPECT_EQ(HandleRunError(Ctx(), "/mnt/x", 101), kMrCancel);
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_EQ(Host.Boxes[0].Text, "Disk full error, drive: /mnt/x\rDo you want to continue batch processing?");
}

TEST_F(RunErrorTest, EveryCallEntersTheMessagesOnce) {
  Ctx().Options.DisplayMessages = false;
  HandleRunError(Ctx(), "first", 0);
  // Differs from the first entry in case only, so it adds no line, although its code is another
  // one.
  HandleRunError(Ctx(), "FIRST", 2);
  HandleRunError(Ctx(), "x", 53);
  EXPECT_EQ(Page(reporting::kMessages),
            (std::vector<std::string>{"first", "Network Path Error, Drive not available."}));
}

TEST_F(RunErrorTest, LogOnlyAndDiskFullReachTheOpenLog) {
  Ctx().WriteLogLine("", reporting::LogKind::OpenSyncLog);
  HandleRunError(Ctx(), "/a/b  Date stamp is older than 1980!  Using date: 1980.", 2500);
  // Code 2500 shows no box even with messages on, but 101 would. The log is closed before it is
  // read back.
  Ctx().Options.DisplayMessages = false;
  HandleRunError(Ctx(), "/mnt/full", 101);
  Ctx().WriteLogLine("", reporting::LogKind::CloseSyncLog);
  std::string log = Home.Read("Halvoren.Log");
  EXPECT_NE(log.find("\r\n/a/b  Date stamp is older than 1980!  Using date: 1980.\r\n"), std::string::npos);
  EXPECT_NE(log.find("\r\nDisk Full Error: /mnt/full\r\n"), std::string::npos);
}

TEST(AddBackslashTest, Table) {
  // A path longer than PATH_MAX keeps its separator too: without it the next name would run
  // into the folder's own.
  const std::string longPath = "/" + std::string(5000, 'a');
  // An empty path stays empty, since a separator would turn it into the root. A path that already
  // ends in a slash is left alone, and the others get one.
  struct Case {
    std::string In;
    std::string Out;
  } cases[] = {{"/", "/"}, {"/a", "/a/"}, {"/a/", "/a/"}, {"", ""}, {longPath, longPath + "/"}, {longPath + "/", longPath + "/"}};
  for (const Case& c : cases) EXPECT_EQ(AddBackslash(c.In), c.Out);
}

}  // namespace
}  // namespace halvoren::engine
