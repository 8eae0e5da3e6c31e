#include "connections/share_service.h"

namespace halvoren::connections {

std::string SmbUriOf(const std::string& share) {
  if (share.size() < 3 || share.compare(0, 2, "//") != 0) return {};
  const std::size_t serverEnd = share.find('/', 2);
  // A slash at index 2 means an empty server name, as in "///docs".
  if (serverEnd == std::string::npos || serverEnd == 2) return {};
  const std::size_t shareEnd = share.find('/', serverEnd + 1);
  // For "//nas/docs/old" serverEnd is 5 and shareEnd is 10, so four characters from index 6 give
  // "docs".
  const std::string name = share.substr(serverEnd + 1, shareEnd == std::string::npos ? std::string::npos
                                                                                       : shareEnd - serverEnd - 1);
  if (name.empty()) return {};
  return "smb://" + share.substr(2, serverEnd - 2) + "/" + name + "/";
}

std::string ShareOfSmbUri(const std::string& uri) {
  const std::string scheme = "smb://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return {};
  std::string rest = uri.substr(scheme.size());
  // A logon in the address (user@server) is no part of the share's name.
  const std::size_t at = rest.find('@');
  const std::size_t firstSlash = rest.find('/');
  // Only an @ before the first slash ends a logon: "ann@nas/docs" becomes "nas/docs", while
  // "nas/a@b" keeps its share name whole.
  if (at != std::string::npos && (firstSlash == std::string::npos || at < firstSlash)) rest.erase(0, at + 1);
  const std::size_t serverEnd = rest.find('/');
  if (serverEnd == std::string::npos || serverEnd == 0) return {};
  const std::size_t shareEnd = rest.find('/', serverEnd + 1);
  const std::string name =
      rest.substr(serverEnd + 1, shareEnd == std::string::npos ? std::string::npos : shareEnd - serverEnd - 1);
  if (name.empty()) return {};
  return "//" + rest.substr(0, serverEnd) + "/" + name;
}

}  // namespace halvoren::connections
