#include "program/program.h"

#include <utility>

#include "settings/batch_file.h"
#include "settings/config_file.h"

namespace halvoren::program {

Program::Program(engine::Host& host, std::string programFolder)
    : programFolder_(std::move(programFolder)),
      defaultConfig_(settings::DefaultConfigFilePath(programFolder_)),
      Context(Fs, host, programFolder_, Clock),
      Zip(Context, Settings.PassWordName, Settings.CompressedExt),
      Automation(Context, Clock, programFolder_),
      batchSource_(Context, Settings),
      archiveSide_(Context, Zip),
      batchRegistration_(Context.Batch, batchSource_),
      archiveRegistration_(Context.Archive, archiveSide_),
      stopRegistration_(Context, Automation) {
  Automation.LoadConfigFile = [this](const std::string& path) {
    (void)settings::LoadSwitchSettings(Context, Settings, Fs, path, defaultConfig_);
  };
}

void Program::LoadStartupSettings() { settings::LoadStartupSettings(Context, Settings, Fs, defaultConfig_); }

engine::RunOutcome Program::Synchronize(engine::Originator originator) {
  return engine::SyncButtonClick(Context, originator);
}

automation::StartServices Program::SharedServices() {
  automation::StartServices services;
  services.ReadProConfig = [this] { settings::ReadProConfig(Context, Settings, Fs, defaultConfig_, defaultConfig_); };
  services.LoadBatchFile = [this](const std::string& path) {
    settings::RunBatchFile(Context, Settings, settings::BatchSender::PaneOpen, path);
    (void)settings::InitiateBatchItem(Context, Settings, 1);
  };
  return services;
}

}  // namespace halvoren::program
