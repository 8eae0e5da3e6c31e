// The dial-up service over NetworkManager's client library. Its events are dispatched on a main
// context of its own, which only Pump() runs: nothing happens behind the caller's back, and no
// thread of its own touches the program's data.
#pragma once

#include <memory>

#include "connections/dial_up_service.h"

namespace halvoren::connections {

class NmDialUpService final : public DialUpService {
 public:
  // Connects to NetworkManager on the system bus; without it every dial fails to start and
  // LastFailure says why.
  NmDialUpService();
  ~NmDialUpService() override;
  NmDialUpService(const NmDialUpService&) = delete;
  NmDialUpService& operator=(const NmDialUpService&) = delete;

  [[nodiscard]] std::vector<std::string> Profiles() override;
  [[nodiscard]] bool DialConnection(const DialRequest& request) override;
  void HangUpConnection() override;
  [[nodiscard]] LinkState State() override;
  void Pump() override;
  void Wait(int ms) override;
  [[nodiscard]] std::string LastFailure() const override;
  [[nodiscard]] std::string ProfileUuid(const std::string& name) override;

  // The profile type names that count as dial-up profiles.
  [[nodiscard]] static bool IsDialUpKind(const std::string& connectionType);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace halvoren::connections
