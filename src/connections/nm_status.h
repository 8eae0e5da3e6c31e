// The status texts of a dial-up connection, from NetworkManager's active-connection state and
// the reason it gave. Kept apart from the client so that the mapping is tested as a table.
#pragma once

#include <cstdint>
#include <string>

#include "connections/dial_up_service.h"

namespace halvoren::connections {

// NetworkManager's NMActiveConnectionState values.
enum NmActiveState : std::uint32_t {
  kNmActiveUnknown = 0,
  kNmActiveActivating = 1,
  kNmActiveActivated = 2,
  kNmActiveDeactivating = 3,
  kNmActiveDeactivated = 4,
};

[[nodiscard]] LinkState LinkStateOf(std::uint32_t activeState);
// "Dialling NAME...", "Connected to NAME", "Disconnecting NAME...", or for the deactivated state
// "Disconnected: " and the reason in words.
[[nodiscard]] std::string StatusTextOf(std::uint32_t activeState, std::uint32_t reason, const std::string& name);
// NetworkManager's NMActiveConnectionStateReason in words.
[[nodiscard]] std::string ReasonText(std::uint32_t reason);

}  // namespace halvoren::connections
