// NetworkManager for the tests: a private bus started by the test (its address in
// DBUS_SYSTEM_BUS_ADDRESS) and python3-dbusmock's NetworkManager template with the dial-up
// calls added (nm_dialup_template.py). The test steers the mock through its mock interface.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace halvoren::testing {

class NmMock {
 public:
  // Starts the bus and the mock and waits until NetworkManager's name is owned. Fails the test
  // (ADD_FAILURE) and leaves Ready() false when either cannot be started.
  NmMock();
  ~NmMock();
  NmMock(const NmMock&) = delete;
  NmMock& operator=(const NmMock&) = delete;

  [[nodiscard]] bool Ready() const { return ready_; }
  // "connect", "fail" or "hang", decided `delayMs` after the activation was asked for.
  void SetDialOutcome(const std::string& outcome, unsigned delayMs = 100);
  void AddDialProfile(const std::string& name, const std::string& type);
  // A folder the mock makes when a dial connects.
  void SetShareFolder(const std::string& folder);
  // Ends every active connection as a dropped line does (reason 3: the device went away).
  void DropConnections(unsigned reason = 3);
  [[nodiscard]] std::vector<std::string> ActivePaths();
  [[nodiscard]] int DialCount();
  // The options the last AddAndActivateConnection2 call carried, as "key=value".
  [[nodiscard]] std::vector<std::string> LastAddOptions();
  // The settings NetworkManager holds for the connection `path` (a{sa{sv}}), printed.
  [[nodiscard]] std::string ConnectionSettings(const std::string& path);
  [[nodiscard]] std::vector<std::string> Connections();
  // The mock's record of calls, for checking what was and was not sent.
  [[nodiscard]] std::string CallLog() const;

 private:
  GVariant* Call(const char* path, const char* interface, const char* method, GVariant* args);

  pid_t busPid_ = -1;
  pid_t mockPid_ = -1;
  std::string logFile_;
  std::string tempDir_;
  GDBusConnection* bus_ = nullptr;
  bool ready_ = false;
};

}  // namespace halvoren::testing
