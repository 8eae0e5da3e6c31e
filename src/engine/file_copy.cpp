#include "engine/file_copy.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

#include "engine/context.h"
#include "engine/file_data.h"
#include "engine/stop_and_errors.h"
#include "platform/mounts.h"
#include "platform/program_folder.h"
#include "platform/text.h"

namespace halvoren::engine {

namespace {

using platform::FileHandle;
using platform::FileSystem;
using platform::kNoHandle;

constexpr const char* kCouldNotRead = "Could Not Read File:";
constexpr const char* kCouldNotWrite = "Could Not Write File:";
constexpr std::string_view kTempPrefix = ".hvpart-";
constexpr std::uint32_t kCopiedAttributes =
    platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem | platform::kAttrArchive;

// The size, date and time columns of the work-list row being transferred.
reporting::FileLineColumns CurrentRowColumns(const SyncContext& context) {
  const TargetDeltaGrid& grid = context.State.Delta;
  if (grid.CurrentRow >= grid.Rows.size()) return {};
  const DeltaRow& row = grid.Rows[grid.CurrentRow];
  return {row[DeltaRow::kSize], row[DeltaRow::kDate], row[DeltaRow::kTime]};
}

void ReportFailure(SyncContext& context, const char* label, const std::string& path) {
  char head[64];
  std::snprintf(head, sizeof head, "%8s ", label);
  std::string line = head + path;
  if (path.size() < 10) line.append(10 - path.size(), ' ');
  context.WriteLogLine(line, reporting::LogKind::UpdatedFileLine, CurrentRowColumns(context));
  context.AddReportEntry("", "", "", "", MessageLabel(label) + path, reporting::kMessages);
}

// Errors with which a file system (or an older kernel) refuses O_TMPFILE itself.
bool UnnamedUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT || error == ENOSYS;
}

class SourceFile {
 public:
  SourceFile(FileSystem& fs, FileHandle handle) : fs_(fs), handle_(handle) {}
  ~SourceFile() { (void)fs_.Close(handle_); }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  [[nodiscard]] FileHandle Handle() const { return handle_; }

 private:
  FileSystem& fs_;
  FileHandle handle_;
};

// The file the bytes go into. It takes the target's place only through Publish; on every other
// way out it is discarded and the old target is left as it was.
class TempFile {
 public:
  // `staleKnownAbsent`: the last listing of the folder saw no unfinished copy under the temp name.
  TempFile(FileSystem& fs, std::string folder, std::string tempPath, std::string targetPath, bool staleKnownAbsent)
      : fs_(fs),
        folder_(std::move(folder)),
        tempPath_(std::move(tempPath)),
        targetPath_(std::move(targetPath)),
        staleKnownAbsent_(staleKnownAbsent) {}
  ~TempFile() { Discard(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  [[nodiscard]] FileHandle Handle() const { return handle_; }

  // 0 or the errno of the failed creation.
  int Create() {
    // Left behind by a killed run; removing it keeps the folder clean and the name free.
    if (!staleKnownAbsent_) (void)fs_.RemoveFile(tempPath_);
    auto unnamed = fs_.CreateUnnamed(folder_);
    if (unnamed) {
      handle_ = unnamed.Value;
      fresh_ = true;
      return 0;
    }
    if (!UnnamedUnsupported(unnamed.Error)) return unnamed.Error;
    if (staleKnownAbsent_) (void)fs_.RemoveFile(tempPath_);
    auto named = fs_.OpenWrite(tempPath_, false);
    if (!named) return named.Error;
    handle_ = named.Value;
    named_ = true;
    return 0;
  }

  // True for an unnamed file this copy created: it carries no stored attribute bits. A named
  // temporary file may be an old one that could not be removed.
  [[nodiscard]] bool Fresh() const { return fresh_; }

  // Puts the finished file under the target's name; 0 or the errno of the failed step.
  int Publish(bool targetExists) {
    if (named_) {
      platform::IoStatus closed = fs_.Close(handle_);
      handle_ = kNoHandle;
      // A network file system may report lost writes only at the close.
      if (!closed) return closed.Error;
      return RenameOverTarget();
    }
    if (!targetExists) {
      platform::IoStatus linked = fs_.LinkUnnamed(handle_, targetPath_);
      // EEXIST: the name appeared after the check; the caller checks the target and asks again.
      if (!linked) return linked.Error;
    } else {
      platform::IoStatus linked = fs_.LinkUnnamed(handle_, tempPath_);
      if (linked.Error == EEXIST) {
        (void)fs_.RemoveFile(tempPath_);
        linked = fs_.LinkUnnamed(handle_, tempPath_);
      }
      if (!linked) return linked.Error;
      named_ = true;
      if (int error = RenameOverTarget(); error != 0) return error;
    }
    (void)fs_.Close(handle_);
    handle_ = kNoHandle;
    return 0;
  }

  void Discard() {
    if (handle_ != kNoHandle) (void)fs_.Close(handle_);
    handle_ = kNoHandle;
    if (named_) (void)fs_.RemoveFile(tempPath_);
    named_ = false;
  }

 private:
  int RenameOverTarget() {
    platform::IoStatus renamed = fs_.Rename(tempPath_, targetPath_);
    if (!renamed) return renamed.Error;
    named_ = false;
    return 0;
  }

  FileSystem& fs_;
  std::string folder_;
  std::string tempPath_;
  std::string targetPath_;
  FileHandle handle_ = kNoHandle;
  bool staleKnownAbsent_ = false;
  bool fresh_ = false;
  // The temporary file carries tempPath_ as its name (and must be removed when discarded).
  bool named_ = false;
};

std::string DriveRootOf(const SyncContext& context, const std::string& folder) {
  return context.Mounts.empty() ? platform::DriveRoot(folder) : platform::DriveRoot(folder, context.Mounts);
}

int Gauge(std::int64_t total, std::int64_t size) {
  if (total == 0 || size == 0) return 100;
  return static_cast<int>(std::lround(static_cast<double>(total) / static_cast<double>(size) * 100.0));
}

// Restores DisplayMessages when the one silent question is over.
class DisplayMessagesScope {
 public:
  DisplayMessagesScope(SyncOptions& options, bool display) : options_(options), saved_(options.DisplayMessages) {
    options_.DisplayMessages = display && saved_;
  }
  ~DisplayMessagesScope() { options_.DisplayMessages = saved_; }
  DisplayMessagesScope(const DisplayMessagesScope&) = delete;
  DisplayMessagesScope& operator=(const DisplayMessagesScope&) = delete;

 private:
  SyncOptions& options_;
  bool saved_;
};

}  // namespace

int CopyOneFile(SyncContext& context, const std::string& name, const std::string& sourceFolder,
                const std::string& targetFolder, std::uint32_t attributes, std::uint32_t dosTime, std::int64_t size,
                const std::string& targetName, CopyHint hint) {
  if (context.State.StopRequest > 0) return kTransferDone;

  FileSystem& fs = context.Fs;
  const std::string& ownName = targetName.empty() ? name : targetName;
  const std::string folder = AddBackslash(targetFolder);
  const std::string sourcePath = AddBackslash(sourceFolder) + name;
  const std::string targetPath = folder + ownName;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kCopyBufferSize);

  auto opened = fs.OpenRead(sourcePath);
  if (!opened) {
    ReportFailure(context, kCouldNotRead, sourcePath);
    return kTransferFailed;
  }
  SourceFile source(fs, opened.Value);

  const std::int64_t freeSpace = context.State.TargetFreeSpace;
  if (!context.Options.IgnoreTargetSpace && freeSpace != -1 && freeSpace < size) {
    const std::string root = platform::UpperCase(DriveRootOf(context, targetFolder));
    const int answer =
        HandleRunError(context, "Target Drive \"" + root + "\" Does Not Have Enough Available Space!", kErrorDiskFull);
    return answer == kMrYes ? kTransferLeaveFolder : kTransferStopPass;
  }

  // A rename could replace a read-only target, but without CheckReadOnly it must stay protected.
  // 0 when the target may be replaced, else the failure has been reported.
  auto checkTarget = [&](bool& exists) -> int {
    exists = false;
    auto target = fs.Stat(targetPath, false);
    if (target) {
      const bool protectedTarget =
          !context.Options.CheckReadOnly && (target.Value.Attributes & platform::kAttrReadOnly) != 0;
      if (target.Value.Kind != platform::EntryKind::File || protectedTarget) {
        ReportFailure(context, kCouldNotWrite, targetPath);
        return kTransferFailed;
      }
      exists = true;
    } else if (target.Error != ENOENT) {
      ReportFailure(context, kCouldNotWrite, targetPath);
      return kTransferFailed;
    }
    return kTransferDone;
  };
  // The comparison found no target: the check waits until a file of that name turns up.
  bool targetExists = false;
  if (hint != CopyHint::TargetListedMissing) {
    if (int refused = checkTarget(targetExists); refused != kTransferDone) return refused;
  }

  const std::string tempName = CopyTempName(ownName);
  const bool staleKnownAbsent =
      context.StaleCopyTempsFolder == folder && context.StaleCopyTemps.count(tempName) == 0;
  TempFile temp(fs, folder, folder + tempName, targetPath, staleKnownAbsent);
  if (temp.Create() != 0) {
    ReportFailure(context, kCouldNotWrite, targetPath);
    return kTransferFailed;
  }

  int& gauge = context.State.Progress.FileGauge;
  gauge = 0;
  std::int64_t total = 0;
  std::size_t got = 0;
  do {
    auto read = fs.Read(source.Handle(), buffer.get(), kCopyBufferSize);
    if (!read) {
      temp.Discard();
      ReportFailure(context, kCouldNotRead, sourcePath);
      return kTransferFailed;
    }
    got = read.Value;
    if (got > 0 && !fs.Write(temp.Handle(), buffer.get(), got)) {
      temp.Discard();
      ReportFailure(context, kCouldNotWrite, targetPath);
      return kTransferFailed;
    }
    total += static_cast<std::int64_t>(got);
    gauge = Gauge(total, size);
    context.Ui.NotifyChanged(Changed::Gauges);
    // A stop confirmed while the last buffer went out keeps the finished file.
    if (PollStop(context) > 0 && total != size) {
      temp.Discard();
      return kTransferStopPass;
    }
  } while (got == kCopyBufferSize);

  (void)fs.SetFileDosTime(temp.Handle(), dosTime);
  if (temp.Fresh()) {
    (void)fs.SetNewFileAttributes(temp.Handle(), attributes & kCopiedAttributes);
  } else {
    (void)fs.SetAttributes(temp.Handle(), attributes & kCopiedAttributes);
  }
  int published = temp.Publish(targetExists);
  if (published == EEXIST && !targetExists) {
    if (int refused = checkTarget(targetExists); refused != kTransferDone) return refused;
    published = temp.Publish(targetExists);
  }
  if (published != 0) {
    temp.Discard();
    ReportFailure(context, kCouldNotWrite, targetPath);
    return kTransferFailed;
  }
  return kTransferDone;
}

int CheckFileAccess(SyncContext& context, const std::string& path, int access) {
  // A read-only open is the least a POSIX open grants, so `access` cannot ask for less.
  (void)access;
  FileSystem& fs = context.Fs;
  if (auto opened = fs.OpenRead(path)) {
    (void)fs.Close(opened.Value);
    auto locked = fs.IsLockedByOther(path);
    if (locked && !locked.Value) return kTransferDone;
  }

  const std::string fileName = LastPathPart(path);
  const bool ownFile = platform::EqualsNoCase(fileName, context.LogOptions.LogFileName) ||
                       platform::EqualsNoCase(fileName, context.LogOptions.PreReportFileName) ||
                       platform::EqualsNoCase(fileName, platform::ExecutableName());
  int answer = kMrNone;
  {
    DisplayMessagesScope scope(context.Options, !ownFile);
    answer = HandleRunError(context, MessageLabel("File Access Error:") + path, kErrorAbortIgnore);
  }
  if (answer != kMrAbort && answer != kMrIgnore) return kTransferDone;
  const bool abort = answer == kMrAbort;
  context.WriteLogLine("File Access Error: " + fileName + " - " + (abort ? "Abort" : "Ignore") + " was selected.",
                       reporting::LogKind::FileErrorLine);
  return abort ? kTransferStopPass : kTransferIgnored;
}

std::string CopyTempName(const std::string& name) {
  std::string temp(kTempPrefix);
  if (kTempPrefix.size() + name.size() <= NAME_MAX) return temp + name;
  // FNV-1a: a short, stable stand-in for a name that leaves no room for the prefix.
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return temp + hex;
}

}  // namespace halvoren::engine
