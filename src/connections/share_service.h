// What the program asks of the service that connects network shares (//server/share): connect
// one with a logon, list the connected ones, disconnect one. The GIO implementation lives in
// gio_share_service.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace halvoren::connections {

enum class ShareOutcome {
  Connected,        // mounted now, or mounted already
  PasswordRefused,  // the server refused the logon; asking again would only be refused again
  NoAddress,        // no share was named
  Failed,           // anything else: no such server or share, no service, cancelled
};

struct ShareResult {
  ShareOutcome Outcome = ShareOutcome::Failed;
  // The service's own words for a failure, for the log.
  std::string Message;
};

struct ShareLogon {
  std::string UserName;
  // Handed to the service's mount operation only; never logged, never on a command line.
  std::string Password;
  std::string Domain;
};

class ShareService {
 public:
  virtual ~ShareService() = default;

  // Connects `share` (//server/share) without a local name. `whileWaiting` is called between
  // rounds of the wait, so the caller's events go on being handled.
  [[nodiscard]] virtual ShareResult Connect(const std::string& share, const ShareLogon& logon,
                                            const std::function<void()>& whileWaiting) = 0;
  // The connected SMB shares, as //server/share, sorted.
  [[nodiscard]] virtual std::vector<std::string> ConnectedShares() = 0;
  // Outcome Connected here means the share is disconnected now.
  [[nodiscard]] virtual ShareResult Disconnect(const std::string& share,
                                               const std::function<void()>& whileWaiting) = 0;
};

// //server/share (or //server/share/rest) as the smb:// address GIO mounts: smb://server/share/.
// Empty when the text names no share.
[[nodiscard]] std::string SmbUriOf(const std::string& share);
// smb://server/share/... back to //server/share; empty for anything that is no SMB share.
[[nodiscard]] std::string ShareOfSmbUri(const std::string& uri);

}  // namespace halvoren::connections
