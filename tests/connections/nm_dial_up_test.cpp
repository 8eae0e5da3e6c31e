// The dial-up service against NetworkManager's D-Bus interface as python3-dbusmock presents
// it, on a private bus, alone and under the dial-up controller.
#include <gtest/gtest.h>

#include <algorithm>

#include "connections/nm_dial_up_service.h"
#include "connections/nm_mock.h"
#include "connections/nm_status.h"
#include "dial_up_fixture.h"
#include "engine/context.h"
#include "engine/run_state.h"

namespace halvoren::testing {
namespace {

using connections::LinkState;
using connections::NmDialUpService;
using connections::StatusEvent;

// Pumps the service until `done` holds or about five seconds have passed.
template <class Done>
bool PumpUntil(connections::DialUpService& service, Done done) {
  // The condition is tested before each wait, so one that already holds costs no time. It is
  // tested once more after the loop, so an event that arrives in the very last wait still counts.
  for (int round = 0; round < 250 && !done(); ++round) service.Wait(20);
  return done();
}

// Mock is built before a test body runs and destroyed after it, so a service made in the body
// finds the private bus address already in the environment and is gone before the bus is.
struct NmServiceTest : ::testing::Test {
  NmMock Mock;
};

TEST_F(NmServiceTest, ProfilesOfTheDialUpKindsAreListedSorted) {
  ASSERT_TRUE(Mock.Ready());
  Mock.AddDialProfile("Mobile", "gsm");
  Mock.AddDialProfile("Home WiFi", "802-11-wireless");
  Mock.AddDialProfile("Office VPN", "vpn");
  Mock.AddDialProfile("DSL", "pppoe");
  Mock.AddDialProfile("Wired", "802-3-ethernet");
  NmDialUpService service;
  EXPECT_EQ(service.LastFailure(), "");
  // Five profiles went in unsorted. The gsm, vpn and pppoe kinds stay, the wireless and ethernet
  // ones drop out, and the rest come back in name order rather than in the order they were added.
  EXPECT_EQ(service.Profiles(), (std::vector<std::string>{"DSL", "Mobile", "Office VPN"}));
}

TEST_F(NmServiceTest, ADialOfAProfileReportsDiallingThenConnectedAndHangsUp) {
  ASSERT_TRUE(Mock.Ready());
  Mock.AddDialProfile("Mobile", "gsm");
  NmDialUpService service;
  std::vector<StatusEvent> events;
  service.OnStatus = [&](const StatusEvent& event) { events.push_back(event); };
  connections::DialRequest request;
  // With Manual off the dial goes by EntryName. The manual test further down leaves the flag at
  // its default and fills in the number and logon instead.
  request.Manual = false;
  request.EntryName = "Mobile";
  // A true result only means that the dial has started. Its outcome arrives as status events while
  // the service is pumped.
  ASSERT_TRUE(service.DialConnection(request));
  // The state can read "connected" a moment before the pump has delivered its event.
  ASSERT_TRUE(PumpUntil(service, [&] { return !events.empty() && events.back().State == LinkState::Connected; }))
      << Mock.CallLog();
  EXPECT_EQ(service.State(), LinkState::Connected);
  // The count is a lower bound because further reports may fall between the two; only the first
  // and the last text are fixed.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().Text, "Dialling Mobile...");
  EXPECT_EQ(events.back().Text, "Connected to Mobile");
  EXPECT_EQ(Mock.ActivePaths().size(), 1u);

  // Nothing is pumped after this call, so the state must already be Disconnected, and the mock's
  // active connection gone, when it returns.
  service.HangUpConnection();
  EXPECT_EQ(service.State(), LinkState::Disconnected);
  EXPECT_TRUE(Mock.ActivePaths().empty());
}

TEST_F(NmServiceTest, AProfileThatIsNotThereDoesNotStart) {
  ASSERT_TRUE(Mock.Ready());
  Mock.AddDialProfile("Home WiFi", "802-11-wireless");
  NmDialUpService service;
  connections::DialRequest request;
  request.Manual = false;
  request.EntryName = "Home WiFi";  // no dial-up profile
  EXPECT_FALSE(service.DialConnection(request));
  EXPECT_EQ(service.LastFailure(), "No connection profile named Home WiFi");
  // The refusal comes before any dial reaches the mock. A failed count query would give -1 and so
  // could not pass for zero.
  EXPECT_EQ(Mock.DialCount(), 0);
}

TEST_F(NmServiceTest, AFailedDialReportsTheReason) {
  ASSERT_TRUE(Mock.Ready());
  Mock.AddDialProfile("Mobile", "gsm");
  Mock.SetDialOutcome("fail");
  NmDialUpService service;
  std::vector<StatusEvent> events;
  service.OnStatus = [&](const StatusEvent& event) { events.push_back(event); };
  connections::DialRequest request;
  request.Manual = false;
  request.EntryName = "Mobile";
  // A dial that is going to fail still starts successfully; the failure shows only in the later
  // Disconnected event, whose text carries the reason.
  ASSERT_TRUE(service.DialConnection(request));
  ASSERT_TRUE(PumpUntil(service, [&] {
    return !events.empty() && events.back().State == LinkState::Disconnected;
  })) << Mock.CallLog();
  EXPECT_EQ(events.back().Text, "Disconnected: the connection attempt failed");
  EXPECT_EQ(service.State(), LinkState::Disconnected);
}

TEST_F(NmServiceTest, TheManualSettingsDialAVolatileProfileThatCarriesTheLogon) {
  ASSERT_TRUE(Mock.Ready());
  NmDialUpService service;
  connections::DialRequest request;
  request.PhoneNumber = "*99#5551234";
  request.UserName = "ann";
  request.Password = "s3cret";
  request.Domain = "CORP";
  ASSERT_TRUE(service.DialConnection(request));
  ASSERT_TRUE(PumpUntil(service, [&] { return service.State() == LinkState::Connected; })) << Mock.CallLog();
  // NetworkManager keeps a volatile profile in memory only and drops it once its connection ends,
  // which is why the settings are read below while the line is still up.
  EXPECT_EQ(Mock.LastAddOptions(), std::vector<std::string>{"persist=volatile"});
  const std::vector<std::string> connections = Mock.Connections();
  // This test adds no profile itself, so the single entry must be the one the dial created. The
  // assertion also guards the index on the next line.
  ASSERT_EQ(connections.size(), 1u);
  const std::string settings = Mock.ConnectionSettings(connections[0]);
  EXPECT_NE(settings.find("'number': <'*99#5551234'>"), std::string::npos) << settings;
  // User and domain are joined as CORP\ann. Printing the variant doubles the backslash and the C++
  // literal doubles it again, hence four here for one in the value.
  EXPECT_NE(settings.find("'username': <'CORP\\\\ann'>"), std::string::npos) << settings;
  EXPECT_NE(settings.find("'password': <'s3cret'>"), std::string::npos) << settings;
}

TEST_F(NmServiceTest, WithoutNetworkManagerNothingStarts) {
  ASSERT_TRUE(Mock.Ready());
  // A bus on which nobody owns NetworkManager's name.
  ScopedEnv elsewhere("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/halvoren-bus");
  NmDialUpService service;
  // Without a reachable bus the service can still be constructed and asked: the dial returns
  // false, a failure text is set and the profile list is empty.
  EXPECT_FALSE(service.DialConnection(connections::DialRequest{}));
  EXPECT_NE(service.LastFailure(), "");
  EXPECT_TRUE(service.Profiles().empty());
}

TEST(NmStatus, ActiveConnectionStatesBecomeStatusTexts) {
  struct Case {
    std::uint32_t State;
    std::uint32_t Reason;
    LinkState Link;
    const char* Text;
  };
  // A connection being deactivated still counts as Connected, since the line is up until the
  // deactivated state arrives. A reason without a wording of its own falls back to its number, as
  // 99 does, and the unknown state gives an empty text.
  for (const Case& c : std::vector<Case>{
           {connections::kNmActiveActivating, 0, LinkState::Dialling, "Dialling Mobile..."},
           {connections::kNmActiveActivated, 0, LinkState::Connected, "Connected to Mobile"},
           {connections::kNmActiveDeactivating, 2, LinkState::Connected, "Disconnecting Mobile..."},
           {connections::kNmActiveDeactivated, 2, LinkState::Disconnected, "Disconnected: disconnected by the user"},
           {connections::kNmActiveDeactivated, 9, LinkState::Disconnected,
            "Disconnected: no password or secrets were given"},
           {connections::kNmActiveDeactivated, 99, LinkState::Disconnected, "Disconnected: reason 99"},
           {connections::kNmActiveUnknown, 0, LinkState::Disconnected, ""},
       }) {
    EXPECT_EQ(connections::LinkStateOf(c.State), c.Link) << c.Text;
    EXPECT_EQ(connections::StatusTextOf(c.State, c.Reason, "Mobile"), c.Text);
  }
}

// The controller with the real service on the mock: a run's folder behind a connection.
struct NmDialUpTest : DialUpFixture, ::testing::Test {
  // If the mock is not ready the constructor leaves Service null and connects nothing. Each test
  // therefore asserts Mock.Ready() first, before it touches Dial or Service.
  NmDialUpTest() {
    if (!Mock.Ready()) return;
    Mock.AddDialProfile("Mobile", "gsm");
    Service = std::make_unique<NmDialUpService>();
    Connect(*Service);
    Settings.DialUpEntryName = "Mobile";
    Ctx().State.RunActive = true;
  }
  // The controller goes before the service it listens to.
  ~NmDialUpTest() override { Dial.reset(); }
  // Members are destroyed in reverse order, so Service goes while the mock's bus still runs. Dial
  // sits in the base fixture and would outlive both, which is why the destructor resets it by
  // hand.
  NmMock Mock;
  std::unique_ptr<NmDialUpService> Service;
};

TEST_F(NmDialUpTest, ADialThatConnectsOpensTheFolderOnTheShare) {
  ASSERT_TRUE(Mock.Ready());
  // The call returns only when the dial has been decided, so the test needs no pumping of its own.
  EXPECT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true)) << Memo();
  EXPECT_EQ(Ctx().TargetPanel.Folder, "//srv/data/data");
  EXPECT_EQ(MemoCount("Dialling Mobile..."), 1) << Memo();
  EXPECT_EQ(MemoCount("Connected to Mobile"), 1);
  // The share is named by its root: the folder //srv/data/data is logged as a connection to
  // //srv/data.
  EXPECT_EQ(MemoCount("Connected to //srv/data"), 1);
  EXPECT_EQ(MessageCount("Connected to Mobile       "), 1);
  EXPECT_EQ(Mock.DialCount(), 1);
}

TEST_F(NmDialUpTest, AFailingDialIsRetriedAfterTheCountdownUpToTheAttempts) {
  ASSERT_TRUE(Mock.Ready());
  Mock.SetDialOutcome("fail");
  // The setting counts dials in all, not repeats after the first: "2" gives two dials with one
  // countdown between them.
  Settings.RedialAttempts = "2";
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true)) << Memo();
  EXPECT_EQ(Mock.DialCount(), 2);
  ASSERT_EQ(Countdown.Shown.size(), 1u);
  EXPECT_EQ(Countdown.Shown[0].first, "Retry Dial-Up server will");
  EXPECT_EQ(Countdown.Shown[0].second, 30);
  // No share is contacted when the line never came up.
  EXPECT_TRUE(Shares.Calls.empty());
}

TEST_F(NmDialUpTest, OneAttemptGivesUpAtOnceWithoutACountdown) {
  ASSERT_TRUE(Mock.Ready());
  Mock.SetDialOutcome("fail");
  Settings.RedialAttempts = "1";
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  EXPECT_EQ(Mock.DialCount(), 1);
  // With a single attempt no further dial follows, so there is nothing to count down to.
  EXPECT_TRUE(Countdown.Shown.empty());
}

TEST_F(NmDialUpTest, AStopWhileTheDialIsPendingOpensNothingAndEndsTheDial) {
  ASSERT_TRUE(Mock.Ready());
  Mock.SetDialOutcome("hang");
  // Three attempts are allowed so that the single dial counted below proves that the stop also
  // cancels the retries.
  Settings.RedialAttempts = "3";
  // The stop is raised from inside the blocking call, at the twentieth round of event processing,
  // when the dial is under way and, with the "hang" outcome, would stay pending.
  Host.OnProcessEvents = [this](int call) {
    if (call == 20) Ctx().State.StopRequest = engine::kStopAsked;
  };
  // The answer is queued beforehand because the question comes up while OpenFolderWithDialUp is
  // still running.
  Host.Answers.push_back(engine::kMrYes);
  EXPECT_FALSE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  EXPECT_EQ(Dial->State.DialState, connections::kDialFailed);
  EXPECT_EQ(Mock.DialCount(), 1);
  EXPECT_TRUE(Countdown.Shown.empty());
  // The dial that was still going on is ended, not left to come up later.
  EXPECT_EQ(MemoCount("User Disconnect"), 1) << Memo();
  EXPECT_TRUE(Mock.ActivePaths().empty());
  EXPECT_TRUE(Shares.Calls.empty());
}

TEST_F(NmDialUpTest, ALineThatDropsDuringTheRunStopsIt) {
  ASSERT_TRUE(Mock.Ready());
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true)) << Memo();
  Mock.DropConnections();
  // Wait lets the service take in the bus signals and ConnectionWatch lets the controller act on
  // them, so both are needed in each round. The loop ends as soon as the controller sees the line
  // as down, or after 250 rounds.
  for (int tick = 0; tick < 250 && Dial->State.DialUpConnected; ++tick) {
    Service->Wait(20);
    Dial->ConnectionWatch();
  }
  EXPECT_EQ(MemoCount("Connection terminated!"), 1) << Memo();
  EXPECT_EQ(MemoCount("Disconnected: the device was disconnected"), 1) << Memo();
  // No answer was queued: a dropped line sets the stop as already confirmed instead of asking
  // first.
  EXPECT_EQ(Ctx().State.StopRequest, engine::kStopConfirmed);
}

TEST_F(NmDialUpTest, TheEndOfTheRunHangsTheConnectionUp) {
  ASSERT_TRUE(Mock.Ready());
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true)) << Memo();
  // One active connection is established here so that the empty list after RunEnded proves that
  // the hang-up took place.
  ASSERT_EQ(Mock.ActivePaths().size(), 1u);
  Dial->RunEnded();
  EXPECT_TRUE(Mock.ActivePaths().empty());
  EXPECT_EQ(MemoCount("Sync Completed: Disconnect"), 1);
  // The hang-up of the program's own making is no dropped line.
  for (int tick = 0; tick < 10; ++tick) Dial->ConnectionWatch();
  EXPECT_EQ(MemoCount("Connection terminated!"), 0) << Memo();
}

// NetworkManager tells of the hang-up while "Disconnect" is still ending the line; the log says
// "User Disconnect" once all the same.
TEST_F(NmDialUpTest, DisconnectAfterConnectNowEndsTheLineAndSaysSoOnce) {
  ASSERT_TRUE(Mock.Ready());
  // The fixture marks a run as active; this test works the buttons outside a run.
  Ctx().State.RunActive = false;
  // Unlike OpenFolderWithDialUp, the button only starts the dial, so the test pumps the service
  // and the watch until the controller reports the connection.
  Dial->DirectConnectButtonClick();
  for (int tick = 0; tick < 250 && !Dial->State.DialUpConnected; ++tick) {
    Service->Wait(20);
    Dial->ConnectionWatch();
  }
  ASSERT_TRUE(Dial->State.DialUpConnected) << Memo();
  Host.Answers.push_back(engine::kMrYes);
  Dial->DisconnectButtonClick();
  // These extra rounds give late signals about the hang-up time to arrive; a second log line or a
  // false "Connection terminated!" would show up here.
  for (int tick = 0; tick < 10; ++tick) {
    Service->Wait(20);
    Dial->ConnectionWatch();
  }
  EXPECT_TRUE(Mock.ActivePaths().empty());
  EXPECT_FALSE(Dial->State.DialUpConnected);
  EXPECT_EQ(MemoCount("User Disconnect"), 1) << Memo();
  EXPECT_EQ(MemoCount("Connection terminated!"), 0) << Memo();
  EXPECT_EQ(Ctx().StatusText, "Ready");
}

TEST_F(NmDialUpTest, AStatusNetworkManagerRepeatsIsLoggedOnce) {
  ASSERT_TRUE(Mock.Ready());
  ASSERT_TRUE(Dial->OpenFolderWithDialUp(engine::Originator::SyncButton, "//srv/data/data", true));
  // The controller is handed the same state and text that the dial has already reported, and both
  // counts must stay at one.
  Dial->StatusChanged({LinkState::Connected, "Connected to Mobile"});
  EXPECT_EQ(MemoCount("Connected to Mobile"), 1);
  EXPECT_EQ(MessageCount("Connected to Mobile       "), 1);
}

}  // namespace
}  // namespace halvoren::testing
