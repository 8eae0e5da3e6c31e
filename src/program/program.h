// The pieces of Halvoren32 wired together once, for every start: the console start of an
// unattended run and the window's start use the same Program, each with its own host.
#pragma once

#include <string>

#include "automation/auto_start.h"
#include "automation/automation_context.h"
#include "automation/scheduler.h"
#include "compression/zip_archive_side.h"
#include "compression/compressed_sync.h"
#include "connections/dial_up.h"
#include "connections/service_module.h"
#include "engine/context.h"
#include "engine/host.h"
#include "engine/originator.h"
#include "engine/run_driver.h"
#include "platform/clock.h"
#include "platform/posix_file_system.h"
#include "settings/batch_run.h"
#include "settings/settings_state.h"

namespace halvoren::program {

class Program {
 public:
  // `host` shows the program and must outlive it; `programFolder` ends with '/'. The parts are
  // connected to each other; no file is read until LoadStartupSettings.
  Program(engine::Host& host, std::string programFolder);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Reads the default configuration of the program folder (never saved by an unattended run).
  void LoadStartupSettings();
  // The Synchronize command (the pre-sync report with Originator::PreReportButton).
  engine::RunOutcome Synchronize(engine::Originator originator);
  // The parts of the automatic start that every front end shares: the "Pro Options" of the
  // default configuration, the loading of a batch file whose first row is made current, and a
  // "-C" configuration file loaded quietly when it carries a compile date.
  void ReadProConfig();
  void LoadBatchFile(const std::string& path);
  void LoadSwitchConfig(const std::string& path);

  [[nodiscard]] const std::string& ProgramFolder() const { return programFolder_; }
  [[nodiscard]] const std::string& DefaultConfig() const { return defaultConfig_; }

 private:
  // With dial-up in use, the connection list from NetworkManager, so that a stored entry and
  // the rows' entries name their profiles.
  void ListDialUpEntries();

  std::string programFolder_;
  std::string defaultConfig_;

 public:
  // Declared in the order they depend on each other; destroyed the other way round.
  platform::PosixFileSystem Fs;
  platform::SystemClock Clock;
  // The two file panels: the window shows them, the console and the unattended runs only start
  // runs from them.
  engine::PanelState SourcePanel;
  engine::PanelState TargetPanel;
  engine::SyncContext Context;
  settings::SettingsState Settings;
  // The archive layer reads the password and the extension from the settings at every operation.
  compression::ZipComponent Zip;
  automation::AutomationContext Automation;
  // Dial-up through NetworkManager and the shares behind it through GIO; the batch run opens its
  // folders through DialUp, and the half-second tick watches its connection.
  connections::OnDemandDialUpService DialUpService;
  connections::OnDemandShareService Shares;
  connections::DialUp DialUp;

 private:
  settings::SettingsBatchSource batchSource_;
  compression::ZipArchiveSide archiveSide_;
  engine::Registration<engine::BatchSource> batchRegistration_;
  engine::Registration<engine::ArchiveSide> archiveRegistration_;
  engine::StopRegistration stopRegistration_;
};

}  // namespace halvoren::program
