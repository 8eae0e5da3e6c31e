/*
 * Builds and reads folder trees whose whole paths may be too long for one system call. Open walks
 * from the top folder through the chain and the relative names, giving openat a single name at
 * each step; AddFolder, AddFile, IsFolder and Read all rely on it. The constructor makes the chain
 * at once, so the top folder must already exist. The destructor empties the top folder but leaves
 * the folder itself.
 */
#include "support/deep_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace halvoren::testing {

namespace {

// O_NOFOLLOW makes the open fail when the last name is a symbolic link, so neither the walk down
// nor the emptying enters a link's target.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Removes everything inside the folder `dir`, closing it.
void EmptyFolderAt(int dir) {
  // On success the listing owns dir and closedir releases it; on failure dir is still ours to
  // close.
  DIR* listing = fdopendir(dir);
  if (listing == nullptr) {
    close(dir);
    return;
  }
  // The names are gathered before the first removal, because readdir need not give a steady
  // listing of a folder that changes under it.
  std::vector<std::pair<std::string, bool>> entries;
  while (const dirent* item = readdir(listing)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const bool folder = fstatat(dirfd(listing), item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    entries.emplace_back(name, folder);
  }
  for (const auto& [name, folder] : entries) {
    if (folder) {
      (void)fchmodat(dirfd(listing), name.c_str(), 0700, 0);
      const int child = openat(dirfd(listing), name.c_str(), kFolderFlags);
      if (child >= 0) EmptyFolderAt(child);
    }
    (void)unlinkat(dirfd(listing), name.c_str(), folder ? AT_REMOVEDIR : 0);
  }
  closedir(listing);
}

}  // namespace

DeepFolders::DeepFolders(std::string top, std::vector<std::string> chain)
    : top_(std::move(top)), chain_(std::move(chain)) {
  while (top_.size() > 1 && top_.back() == '/') top_.pop_back();
  (void)Open("", true);
}

DeepFolders::~DeepFolders() {
  const int top = open(top_.c_str(), kFolderFlags);
  if (top >= 0) EmptyFolderAt(top);
}

std::vector<std::string> DeepFolders::ChainOfLength(const std::string& top, std::size_t length) {
  std::string base = top;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // Counts the top, the names so far and a '/' after each. With a top of 6 bytes and a length of
  // 500 it starts at 7, two names of 200 raise it to 409, and the last name gets 500 - 409 - 1 =
  // 90. The loop ends with at most 256 left, so the last name has at most 255 characters. The
  // subtraction is unsigned: length must be at least the top's size plus 3.
  std::size_t reached = base.size() + 1;
  std::vector<std::string> chain;
  for (char letter = 'a'; length - reached > 256; letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1)) {
    chain.push_back(std::string(200, letter));
    reached += 201;
  }
  chain.push_back(std::string(length - reached - 1, 'p'));
  return chain;
}

std::string DeepFolders::Path(const std::string& relative) const {
  std::string path = top_;
  for (const std::string& name : chain_) path += "/" + name;
  return relative.empty() ? path : path + "/" + relative;
}

void DeepFolders::AddFolder(const std::string& relative) {
  const int dir = Open(relative, true);
  if (dir >= 0) close(dir);
}

void DeepFolders::AddFile(const std::string& relative, const std::string& content, std::int64_t mtime) {
  const std::size_t slash = relative.rfind('/');
  const int dir = Open(slash == std::string::npos ? "" : relative.substr(0, slash), true);
  if (dir < 0) return;
  const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
  const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  close(dir);
  if (fd < 0) return;
  (void)!write(fd, content.data(), content.size());
  // Set after the write, which would otherwise move the modification time again.
  const struct timespec times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
  (void)futimens(fd, times);
  close(fd);
}

bool DeepFolders::IsFolder(const std::string& relative) const {
  const int dir = Open(relative, false);
  if (dir < 0) return false;
  close(dir);
  return true;
}

std::string DeepFolders::Read(const std::string& relative) const {
  const std::size_t slash = relative.rfind('/');
  const int dir = Open(slash == std::string::npos ? "" : relative.substr(0, slash), false);
  if (dir < 0) return "(missing)";
  const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  close(dir);
  if (fd < 0) return "(missing)";
  std::string content;
  char buffer[256];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return content;
}

// An empty text gives the end of the chain, and a trailing '/' adds no name: "a/b/" appends a and
// b. The caller must close the handle returned.
int DeepFolders::Open(const std::string& relative, bool create) const {
  std::vector<std::string> names = chain_;
  for (std::size_t start = 0; start < relative.size();) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    names.push_back(relative.substr(start, end - start));
    start = end + 1;
  }
  int dir = open(top_.c_str(), kFolderFlags);
  for (const std::string& name : names) {
    if (dir < 0) return -1;
    // The result is ignored because the folder may already exist; the openat below decides whether
    // the walk goes on.
    if (create) (void)mkdirat(dir, name.c_str(), 0755);
    const int next = openat(dir, name.c_str(), kFolderFlags);
    close(dir);
    dir = next;
  }
  return dir;
}

}  // namespace halvoren::testing
