/*
 * Runs an unattended synchronisation, of a folder pair or a batch file, from the command line and
 * turns its outcome into an exit status. The arguments are checked first, so a bad start is
 * refused before the engine is set up. Then the host, context, settings and automation are built
 * as locals of one function and joined by callbacks that capture them by reference, so none may be
 * called after it returns. These are handed to AutoStart with the plan, and its result, the stop
 * flags and the status text together decide the exit status. Problems and summaries go to stderr.
 */
#include "app/console_start.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "automation/auto_start.h"
#include "automation/automation_context.h"
#include "automation/countdown.h"
#include "automation/scheduler.h"
#include "compression/compressed_hooks.h"
#include "engine/console_host.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "engine/originator.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"
#include "platform/posix_file_system.h"
#include "platform/program_folder.h"
#include "platform/text.h"
#include "reporting/report_lists.h"
#include "settings/batch_file.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"

namespace halvoren::app {

namespace {

using automation::CommandLine;

constexpr const char* kUsage =
    "usage: Halvoren32 SOURCE TARGET AUTORUN [-I] [-O]\n"
    "       Halvoren32 SOURCE TARGET -X [-I] [-O]\n"
    "  SOURCE, TARGET  existing folders, written with a '/' (./backup, /data/photos)\n"
    "  AUTORUN, -X     run once without anybody at the keyboard, then end\n"
    "  -I              ignore the free space of the target\n"
    "  -O              always overwrite target files\n"
    "exit status: 0 done, 1 done with messages, 2 stopped, 3 could not start\n";

// Messages listed after the summary line; the sync log holds them all.
constexpr std::size_t kShownMessages = 20;

void Fail(const std::string& text) { std::fprintf(stderr, "Halvoren32: %s\n", text.c_str()); }

// For starts refused because of how the program was called: prints the reason, then the usage, and
// hands back the status so that a caller can return it directly.
int NotStarted(const std::string& text) {
  Fail(text);
  std::fputs(kUsage, stderr);
  return kExitNotStarted;
}

// Absolute, without "." and ".." parts, without a trailing '/' (except for "/" itself); the
// last path part names the target's sub-folder, so "src/." must become ".../src".
std::string AbsoluteFolder(const std::string& argument) {
  // The overload with an error code does not throw; when it fails, the argument is used as it was
  // typed.
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(argument, error);
  if (error) path = argument;
  // Works on the text alone and does not resolve symbolic links. In /home/me, "src/." becomes
  // "/home/me/src/", and the loop below then takes off the '/'.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A path whose status cannot be read counts as no folder, the same as a path to a plain file.
bool IsFolder(platform::FileSystem& fs, const std::string& path) {
  auto stat = fs.Stat(path, false);
  return stat && stat.Value.Kind == platform::EntryKind::Directory;
}

// The folder named by argument `position`, or empty after printing why it is none.
std::string FolderArgument(platform::FileSystem& fs, const CommandLine& line, int position, const char* role) {
  const std::string argument = line.Argument(position);
  // Tested before the '/' rule, so that a missing argument is reported as missing and not as badly
  // written.
  if (position > line.Count()) {
    Fail(std::string("no ") + role + " folder given");
    return {};
  }
  // A bare name is refused even if such a folder exists: "photos" fails where "./photos" passes.
  if (argument.find('/') == std::string::npos) {
    Fail(std::string("argument ") + std::to_string(position) + " '" + argument + "' is not a " + role +
         " folder (folders are written with a '/')");
    return {};
  }
  const std::string folder = AbsoluteFolder(argument);
  if (!IsFolder(fs, folder)) {
    Fail(std::string(role) + " folder does not exist: " + argument);
    return {};
  }
  return folder;
}

// A folder path that holds a switch text counts as that switch ("/data/my-old" as -O), so the
// user is told; switches that need the schedule, the monitor, the countdown or settings files
// are not supported yet and the run goes on without them.
void ReportSwitches(const CommandLine& line, int folderArguments) {
  struct Switch {
    const char* Name;
    bool Supported;
  };
  static const Switch kSwitches[] = {{"AUTORUN", true}, {"-X", true}, {"-I", true}, {"-O", true},
                                     {"-D", true},      {"-S", true},  {"-R", true},  {"-C", true}};
  for (int position = 1; position <= line.Count(); ++position) {
    const bool folder = position <= folderArguments;
    for (const Switch& item : kSwitches) {
      // A supported switch in its own place needs no message. Within the folder arguments every
      // match is reported, and one path can give several notes, one for each switch text it holds.
      if ((item.Supported && !folder) || !line.Matches(position, item.Name)) continue;
      std::fprintf(stderr, "Halvoren32: %s '%s' counts as %s%s\n", folder ? "note: folder" : "warning:",
                   line.Argument(position).c_str(), item.Name,
                   item.Supported ? "" : ", which is not supported yet; ignored");
    }
  }
}

std::string Counts(const engine::RunCounters& counters) {
  return std::to_string(counters.TotFilesAdded) + " added, " + std::to_string(counters.TotFilesUpdated) +
         " updated, " + std::to_string(counters.TotalFilesCheckedValue) + " checked.";
}

// Tabs and line breaks become blanks so that a message stays on one line, then blanks at the end
// go: "a\tb\r\n" gives "a b". Leading blanks stay.
std::string Trimmed(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void PrintSummary(const engine::SyncContext& context, bool stopped) {
  // After a stop the status text is left out, as it may still tell of an earlier state.
  const std::string head = stopped ? std::string("Stopped.") : context.StatusText;
  std::fprintf(stderr, "%s %s\n", head.c_str(), Counts(context.Counters).c_str());
  const reporting::ReportPage& messages = context.Reports.Page(reporting::kMessages);
  // With 25 messages, 20 are printed and the last line says "... 5 more".
  const std::size_t shown = std::min(messages.Size(), kShownMessages);
  for (std::size_t i = 0; i < shown; ++i) std::fprintf(stderr, "  %s\n", Trimmed(messages.Line(i)).c_str());
  if (messages.Size() > shown) std::fprintf(stderr, "  ... %zu more\n", messages.Size() - shown);
}

}  // namespace

int ConsoleStart(const CommandLine& line, bool displayAvailable) {
  const std::string first = line.Argument(1);
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }

  const bool unattended = line.Has("AUTORUN") || line.Has("-X");
  if (!unattended) {
    return NotStarted(displayAvailable
                          ? "the window is not part of this build; give SOURCE TARGET AUTORUN to run unattended"
                          : "no display; give SOURCE TARGET AUTORUN to run unattended");
  }

  platform::PosixFileSystem fs;
  const std::string programFolder = platform::ProgramFolder();
  auto isFolder = [&](const std::string& path) { return IsFolder(fs, AbsoluteFolder(path)); };
  const automation::StartPlan plan = automation::MakeStartPlan(line, programFolder, isFolder);

  // Nobody is at the keyboard to fix a bad start: say what is wrong before anything runs.
  if (!plan.BatchFile.empty()) {
    auto stat = fs.Stat(plan.BatchFile, false);
    if (!stat || stat.Value.Kind != platform::EntryKind::File) {
      return NotStarted("batch file does not exist: " + plan.BatchFile);
    }
  } else if (!plan.HiddenStart || first.find('/') != std::string::npos) {
    // Skipped for a hidden start whose first argument has no '/', as that names no folder. The
    // source is tested first, so if both are bad only the source is reported. The reason is
    // already printed by then, and only the usage is added.
    if (FolderArgument(fs, line, 1, "source").empty() || FolderArgument(fs, line, 2, "target").empty()) {
      std::fputs(kUsage, stderr);
      return kExitNotStarted;
    }
  }

  engine::ConsoleHost host;
  engine::SyncContext context(fs, host, programFolder);
  // Set before the hooks are connected and the settings loaded, so both already find the context
  // marked as unattended.
  context.Unattended = true;
  settings::SettingsState settings;
  settings::ConnectBatchHooks(context, settings);
  const std::string defaultConfig = settings::DefaultConfigFilePath(programFolder);
  // The default configuration is read at start; an unattended run never saves it.
  settings::LoadStartupSettings(context, settings, fs, defaultConfig);
  // The archive layer reads the password and the extension from the settings at every operation.
  compression::ZipComponent zip(context, settings.PassWordName, settings.CompressedExt);
  compression::ConnectCompression(context, zip);

  automation::SteadyClock clock;
  automation::AutomationContext automation(context, clock, programFolder);
  automation.Arguments = line;
  automation.LoadConfigFile = [&](const std::string& path) {
    (void)settings::LoadSwitchSettings(context, settings, fs, path, defaultConfig);
  };
  // The batch callbacks look at the active batch when called, not now, so they also see rows that
  // LoadBatchFile brings in later.
  automation.Batch.RowCount = [&] { return settings.Batch.Active.DataRows(); };
  automation.Batch.Source = [&](int row) { return settings.Batch.Active.Cell(row, settings::kColSource); };
  automation.Batch.SelectRow = [&](int row) { settings.Batch.Active.Selected = row; };

  engine::ConsoleHost::InstallSignalHandlers();
  // A stop goes through the automation, whose count of presses is looked at again when the exit
  // status is chosen.
  host.StopPressed = [&] { automation::PressStop(automation); };
  automation::ConsoleCountdown countdown;

  automation::StartServices services;
  services.ReadProConfig = [&] { settings::ReadProConfig(context, settings, fs, defaultConfig, defaultConfig); };
  services.LoadBatchFile = [&](const std::string& path) {
    // The file has to be loaded before its item 1 can be initiated.
    settings::RunBatchFile(context, settings, settings::BatchSender::PaneOpen, path);
    (void)settings::InitiateBatchItem(context, settings, 1);
  };
  services.OpenFolder = [&](const std::string& folder, bool targetPanel) {
    // An empty folder leaves the panel's folder as the settings set it; going on would turn the
    // empty text into a path.
    if (folder.empty()) return;
    (targetPanel ? context.TargetFolder : context.SourceFolder) = AbsoluteFolder(folder);
  };
  services.Countdown = &countdown;

  // A folder pair takes up the first two arguments, a batch file only the first, so from the
  // second on its arguments are plain switches.
  ReportSwitches(line, plan.BatchFile.empty() ? 2 : 1);
  const automation::StartResult result = automation::AutoStart(automation, plan, services);
  host.EndStatusLine();

  // A stop can show in three places: a counted press, a signal, or the engine's own state. Any one
  // of them is enough.
  bool stopped = automation.StopPresses > 0 || engine::ConsoleHost::StopSignalled() || context.State.RunStopped;
  switch (result.Ending) {
    case automation::StartEnding::Failed:
      Fail(result.Failure);
      return kExitNotStarted;
    case automation::StartEnding::ExitNow:
    case automation::StartEnding::CountdownStopped:
      Fail("the countdown was stopped; nothing was synchronised");
      return kExitStopped;
    case automation::StartEnding::Interactive:
      return NotStarted("nothing to run unattended");
    case automation::StartEnding::StayRunning:
      // A start that was already stopped skips the waiting and goes straight to the last summary.
      // Otherwise a summary of the first run is printed, and the loop then serves the timers until
      // a signal arrives. Either way this case ends with kExitStopped.
      if (!stopped) {
        PrintSummary(context, false);
        std::fputs("Halvoren32: staying on for the schedule or the monitor; Ctrl-C or SIGTERM ends it\n", stderr);
        automation.Timers.RunLoop([] { return engine::ConsoleHost::StopSignalled(); });
        host.EndStatusLine();
      }
      PrintSummary(context, true);
      return kExitStopped;
    case automation::StartEnding::StoppedDuringRun:
    case automation::StartEnding::EndProgram:
      break;
  }
  PrintSummary(context, stopped);
  // Tested before the status text, so a stopped run returns kExitStopped even if the text says
  // "Done!".
  if (stopped) return kExitStopped;
  // The outcome is read from the exact wording of the status text. If the engine's wording
  // changes, these two comparisons must change with it, or finished runs will be reported as not
  // started.
  if (context.StatusText == "Done!") return kExitDone;
  if (context.StatusText == "Done: There are messages!") return kExitMessages;
  Fail("the run did not start (status: " + context.StatusText + ")");
  return kExitNotStarted;
}

}  // namespace halvoren::app
