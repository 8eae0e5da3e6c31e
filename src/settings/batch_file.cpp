/*
 * Turns batch grids into file text and back, and carries out the commands that open, edit, clear
 * and save batch files. Loading picks the active or the building grid by sender, clears it, then
 * fills it line by line; saving takes the building grid alone. Cells are escaped before they are
 * joined with tabs, so parsing can split at raw tabs first and unescape afterwards. The file names
 * kept in the settings change along with the grids, and several commands depend on the order of
 * those changes.
 */
#include "settings/batch_file.h"

#include "engine/context.h"
#include "engine/option_entries.h"
#include "engine/stop_and_errors.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/file_text.h"

namespace halvoren::settings {

using engine::Option;
using engine::SetOption;
using engine::SyncContext;

std::string FormatBatchLine(const BatchRow& row) {
  std::string line;
  for (const std::string& cell : row) {
    line += EscapeStoredText(cell);
    line += '\t';
  }
  return line;
}

// The closing tab is what completes a cell: "a", tab, "b" yields just "a", which is why
// FormatBatchLine puts a tab after the last cell too.
BatchRow ParseBatchLine(std::string_view line) {
  BatchRow row;
  for (std::string& cell : row) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    cell = UnescapeStoredText(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  return row;
}

bool BatchRowIsSaved(const BatchRow& row) {
  return row[kColSource].find('/') != std::string::npos || row[kColTarget].find('/') != std::string::npos;
}

// The description line is written even when empty, since LoadBatchFile takes the first line as the
// description. Skipped rows leave no blank line, so later rows come back higher up.
std::string BatchFileText(const std::string& description, const BatchGrid& grid) {
  std::vector<std::string> lines{EscapeStoredText(description)};
  for (int row = 1; row <= grid.DataRows(); ++row) {
    const BatchRow& cells = grid.Rows[static_cast<std::size_t>(row)];
    if (BatchRowIsSaved(cells)) lines.push_back(FormatBatchLine(cells));
  }
  return JoinLines(lines);
}

void LoadBatchFile(SyncContext& context, SettingsState& settings, BatchSender sender, const std::string& path) {
  BatchState& batch = settings.Batch;
  const bool active = LoadsActiveGrid(sender);
  if (active) batch.EditEnabled = true;
  // Tested before the clearing, so a missing file leaves the grid as it was.
  if (!FileExists(context.Fs, path)) return;

  ClearBatchGrid(context, settings, sender);
  auto text = ReadFileText(context.Fs, path);
  if (!text) {
    engine::HandleRunError(context, engine::MessageLabel("Batch File Not Accessible:") + path, text.Error);
    batch.OpenBatchFileEdit.clear();
    return;
  }
  const std::vector<std::string> lines = SplitLines(text.Value);
  const std::string description = lines.empty() ? std::string() : UnescapeStoredText(lines.front());
  if (active) {
    batch.CurrentBatchFile = description;
    settings.BatchFileLoadText = platform::LastPathPart(path);
  } else {
    batch.DescriptionEdit = description;
    batch.OpenBatchFileEdit = platform::LastPathPart(path);
  }

  BatchGrid& grid = active ? batch.Active : batch.Build;
  for (std::size_t index = 1; index < lines.size(); ++index) {
    const int row = static_cast<int>(index);
    while (grid.DataRows() < row) grid.Rows.emplace_back();
    grid.Rows[index] = ParseBatchLine(lines[index]);
    // Keeps an empty row below the last loaded one.
    if (row == grid.DataRows()) grid.Rows.emplace_back();
  }

  grid.Selected = 1;
  // ClearBatchGrid switched RunBatchListEnabled off; for BuildOpen, or after a read error, it
  // stays off.
  if (sender != BatchSender::BuildOpen) {
    batch.RunBatchListEnabled = true;
    SetRunBatchList(context, settings, true);
  }
  // Replaces the bare file name in BatchFileLoadText with the remembered path, which EditBatch
  // later opens.
  if (active) RememberBatchFile(settings, path);
}

void RunBatchFile(SyncContext& context, SettingsState& settings, BatchSender sender, const std::string& path) {
  // Named so that it lasts until the function returns and covers the whole load, error reports
  // included.
  const engine::SilentMessages silent(context);
  LoadBatchFile(context, settings, sender, path);
}

bool OpenBatchFileCommand(SyncContext& context, SettingsState& settings, BatchSender sender, const std::string& path) {
  if (path.empty()) return false;
  // File names are compared without folder or case. For Edit this empties the building grid even
  // if the file has since gone and the load does nothing.
  if ((sender == BatchSender::BatchFileLoadList || sender == BatchSender::Edit) &&
      platform::EqualsNoCase(settings.Batch.OpenBatchFileEdit, platform::LastPathPart(path))) {
    ClearBatchGrid(context, settings, BatchSender::New);
  }
  RunBatchFile(context, settings, sender, path);
  settings.Batch.UpdateEnabled = false;
  // Says that a path was given, not that the load succeeded.
  return true;
}

void EditBatch(SyncContext& context, SettingsState& settings) {
  if (settings.BatchFileLoadText.empty()) return;
  settings.ShowTopMenu = 2;
  (void)OpenBatchFileCommand(context, settings, BatchSender::Edit, settings.BatchFileLoadText);
  // Has to follow the load: clearing the active list empties BatchFileLoadText, which the call
  // above uses as its path by reference.
  ClearBatchGrid(context, settings, BatchSender::Clear);
  settings.Batch.EditEnabled = false;
  settings.Batch.Display.BatchListHoldsRowOptions = false;
  // Going through false makes this a real change of the option instead of setting the value it
  // already has.
  if (context.Options.ReplicateFolders) {
    SetOption(context, Option::ReplicateFolders, false);
    SetOption(context, Option::ReplicateFolders, true);
  }
}

void ClearCurrentBatch(SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                       const std::string& defaultConfigFile) {
  ClearBatchGrid(context, settings, BatchSender::Clear);
  ReadConfigFile(context, settings, fs, defaultConfigFile, false, defaultConfigFile);
}

// Changes OpenBatchFileEdit before any dialog is answered. The folder and the name are joined
// without a separator.
std::string PrepareBatchSave(const engine::SyncServices& services, SettingsState& settings) {
  BatchState& batch = settings.Batch;
  batch.Build.Rows.emplace_back();
  batch.Build.Selected = 1;
  if (batch.OpenBatchFileEdit.empty()) batch.OpenBatchFileEdit = kDefaultBatchFileName;
  batch.OpenBatchFileEdit = ChangeFileExt(batch.OpenBatchFileEdit, ".SNC");
  return services.ProgramFolder + batch.OpenBatchFileEdit;
}

bool SaveBatchFile(SyncContext& context, SettingsState& settings, const std::string& path) {
  BatchState& batch = settings.Batch;
  // A row's archive password makes the file a secret.
  bool secret = false;
  for (int row = 1; row <= batch.Build.DataRows(); ++row) {
    const BatchRow& cells = batch.Build.Rows[static_cast<std::size_t>(row)];
    // A password in a row that is not saved does not count, because it never reaches the file.
    if (BatchRowIsSaved(cells) && !cells[kColPassword].empty()) secret = true;
  }
  platform::IoStatus written =
      WriteFileAtomically(context.Fs, path, BatchFileText(batch.DescriptionEdit, batch.Build), secret);
  if (!written) {
    engine::HandleRunError(context, engine::MessageLabel("Output File Not Accessible:") + path, written.Error);
    batch.OpenBatchFileEdit.clear();
    return false;
  }
  // Records the name actually written, which OpenBatchFileCommand compares with when a file is
  // opened.
  batch.OpenBatchFileEdit = platform::LastPathPart(path);
  return true;
}

}  // namespace halvoren::settings
