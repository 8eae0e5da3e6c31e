#include "app/halvoren32.h"

#include <clocale>
#include <cstdlib>

#include "automation/command_line.h"
#include "console/console_start.h"
#include "platform/display_probe.h"
#include "platform/locale_format.h"
#include "program/program_start.h"
#include "ui/window_start.h"

namespace halvoren::app {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int RunHalvoren32(int argc, char** argv, const TestAids& aids) {
  std::setlocale(LC_ALL, "");
  platform::LoadLocaleFormats();
  const automation::CommandLine line(argc, argv);
  const bool display = Set("DISPLAY") || Set("WAYLAND_DISPLAY");
  // Where a display answers, every start goes through the window, the unattended ones too;
  // without one the console shows the unattended run and refuses an interactive start.
  if (display && platform::DisplayReachable()) {
    ui::WindowFrontend window(argc, argv);
    if (aids.Status != nullptr) window.ObserveStatus(*aids.Status);
    return program::ProgramStart(line, window, {aids.MinuteMs});
  }
  return console::ConsoleStart(line, display, {aids.MinuteMs});
}

}  // namespace halvoren::app
