/*
 * Converts between the text cells of a batch row and the program's options, and edits the rows of
 * the building grid. UpdateBatchRow writes the current options into the selected row, and
 * ApplyBatchRow puts a row's cells back into the options, so both must agree on columns and
 * formats. The active grid is applied through ApplyActiveBatchRow, which returns to a captured
 * base before each further row. The building grid works on its selected row, so the selection has
 * to be right before a row is written. UpdateEnabled and DeleteEnabled follow these steps.
 */
#include "settings/batch_grid.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "engine/context.h"
#include "engine/option_entries.h"
#include "engine/scoped_value.h"
#include "platform/text.h"
#include "settings/batch_run.h"
#include "settings/file_text.h"
#include "settings/option_keys.h"

namespace halvoren::settings {

using engine::Option;
using engine::SetOption;
using engine::SyncContext;

namespace {

// Does not check the row; callers test ValidRow or stay within DataRows first.
BatchRow& RowAt(BatchGrid& grid, int row) { return grid.Rows[static_cast<std::size_t>(row)]; }

void AddGridRow(BatchGrid& grid) { grid.Rows.emplace_back(); }

// Looks at every cell but the first, the same range that CopySettingsCells and EmptySettingsCells
// work on.
bool SettingsCellsEmpty(const BatchRow& row) {
  return std::all_of(row.begin() + 1, row.end(), [](const std::string& cell) { return cell.empty(); });
}

// The first cell stays with its position, so rows can shift without taking it along.
void CopySettingsCells(BatchRow& to, const BatchRow& from) { std::copy(from.begin() + 1, from.end(), to.begin() + 1); }

void EmptySettingsCells(BatchRow& row) {
  std::for_each(row.begin() + 1, row.end(), [](std::string& cell) { cell.clear(); });
}

// Gives 0 when no row has a source, so that adding 1 leads AddBatchRow to row 1.
int LastRowWithSource(const BatchGrid& grid) {
  for (int row = grid.DataRows(); row >= 1; --row) {
    if (!grid.Cell(row, kColSource).empty()) return row;
  }
  return 0;
}

// Leaves `value` alone on failure. A number that parses but does not fit an int, such as
// "3000000000", counts as a failure.
bool CellNumber(const std::string& cell, int& value) {
  long long parsed = 0;
  if (!ParseWholeNumber(cell, parsed) || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

// An index outside the list, such as -1, gives an empty text, which ApplyRowCells takes as "no
// entry stored".
std::string PhoneBookEntryText(const SettingsState& settings) {
  const int index = settings.PhoneBookEntry;
  if (index < 0 || index >= static_cast<int>(settings.PhoneBookEntries.size())) return {};
  return settings.PhoneBookEntries[static_cast<std::size_t>(index)];
}

// Sets the options in a fixed order and stops at the first number cell it cannot read; what was
// set before that stays. An option added here also needs a place in RestoreRowBase, or it would
// carry over to the next active row.
void ApplyRowCells(SyncContext& context, SettingsState& settings, BatchGrid& grid, int row) {
  auto cell = [&](int column) -> const std::string& { return grid.Cell(row, column); };
  auto yes = [&](int column) { return BatchYes(cell(column)); };

  int mask = 0;
  // Checked before anything is set, so a row without a readable mask changes nothing.
  if (!CellNumber(cell(kColAttributes), mask)) return;
  for (const OptionFlagKey& key : kAttributeKeys) SetOption(context, key.Id, (mask & key.AttributeBit) != 0);

  // The mode cell decides which date cells are read; any text other than "1", "2" or "3" leaves
  // the date options as they are.
  const std::string& mode = cell(kColDateMode);
  if (mode == "1") {
    SetOption(context, Option::UseDatesFromTo, true);
    SetOption(context, Option::UseDateFrom, cell(kColDateFrom));
    SetOption(context, Option::UseDateTo, cell(kColDateTo));
  } else if (mode == "2") {
    SetOption(context, Option::UseDatesNoDays, true);
    SetOption(context, Option::PastDaysCount, cell(kColPastDays));
  } else if (mode == "3") {
    SetOption(context, Option::UseDatesAll, true);
  }

  SetOption(context, Option::IncludeString, cell(kColInclude));
  SetOption(context, Option::ExcludeString, cell(kColExclude));
  SetOption(context, Option::MaxFileSize, cell(kColMaxFileSize));
  SetOption(context, Option::MinFileSize, cell(kColMinFileSize));

  context.LogOptions.LogFileName = LogNameInProgramFolder(cell(kColLogFileName), "Halvoren.Log");

  settings.UseRAS = yes(kColUseRas);
  settings.DialUpControlsEnabled = settings.UseRAS;
  // An empty or unknown entry keeps the present choice, so index and name change together or not
  // at all.
  if (const std::string& entry = cell(kColPhoneBookEntry); !entry.empty()) {
    auto found = std::find(settings.PhoneBookEntries.begin(), settings.PhoneBookEntries.end(), entry);
    if (found != settings.PhoneBookEntries.end()) {
      settings.PhoneBookEntry = static_cast<int>(found - settings.PhoneBookEntries.begin());
      settings.DialUpEntryName = entry;
    }
  }

  // This flag has two columns. The copy options below are set while the first value is in force,
  // then kColLogOverwrite gives the final one; UpdateBatchRow writes the same value to both.
  context.LogOptions.ReportLogOverwrite = yes(kColLogOverwriteCopy);
  for (const OptionFlagKey& key : kCopyKeys) SetOption(context, key.Id, yes(key.BatchColumn));
  context.LogOptions.UseLogFileCheck = yes(kColUseLogFile);
  context.LogOptions.ReportLogOverwrite = yes(kColLogOverwrite);

  // Raised QuietLevel is the marker that keeps the confirmation notice away; the delay stays.
  SetOption(context, Option::DeleteUnmatched, yes(kColDeleteUnmatched));
  SetOption(context, Option::ReplicateFolders, yes(kColReplicate));
  // The delay goes from the options into the row, not the other way: the cell is overwritten with
  // the value in force.
  grid.SetCell(row, kColDeletionDelay, std::to_string(context.Options.DeletionDelay));

  SetOption(context, Option::UseCompression, yes(kColUseCompression));
  int choice = 0;
  // An empty cell keeps the current choice, whereas one that is no number ends the row here,
  // before the speed and the password.
  if (!cell(kColCompressExpand).empty()) {
    if (!CellNumber(cell(kColCompressExpand), choice)) return;
    SetOption(context, Option::CompressExpand, choice);
  }
  if (!cell(kColCompressionSpeed).empty()) {
    if (!CellNumber(cell(kColCompressionSpeed), choice)) return;
    SetOption(context, Option::CompressionSpeed, choice);
  }
  // An empty cell keeps the previous password, so between active rows RestoreRowBase has to put
  // the original back.
  if (!cell(kColPassword).empty()) settings.PassWordName = UnscramblePassword(cell(kColPassword));
}

// Copies the options whole, plus the log, dial-up and password values that lie outside them. It
// must cover whatever ApplyRowCells can change.
RowBaseOptions CaptureRowBase(const SyncContext& context, const SettingsState& settings) {
  RowBaseOptions base;
  base.Options = context.Options;
  base.LogFileName = context.LogOptions.LogFileName;
  base.UseLogFileCheck = context.LogOptions.UseLogFileCheck;
  base.ReportLogOverwrite = context.LogOptions.ReportLogOverwrite;
  base.UseRAS = settings.UseRAS;
  base.DialUpControlsEnabled = settings.DialUpControlsEnabled;
  base.PhoneBookEntry = settings.PhoneBookEntry;
  base.DialUpEntryName = settings.DialUpEntryName;
  base.PassWordName = settings.PassWordName;
  return base;
}

// Everything ApplyRowCells sets, back to `base`, through the same entries so that the couplings
// between the options run as for a row.
void RestoreRowBase(SyncContext& context, SettingsState& settings, const RowBaseOptions& base) {
  const engine::SyncOptions& o = base.Options;
  for (const OptionFlagKey& key : kAttributeKeys) SetOption(context, key.Id, engine::BoolOption(o, key.Id));
  SetOption(context, Option::PastDaysCount, o.PastDaysCount);
  SetOption(context, Option::UseDateFrom, o.UseDateFrom);
  SetOption(context, Option::UseDateTo, o.UseDateTo);
  // One mode is switched on after its values are set. The modes are tested in the order
  // UpdateBatchRow uses, with UseDatesAll as the fallback.
  SetOption(context,
            o.UseDatesFromTo   ? Option::UseDatesFromTo
            : o.UseDatesNoDays ? Option::UseDatesNoDays
                               : Option::UseDatesAll,
            true);
  SetOption(context, Option::IncludeString, o.IncludeString);
  SetOption(context, Option::ExcludeString, o.ExcludeString);
  SetOption(context, Option::MaxFileSize, o.MaxFileSize);
  SetOption(context, Option::MinFileSize, o.MinFileSize);

  context.LogOptions.LogFileName = base.LogFileName;
  context.LogOptions.UseLogFileCheck = base.UseLogFileCheck;
  context.LogOptions.ReportLogOverwrite = base.ReportLogOverwrite;
  settings.UseRAS = base.UseRAS;
  settings.DialUpControlsEnabled = base.DialUpControlsEnabled;
  settings.PhoneBookEntry = base.PhoneBookEntry;
  settings.DialUpEntryName = base.DialUpEntryName;

  for (const OptionFlagKey& key : kCopyKeys) SetOption(context, key.Id, engine::BoolOption(o, key.Id));
  // Taken off first so that DeleteUnmatched gets its base value without replication in force;
  // replication then gets its own value back.
  SetOption(context, Option::ReplicateFolders, false);
  SetOption(context, Option::DeleteUnmatched, o.DeleteUnmatched);
  SetOption(context, Option::ReplicateFolders, o.ReplicateFolders);
  // Switched on with the deletion; a row that deletes must not leave the listing on either.
  SetOption(context, Option::ListUnMatchedFiles, o.ListUnMatchedFiles);
  SetOption(context, Option::UseReportForm, o.UseReportForm);

  SetOption(context, Option::UseCompression, o.UseCompression);
  SetOption(context, Option::CompressExpand, static_cast<int>(o.CompressExpand));
  SetOption(context, Option::CompressionSpeed, static_cast<int>(o.CompressionSpeed));
  settings.PassWordName = base.PassWordName;
}

}  // namespace

// LoadBatchFile and ClearBatchGrid both choose the grid with this test, so the grid that was
// cleared is the one that gets filled. Every other sender loads the building grid.
bool LoadsActiveGrid(BatchSender sender) {
  return sender == BatchSender::PaneOpen || sender == BatchSender::BatchFileLoadList;
}

// Only "-1" means yes; an empty cell, "0" and even "1" mean no.
bool BatchYes(const std::string& cell) { return cell == "-1"; }

const char* BatchYesNo(bool value) { return value ? "-1" : "0"; }

// Resets one grid and the names shown with it. The other grid is untouched, but
// RunBatchListEnabled goes off in either case.
void ClearBatchGrid(SyncContext& context, SettingsState& settings, BatchSender sender) {
  BatchState& batch = settings.Batch;
  batch.RunBatchListEnabled = false;
  const bool active = sender == BatchSender::Clear || LoadsActiveGrid(sender);
  if (active) {
    settings.BatchFileLoadIndex = -1;
    settings.BatchFileLoadText.clear();
    batch.CurrentBatchFile = "None";
    // With the base gone, the next ApplyActiveBatchRow captures a new one from the options then in
    // force.
    batch.RowBase.reset();
  } else {
    batch.OpenBatchFileEdit = kDefaultBatchFileName;
    batch.DescriptionEdit = kDefaultBatchDescription;
  }
  BatchGrid& grid = active ? batch.Active : batch.Build;
  grid.Rows = ClearedBatchRows();
  grid.Selected = 1;
  context.StatusMsg("Ready");
  // Comes last so that it starts from the cleared rows. The loading senders skip it because
  // LoadBatchFile fills the grid next.
  if (sender == BatchSender::Clear) (void)InitiateBatchItem(context, settings, 1);
}

void NewBatchFile(SyncContext& context, SettingsState& settings) {
  ClearBatchGrid(context, settings, BatchSender::New);
}

// Stores the two panel folders and the current options in a free row and selects it.
void AddBatchRow(SyncContext& context, SettingsState& settings) {
  BatchGrid& grid = settings.Batch.Build;
  // On the last row a further one is added first, so an empty row remains below.
  if (grid.Selected == grid.DataRows()) AddGridRow(grid);
  // A selected row without a source is filled in place; otherwise the row after the last one with
  // a source is used. With sources in rows 1 to 3 and row 2 selected, row 4 is filled.
  const int fill = grid.ValidRow(grid.Selected) && grid.Cell(grid.Selected, kColSource).empty()
                       ? grid.Selected
                       : LastRowWithSource(grid) + 1;
  // The click handler runs for the row still selected, so a selected batch item's settings
  // reach the window before they are copied into the new row.
  BuildGridRowClicked(context, settings);
  while (grid.DataRows() < fill) AddGridRow(grid);
  // Must come before UpdateBatchRow, which writes into the selected row.
  grid.Selected = fill;
  grid.SetCell(fill, kColRowNumber, std::to_string(fill));
  grid.SetCell(fill, kColSource, context.SourcePanel.Folder);
  grid.SetCell(fill, kColTarget, context.TargetPanel.Folder);
  grid.SetCell(fill, kColDirection, ">");
  UpdateBatchRow(context, settings);
  // Set after the click handler, which switches it off when the row was still empty.
  settings.Batch.DeleteEnabled = true;
}

// Leaves row number, folders and direction alone. It fills the attribute cell, without which
// ApplyBatchRow ignores a row.
void UpdateBatchRow(SyncContext& context, SettingsState& settings) {
  BatchState& batch = settings.Batch;
  batch.UpdateEnabled = false;
  BatchGrid& grid = batch.Build;
  const int row = grid.Selected;
  if (!grid.ValidRow(row)) return;
  const engine::SyncOptions& options = context.Options;
  const reporting::LogOptions& log = context.LogOptions;
  auto set = [&](int column, std::string text) { grid.SetCell(row, column, std::move(text)); };

  int mask = 0;
  // The bits of the ticked attributes are added up and ApplyRowCells tests them one by one: with
  // bits 1 and 4 ticked the cell becomes "5". The keys need distinct bits for this to be
  // reversible.
  for (const OptionFlagKey& key : kAttributeKeys) mask += engine::BoolOption(options, key.Id) ? key.AttributeBit : 0;
  set(kColAttributes, std::to_string(mask));
  // Only the cells of the chosen mode are written. Older dates or day counts may remain in the
  // others, but ApplyRowCells does not read them for this mode.
  if (options.UseDatesFromTo) {
    set(kColDateMode, "1");
    set(kColDateFrom, options.UseDateFrom);
    set(kColDateTo, options.UseDateTo);
  } else if (options.UseDatesNoDays) {
    set(kColDateMode, "2");
    set(kColPastDays, options.PastDaysCount);
  } else {
    set(kColDateMode, "3");
  }
  set(kColInclude, options.IncludeString);
  set(kColExclude, options.ExcludeString);
  set(kColMaxFileSize, options.MaxFileSize);
  set(kColMinFileSize, options.MinFileSize);
  set(kColLogFileName, ChangeFileExt(log.LogFileName, ".Log"));
  set(kColUseRas, BatchYesNo(settings.UseRAS));
  set(kColPhoneBookEntry, PhoneBookEntryText(settings));
  set(kColLogOverwriteCopy, BatchYesNo(log.ReportLogOverwrite));
  for (const OptionFlagKey& key : kCopyKeys) set(key.BatchColumn, BatchYesNo(engine::BoolOption(options, key.Id)));
  set(kColUseLogFile, BatchYesNo(log.UseLogFileCheck));
  set(kColLogOverwrite, BatchYesNo(log.ReportLogOverwrite));
  set(kColReplicate, BatchYesNo(options.ReplicateFolders));
  // The delay cell is written only when deletion is on; otherwise it keeps its earlier text.
  if (options.DeleteUnmatched) {
    set(kColDeleteUnmatched, "-1");
    set(kColDeletionDelay, std::to_string(options.DeletionDelay));
  } else {
    set(kColDeleteUnmatched, "0");
  }
  set(kColUseCompression, BatchYesNo(options.UseCompression));
  set(kColCompressExpand, std::to_string(static_cast<int>(options.CompressExpand)));
  set(kColCompressionSpeed, std::to_string(static_cast<int>(options.CompressionSpeed)));
  set(kColPassword, ScramblePassword(settings.PassWordName));
  context.Ui.NotifyChanged(engine::Changed::Options);
}

// Removes the selected row but keeps the grid at kClearedBatchRows rows or more once it has that
// many; below that limit the emptied row stays at the end.
void DeleteBatchRow(SettingsState& settings) {
  BatchState& batch = settings.Batch;
  BatchGrid& grid = batch.Build;
  if (!grid.ValidRow(grid.Selected)) {
    // Without a valid selection, the cells of row 1 are emptied instead.
    if (grid.ValidRow(1)) EmptySettingsCells(RowAt(grid, 1));
  } else {
    DeleteGridRow(grid);
    if (grid.DataRows() <= kClearedBatchRows) {
      // The selection moves up only if nothing moved into its place, so it does not rest on an
      // empty row.
      if (grid.Selected > 1 && SettingsCellsEmpty(RowAt(grid, grid.Selected))) --grid.Selected;
    } else {
      // Drops the row that DeleteGridRow emptied. If 20 rows exceed the limit, 19 remain: a
      // selection on 20 moves to 19, one on 19 stays, one on 5 moves to 4 and one on 1 stays.
      grid.Rows.pop_back();
      if (grid.Selected != grid.DataRows() && grid.Selected != 1) --grid.Selected;
    }
  }
  batch.DeleteEnabled = false;
  batch.UpdateEnabled = false;
}

// Shifts the later rows up by one and empties the last, without changing the number of rows: A, B,
// C with row 1 selected becomes B, C, empty.
void DeleteGridRow(BatchGrid& grid) {
  if (!grid.ValidRow(grid.Selected)) return;
  for (int row = grid.Selected; row < grid.DataRows(); ++row) CopySettingsCells(RowAt(grid, row), RowAt(grid, row + 1));
  EmptySettingsCells(RowAt(grid, grid.DataRows()));
}

// Returns true only if a row was deleted. Unlike DeleteBatchRow it leaves the number of rows and
// the selection unchanged.
bool BuildGridDeleteKey(SyncContext& context, SettingsState& settings) {
  BatchGrid& grid = settings.Batch.Build;
  if (settings.Batch.BuildEditingMode || !grid.ValidRow(grid.Selected)) return false;
  const int answer = context.Ui.ShowMessage("Are you sure you want to delete Row: " + std::to_string(grid.Selected) + "?",
                                            engine::BoxKind::Confirmation, engine::Buttons::YesNo, engine::kMrNo);
  if (answer != engine::kMrYes) return false;
  DeleteGridRow(grid);
  // The row that moved up is shown first, so that writing the window's options back into it
  // keeps its own settings.
  BuildGridRowClicked(context, settings);
  UpdateBatchRow(context, settings);
  return true;
}

// `to` is the row's final position in both directions: in A, B, C, D moving 1 to 3 gives B, C, A,
// D, and moving 4 to 2 gives A, D, B, C.
void MoveBatchRow(SettingsState& settings, int from, int to) {
  BatchGrid& grid = settings.Batch.Build;
  if (!grid.ValidRow(from) || !grid.ValidRow(to) || from == to) return;
  BatchRow moved = RowAt(grid, from);
  grid.Rows.erase(grid.Rows.begin() + from);
  grid.Rows.insert(grid.Rows.begin() + to, std::move(moved));
  // Whole rows moved with their number cells, so the numbers are written again from 1.
  for (int row = 1; row <= grid.DataRows(); ++row) grid.SetCell(row, kColRowNumber, std::to_string(row));
  grid.Selected = to;
  // Looks at the selected row, so the selection is set first.
  MarkBatchRowChanged(settings.Batch);
}

void ToggleDirectionMarker(SettingsState& settings, int row) {
  BatchGrid& grid = settings.Batch.Build;
  if (!grid.ValidRow(row)) return;
  // Anything other than ">" becomes ">", an empty cell included.
  grid.SetCell(row, kColDirection, grid.Cell(row, kColDirection) == ">" ? "<" : ">");
}

void SetBatchFolderCell(SettingsState& settings, int row, int column, const std::string& folder) {
  BatchGrid& grid = settings.Batch.Build;
  if (!grid.ValidRow(row)) return;
  // Any column other than the source means the target, so no other cell can be overwritten here.
  grid.SetCell(row, column == kColSource ? kColSource : kColTarget, folder);
  MarkBatchRowChanged(settings.Batch);
}

// A row with neither folder counts as empty: deletion is switched off and the options stay as they
// are.
void BuildGridRowClicked(SyncContext& context, SettingsState& settings) {
  BatchGrid& grid = settings.Batch.Build;
  const int row = grid.Selected;
  if (!grid.ValidRow(row) || (grid.Cell(row, kColSource).empty() && grid.Cell(row, kColTarget).empty())) {
    settings.Batch.DeleteEnabled = false;
    return;
  }
  settings.Batch.DeleteEnabled = true;
  ShowBuildRowSettings(context, settings);
}

void ShowBuildRowSettings(SyncContext& context, SettingsState& settings) {
  BatchState& batch = settings.Batch;
  BatchGrid& grid = batch.Build;
  context.SetCursor(true);
  context.StatusMsg("Configuring batch settings...");
  try {
    batch.DeleteEnabled = grid.ValidRow(grid.Selected) && !grid.Cell(1, kColSource).empty();
    // Once a stored row is applied, the options match it and there is nothing to update. A row
    // that is not yet a batch item has no settings to show, so the update is offered instead.
    if (grid.IsBatchItem(grid.Selected)) {
      ApplyBatchRow(context, settings, grid, grid.Selected);
      batch.UpdateEnabled = false;
    } else {
      batch.UpdateEnabled = true;
    }
  } catch (const std::exception&) {
    // Showing a row's settings is a convenience; a failure leaves the window as it is.
  }
  // Also reached after a failure, since the handler above ends the exception, so the cursor and
  // status text do not stay in the busy state.
  context.SetCursor(false);
  context.StatusMsg("Ready");
}

// Reselecting the current row does nothing, so pending changes stay pending and no question is
// asked.
void SelectBuildRow(SyncContext& context, SettingsState& settings, int row) {
  BatchState& batch = settings.Batch;
  BatchGrid& grid = batch.Build;
  if (!grid.ValidRow(row) || row == grid.Selected) return;
  batch.BuildEditingMode = false;
  // Asked while the old row is still selected, because UpdateBatchRow writes to the selection. A
  // row without a source is left without asking.
  if (batch.UpdateEnabled && !grid.Cell(grid.Selected, kColSource).empty()) {
    const int answer = context.Ui.ShowMessage(
        "Changes have not been saved for current row.\n\nDo you want to save them now?",
        engine::BoxKind::Confirmation, engine::Buttons::YesNo, engine::kMrYes);
    if (answer == engine::kMrYes) UpdateBatchRow(context, settings);
  }
  // Cleared whatever the answer; the click handler below can switch it on again for the new row.
  batch.UpdateEnabled = false;
  grid.Selected = row;
  BuildGridRowClicked(context, settings);
}

void MarkBatchRowChanged(BatchState& batch) {
  // Rows that are not batch items are left out; ShowBuildRowSettings enables the update for those.
  if (!batch.UpdateEnabled && batch.Build.IsBatchItem(batch.Build.Selected)) batch.UpdateEnabled = true;
}

void ApplyBatchRow(SyncContext& context, SettingsState& settings, BatchGrid& grid, int row) {
  // An empty attribute cell means that no settings were stored in the row, so the options are left
  // alone.
  if (!grid.ValidRow(row) || grid.Cell(row, kColAttributes).empty()) return;
  // Options set by the program mute the handlers' notices.
  engine::ScopedValue<int> quiet(context.QuietLevel, std::max(context.QuietLevel, 1));
  try {
    ApplyRowCells(context, settings, grid, row);
  } catch (const std::exception&) {
    // As with a cell that is no number: what was set stays set.
  }
}

// Gives each active row the same starting point. If row 1 sets a password and row 2 has an empty
// password cell, row 2 gets the original password back and not that of row 1.
void ApplyActiveBatchRow(SyncContext& context, SettingsState& settings, int row) {
  BatchState& batch = settings.Batch;
  if (batch.RowBase) {
    // The larger value wins, so a level that a caller has already raised is not lowered.
    // ApplyBatchRow raises it again for its own part.
    engine::ScopedValue<int> quiet(context.QuietLevel, std::max(context.QuietLevel, 1));
    RestoreRowBase(context, settings, *batch.RowBase);
  } else {
    // Captured once, before the first row changes anything, and kept until the active grid is
    // cleared.
    batch.RowBase = CaptureRowBase(context, settings);
  }
  ApplyBatchRow(context, settings, batch.Active, row);
}

// Works out what applying the row would give for subfolders and for deleting or replicating,
// without changing any option.
RowFolderOptions ActiveRowFolderOptions(const engine::SyncOptions& options, const SettingsState& settings, int row) {
  const BatchGrid& grid = settings.Batch.Active;
  auto yes = [&](int column) { return BatchYes(grid.Cell(row, column)); };
  int mask = 0;
  // The same test with which ApplyRowCells accepts a row, so both agree on whether the row's own
  // cells count.
  if (CellNumber(grid.Cell(row, kColAttributes), mask)) {
    return {yes(kColCreateSubFolder), yes(kColDeleteUnmatched) || yes(kColReplicate)};
  }
  // Once a row has been applied, `options` may hold that row's values; the captured base holds
  // those that a row without settings falls back to.
  const engine::SyncOptions& base = settings.Batch.RowBase ? settings.Batch.RowBase->Options : options;
  return {base.CreateSubFolder, base.DeleteUnmatched || base.ReplicateFolders};
}

// Moves the path to the front of the list. A known path is matched without regard to case and
// keeps its stored spelling.
void RememberBatchFile(SettingsState& settings, const std::string& path) {
  std::vector<std::string>& list = settings.BatchFileLoadList;
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const std::string& entry) { return platform::EqualsNoCase(entry, path); });
  if (found == list.end()) {
    if (list.size() > 10) list.erase(list.begin() + 9);
    list.insert(list.begin(), path);
  } else {
    // Brings the found entry forward and moves those before it down by one: a, b, c, d with c
    // found becomes c, a, b, d.
    std::rotate(list.begin(), found, found + 1);
  }
  settings.BatchFileLoadIndex = 0;
  settings.BatchFileLoadText = list.front();
}

void DeleteRecentBatchEntry(SyncContext& context, SettingsState& settings) {
  std::vector<std::string>& list = settings.BatchFileLoadList;
  const int index = settings.BatchFileLoadIndex;
  // Done before the clearing, which resets the index to -1. An index outside the list removes
  // nothing, but the active grid is still cleared.
  if (index >= 0 && index < static_cast<int>(list.size())) list.erase(list.begin() + index);
  ClearBatchGrid(context, settings, BatchSender::Clear);
}

void FileListClicked(SyncContext& context, SettingsState& settings) { SetRunBatchList(context, settings, false); }

}  // namespace halvoren::settings
