// The dial-up controller over a settings fixture: a share service that "mounts" a share by
// making its GVFS folder in a runtime folder of the test's own, and a countdown that records
// what it was asked to show and answers from a queue.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "automation/countdown.h"
#include "connections/dial_up.h"
#include "settings_fixture.h"

namespace halvoren::testing {

class FolderShares final : public connections::ShareService {
 public:
  explicit FolderShares(std::string runtimeDir) : runtime_(std::move(runtimeDir)) {}

  connections::ShareResult Connect(const std::string& share, const connections::ShareLogon& logon,
                                   const std::function<void()>& whileWaiting) override;
  std::vector<std::string> ConnectedShares() override { return connected_; }
  connections::ShareResult Disconnect(const std::string& share, const std::function<void()>&) override;

  // The GVFS folder of //server/share.
  [[nodiscard]] std::string GvfsFolder(const std::string& share) const;

  // What the next connections answer; Connected makes the share's folder with `Folders` inside.
  connections::ShareOutcome Answer = connections::ShareOutcome::Connected;
  std::vector<std::string> Folders = {"data"};
  std::vector<std::string> Calls;
  std::vector<connections::ShareLogon> Logons;

 private:
  std::string runtime_;
  std::vector<std::string> connected_;
};

class RecordingCountdown final : public automation::CountdownNotice {
 public:
  automation::CountdownAnswer Show(const std::string& firstLine, int seconds, int) override {
    Shown.emplace_back(firstLine, seconds);
    if (Answers.empty()) return automation::CountdownAnswer::Go;
    const automation::CountdownAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::deque<automation::CountdownAnswer> Answers;
  std::vector<std::pair<std::string, int>> Shown;
};

struct DialUpFixture : SettingsFixture {
  // `service` must outlive the fixture's DialUp, which is made by Connect().
  DialUpFixture();
  void Connect(connections::DialUpService& service);

  TempTree Runtime;
  ScopedEnv RuntimeEnv{"XDG_RUNTIME_DIR", Runtime.Root()};
  FolderShares Shares{Runtime.Root()};
  RecordingCountdown Countdown;
  std::unique_ptr<connections::DialUp> Dial;

  // How many lines of the dial-up log read `line`.
  [[nodiscard]] int MemoCount(const std::string& line) const;
  [[nodiscard]] int MessageCount(const std::string& text) const;
  [[nodiscard]] std::string Memo() const;
};

}  // namespace halvoren::testing
