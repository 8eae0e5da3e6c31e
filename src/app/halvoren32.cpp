#include "app/halvoren32.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "automation/command_line.h"
#include "console/console_start.h"
#include "platform/display_probe.h"
#include "platform/loadable_module.h"
#include "platform/locale_format.h"
#include "platform/program_folder.h"
#include "program/program_start.h"
#include "program/window_entry.h"

namespace halvoren::app {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Loads the window module and starts the program through it: the exit status, or none with
// `error` set when the window cannot be loaded.
std::optional<int> StartWindow(int& argc, char** argv, const automation::CommandLine& line, const TestAids& aids,
                               std::string& error) {
  const std::string path = program::WindowModulePath(platform::ExecutableFolder());
  const std::optional<platform::LoadableModule> module = platform::LoadableModule::Load(path, error);
  if (!module) return std::nullopt;
  auto* entry = reinterpret_cast<program::WindowEntry>(module->Symbol(program::kWindowEntrySymbol, error));
  if (entry == nullptr) return std::nullopt;
  program::WindowCall call;
  call.Version = program::kWindowCallVersion;
  call.Argc = &argc;
  call.Argv = argv;
  call.Line = &line;
  call.Status = aids.Status;
  call.MinuteMs = aids.MinuteMs;
  const int status = entry(&call);
  if (status == program::kWindowCallRefused) {
    error = path + " belongs to another build of the program";
    return std::nullopt;
  }
  return status;
}

}  // namespace

int RunHalvoren32(int argc, char** argv, const TestAids& aids) {
  std::setlocale(LC_ALL, "");
  platform::LoadLocaleFormats();
  const automation::CommandLine line(argc, argv);
  const bool display = Set("DISPLAY") || Set("WAYLAND_DISPLAY");
  // Where a display answers, every start goes through the window, the unattended ones too;
  // without one the console shows the unattended run and refuses an interactive start.
  if (!display) return console::ConsoleStart(line, console::NoWindow::NoDisplay, {aids.MinuteMs});
  if (!platform::DisplayReachable()) {
    return console::ConsoleStart(line, console::NoWindow::DisplayUnreachable, {aids.MinuteMs});
  }
  std::string error;
  if (const std::optional<int> status = StartWindow(argc, argv, line, aids, error)) return *status;
  // An unattended run still runs where the window is broken; it says why it runs without one.
  std::fprintf(stderr, "Halvoren32: the window cannot be loaded: %s\n", error.c_str());
  return console::ConsoleStart(line, console::NoWindow::WindowNotLoaded, {aids.MinuteMs});
}

}  // namespace halvoren::app
