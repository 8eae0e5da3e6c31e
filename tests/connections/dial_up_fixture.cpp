/*
 * Stands in for the share service and sets up the dial-up controller over it. A connection that is
 * to succeed creates the share's GVFS folder on disk, which is how the controller finds the share
 * reachable. Connect() has to be called before the memo helpers, since they read the controller it
 * makes.
 */
#include "dial_up_fixture.h"

#include <algorithm>
#include <filesystem>

#include "engine/context.h"

namespace halvoren::testing {

std::string FolderShares::GvfsFolder(const std::string& share) const {
  // The search starts behind the leading slashes: in "//srv/data" it finds position 5, giving
  // server "srv" and share "data". The runtime folder is joined without a separator, so it has to
  // end in a slash.
  const std::size_t slash = share.find('/', 2);
  return runtime_ + "gvfs/smb-share:server=" + share.substr(2, slash - 2) + ",share=" + share.substr(slash + 1);
}

connections::ShareResult FolderShares::Connect(const std::string& share, const connections::ShareLogon& logon,
                                               const std::function<void()>& whileWaiting) {
  // Recorded before the outcome is decided, so refused attempts count as well.
  Calls.push_back(share);
  Logons.push_back(logon);
  if (whileWaiting) whileWaiting();
  if (share.empty()) return {connections::ShareOutcome::NoAddress, ""};
  if (Answer != connections::ShareOutcome::Connected) return {Answer, "refused"};
  std::filesystem::create_directories(GvfsFolder(share));
  for (const std::string& folder : Folders) std::filesystem::create_directories(GvfsFolder(share) + "/" + folder);
  connected_.push_back(share);
  return {connections::ShareOutcome::Connected, ""};
}

connections::ShareResult FolderShares::Disconnect(const std::string& share, const std::function<void()>&) {
  const auto at = std::find(connected_.begin(), connected_.end(), share);
  if (at == connected_.end()) return {connections::ShareOutcome::Failed, share + " is not connected"};
  // Only the list entry goes; the folder made by Connect stays on disk.
  connected_.erase(at);
  return {connections::ShareOutcome::Connected, ""};
}

DialUpFixture::DialUpFixture() {
  Settings.UseRAS = true;
  Settings.DialUpControlsEnabled = true;
  Settings.RedialInterval = "30";
}

void DialUpFixture::Connect(connections::DialUpService& service) {
  Dial = std::make_unique<connections::DialUp>(Ctx(), Settings, service, Shares);
  Dial->SetCountdown(&Countdown);
}

// Counts whole lines that are equal, not lines that contain the text.
int DialUpFixture::MemoCount(const std::string& line) const {
  return static_cast<int>(std::count(Dial->State.Memo1.begin(), Dial->State.Memo1.end(), line));
}

int DialUpFixture::MessageCount(const std::string& text) const {
  const std::vector<std::string> lines = Context->Reports.Page(reporting::kMessages).Lines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

std::string DialUpFixture::Memo() const {
  std::string text;
  for (const std::string& line : Dial->State.Memo1) text += line + "\n";
  return text;
}

}  // namespace halvoren::testing
