/*
 * Wires up the contexts that the settings tests run on and adds helpers for filling batch rows and
 * finding passwords with awkward scrambled bytes. Each context must exist before its batch source,
 * which is built from it and then hooked back in as a raw pointer.
 */
#include "settings_fixture.h"

#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/password.h"

namespace halvoren::testing {

SettingsFixture::SettingsFixture() {
  Context = std::make_unique<engine::SyncContext>(Faults, Host, Home.Root(), Time);
  Tree.AddFolder("src");
  Tree.AddFolder("dst");
  Context->SourcePanel.Folder = Tree.Path("src");
  Context->TargetPanel.Folder = Tree.Path("dst");
  Context->Pump.Interval = {};
  // This is a raw pointer to the fixture, so the fixture must stay at its address.
  Context->Panels = this;
  BatchSource = std::make_unique<settings::SettingsBatchSource>(*Context, Settings);
  Context->Batch = BatchSource.get();
}

std::string SettingsFixture::DefaultConfig() const { return settings::DefaultConfigFilePath(Home.Root()); }

std::vector<std::string> SettingsFixture::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : Host.Boxes) texts.push_back(box.Text);
  return texts;
}

void SettingsFixture::FillActiveRow(int row, const std::string& source, const std::string& target) {
  // Filling row 3 of an empty grid also adds rows 1 and 2.
  settings::BatchGrid& grid = Settings.Batch.Active;
  while (grid.DataRows() < row) grid.Rows.emplace_back();
  grid.SetCell(row, settings::kColRowNumber, std::to_string(row));
  grid.SetCell(row, settings::kColSource, source);
  grid.SetCell(row, settings::kColDirection, ">");
  grid.SetCell(row, settings::kColTarget, target);
  grid.SetCell(row, settings::kColAttributes, "39");
  grid.SetCell(row, settings::kColDateMode, "3");
}

// Shares the first run's files and clock but has its own host and settings, so changes held only
// in the first run's settings are not seen here.
SecondRun::SecondRun(SettingsFixture& first) {
  Context = std::make_unique<engine::SyncContext>(first.Faults, Host, first.Home.Root(), first.Time);
  Context->SourcePanel.Folder = first.Context->SourcePanel.Folder;
  Context->TargetPanel.Folder = first.Context->TargetPanel.Folder;
  Context->Pump.Interval = {};
  BatchSource = std::make_unique<settings::SettingsBatchSource>(*Context, Settings);
  Context->Batch = BatchSource.get();
}

std::string PasswordScramblingTo(char byte) {
  std::string candidate;
  for (std::size_t length = 1; length <= 3; ++length) {
    candidate.assign(length, '!');
    // Counts through the 94 characters from ! to ~, first position fastest: after "~!" that
    // position returns to ! and the second one goes up. When all are ~, the carry runs past the
    // end and the next length starts.
    for (;;) {
      if (settings::ScramblePassword(candidate).find(byte) != std::string::npos) return candidate;
      std::size_t i = 0;
      while (i < length && candidate[i] == '~') candidate[i++] = '!';
      if (i == length) break;
      ++candidate[i];
    }
  }
  return {};
}

}  // namespace halvoren::testing
