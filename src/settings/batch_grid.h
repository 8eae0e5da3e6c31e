// The two batch grids: their commands ("&New", "&Add", "&Update", "&Delete", the Delete key, row
// dragging, row selection), the recent batch file list, and ApplyBatchRow, which turns a row
// back into window options.
#pragma once

#include <string>

#include "settings/settings_state.h"

namespace halvoren::engine {
class SyncContext;
struct SyncServices;
}

namespace halvoren::settings {

// The command on whose behalf a grid is cleared or a batch file is loaded.
enum class BatchSender {
  PaneOpen,          // "&Open" of the "Run Batch Lists" pane (OpenBatchForSync)
  BatchFileLoadList, // choosing an entry of the recent batch file list
  Clear,             // "&Clear" (ClearCurrentBatch)
  Edit,              // "&Edit" (EditBatch)
  BuildOpen,         // "&Open" of the building page (OpenBatchFile)
  New,               // "&New" (NewBatchFile)
  Other,
};

// Loading for these senders fills the active grid; clearing also means it for "&Clear".
[[nodiscard]] bool LoadsActiveGrid(BatchSender sender);

// "Yes" cells hold "-1"; any other text is no.
[[nodiscard]] bool BatchYes(const std::string& cell);
[[nodiscard]] const char* BatchYesNo(bool value);

// Empties a grid to 6 numbered rows with row 1 selected and disables "Run Batch List"; the
// active grid for "&Clear", the pane's "&Open" and the recent list, else the building grid.
// For "&Clear" row 1 is then made current, which on an empty grid unchecks "Run Batch List".
void ClearBatchGrid(engine::SyncContext& context, SettingsState& settings, BatchSender sender);
void NewBatchFile(engine::SyncContext& context, SettingsState& settings);

// "&Add": the current folder pair with the current options as a row of the building grid.
void AddBatchRow(engine::SyncContext& context, SettingsState& settings);
// "&Update": the current options into the selected row of the building grid.
void UpdateBatchRow(engine::SyncContext& context, SettingsState& settings);
// "&Delete" of the building page.
void DeleteBatchRow(SettingsState& settings);
// Moves every row below the selected one up by one and empties the last row.
void DeleteGridRow(BatchGrid& grid);
// The Delete key in the building grid (row mode only): asks, deletes, then the row now selected
// is shown and written back as after every key release. False when nothing was deleted.
bool BuildGridDeleteKey(engine::SyncContext& context, SettingsState& settings);
// Dragging row `from` to position `to` of the building grid.
void MoveBatchRow(SettingsState& settings, int from, int to);
// Double click in editing mode: the direction marker, or a folder chosen in the browser.
void ToggleDirectionMarker(SettingsState& settings, int row);
void SetBatchFolderCell(SettingsState& settings, int row, int column, const std::string& folder);

// A click on the building grid's selected row.
void BuildGridRowClicked(engine::SyncContext& context, SettingsState& settings);
void ShowBuildRowSettings(engine::SyncContext& context, SettingsState& settings);
// Selecting a cell in data row `row` of the building grid: back to row mode; unsaved changes of
// the row being left are offered for saving first.
void SelectBuildRow(engine::SyncContext& context, SettingsState& settings, int row);

// Enables "&Update" when it is disabled and the building grid's selected row is complete.
void MarkBatchRowChanged(BatchState& batch);

// Sets the window's options from the row's setting columns, through the option entries with
// QuietLevel raised. A cell that is not a number where one is expected ends it silently; the
// options set before stay set.
void ApplyBatchRow(engine::SyncContext& context, SettingsState& settings, BatchGrid& grid, int row);
// ApplyBatchRow for a row of the active grid: first the options a row sets go back to what they
// were before a row of the list was first applied (remembered then), so that a row with empty
// option cells, or cells that end the routine early, runs with those and not with the previous
// row's.
void ApplyActiveBatchRow(engine::SyncContext& context, SettingsState& settings, int row);

// Whether a row of the active list makes a sub-folder in its target and deletes there, as the
// run will apply it: its own cells, or for a row without option cells, what every row starts
// from. The check before an unattended start reads it, so that it sees the rows the run sees.
struct RowFolderOptions {
  bool CreateSubFolder = false;
  bool Deletes = false;
};
[[nodiscard]] RowFolderOptions ActiveRowFolderOptions(const engine::SyncOptions& options,
                                                      const SettingsState& settings, int row);

// The recent batch file list after loading `path` into the active grid: the path first and
// selected, at most ten files besides the empty entry.
void RememberBatchFile(SettingsState& settings, const std::string& path);
// The Delete key in the recent list: removes the selected entry and clears the active grid.
void DeleteRecentBatchEntry(engine::SyncContext& context, SettingsState& settings);

// A click on the source or target file list unchecks "Run Batch List".
void FileListClicked(engine::SyncContext& context, SettingsState& settings);

}  // namespace halvoren::settings
