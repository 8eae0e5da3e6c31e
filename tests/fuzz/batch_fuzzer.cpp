// Batch files as the program meets them: loaded into the "Run Batch Lists" grid and each row
// made current (its folders looked up, its option cells applied), and loaded into the building
// grid and saved again. A saved file must load back to the rows it was written from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/context.h"
#include "support/scripted_host.h"
#include "fuzz_home.h"
#include "confined_file_system.h"
#include "settings/batch_file.h"
#include "settings/batch_grid.h"
#include "settings/batch_run.h"
#include "settings/file_text.h"
#include "settings/settings_state.h"

namespace {

using halvoren::fuzz::Expect;
using halvoren::fuzz::FuzzHome;
namespace settings = halvoren::settings;

// Rows made current per input; enough for every cell kind, few enough to stay fast.
constexpr int kRowsApplied = 8;

struct Program {
  explicit Program(const std::string& home) : Context(Disk, Host, home) {
    Context.Batch = &Batch;
  }
  halvoren::fuzz::ConfinedFileSystem Disk{FuzzHome::Get().Root()};
  halvoren::engine::ScriptedHost Host;
  halvoren::engine::SyncContext Context;
  settings::SettingsState Settings;
  settings::SettingsBatchSource Batch{Context, Settings};
};

std::vector<settings::BatchRow> SavedRows(const settings::BatchGrid& grid) {
  std::vector<settings::BatchRow> rows;
  for (int row = 1; row <= grid.DataRows(); ++row) {
    const settings::BatchRow& cells = grid.Rows[static_cast<std::size_t>(row)];
    if (settings::BatchRowIsSaved(cells)) rows.push_back(cells);
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzHome& home = FuzzHome::Get();
  halvoren::fuzz::ClearAfterInput clear;
  home.Write("NIGHT.SNC", data, size);
  const std::string path = home.Path("NIGHT.SNC");
  // Folders a row may name, so that rows whose folders exist are applied to the end.
  halvoren::fuzz::ConfinedFileSystem disk(home.Root());
  (void)disk.CreateFolder(home.Path("src"));
  (void)disk.CreateFolder(home.Path("dst"));

  // As an unattended start with a batch file: loaded, then the rows made current one by one.
  {
    Program program(home.Root());
    settings::RunBatchFile(program.Context, program.Settings, settings::BatchSender::PaneOpen, path);
    const int rows = program.Settings.Batch.Active.DataRows();
    for (int row = 1; row <= rows && row <= kRowsApplied; ++row) {
      (void)settings::InitiateBatchItem(program.Context, program.Settings, row);
    }
    Expect(program.Settings.Batch.Active.DataRows() == rows, "making rows current changed the row count");
  }

  // The building page: opened, saved under another name, opened again.
  Program program(home.Root());
  (void)settings::OpenBatchFileCommand(program.Context, program.Settings, settings::BatchSender::BuildOpen, path);
  const std::vector<settings::BatchRow> before = SavedRows(program.Settings.Batch.Build);
  const std::string description = program.Settings.Batch.DescriptionEdit;
  for (const settings::BatchRow& row : before) {
    Expect(settings::ParseBatchLine(settings::FormatBatchLine(row)) == row, "a row does not survive its own line");
  }
  const std::string copy = home.Path("COPY.SNC");
  if (!settings::SaveBatchFile(program.Context, program.Settings, copy)) return 0;

  Program reopened(home.Root());
  (void)settings::OpenBatchFileCommand(reopened.Context, reopened.Settings, settings::BatchSender::BuildOpen, copy);
  Expect(reopened.Settings.Batch.DescriptionEdit == description, "the description changed on saving");
  Expect(SavedRows(reopened.Settings.Batch.Build) == before, "the saved rows load back differently");
  return 0;
}
