/*
 * Turns NetworkManager's numeric connection states and reasons into the program's link state and
 * English status texts. The functions are plain switches that keep nothing between calls, and each
 * has a default, so no number is refused. StatusTextOf reads the reason for the deactivated state
 * alone, through ReasonText.
 */
#include "connections/nm_status.h"

namespace halvoren::connections {

LinkState LinkStateOf(std::uint32_t activeState) {
  switch (activeState) {
    case kNmActiveActivating: return LinkState::Dialling;
    case kNmActiveActivated: return LinkState::Connected;
    case kNmActiveDeactivating:  // still up, but going
      return LinkState::Connected;
    // Unknown, deactivated and unlisted numbers all count as disconnected, so an unfamiliar state
    // is not taken for a live link.
    default: return LinkState::Disconnected;
  }
}

std::string ReasonText(std::uint32_t reason) {
  switch (reason) {
    case 0: return "unknown reason";
    case 1: return "no reason given";
    case 2: return "disconnected by the user";
    case 3: return "the device was disconnected";
    case 4: return "the service stopped";
    case 5: return "the connection's settings are invalid";
    case 6: return "no answer in time";
    case 7: return "the connection could not be started";
    case 8: return "the connection attempt failed";
    case 9: return "no password or secrets were given";
    case 10: return "the login failed";
    case 11: return "the connection was removed";
    case 12: return "a connection it depends on failed";
    case 13: return "the device could not be set up";
    case 14: return "the device was removed";
    // An unlisted reason keeps its number for the reader: 15 gives "reason 15".
    default: return "reason " + std::to_string(reason);
  }
}

std::string StatusTextOf(std::uint32_t activeState, std::uint32_t reason, const std::string& name) {
  switch (activeState) {
    case kNmActiveActivating: return "Dialling " + name + "...";
    case kNmActiveActivated: return "Connected to " + name;
    case kNmActiveDeactivating: return "Disconnecting " + name + "...";
    case kNmActiveDeactivated: return "Disconnected: " + ReasonText(reason);
    // The unknown state and unlisted values give an empty text.
    default: return "";
  }
}

}  // namespace halvoren::connections
