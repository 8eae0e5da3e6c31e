#include "engine/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>

#include "engine/context.h"
#include "engine/file_data.h"
#include "engine/scoped_value.h"
#include "engine/stop_and_errors.h"
#include "platform/dos_time.h"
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
constexpr const char* kCouldNotCopy = "Could Not Copy File:";
constexpr std::string_view kTempPrefix = ".hvpart-";
// The largest old target a published copy keeps open until its handles are closed.
constexpr std::int64_t kHeldReplacedLimit = 1024 * 1024;

// The size, date and time columns of the work-list row being transferred.
reporting::FileLineColumns CurrentRowColumns(const SyncContext& context) {
  const TargetDeltaGrid& grid = context.State.Delta;
  if (grid.CurrentRow >= grid.Rows.size()) return {};
  const DeltaRow& row = grid.Rows[grid.CurrentRow];
  return {DeltaCellText(row, DeltaColumn::Size), DeltaCellText(row, DeltaColumn::Date),
          DeltaCellText(row, DeltaColumn::Time)};
}

void ReportFailure(SyncContext& context, const char* label, const std::string& path, const std::string& why = {}) {
  char head[64];
  std::snprintf(head, sizeof head, "%8s ", label);
  std::string line = head + path;
  if (path.size() < 10) line.append(10 - path.size(), ' ');
  context.WriteLogLine(line + why, reporting::LogKind::UpdatedFileLine, CurrentRowColumns(context));
  context.AddMessage(MessageLabel(label) + path + why);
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
// way out it is discarded and the old target is left as it was. It has no name where the file
// system allows; a name it must carry is unique to this copy, and the file is marked as
// unfinished before it gets it, so a leftover is never taken for a user's file or the reverse.
class TempFile {
 public:
  // `madeIn`, when not empty, is where the unnamed file is made instead of the target folder
  // (one that does not exist yet); it is then given its name across folders, or not at all.
  TempFile(FileSystem& fs, std::string folder, std::string targetPath, const std::string& madeIn)
      : fs_(fs), folder_(std::move(folder)), targetPath_(std::move(targetPath)), madeIn_(madeIn) {}
  ~TempFile() { Discard(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  [[nodiscard]] FileHandle Handle() const { return handle_; }

  // 0 or the errno of the failed creation. `mode`: the bits an unnamed file may carry from the
  // start (a named one stays private until its final bits).
  int Create(std::uint32_t mode) {
    auto unnamed = fs_.CreateUnnamedAs(madeIn_.empty() ? folder_ : madeIn_, mode);
    if (unnamed) {
      handle_ = unnamed.Value;
      return 0;
    }
    if (!madeIn_.empty() || !UnnamedUnsupported(unnamed.Error)) return unnamed.Error;
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
      tempPath_ = folder_ + CopyTempName();
      auto named = fs_.CreateNew(tempPath_);
      error = named.Error;
      if (!named) continue;
      handle_ = named.Value;
      named_ = true;
      // Where the file system keeps no mark the name alone tells a leftover.
      (void)fs_.MarkPartial(handle_);
    }
    return error;
  }

  // Puts the finished file under the target's name; 0 or the errno of the failed step. With
  // `closeNow` false an unnamed file's handle stays open until the file is destroyed, and with
  // `holdReplaced` so does the file it replaces: the rename then leaves the freeing of the old
  // file to that later close, which the caller may make on another thread.
  int Publish(bool targetExists, bool closeNow, bool holdReplaced) {
    if (named_) {
      platform::IoStatus closed = fs_.Close(handle_);
      handle_ = kNoHandle;
      // A network file system may report lost writes only at the close.
      if (!closed) return closed.Error;
      if (targetExists && holdReplaced) HoldReplaced();
      return RenameOverTarget();
    }
    if (!targetExists) {
      platform::IoStatus linked = fs_.LinkUnnamed(handle_, targetPath_);
      // EEXIST: the name appeared after the check; the caller checks the target and asks again.
      if (!linked) return linked.Error;
    } else {
      (void)fs_.MarkPartial(handle_);
      platform::IoStatus linked{EEXIST};
      for (int attempt = 0; attempt < kNameAttempts && linked.Error == EEXIST; ++attempt) {
        tempPath_ = folder_ + CopyTempName();
        linked = fs_.LinkUnnamed(handle_, tempPath_);
      }
      if (!linked) return linked.Error;
      named_ = true;
      if (holdReplaced) HoldReplaced();
      if (int error = RenameOverTarget(); error != 0) return error;
    }
    if (closeNow) {
      (void)fs_.Close(handle_);
      handle_ = kNoHandle;
    }
    return 0;
  }

  void Discard() {
    if (handle_ != kNoHandle) (void)fs_.Close(handle_);
    handle_ = kNoHandle;
    if (replaced_ != kNoHandle) (void)fs_.Close(replaced_);
    replaced_ = kNoHandle;
    if (named_) (void)fs_.RemoveFile(tempPath_);
    named_ = false;
  }

 private:
  static constexpr int kNameAttempts = 4;

  // Without the handle the rename is made all the same, freeing the old file itself.
  void HoldReplaced() {
    auto held = fs_.HoldFile(targetPath_);
    if (held) replaced_ = held.Value;
  }

  int RenameOverTarget() {
    platform::IoStatus renamed = fs_.Rename(tempPath_, targetPath_);
    if (!renamed) return renamed.Error;
    named_ = false;
    // Once it carries the target's name the file is no leftover, whatever happens next.
    (void)fs_.ClearPartialMark(targetPath_);
    return 0;
  }

  FileSystem& fs_;
  std::string folder_;
  std::string tempPath_;
  std::string targetPath_;
  const std::string& madeIn_;
  FileHandle handle_ = kNoHandle;
  // The file the copy replaced, while its freeing waits for the close.
  FileHandle replaced_ = kNoHandle;
  // The temporary file carries tempPath_ as its name (and must be removed when discarded).
  bool named_ = false;
};

// 64 bits from the system's random source, mixed with a counter so two copies of one process
// never draw the same name.
std::uint64_t UniqueNumber() {
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  static std::uint64_t counter = 0;
  std::lock_guard lock(mutex);
  return engine() ^ (++counter * 0x9E3779B97F4A7C15ULL);
}

// The check half of a temporary name: a leftover's name must carry the check of its own random
// half, which a name a user gave a file does not by chance.
std::uint64_t TempNameCheck(std::string_view random) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : std::string_view("halvoren partial copy")) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  for (unsigned char c : random) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

constexpr std::size_t kTempHexLength = 16;

std::string DriveRootOf(const SyncContext& context, const std::string& folder) {
  return platform::DriveRoot(folder, context.CurrentMounts());
}

int Gauge(std::int64_t total, std::int64_t size) {
  if (total == 0 || size == 0) return 100;
  return static_cast<int>(std::lround(static_cast<double>(total) / static_cast<double>(size) * 100.0));
}

enum class CopyOutcome { Done, ReadFailed, WriteFailed, Stopped };
// Told the bytes copied so far after every step; true stops the copy.
using CopyProgress = std::function<bool(std::int64_t total, std::int64_t expected)>;
struct CopiedBytes {
  CopyOutcome Outcome = CopyOutcome::Done;
  std::int64_t Total = 0;
};

// The largest copy whose bytes start for the disk only once it is complete.
constexpr std::int64_t kEarlyWriteBackLimit = 1024 * 1024;

// Copies the source's bytes into the temporary file: through the kernel where it copies between
// the two, else through a buffer; the holes of a sparse source stay holes. As the buffer loop
// always did, it copies until a step comes back short (the source's end), whatever size the
// source had at its open: a source that grew or shrank is caught by the check that follows.
// The stop is polled after every step, so every few MiB at the most.
CopiedBytes CopyBytes(FileSystem& fs, FileHandle from, FileHandle to, const platform::DirEntry& status,
                      std::int64_t expected, const CopyProgress& progress, bool kernelCopy) {
  CopiedBytes result;
  std::int64_t& total = result.Total;
  bool kernel = kernelCopy;
  bool holeSkipped = false;
  const bool sparse = status.AllocatedBytes < status.Size;
  std::unique_ptr<char[]> buffer;
  // A large file's bytes go to the disk while the copy goes on, a stretch at a time, instead of
  // all at the final flush; a stretch is small enough that starting it never holds the copy long.
  std::int64_t writtenBack = 0;
  const auto writeBack = [&] {
    if (total > writtenBack) fs.StartWriteBack(to, writtenBack, total - writtenBack);
    writtenBack = total;
  };
  // Both files stand at `total`: every step moves both positions by what it copied.
  for (;;) {
    std::int64_t regionEnd = INT64_MAX;
    if (sparse) {
      auto region = fs.NextDataRegion(from, total);
      if (!region) {
        result.Outcome = CopyOutcome::ReadFailed;
        return result;
      }
      if (region.Value.Start >= region.Value.End) {
        // Nothing but a hole up to the end: the copy is made as long as the source.
        holeSkipped = true;
        total = std::max(total, expected);
        break;
      }
      if (region.Value.Start > total) {
        holeSkipped = true;
        total = region.Value.Start;
        if (!fs.SeekTo(to, total)) {
          result.Outcome = CopyOutcome::WriteFailed;
          return result;
        }
      }
      regionEnd = region.Value.End;
    }
    std::size_t asked = static_cast<std::size_t>(std::min<std::int64_t>(regionEnd - total, kKernelCopyStep));
    std::size_t got = 0;
    bool viaKernel = false;
    if (kernel) {
      auto step = fs.CopyRange(from, to, asked);
      if (step) {
        got = step.Value;
        viaKernel = true;
      } else {
        // Refused (another file system, a kernel without it) or failed: the buffer loop takes
        // over from here, and tells a read failure from a write failure.
        kernel = false;
      }
    }
    if (!viaKernel) {
      if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(kCopyBufferSize);
      asked = std::min(asked, kCopyBufferSize);
      auto read = fs.Read(from, buffer.get(), asked);
      if (!read) {
        result.Outcome = CopyOutcome::ReadFailed;
        return result;
      }
      got = read.Value;
      if (got > 0 && !fs.Write(to, buffer.get(), got)) {
        result.Outcome = CopyOutcome::WriteFailed;
        return result;
      }
    }
    total += static_cast<std::int64_t>(got);
    if (total - writtenBack >= kWriteBackStretch) writeBack();
    if (progress(total, expected)) {
      result.Outcome = CopyOutcome::Stopped;
      return result;
    }
    if (got < asked) break;
  }
  // The rest of a file that was written back in stretches; a small file's bytes are started
  // once it is complete (one in between is left to the kernel and the final flush).
  if (writtenBack > 0) {
    writeBack();
  } else if (total <= kEarlyWriteBackLimit) {
    fs.StartWriteBack(to, 0, 0);
  }
  if (holeSkipped) {
    if (!fs.SetSize(to, total)) {
      result.Outcome = CopyOutcome::WriteFailed;
      return result;
    }
    (void)progress(total, total);
  }
  return result;
}

}  // namespace

CopyRequest CopyRequestOf(const DeltaRow& row) {
  CopyRequest request;
  request.Name = row.Name;
  request.SourceFolder = row.SourceFolder;
  request.TargetFolder = row.TargetFolder;
  request.Attributes = row.Attributes;
  request.DosTime = row.DosTime;
  request.WriteTime = row.WriteTime;
  request.Size = row.Size;
  request.TargetName = row.TargetName;
  request.Hint = row.IsAdd() ? CopyHint::TargetListedMissing : CopyHint::None;
  request.NoStoredBits = row.NoStoredBits;
  return request;
}

// One file's copy in its steps: the source opened, the target checked, the bytes copied into a
// temporary file with the source's bits, owner and time, and the file put under the target's
// name. Everything but the last step touches only the file system, so it may run on another
// thread than the walk's; the failure it meets waits in Failure until the walk reports it.
class FileCopier {
 public:
  FileCopier(FileSystem& fs, const CopyRequest& request, bool checkReadOnly, bool kernelCopy,
             std::string madeIn = {})
      : fs_(fs),
        request_(request),
        checkReadOnly_(checkReadOnly),
        kernelCopy_(kernelCopy),
        madeIn_(std::move(madeIn)),
        folder_(AddBackslash(request.TargetFolder)),
        sourcePath_(AddBackslash(request.SourceFolder) + request.Name),
        targetPath_(folder_ + (request.TargetName.empty() ? request.Name : request.TargetName)) {}

  enum class Step { Done, Failed, Stopped };
  struct Failed {
    const char* Label = kCouldNotWrite;
    std::string Path;
    std::string Why;
  };

  // What the listing saw of the source, and its status as it was opened.
  bool Open() {
    auto opened = fs_.OpenReadWithStatus(sourcePath_, before_);
    if (!opened) return Fail(kCouldNotRead, sourcePath_);
    source_ = std::make_unique<SourceFile>(fs_, opened.Value);
    return true;
  }

  // A rename could replace a read-only target, but without CheckReadOnly it must stay protected.
  bool CheckTarget() {
    targetExists_ = false;
    auto target = fs_.Stat(targetPath_, false);
    if (target) {
      const bool protectedTarget = !checkReadOnly_ && (target.Value.Attributes & platform::kAttrReadOnly) != 0;
      if (target.Value.Kind != platform::EntryKind::File || protectedTarget) return Fail(kCouldNotWrite, targetPath_);
      targetExists_ = true;
      targetSize_ = target.Value.AllocatedBytes;
    } else if (target.Error != ENOENT) {
      return Fail(kCouldNotWrite, targetPath_);
    }
    return true;
  }

  // The bytes, bits, owner and time into a temporary file that waits for Publish. A source that
  // is not the same once its bytes were read is copied once more: the target is never stamped
  // with a time its bytes do not belong to.
  Step Prepare(const CopyProgress& progress) {
    std::int64_t expectedSize = request_.Size;
    std::uint32_t stampTime = request_.DosTime;
    std::optional<platform::Timestamp> stampExact = request_.WriteTime;
    // Changed since it was listed (a listing may be read a moment ahead of its copy): the copy
    // carries the time of the bytes it holds, not the listed one.
    if (stampExact &&
        (before_.ModifiedSeconds != stampExact->Seconds || before_.ModifiedNanoseconds != stampExact->Nanoseconds)) {
      expectedSize = before_.Size;
      stampTime = ListedDosTime(before_);
      stampExact = ListedWriteTime(before_);
    }
    const std::string& ownName = request_.TargetName.empty() ? request_.Name : request_.TargetName;
    for (int attempt = 0;; ++attempt) {
      temp_ = std::make_unique<TempFile>(fs_, folder_, targetPath_, madeIn_);
      // Writable for the stored bits; the final bits come once the bytes are in.
      if (temp_->Create(platform::CopyPermissionBits(before_.Mode, 0)) != 0) {
        Fail(kCouldNotWrite, targetPath_);
        return Step::Failed;
      }
      const CopiedBytes copied =
          CopyBytes(fs_, source_->Handle(), temp_->Handle(), before_, expectedSize, progress, kernelCopy_);
      if (copied.Outcome != CopyOutcome::Done) {
        temp_.reset();
        if (copied.Outcome == CopyOutcome::Stopped) return Step::Stopped;
        const bool read = copied.Outcome == CopyOutcome::ReadFailed;
        Fail(read ? kCouldNotRead : kCouldNotWrite, read ? sourcePath_ : targetPath_);
        return Step::Failed;
      }
      const std::int64_t total = copied.Total;

      // The stored bits come from the open source, so they reach the target even when the
      // listing did not read them (where it read them and found none, they are not read again).
      auto after = fs_.StatHandle(source_->Handle(), !request_.NoStoredBits);
      const bool same = after && after.Value.Size == expectedSize && total == after.Value.Size &&
                        after.Value.ModifiedSeconds == before_.ModifiedSeconds &&
                        after.Value.ModifiedNanoseconds == before_.ModifiedNanoseconds;
      if (!same) {
        temp_.reset();
        if (attempt > 0) {
          Fail(kCouldNotCopy, sourcePath_, " - changed while it was copied");
          return Step::Failed;
        }
        source_.reset();
        if (!Open()) return Step::Failed;
        // The second copy carries the time of the bytes it holds.
        expectedSize = before_.Size;
        stampTime = ListedDosTime(before_);
        if (stampExact) stampExact = ListedWriteTime(before_);
        continue;
      }

      const platform::DirEntry& status = after.Value;
      std::uint32_t given = request_.Attributes & platform::kAttrFileBits;
      if (status.StoredAttributesFound) {
        given = (given & platform::kAttrReadOnly) | (status.Attributes & platform::kAttrStoredBits) |
                (!ownName.empty() && ownName.front() == '.' ? platform::kAttrHidden : 0);
      }
      // The stored bits go on while the file is still writable; owner and group next (a change
      // of owner clears the set-id bits a mode change would have set), the final bits last,
      // before the file gets a name, so it is never more open than the source. A copy left with
      // another group than the source's does not give that group the rights the source gave its
      // own.
      (void)fs_.SetNewFileAttributes(temp_->Handle(), given & ~platform::kAttrReadOnly);
      (void)fs_.SetOwnerAndPermissions(temp_->Handle(), status.Owner, status.Group,
                                       platform::CopyPermissionBits(status.Mode, given));
      if (stampExact) {
        (void)fs_.SetFileTime(temp_->Handle(), *stampExact);
      } else {
        (void)fs_.SetFileDosTime(temp_->Handle(), stampTime);
      }
      return Step::Done;
    }
  }

  // Puts the prepared file under the target's name.
  // `closeNow` false leaves the handles of a published copy to its destruction.
  bool Publish(bool closeNow = true) {
    // Only a small old file waits for its freeing: a large one's space is given back at once, for
    // the copies after it.
    auto holdReplaced = [&] { return !closeNow && targetSize_ <= kHeldReplacedLimit; };
    int published = temp_->Publish(targetExists_, closeNow, holdReplaced());
    if (published == EEXIST && !targetExists_) {
      if (!CheckTarget()) {
        temp_.reset();
        return false;
      }
      published = temp_->Publish(targetExists_, closeNow, holdReplaced());
    }
    publishError_ = published;
    if (published != 0) {
      temp_.reset();
      return Fail(kCouldNotWrite, targetPath_);
    }
    if (closeNow) temp_.reset();
    return true;
  }

  // Leaves the target as it was.
  void Discard() {
    temp_.reset();
    source_.reset();
  }

  [[nodiscard]] const Failed& Failure() const { return failure_; }
  [[nodiscard]] const CopyRequest& Request() const { return request_; }
  // Made in another folder than its target's, which Publish could not link it into.
  [[nodiscard]] bool LinkedAcrossFailed() const { return !madeIn_.empty() && publishError_ == EXDEV; }
  // What the copy came to off the walk's thread (PrepareCopy).
  Step Outcome = Step::Failed;

 private:
  bool Fail(const char* label, const std::string& path, std::string why = {}) {
    failure_ = Failed{label, path, std::move(why)};
    return false;
  }

  FileSystem& fs_;
  CopyRequest request_;
  bool checkReadOnly_;
  bool kernelCopy_;
  std::string madeIn_;
  std::string folder_;
  std::string sourcePath_;
  std::string targetPath_;
  platform::DirEntry before_;
  std::unique_ptr<SourceFile> source_;
  std::unique_ptr<TempFile> temp_;
  bool targetExists_ = false;
  // The disk space the old target takes.
  std::int64_t targetSize_ = 0;
  int publishError_ = 0;
  Failed failure_;
};

void ReportCopyFailure(SyncContext& context, const FileCopier& copier) {
  const FileCopier::Failed& failure = copier.Failure();
  ReportFailure(context, failure.Label, failure.Path, failure.Why);
}

void PreparedCopyDeleter::operator()(FileCopier* copier) const { delete copier; }

bool CopyPrepared(const PreparedCopy& copy) { return copy && copy->Outcome == FileCopier::Step::Done; }

bool SameCopy(const CopyRequest& a, const CopyRequest& b) {
  return a.Name == b.Name && a.SourceFolder == b.SourceFolder && a.TargetFolder == b.TargetFolder &&
         a.Attributes == b.Attributes && a.DosTime == b.DosTime && a.WriteTime == b.WriteTime && a.Size == b.Size &&
         a.TargetName == b.TargetName && a.Hint == b.Hint && a.NoStoredBits == b.NoStoredBits;
}

PreparedCopy PrepareCopy(platform::FileSystem& fs, const CopyRequest& request, bool checkReadOnly, bool kernelCopy,
                         const std::atomic<bool>& cancel, std::atomic<std::int64_t>* copied,
                         const std::string& madeIn) {
  PreparedCopy copy(new FileCopier(fs, request, checkReadOnly, kernelCopy, madeIn));
  FileCopier& copier = *copy;
  if (!copier.Open() || (request.Hint != CopyHint::TargetListedMissing && !copier.CheckTarget())) {
    copier.Outcome = FileCopier::Step::Failed;
    return copy;
  }
  copier.Outcome = copier.Prepare([&](std::int64_t total, std::int64_t) {
    if (copied != nullptr) copied->store(total, std::memory_order_relaxed);
    return cancel.load(std::memory_order_relaxed);
  });
  return copy;
}

namespace {

// Puts a prepared copy under its name, or reports the failure it met; with `retired` the
// published copy goes there with its files still open.
TransferResult PublishPrepared(SyncContext& context, PreparedCopy copy, std::vector<PreparedCopy>* retired) {
  FileCopier& copier = *copy;
  if (copier.Outcome == FileCopier::Step::Stopped) return kTransferStopPass;
  bool published = false;
  if (copier.Outcome == FileCopier::Step::Done) {
    published = copier.Publish(retired == nullptr);
    if (!published && copier.LinkedAcrossFailed()) {
      // Another file system took the target folder's place since the copy was made: it is made
      // there at its turn, as it would have been.
      const CopyRequest request = copier.Request();
      copy.reset();
      return CopyOneFile(context, request, retired);
    }
  }
  if (!published) {
    ReportCopyFailure(context, copier);
    return kTransferFailed;
  }
  if (retired != nullptr) retired->push_back(std::move(copy));
  return kTransferDone;
}

}  // namespace

TransferResult FinishCopy(SyncContext& context, PreparedCopy copy, std::vector<PreparedCopy>* retired) {
  const TransferResult result = PublishPrepared(context, std::move(copy), retired);
  if (result != kTransferDone) return result;
  context.State.Progress.FileGauge = 100;
  context.NoteGaugesChanged();
  return kTransferDone;
}

TransferResult CopyOneFile(SyncContext& context, const CopyRequest& request, std::vector<PreparedCopy>* retired) {
  if (context.State.StopRequest > kNoStop) return kTransferDone;
  PreparedCopy copy(new FileCopier(context.Fs, request, context.Options.CheckReadOnly, context.State.KernelCopies));
  FileCopier& copier = *copy;
  if (!copier.Open()) {
    ReportCopyFailure(context, copier);
    return kTransferFailed;
  }

  const std::int64_t freeSpace = context.State.TargetFreeSpace;
  if (!context.Options.IgnoreTargetSpace && freeSpace != -1 && freeSpace < request.Size) {
    const std::string root = platform::UpperCase(DriveRootOf(context, request.TargetFolder));
    const int answer =
        HandleRunError(context, "Target Drive \"" + root + "\" Does Not Have Enough Available Space!", kErrorDiskFull);
    return answer == kMrYes ? kTransferLeaveFolder : kTransferStopPass;
  }
  // The comparison found no target: the check waits until a file of that name turns up.
  if (request.Hint != CopyHint::TargetListedMissing && !copier.CheckTarget()) {
    ReportCopyFailure(context, copier);
    return kTransferFailed;
  }

  int& gauge = context.State.Progress.FileGauge;
  gauge = 0;
  const FileCopier::Step prepared = copier.Prepare([&](std::int64_t total, std::int64_t expected) {
    gauge = Gauge(total, expected);
    context.NoteGaugesChanged();
    // A stop confirmed while the last step went out keeps the finished file.
    return PollStop(context) > 0 && total != expected;
  });
  copier.Outcome = prepared;
  return PublishPrepared(context, std::move(copy), retired);
}

// A read-only open is the least a POSIX open grants, so the access asked for cannot be less.
int CheckFileAccess(SyncContext& context, const std::string& path, int /*access*/) {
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
    // The program's own files are asked about silently.
    ScopedValue<bool> display(context.Options.DisplayMessages, !ownFile && context.Options.DisplayMessages);
    answer = HandleRunError(context, MessageLabel("File Access Error:") + path, kErrorAbortIgnore);
  }
  if (answer != kMrAbort && answer != kMrIgnore) return kTransferDone;
  const bool abort = answer == kMrAbort;
  context.WriteLogLine("File Access Error: " + fileName + " - " + (abort ? "Abort" : "Ignore") + " was selected.",
                       reporting::LogKind::FileErrorLine);
  return abort ? kTransferStopPass : kTransferIgnored;
}

std::optional<std::uint32_t> TargetFolderMode(SyncContext& context) {
  auto folder = context.Fs.Stat(WithoutTrailingSlash(context.Work().SourceFolder), false);
  if (!folder || folder.Value.Kind != platform::EntryKind::Directory) return std::nullopt;
  return (folder.Value.Mode & 0777) | 0700;
}

std::optional<platform::Ownership> TargetFolderOwner(SyncContext& context) {
  auto folder = context.Fs.Stat(WithoutTrailingSlash(context.Work().SourceFolder), false);
  if (!folder || folder.Value.Kind != platform::EntryKind::Directory) return std::nullopt;
  return platform::Ownership{folder.Value.Owner, folder.Value.Group};
}

std::string CopyTempName() {
  char text[8 + 2 * kTempHexLength + 1];
  char random[kTempHexLength + 1];
  std::snprintf(random, sizeof random, "%016llx", static_cast<unsigned long long>(UniqueNumber()));
  std::snprintf(text, sizeof text, "%s%s%016llx", std::string(kTempPrefix).c_str(), random,
                static_cast<unsigned long long>(TempNameCheck(random)));
  return text;
}

bool IsCopyTempName(const std::string& name) {
  if (name.size() != kTempPrefix.size() + 2 * kTempHexLength || name.compare(0, kTempPrefix.size(), kTempPrefix) != 0) {
    return false;
  }
  const std::string_view random(name.data() + kTempPrefix.size(), kTempHexLength);
  const std::string_view check(name.data() + kTempPrefix.size() + kTempHexLength, kTempHexLength);
  for (char c : name.substr(kTempPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  char expected[kTempHexLength + 1];
  std::snprintf(expected, sizeof expected, "%016llx", static_cast<unsigned long long>(TempNameCheck(random)));
  return check == expected;
}

bool IsCopyLeftover(platform::FileSystem& fs, const std::string& folder, const std::string& name) {
  if (!IsCopyTempName(name)) return false;
  auto marked = fs.HasPartialMark(AddBackslash(folder) + name);
  if (marked) return marked.Value;
  return marked.Error == ENOTSUP;
}

}  // namespace halvoren::engine
