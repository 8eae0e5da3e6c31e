#include <clocale>
#include <cstdlib>

#include "console/console_start.h"
#include "program/program_start.h"
#include "automation/command_line.h"
#include "platform/display_probe.h"
#include "platform/locale_format.h"
#include "ui/window_start.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  halvoren::platform::LoadLocaleFormats();
  const halvoren::automation::CommandLine line(argc, argv);
  const bool display = Set("DISPLAY") || Set("WAYLAND_DISPLAY");
  // Where a display answers, every start goes through the window, the unattended ones too;
  // without one the console shows the unattended run and refuses an interactive start.
  if (display && halvoren::platform::DisplayReachable()) {
    halvoren::ui::WindowFrontend window(argc, argv);
    return halvoren::program::ProgramStart(line, window);
  }
  return halvoren::console::ConsoleStart(line, display);
}
