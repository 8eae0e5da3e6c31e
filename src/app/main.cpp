#include <clocale>
#include <cstdlib>

#include "app/console_start.h"
#include "automation/command_line.h"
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
  // An interactive start opens the window where a display answers; unattended runs stay on
  // the console road.
  if (display && halvoren::ui::DisplayReachable()) {
    const int status = halvoren::ui::WindowStart(line, argc, argv);
    if (status >= 0) return status;
  }
  return halvoren::app::ConsoleStart(line, display);
}
