// Batch files (".SNC"): a description line and one tab-separated line of 33 cells per row, and
// the commands that load the grids from them and save the building grid to one.
#pragma once

#include <string>
#include <string_view>

#include "settings/batch_grid.h"

namespace halvoren::settings {

// The line of a row: every cell escaped (a tab, a line break, a zero byte or the escape
// character could not be held otherwise) and followed by a tab.
[[nodiscard]] std::string FormatBatchLine(const BatchRow& row);
// The cells of a line: for each column the text up to the next tab; once no tab is left the
// remaining cells are empty (text after the last tab is dropped).
[[nodiscard]] BatchRow ParseBatchLine(std::string_view line);
// Rows that hold a folder (a '/' in the source or target cell) are saved; empty rows are not.
[[nodiscard]] bool BatchRowIsSaved(const BatchRow& row);
// The whole file text of a grid.
[[nodiscard]] std::string BatchFileText(const std::string& description, const BatchGrid& grid);

// Reads a batch file into the grid the sender means. A missing file does nothing; one that cannot
// be read is reported through HandleRunError ("Batch File Not Accessible:"). Unless the sender is
// the building page's "&Open", "Run Batch List" is enabled and checked afterwards.
void LoadBatchFile(engine::SyncContext& context, SettingsState& settings, BatchSender sender, const std::string& path);
// LoadBatchFile with DisplayMessages unchecked meanwhile.
void RunBatchFile(engine::SyncContext& context, SettingsState& settings, BatchSender sender, const std::string& path);

// Opening a file for one of the opening commands with the path the dialog or the recent list
// gave: for the recent list and "&Edit" the building grid is cleared first when it holds that
// file; "&Update" is disabled afterwards. False when there is no path (the dialog is needed).
bool OpenBatchFileCommand(engine::SyncContext& context, SettingsState& settings, BatchSender sender,
                          const std::string& path);
// "&Edit": the active list into the building grid for editing.
void EditBatch(engine::SyncContext& context, SettingsState& settings);
// "&Clear": clears the active grid and reloads the general settings from `defaultConfigFile`.
void ClearCurrentBatch(engine::SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                       const std::string& defaultConfigFile);

// "&Save", steps before the dialog: adds a row, selects row 1 and returns the proposed path (the
// program folder and OpenBatchFileEdit with the extension ".SNC").
[[nodiscard]] std::string PrepareBatchSave(const engine::SyncServices& services, SettingsState& settings);
// Writes the building grid to `path` (created or replaced whole). A failure is reported through
// HandleRunError ("Output File Not Accessible:"), empties OpenBatchFileEdit and leaves an
// existing file as it was.
bool SaveBatchFile(engine::SyncContext& context, SettingsState& settings, const std::string& path);

}  // namespace halvoren::settings
