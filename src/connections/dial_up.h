// Dialling around folder access and runs: OpenFolderWithDialUp with its redial loop, the
// connection watch of the half-second tick, the status events of the dial-up service, the end of
// a run and the stop, and the commands of the "Dial-Up Service" pane. Plain data and the two
// services; the window and the console show it and drive the tick.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "connections/dial_up_service.h"
#include "connections/share_service.h"
#include "engine/originator.h"
#include "engine/stop_listener.h"

namespace halvoren::automation {
class CountdownNotice;
}
namespace halvoren::engine {
class SyncContext;
}
namespace halvoren::settings {
struct SettingsState;
}

namespace halvoren::connections {

inline constexpr const char* kManualSettings = "Use manual settings";
inline constexpr const char* kAddDialUpConnection = "Add Dial-Up Connection";
inline constexpr const char* kRetryDialUpLine = "Retry Dial-Up server will";
inline constexpr const char* kNoDeviceMessage = "Cannot connect to Dial-Up service without a device name!";
// HandleRunError codes of the dial-up messages: the device dialled for, no device.
inline constexpr int kErrorDialUpDevice = 2501;
inline constexpr int kErrorNoDialUpDevice = 2502;
// Phone numbers shorter than this keep "Connect Now" disabled.
inline constexpr std::size_t kShortestPhoneNumber = 7;

// DialState values.
inline constexpr char kDialPending = '0';
inline constexpr char kDialFailed = '1';
inline constexpr char kDialGivenUp = '2';
inline constexpr char kDialUp = '_';

struct DialUpState {
  // The connection made by the program is up.
  bool DialUpConnected = false;
  char DialState = kDialPending;
  // The drive root of the folder the last dial was made for.
  std::string DialedDrive;
  // The //server/share root of the last network folder asked for.
  std::string RemoteShareRoot;
  // "_" once the share has been connected or given up for this connection.
  std::string ShareDone;
  std::string LastDialStatus;
  // The dial-up log; every line added is also shown in the status line.
  std::vector<std::string> Memo1 = {"Idle"};
  // The two buttons whose state the dial-up events set beside the enabling rule.
  bool DisconnectEnabled = false;
  bool ConnectNowAllowed = true;
};

class DialUp final : public engine::StopListener {
 public:
  // All parts must outlive the object; it registers with the context's stop listeners and
  // receives the service's status events.
  DialUp(engine::SyncContext& context, settings::SettingsState& settings, DialUpService& service,
         ShareService& shares);
  ~DialUp() override;
  DialUp(const DialUp&) = delete;
  DialUp& operator=(const DialUp&) = delete;

  // The notice that counts down between attempts; without one the next attempt follows at once.
  void SetCountdown(automation::CountdownNotice* notice) {
    countdown_ = [notice] { return notice; };
  }
  // The same, asked for when a countdown is due (a front end makes its notice when first asked).
  void SetCountdown(std::function<automation::CountdownNotice*()> source) { countdown_ = std::move(source); }
  // Told after each change of the shown state (the log, the buttons, the settings).
  std::function<void()> OnChanged;
  // Each line the dial-up log gets, as it gets it (the console writes them out).
  std::function<void(const std::string&)> OnLogLine;

  // Points the source or target panel at `folder`, dialling first when the run needs it.
  [[nodiscard]] bool OpenFolderWithDialUp(engine::Originator originator, const std::string& folder, bool targetPanel);
  // The same with the originator the running operation has: the Synchronize command while a
  // run that is no pre-sync report is going on.
  [[nodiscard]] bool OpenFolderWithDialUp(const std::string& folder, bool targetPanel);

  void EnableDialUpControls(bool on);
  // The half-second tick: the service's events, then the watch of an established connection.
  void ConnectionWatch();
  void ConnectDialUpShare();
  void StatusChanged(const StatusEvent& event);
  // The end of a run of the Synchronize command.
  void RunEnded() override;
  void StopConfirmed() override;

  // The pane's commands.
  void UseRASClicked();
  void AccountNoComboChanged(const std::string& text);
  void DirectConnectButtonClick();
  void DisconnectButtonClick();
  void PhoneNumberChanged();
  void UserNameChanged();
  // Fills the connection list: the service's profiles between the two fixed entries.
  void RefreshProfiles();
  [[nodiscard]] DialRequest Request() const;

  void Log(const std::string& line);

  DialUpState State;

 private:
  void Changed() const;
  [[nodiscard]] bool ConnectionUp();
  void PointPanel(const std::string& folder, bool targetPanel);
  [[nodiscard]] bool FolderExists(const std::string& folder) const;
  // Waits for the dial to be decided; false when the user stopped the wait.
  [[nodiscard]] bool WaitForDial();
  [[nodiscard]] bool RetryAfterCountdown(int& attemptsLeft);

  engine::SyncContext& context_;
  settings::SettingsState& settings_;
  DialUpService& service_;
  ShareService& shares_;
  std::function<automation::CountdownNotice*()> countdown_;
  bool watching_ = false;
  // A dial was made by OpenFolderWithDialUp since the last run ended.
  bool dialledForRun_ = false;
};

// The seconds or attempts typed in a field: its number, or `fallback` when it holds none.
[[nodiscard]] int FieldNumber(const std::string& text, int fallback);

}  // namespace halvoren::connections
