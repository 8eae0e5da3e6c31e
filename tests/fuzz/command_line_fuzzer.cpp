// The command line as the start reads it: the arguments (one per input line) matched against
// every switch, turned into the start plan, and each switch that carries a value applied, all
// without starting a run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/auto_start.h"
#include "automation/automation_context.h"
#include "automation/command_line.h"
#include "automation/switches.h"
#include "engine/context.h"
#include "support/fixed_clock.h"
#include "support/scripted_host.h"
#include "fuzz_home.h"
#include "confined_file_system.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"

namespace {

using halvoren::fuzz::Expect;
using halvoren::fuzz::FuzzHome;
namespace automation = halvoren::automation;
namespace settings = halvoren::settings;

// Input beyond this many arguments is ignored, which bounds the work done for one input.
constexpr std::size_t kMostArguments = 24;
const char* const kSwitches[] = {"AUTORUN", "-X", "-I", "-O", "-D", "-S", "-R", "-C", "MIN"};

// Splits the input at line feeds and NUL bytes. Empty arguments between separators are kept, but a
// separator at the very end adds none: "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a".
// Empty input gives no arguments at all, which is how the check on NoArguments meets its true
// case.
std::vector<std::string> Arguments(std::string_view input) {
  std::vector<std::string> arguments;
  while (!input.empty() && arguments.size() < kMostArguments) {
    // The length 2 is given because the set contains a NUL, at which a plain literal would end.
    std::size_t end = input.find_first_of(std::string_view("\n\0", 2));
    if (end == std::string_view::npos) end = input.size();
    arguments.emplace_back(input.substr(0, end));
    // The last argument may have no separator after it. Removing end + 1 characters would then
    // reach past the end of the view, which is undefined.
    input.remove_prefix(end == input.size() ? end : end + 1);
  }
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzHome& home = FuzzHome::Get();
  halvoren::fuzz::ClearAfterInput clear;
  halvoren::fuzz::ConfinedFileSystem disk(home.Root());
  (void)disk.CreateFolder(home.Path("src"));
  (void)disk.CreateFolder(home.Path("dst"));
  // A file for "-C:NIGHT.CFG" to load.
  home.Write("NIGHT.CFG",
             "[Misc Options]\r\nCompile Date=April 14, 1997\r\n[Pro Options]\r\nSched Sync Every=15\r\n");

  const automation::CommandLine line(Arguments(std::string_view(reinterpret_cast<const char*>(data), size)));
  // Runs from one position before the first argument to one after the last, so Matches is also
  // called with positions that hold no argument. The results do not matter here.
  for (int position = 0; position <= line.Count() + 1; ++position) {
    for (const char* name : kSwitches) (void)line.Matches(position, name);
  }
  for (const char* name : kSwitches) {
    const int found = line.FindSwitch(name);
    // Either -1 for not found, or a position from 1 to the count at which Matches agrees.
    Expect(found == -1 || (found >= 1 && found <= line.Count() && line.Matches(found, name)),
           "a switch found where it does not match");
  }

  const std::string& root = home.Root();
  auto isFolder = [&](const std::string& path) {
    // A path that cannot be examined counts as no folder.
    auto entry = disk.Stat(path, false);
    return entry && entry.Value.Kind == halvoren::platform::EntryKind::Directory;
  };
  const automation::StartPlan plan = automation::MakeStartPlan(line, root, isFolder);
  Expect(plan.NoArguments == (line.Count() == 0), "an empty command line not seen as one");
  Expect(plan.DelayArgument.size() <= 5, "the countdown argument is longer than five characters");

  halvoren::engine::ScriptedHost host;
  halvoren::engine::SyncContext context(disk, host, root);
  settings::SettingsState state;
  settings::SettingsBatchSource batch(context, state);
  // Declared after the context and the batch source it refers to, so it is destroyed before both
  // of them.
  halvoren::engine::Registration<halvoren::engine::BatchSource> batchRegistration(context.Batch, batch);
  halvoren::testing::FixedClock clock;
  const std::string defaultConfig = settings::DefaultConfigFilePath(root);
  // "-C" loads its file as the program does; a run or a pause would be a fault here.
  struct FuzzServices final : automation::AutomationServices {
    // Only references are kept, so everything passed in, the default file's name included, must
    // outlive the services; the locals declared above do.
    FuzzServices(halvoren::engine::SyncContext& sync, settings::SettingsState& settings,
                 halvoren::platform::FileSystem& fs, const std::string& defaultFile)
        : Sync(sync), Settings(settings), Fs(fs), DefaultFile(defaultFile) {}
    // The result is dropped because a file that fails to load is an acceptable outcome for
    // arbitrary input.
    void LoadConfigFile(const std::string& path) override {
      (void)settings::LoadSwitchSettings(Sync, Settings, Fs, path, DefaultFile);
    }
    void RunSync(halvoren::engine::SyncContext&) override { halvoren::fuzz::Fail("a run was started"); }
    void Sleep(int) override {}
    halvoren::engine::SyncContext& Sync;
    settings::SettingsState& Settings;
    halvoren::platform::FileSystem& Fs;
    const std::string& DefaultFile;
  } services(context, state, disk, defaultConfig);
  automation::AutomationContext start(context, clock, root);
  halvoren::engine::StopRegistration stopRegistration(context, start);
  // The services and the arguments must be in place before the loop below applies the first
  // switch.
  start.UseServices(services);
  start.Arguments = line;

  // The switches share one context and settings state, so a later one meets whatever the earlier
  // ones changed.
  for (int position = 1; position <= line.Count(); ++position) {
    const std::string argument = line.Argument(position);
    const std::string file = automation::ConfigSwitchFile(argument, root);
    // The name after the colon is used whole: a cut name would load some other file.
    if (!file.empty()) {
      // For "-C:NIGHT.CFG" the colon is at 2, so the name is "NIGHT.CFG" and the file must end in
      // those nine characters. Without a colon, npos + 1 wraps to 0 and the whole argument is
      // taken as the name.
      const std::string name = argument.substr(argument.find(':') + 1);
      // The sizes are compared first, since the subtraction would wrap around if the file were
      // shorter than the name.
      Expect(file.size() >= name.size() && file.compare(file.size() - name.size(), name.size(), name) == 0,
             "a configuration switch file that is not the name given");
    }
    Expect(automation::SwitchDigits(argument, automation::kSwitchTextLimit).size() <= automation::kSwitchTextLimit,
           "switch digits longer than their limit");
    // An error position of 0 means that there is no error, so it must go together with a parsed
    // value, and any other position with none.
    const bool parsed = automation::WholeNumberValue(argument).has_value();
    Expect(parsed == (automation::WholeNumberErrorPosition(argument) == 0),
           "the number reading and its error position disagree");
    // Arbitrary text may well fail to apply, but the only failure accepted is the one about an
    // invalid integer.
    const automation::SwitchResult result = automation::ApplySwitch(start, argument);
    Expect(result.Ok() || result.Failure.find("is not a valid integer value") != std::string::npos,
           "a switch failed with another message than the number one");
  }
  return 0;
}
