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

// The NetworkManager service, made at its first use: a program that never dials never talks to
// the system bus.
class OnDemandDialUpService final : public DialUpService {
 public:
  [[nodiscard]] std::vector<std::string> Profiles() override { return Service().Profiles(); }
  [[nodiscard]] bool DialConnection(const DialRequest& request) override { return Service().DialConnection(request); }
  void HangUpConnection() override {
    if (service_) service_->HangUpConnection();
  }
  [[nodiscard]] LinkState State() override { return service_ ? service_->State() : LinkState::Disconnected; }
  void Pump() override {
    if (service_) service_->Pump();
  }
  void Wait(int ms) override { Service().Wait(ms); }
  [[nodiscard]] std::string LastFailure() const override { return service_ ? service_->LastFailure() : ""; }
  [[nodiscard]] std::string ProfileUuid(const std::string& name) override { return Service().ProfileUuid(name); }

 private:
  DialUpService& Service();
  std::unique_ptr<NmDialUpService> service_;
};

}  // namespace halvoren::connections
