/*
 * Judges from the environment whether a window can be shown, by connecting to the display's local
 * socket and closing it again without exchanging data. Wayland is tried first, then X if Wayland
 * is unset or does not answer.
 */
#include "platform/display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace halvoren::platform {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool SocketAnswers(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte must stay free for the terminating zero, which comes from the zeroed address, as copy
  // adds none.
  if (path.size() >= sizeof(address.sun_path)) {
    ::close(fd);
    return false;
  }
  path.copy(address.sun_path, path.size());
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool DisplayReachable() {
  const std::string platform = Env("QT_QPA_PLATFORM");
  if (platform == "offscreen" || platform == "minimal") return true;
  const std::string wayland = Env("WAYLAND_DISPLAY");
  if (!wayland.empty()) {
    const std::string path = wayland[0] == '/' ? wayland : Env("XDG_RUNTIME_DIR") + "/" + wayland;
    if (SocketAnswers(path)) return true;
  }
  const std::string display = Env("DISPLAY");
  if (display.empty()) return false;
  // ":N" and "unix:N" are local sockets; a display on another host is taken as reachable.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  // Cuts off the screen: ":1.0" gives "1" and so the socket X1. Without a dot the count is huge
  // and substr stops at the end.
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  return SocketAnswers("/tmp/.X11-unix/X" + number);
}

}  // namespace halvoren::platform
