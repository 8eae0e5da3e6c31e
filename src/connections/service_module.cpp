/*
 * Loads the connection module on demand and forwards the calls of two wrapper services to the real
 * ones its factories make. A wrapper's Service() makes one attempt, then keeps either the service
 * or the failure text for later calls. Both wrappers share the single module held in
 * ServiceFactory. Calls that matter only to a service already in use, such as hanging up or
 * pumping, go to service_ directly and load nothing.
 */
#include "connections/service_module.h"

#include <optional>

#include "platform/loadable_module.h"
#include "platform/program_folder.h"

namespace halvoren::connections {

void* ServiceFactory(const char* symbol, std::string& error) {
  // Both statics last for the process, so the load runs once whichever symbol is asked for first,
  // and a failed load is not retried. loadError stands before module because module's initializer
  // uses it, and it is kept so that later calls can report the same text.
  static std::string loadError;
  static const std::optional<platform::LoadableModule> module =
      platform::LoadableModule::Load(platform::ProgramModulePath("halvoren-connections.so"), loadError);
  if (!module) {
    error = "the connection services cannot be loaded: " + loadError;
    return nullptr;
  }
  void* factory = module->Symbol(symbol, error);
  if (factory == nullptr) error = "the connection services cannot be loaded: " + error;
  return factory;
}

namespace {

// The service the module's factory `symbol` makes; null with `failure` set when there is none.
template <class Service>
std::unique_ptr<Service> MakeFromModule(const char* symbol, const char* cannotMake, std::string& failure) {
  // The symbol arrives as an untyped address, so the compiler cannot check this cast: the caller
  // must pair each symbol with the Service type its factory really returns.
  auto make = reinterpret_cast<Service* (*)()>(ServiceFactory(symbol, failure));
  if (make == nullptr) return nullptr;
  // The factory hands over a new object, owned from here on. A null one brings no reason with it,
  // so cannotMake supplies the text.
  std::unique_ptr<Service> service(make());
  if (!service) failure = cannotMake;
  return service;
}

}  // namespace

DialUpService* OnDemandDialUpService::Service() {
  if (!tried_) {
    // Set before the attempt, so a failure also counts as tried and later calls go straight to the
    // null service_.
    tried_ = true;
    service_ = MakeFromModule<DialUpService>(kMakeDialUpServiceSymbol, "the dial-up service cannot be made", failure_);
    if (service_) {
      // Events reach whoever listens to this service.
      service_->OnStatus = [this](const StatusEvent& event) {
        // OnStatus is looked up at each event, so a listener set or replaced after the service was
        // made is still reached.
        if (OnStatus) OnStatus(event);
      };
    }
  }
  return service_.get();
}

std::vector<std::string> OnDemandDialUpService::Profiles() {
  DialUpService* service = Service();
  return service != nullptr ? service->Profiles() : std::vector<std::string>{};
}

bool OnDemandDialUpService::DialConnection(const DialRequest& request) {
  DialUpService* service = Service();
  return service != nullptr && service->DialConnection(request);
}

void OnDemandDialUpService::HangUpConnection() {
  // Without a service no dial was started here, so there is nothing to hang up and no need to load
  // the module.
  if (service_) service_->HangUpConnection();
}

LinkState OnDemandDialUpService::State() { return service_ ? service_->State() : LinkState::Disconnected; }

void OnDemandDialUpService::Pump() {
  if (service_) service_->Pump();
}

void OnDemandDialUpService::Wait(int ms) {
  if (DialUpService* service = Service()) service->Wait(ms);
}

// Empty before the first use, since failure_ is filled by the attempt in Service().
std::string OnDemandDialUpService::LastFailure() const { return service_ ? service_->LastFailure() : failure_; }

std::string OnDemandDialUpService::ProfileUuid(const std::string& name) {
  DialUpService* service = Service();
  return service != nullptr ? service->ProfileUuid(name) : "";
}

ShareService* OnDemandShareService::Service() {
  if (!tried_) {
    tried_ = true;
    service_ = MakeFromModule<ShareService>(kMakeShareServiceSymbol, "the share service cannot be made", failure_);
  }
  return service_.get();
}

ShareResult OnDemandShareService::Connect(const std::string& share, const ShareLogon& logon,
                                          const std::function<void()>& whileWaiting) {
  ShareService* service = Service();
  if (service == nullptr) return {ShareOutcome::Failed, failure_};
  return service->Connect(share, logon, whileWaiting);
}

std::vector<std::string> OnDemandShareService::ConnectedShares() {
  ShareService* service = Service();
  return service != nullptr ? service->ConnectedShares() : std::vector<std::string>{};
}

ShareResult OnDemandShareService::Disconnect(const std::string& share, const std::function<void()>& whileWaiting) {
  ShareService* service = Service();
  if (service == nullptr) return {ShareOutcome::Failed, failure_};
  return service->Disconnect(share, whileWaiting);
}

}  // namespace halvoren::connections
