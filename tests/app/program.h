// Starts of the built Halvoren32 for end-to-end tests, and helpers to read what a run left.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_exit.h"
#include "support/read_back.h"

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace halvoren::testing {

using namespace std::chrono_literals;

// The user a permission test runs the program as when the tests run as root (nobody).
inline constexpr int kUnprivilegedId = 65534;

inline constexpr auto kRunTimeout = 150s;

inline std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

template <class Case>
std::string LabelOf(const ::testing::TestParamInfo<Case>& param) {
  return param.param.Label;
}

// One start of the program: its own program folder, the C locale, no display.
class Program {
 public:
  explicit Program(std::string home) : home_(std::move(home)) {}

  // Starts the program in the working folder `folder` (the test's own when empty).
  void Start(const std::vector<std::string>& arguments, const std::string& folder = {}) {
    std::vector<std::string> env = {"HALVOREN_HOME=" + home_, "LC_ALL=C"};
    env.insert(env.end(), Env.begin(), Env.end());
    for (const char* name : {"TZ", "PATH", "HOME"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    std::vector<std::string> argv;
    if (Unprivileged && geteuid() == 0) {
      std::string groups;
      for (const int group : Groups) groups += (groups.empty() ? "" : ",") + std::to_string(group);
      argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kUnprivilegedId),
              "--regid=" + std::to_string(kUnprivilegedId), groups.empty() ? "--clear-groups" : "--groups=" + groups,
              "--"};
    }
    argv.push_back(Executable);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp, envp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    errPath_ = home_ + "/../stderr-" + std::to_string(++starts_) + ".txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int error = posix_spawn(&pid_, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(error, 0) << "cannot start " << argp[0];
  }

  // The exit status, 128 + the signal for a killed program, -1 when it did not end in time.
  int Wait() { return testing::WaitForExit(pid_, kRunTimeout, 2ms); }

  [[nodiscard]] bool Running() const {
    if (pid_ <= 0) return false;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }

  // Freezes the program; false when it ended instead.
  bool Freeze() {
    kill(pid_, SIGSTOP);
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) return false;
    return info.si_code == CLD_STOPPED;
  }

  // Bytes the program has written so far (the kernel's count of write calls).
  [[nodiscard]] std::int64_t WrittenBytes() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/io");
    for (std::string key; in >> key;) {
      std::int64_t value = 0;
      in >> value;
      if (key == "wchar:") return value;
    }
    return -1;
  }

  // Waits until the program has written `bytes`; false when it ended first.
  bool WaitForWrittenBytes(std::int64_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
    while (std::chrono::steady_clock::now() < deadline && Running()) {
      if (WrittenBytes() >= bytes) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  int Run(const std::vector<std::string>& arguments, const std::string& folder = {}) {
    Start(arguments, folder);
    return Wait();
  }

  void Signal(int signal) const { kill(pid_, signal); }
  [[nodiscard]] std::string Stderr() const { return ReadWhole(errPath_); }
  [[nodiscard]] std::string LogPath() const { return home_ + "/Halvoren.Log"; }
  [[nodiscard]] std::vector<std::string> Log() const { return SplitLines(ReadWhole(LogPath())); }

  // The log lines of the last run only (the log grows run after run).
  [[nodiscard]] std::vector<std::string> LastRunLog() const {
    std::vector<std::string> lines = Log();
    auto start = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
      return l.rfind("Synchronization Started: ", 0) == 0;
    });
    if (start == lines.rend()) return {};
    return {std::prev(start.base()), lines.end()};
  }

  // More environment for the next starts ("NAME=value").
  std::vector<std::string> Env;
  // The program started: the shipped Halvoren32 unless a test picks its test build.
  std::string Executable = HALVOREN32_PATH;
  // Started as an unprivileged user when the tests run as root, so that permission bits count.
  bool Unprivileged = false;
  // The supplementary groups of that user (none when empty).
  std::vector<int> Groups;

  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  std::string home_;
  std::string errPath_;
  pid_t pid_ = 0;
  int starts_ = 0;
};

// Makes the tree at `root` the unprivileged user's when the tests run as root, so that a program
// started with Program::Unprivileged can work in it. Returns why it cannot (a folder above the
// tree that this user may not pass), or an empty text.
inline std::string HandToUnprivileged(const std::string& root) {
  if (geteuid() != 0) return {};
  namespace fs = std::filesystem;
  std::string tree = root;
  while (tree.size() > 1 && tree.back() == '/') tree.pop_back();
  for (fs::path up = fs::path(tree).parent_path(); !up.empty(); up = up.parent_path()) {
    struct stat st {};
    if (stat(up.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return up.string() + " cannot be passed by others";
    if (up == up.root_path()) break;
  }
  if (lchown(tree.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return "cannot hand over " + tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
    if (lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return "cannot hand over " + entry.path().string();
  }
  return {};
}

}  // namespace halvoren::testing
