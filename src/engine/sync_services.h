// The services every routine works through and reports to, shared by the whole program for its
// lifetime: the file system, the host that shows what happens, the clock and the program folder.
// They hold no option and no run state, so a routine that needs nothing else takes these alone.
#pragma once

#include <string>

#include "engine/host.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace halvoren::engine {

struct SyncServices {
  platform::FileSystem& Fs;
  Host& Ui;
  platform::Clock& Time;
  // Ends with '/': the logs, the report files and the settings live there.
  std::string ProgramFolder;
};

}  // namespace halvoren::engine
