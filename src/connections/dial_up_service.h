// What the program asks of the service that brings a dial-up connection up and down: the
// profiles it can dial, the dial itself, the hang-up, the connection's state and its status
// events. The NetworkManager implementation lives in nm_dial_up_service.h; tests may put a
// scripted one in its place.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace halvoren::connections {

enum class LinkState { Disconnected, Dialling, Connected };

// What to dial: a named profile, or (Manual) a connection made from the typed settings alone.
struct DialRequest {
  bool Manual = true;
  std::string EntryName;
  std::string PhoneNumber;
  std::string CallbackNumber;
  std::string UserName;
  // Handed to the service only; never logged, never on a command line, never in a file.
  std::string Password;
  std::string Domain;
  std::string Device;
};

struct StatusEvent {
  LinkState State = LinkState::Disconnected;
  std::string Text;
};

class DialUpService {
 public:
  virtual ~DialUpService() = default;

  // The names of the profiles of the dial-up kinds (mobile broadband, PPPoE, Bluetooth dial-up,
  // VPN), sorted; empty when the service cannot be reached.
  [[nodiscard]] virtual std::vector<std::string> Profiles() = 0;
  // Starts the dial; true when it has started. The outcome comes as status events.
  [[nodiscard]] virtual bool DialConnection(const DialRequest& request) = 0;
  // Ends the connection dialled here, if any; nothing else is touched.
  virtual void HangUpConnection() = 0;
  [[nodiscard]] virtual LinkState State() = 0;
  // Handles what the service has reported so far, on the caller's thread: status events are
  // delivered from here and from nowhere else.
  virtual void Pump() = 0;
  // Handles events as they come for up to `ms` milliseconds, so that a wait for the dial does
  // not spin.
  virtual void Wait(int ms) = 0;
  // The profile's lasting identity (NetworkManager's UUID), for the connection editor; empty
  // when there is no such profile.
  [[nodiscard]] virtual std::string ProfileUuid(const std::string& /*name*/) { return {}; }
  // Why the last dial could not start (no service, no such profile), for the dial-up log.
  [[nodiscard]] virtual std::string LastFailure() const = 0;

  std::function<void(const StatusEvent&)> OnStatus;
};

}  // namespace halvoren::connections
