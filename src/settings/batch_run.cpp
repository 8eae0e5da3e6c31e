/*
 * Makes one row of the active batch grid the current folder pair and keeps the run display in step
 * with the batch switch. InitiateBatchItem opens the row's source, then its target, then applies
 * the row's options; SelectActiveRow, RunBatchListChanged and the batch source all go through it.
 * It can itself uncheck the switch through SetRunBatchList, which runs RunBatchListChanged again
 * inside the outer call. Grid, display and panel folders are shared state, so the order of these
 * steps matters.
 */
#include "settings/batch_run.h"

#include <exception>

#include "engine/context.h"
#include "engine/folder_pass.h"
#include "engine/option_entries.h"
#include "engine/stop_and_errors.h"
#include "platform/mounts.h"
#include "settings/batch_grid.h"

namespace halvoren::settings {

using engine::Option;
using engine::SyncContext;

namespace {

// When the OpenFolderWithDialUp hook is set, its answer is final and the Stat below is not tried.
// Without it the panel changes only if the folder exists as a directory, so a failure leaves the
// earlier folder in place.
bool OpenFolder(SyncContext& context, SettingsState& settings, const std::string& folder, bool targetPanel) {
  if (settings.OpenFolderWithDialUp) return settings.OpenFolderWithDialUp(context, folder, targetPanel);
  auto entry = context.Fs.Stat(folder, false);
  if (!entry || entry.Value.Kind != platform::EntryKind::Directory) return false;
  (targetPanel ? context.TargetPanel.Folder : context.SourcePanel.Folder) = folder;
  return true;
}

// A network source gives "Unknown" without asking for the drive's space. A negative size also
// means unknown, while 0 is a real value and is formatted.
std::string SourceSpaceText(SyncContext& context, const std::vector<platform::MountEntry>& mounts) {
  if (platform::IsNetworkPath(context.SourcePanel.Folder)) return "Unknown";
  const std::int64_t free = engine::DriveFreeSpace(context, platform::DriveRoot(context.SourcePanel.Folder, mounts));
  return free < 0 ? "Unknown" : engine::FormatByteSize(free);
}

}  // namespace

int InitiateBatchItem(SyncContext& context, SettingsState& settings, int row) {
  BatchState& batch = settings.Batch;
  BatchGrid& grid = batch.Active;
  RunDisplay& display = batch.Display;
  const std::vector<platform::MountEntry> mounts = context.CurrentMounts();
  context.SetCursor(true);
  int result = kBatchRowReady;
  // An unusable row unchecks the list but leaves the switch enabled.
  if (!grid.IsBatchItem(row)) {
    SetRunBatchList(context, settings, false);
    result = kBatchRowUnusable;
  } else if (!grid.IsBatchItem(1)) {
    // Reached when the requested row is filled but row 1 is not, for example row 3 on a list whose
    // row 1 is empty. Cleared before the call below because that call notifies the window, which
    // then already finds the switch disabled.
    batch.RunBatchListEnabled = false;
    SetRunBatchList(context, settings, false);
    result = kBatchRowUnusable;
  } else {
    try {
      grid.Selected = row;
      const std::string source = grid.Cell(row, kColSource);
      const std::string target = grid.Cell(row, kColTarget);
      display.SyncSource = source;
      display.SyncTarget = target;
      context.Ui.ProcessEvents();

      context.StatusMsg("Changing to: " + source);
      if (OpenFolder(context, settings, source, false)) {
        // The cell takes over the path the panel ended up with, which the hook may have set
        // differently from the row's text.
        grid.SetCell(row, kColSource, context.SourcePanel.Folder);
      } else {
        engine::HandleRunError(context, engine::MessageLabel("Folder Not Accessible:") + source, engine::kErrorDefaultBox);
        result = kBatchRowFolderMissing;
      }
      if (engine::PollStop(context) > 0) return result;
      display.SDriveSpaceValue = SourceSpaceText(context, mounts);

      // With an unreachable source the target is not tried, and the target panel keeps its
      // previous folder.
      if (result == kBatchRowReady) {
        context.StatusMsg("Changing to: " + target);
        if (!OpenFolder(context, settings, target, true)) {
          // A missing target folder on an existing drive is the run's to create, so the run
          // must be pointed at it although no panel can show it yet.
          if (platform::DriveRootAvailable(platform::DriveRoot(target, mounts), mounts)) {
            context.TargetPanel.Folder = target;
          } else {
            engine::HandleRunError(context, engine::MessageLabel("Folder Not Accessible:") + target, engine::kErrorDefaultBox);
            result = kBatchRowFolderMissing;
          }
        }
        if (engine::PollStop(context) > 0) return result;
        engine::RefreshTargetFreeSpace(context, context.TargetPanel.Folder);
        display.TDriveSpaceValue = context.State.Progress.TargetFreeSpaceText;
        display.RemainingTargetSpace = display.TDriveSpaceValue;
        context.State.SavedTarget = context.TargetPanel.Folder;
      }
    } catch (const std::exception& error) {
      engine::HandleRunError(context, error.what(), engine::kErrorDefaultBox);
    }
    // Also reached with a missing folder or after a caught exception, so the options then still
    // become the row's.
    ApplyActiveBatchRow(context, settings, row);
  }
  if (context.QuietLevel <= 0) {
    display.SourceDrive = platform::DriveRoot(context.SourcePanel.Folder, mounts);
    display.TargetDrive = platform::DriveRoot(context.TargetPanel.Folder, mounts);
  }
  // Replaces the row's text shown at the start with the folders the panels really hold; after an
  // unreachable source these can still be the previous pair.
  display.SyncSource = context.SourcePanel.Folder;
  display.SyncTarget = context.TargetPanel.Folder;
  context.SetCursor(false);
  return result;
}

void SelectActiveRow(SyncContext& context, SettingsState& settings, int row, bool clicked) {
  BatchGrid& grid = settings.Batch.Active;
  if (row <= 0 || (!clicked && row == grid.Selected)) return;
  // Done here as well because InitiateBatchItem returns before selecting when the row is not a
  // batch item; the selection thus moves onto an empty row too.
  if (grid.ValidRow(row)) grid.Selected = row;
  if (InitiateBatchItem(context, settings, row) != kBatchRowUnusable) context.RefreshFileListings();
}

void RunBatchListChanged(SyncContext& context, SettingsState& settings, BatchRunCaller caller) {
  const engine::SyncOptions& options = context.Options;
  BatchState& batch = settings.Batch;
  RunDisplay& display = batch.Display;
  // DeletionOptions is excluded because a change of those options while, say, row 3 is current
  // would otherwise jump back to row 1.
  if (context.QuietLevel == 0 && caller != BatchRunCaller::DeletionOptions && options.RunBatchList &&
      batch.RunBatchListEnabled) {
    (void)InitiateBatchItem(context, settings, 1);
    context.RefreshFileListings();
    display.BatchListHoldsRowOptions = true;
  }

  // Read again on purpose: an unusable row 1 has just unchecked the option, and control then falls
  // through to the unchecked part, which resets BatchListHoldsRowOptions.
  if (options.RunBatchList) {
    if (batch.RunBatchListEnabled) display.SyncButtonCaption = "&Synchronize Batch List";
    context.Ui.NotifyChanged(engine::Changed::Options);
    return;
  }

  const bool replicate = options.ReplicateFolders;
  const bool expand = options.CompressExpand == engine::CompressDirection::ExpandSource;
  // Red marks the side that compression works on. Expanding with replication, for example, gives a
  // red source, a navy target and "Expand/Replicate &Source to Target".
  if (options.UseCompression) {
    display.SyncOptUseCompressionCaption = expand ? "Expand Source" : "Compress Target";
    display.SyncOptUseCompressionColour = Colour::Red;
    display.SyncSourceColour = expand ? Colour::Red : Colour::Navy;
    display.SyncTargetColour = expand ? Colour::Navy : Colour::Red;
    if (replicate) {
      display.SyncButtonCaption = expand ? "Expand/Replicate &Source to Target" : "Compress/Replicate &Source to Target";
    } else {
      display.SyncButtonCaption = expand ? "Expand &Source to Target" : "Compress &Source to Target";
    }
  } else {
    display.SyncOptUseCompressionCaption = "Use Compression";
    display.SyncOptUseCompressionColour = Colour::Black;
    display.SyncSourceColour = Colour::Navy;
    display.SyncTargetColour = Colour::Navy;
    display.SyncButtonCaption = replicate ? "Replicate &Source to Target" : "Synchronize &Source to Target";
  }
  // The folder pair's own options are the user's again (which of them replication leaves open
  // is the enabling rule's).
  display.BatchListHoldsRowOptions = false;
  context.Ui.NotifyChanged(engine::Changed::Options);
}

// The handler runs even if the value was already the same, so checking again can make row 1
// current once more.
void SetRunBatchList(SyncContext& context, SettingsState& settings, bool checked) {
  engine::SetOption(context, Option::RunBatchList, checked);
  RunBatchListChanged(context, settings, BatchRunCaller::CheckBox);
}

bool BatchRowsAfterSelected(const engine::SyncOptions& options, const SettingsState& settings) {
  if (!options.RunBatchList) return false;
  const BatchGrid& grid = settings.Batch.Active;
  // Gaps do not end the search: with row 2 selected, row 3 empty and row 4 filled, the answer is
  // true.
  for (int row = grid.Selected + 1; row <= grid.DataRows(); ++row) {
    if (grid.IsBatchItem(row)) return true;
  }
  return false;
}

int SettingsBatchSource::RowCount() const { return settings_.Batch.Active.DataRows(); }

bool SettingsBatchSource::IsBatchItem(int row) const { return settings_.Batch.Active.IsBatchItem(row); }

std::string SettingsBatchSource::RowSource(int row) const { return settings_.Batch.Active.Cell(row, kColSource); }

std::string SettingsBatchSource::RowTarget(int row) const { return settings_.Batch.Active.Cell(row, kColTarget); }

int SettingsBatchSource::SelectedRow() const { return settings_.Batch.Active.Selected; }

// Moves the selection alone; folders and options follow only through InitiateBatchItem.
void SettingsBatchSource::SelectRow(int row) { settings_.Batch.Active.Selected = row; }

// The namespace qualifier is needed, since the plain name would find this member, which takes one
// argument.
int SettingsBatchSource::InitiateBatchItem(int row) { return settings::InitiateBatchItem(context_, settings_, row); }

bool SettingsBatchSource::RowsAfterSelected() const { return BatchRowsAfterSelected(context_.Options, settings_); }

void SettingsBatchSource::MarkSelectedRowChanged() { MarkBatchRowChanged(settings_.Batch); }

void SettingsBatchSource::UpdateBatchRunState() {
  RunBatchListChanged(context_, settings_, BatchRunCaller::DeletionOptions);
}

}  // namespace halvoren::settings
