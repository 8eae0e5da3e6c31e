/*
 * Mounts, lists and unmounts SMB shares through GIO while looking synchronous to the caller.
 * Connect and Disconnect each start one asynchronous GIO call with an Operation on the stack as
 * its user data, then turn that Operation's private main context until the completion callback
 * sets Done. The password and question handlers work on the same mount while that loop turns.
 * Listing goes another way: it reads the volume monitor, whose view is brought up to date by
 * running the default main context.
 */
#include "connections/gio_share_service.h"

#include <gio/gio.h>

#include <algorithm>

namespace halvoren::connections {

namespace {

// One mount or unmount under way, waited for on a main context of its own.
struct Operation {
  // Has to be the thread's default context before the GIO call starts, because Wait runs this
  // context alone and relies on the completion callback arriving there.
  GMainContext* Context = g_main_context_new();
  GCancellable* Cancel = g_cancellable_new();
  bool Done = false;
  GError* Error = nullptr;
  bool AskedAgain = false;
  int Asked = 0;
  ShareLogon Logon;

  Operation() = default;
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
  ~Operation() {
    g_clear_error(&Error);
    g_object_unref(Cancel);
    g_main_context_unref(Context);
  }

  // Runs the context until the operation has ended, calling `whileWaiting` between rounds; past
  // the limit the operation is cancelled and its end still waited for.
  void Wait(const std::function<void()>& whileWaiting) {
    // Monotonic time counts microseconds, so 60000 ms becomes 60,000,000. The cast comes before
    // the product to have it worked out in 64 bits.
    const gint64 limit = g_get_monotonic_time() + static_cast<gint64>(GioShareService::kWaitLimitMs) * 1000;
    while (!Done) {
      while (!Done && g_main_context_iteration(Context, FALSE)) {
      }
      if (Done) break;
      if (whileWaiting) whileWaiting();
      // Cancelling does not leave the loop: the callback still has to write to this object, which
      // lives on the caller's stack. Later rounds cancel again, which has no effect.
      if (g_get_monotonic_time() > limit) g_cancellable_cancel(Cancel);
      // The iteration above does not block, so this 10 ms pause keeps the loop from spinning;
      // whileWaiting runs at most about 100 times a second.
      g_usleep(10000);
    }
  }
};

void OnAskPassword(GMountOperation* mount, gchar*, gchar*, gchar*, GAskPasswordFlags flags, gpointer data) {
  auto* operation = static_cast<Operation*>(data);
  // The first request gets the logon below. A second one is aborted, and AskedAgain lets
  // ShareOutcomeOfMount report the resulting error as PasswordRefused.
  if (++operation->Asked > 1) {
    // Asked again: the logon given was refused. It is not offered a second time.
    operation->AskedAgain = true;
    g_mount_operation_reply(mount, G_MOUNT_OPERATION_ABORTED);
    return;
  }
  // Declines an anonymous logon so that the given one is put to the test; the values after it are
  // set just where the flags ask for them.
  if ((flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED) != 0) g_mount_operation_set_anonymous(mount, FALSE);
  if ((flags & G_ASK_PASSWORD_NEED_USERNAME) != 0) g_mount_operation_set_username(mount, operation->Logon.UserName.c_str());
  if ((flags & G_ASK_PASSWORD_NEED_DOMAIN) != 0) g_mount_operation_set_domain(mount, operation->Logon.Domain.c_str());
  if ((flags & G_ASK_PASSWORD_NEED_PASSWORD) != 0) g_mount_operation_set_password(mount, operation->Logon.Password.c_str());
  g_mount_operation_set_password_save(mount, G_PASSWORD_SAVE_NEVER);
  g_mount_operation_reply(mount, G_MOUNT_OPERATION_HANDLED);
}

// The program answers no questions of a server beyond the logon.
void OnAskQuestion(GMountOperation* mount, gchar*, GStrv, gpointer) {
  g_mount_operation_reply(mount, G_MOUNT_OPERATION_ABORTED);
}

std::string MessageOf(const GError* error) { return error != nullptr && error->message != nullptr ? error->message : ""; }

// The mounts the volume monitor knows; it reports on the default main context, which is run
// here first when no other thread holds it.
std::vector<GMount*> CurrentMounts() {
  GMainContext* main = g_main_context_default();
  if (g_main_context_acquire(main)) {
    while (g_main_context_iteration(main, FALSE)) {
    }
    g_main_context_release(main);
  }
  GVolumeMonitor* monitor = g_volume_monitor_get();
  GList* list = g_volume_monitor_get_mounts(monitor);
  // The list holds a reference to each mount and g_list_free does not drop them, so they pass to
  // the caller, who must unref every element.
  std::vector<GMount*> mounts;
  for (GList* item = list; item != nullptr; item = item->next) mounts.push_back(G_MOUNT(item->data));
  g_list_free(list);
  g_object_unref(monitor);
  return mounts;
}

std::string ShareOfMount(GMount* mount) {
  GFile* root = g_mount_get_root(mount);
  char* uri = g_file_get_uri(root);
  std::string share = ShareOfSmbUri(uri != nullptr ? uri : "");
  g_free(uri);
  g_object_unref(root);
  return share;
}

// Ignores case for ASCII letters: //NAS/Data equals //nas/data, while accented letters must match
// exactly.
bool SameShare(const std::string& a, const std::string& b) { return g_ascii_strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

// Success needs a negative code because 0 is itself an error, G_IO_ERROR_FAILED. The second
// request is tested apart from the code, as aborting it need not yield
// G_IO_ERROR_PERMISSION_DENIED.
ShareOutcome ShareOutcomeOfMount(int gioErrorCode, bool askedAgain) {
  if (gioErrorCode < 0 || gioErrorCode == G_IO_ERROR_ALREADY_MOUNTED) return ShareOutcome::Connected;
  if (askedAgain || gioErrorCode == G_IO_ERROR_PERMISSION_DENIED) return ShareOutcome::PasswordRefused;
  return ShareOutcome::Failed;
}

ShareResult GioShareService::Connect(const std::string& share, const ShareLogon& logon,
                                     const std::function<void()>& whileWaiting) {
  const std::string uri = SmbUriOf(share);
  if (uri.empty()) return {share.empty() ? ShareOutcome::NoAddress : ShareOutcome::Failed, "no share named"};
  Operation operation;
  operation.Logon = logon;
  g_main_context_push_thread_default(operation.Context);
  GFile* file = g_file_new_for_uri(uri.c_str());
  GMountOperation* mount = g_mount_operation_new();
  g_signal_connect(mount, "ask-password", G_CALLBACK(OnAskPassword), &operation);
  g_signal_connect(mount, "ask-question", G_CALLBACK(OnAskQuestion), &operation);
  g_file_mount_enclosing_volume(
      file, G_MOUNT_MOUNT_NONE, mount, operation.Cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* done = static_cast<Operation*>(data);
        (void)g_file_mount_enclosing_volume_finish(G_FILE(source), result, &done->Error);
        done->Done = true;
      },
      &operation);
  operation.Wait(whileWaiting);
  // The handlers point at the local operation, so they are cut off before it goes out of scope,
  // even if something else still holds the mount operation.
  g_signal_handlers_disconnect_by_data(mount, &operation);
  g_object_unref(mount);
  g_object_unref(file);
  g_main_context_pop_thread_default(operation.Context);

  // Codes mean something only within their error domain. A foreign one is mapped to
  // G_IO_ERROR_FAILED, or its number could pass for G_IO_ERROR_ALREADY_MOUNTED and count as
  // connected.
  const int code = operation.Error == nullptr ? -1
                   : operation.Error->domain == G_IO_ERROR ? operation.Error->code
                                                           : G_IO_ERROR_FAILED;
  return {ShareOutcomeOfMount(code, operation.AskedAgain), MessageOf(operation.Error)};
}

std::vector<std::string> GioShareService::ConnectedShares() {
  std::vector<std::string> shares;
  for (GMount* mount : CurrentMounts()) {
    std::string share = ShareOfMount(mount);
    if (!share.empty()) shares.push_back(std::move(share));
    g_object_unref(mount);
  }
  // Sorting comes first because std::unique drops equal neighbours only.
  std::sort(shares.begin(), shares.end());
  shares.erase(std::unique(shares.begin(), shares.end()), shares.end());
  return shares;
}

ShareResult GioShareService::Disconnect(const std::string& share, const std::function<void()>& whileWaiting) {
  GMount* found = nullptr;
  for (GMount* mount : CurrentMounts()) {
    // Keeps the reference of the first match until the unmount has ended; the others are released
    // at once, further matches included.
    if (found == nullptr && SameShare(ShareOfMount(mount), share)) {
      found = mount;
    } else {
      g_object_unref(mount);
    }
  }
  if (found == nullptr) return {ShareOutcome::Failed, share + " is not connected"};
  Operation operation;
  g_main_context_push_thread_default(operation.Context);
  // Without a mount operation there is nobody to ask, so an unmount that cannot go ahead comes
  // back as an error.
  g_mount_unmount_with_operation(
      found, G_MOUNT_UNMOUNT_NONE, nullptr, operation.Cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* done = static_cast<Operation*>(data);
        (void)g_mount_unmount_with_operation_finish(G_MOUNT(source), result, &done->Error);
        done->Done = true;
      },
      &operation);
  operation.Wait(whileWaiting);
  g_main_context_pop_thread_default(operation.Context);
  g_object_unref(found);
  if (operation.Error != nullptr) return {ShareOutcome::Failed, MessageOf(operation.Error)};
  // Connected stands for success here: the unmount went through and the share is gone.
  return {ShareOutcome::Connected, ""};
}

}  // namespace halvoren::connections
