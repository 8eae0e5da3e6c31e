#include <clocale>
#include <cstdlib>

#include "app/console_start.h"
#include "automation/command_line.h"
#include "platform/locale_format.h"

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
  return halvoren::app::ConsoleStart(line, Set("DISPLAY") || Set("WAYLAND_DISPLAY"));
}
