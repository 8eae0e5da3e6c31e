// Making a row of the active batch grid current, the "Run Batch List" switch with the
// Synchronize button's caption and the controls it enables, and the batch source through which
// the engine's run driver reaches the batch grid.
#pragma once

#include "engine/batch_source.h"
#include "settings/settings_state.h"

namespace halvoren::engine {
class SyncContext;
}

namespace halvoren::settings {

// Results of InitiateBatchItem.
inline constexpr int kBatchRowUnusable = -1;
inline constexpr int kBatchRowReady = 0;
inline constexpr int kBatchRowFolderMissing = 1;

// Makes `row` of the active grid current: points the panels (context.SourcePanel.Folder and
// TargetPanel.Folder) at the row's folders and applies the row's options. -1 when the row or the list
// is not usable (options unchanged), 1 when a folder cannot be reached (options still applied,
// except after a stop), 0 when done. A target folder that does not exist is accepted while its
// drive exists: the run creates it.
int InitiateBatchItem(engine::SyncContext& context, SettingsState& settings, int row);

// The user or the program selecting row `row` of the active grid: unless it is already the
// selected row (a click always counts), the row is made current and, unless that returns -1,
// both file lists are rebuilt.
void SelectActiveRow(engine::SyncContext& context, SettingsState& settings, int row, bool clicked);

// Who asks the "Run Batch List" handler to run.
enum class BatchRunCaller {
  CheckBox,         // the check box changed
  DeletionOptions,  // the handlers of DeleteUnmatched and ReplicateFolders
  Other,            // compression handlers, WriteConfigFile
};

// The handler of RunBatchList: makes row 1 current when switched on and hands the row options
// to the batch list, then sets the Synchronize button's caption and the run display's colours;
// unchecked, it gives the row options back.
void RunBatchListChanged(engine::SyncContext& context, SettingsState& settings, BatchRunCaller caller);
// Checks or unchecks "Run Batch List" and runs its handler.
void SetRunBatchList(engine::SyncContext& context, SettingsState& settings, bool checked);

// True during a batch run while rows follow the selected one.
[[nodiscard]] bool BatchRowsAfterSelected(const engine::SyncOptions& options, const SettingsState& settings);

// The active batch grid as the engine's batch source: the run driver makes each row current
// through it, the option entries mark the selected row as changed, the automatic runs read the
// rows' sources. Both must outlive the source's registration in the context.
class SettingsBatchSource final : public engine::BatchSource {
 public:
  SettingsBatchSource(engine::SyncContext& context, SettingsState& settings) : context_(context), settings_(settings) {}

  [[nodiscard]] int RowCount() const override;
  [[nodiscard]] bool IsBatchItem(int row) const override;
  [[nodiscard]] std::string RowSource(int row) const override;
  [[nodiscard]] std::string RowTarget(int row) const override;
  [[nodiscard]] int SelectedRow() const override;
  void SelectRow(int row) override;
  int InitiateBatchItem(int row) override;
  [[nodiscard]] bool RowsAfterSelected() const override;
  void MarkSelectedRowChanged() override;
  // Runs the "Run Batch List" handler as the deletion options' caller.
  void UpdateBatchRunState() override;

 private:
  engine::SyncContext& context_;
  SettingsState& settings_;
};

}  // namespace halvoren::settings
