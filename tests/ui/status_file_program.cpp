// Halvoren32 as the window tests start it: the shipped program with its status line written to
// the file HALVOREN_STATUS_FILE names.
#include <cstdlib>

#include "app/halvoren32.h"
#include "support/status_file.h"

int main(int argc, char** argv) {
  const char* path = std::getenv("HALVOREN_STATUS_FILE");
  halvoren::testing::StatusFile status(path != nullptr ? path : "");
  return halvoren::app::RunHalvoren32(argc, argv, &status);
}
