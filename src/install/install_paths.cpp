/*
 * Finds folders from the environment, the password database and /proc, and decides where each
 * document of the group lies. SystemFolder builds on HomeFolder when its variable is unset or
 * empty.
 */
#include "install/install_paths.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace halvoren::install {

namespace {

constexpr const char* kHelpName = "help/index.html";
constexpr const char* kReadmeName = "Readme.txt";
constexpr const char* kInstalledShare = "../share/halvoren/";

// The fallback is not checked for existence: without a Readme.txt in the program folder the result
// is "../share/halvoren/Readme.txt".
std::string Beside(const std::string& programFolder, const std::string& name) {
  return access((programFolder + name).c_str(), F_OK) == 0 ? name : kInstalledShare + name;
}

}  // namespace

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

std::string OwnProgramFolder() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "./";
  const std::string path(buffer, static_cast<std::size_t>(length));
  // Keeping the slash matters, as callers append names directly: "/opt/h/HVInstall" gives
  // "/opt/h/".
  return path.substr(0, path.rfind('/') + 1);
}

std::string SystemFolder() {
  if (const char* folder = std::getenv("HALVOREN_SYSTEM_DIR"); folder != nullptr && folder[0] != '\0') {
    return folder;
  }
  return HomeFolder() + "/.local/lib/halvoren";
}

GroupItemNames GroupItemsFor(const std::string& programFolder) {
  GroupItemNames names;
  names.Help = Beside(programFolder, kHelpName);
  names.Readme = Beside(programFolder, kReadmeName);
  return names;
}

}  // namespace halvoren::install
