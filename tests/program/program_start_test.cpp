#include "program/program_start.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "automation/command_line.h"
#include "engine/context.h"
#include "settings/settings_state.h"
#include "support/scripted_host.h"
#include "support/temp_tree.h"

namespace halvoren::program {
namespace {

// A front end that records each step of the start with what the program had done by then: the
// panel's folder when a panel was pointed, the schedule minutes when a "-C" file was loaded.
class RecordingFrontend final : public StartFrontend {
 public:
  explicit RecordingFrontend(bool windowed) : windowed_(windowed) {}

  [[nodiscard]] bool Windowed() const override { return windowed_; }
  [[nodiscard]] engine::Host& Host() override { return host_; }
  void Attach(const StartParts& parts) override {
    parts_ = &parts;
    Trace.push_back("Attach");
  }
  [[nodiscard]] int Run(const std::function<std::optional<int>()>& autoStart) override {
    return autoStart().value_or(kStays);
  }
  void BeforeSummary() override { Trace.push_back("Summary"); }

  [[nodiscard]] automation::CountdownNotice* Countdown() override {
    Trace.push_back("Countdown");
    return nullptr;
  }
  void FolderOpened(bool targetPanel) override {
    const engine::SyncContext& context = parts_->Context;
    Trace.push_back(targetPanel ? "Target " + context.TargetPanel.Folder : "Source " + context.SourcePanel.Folder);
  }
  void ShowMainWindow() override { Trace.push_back("Show"); }
  void PrepareUnattendedWindow() override { Trace.push_back("Prepare"); }
  void ParkInTray() override { Trace.push_back("Tray"); }
  void RestoreWindow() override { Trace.push_back("Restore"); }
  void RefreshPanels(engine::SyncContext&) override { Trace.push_back("Refresh"); }
  void ConfigFileLoaded() override { Trace.push_back("Config " + parts_->Settings.RunSyncEveryMin); }

  // Run's status when the program stays for the user.
  static constexpr int kStays = 99;
  std::vector<std::string> Trace;

 private:
  bool windowed_;
  engine::ScriptedHost host_;
  const StartParts* parts_ = nullptr;
};

struct StepsCase {
  const char* Label;
  std::vector<std::string> Arguments;  // after the source and target folders
  bool Windowed;
  int Status;
  std::vector<std::string> Steps;  // "$S" and "$T" stand for the two folders
};

void PrintTo(const StepsCase& c, std::ostream* out) { *out << c.Label; }

class ProgramStartTest : public ::testing::TestWithParam<StepsCase> {
 protected:
  ProgramStartTest() {
    Tree.AddFile("src/a.txt", "alpha\n");
    Tree.AddFolder("dst");
    Home.AddFile("NIGHT.CFG",
                 "[Misc Options]\r\nCompile Date=April 14, 1997\r\n[Pro Options]\r\nSched Sync Every=15\r\n");
  }

  [[nodiscard]] std::string Source() const { return Tree.Path("src"); }
  [[nodiscard]] std::string Target() const { return Tree.Path("dst"); }

  testing::TempTree Tree;
  testing::TempTree Home;
  testing::ScopedEnv HomeEnv{"HALVOREN_HOME", Home.Root()};
};

// Each step reaches the front end after the program's own part of it, in the order of the start.
TEST_P(ProgramStartTest, FrontEndStepsFollowTheProgramsPart) {
  const StepsCase& c = GetParam();
  std::vector<std::string> arguments = {Source(), Target()};
  arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
  RecordingFrontend frontend(c.Windowed);

  EXPECT_EQ(ProgramStart(automation::CommandLine(arguments), frontend), c.Status);

  std::vector<std::string> expected;
  for (std::string step : c.Steps) {
    if (step == "Source $S") step = "Source " + Source();
    if (step == "Target $T") step = "Target " + Target();
    expected.push_back(step);
  }
  EXPECT_EQ(frontend.Trace, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ProgramStartTest,
    ::testing::Values(
        // The "-C" file is loaded before the panels are pointed; the run ends the program.
        StepsCase{"Unattended",
                  {"AUTORUN", "-C:NIGHT.CFG"},
                  false,
                  kExitDone,
                  {"Attach", "Config 15", "Source $S", "Target $T", "Prepare", "Countdown", "Summary", "Summary"}},
        // Folders without AUTORUN point the panels, show the window and leave it to the user.
        StepsCase{"Interactive",
                  {},
                  true,
                  RecordingFrontend::kStays,
                  {"Attach", "Source $S", "Target $T", "Show", "Source $S", "Target $T", "Refresh", "Summary"}}),
    [](const ::testing::TestParamInfo<StepsCase>& caseInfo) { return std::string(caseInfo.param.Label); });

}  // namespace
}  // namespace halvoren::program
