#include "engine/target_writer.h"

#include <exception>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/archive_side.h"
#include "engine/context.h"
#include "engine/folder_pass.h"
#include "engine/stop_and_errors.h"
#include "engine/walk_state.h"

namespace halvoren::engine {

namespace {

// Copies each row's file into its target folder.
class PlainCopyWriter final : public TargetWriter {
 public:
  PlainCopyWriter(SyncContext& context, const SyncOptions& options, WalkState& walk, std::string targetFolder)
      : context_(context), options_(options), walk_(walk), targetFolder_(std::move(targetFolder)) {}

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
      return CopyOneFile(context_, CopyRequestOf(row));
    } catch (const std::exception&) {
      return kTransferStopPass;
    }
  }

  void Written(const DeltaRow& row) override {
    TargetSpaceAfterCopy(context_, targetFolder_, row.Size);
    walk_.NoteWritten(context_.Fs, row.TargetFolder);
  }

 private:
  SyncContext& context_;
  const SyncOptions& options_;
  WalkState& walk_;
  std::string targetFolder_;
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
