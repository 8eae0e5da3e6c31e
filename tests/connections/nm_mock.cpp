/*
 * Runs a private D-Bus daemon and a python3-dbusmock process that plays NetworkManager on it, and
 * lets tests steer and question that mock. The constructor starts the daemon, publishes its
 * address as the system bus, connects, spawns the mock and waits until it owns NetworkManager's
 * name. Requests then go through one helper that records a test failure when a call fails, so the
 * callers only have to skip a null result. The destructor takes things down in the opposite order,
 * the bus last.
 */
#include "connections/nm_mock.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef HALVOREN_NM_TEMPLATE
#error "HALVOREN_NM_TEMPLATE names the mock's template"
#endif

namespace halvoren::testing {

namespace {

constexpr const char* kNmName = "org.freedesktop.NetworkManager";
constexpr const char* kMainPath = "/org/freedesktop";
constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";

// Returns the child's pid, or -1 if the fork failed, which Stop ignores. A negative descriptor
// leaves that stream as inherited.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, int stderrFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (stdoutFd >= 0) dup2(stdoutFd, 1);
  if (stderrFd >= 0) dup2(stderrFd, 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // execvp needs a null pointer to end the argument list.
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only if execvp fails. _exit skips the exit handlers and stream buffers copied from the
  // test process, which must not run or be flushed twice.
  _exit(127);
}

// Waits for the process to end, so no zombie remains, and then sets the pid to -1, which makes a
// second call do nothing.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

}  // namespace

NmMock::NmMock() {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char dir[] = "/tmp/halvoren-nm-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    ADD_FAILURE() << "no temporary folder";
    return;
  }
  tempDir_ = dir;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  // The daemon prints its address to descriptor 1, which is the pipe's write end. With --nofork it
  // keeps the pid that Stop later signals.
  busPid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, pipeFds[1], -1);
  // The parent's copy must be closed, or the read below would never see the end of the pipe if the
  // daemon dies without printing an address.
  close(pipeFds[1]);
  // Reading stops at the newline because the running daemon keeps its end open, so waiting for the
  // end of the pipe would block.
  std::string address;
  char c = 0;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') address += c;
  close(pipeFds[0]);
  if (address.empty()) {
    ADD_FAILURE() << "dbus-daemon gave no address";
    return;
  }
  // This must come before the mock is spawned: the child inherits the variable, and --system makes
  // it join the bus found there.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);

  GError* error = nullptr;
  bus_ = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus_ == nullptr) {
    ADD_FAILURE() << "no connection to the test bus: " << error->message;
    g_clear_error(&error);
    return;
  }
  logFile_ = tempDir_ + "/mock.log";
  const int logFd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  mockPid_ = Spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", HALVOREN_NM_TEMPLATE, "-l",
                    logFile_ + ".calls"},
                   logFd, logFd);
  if (logFd >= 0) close(logFd);
  // A started process does not own its name yet, so the bus is asked up to 200 times, 50 ms apart,
  // which is about ten seconds of waiting. A failed query counts as "not yet".
  for (int i = 0; i < 200 && !ready_; ++i) {
    GVariant* owned = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kNmName),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned != nullptr) {
      gboolean has = FALSE;
      g_variant_get(owned, "(b)", &has);
      g_variant_unref(owned);
      ready_ = has != FALSE;
    }
    if (!ready_) usleep(50000);
  }
  if (!ready_) ADD_FAILURE() << "the NetworkManager mock did not start: " << CallLog();
}

NmMock::~NmMock() {
  // The mock and this connection go before the daemon they both depend on. The log files are
  // removed before the folder because rmdir only takes an empty one.
  Stop(mockPid_);
  if (bus_ != nullptr) {
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
  Stop(busPid_);
  if (!tempDir_.empty()) {
    std::remove(logFile_.c_str());
    std::remove((logFile_ + ".calls").c_str());
    rmdir(tempDir_.c_str());
  }
}

// Takes over a floating args value, so callers do not release it. The result belongs to the
// caller; it is null after an error or after ten seconds without a reply, and the test failure is
// then already recorded.
GVariant* NmMock::Call(const char* path, const char* interface, const char* method, GVariant* args) {
  GError* error = nullptr;
  GVariant* result = g_dbus_connection_call_sync(bus_, kNmName, path, interface, method, args, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (result == nullptr) {
    ADD_FAILURE() << method << ": " << error->message;
    g_clear_error(&error);
  }
  return result;
}

void NmMock::SetDialOutcome(const std::string& outcome, unsigned delayMs) {
  if (GVariant* r = Call(kMainPath, kMockInterface, "SetDialOutcome", g_variant_new("(su)", outcome.c_str(), delayMs)))
    g_variant_unref(r);
}

void NmMock::AddDialProfile(const std::string& name, const std::string& type) {
  if (GVariant* r = Call(kMainPath, kMockInterface, "AddDialProfile", g_variant_new("(ss)", name.c_str(), type.c_str())))
    g_variant_unref(r);
}

void NmMock::SetShareFolder(const std::string& folder) {
  if (GVariant* r = Call(kMainPath, kMockInterface, "SetShareFolder", g_variant_new("(s)", folder.c_str()))) g_variant_unref(r);
}

void NmMock::DropConnections(unsigned reason) {
  if (GVariant* r = Call(kMainPath, kMockInterface, "DropConnections", g_variant_new("(u)", reason))) g_variant_unref(r);
}

namespace {
// Consumes the result, and gives an empty list for null. The "&s" format lends pointers into the
// result, so the strings are copied before it is released.
std::vector<std::string> Strings(GVariant* result) {
  std::vector<std::string> out;
  if (result == nullptr) return out;
  GVariantIter* iter = nullptr;
  g_variant_get(result, "(as)", &iter);
  const char* text = nullptr;
  while (g_variant_iter_next(iter, "&s", &text)) out.emplace_back(text);
  g_variant_iter_free(iter);
  g_variant_unref(result);
  return out;
}
}  // namespace

std::vector<std::string> NmMock::ActivePaths() {
  return Strings(Call(kMainPath, kMockInterface, "ActivePaths", nullptr));
}

int NmMock::DialCount() {
  GVariant* r = Call(kMainPath, kMockInterface, "DialCount", nullptr);
  // -1 cannot be mistaken for a real count, zero included.
  if (r == nullptr) return -1;
  gint32 count = 0;
  g_variant_get(r, "(i)", &count);
  g_variant_unref(r);
  return count;
}

std::vector<std::string> NmMock::LastAddOptions() {
  return Strings(Call(kMainPath, kMockInterface, "LastAddOptions", nullptr));
}

std::vector<std::string> NmMock::Connections() {
  std::vector<std::string> out;
  GVariant* r = Call("/org/freedesktop/NetworkManager/Settings", "org.freedesktop.NetworkManager.Settings",
                     "ListConnections", nullptr);
  if (r == nullptr) return out;
  GVariantIter* iter = nullptr;
  // Object paths have their own type in D-Bus, so this reply does not fit Strings, which unpacks
  // "(as)".
  g_variant_get(r, "(ao)", &iter);
  const char* path = nullptr;
  while (g_variant_iter_next(iter, "&o", &path)) out.emplace_back(path);
  g_variant_iter_free(iter);
  g_variant_unref(r);
  return out;
}

std::string NmMock::ConnectionSettings(const std::string& path) {
  GVariant* r = Call(path.c_str(), "org.freedesktop.NetworkManager.Settings.Connection", "GetSettings", nullptr);
  if (r == nullptr) return {};
  // FALSE leaves out type annotations; the tests search this text for pieces such as 'number':
  // <'*99#5551234'>.
  gchar* text = g_variant_print(r, FALSE);
  std::string out = text;
  g_free(text);
  g_variant_unref(r);
  return out;
}

// The files are opened afresh on each call, so a failure message shows what had been written by
// that moment.
std::string NmMock::CallLog() const {
  std::ifstream calls(logFile_ + ".calls");
  std::ifstream output(logFile_);
  std::stringstream text;
  text << calls.rdbuf() << output.rdbuf();
  return text.str();
}

}  // namespace halvoren::testing
