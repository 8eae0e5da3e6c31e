// The drop onto the target file list: selected source files synchronised into the target
// panel's folder by one folder pass, or a source folder synchronised by a normal run; into or
// out of an archive when one of the lists shows one.
#include <QApplication>
#include <QMimeData>
#include <cstdio>

#include "compression/compressed_sync.h"
#include "engine/context.h"
#include "engine/folder_pass.h"
#include "engine/option_entries.h"
#include "engine/scoped_value.h"
#include "engine/walk_state.h"
#include "settings/control_states.h"
#include "settings/settings_state.h"
#include "ui/main_sync_form.h"
#include "ui/panels/file_list_model.h"
#include "ui/panels/folder_panel.h"
#include "ui/panels/folder_panels.h"

namespace halvoren::ui {

using engine::Option;
using engine::Side;

namespace {

// Puts UseCompression and CompressExpand back as they were however the drop ends.
class CompressionRestore {
 public:
  // Saves both options at construction and writes them back when the scope ends, so every return
  // after the object exists restores them, the answers other than Yes included.
  explicit CompressionRestore(engine::SyncContext& context)
      : context_(context),
        use_(context.Options.UseCompression),
        direction_(static_cast<int>(context.Options.CompressExpand)) {}
  ~CompressionRestore() {
    engine::SetOption(context_, Option::UseCompression, use_);
    // Goes through SetOption, as the changes during the drop do, instead of assigning the fields
    // directly.
    engine::SetOption(context_, Option::CompressExpand, direction_);
    context_.StatusMsg("Ready");
  }
  // A copy would write the saved values back a second time, at the end of its own scope.
  CompressionRestore(const CompressionRestore&) = delete;
  CompressionRestore& operator=(const CompressionRestore&) = delete;

 private:
  engine::SyncContext& context_;
  bool use_;
  int direction_;
};

// Formats one total for the log, with the count right-aligned to at least six places: 42 with "
// Files added." gives "    42 Files added.", and a longer count widens the line instead of being
// cut.
std::string Line(std::int64_t count, const char* what) {
  char text[64];
  std::snprintf(text, sizeof text, "%6lld", static_cast<long long>(count));
  return text + std::string(what);
}

}  // namespace

// Settles the compression options first, because the verb they lead to appears in the question,
// then takes either the folder road or the file road. A null payload, a disabled synchronize
// button or an active run makes the drop do nothing, without a message.
void TFolderPanels::TargetFileListDragDrop(const QMimeData* mime) {
  if (mime == nullptr || !form_.ControlEnabled(settings::ControlId::SyncButton) || context_.State.RunActive) return;
  engine::SyncOptions& options = context_.Options;
  // The file road hands the pass a source list of the dropped names alone, so the other target
  // files would have no match in it.
  if (options.DeleteUnmatched) {
    (void)context_.Ui.ShowMessage("Please disable the \"Delete Unmatched\" feature prior to drag-drop operation",
                                  engine::BoxKind::Information, engine::Buttons::Ok, engine::kMrOk);
    return;
  }
  // Stands before the first change of an option and outlives both roads, since SyncButtonClick and
  // DropFiles are called while it is in scope.
  const CompressionRestore restore(context_);
  const bool sourceRed = ShowsArchive(Side::Source);
  const bool targetRed = ShowsArchive(Side::Target);
  if (sourceRed && targetRed) {
    (void)context_.Ui.ShowMessage(
        "You cannot synchronize compressed data to compressed data.\n\nUncheck \"View Compressed\" for source or "
        "target files then try again.",
        engine::BoxKind::Information, engine::Buttons::Ok, engine::kMrOk);
    return;
  }

  const auto use = [this](bool on) { engine::SetOption(context_, Option::UseCompression, on); };
  // As the verbs below show, 1 goes with expanding and 0 with compressing.
  const auto direction = [this](int d) { engine::SetOption(context_, Option::CompressExpand, d); };
  std::string verb = "Synchronize";
  if (zip_ == nullptr) {
    use(false);
  } else {
    compression::ArchivePanel& sp = zip_->Panel(Side::Source);
    compression::ArchivePanel& tp = zip_->Panel(Side::Target);
    // Both values are read before the chain starts, so its conditions judge the settings as they
    // were at the drop and not a value set by a branch.
    const bool compressing = options.UseCompression;
    const bool toTarget = options.CompressExpand == engine::CompressDirection::CompressTarget;
    // The first branch that fits wins. What a list shows counts before the View Compressed flags,
    // and those count before the compression option. For instance, with neither list showing an
    // archive, compression on towards the target, and the target's flag enabled but off, the drop
    // becomes a plain "Synchronize".
    if (sourceRed && !targetRed) {
      verb = "EXPAND", use(true), direction(1), sp.ViewCompressed = true;
    } else if (targetRed && !sourceRed) {
      verb = "COMPRESS", use(true), direction(0), tp.ViewCompressed = true;
    } else if (sp.ViewCompressed && sp.ViewCompressedEnabled) {
      verb = "EXPAND", use(true), direction(1), tp.ViewCompressed = false;
    } else if (tp.ViewCompressed && tp.ViewCompressedEnabled) {
      verb = "COMPRESS", use(true), direction(0), sp.ViewCompressed = false;
    } else if (compressing && toTarget && !tp.ViewCompressedEnabled) {
      // Compression is already on and directed at the target here, so only the view flag has to
      // follow.
      verb = "COMPRESS", tp.ViewCompressed = true;
    } else if (!tp.ViewCompressed && tp.ViewCompressedEnabled && compressing) {
      use(false);
    } else if (!sp.ViewCompressed && sp.ViewCompressedEnabled && compressing) {
      use(false);
    } else if (compressing && !toTarget) {
      // The option is on and directed at expanding already, so neither is set again.
      verb = "EXPAND", sp.ViewCompressed = true;
    } else if (compressing) {
      verb = "COMPRESS", tp.ViewCompressed = true, tp.Red = true;
    } else {
      use(false);
    }
    // Asks the option itself and not the earlier copy, because a branch above may have switched
    // it.
    if (options.UseCompression) zip_->FilesToProcess.clear();
  }

  const QString folderFormat = QString::fromLatin1(kSourceFolderMime);
  // A payload that carries the folder format is handled here and returns, so any file names in it
  // are not looked at.
  if (mime->hasFormat(folderFormat)) {
    const std::string folder = mime->data(folderFormat).toStdString();
    if (context_.Ui.ShowMessage("Are you sure you want to " + verb + " folder " + folder + " To " +
                                    context_.TargetPanel.Folder + "?",
                                engine::BoxKind::Confirmation, engine::Buttons::YesNo, engine::kMrNo) != engine::kMrYes) {
      return;
    }
    (void)MoveFolderBox(Side::Source, folder);
    // For a folder, the two lists alone decide on compression, replacing what the chain chose.
    // Both flags were taken before the source box moved, so they describe the lists at the moment
    // of the drop.
    use(targetRed || sourceRed);
    if (targetRed) direction(0);
    if (sourceRed) direction(1);
    form_.SyncButtonClick();
    return;
  }

  std::vector<std::string> names;
  const QString filesFormat = QString::fromLatin1(kSourceFilesMime);
  // Takes apart what TFileListModel::mimeData joined. Empty pieces are skipped, and a payload
  // without this format yields no names, which ends the drop before any question.
  for (const QByteArray& name : mime->data(filesFormat).split('\n')) {
    if (!name.isEmpty()) names.push_back(name.toStdString());
  }
  if (names.empty()) return;
  if (context_.Ui.ShowMessage(DropQuestion(verb, names), engine::BoxKind::Confirmation, engine::Buttons::YesNo,
                              engine::kMrNo) != engine::kMrYes) {
    return;
  }
  DropFiles(names, verb);
}

// Runs one folder pass over the named files between a locked and an unlocked window, then logs the
// totals and lists both panels again.
void TFolderPanels::DropFiles(const std::vector<std::string>& names, const std::string& verb) {
  (void)verb;
  engine::SyncOptions& options = context_.Options;
  engine::RunCounters& counters = context_.Counters;
  context_.SetCursor(true);
  form_.EnableMainControls(false);
  form_.StartTimingEvent();
  context_.WriteLogLine("", reporting::LogKind::OpenSyncLog);
  // Kept so that both options can be put back after the pass; they are off meanwhile, which
  // confines the work to the dropped files.
  const bool includeSub = options.IncludeSubFolderOption;
  const bool createSub = options.CreateSubFolder;
  engine::SetOption(context_, Option::IncludeSubFolderOption, false);
  engine::SetOption(context_, Option::CreateSubFolder, false);

  // Only the dropped files are compared: the pass gets a source list of their records alone.
  engine::FileList dropped;
  // The short list must carry the panel list's time step along with its records, since it stands
  // in for that list in the pass.
  dropped.TimeStep = context_.SourcePanel.List.TimeStep;
  for (const std::string& name : names) {
    for (const engine::TFileData& record : context_.SourcePanel.List.Items) {
      // The match is exact, letter case included, and stops at the first record; a name that is no
      // longer in the panel's list is left out.
      if (record.FileName == name) {
        dropped.Items.push_back(record);
        break;
      }
    }
  }
  // The pass takes the target records it matches out of the panel's list.
  Panel(Side::Target).Model->BeginFill();
  {
    // The walk state, the folder strings and the active flag are scoped to this block, so they
    // last for the pass and end before the options are put back.
    engine::WalkState walk;
    std::string sourceFolder = context_.SourcePanel.Folder;
    std::string targetFolder = context_.TargetPanel.Folder;
    const engine::WorkPair pair{sourceFolder, targetFolder, dropped, context_.TargetPanel.List};
    const engine::ScopedValue<bool> active(context_.State.OperationActive, true);
    (void)engine::SyncFolderPass(context_, options, pair, walk, engine::Originator::TargetFileList);
  }
  engine::SetOption(context_, Option::CreateSubFolder, createSub);
  engine::SetOption(context_, Option::IncludeSubFolderOption, includeSub);
  context_.State.Progress.FolderGauge = 0;
  context_.State.Progress.ActiveFileSize = "0";
  counters.DirFileCount = 0;
  // "Run Batch List" is greyed by the enabling rule while the batch list's first row lacks a
  // folder; releasing the lock below applies it.
  context_.WriteLogLine(std::string(55, '-'), reporting::LogKind::PlainLine);
  context_.WriteLogLine(Line(counters.TotFilesUpdated, " Files updated."), reporting::LogKind::PlainLine);
  context_.WriteLogLine(Line(counters.TotFilesAdded, " Files added."), reporting::LogKind::PlainLine);
  context_.WriteLogLine(Line(counters.TotalFilesCheckedValue, " Files checked."), reporting::LogKind::PlainLine);
  // Closes the log only after the totals, which belong to the same log opened above.
  context_.WriteLogLine("", reporting::LogKind::CloseSyncLog);
  if (!context_.Unattended) {
    context_.Ui.Beep();
    context_.Ui.Beep();
  }
  form_.StopTimingEvent();
  form_.EnableMainControls(true);
  context_.SetCursor(false);
  // The target model was put into its filling state before the pass and shows no rows in it, so
  // the listing has to be built anew.
  BuildFileListing(Side::Source);
  BuildFileListing(Side::Target);
  form_.Repaint(engine::Changed::Everything);
}

}  // namespace halvoren::ui
