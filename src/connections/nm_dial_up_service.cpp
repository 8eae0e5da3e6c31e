/*
 * Dials, watches and ends one NetworkManager connection at a time through libnm. The client and
 * its calls work on a private main context, so callbacks run only while a method here turns that
 * context, on the caller's thread. A dial is first Pending, then its completion callback hands the
 * connection to Watch, and from there state changes pass through StateSeen to OnStatus.
 * HangUpConnection cancels or deactivates whichever stage is current. Pump, State, Profiles and
 * ProfileUuid all drain the context, so a status handler may run inside any of them.
 */
#include "connections/nm_dial_up_service.h"

#include <NetworkManager.h>

#include <algorithm>

#include "connections/nm_status.h"

namespace halvoren::connections {

namespace {

constexpr const char* kManualProfileName = "Halvoren dial-up";
constexpr guint kHangUpWaitMs = 5000;

// Copies the message; the error stays with the caller, who has to free it.
std::string TextOf(GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown error";
  return text;
}

}  // namespace

// The state of the single dial and the callbacks that move it on. Pending is set from the start of
// a dial until its completion callback, Active from then until the connection ends or is given up;
// with both null a new dial is accepted. The callbacks receive a raw pointer to this object, so it
// must not move and must cut its handlers before it goes.
struct NmDialUpService::Impl {
  NmDialUpService* Owner = nullptr;
  GMainContext* Context = nullptr;
  NMClient* Client = nullptr;
  NMActiveConnection* Active = nullptr;
  GCancellable* Pending = nullptr;
  std::string ActiveName;
  // The last state reported, against which StateSeen drops repeats. DialConnection resets it for
  // each new dial.
  std::uint32_t LastState = kNmActiveUnknown;
  std::string Failure;
  gulong StateHandler = 0;
  gulong RemovedHandler = 0;

  ~Impl() {
    if (Pending != nullptr) {
      // Cancels before draining, so that a completion callback that is ready runs while this
      // object still exists.
      g_cancellable_cancel(Pending);
      Drain();
      g_object_unref(Pending);
    }
    ForgetActive();
    if (Client != nullptr) {
      if (RemovedHandler != 0) g_signal_handler_disconnect(Client, RemovedHandler);
      g_object_unref(Client);
    }
    // Letting go of the client can leave work queued on the context, so that is run before the
    // context itself is released.
    Drain();
    if (Context != nullptr) g_main_context_unref(Context);
  }

  // Runs what is ready and returns without blocking. Handlers called from here may call back into
  // the service.
  void Drain() const {
    if (Context == nullptr) return;
    while (g_main_context_iteration(Context, FALSE)) {
    }
  }

  void Emit(LinkState state, const std::string& text) const {
    if (Owner->OnStatus) Owner->OnStatus(StatusEvent{state, text});
  }

  void ForgetActive() {
    if (Active == nullptr) return;
    // Disconnects before the unref, because the client may keep the object alive and its signal
    // would still carry this pointer.
    if (StateHandler != 0) g_signal_handler_disconnect(Active, StateHandler);
    StateHandler = 0;
    g_object_unref(Active);
    Active = nullptr;
  }

  // Every change of the active connection's state, whichever road brought it, reported once.
  void StateSeen(std::uint32_t state, std::uint32_t reason) {
    // A connection's end can arrive both as a state change and as a removal; the second finds the
    // same state and stops here.
    if (state == LastState) return;
    LastState = state;
    const std::string text = StatusTextOf(state, reason, ActiveName);
    const LinkState link = LinkStateOf(state);
    // Forgets the connection before telling the listener, so a handler that asks for the state or
    // dials again finds the service free.
    if (link == LinkState::Disconnected) ForgetActive();
    Emit(link, text);
  }

  static void OnStateChanged(NMActiveConnection* active, guint state, guint reason, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (active != self->Active) return;
    self->StateSeen(state, reason);
  }

  static void OnActiveRemoved(NMClient*, NMActiveConnection* active, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (active != self->Active) return;
    // A connection that vanishes from the client counts as deactivated, even if no state change
    // said so. The reason is read from the object, which is still valid during the signal.
    const auto reason = static_cast<std::uint32_t>(nm_active_connection_get_state_reason(active));
    self->StateSeen(kNmActiveDeactivated, reason);
  }

  // Takes over the caller's reference, which ForgetActive later drops.
  void Watch(NMActiveConnection* active) {
    ForgetActive();
    Active = active;
    StateHandler = g_signal_connect(Active, "state-changed", G_CALLBACK(OnStateChanged), this);
    // The connection may have moved on before the handler was attached, so its present state is
    // fed in by hand; otherwise a connection already up might never be reported.
    const auto state = static_cast<std::uint32_t>(nm_active_connection_get_state(Active));
    StateSeen(state, static_cast<std::uint32_t>(nm_active_connection_get_state_reason(Active)));
  }

  void ActivationDone(NMActiveConnection* active, GError* error) {
    // Cleared before any event goes out: while Pending is set, DialConnection refuses and State
    // answers Dialling.
    g_clear_object(&Pending);
    if (active == nullptr) {
      // A cancelled dial was ended by this program and raises no event. Other failures are emitted
      // directly, since there is no active connection whose state StateSeen could translate.
      const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      if (!cancelled) {
        LastState = kNmActiveDeactivated;
        Emit(LinkState::Disconnected, "Dial failed: " + TextOf(error));
      }
      return;
    }
    Watch(active);
  }

  static void OnActivated(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    NMActiveConnection* active = nm_client_activate_connection_finish(NM_CLIENT(source), result, &error);
    static_cast<Impl*>(data)->ActivationDone(active, error);
    g_clear_error(&error);
  }

  static void OnAddedAndActivated(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    NMActiveConnection* active =
        nm_client_add_and_activate_connection2_finish(NM_CLIENT(source), result, nullptr, &error);
    static_cast<Impl*>(data)->ActivationDone(active, error);
    g_clear_error(&error);
  }

  // The pointer returned belongs to the client and is not to be unreffed. Names need not be unique
  // in NetworkManager: the first dial-up profile with this name wins, and other kinds bearing it
  // are passed over.
  NMConnection* ProfileNamed(const std::string& name) const {
    const GPtrArray* all = nm_client_get_connections(Client);
    for (guint i = 0; all != nullptr && i < all->len; ++i) {
      auto* connection = NM_CONNECTION(g_ptr_array_index(all, i));
      const char* id = nm_connection_get_id(connection);
      const char* type = nm_connection_get_connection_type(connection);
      if (id != nullptr && type != nullptr && name == id && IsDialUpKind(type)) return connection;
    }
    return nullptr;
  }

  // A connection that exists only while it is up: a mobile-broadband profile with the typed
  // number and logon. The secret goes to NetworkManager inside the settings and nowhere else.
  static NMConnection* ManualProfile(const DialRequest& request) {
    // The caller owns the connection returned. Each setting added to it becomes the connection's
    // own, so the settings are not released here.
    NMConnection* connection = nm_simple_connection_new();
    char* uuid = nm_utils_uuid_generate();
    NMSetting* base = nm_setting_connection_new();
    g_object_set(base, NM_SETTING_CONNECTION_ID, kManualProfileName, NM_SETTING_CONNECTION_UUID, uuid,
                 NM_SETTING_CONNECTION_TYPE, NM_SETTING_GSM_SETTING_NAME, NM_SETTING_CONNECTION_AUTOCONNECT, FALSE,
                 nullptr);
    g_free(uuid);
    nm_connection_add_setting(connection, base);
    // The domain goes in front of the user name, the form dial-up servers take a domain logon in.
    const std::string user =
        request.Domain.empty() || request.UserName.empty() ? request.UserName : request.Domain + "\\" + request.UserName;
    NMSetting* gsm = nm_setting_gsm_new();
    // The number is set in any case, the user name and password only when not empty. Domain CORP
    // with user ann gives CORP\ann; a domain without a user name is dropped.
    g_object_set(gsm, NM_SETTING_GSM_NUMBER, request.PhoneNumber.c_str(), nullptr);
    if (!user.empty()) g_object_set(gsm, NM_SETTING_GSM_USERNAME, user.c_str(), nullptr);
    if (!request.Password.empty()) g_object_set(gsm, NM_SETTING_GSM_PASSWORD, request.Password.c_str(), nullptr);
    nm_connection_add_setting(connection, gsm);
    nm_connection_add_setting(connection, nm_setting_ppp_new());
    return connection;
  }
};

// Compares with NetworkManager's own type names, exactly. WireGuard needs its own entry because
// NetworkManager gives it a type apart from the VPN one.
bool NmDialUpService::IsDialUpKind(const std::string& connectionType) {
  return connectionType == NM_SETTING_GSM_SETTING_NAME || connectionType == NM_SETTING_CDMA_SETTING_NAME ||
         connectionType == NM_SETTING_PPPOE_SETTING_NAME || connectionType == NM_SETTING_BLUETOOTH_SETTING_NAME ||
         connectionType == NM_SETTING_VPN_SETTING_NAME || connectionType == NM_SETTING_WIREGUARD_SETTING_NAME;
}

NmDialUpService::NmDialUpService() : impl_(std::make_unique<Impl>()) {
  impl_->Owner = this;
  impl_->Context = g_main_context_new();
  // The client dispatches on the context that is the thread's default while it is made.
  g_main_context_push_thread_default(impl_->Context);
  GError* error = nullptr;
  impl_->Client = nm_client_new(nullptr, &error);
  g_main_context_pop_thread_default(impl_->Context);
  // The object stays usable without a client: the other methods test for null, and Failure keeps
  // the reason for LastFailure.
  if (impl_->Client == nullptr) {
    impl_->Failure = "NetworkManager cannot be reached: " + TextOf(error);
    g_clear_error(&error);
    return;
  }
  // A client can be made while the daemon is down, hence this second test. DialConnection asks
  // again, so a daemon started later can still be used.
  if (!nm_client_get_nm_running(impl_->Client)) impl_->Failure = "NetworkManager is not running";
  impl_->RemovedHandler =
      g_signal_connect(impl_->Client, "active-connection-removed", G_CALLBACK(Impl::OnActiveRemoved), impl_.get());
}

// Defined here because destroying impl_ needs the complete Impl type.
NmDialUpService::~NmDialUpService() = default;

std::vector<std::string> NmDialUpService::Profiles() {
  std::vector<std::string> names;
  if (impl_->Client == nullptr) return names;
  // Handles waiting changes first, so that the client's list of profiles is current.
  Pump();
  const GPtrArray* all = nm_client_get_connections(impl_->Client);
  for (guint i = 0; all != nullptr && i < all->len; ++i) {
    auto* connection = NM_CONNECTION(g_ptr_array_index(all, i));
    const char* id = nm_connection_get_id(connection);
    const char* type = nm_connection_get_connection_type(connection);
    if (id != nullptr && type != nullptr && IsDialUpKind(type)) names.emplace_back(id);
  }
  std::sort(names.begin(), names.end());
  // Profiles sharing a name show up once; dialling that name takes the first one ProfileNamed
  // meets.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool NmDialUpService::DialConnection(const DialRequest& request) {
  Impl& impl = *impl_;
  if (impl.Client == nullptr || !nm_client_get_nm_running(impl.Client)) {
    // Without a client the constructor's message is kept, as it says why there is none.
    if (impl.Client != nullptr) impl.Failure = "NetworkManager is not running";
    return false;
  }
  if (impl.Pending != nullptr || impl.Active != nullptr) {
    impl.Failure = "A connection is already being dialled";
    return false;
  }
  impl.Failure.clear();
  // Forgets the last connection's state, or an equal first state of the new one would be taken for
  // a repeat and go unreported.
  impl.LastState = kNmActiveUnknown;
  impl.Pending = g_cancellable_new();
  // Makes the completion callback arrive on the context that Drain runs. Each way out below has to
  // pop it again.
  g_main_context_push_thread_default(impl.Context);
  if (!request.Manual) {
    NMConnection* profile = impl.ProfileNamed(request.EntryName);
    if (profile == nullptr) {
      g_main_context_pop_thread_default(impl.Context);
      // Undoes the Pending set above; left in place it would make State answer Dialling and block
      // further dials.
      g_clear_object(&impl.Pending);
      impl.Failure = "No connection profile named " + request.EntryName;
      return false;
    }
    impl.ActiveName = request.EntryName;
    // No device is named, which leaves the choice to NetworkManager.
    nm_client_activate_connection_async(impl.Client, profile, nullptr, nullptr, impl.Pending, Impl::OnActivated,
                                        &impl);
  } else {
    NMConnection* partial = Impl::ManualProfile(request);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // Volatile: NetworkManager forgets the profile, and the password in it, once it is down.
    g_variant_builder_add(&options, "{sv}", "persist", g_variant_new_string("volatile"));
    // A typed connection has no profile name of the user's, so status texts are given the phone
    // number.
    impl.ActiveName = request.PhoneNumber;
    nm_client_add_and_activate_connection2(impl.Client, partial, nullptr, nullptr, g_variant_builder_end(&options),
                                           impl.Pending, Impl::OnAddedAndActivated, &impl);
    g_object_unref(partial);
  }
  g_main_context_pop_thread_default(impl.Context);
  return true;
}

void NmDialUpService::HangUpConnection() {
  Impl& impl = *impl_;
  if (impl.Pending != nullptr) {
    g_cancellable_cancel(impl.Pending);
    impl.Drain();
  }
  // Tested after the drain, which may have run ActivationDone and so changed Active.
  if (impl.Active == nullptr) return;
  // Waits for the answer on the service's own context, at most kHangUpWaitMs.
  struct Wait {
    bool Done = false;
  } wait;
  GCancellable* cancel = g_cancellable_new();
  g_main_context_push_thread_default(impl.Context);
  nm_client_deactivate_connection_async(
      impl.Client, impl.Active, cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        (void)nm_client_deactivate_connection_finish(NM_CLIENT(source), result, &error);
        g_clear_error(&error);
        static_cast<Wait*>(data)->Done = true;
      },
      &wait);
  // Built and attached by hand because g_timeout_add would use the default main context, which is
  // not run here.
  GSource* timeout = g_timeout_source_new(kHangUpWaitMs);
  g_source_set_callback(
      timeout,
      [](gpointer data) {
        // The timeout only cancels. The loop still waits for the callback, which writes to the
        // local wait; the cancelled call ends with an error and sets Done as well.
        g_cancellable_cancel(static_cast<GCancellable*>(data));
        return G_SOURCE_REMOVE;
      },
      cancel, nullptr);
  g_source_attach(timeout, impl.Context);
  while (!wait.Done) g_main_context_iteration(impl.Context, TRUE);
  // When the answer came in time the source is still attached and would later fire with a released
  // cancellable.
  g_source_destroy(timeout);
  g_source_unref(timeout);
  g_object_unref(cancel);
  g_main_context_pop_thread_default(impl.Context);
  // The connection is given up here whatever the service answers; its last events are not
  // this program's any more.
  impl.ForgetActive();
  // With the handler gone, the final drain reports nothing more about this connection. A hang-up
  // can therefore end without a Disconnected event, and callers should ask State instead.
  impl.LastState = kNmActiveDeactivated;
  impl.Drain();
}

LinkState NmDialUpService::State() {
  Pump();
  Impl& impl = *impl_;
  if (impl.Active != nullptr) return LinkStateOf(static_cast<std::uint32_t>(nm_active_connection_get_state(impl.Active)));
  // Dialling covers the gap between the start of a dial and its completion callback, when there is
  // no active connection to ask.
  return impl.Pending != nullptr ? LinkState::Dialling : LinkState::Disconnected;
}

void NmDialUpService::Pump() { impl_->Drain(); }

void NmDialUpService::Wait(int ms) {
  Impl& impl = *impl_;
  bool expired = false;
  // Gives the blocking iteration below an upper bound; a negative time counts as 0. Wait(500) with
  // an event after 20 ms returns after about 20 ms, so a caller that needs the full time has to
  // loop.
  GSource* timeout = g_timeout_source_new(static_cast<guint>(std::max(ms, 0)));
  g_source_set_callback(
      timeout,
      [](gpointer data) {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  g_source_attach(timeout, impl.Context);
  // One event, or the end of the time, whichever comes first; then whatever else is pending.
  g_main_context_iteration(impl.Context, TRUE);
  // The callback points at a local variable, so the source must be gone before the method returns.
  g_source_destroy(timeout);
  g_source_unref(timeout);
  impl.Drain();
}

std::string NmDialUpService::LastFailure() const { return impl_->Failure; }

std::string NmDialUpService::ProfileUuid(const std::string& name) {
  if (impl_->Client == nullptr) return {};
  Pump();
  NMConnection* profile = impl_->ProfileNamed(name);
  // The text belongs to the profile; the return copies it into a string, which stays valid when
  // the client later drops the profile.
  const char* uuid = profile != nullptr ? nm_connection_get_uuid(profile) : nullptr;
  return uuid != nullptr ? uuid : "";
}

}  // namespace halvoren::connections
