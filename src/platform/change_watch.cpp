/*
 * Watches a folder or a whole tree through one inotify descriptor, with a watch per folder because
 * inotify does not report on deeper levels. Open sets up the watches; Wait polls the descriptor
 * and has ReadEvents drain it, which also adds and drops watches as folders appear or leave.
 * folders_ maps watch descriptors to paths, so that an event can be turned back into a full path.
 * Once rootGone_ is set, Wait fails until Open succeeds again.
 */
#include "platform/change_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/paths.h"

namespace halvoren::platform {

namespace {

constexpr std::uint32_t kChangeMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF;

std::string Child(const std::string& folder, const char* name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

// The separator test keeps siblings apart: /a/bc starts with /a/b but is not below it, while
// /a/b/c is.
bool IsBelowOrSame(const std::string& path, const std::string& folder) {
  if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

// Sub-folders of `folder`, never through a symbolic link.
std::vector<std::string> SubFolders(const std::string& folder) {
  std::vector<std::string> result;
  const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return result;
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    // fdopendir takes over the descriptor only when it succeeds; from then on closedir closes it.
    close(dirFd);
    return result;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    // Some file systems leave d_type unknown, so the entry itself is asked, without following a
    // link.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      isFolder = fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
    }
    if (isFolder) result.push_back(Child(folder, entry->d_name));
  }
  closedir(dir);
  return result;
}

}  // namespace

ChangeWatch::~ChangeWatch() { Close(); }

void ChangeWatch::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  rootWatch_ = -1;
  rootGone_ = false;
  folders_.clear();
}

IoStatus ChangeWatch::Open(const std::string& folder, bool subTree) {
  Close();
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return IoStatus{errno};
  root_ = WithoutTrailingSlash(folder);
  subTree_ = subTree;
  rootWatch_ = AddOne(root_);
  if (rootWatch_ < 0) {
    // Saved first, because the close inside Close may overwrite errno.
    const int error = errno;
    Close();
    return IoStatus{error};
  }
  if (subTree_) AddTree(root_);
  return IoStatus{};
}

int ChangeWatch::AddOne(const std::string& folder) {
  const int wd = inotify_add_watch(fd_, folder.c_str(), kChangeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
  // A folder already watched gives the same descriptor again, so a repeated call just refreshes
  // its path.
  if (wd >= 0) folders_[wd] = folder;
  return wd;
}

void ChangeWatch::AddTree(const std::string& folder) {
  // The caller has watched `folder` itself when it is the root; every folder found below is
  // watched before its own sub-folders are read, so a folder created meanwhile is not missed.
  std::vector<std::string> pending{folder};
  bool first = folder == root_;
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    if (!first && AddOne(current) < 0) continue;
    first = false;
    for (std::string& below : SubFolders(current)) pending.push_back(std::move(below));
  }
}

// A watch follows the folder, not its path: one moved out of the tree would go on reporting under
// its old name if it were kept.
void ChangeWatch::ForgetTree(const std::string& folder) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    if (it->first != rootWatch_ && IsBelowOrSame(it->second, folder)) {
      inotify_rm_watch(fd_, it->first);
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

bool ChangeWatch::ReadEvents() {
  alignas(inotify_event) char buffer[16384];
  bool changed = false;
  bool overflow = false;
  for (;;) {
    // The descriptor does not block, so an emptied queue ends the loop with EAGAIN.
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) {
      if (length < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        changed = overflow = true;
        continue;
      }
      // Marks the end of a watch, whether ForgetTree removed it or its folder was deleted or
      // unmounted.
      if ((event->mask & IN_IGNORED) != 0) {
        if (event->wd == rootWatch_) rootGone_ = true;
        folders_.erase(event->wd);
        continue;
      }
      const auto folder = folders_.find(event->wd);
      // Events queued before ForgetTree dropped their watch can still turn up here.
      if (folder == folders_.end()) continue;
      if ((event->mask & kChangeMask) != 0) changed = true;
      // Losing the root is itself a change, so Wait reports Changed first and Failed on the next
      // call.
      if (event->wd == rootWatch_ && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) rootGone_ = true;
      if (!subTree_ || (event->mask & IN_ISDIR) == 0 || event->len == 0) continue;
      const std::string child = Child(folder->second, event->name);
      if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) AddTree(child);
      if ((event->mask & IN_MOVED_FROM) != 0) ForgetTree(child);
    }
  }
  // Lost events may have been folders created meanwhile: look at the whole tree again.
  if (overflow && subTree_ && !rootGone_) AddTree(root_);
  return changed;
}

ChangeWatch::WaitResult ChangeWatch::Wait(int timeoutMs) {
  if (fd_ < 0 || rootGone_) return WaitResult::Failed;
  // A fixed deadline keeps interrupted polls and events without a change from prolonging the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{fd_, POLLIN, 0};
    // A deadline already past is passed as 0, since poll takes a negative timeout as waiting
    // forever.
    const int ready = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WaitResult::Failed;
    }
    if (ready == 0) return WaitResult::TimedOut;
    if (ReadEvents()) return WaitResult::Changed;
    if (rootGone_) return WaitResult::Failed;
  }
}

}  // namespace halvoren::platform
