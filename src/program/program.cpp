/*
 * Joins the parts of the program into one object and passes the start commands on to the settings
 * and engine layers. The constructor links the parts by reference and by two callbacks. Loading
 * the startup settings, a batch file or a switch configuration is followed by ListDialUpEntries,
 * which refreshes the connection list only when something dials.
 */
#include "program/program.h"

#include "engine/listing_read_ahead.h"

#include <utility>

#include "settings/batch_file.h"
#include "settings/config_file.h"

namespace halvoren::program {

// The parameter is moved from first, so the later initialisers read programFolder_ instead.
Program::Program(engine::Host& host, std::string programFolder)
    : programFolder_(std::move(programFolder)),
      defaultConfig_(settings::DefaultConfigFilePath(programFolder_)),
      Context(Fs, host, programFolder_, SourcePanel, TargetPanel, Clock),
      Zip(Context, Settings.PassWordName, Settings.CompressedExt),
      Automation(Context, Clock, programFolder_),
      DialUp(Context, Settings, DialUpService, Shares),
      batchSource_(Context, Settings),
      archiveSide_(Context, Zip),
      batchRegistration_(Context.Batch, batchSource_),
      archiveRegistration_(Context.Archive, archiveSide_),
      stopRegistration_(Context, Automation) {
  // This callback and the tick action below capture this, so the object has to stay at its
  // address.
  Settings.OpenFolderWithDialUp = [this](engine::SyncContext&, const std::string& folder, bool targetPanel) {
    return DialUp.OpenFolderWithDialUp(folder, targetPanel);
  };
  // The connection watch follows the queue runner on every tick.
  Automation.Timers.SetAction(automation::TimerId::Tick, [this] {
    automation::HalfSecondTick(Automation);
    DialUp.ConnectionWatch();
  });
  Context.State.ReadAheadThreads = engine::DefaultReadAheadThreads();
  Context.State.CopiesInFlight = engine::DefaultCopiesInFlight();
}

namespace {

// Whether the settings or a row of the active batch list dial.
bool AnyDialUp(const settings::SettingsState& settings) {
  if (settings.UseRAS) return true;
  const settings::BatchGrid& grid = settings.Batch.Active;
  // Rows count from 1, and only the exact text "-1" means that a row dials.
  for (int row = 1; row <= grid.DataRows(); ++row) {
    if (grid.Cell(row, settings::kColUseRas) == "-1") return true;
  }
  return false;
}

}  // namespace

void Program::ListDialUpEntries() {
  if (!AnyDialUp(Settings)) return;
  // The stored entry is a position in the list of connections, which only NetworkManager knows.
  const int stored = Settings.PhoneBookEntry;
  // Taken before RefreshProfiles, like the position, so that the test below sees the values as
  // loaded whatever the refresh does to them.
  const bool unknown = Settings.DialUpEntryName.empty();
  DialUp.RefreshProfiles();
  const auto& entries = Settings.PhoneBookEntries;
  // Positions count from 0: with three entries a stored 2 picks the last one, while 3 or -1 picks
  // none.
  if (unknown && stored >= 0 && stored < static_cast<int>(entries.size())) {
    Settings.PhoneBookEntry = stored;
    Settings.DialUpEntryName = entries[static_cast<std::size_t>(stored)];
  }
}

void Program::LoadStartupSettings() {
  settings::LoadStartupSettings(Context, Settings, Fs, defaultConfig_);
  ListDialUpEntries();
}

engine::RunOutcome Program::Synchronize(engine::Originator originator) {
  return engine::SyncButtonClick(Context, originator);
}

void Program::ReadProConfig() { settings::ReadProConfig(Context, Settings, Fs, defaultConfig_, defaultConfig_); }

void Program::LoadBatchFile(const std::string& path) {
  // Comes first because the steps after it work on the loaded rows.
  settings::RunBatchFile(Context, Settings, settings::BatchSender::PaneOpen, path);
  // Rows name their connection; the names are found among NetworkManager's profiles.
  ListDialUpEntries();
  (void)settings::InitiateBatchItem(Context, Settings, 1);
}

void Program::LoadSwitchConfig(const std::string& path) {
  (void)settings::LoadSwitchSettings(Context, Settings, Fs, path, defaultConfig_);
  // The loaded file may bring other dial-up settings, so the names are looked up again.
  ListDialUpEntries();
}

}  // namespace halvoren::program
