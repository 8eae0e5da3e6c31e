/*
 * Builds the empty grid that both batch lists start from, guards access to its cells by row and
 * column, and passes the administrative password checks to the automation layer with the passwords
 * held in SettingsState.
 */
#include "settings/settings_state.h"

#include "automation/admin_password.h"
#include "platform/text.h"

namespace halvoren::settings {

std::vector<BatchRow> ClearedBatchRows() {
  std::vector<BatchRow> rows(kClearedBatchRows + 1);
  rows[0][kColSource] = "Source Folder";
  rows[0][kColTarget] = "Target Folder";
  for (int row = 1; row <= kClearedBatchRows; ++row) rows[static_cast<std::size_t>(row)][kColRowNumber] = std::to_string(row);
  return rows;
}

// The heading, row 0, can be read too. The static empty string lets a position outside the grid
// return a reference that stays valid.
const std::string& BatchGrid::Cell(int row, int column) const {
  static const std::string empty;
  if (row < 0 || row > DataRows() || column < 0 || column >= kBatchColumnCount) return empty;
  return Rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// ValidRow starts at 1, so the heading cannot be overwritten; a position outside the data rows
// changes nothing.
void BatchGrid::SetCell(int row, int column, std::string text) {
  if (!ValidRow(row) || column < 0 || column >= kBatchColumnCount) return;
  Rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
}

bool BatchGrid::IsBatchItem(int row) const {
  return ValidRow(row) && !Cell(row, kColSource).empty() && !Cell(row, kColTarget).empty();
}

bool AdminPasswordAccepts(const SettingsState& settings, const std::string& typed) {
  return automation::AdminPasswordAccepted(settings.AdminPassword, settings.MasterPassword, typed);
}

bool AdminOldPasswordAccepted(const SettingsState& settings, const std::string& old) {
  return automation::OldPasswordAccepted(settings.AdminPassword, settings.MasterPassword, old);
}

}  // namespace halvoren::settings
