/*
 * Works out where the program keeps its data and temporary files and where its resources and
 * modules lie. ProgramFolder takes HALVOREN_HOME first, then the executable's own folder, then the
 * XDG data folder; TempFolder builds on that choice. ExecutableFolder, ProgramFolder and
 * TempFolder return paths ending in a slash, so names can be appended directly. Nothing is cached:
 * each call reads the environment and the file system again.
 */
#include "platform/program_folder.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace halvoren::platform {

namespace {

constexpr const char* kTempName = "HVTEMP00/";

// statfs f_type values of network file systems.
constexpr long kNfsMagic = 0x6969;
// Where long has 32 bits, the cast turns this negative, just as f_type reads there, so the
// comparison still holds.
constexpr long kCifsMagic = static_cast<long>(0xFF534D42u);
constexpr long kSmb2Magic = static_cast<long>(0xFE534D42u);
constexpr long kSmbMagic = 0x517B;

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// mkdir -p; true when the folder exists afterwards.
bool MakeFolders(const std::string& path) {
  // Starting at 1 skips the root slash. "/a/b/" makes "/a", "/a/b", then "/a/b/", whose EEXIST is
  // passed over.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also comes back for a plain file, so only stat settles that the path is a folder.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A relative or missing HOME is passed over for the password database, then for /tmp.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no limit to suggest.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
std::string XdgFolder(const char* variable, const char* defaultBelowHome) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  return HomeFolder() + defaultBelowHome;
}

// A path that statfs can't examine counts as local.
bool OnNetworkFileSystem(const std::string& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0) return false;
  const auto type = static_cast<long>(info.f_type);
  return type == kNfsMagic || type == kCifsMagic || type == kSmb2Magic || type == kSmbMagic;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  // readlink writes no terminating zero, so the length has to bound the string.
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

std::string ExecutableFolder() {
  const std::string path = ExecutablePath();
  const std::size_t slash = path.rfind('/');
  // No slash means the link couldn't be read; the current folder stands in.
  if (slash == std::string::npos) {
    char buffer[PATH_MAX];
    return WithSlash(getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/");
  }
  return path.substr(0, slash + 1);
}

std::string ExecutableName() {
  const std::string path = ExecutablePath();
  // Without a slash, npos + 1 wraps to 0 and the empty path gives an empty name.
  return path.substr(path.rfind('/') + 1);
}

bool IsSystemProgramFolder(const std::string& folder) {
  // Root can write to /usr/bin, but an installed copy must not keep its logs there.
  for (const char* prefix : {"/usr/", "/bin/", "/sbin/", "/opt/", "/snap/"}) {
    // The added slash lets "/usr" match "/usr/" while "/usrlocal" doesn't.
    if (WithSlash(folder).rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::string ProgramFolder() {
  if (const char* home = std::getenv("HALVOREN_HOME"); home != nullptr && home[0] != '\0') {
    const std::string folder = WithSlash(home);
    (void)MakeFolders(folder);
    return folder;
  }
  const std::string executable = ExecutableFolder();
  // The system folder test comes first because access succeeds for root even there.
  if (!IsSystemProgramFolder(executable) && access(executable.c_str(), W_OK) == 0) return executable;
  const std::string folder = WithSlash(XdgFolder("XDG_DATA_HOME", "/.local/share") + "/Halvoren");
  (void)MakeFolders(folder);
  return folder;
}

std::string TempFolder() {
  const std::string program = ProgramFolder();
  // On a network file system the temporary folder moves to the user's cache folder.
  const std::string folder = OnNetworkFileSystem(program)
                                 ? WithSlash(XdgFolder("XDG_CACHE_HOME", "/.cache") + "/Halvoren") + kTempName
                                 : program + kTempName;
  (void)MakeFolders(folder);
  return folder;
}

std::string ResourcePathIn(const std::string& executableFolder, const std::string& name) {
  const std::string folder = WithSlash(executableFolder);
  // The folder beside the executable wins; from /usr/bin/ the second candidate normalizes to
  // /usr/share/halvoren/.
  for (const std::string& path : {folder + name, folder + "../share/halvoren/" + name}) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      return std::filesystem::path(path).lexically_normal().string();
    }
  }
  return {};
}

std::string ResourcePath(const std::string& name) { return ResourcePathIn(ExecutableFolder(), name); }

// Unlike ResourcePathIn, this adds no slash, so executableFolder must end in one, and it doesn't
// check that the file exists.
std::string ProgramModulePathIn(const std::string& executableFolder, const std::string& fileName) {
  return executableFolder + "../" HALVOREN_MODULE_DIR "/" + fileName;
}

std::string ProgramModulePath(const std::string& fileName) { return ProgramModulePathIn(ExecutableFolder(), fileName); }

}  // namespace halvoren::platform
