// Waiting for a started program to end, as the end-to-end tests do.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace halvoren::testing {

// The exit status of `pid`, 128 + the signal for a killed process, -1 when it did not end within
// `limit` (it is then killed). `pid` becomes 0 once the process is reaped.
inline int WaitForExit(pid_t& pid, std::chrono::milliseconds limit, std::chrono::milliseconds poll) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid > 0) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      pid = 0;
      return -1;
    }
    std::this_thread::sleep_for(poll);
  }
  return -1;
}

}  // namespace halvoren::testing
