/*
 * Builds a throw-away folder tree on the real disk and answers questions about it. The constructor
 * makes a unique folder and keeps its path, ending in '/', in root_; the other methods put a
 * relative name behind that string and go to the disk afresh, so nothing about the entries is held
 * in memory. Methods that add an entry make its parent folders first. The queries built on lstat
 * describe a symbolic link itself, not its target. The destructor removes the tree, and a separate
 * guard class puts an environment variable back in the same way.
 */
#include "support/temp_tree.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace halvoren::testing {

TempTree::TempTree() {
  std::string base = fs::temp_directory_path().string() + "/halvoren-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable, zero-terminated
  // copy.
  std::vector<char> buffer(base.begin(), base.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = std::string(buffer.data()) + "/";
}

TempTree::~TempTree() {
  std::error_code ec;
  // Read-only folders would stop the removal; give the owner write access back first.
  for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Changing permissions follows a link, so a link is passed over; otherwise its target, perhaps
    // outside the tree, would be changed.
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root_, ec);
}

void TempTree::AddFile(const std::string& relative, const std::string& content, std::int64_t mtime) {
  fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  // The time is set after close(), because writing out the buffered content would stamp the file
  // with the present time again.
  if (mtime != 0) SetMTime(relative, mtime);
}

void TempTree::AddSizedFile(const std::string& relative, std::int64_t size, std::int64_t mtime, int seed) {
  std::string content(static_cast<std::size_t>(size), '\0');
  // The same size and seed give the same bytes. The arithmetic is unsigned and wraps; with seed 0
  // the first state is 0x050C8D58, and its top byte makes the first content byte 5.
  unsigned state = 2166136261u ^ static_cast<unsigned>(seed);
  for (auto& c : content) {
    state = state * 16777619u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  AddFile(relative, content, mtime);
}

void TempTree::AddFolder(const std::string& relative) { fs::create_directories(Path(relative)); }

void TempTree::AddSymlink(const std::string& relative, const std::string& target) {
  fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  // The target is stored as given: it need not exist, and a relative one counts from the link's
  // own folder.
  fs::create_symlink(target, path);
}

void TempTree::AddFifo(const std::string& relative) {
  fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

void TempTree::AddSocket(const std::string& relative) {
  fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  // A socket address holds about 100 bytes of path: bind the name from inside its folder.
  const int folder = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The working folder belongs to the whole process, so it is kept open here to be able to return
  // after the bind.
  const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.filename().string();
  // The strict '<' leaves room for the ending zero, which the zeroed address already holds.
  bool bound = folder >= 0 && here >= 0 && sock >= 0 && name.size() < sizeof address.sun_path;
  if (bound) {
    std::copy(name.begin(), name.end(), address.sun_path);
    bound = fchdir(folder) == 0 && bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    (void)fchdir(here);
  }
  // Closing the socket leaves its name in the folder, and that entry is what the caller asked for.
  for (int fd : {folder, here, sock}) {
    if (fd >= 0) close(fd);
  }
  if (!bound) throw std::runtime_error("socket bind failed");
}

bool TempTree::AddDevice(const std::string& relative) {
  fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

bool TempTree::SetAttributes(const std::string& relative, std::uint32_t attributes) {
  std::string path = Path(relative);
  char text[16];
  // Bits 1 and 16 stay out of the text: attributes 35 are stored as "0x22", and the 1 goes into
  // the permissions below.
  std::snprintf(text, sizeof text, "0x%x", attributes & ~1u & ~16u);
  // Stored before the chmod, since a user attribute cannot be written to a file without write
  // permission.
  bool stored = setxattr(path.c_str(), "user.DOSATTRIB", text, std::char_traits<char>::length(text), 0) == 0;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    mode_t mode = st.st_mode & 07777;
    // Read-only takes writing from everyone, 0644 to 0444; without it the owner alone gets it
    // back, 0444 to 0644.
    mode = (attributes & 1u) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    chmod(path.c_str(), mode);
  }
  return stored;
}

void TempTree::SetMTime(const std::string& relative, std::int64_t mtime) { SetMTime(relative, mtime, 0); }

void TempTree::SetMTime(const std::string& relative, std::int64_t seconds, std::int64_t nanoseconds) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = static_cast<long>(nanoseconds);
  times[1] = times[0];
  utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void TempTree::Remove(const std::string& relative) {
  std::error_code ec;
  fs::remove_all(Path(relative), ec);
}

bool TempTree::Exists(const std::string& relative) const {
  struct stat st {};
  return lstat(Path(relative).c_str(), &st) == 0;
}

bool TempTree::IsFolder(const std::string& relative) const {
  struct stat st {};
  return lstat(Path(relative).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string TempTree::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::int64_t TempTree::MTime(const std::string& relative) const {
  struct stat st {};
  if (lstat(Path(relative).c_str(), &st) != 0) return -1;
  return st.st_mtim.tv_sec;
}

std::int64_t TempTree::MTimeNanoseconds(const std::string& relative) const {
  struct stat st {};
  if (lstat(Path(relative).c_str(), &st) != 0) return -1;
  return st.st_mtim.tv_nsec;
}

std::int64_t TempTree::Size(const std::string& relative) const {
  struct stat st {};
  if (lstat(Path(relative).c_str(), &st) != 0) return -1;
  return st.st_size;
}

std::vector<std::string> TempTree::List(const std::string& relative) const {
  std::vector<std::string> names;
  fs::path base = Path(relative);
  std::error_code ec;
  // When the folder is missing, the iterator starts at its end and the list comes back empty.
  for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    names.push_back(fs::relative(it->path(), base).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::int64_t CurrentSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime find out itself whether summer time holds on that date.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // Whether the variable existed is kept apart from its value, so one set to empty is not mistaken
  // for an unset one.
  if (const char* old = std::getenv(name)) {
    hadOld_ = true;
    old_ = old;
  }
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (hadOld_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace halvoren::testing
