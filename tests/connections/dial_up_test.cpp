// The dial-up controller's rules over a scripted dial-up service: what is dialled, when, with
// which texts, and what a manual connection and a refused share do.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "dial_up_fixture.h"
#include "engine/context.h"
#include "engine/run_driver.h"
#include "engine/run_state.h"
#include "engine/stop_and_errors.h"
#include "settings/control_states.h"

namespace halvoren::testing {
namespace {

using connections::LinkState;
using connections::StatusEvent;

// Answers each dial with the next outcome of its script: connected or failed, told at the next
// pump as the service's status events would be.
class ScriptedDialUp final : public connections::DialUpService {
 public:
  std::vector<std::string> Profiles() override { return ProfileNames; }
  // The request is recorded even when the dial cannot start, so tests can count attempts. An empty
  // script means the dial connects. Nothing is reported from here: the dialling event and the
  // outcome wait in the queue until the next pump.
  bool DialConnection(const connections::DialRequest& request) override {
    Requests.push_back(request);
    if (!Starts) return false;
    const bool connects = Outcomes.empty() || Outcomes.front();
    if (!Outcomes.empty()) Outcomes.pop_front();
    state_ = LinkState::Dialling;
    pending_.push_back({LinkState::Dialling, "Dialling..."});
    pending_.push_back(connects ? StatusEvent{LinkState::Connected, "Connected"}
                                : StatusEvent{LinkState::Disconnected, "Disconnected: the connection attempt failed"});
    return true;
  }
  // Waiting events are thrown away, so no late "Connected" can follow a hang-up. No status event
  // is sent for it either; the controller has to know of its own hang-up.
  void HangUpConnection() override {
    ++HangUps;
    state_ = LinkState::Disconnected;
    pending_.clear();
  }
  LinkState State() override { return state_; }
  void Pump() override {
    while (!pending_.empty()) {
      // The event is copied and removed before the callback, because the callback may hang up and
      // so clear the queue.
      const StatusEvent event = pending_.front();
      pending_.pop_front();
      state_ = event.State;
      if (OnStatus) OnStatus(event);
    }
  }
  // Delivers what is queued at once, so waiting for a dial takes no real time.
  void Wait(int) override { Pump(); }
  std::string LastFailure() const override { return Starts ? "" : "NetworkManager is not running"; }

  // The line goes down: the next pump tells of it.
  void Drop() { pending_.push_back({LinkState::Disconnected, "Disconnected: the device was disconnected"}); }
  // The line goes down and the state says so before any event does.
  void DropSilently() { state_ = LinkState::Disconnected; }

  std::vector<std::string> ProfileNames;
  std::deque<bool> Outcomes;
  bool Starts = true;
  std::vector<connections::DialRequest> Requests;
  int HangUps = 0;

 private:
  LinkState state_ = LinkState::Disconnected;
  std::deque<StatusEvent> pending_;
};

// The service is a member of the derived struct, so the controller can be connected to it only in
// this constructor's body. The run is marked active because the controller does not dial outside
// one; tests of manual connections switch that off again.
struct DialUpTest : DialUpFixture, ::testing::Test {
  DialUpTest() {
    Connect(Service);
    Ctx().State.RunActive = true;
  }
  // The controller goes before the service it listens to.
  ~DialUpTest() override { Dial.reset(); }
  ScriptedDialUp Service;
};

// The device name is the server and share part of the target: "//srv/data/data" gives
// "//srv/data". The last "data" is the folder that the share service creates inside the share, and
// it makes the target reachable after the dial.
TEST_F(DialUpTest, NetworkTargetFillsTheDeviceNameAndConnectsItsShareAfterTheDial) {
  ASSERT_TRUE(Settings.DeviceName.empty());
  EXPECT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  EXPECT_EQ(Settings.DeviceName, "//srv/data");
  ASSERT_EQ(Service.Requests.size(), 1u);
  EXPECT_EQ(Service.Requests[0].Device, "//srv/data");
  EXPECT_EQ(Shares.Calls, std::vector<std::string>{"//srv/data"});
  EXPECT_EQ(Ctx().TargetPanel.Folder, "//srv/data/data");
  EXPECT_EQ(Dial->State.DialState, connections::kDialUp);
  EXPECT_TRUE(Dial->State.DialUpConnected);
  EXPECT_EQ(MemoCount("Connected to //srv/data"), 1) << Memo();
  EXPECT_EQ(Ctx().StatusText, "Connected to //srv/data");
}

// Three folders that must not lead to a dial: one that exists and is opened directly, a missing
// one on a local drive, and an empty name.
TEST_F(DialUpTest, ReachableFoldersAndFoldersNotOnANetworkAreNeverDialledFor) {
  EXPECT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, Tree.Path("src"), false));
  EXPECT_EQ(Ctx().SourcePanel.Folder, Tree.Path("src"));
  // A missing folder on a drive that is there is the run's to create, not a reason to dial.
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, Tree.Path("missing"), true));
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "", true));
  EXPECT_TRUE(Service.Requests.empty());
}

// The share holds only "data", so "elsewhere" is missing although the line is up. The target panel
// is set to another folder first, which makes any change to it visible.
TEST_F(DialUpTest, AMissingFolderOnAShareThatIsUpIsNotReplacedByTheShare) {
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  Ctx().TargetPanel.Folder = Tree.Path("dst");
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/elsewhere", true));
  // Neither the share's root nor anything else is shown in its place, and nobody dials again.
  EXPECT_EQ(Ctx().TargetPanel.Folder, Tree.Path("dst"));
  EXPECT_EQ(Service.Requests.size(), 1u);
}

// The network folder is refused without its share being noted as the device name, so a refusal
// leaves the settings as they were.
TEST_F(DialUpTest, WithoutTheServiceSwitchedOnAFolderIsOpenedOnlyWhenItExists) {
  Settings.UseRAS = false;
  EXPECT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, Tree.Path("dst"), false));
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  EXPECT_TRUE(Service.Requests.empty());
  EXPECT_TRUE(Settings.DeviceName.empty());
}

// Two conditions are tried one at a time: first the wrong originator during an active run, then
// the right originator with no run active.
TEST_F(DialUpTest, OnlyARunOfTheSynchronizeCommandDials) {
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::PreReportButton, "//srv/data/data", true));
  Ctx().State.RunActive = false;
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  EXPECT_TRUE(Service.Requests.empty());
}

TEST_F(DialUpTest, AFolderThatNeedsADialWithoutADeviceNameIsRefused) {
  // A removable medium that is not there: nothing says which share to connect.
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "/media/nobody/HVNOSTICK/data", true))
      << Memo();
  EXPECT_TRUE(Service.Requests.empty());
  EXPECT_EQ(MessageCount(connections::kNoDeviceMessage), 1);
}

// One script of the redial rules: the attempts as typed in the settings, the answers given to the
// countdowns, and how many dials and countdowns must come of them.
struct RedialCase {
  const char* Name;
  const char* Attempts;
  std::vector<automation::CountdownAnswer> Answers;
  int Dials;
  int Countdowns;
};

class RedialTest : public DialUpFixture, public ::testing::TestWithParam<RedialCase> {
 protected:
  RedialTest() {
    Connect(Service);
    Ctx().State.RunActive = true;
  }
  ~RedialTest() override { Dial.reset(); }
  ScriptedDialUp Service;
};

TEST_P(RedialTest, AFailedDialIsRetriedAfterTheCountdownWhileAttemptsAreLeft) {
  const RedialCase& c = GetParam();
  Settings.RedialAttempts = c.Attempts;
  // Eight failures are more than any case uses up. With too few, the script would run empty and
  // the next dial would connect.
  Service.Outcomes.assign(8, false);
  // Countdowns beyond the listed answers are answered with Go, so an empty list means that nobody
  // interrupts.
  Countdown.Answers.assign(c.Answers.begin(), c.Answers.end());
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  EXPECT_EQ(static_cast<int>(Service.Requests.size()), c.Dials) << Memo();
  ASSERT_EQ(static_cast<int>(Countdown.Shown.size()), c.Countdowns);
  for (const auto& [line, seconds] : Countdown.Shown) {
    EXPECT_EQ(line, connections::kRetryDialUpLine);
    // The 30 seconds come from the redial interval that the fixture puts into the settings.
    EXPECT_EQ(seconds, 30);
  }
  EXPECT_EQ(Dial->State.DialState, connections::kDialPending);
  // A failed dial is no dropped connection: the run is not stopped by it.
  EXPECT_EQ(Ctx().State.StopRequest, engine::kNoStop);
  EXPECT_TRUE(Shares.Calls.empty());
}

// A countdown stands between two dials, never after the last: three attempts run as dial,
// countdown, dial, countdown, dial, which is 3 and 2. A stop at the first countdown leaves 1 and
// 1. Text that is no number is taken as a single attempt.
INSTANTIATE_TEST_SUITE_P(
    Attempts, RedialTest,
    ::testing::Values(RedialCase{"OneAttemptGivesUpAtOnce", "1", {}, 1, 0},
                      RedialCase{"ThreeAttemptsTwoCountdowns", "3", {}, 3, 2},
                      RedialCase{"StoppedCountdownEndsTheDials", "3", {automation::CountdownAnswer::Stop}, 1, 1},
                      RedialCase{"NoNumberCountsAsOne", "x", {}, 1, 0}),
    [](const auto& param) { return std::string(param.param.Name); });

// The first outcome fails and the second connects, so one countdown lies between two dials. The
// folder goes to the source panel because the last argument is false.
TEST_F(DialUpTest, ADialThatConnectsOnTheSecondAttemptOpensTheFolder) {
  Settings.RedialAttempts = "2";
  Service.Outcomes = {false, true};
  EXPECT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", false));
  EXPECT_EQ(Service.Requests.size(), 2u);
  EXPECT_EQ(Countdown.Shown.size(), 1u);
  EXPECT_EQ(Ctx().SourcePanel.Folder, "//srv/data/data");
}

// Three attempts are allowed, yet only one dial is made, because the line itself came up. The five
// ticks of the watch would each be a chance to try the share again; the single recorded call shows
// that none does.
TEST_F(DialUpTest, ARefusedShareIsLoggedOnceAndNotTriedAgainForThatConnection) {
  Shares.Answer = connections::ShareOutcome::PasswordRefused;
  Settings.RedialAttempts = "3";
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  for (int tick = 0; tick < 5; ++tick) Dial->ConnectionWatch();
  EXPECT_EQ(Shares.Calls.size(), 1u);
  EXPECT_EQ(MemoCount("Cannot connect to //srv/data"), 1) << Memo();
  // The connection is up but the folder cannot be reached: the run stops and no redial follows.
  EXPECT_EQ(Service.Requests.size(), 1u);
  EXPECT_EQ(MemoCount("Could Not Connect To RAS Port"), 1);
  EXPECT_EQ(Dial->State.DialState, connections::kDialGivenUp);
  EXPECT_EQ(Ctx().State.StopRequest, engine::kStopConfirmed);
}

TEST_F(DialUpTest, AShareTheSystemMountsWithTheLineIsConnectedAsItIs) {
  // The share is there already once the line is up; it is not mounted a second time.
  std::filesystem::create_directories(Shares.GvfsFolder("//srv/data") + "/data");
  // Any attempt to mount would now fail, so reaching the connected state proves that the existing
  // folder was used.
  Shares.Answer = connections::ShareOutcome::Failed;
  Ctx().State.RunActive = false;
  Settings.DeviceName = "//srv/data";
  Dial->StatusChanged({LinkState::Connected, "Connected"});
  Dial->ConnectDialUpShare();
  EXPECT_TRUE(Shares.Calls.empty());
  EXPECT_EQ(MemoCount("Connected to //srv/data"), 1);
  EXPECT_EQ(Dial->State.DialState, connections::kDialUp);
}

// Besides reaching the share service unchanged, the password must appear neither in the dial-up
// log nor in the status texts the host was shown.
TEST_F(DialUpTest, TheLogonOfTheSettingsGoesToTheShareService) {
  Settings.UserName = "ann";
  Settings.PassWord = "s3cret";
  Settings.Domain = "CORP";
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  ASSERT_EQ(Shares.Logons.size(), 1u);
  EXPECT_EQ(Shares.Logons[0].UserName, "ann");
  EXPECT_EQ(Shares.Logons[0].Password, "s3cret");
  EXPECT_EQ(Shares.Logons[0].Domain, "CORP");
  EXPECT_EQ(Memo().find("s3cret"), std::string::npos);
  for (const std::string& status : Host.Statuses) EXPECT_EQ(status.find("s3cret"), std::string::npos);
}

// The first tick delivers the queued event and handles the drop; the second finds the line still
// down and must add nothing. The stop is already confirmed, so PollStop reports it without an
// answer having been queued for the host.
TEST_F(DialUpTest, AConnectionThatDropsDuringARunStopsItAndIsReportedOnce) {
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  Service.Drop();
  Dial->ConnectionWatch();
  Dial->ConnectionWatch();
  EXPECT_EQ(MemoCount("Connection terminated!"), 1) << Memo();
  EXPECT_FALSE(Dial->State.DialUpConnected);
  EXPECT_FALSE(Dial->State.DisconnectEnabled);
  EXPECT_EQ(Ctx().State.StopRequest, engine::kStopConfirmed);
  EXPECT_GT(engine::PollStop(Ctx()), 0);
}

// The watch may find the line down before the status event tells of it: the run stops all the
// same, and the drop is reported once.
TEST_F(DialUpTest, ADropTheWatchSeesFirstStopsTheRunToo) {
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  // No event is queued, so the watch can learn of the drop only by asking the service for its
  // state.
  Service.DropSilently();
  Dial->ConnectionWatch();
  Dial->ConnectionWatch();
  EXPECT_EQ(MemoCount("Connection terminated!"), 1) << Memo();
  EXPECT_FALSE(Dial->State.DialUpConnected);
  EXPECT_EQ(Ctx().State.StopRequest, engine::kStopConfirmed);
}

// A whole run of the Synchronize command over a batch list whose row lies behind the line: the
// line drops while the files are copied, as the half-second tick would find it.
TEST_F(DialUpTest, ALineThatDropsDuringABatchRunStopsTheRun) {
  // The run is started by the Synchronize command below instead of by the fixture's flag.
  Ctx().State.RunActive = false;
  Settings.OpenFolderWithDialUp = [this](engine::SyncContext&, const std::string& folder, bool targetPanel) {
    return Dial->OpenFolderWithDialUp(folder, targetPanel);
  };
  // The mounted share has to contain the row's target: "data/one" inside //srv/data is
  // //srv/data/data/one.
  Shares.Folders = {"data/one"};
  for (int i = 0; i < 40; ++i) Tree.AddFile("one/file" + std::to_string(i) + ".txt", "content " + std::to_string(i));
  FillActiveRow(1, Tree.Path("one"), "//srv/data/data/one");
  Settings.Batch.Active.SetCell(1, settings::kColUseRas, "-1");
  Settings.Batch.Active.SetCell(1, settings::kColAddFiles, "-1");
  Settings.Batch.RunBatchListEnabled = true;
  Ctx().Options.RunBatchList = true;
  int copiedWhenDropped = -1;
  Host.OnProcessEvents = [&](int) {
    // Minus one means that the line has not been dropped yet, so it goes down just once, after at
    // least five of the forty files. The watch is called on every round of event processing, in
    // place of the timer.
    if (copiedWhenDropped < 0 && Dial->State.DialUpConnected && Ctx().Counters.TotFilesAdded >= 5) {
      copiedWhenDropped = static_cast<int>(Ctx().Counters.TotFilesAdded);
      Service.Drop();
    }
    Dial->ConnectionWatch();
  };
  const engine::RunOutcome outcome = engine::SyncButtonClick(Ctx(), engine::Originator::SyncButton);
  EXPECT_EQ(outcome, engine::RunOutcome::Stopped) << Memo();
  // Without this check the next one could pass for a run that never copied a file or never lost
  // its line.
  ASSERT_GE(copiedWhenDropped, 5) << Memo() << Ctx().Counters.TotFilesAdded << " added";
  EXPECT_LT(Ctx().Counters.TotFilesAdded, 40);
  EXPECT_EQ(MemoCount("Connection terminated!"), 1) << Memo();
  // Nothing is left to hang up at the end of the run.
  EXPECT_EQ(MemoCount("Sync Completed: Disconnect"), 0) << Memo();
}

// A repeated status and an empty one leave no trace. The report's text is filled up with blanks to
// 26 characters: the 18 of "Dialling Mobile..." and 8 blanks.
TEST_F(DialUpTest, TheSameStatusTwiceIsLoggedAndReportedOnce) {
  Dial->StatusChanged({LinkState::Dialling, "Dialling Mobile..."});
  Dial->StatusChanged({LinkState::Dialling, "Dialling Mobile..."});
  Dial->StatusChanged({LinkState::Dialling, ""});
  EXPECT_EQ(MemoCount("Dialling Mobile..."), 1);
  EXPECT_EQ(Dial->State.Memo1.size(), 2u);  // "Idle" and the status
  EXPECT_EQ(MessageCount("Dialling Mobile...        "), 1);
}

TEST_F(DialUpTest, TheEndOfARunHangsUpAndSaysSo) {
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  // 3725 seconds are one hour, two minutes and five seconds, which the report must show as
  // 1:02:05.
  Ctx().State.RunStartedAt = Time.WallSeconds() - 3725;
  Dial->RunEnded();
  EXPECT_EQ(Service.HangUps, 1);
  EXPECT_EQ(MemoCount("Sync Completed: Disconnect"), 1);
  EXPECT_EQ(MessageCount("Sync Completed: Disconnect"), 1);
  EXPECT_EQ(MessageCount("Elapsed Time: 1:02:05     "), 1)
      << ::testing::PrintToString(Ctx().Reports.Page(reporting::kMessages).Lines());
  EXPECT_FALSE(Dial->State.DialUpConnected);
  EXPECT_EQ(Ctx().StatusText, "Ready");
  // Nothing to hang up the next time.
  Dial->RunEnded();
  EXPECT_EQ(Service.HangUps, 1);
}

// The hang-up has to follow from the line being up, not from the setting, which a later row may
// have changed since the dial.
TEST_F(DialUpTest, ARunEndingWithTheServiceSwitchedOffStillHangsUpTheLineItDialled) {
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  Settings.UseRAS = false;  // the last row of the list switched it off
  Dial->RunEnded();
  EXPECT_EQ(Service.HangUps, 1);
  EXPECT_EQ(MemoCount("Sync Completed: Disconnect"), 1) << Memo();
}

// The counterpart of the test before: the setting is off here too, but the line was not dialled by
// a run, so the end of a run must leave it up. The ticks let the queued events reach the
// controller, which a manual connection does not wait for.
TEST_F(DialUpTest, AManualConnectionOutlivesARunWithTheServiceSwitchedOff) {
  Settings.DeviceName = "//srv/data";
  Ctx().State.RunActive = false;
  Dial->DirectConnectButtonClick();
  for (int tick = 0; tick < 3; ++tick) Dial->ConnectionWatch();
  ASSERT_TRUE(Dial->State.DialUpConnected);
  Settings.UseRAS = false;
  Dial->RunEnded();
  for (int tick = 0; tick < 3; ++tick) Dial->ConnectionWatch();
  EXPECT_EQ(Service.HangUps, 0);
  // The share of a connection made by hand is never connected, not even after a run.
  EXPECT_TRUE(Shares.Calls.empty());
}

// The stop is only asked for at first; PollStop puts the question to the host, and the queued Yes
// turns it into a hang-up.
TEST_F(DialUpTest, AConfirmedStopHangsUpAConnectionThatIsUp) {
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  Host.Answers.push_back(engine::kMrYes);
  Ctx().State.StopRequest = engine::kStopAsked;
  EXPECT_GT(engine::PollStop(Ctx()), 0);
  EXPECT_EQ(MemoCount("User Disconnect"), 1);
  EXPECT_EQ(Service.HangUps, 1);
}

// The device name is a share that would connect if tried, and the ticks give the watch several
// chances to do so. The button is closed as soon as it is clicked, before any status has come.
TEST_F(DialUpTest, ConnectNowNeverConnectsTheShare) {
  Settings.DeviceName = "//srv/data";
  Ctx().State.RunActive = false;
  Dial->DirectConnectButtonClick();
  EXPECT_FALSE(ControlsNow()[settings::ControlId::DirectConnectButton]);
  for (int tick = 0; tick < 4; ++tick) Dial->ConnectionWatch();
  EXPECT_TRUE(Dial->State.DialUpConnected);
  EXPECT_TRUE(Shares.Calls.empty());
  EXPECT_EQ(Dial->State.ShareDone, "_");
}

// The same question is answered with No and then with Yes. No has to leave the line untouched; Yes
// takes it down, logs it once and opens the connect button again.
TEST_F(DialUpTest, DisconnectAsksTheStopQuestionAndHangsUpOnYes) {
  Settings.DeviceName = "//srv/data";
  Ctx().State.RunActive = false;
  Dial->DirectConnectButtonClick();
  for (int tick = 0; tick < 3; ++tick) Dial->ConnectionWatch();
  ASSERT_TRUE(Dial->State.DisconnectEnabled);
  Host.Answers.push_back(engine::kMrNo);
  Dial->DisconnectButtonClick();
  EXPECT_EQ(Host.Boxes.back().Text, "Are you sure you want to terminate the current operation?");
  EXPECT_TRUE(Dial->State.DialUpConnected);
  EXPECT_EQ(Service.HangUps, 0);
  Host.Answers.push_back(engine::kMrYes);
  Dial->DisconnectButtonClick();
  EXPECT_FALSE(Dial->State.DialUpConnected);
  EXPECT_FALSE(Dial->State.DisconnectEnabled);
  EXPECT_GE(Service.HangUps, 1);
  EXPECT_EQ(MemoCount("User Disconnect"), 1) << Memo();
  EXPECT_TRUE(ControlsNow()[settings::ControlId::DirectConnectButton]);
  // The stop ended nothing but the line: the next run is not stopped by it.
  EXPECT_EQ(Ctx().State.StopRequest, engine::kNoStop);
  EXPECT_EQ(engine::PollStop(Ctx()), 0);
  EXPECT_EQ(Ctx().StatusText, "Ready");
}

// The failure comes back from the click itself, with no status event to follow, so the button must
// be given back there. The log shows the reason the service names.
TEST_F(DialUpTest, ConnectNowThatCannotStartGivesTheControlsBack) {
  Service.Starts = false;
  Dial->DirectConnectButtonClick();
  EXPECT_TRUE(ControlsNow()[settings::ControlId::DirectConnectButton]);
  EXPECT_EQ(MemoCount("NetworkManager is not running"), 1);
}

// Differs from a dial that starts and fails: that one leaves the dial pending and the run going,
// while this one gives up and confirms the stop.
TEST_F(DialUpTest, ADialThatCannotStartStopsTheRun) {
  Service.Starts = false;
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  EXPECT_EQ(MemoCount("Could Not Connect To RAS Port"), 1);
  EXPECT_EQ(Ctx().State.StopRequest, engine::kStopConfirmed);
  EXPECT_EQ(Dial->State.DialState, connections::kDialGivenUp);
}

// Characters are counted, not digits: "555123" has six and is too short, "5551234" has seven and
// is enough, and the plus sign counts in "+4930123". The loop ends on an allowed number, so the
// change of user name after it must keep the button allowed.
TEST_F(DialUpTest, PhoneNumbersShorterThanSevenCharactersKeepConnectNowDisabled) {
  for (const auto& [number, allowed] : std::vector<std::pair<std::string, bool>>{
           {"555123", false}, {"5551234", true}, {"", false}, {"+4930123", true}}) {
    Settings.PhoneNumber = number;
    Dial->PhoneNumberChanged();
    EXPECT_EQ(Dial->State.ConnectNowAllowed, allowed) << number;
  }
  Dial->UserNameChanged();
  EXPECT_TRUE(Dial->State.ConnectNowAllowed);
}

TEST_F(DialUpTest, TheChosenConnectionDecidesWhichControlsOpen) {
  Service.ProfileNames = {"Mobile", "Office VPN"};
  Dial->RefreshProfiles();
  // The service's profiles stand between two fixed entries, so "Mobile" has index 1.
  EXPECT_EQ(Settings.PhoneBookEntries,
            (std::vector<std::string>{"Use manual settings", "Mobile", "Office VPN", "Add Dial-Up Connection"}));
  Dial->AccountNoComboChanged("Mobile");
  EXPECT_EQ(Settings.DialUpEntryName, "Mobile");
  EXPECT_EQ(Settings.PhoneBookEntry, 1);
  // A stored profile opens its configuration button and closes the phone number; manual settings
  // turn both round.
  auto states = ControlsNow();
  EXPECT_TRUE(states[settings::ControlId::ConfigPhonBkButton]);
  EXPECT_FALSE(states[settings::ControlId::PhoneNumber]);
  EXPECT_TRUE(states[settings::ControlId::DirectConnectButton]);
  Dial->AccountNoComboChanged("Use manual settings");
  states = ControlsNow();
  EXPECT_FALSE(states[settings::ControlId::ConfigPhonBkButton]);
  EXPECT_TRUE(states[settings::ControlId::PhoneNumber]);
  // Switching the controls off outweighs the choice: the phone number closes although manual
  // settings are still selected.
  Dial->EnableDialUpControls(false);
  states = ControlsNow();
  EXPECT_FALSE(states[settings::ControlId::DirectConnectButton]);
  EXPECT_FALSE(states[settings::ControlId::AccountNoCombo]);
  EXPECT_FALSE(states[settings::ControlId::PhoneNumber]);
}

}  // namespace
}  // namespace halvoren::testing
