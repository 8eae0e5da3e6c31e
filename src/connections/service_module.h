// The services over NetworkManager and GIO live in a module of their own (halvoren-connections.so
// beside the window's), loaded at their first use: a program that never dials nor mounts a share
// never maps libnm, GLib or GIO, and starts as fast as it did before it could.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "connections/dial_up_service.h"
#include "connections/share_service.h"

namespace halvoren::connections {

// The module's two exported factories; each returns a new service, or null when it cannot.
inline constexpr const char* kMakeDialUpServiceSymbol = "halvoren_connections_make_dial_up";
inline constexpr const char* kMakeShareServiceSymbol = "halvoren_connections_make_shares";
using MakeDialUpService = DialUpService* (*)();
using MakeShareService = ShareService* (*)();

// The factory `symbol` of the module, loaded once; null with `error` set when the module or the
// factory cannot be found.
[[nodiscard]] void* ServiceFactory(const char* symbol, std::string& error);

// The NetworkManager service, made at its first use. A module that cannot be loaded leaves every
// dial failing to start, with LastFailure saying why.
class OnDemandDialUpService final : public DialUpService {
 public:
  [[nodiscard]] std::vector<std::string> Profiles() override;
  [[nodiscard]] bool DialConnection(const DialRequest& request) override;
  void HangUpConnection() override;
  [[nodiscard]] LinkState State() override;
  void Pump() override;
  void Wait(int ms) override;
  [[nodiscard]] std::string LastFailure() const override;
  [[nodiscard]] std::string ProfileUuid(const std::string& name) override;

 private:
  // Null when the module could not be loaded (failure_ says why).
  DialUpService* Service();
  std::unique_ptr<DialUpService> service_;
  bool tried_ = false;
  std::string failure_;
};

// The GIO share service, made at its first use; without the module every connect fails, saying
// why, and no share is listed.
class OnDemandShareService final : public ShareService {
 public:
  [[nodiscard]] ShareResult Connect(const std::string& share, const ShareLogon& logon,
                                    const std::function<void()>& whileWaiting) override;
  [[nodiscard]] std::vector<std::string> ConnectedShares() override;
  [[nodiscard]] ShareResult Disconnect(const std::string& share, const std::function<void()>& whileWaiting) override;

 private:
  ShareService* Service();
  std::unique_ptr<ShareService> service_;
  bool tried_ = false;
  std::string failure_;
};

}  // namespace halvoren::connections
