// Network shares through GIO (GVFS at user level): the logon is handed to the mount operation
// when the server asks for it, once; a second request means the logon was refused.
#pragma once

#include "connections/share_service.h"

namespace halvoren::connections {

// GIO's outcome of a mount as a ShareOutcome: `gioErrorCode` is the GIOErrorEnum code of the
// failure (-1 when the mount succeeded), `askedAgain` whether the server asked for the password a
// second time, `cancelled` whether the program gave up waiting.
[[nodiscard]] ShareOutcome ShareOutcomeOfMount(int gioErrorCode, bool askedAgain);

class GioShareService final : public ShareService {
 public:
  // Gives up a mount or unmount that has not ended after this long.
  static constexpr int kWaitLimitMs = 60000;

  [[nodiscard]] ShareResult Connect(const std::string& share, const ShareLogon& logon,
                                    const std::function<void()>& whileWaiting) override;
  [[nodiscard]] std::vector<std::string> ConnectedShares() override;
  [[nodiscard]] ShareResult Disconnect(const std::string& share, const std::function<void()>& whileWaiting) override;
};

}  // namespace halvoren::connections
