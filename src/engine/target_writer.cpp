#include "engine/target_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/archive_side.h"
#include "engine/context.h"
#include "engine/copies_ahead.h"
#include "engine/copy_slot.h"
#include "engine/folder_pass.h"
#include "engine/stop_and_errors.h"
#include "engine/task_pool.h"
#include "engine/walk_state.h"

namespace halvoren::engine {

namespace {

// Copies each row's file into its target folder. With copy threads, the rows after the current
// one are copied side by side ahead of it, each into its own temporary file; the walk's thread
// takes their results in the rows' order and only it puts a copy under its target name, logs and
// counts it, so the pass reads as one made file after file. A stop, a folder left or the pass's
// end drops every copy still in flight, and its target stays as it was.
class PlainCopyWriter final : public TargetWriter {
 public:
  PlainCopyWriter(SyncContext& context, const SyncOptions& options, WalkState& walk, std::string targetFolder)
      : context_(context), options_(options), walk_(walk), targetFolder_(std::move(targetFolder)) {}
  ~PlainCopyWriter() override { DropInFlight(); }
  PlainCopyWriter(const PlainCopyWriter&) = delete;
  PlainCopyWriter& operator=(const PlainCopyWriter&) = delete;

  int Transfer(const DeltaRow& row) override {
    if (options_.DeleteUnMatchPriorToSync) return kTransferIgnored;
    const std::string& name = row.Name;
    if (row.CaseSibling && row.IsAdd() && context_.Fs.Stat(row.TargetFolder + name, false)) {
      // The listing had no item of this name, yet the target answers for it: it folds case
      // and already holds the sibling's file, which this one must not overwrite.
      HandleRunError(context_,
                     MessageLabel("Name differs only in case:") + row.SourceFolder + name +
                         " (the target cannot hold both names)",
                     kErrorDefaultBox);
      return kTransferIgnored;
    }
    try {
      // A pass of one or two copies makes them itself: handing a copy to a thread and waiting
      // for it costs more than making it.
      const bool sideBySide = context_.Counters.DeltaCount > kFewestSideBySide;
      if (context_.State.CopyPool != nullptr && (sideBySide || context_.State.Ahead != nullptr)) {
        const std::size_t current = context_.State.Delta.CurrentRow;
        // A small pass still takes the copies made ahead of it.
        FillWindow(current, sideBySide);
        if (!inFlight_.empty() && inFlight_.front().Row == current) return TakeInFlight(row);
      }
      // Closed off the walk's thread too where there are copy threads.
      const TransferResult result =
          CopyOneFile(context_, CopyRequestOf(row), context_.State.CopyPool != nullptr ? &retired_ : nullptr);
      if (retired_.size() >= kRetiredPerTask) RetireCopies();
      return result;
    } catch (const std::exception&) {
      DropInFlight();
      return kTransferStopPass;
    }
  }

  void Written(const DeltaRow& row) override {
    TargetSpaceAfterCopy(context_, targetFolder_, row.Size);
    walk_.NoteWritten(context_.Fs, row.TargetFolder);
  }

  int Finish(const std::function<void(const DeltaRow&)>& /*written*/) override {
    DropInFlight();
    RetireCopies();
    return kTransferDone;
  }

 private:
  struct InFlight {
    std::size_t Row = 0;
    std::int64_t Size = 0;
    std::shared_ptr<CopySlot> Slot;
  };

  // Hands the rows from `current` on to the copy threads, as many as may be in flight. A row
  // is left to its turn when it may not be copied ahead: one the pass skips, one whose name may
  // collide with a sibling's, or one the target's free space (less what is in flight) may not
  // hold, which its turn asks about. Large files go a few at a time, each as a task of its own:
  // side by side they keep more of the disk busy, but more of them only split the same bandwidth.
  // Without `handOver` only the copies made ahead of the pass are taken; the rest wait their turn.
  static constexpr std::int64_t kLargeFile = 1024 * 1024;
  static constexpr std::size_t kLargeSideBySide = 4;
  static constexpr std::int64_t kFewestSideBySide = 2;
  void FillWindow(std::size_t current, bool handOver) {
    const TargetDeltaGrid& grid = context_.State.Delta;
    const auto rows = static_cast<std::size_t>(std::max<std::int64_t>(context_.Counters.DeltaCount, 0));
    nextRow_ = std::max(nextRow_, current);
    const auto limit = static_cast<std::size_t>(std::max(context_.State.CopiesInFlight, 1));
    // With room for several rows per thread the window is topped up a group at a time; the
    // current row is always handed over at once.
    const std::size_t groupSize = std::clamp<std::size_t>(limit / 8, 1, kRowsPerTask);
    const bool currentInFlight = !inFlight_.empty() && inFlight_.front().Row == current;
    if (currentInFlight && inFlight_.size() + groupSize > limit) return;
    std::vector<SlotCopy> group;
    CopiesAhead* ahead = context_.State.Ahead;
    while (inFlight_.size() < limit && nextRow_ <= rows && nextRow_ < grid.Rows.size()) {
      const DeltaRow& row = grid.Rows[nextRow_];
      if (DecideTransfer(options_, row) == TransferDecision::Skip || (row.CaseSibling && row.IsAdd())) {
        ++nextRow_;
        continue;
      }
      const bool large = row.Size > kLargeFile;
      if (large && largeInFlight_ >= kLargeSideBySide) break;
      const std::int64_t freeSpace = context_.State.TargetFreeSpace;
      if (!options_.IgnoreTargetSpace && freeSpace != -1 && freeSpace - inFlightBytes_ < row.Size) break;
      CopyRequest request = CopyRequestOf(row);
      // A copy made ahead of this pass is taken as it is: begun, or finished already.
      std::shared_ptr<CopySlot> slot = ahead != nullptr && !large ? ahead->Claim(request) : nullptr;
      if (slot) {
        inFlight_.push_back(InFlight{nextRow_, row.Size, std::move(slot)});
        inFlightBytes_ += row.Size;
        ++nextRow_;
        continue;
      }
      if (!handOver) break;
      if (large) HandOver(group);
      slot = std::make_shared<CopySlot>();
      slot->Cancel = cancel_;
      group.push_back(SlotCopy{slot, std::move(request)});
      inFlight_.push_back(InFlight{nextRow_, row.Size, std::move(slot)});
      inFlightBytes_ += row.Size;
      if (large) ++largeInFlight_;
      ++nextRow_;
      if (large || group.size() == groupSize) HandOver(group);
    }
    HandOver(group);
    // A pass that copies has the next pairs' copies made behind its own.
    if (ahead != nullptr) ahead->TopUp();
  }

  // A few rows per task, copied one after the other by one thread: small files cost the walk one
  // thread wake-up per group instead of one per file.
  static constexpr std::size_t kRowsPerTask = 4;

  void HandOver(std::vector<SlotCopy>& group) {
    if (group.empty()) return;
    platform::FileSystem& fs = context_.Fs;
    const bool checkReadOnly = options_.CheckReadOnly;
    const bool kernelCopy = context_.State.KernelCopies;
    context_.State.CopyPool->Run([&fs, checkReadOnly, kernelCopy, group = std::move(group)] {
      MakeCopies(fs, group, checkReadOnly, kernelCopy);
    });
    group.clear();
  }

  // The current row's copy, waited for with the stop and the gauge kept alive.
  int TakeInFlight(const DeltaRow& row) {
    // As a copy that had not begun yet: a pending stop touches nothing.
    if (context_.State.StopRequest > kNoStop) {
      DropInFlight();
      return kTransferDone;
    }
    InFlight job = std::move(inFlight_.front());
    inFlight_.pop_front();
    inFlightBytes_ -= job.Size;
    if (job.Size > kLargeFile) --largeInFlight_;
    CopySlot& slot = *job.Slot;
    int& gauge = context_.State.Progress.FileGauge;
    gauge = 0;
    for (;;) {
      {
        std::unique_lock lock(slot.Mutex);
        if (slot.Done.wait_for(lock, std::chrono::milliseconds(50), [&] { return slot.Finished; })) break;
      }
      const std::int64_t copied = slot.Copied.load();
      gauge = row.Size > 0 ? static_cast<int>(std::min<std::int64_t>(copied * 100 / row.Size, 100)) : 0;
      context_.NoteGaugesChanged();
      if (PollStop(context_) > 0) {
        // A stop confirmed while the walk waited for this copy drops it with all the others,
        // finished or not: the copy went on while the question was asked, as one made on the
        // walk's thread would not have.
        inFlight_.push_front(std::move(job));
        DropInFlight();
        return kTransferStopPass;
      }
    }
    if (!slot.Copy || (slot.Ahead && !CopyPrepared(slot.Copy))) {
      // The copy could not even be begun off the walk's thread, or one made ahead of the pass
      // met something: it is made at its turn, which tells what it meets.
      slot.Copy.reset();
      return CopyOneFile(context_, CopyRequestOf(row));
    }
    const TransferResult result = FinishCopy(context_, std::move(slot.Copy), &retired_);
    if (retired_.size() >= kRetiredPerTask) RetireCopies();
    return result;
  }

  // Published copies closed a batch at a time on a copy thread.
  static constexpr std::size_t kRetiredPerTask = 16;
  void RetireCopies() {
    if (retired_.empty()) return;
    auto batch = std::make_shared<std::vector<PreparedCopy>>(std::move(retired_));
    retired_.clear();
    context_.State.CopyPool->Run([batch] { batch->clear(); });
  }

  void DropInFlight() {
    if (inFlight_.empty()) return;
    for (InFlight& job : inFlight_) job.Slot->Cancel->store(true);
    for (InFlight& job : inFlight_) {
      job.Slot->Wait();
      job.Slot->Copy.reset();
    }
    inFlight_.clear();
    inFlightBytes_ = 0;
    largeInFlight_ = 0;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
  }

  SyncContext& context_;
  const SyncOptions& options_;
  WalkState& walk_;
  std::string targetFolder_;
  std::deque<InFlight> inFlight_;
  std::vector<PreparedCopy> retired_;
  std::size_t nextRow_ = 0;
  std::int64_t inFlightBytes_ = 0;
  std::size_t largeInFlight_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
};

// Compresses each row's file into the target's archive, or extracts it from the source's; the
// archive side does the folder's work in one operation at Finish.
class ArchiveWriter final : public TargetWriter {
 public:
  ArchiveWriter(SyncContext& context, const SyncOptions& options, WalkState& walk, ArchiveSide& zip,
                std::string targetFolder)
      : context_(context),
        options_(options),
        walk_(walk),
        zip_(zip),
        targetFolder_(std::move(targetFolder)),
        compressTarget_(options.CompressExpand == CompressDirection::CompressTarget) {}

  void StartFolder(const std::string& archiveName) override {
    archiveName_ = archiveName;
    collected_.clear();
  }

  int Transfer(const DeltaRow& row) override {
    const std::string path = row.SourceFolder + row.Name;
    if (path == archiveName_ || options_.DeleteUnMatchPriorToSync) return kTransferIgnored;
    if (!compressTarget_) {
      return zip_.ExtractFile(row.Name, "extracting " + path + " from zip file " + archiveName_);
    }
    int transfer = CheckFileAccess(context_, path, 0);
    if (transfer == kTransferDone) {
      transfer = zip_.AddFile(path, "compressing " + path + " to zip file " + archiveName_);
    }
    if (transfer != kTransferDone) return transfer;
    collected_.push_back(row);
    return kTransferCollected;
  }

  void Written(const DeltaRow& row) override { walk_.NoteWritten(context_.Fs, row.TargetFolder); }

  // One operation per folder, also after an abort: what was collected counts as transferred
  // once the archive layer says it holds it.
  int Finish(const std::function<void(const DeltaRow&)>& written) override {
    const int processed = zip_.ProcessFolder(compressTarget_ ? Side::Target : Side::Source);
    if (!collected_.empty()) {
      std::unordered_set<std::string> stored;
      std::optional<std::vector<std::string>> storedFiles = zip_.StoredFiles();
      if (storedFiles) {
        for (std::string& path : *storedFiles) stored.insert(std::move(path));
      }
      for (const DeltaRow& row : collected_) {
        const bool done =
            storedFiles ? stored.count(row.SourceFolder + row.Name) != 0 : processed == kTransferDone;
        if (done) written(row);
      }
      collected_.clear();
      Gauges& progress = context_.State.Progress;
      progress.CurrentFileName = "none";
      progress.ActiveFileSize = "0";
      context_.Ui.NotifyChanged(Changed::Counters);
    }
    if (compressTarget_) RefreshTargetFreeSpace(context_, targetFolder_);
    return processed == kTransferStopPass ? kTransferStopPass : kTransferDone;
  }

 private:
  SyncContext& context_;
  const SyncOptions& options_;
  WalkState& walk_;
  ArchiveSide& zip_;
  std::string targetFolder_;
  bool compressTarget_;
  std::string archiveName_;
  // Rows waiting for ProcessFolder.
  std::vector<DeltaRow> collected_;
};

// A pre-sync report: every row counts as transferred, and nothing is written.
class PreSyncReportWriter final : public TargetWriter {
 public:
  int Transfer(const DeltaRow& /*row*/) override { return kTransferDone; }
};

}  // namespace

std::unique_ptr<TargetWriter> MakeTargetWriter(SyncContext& context, const SyncOptions& options, WalkState& walk,
                                               const std::string& targetFolder, bool preReport) {
  if (preReport) return std::make_unique<PreSyncReportWriter>();
  if (context.Compressing()) {
    return std::make_unique<ArchiveWriter>(context, options, walk, *context.Archive, targetFolder);
  }
  return std::make_unique<PlainCopyWriter>(context, options, walk, targetFolder);
}

}  // namespace halvoren::engine
