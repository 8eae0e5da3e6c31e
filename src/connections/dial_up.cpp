#include "connections/dial_up.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "automation/countdown.h"
#include "engine/context.h"
#include "engine/scoped_value.h"
#include "engine/stop_and_errors.h"
#include "platform/mounts.h"
#include "settings/batch_grid.h"
#include "settings/settings_state.h"

namespace halvoren::connections {

using engine::SyncContext;

namespace {

std::string Padded(const std::string& text) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%-26s", text.c_str());
  // Longer texts are never cut.
  return text.size() >= 26 ? text : std::string(buffer);
}

std::string ElapsedText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buffer;
}

}  // namespace

int FieldNumber(const std::string& text, int fallback) {
  int value = 0;
  const char* begin = text.data();
  while (begin != text.data() + text.size() && *begin == ' ') ++begin;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc() || begin == end) return fallback;
  return value;
}

DialUp::DialUp(SyncContext& context, settings::SettingsState& settings, DialUpService& service, ShareService& shares)
    : context_(context), settings_(settings), service_(service), shares_(shares) {
  context_.StopListeners.push_back(this);
  service_.OnStatus = [this](const StatusEvent& event) { StatusChanged(event); };
}

DialUp::~DialUp() {
  service_.OnStatus = nullptr;
  auto& listeners = context_.StopListeners;
  listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
}

void DialUp::Changed() const {
  if (OnChanged) OnChanged();
}

void DialUp::Log(const std::string& line) {
  State.Memo1.push_back(line);
  if (OnLogLine) OnLogLine(line);
  // Memo1 changed: its last line goes to the status line.
  context_.StatusMsg(line);
  Changed();
}

bool DialUp::ConnectionUp() { return service_.State() == LinkState::Connected; }

bool DialUp::FolderExists(const std::string& folder) const {
  auto entry = context_.Fs.Stat(folder, false);
  return entry && entry.Value.Kind == platform::EntryKind::Directory;
}

void DialUp::PointPanel(const std::string& folder, bool targetPanel) {
  (targetPanel ? context_.TargetPanel.Folder : context_.SourcePanel.Folder) = folder;
}

DialRequest DialUp::Request() const {
  DialRequest request;
  request.EntryName = settings_.DialUpEntryName;
  request.Manual = request.EntryName.empty() || request.EntryName == kManualSettings;
  request.PhoneNumber = settings_.PhoneNumber;
  request.CallbackNumber = settings_.CBNumber;
  request.UserName = settings_.UserName;
  request.Password = settings_.PassWord;
  request.Domain = settings_.Domain;
  request.Device = settings_.DeviceName;
  return request;
}

bool DialUp::OpenFolderWithDialUp(const std::string& folder, bool targetPanel) {
  const engine::RunState& run = context_.State;
  const engine::Originator originator = run.RunActive && !run.PreSyncRun ? engine::Originator::SyncButton
                                                                         : engine::Originator::PreReportButton;
  return OpenFolderWithDialUp(originator, folder, targetPanel);
}

bool DialUp::OpenFolderWithDialUp(engine::Originator originator, const std::string& folder, bool targetPanel) {
  if (!settings_.UseRAS) {
    if (!FolderExists(folder)) return false;
    PointPanel(folder, targetPanel);
    return true;
  }
  if (folder.empty()) return false;
  if (platform::IsNetworkPath(folder)) {
    State.RemoteShareRoot = platform::NetworkRoot(folder);
    settings_.DeviceName = State.RemoteShareRoot;
    Changed();
  }
  // Drive letters do not exist here: a folder is dialled for as it stands.
  const bool bySync = originator == engine::Originator::SyncButton;
  for (;;) {
    // Step 5.1 and 5.2: the folder, or at least its drive, can be reached.
    if (FolderExists(folder)) {
      PointPanel(folder, targetPanel);
      return true;
    }
    const std::vector<platform::MountEntry> mounts = context_.Fs.Mounts();
    const std::string root = platform::DriveRoot(folder, mounts);
    if (platform::DriveRootAvailable(root, mounts)) return false;
    if (State.RemoteShareRoot.empty() &&
        (State.DisconnectEnabled || !settings_.UseRAS || !bySync || State.DialState == kDialGivenUp)) {
      State.DialedDrive.clear();
      State.DialState = kDialPending;
      return false;
    }
    // Connected and the share is there, but the folder is not: no other folder stands in for it.
    if (State.DialUpConnected && FolderExists(State.RemoteShareRoot)) return false;
    int attemptsLeft = std::max(1, FieldNumber(settings_.RedialAttempts, 1));
    if (!context_.State.RunActive) return false;

    bool again = true;
    while (again) {
      again = false;
      if (settings_.DeviceName.empty()) {
        (void)engine::HandleRunError(context_, kNoDeviceMessage, kErrorNoDialUpDevice);
        return false;
      }
      if (!ConnectionUp() && bySync) {
        (void)engine::HandleRunError(context_, settings_.DeviceName, kErrorDialUpDevice);
        State.DialState = kDialPending;
        State.ShareDone.clear();
        if (service_.DialConnection(Request())) {
          dialledForRun_ = true;
          State.DialedDrive = root;
          State.DisconnectEnabled = true;
          Changed();
          if (!WaitForDial()) {
            State.DialState = kDialFailed;
            return false;
          }
          if (State.DialState == kDialFailed) {
            if (!RetryAfterCountdown(attemptsLeft)) return false;
            again = true;
            continue;
          }
          if (!State.ShareDone.empty()) State.DialState = State.ShareDone.front();
          context_.Ui.ProcessEvents();
          break;  // back to step 5.1
        }
        const std::string why = service_.LastFailure();
        if (!why.empty()) Log(why);
      }
      if (context_.State.OperationActive || context_.State.RunActive) State.DialState = kDialGivenUp;
      context_.State.StopRequest = engine::kStopConfirmed;
      Log("Could Not Connect To RAS Port");
      return false;
    }
  }
}

bool DialUp::WaitForDial() {
  auto lastWatch = context_.Time.NowMs();
  while (State.DialState == kDialPending) {
    service_.Wait(20);
    if (engine::PollStop(context_) > 0) return false;
    // The watch runs on the tick as well; a wait away from the window's timers does not miss it.
    const auto now = context_.Time.NowMs();
    if (now - lastWatch >= 500 || State.DialUpConnected) {
      lastWatch = now;
      ConnectionWatch();
    }
  }
  return true;
}

bool DialUp::RetryAfterCountdown(int& attemptsLeft) {
  if (attemptsLeft > 1) {
    automation::CountdownAnswer answer = automation::CountdownAnswer::Go;
    const int seconds = FieldNumber(settings_.RedialInterval, 0);
    automation::CountdownNotice* notice = countdown_ ? countdown_() : nullptr;
    if (notice != nullptr && seconds > 0) answer = notice->Show(kRetryDialUpLine, seconds, 0);
    if (answer == automation::CountdownAnswer::Go) {
      State.DialState = kDialPending;
      --attemptsLeft;
      return true;
    }
  }
  State.DialState = kDialPending;
  return false;
}

void DialUp::EnableDialUpControls(bool on) {
  settings_.DialUpControlsEnabled = on;
  // Off with the service switched off is the switch's own rule; nothing is held then.
  settings_.DialUpControlsHeld = !on && settings_.UseRAS;
  Changed();
}

void DialUp::ConnectionWatch() {
  // The share's mount lets events be handled, and with them the next tick: one watch at a time.
  if (watching_) return;
  const engine::ScopedValue<bool> watching(watching_, true, false);
  service_.Pump();
  if (!State.DialUpConnected) return;
  switch (service_.State()) {
    case LinkState::Connected:
      ConnectDialUpShare();
      break;
    case LinkState::Disconnected:
      // The status event may have told of it first; "Connection terminated!" is written once.
      if (State.DialUpConnected) {
        State.DialUpConnected = false;
        Log("Connection terminated!");
        service_.HangUpConnection();
        EnableDialUpControls(settings_.UseRAS);
        // Seen here before its status event: the run under it ends all the same.
        if (context_.State.RunActive || context_.State.OperationActive) context_.State.StopRequest = engine::kStopConfirmed;
      }
      break;
    case LinkState::Dialling:
      break;
  }
}

void DialUp::ConnectDialUpShare() {
  if (!State.ShareDone.empty()) return;
  // A share the system mounts by itself once the line is up (a CIFS mount, one mounted already)
  // is connected as it is: mounting it a second time could only fail.
  const bool reachable = !settings_.DeviceName.empty() && FolderExists(settings_.DeviceName);
  const ShareResult result =
      reachable ? ShareResult{ShareOutcome::Connected, ""}
                : shares_.Connect(settings_.DeviceName, ShareLogon{settings_.UserName, settings_.PassWord, settings_.Domain},
                                  [this] { context_.Ui.ProcessEvents(); });
  context_.Ui.ProcessEvents();
  switch (result.Outcome) {
    case ShareOutcome::Connected:
      Log("Connected to " + settings_.DeviceName);
      State.ShareDone = "_";
      State.DialState = kDialUp;
      break;
    case ShareOutcome::NoAddress:
      if (settings_.DeviceName.empty()) {
        Log("Connected to dial-up server at: " + settings_.PhoneNumber);
        State.DialState = kDialFailed;
        break;
      }
      [[fallthrough]];
    default:
      State.ShareDone = "_";
      Log("Cannot connect to " + settings_.DeviceName);
      State.DialState = kDialFailed;
      break;
  }
  Changed();
}

void DialUp::StatusChanged(const StatusEvent& event) {
  if (!event.Text.empty() && event.Text != State.LastDialStatus) {
    State.LastDialStatus = event.Text;
    Log(event.Text);
    context_.AddMessage(Padded(event.Text));
  }
  switch (event.State) {
    case LinkState::Connected:
      State.DialUpConnected = true;
      break;
    case LinkState::Disconnected: {
      const bool wasUp = State.DialUpConnected;
      State.DialUpConnected = false;
      State.DisconnectEnabled = false;
      State.ConnectNowAllowed = true;
      service_.HangUpConnection();
      if (wasUp) {
        Log("Connection terminated!");
        EnableDialUpControls(settings_.UseRAS);
        // A connection that drops under a run ends the run; a dial that fails is only a failed
        // attempt, which the waiting request counts and may dial again.
        if (context_.State.RunActive || context_.State.OperationActive) context_.State.StopRequest = engine::kStopConfirmed;
      } else if (State.DialState == kDialPending) {
        State.DialState = kDialFailed;
      }
      break;
    }
    case LinkState::Dialling:
      break;
  }
  Changed();
}

void DialUp::RunEnded() {
  // A line dialled for this run is hung up even when a later row switched the service off: it
  // would otherwise stay up, and cost, with nothing left to end it.
  const bool dialledHere = dialledForRun_;
  dialledForRun_ = false;
  if ((settings_.UseRAS || dialledHere) && (State.DialUpConnected || ConnectionUp())) {
    Log("Sync Completed: Disconnect");
    context_.AddMessage(Padded("Sync Completed: Disconnect"));
    context_.AddMessage(Padded("Elapsed Time: " + ElapsedText(context_.Time.WallSeconds() - context_.State.RunStartedAt)));
    State.DialUpConnected = false;
    State.DisconnectEnabled = false;
    service_.HangUpConnection();
    settings_.UseRAS = true;
    EnableDialUpControls(settings_.UseRAS);
    context_.StatusMsg("Ready");
  }
  // Given up holds for one operation only; the share stays dealt with while its line is up.
  State.DialState = kDialPending;
  State.DialedDrive.clear();
  if (!State.DialUpConnected) State.ShareDone.clear();
  Changed();
}

void DialUp::StopConfirmed() {
  if (!settings_.UseRAS) return;
  if (State.DialUpConnected || service_.State() != LinkState::Disconnected) {
    Log("User Disconnect");
    State.DialUpConnected = false;
    State.DisconnectEnabled = false;
    service_.HangUpConnection();
    settings_.UseRAS = true;
    EnableDialUpControls(settings_.UseRAS);
    context_.StatusMsg("Ready");
  }
}

void DialUp::UseRASClicked() {
  EnableDialUpControls(settings_.UseRAS);
  settings::MarkBatchRowChanged(settings_.Batch);
  if (context_.Batch != nullptr) context_.Batch->MarkSelectedRowChanged();
}

void DialUp::AccountNoComboChanged(const std::string& text) {
  settings_.DialUpEntryName = text;
  const auto& entries = settings_.PhoneBookEntries;
  const auto at = std::find(entries.begin(), entries.end(), text);
  settings_.PhoneBookEntry = at == entries.end() ? -1 : static_cast<int>(at - entries.begin());
  EnableDialUpControls(true);
}

void DialUp::DirectConnectButtonClick() {
  EnableDialUpControls(false);
  // A connection made by hand never connects the share.
  State.ShareDone = "_";
  State.DialState = kDialPending;
  if (service_.DialConnection(Request())) {
    State.DisconnectEnabled = true;
    Changed();
    return;
  }
  const std::string why = service_.LastFailure();
  Log(why.empty() ? "Could Not Connect To RAS Port" : why);
  EnableDialUpControls(true);
}

void DialUp::DisconnectButtonClick() {
  const std::size_t logged = State.Memo1.size();
  ++context_.State.StopRequest;
  (void)engine::PollStop(context_);
  // Outside an operation the stop has nothing to end; left standing it would end the next run
  // at its first step.
  const engine::RunState& run = context_.State;
  if (!run.RunActive && !run.OperationActive && context_.BusyCount == 0) context_.State.StopRequest = engine::kNoStop;
  if (settings_.UseRAS && !State.DialUpConnected) {
    // A confirmed stop has hung the line up and said so already, perhaps with the service's own
    // word of the hang-up after it.
    const auto since = State.Memo1.begin() + static_cast<std::ptrdiff_t>(std::min(logged, State.Memo1.size()));
    if (std::find(since, State.Memo1.end(), "User Disconnect") == State.Memo1.end()) Log("User Disconnect");
    service_.HangUpConnection();
    State.DisconnectEnabled = false;
    settings_.UseRAS = true;
    EnableDialUpControls(settings_.UseRAS);
    context_.StatusMsg("Ready");
  }
  Changed();
}

void DialUp::PhoneNumberChanged() {
  State.ConnectNowAllowed = settings_.PhoneNumber.size() >= kShortestPhoneNumber;
  Changed();
}

void DialUp::UserNameChanged() {
  State.ConnectNowAllowed = true;
  Changed();
}

void DialUp::RefreshProfiles() {
  std::vector<std::string> entries = {kManualSettings};
  for (std::string& name : service_.Profiles()) {
    if (name != kManualSettings && name != kAddDialUpConnection) entries.push_back(std::move(name));
  }
  entries.emplace_back(kAddDialUpConnection);
  settings_.PhoneBookEntries = std::move(entries);
  const auto& list = settings_.PhoneBookEntries;
  const auto at = std::find(list.begin(), list.end(), settings_.DialUpEntryName);
  settings_.PhoneBookEntry = at == list.end() ? 0 : static_cast<int>(at - list.begin());
  Changed();
}

}  // namespace halvoren::connections
