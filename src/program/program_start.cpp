#include "program/program_start.h"

#include "program/program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <optional>
#include <string>

#include "automation/auto_start.h"
#include "automation/automation_context.h"
#include "automation/countdown.h"
#include "automation/scheduler.h"
#include "automation/schedule.h"
#include "automation/switches.h"
#include "platform/locale_format.h"
#include "platform/paths.h"
#include "platform/real_path.h"
#include "platform/stop_signal.h"
#include "engine/context.h"
#include "engine/folder_pair.h"
#include "engine/originator.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"
#include "platform/posix_file_system.h"
#include "platform/program_folder.h"
#include "platform/text.h"
#include "reporting/report_lists.h"
#include "settings/batch_file.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"

namespace halvoren::program {

namespace {

using automation::CommandLine;

constexpr const char* kUsage =
    "usage: Halvoren32 SOURCE TARGET AUTORUN|PRESYNC|-X [-I] [-O] [-Dsecs] [-Smin] [-R] [-C:FILE.CFG]\n"
    "       Halvoren32 BATCH.SNC AUTORUN|PRESYNC|-X [...]\n"
    "  SOURCE, TARGET  existing folders, written with a '/' (./backup, /data/photos)\n"
    "  BATCH.SNC       a batch file (from the program folder when the name holds no '/')\n"
    "  AUTORUN, -X     run once without anybody at the keyboard, then end\n"
    "  PRESYNC         the same, as a pre-sync report: lists what a run would do, changes nothing\n"
    "  -I              ignore the free space of the target\n"
    "  -O              always overwrite target files\n"
    "  -D30            count down 30 seconds first\n"
    "  -S30            stay on and synchronise every 30 minutes (1 to 32767)\n"
    "  -R              stay on and synchronise whenever the source changes\n"
    "  -C:NIGHT.CFG    load that configuration file (from the program folder without a '/')\n"
    "exit status: 0 done, 1 done with messages, 2 stopped, 3 could not start\n";

// Messages and deletions listed after the summary line; the log and the report files hold all.
constexpr std::size_t kShownLines = 20;

void Fail(const std::string& text) { PrintStartMessage(text); }

int NotStarted(const std::string& text) {
  Fail("could not start: " + text);
  std::fputs(kUsage, stderr);
  return kExitNotStarted;
}

// Absolute, without "." and ".." parts, without a trailing '/' (except for "/" itself); the
// last path part names the target's sub-folder, so "src/." must become ".../src".
std::string AbsoluteFolder(const std::string& argument) {
  std::string text = platform::LexicallyNormal(platform::AbsolutePath(argument));
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

using platform::IsFolder;

// Why `path` is no folder (or no regular file when `wantFile`): what it is instead.
std::string WhatItIs(platform::FileSystem& fs, const std::string& path, bool wantFile) {
  auto stat = fs.Stat(path, false);
  if (!stat) {
    if (stat.Error == ELOOP) return "is a symbolic link (links are never followed)";
    if (stat.Error == ENOENT || stat.Error == ENOTDIR) return "does not exist";
    return std::string("cannot be reached: ") + std::strerror(stat.Error);
  }
  switch (stat.Value.Kind) {
    case platform::EntryKind::File:
      return wantFile ? "is usable" : "is a file, not a folder";
    case platform::EntryKind::Directory:
      return wantFile ? "is a folder, not a file" : "is usable";
    case platform::EntryKind::Other:
      break;
  }
  return wantFile ? "is not a regular file" : "is not a folder (a device, a pipe or a socket)";
}

// The folder named by argument `position`, or empty with `why` set.
std::string FolderArgument(platform::FileSystem& fs, const CommandLine& line, int position, const char* role,
                           std::string& why) {
  const std::string argument = line.Argument(position);
  if (position > line.Count()) {
    why = std::string("no ") + role + " folder given";
    return {};
  }
  if (argument.find('/') == std::string::npos) {
    why = std::string("argument ") + std::to_string(position) + " '" + argument + "' is not a " + role +
          " folder (folders are written with a '/')";
    return {};
  }
  const std::string folder = AbsoluteFolder(argument);
  if (!IsFolder(fs, folder)) {
    why = std::string(role) + " folder " + WhatItIs(fs, folder, false) + ": " + argument;
    return {};
  }
  return folder;
}

// "-S" minutes and "-D" seconds are read before anything runs: a bad value is a bad start.
std::string SwitchValueProblem(const automation::StartPlan& plan) {
  auto withoutDash = [](const std::string& text) { return !text.empty() && text[0] == '-' ? text.substr(1) : text; };
  if (!plan.ScheduleArgument.empty()) {
    const std::string text = withoutDash(plan.ScheduleArgument);
    const std::string minutes = automation::SwitchDigits(text, automation::kSwitchTextLimit);
    const std::optional<std::int32_t> value = automation::WholeNumberValue(minutes);
    if (!value || *value < 1 || *value > automation::kMaxScheduleMinutes) {
      return "'" + plan.ScheduleArgument + "': the minutes of -S must be a whole number from 1 to " +
             std::to_string(automation::kMaxScheduleMinutes);
    }
  }
  const std::string delay = withoutDash(plan.DelayArgument);
  if (!delay.empty() && (delay[0] == 'D' || delay[0] == 'd')) {
    const std::string seconds = automation::SwitchDigits(delay, automation::kDelayDigitsLimit);
    if (!automation::WholeNumberValue(seconds)) {
      return "'" + plan.DelayArgument + "': " + automation::InvalidIntegerMessage(seconds) +
             " (the seconds of -D are a whole number)";
    }
  }
  return {};
}

// A size limit that is no number of bytes would exclude every file: neither a refused load nor
// a batch row holding one may start a run.
std::string SizeLimitProblem(const settings::SettingsState& settings, bool batchRun) {
  if (!settings.RefusedSetting.empty()) return settings.RefusedSetting;
  if (!batchRun) return {};
  const settings::BatchGrid& grid = settings.Batch.Active;
  for (int row = 1; row <= grid.DataRows(); ++row) {
    for (const auto& [column, key] : {std::pair{settings::kColMinFileSize, "MinFileSize"},
                                      std::pair{settings::kColMaxFileSize, "MaxFileSize"}}) {
      const std::string limit = grid.Cell(row, column);
      if (!engine::SizeLimitValid(limit)) {
        return "batch row " + std::to_string(row) + ": " + key + " '" + limit +
               "' is not a number of bytes (a whole number from 0 up)";
      }
    }
  }
  return {};
}

std::string Counts(const engine::SyncContext& context) {
  const engine::RunCounters& counters = context.Counters;
  return std::to_string(counters.TotFilesAdded) + " added, " + std::to_string(counters.TotFilesUpdated) +
         " updated, " + std::to_string(counters.TotItemsDeleted) + " deleted, " +
         std::to_string(counters.TotalFilesCheckedValue) + " checked.";
}

std::string Trimmed(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void PrintPage(const reporting::ReportPage& page, const char* heading) {
  if (page.Size() == 0) return;
  if (heading != nullptr) std::fprintf(stderr, " %s\n", heading);
  const std::size_t shown = std::min(page.Size(), kShownLines);
  for (std::size_t i = 0; i < shown; ++i) std::fprintf(stderr, "  %s\n", Trimmed(page.Line(i)).c_str());
  if (page.Size() > shown) std::fprintf(stderr, "  ... %zu more\n", page.Size() - shown);
}

void PrintSummary(const engine::SyncContext& context, bool stopped, bool preSync) {
  const std::string head = stopped ? std::string("Stopped.") : context.StatusText;
  std::fprintf(stderr, "%s%s %s\n", preSync ? "Pre-sync report: " : "", head.c_str(), Counts(context).c_str());
  PrintPage(context.Reports.Page(reporting::kMessages), nullptr);
  PrintPage(context.Reports.Page(reporting::kDeletions), preSync ? "Would delete:" : "Deleted:");
}

// The run's Deletions and Messages pages, as report files in the program folder, replaced at
// every run.
void SaveRunReports(engine::SyncContext& context, const std::string& programFolder, std::string& failure) {
  const std::string stamp = platform::TimeStampNow();
  for (int category : {reporting::kDeletions, reporting::kMessages}) {
    const std::string path = programFolder + reporting::ProposedReportFileName(category);
    if (!reporting::SaveReportFile(context.Fs, path, context.Reports.Page(category), category, stamp) &&
        failure.empty()) {
      failure = "the report file could not be written: " + path;
    }
  }
}

// The start's steps, each the program's own part first and then what the front end shows of
// it, and the services of the automatic runs. Every unattended run, the first and the
// scheduled or monitored ones, ends with its summary, its report files and whether its log
// could be written; runs started at the window are the user's and stay in the window.
template <class Check>
class StartSteps final : public automation::StartServices, public automation::AutomationServices {
 public:
  StartSteps(Program& program, const automation::StartPlan& plan, StartFrontend& frontend, const Check& check)
      : program_(program), plan_(plan), frontend_(frontend), check_(check) {
    program_.Automation.UseServices(*this);
  }
  ~StartSteps() override { program_.Automation.UseDefaultServices(); }
  StartSteps(const StartSteps&) = delete;
  StartSteps& operator=(const StartSteps&) = delete;

  void ReadProConfig() override { program_.ReadProConfig(); }
  void LoadBatchFile(const std::string& path) override { program_.LoadBatchFile(path); }
  void OpenFolder(const std::string& folder, bool targetPanel) override {
    engine::SyncContext& context = program_.Context;
    // With the dial-up service on, a network folder names the share to connect after a dial;
    // a folder that cannot be reached yet is still the one the run is to use.
    if (!folder.empty() && program_.Settings.UseRAS) (void)program_.DialUp.OpenFolderWithDialUp(AbsoluteFolder(folder), targetPanel);
    if (!folder.empty()) (targetPanel ? context.TargetPanel.Folder : context.SourcePanel.Folder) = AbsoluteFolder(folder);
    frontend_.FolderOpened(targetPanel);
  }
  void ShowMainWindow() override { frontend_.ShowMainWindow(); }
  void PrepareUnattendedWindow() override { frontend_.PrepareUnattendedWindow(); }
  void ParkInTray() override { frontend_.ParkInTray(); }
  void RestoreWindow() override { frontend_.RestoreWindow(); }
  void RefreshPanels(engine::SyncContext& context) override { frontend_.RefreshPanels(context); }
  [[nodiscard]] std::string CheckBeforeRun() override { return check_(); }
  [[nodiscard]] automation::CountdownNotice* Countdown() override { return frontend_.Countdown(); }

  void LoadConfigFile(const std::string& path) override {
    program_.LoadSwitchConfig(path);
    frontend_.ConfigFileLoaded();
  }
  void RunSync(engine::SyncContext&) override {
    engine::SyncContext& context = program_.Context;
    lastOutcome_ = program_.Synchronize(plan_.PreSync ? engine::Originator::PreReportButton
                                                      : engine::Originator::SyncButton);
    if (!plan_.Unattended) return;
    frontend_.BeforeSummary();
    const bool stopped = platform::StopSignalled() || context.State.RunStopped;
    PrintSummary(context, stopped, plan_.PreSync);
    std::string reportFailure;
    SaveRunReports(context, program_.ProgramFolder(), reportFailure);
    if (!reportFailure.empty()) Fail(reportFailure);
    if (const int error = context.Log.WriteError(); error != 0) {
      logFailure_ = "the log could not be written: " + context.Log.WriteErrorPath() + ": " + std::strerror(error);
      Fail(logFailure_);
    }
  }
  [[nodiscard]] bool ShowNotice(const std::string& text) override { return frontend_.ShowNotice(text); }

  [[nodiscard]] engine::RunOutcome LastOutcome() const { return lastOutcome_; }
  [[nodiscard]] const std::string& LogFailure() const { return logFailure_; }

 private:
  Program& program_;
  const automation::StartPlan& plan_;
  StartFrontend& frontend_;
  const Check& check_;
  engine::RunOutcome lastOutcome_ = engine::RunOutcome::NotStarted;
  std::string logFailure_;
};

// The exit status of an automatic start that ends the program, none when the program stays
// running: with a window for the user (an interactive start, a stopped countdown or run), on
// the console only for "-S" and "-R".
std::optional<int> EndingStatus(const automation::StartResult& result, bool stopped, bool windowed,
                                engine::RunOutcome outcome, const std::string& statusText,
                                const std::string& logFailure) {
  switch (result.Ending) {
    case automation::StartEnding::Refused:
      return NotStarted(result.Failure);
    case automation::StartEnding::Failed:
      // Shown through the host as it arose.
      return kExitNotStarted;
    case automation::StartEnding::ExitNow:
      Fail("the countdown was stopped; nothing was synchronised");
      return kExitStopped;
    case automation::StartEnding::CountdownStopped:
      if (windowed) return std::nullopt;
      Fail("the countdown was stopped; nothing was synchronised");
      return kExitStopped;
    case automation::StartEnding::Interactive:
      if (windowed) return std::nullopt;
      return NotStarted("nothing to run unattended");
    case automation::StartEnding::StayRunning:
      if (stopped) return kExitStopped;
      return std::nullopt;
    case automation::StartEnding::StoppedDuringRun:
      if (windowed && !platform::StopSignalled()) return std::nullopt;
      return kExitStopped;
    case automation::StartEnding::EndProgram:
      break;
  }
  if (stopped) return kExitStopped;
  if (!result.Ran) return NotStarted("the run did not start (status: " + statusText + ")");
  switch (outcome) {
    case engine::RunOutcome::DoneWithMessages:
      return kExitMessages;
    case engine::RunOutcome::Done:
      return logFailure.empty() ? kExitDone : kExitMessages;
    case engine::RunOutcome::Stopped:
      return kExitStopped;
    case engine::RunOutcome::NotStarted:
      break;
  }
  Fail("the run did not start (status: " + statusText + ")");
  return kExitNotStarted;
}

}  // namespace

void PrintStartMessage(const std::string& text) { std::fprintf(stderr, "Halvoren32: %s\n", text.c_str()); }

int ProgramStart(const CommandLine& given, StartFrontend& frontend, const StartAids& aids) {
  const std::string first = given.Argument(1);
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }

  platform::PosixFileSystem fs;
  const std::string programFolder = platform::ProgramFolder();
  auto isFolder = [&](const std::string& path) { return IsFolder(fs, AbsoluteFolder(path)); };
  // The folders, the batch file and the "-C" file are names: a folder "./my-old" is no "-O".
  CommandLine line = given;
  automation::MarkOperands(line, isFolder);
  const automation::StartPlan plan = automation::MakeStartPlan(line, programFolder, isFolder);

  if (!plan.Unattended && !frontend.Windowed()) {
    return NotStarted(frontend.WhyNoWindow() + "; give SOURCE TARGET AUTORUN to run unattended");
  }

  if (plan.Unattended) {
    // Nobody is at the keyboard to fix a bad start: say what is wrong before anything runs.
    if (!plan.BatchFile.empty()) {
      const std::string what = WhatItIs(fs, plan.BatchFile, true);
      if (what != "is usable") return NotStarted("batch file " + what + ": " + plan.BatchFile);
    } else {
      std::string why;
      if (first.find('/') == std::string::npos && line.Count() >= 1 && !line.IsOperand(1)) {
        return NotStarted("argument 1 '" + first + "' is not a source folder (folders are written with a '/') " +
                          "and no batch file (.SNC)");
      }
      if (FolderArgument(fs, line, 1, "source", why).empty() || FolderArgument(fs, line, 2, "target", why).empty()) {
        return NotStarted(why);
      }
    }
    if (const std::string problem = SwitchValueProblem(plan); !problem.empty()) return NotStarted(problem);
    if (!plan.ConfigArgument.empty()) {
      const std::string file = automation::ConfigSwitchFile(plan.ConfigArgument, programFolder);
      if (file.empty()) return NotStarted("'" + plan.ConfigArgument + "' names no configuration file (-C:FILE.CFG)");
      const std::string what = WhatItIs(fs, file, true);
      if (what != "is usable") return NotStarted("configuration file " + what + ": " + file);
      if (!settings::HasCompileDate(fs, file)) {
        return NotStarted("configuration file has no \"Compile Date\" under [Misc Options], so it is no " +
                          std::string("configuration of this program: ") + file);
      }
    }
  }

  Program program(frontend.Host(), programFolder);
  engine::SyncContext& context = program.Context;
  settings::SettingsState& settings = program.Settings;
  automation::AutomationContext& automation = program.Automation;
  context.Unattended = plan.Unattended;
  // In the window copies go through a buffer: with kernel copy steps its Stop did not come
  // through during a large copy in every case; without a window a signal stops at any step.
  context.State.KernelCopies = !frontend.Windowed();
  // Without a window nobody reads the Added, Updated and Excluded pages: they are not kept.
  if (plan.Unattended && !frontend.Windowed()) {
    context.KeptReportPages = (1u << reporting::kMessages) | (1u << reporting::kDeletions) | (1u << reporting::kUnMatched);
  }
  // The default configuration is read at start; an unattended run never saves it.
  program.LoadStartupSettings();
  automation.Arguments = line;
  automation.MinuteMs = aids.MinuteMs;

  const auto checkBeforeRun = [&]() -> std::string {
    if (std::string problem = SizeLimitProblem(settings, !plan.BatchFile.empty()); !problem.empty()) return problem;
    if (plan.BatchFile.empty()) {
      if (context.SourcePanel.Folder.empty() || context.TargetPanel.Folder.empty()) return "no folder pair to synchronise";
      return engine::NestingProblem(context.Fs, context.SourcePanel.Folder, context.TargetPanel.Folder,
                                    context.Options.CreateSubFolder,
                                    context.Options.DeleteUnmatched || context.Options.ReplicateFolders,
                                    plan.MonitorAfterRun);
    }
    const settings::BatchGrid& grid = settings.Batch.Active;
    auto cell = [&](int row, int column) { return grid.Cell(row, column); };
    if (grid.DataRows() < 1 || cell(1, settings::kColSource).empty() || cell(1, settings::kColTarget).empty()) {
      return "batch file " + plan.BatchFile +
             " has no usable first row (it needs a source and a target folder, tab-separated)";
    }
    for (int row = 1; row <= grid.DataRows(); ++row) {
      const std::string source = cell(row, settings::kColSource);
      const std::string target = cell(row, settings::kColTarget);
      if (source.empty() || target.empty()) continue;
      const settings::RowFolderOptions options = settings::ActiveRowFolderOptions(context.Options, settings, row);
      const std::string problem = engine::NestingProblem(context.Fs, AbsoluteFolder(source), AbsoluteFolder(target),
                                                         options.CreateSubFolder, options.Deletes, plan.MonitorAfterRun);
      if (!problem.empty()) return "batch row " + std::to_string(row) + ": " + problem;
    }
    return {};
  };

  StartSteps steps(program, plan, frontend, checkBeforeRun);
  const StartParts parts{plan,    context,   settings, automation, program.Zip, program.Fs, program.DefaultConfig(),
                         program.DialUp, program.DialUpService, program.Shares};
  frontend.Attach(parts);
  program.DialUp.SetCountdown(std::function<automation::CountdownNotice*()>([&frontend] { return frontend.Countdown(); }));

  return frontend.Run([&]() -> std::optional<int> {
    const automation::StartResult result = automation::AutoStart(automation, plan, steps);
    frontend.BeforeSummary();
    const bool stopped = automation.StopPresses > 0 || platform::StopSignalled() || context.State.RunStopped;
    return EndingStatus(result, stopped, frontend.Windowed(), steps.LastOutcome(), context.StatusText,
                        steps.LogFailure());
  });
}

}  // namespace halvoren::program
