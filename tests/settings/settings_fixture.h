// A context with a scripted host over a fault-injecting wrapper of the real file system, a
// program folder of its own, and the settings state connected to the context's hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "support/scripted_host.h"
#include "support/fault_file_system.h"
#include "platform/posix_file_system.h"
#include "settings/batch_run.h"
#include "settings/control_states.h"
#include "settings/settings_state.h"
#include "support/fixed_clock.h"
#include "support/temp_tree.h"

namespace halvoren::testing {

// Counts the refreshes of the file panels.
struct SettingsFixture : engine::PanelRefresher {
  SettingsFixture();
  void RefreshFileListings() override { ++Refreshes; }

  TempTree Tree;  // folders to synchronise
  TempTree Home;  // the program folder
  ScopedEnv HomeEnv{"HALVOREN_HOME", Home.Root()};
  platform::PosixFileSystem Disk;
  platform::FaultFileSystem Faults{Disk};
  engine::ScriptedHost Host;
  // Starts at the real now and stands still; a test sets Wall for a date of its own.
  FixedClock Time{CurrentSeconds()};
  std::unique_ptr<engine::SyncContext> Context;
  settings::SettingsState Settings;
  std::unique_ptr<settings::SettingsBatchSource> BatchSource;
  int Refreshes = 0;

  engine::SyncContext& Ctx() { return *Context; }
  [[nodiscard]] std::string DefaultConfig() const;
  // The texts of the message boxes shown so far.
  [[nodiscard]] std::vector<std::string> BoxTexts() const;
  // A file of the program folder, written as it stands.
  void WriteHomeFile(const std::string& name, const std::string& text) { Home.AddFile(name, text); }
  // A complete row of the active grid for two existing folders (with a trailing '/').
  void FillActiveRow(int row, const std::string& source, const std::string& target);
  // The window's controls as the enabling rule opens them for the data as it is now.
  [[nodiscard]] settings::ControlStates ControlsNow(bool locked = false) {
    return settings::EnablingOf(settings::EnablingInputsOf(Ctx(), Settings, locked, false));
  }
};

// A second program run on the same program folder: a fresh context and settings state.
struct SecondRun {
  explicit SecondRun(SettingsFixture& first);
  engine::ScriptedHost Host;
  std::unique_ptr<engine::SyncContext> Context;
  settings::SettingsState Settings;
  std::unique_ptr<settings::SettingsBatchSource> BatchSource;
  engine::SyncContext& Ctx() { return *Context; }
};

// A printable password of one to three characters whose scrambled form holds `byte`, found by
// trying them all.
[[nodiscard]] std::string PasswordScramblingTo(char byte);

}  // namespace halvoren::testing
