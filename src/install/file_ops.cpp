/*
 * Does the installer's file work straight on POSIX calls, reporting failure as false. CopyFile and
 * SameContent open their inputs through OpenRegular, hold them in Fd and move data in blocks with
 * ReadFull and WriteAll. A copy becomes visible under its final name only after its bytes,
 * permissions and sync have succeeded.
 */
#include "install/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace halvoren::install {

namespace {

// Sole owner of a descriptor, closed on every return path. Copying is deleted because two owners
// would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int Get() const { return fd_; }
  [[nodiscard]] bool Ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 counts as failure, or the loop could spin without progress.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reads up to `size` bytes, fewer only at the end of the file; -1 on an error.
ssize_t ReadFull(int fd, char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Refuses a symbolic link as the last path part. The type is checked on the open descriptor, so
// `st` describes the very file the caller then reads.
int OpenRegular(const std::string& path, struct stat& st) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

bool PosixFileOps::MakeFolders(const std::string& path) {
  // Starts at 1 to skip a leading slash: "/a/b" makes "/a", then "/a/b".
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also comes back when a plain file has the name, so the end result is checked to be a
  // folder.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileOps::CopyFile(const std::string& from, const std::string& to, bool replace) {
  struct stat st {};
  Fd source(OpenRegular(from, st));
  if (!source.Ok()) return false;
  if (!replace && access(to.c_str(), F_OK) == 0) return false;

  // The bytes go to a temporary name beside the target first, so a failed copy never leaves a
  // half-written library under the real name.
  std::string temp = to + ".XXXXXX";
  // mkostemp overwrites the X's in place and needs a writable, null-terminated buffer.
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  Fd target(mkostemp(pattern.data(), O_CLOEXEC));
  if (!target.Ok()) return false;
  temp.assign(pattern.data());

  bool ok = true;
  std::vector<char> buffer(kBlock);
  for (;;) {
    const ssize_t n = ReadFull(source.Get(), buffer.data(), buffer.size());
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(target.Get(), buffer.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  // mkostemp creates the file with mode 0600, so the source's permission bits are set here. The
  // sync comes before the final name is given.
  ok = ok && fchmod(target.Get(), st.st_mode & 0777) == 0 && fsync(target.Get()) == 0;
  if (ok) {
    // link() refuses an existing name, which keeps a copy that appeared in the meantime.
    ok = replace ? rename(temp.c_str(), to.c_str()) == 0 : link(temp.c_str(), to.c_str()) == 0;
  }
  // After link() the file has two names, so the temporary one goes on success too; after a
  // successful rename() it is already gone.
  if (!ok || !replace) unlink(temp.c_str());
  return ok;
}

bool PosixFileOps::SameContent(const std::string& a, const std::string& b) {
  struct stat stA {}, stB {};
  Fd first(OpenRegular(a, stA));
  Fd second(OpenRegular(b, stB));
  if (!first.Ok() || !second.Ok() || stA.st_size != stB.st_size) return false;
  std::vector<char> bufferA(kBlock), bufferB(kBlock);
  for (;;) {
    const ssize_t n = ReadFull(first.Get(), bufferA.data(), kBlock);
    const ssize_t m = ReadFull(second.Get(), bufferB.data(), kBlock);
    // ReadFull stops short only at the end of a file, so unequal counts mean different lengths,
    // not a partial read.
    if (n < 0 || m < 0 || n != m) return false;
    if (n == 0) return true;
    if (std::memcmp(bufferA.data(), bufferB.data(), static_cast<std::size_t>(n)) != 0) return false;
  }
}

bool PosixFileOps::RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace halvoren::install
