// An automation context over a scripted host, a fake clock and a program folder of its own;
// runs and configuration loads are recorded instead of carried out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/automation_context.h"
#include "engine/context.h"
#include "support/scripted_host.h"
#include "platform/posix_file_system.h"
#include "support/fixed_clock.h"
#include "support/recording_parts.h"
#include "support/temp_tree.h"

namespace halvoren::automation {

using FakeClock = testing::FixedClock;

// The program around the automatic runs, each service a callback a test may replace; a notice
// without OnNotice goes through HandleRunError.
class ScriptedAutomation final : public AutomationServices {
 public:
  std::function<void(const std::string& path)> OnLoadConfigFile = [](const std::string&) {};
  std::function<void()> OnRunSync = [] {};
  std::function<void(const std::string& text)> OnNotice;
  std::function<void(int milliseconds)> OnSleep = [](int) {};

  void LoadConfigFile(const std::string& path) override { OnLoadConfigFile(path); }
  void RunSync(engine::SyncContext&) override { OnRunSync(); }
  bool ShowNotice(const std::string& text) override {
    if (!OnNotice) return false;
    OnNotice(text);
    return true;
  }
  void Sleep(int milliseconds) override { OnSleep(milliseconds); }
};

class AutomationFixture : public ::testing::Test {
 protected:
  AutomationFixture() {
    Sync.Pump.Interval = {};
    Automation.UseServices(Scripted);
    Scripted.OnLoadConfigFile = [this](const std::string& path) { Loaded.push_back(path); };
    Scripted.OnRunSync = [this] { Runs.push_back(Automation.Queue.RunningRow()); };
  }

  // A batch list whose rows hold these sources ("" for a row without one).
  void UseBatch(std::vector<std::string> sources) {
    BatchRows = std::move(sources);
    Batch.Rows.clear();
    for (const std::string& source : BatchRows) Batch.Rows.emplace_back(source, "");
    Sync.Batch = &Batch;
  }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : Host.Boxes) texts.push_back(box.Text);
    return texts;
  }

  testing::TempTree Home;
  platform::PosixFileSystem Disk;
  engine::ScriptedHost Host;
  FakeClock Time;
  engine::SyncContext Sync{Disk, Host, Home.Root()};
  ScriptedAutomation Scripted;
  AutomationContext Automation{Sync, Time, "/opt/hv/"};
  engine::StopRegistration AutomationStops{Sync, Automation};
  // The batch list of UseBatch: rows selected and made current are recorded there.
  testing::RecordingBatch Batch;

  std::vector<std::string> Loaded;
  // The running queued row at each run.
  std::vector<int> Runs;
  std::vector<std::string> BatchRows;
  const std::vector<int>& Selected = Batch.SelectedRows;
};

}  // namespace halvoren::automation
