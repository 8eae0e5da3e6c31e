// Configuration files as the program meets them: the default file read at start, a file loaded
// by "Load Settings" and by "-C", and what the settings read from them written back out. A file
// the program wrote itself must read back to the same settings, so writing it again gives the
// same text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/context.h"
#include "support/scripted_host.h"
#include "fuzz_home.h"
#include "confined_file_system.h"
#include "platform/text.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/file_text.h"
#include "settings/profile_file.h"
#include "settings/settings_state.h"

namespace {

using halvoren::fuzz::Expect;
using halvoren::fuzz::FuzzHome;
namespace settings = halvoren::settings;

struct Program {
  explicit Program(const std::string& home) : Context(Disk, Host, home) {
    // The window always shows two folders; a save records them as the first recent pair.
    Context.SourcePanel.Folder = home + "src";
    Context.TargetPanel.Folder = home + "dst";
    Context.Batch = &Batch;
  }
  halvoren::fuzz::ConfinedFileSystem Disk{FuzzHome::Get().Root()};
  halvoren::engine::ScriptedHost Host;
  halvoren::engine::SyncContext Context;
  settings::SettingsState Settings;
  settings::SettingsBatchSource Batch{Context, Settings};
};

// The start of the program on the default file: the general settings, the "Pro Options" and
// the report window's place.
void Start(Program& program, const std::string& defaultConfig) {
  settings::LoadStartupSettings(program.Context, program.Settings, program.Disk, defaultConfig);
  settings::ReadProConfig(program.Context, program.Settings, program.Disk, defaultConfig, defaultConfig);
  settings::ReadReportWindowPosition(program.Settings, program.Disk, defaultConfig);
}

// The sections of a saved file by their names in lower case, each with its non-blank lines in
// order; repeated sections joined.
std::map<std::string, std::vector<std::string>> Sections(const std::string& text) {
  std::map<std::string, std::vector<std::string>> sections;
  std::string name;
  for (const std::string& line : settings::SplitLines(text)) {
    if (line.empty()) continue;
    if (line.front() == '[') {
      name = halvoren::platform::LowerCase(line);
      (void)sections[name];
    } else {
      sections[name].push_back(line);
    }
  }
  return sections;
}

// The default file as the program leaves it on closing.
std::string SaveDefault(Program& program, const std::string& defaultConfig) {
  (void)settings::WriteConfigFile(program.Context, program.Settings, program.Disk, defaultConfig);
  auto text = settings::ReadFileText(program.Disk, defaultConfig);
  return text ? text.Value : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzHome& home = FuzzHome::Get();
  halvoren::fuzz::ClearAfterInput clear;
  const std::string defaultConfig = settings::DefaultConfigFilePath(home.Root());
  home.Write(settings::kDefaultConfigFileName, data, size);
  home.Write("NIGHT.CFG", data, size);

  // The profile reader on its own, in memory.
  const settings::ProfileFile profile(std::string(reinterpret_cast<const char*>(data), size));
  for (const auto& [key, value] : profile.SectionEntries("Misc Options")) {
    Expect(value.size() <= settings::kProfileValueLimit, "a section entry longer than the value limit");
    (void)key;
  }
  Expect(profile.ReadString("Misc Options", "Compile Date", "").size() <= settings::kProfileValueLimit,
         "a value longer than the value limit");

  Program first(home.Root());
  Start(first, defaultConfig);
  (void)settings::LoadSettingsCommand(first.Context, first.Settings, first.Disk, home.Path("NIGHT.CFG"),
                                      defaultConfig);
  (void)settings::LoadSwitchSettings(first.Context, first.Settings, first.Disk, home.Path("NIGHT.CFG"),
                                     defaultConfig);
  const std::string once = SaveDefault(first, defaultConfig);

  // The next start reads what the last one saved and, saving again, writes the same text.
  Program second(home.Root());
  Start(second, defaultConfig);
  const std::string twice = SaveDefault(second, defaultConfig);
  Expect(!once.empty(), "the saved configuration is empty");
  Expect(Sections(once) == Sections(twice), "a saved configuration reads back to different settings");
  return 0;
}
