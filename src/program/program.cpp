#include "program/program.h"

#include "engine/listing_read_ahead.h"

#include <utility>

#include "settings/batch_file.h"
#include "settings/config_file.h"

namespace halvoren::program {

Program::Program(engine::Host& host, std::string programFolder)
    : programFolder_(std::move(programFolder)),
      defaultConfig_(settings::DefaultConfigFilePath(programFolder_)),
      Context(Fs, host, programFolder_, SourcePanel, TargetPanel, Clock),
      Zip(Context, Settings.PassWordName, Settings.CompressedExt),
      Automation(Context, Clock, programFolder_),
      batchSource_(Context, Settings),
      archiveSide_(Context, Zip),
      batchRegistration_(Context.Batch, batchSource_),
      archiveRegistration_(Context.Archive, archiveSide_),
      stopRegistration_(Context, Automation) {
  Context.State.ReadAheadThreads = engine::DefaultReadAheadThreads();
  Context.State.CopiesInFlight = engine::DefaultReadAheadThreads();
}

void Program::LoadStartupSettings() { settings::LoadStartupSettings(Context, Settings, Fs, defaultConfig_); }

engine::RunOutcome Program::Synchronize(engine::Originator originator) {
  return engine::SyncButtonClick(Context, originator);
}

void Program::ReadProConfig() { settings::ReadProConfig(Context, Settings, Fs, defaultConfig_, defaultConfig_); }

void Program::LoadBatchFile(const std::string& path) {
  settings::RunBatchFile(Context, Settings, settings::BatchSender::PaneOpen, path);
  (void)settings::InitiateBatchItem(Context, Settings, 1);
}

void Program::LoadSwitchConfig(const std::string& path) {
  (void)settings::LoadSwitchSettings(Context, Settings, Fs, path, defaultConfig_);
}

}  // namespace halvoren::program
