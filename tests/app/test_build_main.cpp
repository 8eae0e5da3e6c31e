// Halvoren32 as the tests start it where they need its test aids: the shipped program with its
// window's status line appended to the file HALVOREN_STATUS_FILE names, and a schedule minute
// of HALVOREN_MINUTE_SECONDS seconds (1 to 60).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/halvoren32.h"
#include "support/status_file.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::int64_t MinuteMs(const std::string& seconds) {
  char* end = nullptr;
  const long value = std::strtol(seconds.c_str(), &end, 10);
  if (seconds.empty() || *end != '\0' || value < 1 || value > 60) return 60000;
  return value * 1000;
}

}  // namespace

int main(int argc, char** argv) {
  halvoren::testing::StatusFile status(Env("HALVOREN_STATUS_FILE"));
  return halvoren::app::RunHalvoren32(argc, argv, {&status, MinuteMs(Env("HALVOREN_MINUTE_SECONDS"))});
}
