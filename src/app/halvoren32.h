// Halvoren32 from its command line to its exit status: the one place that knows both front
// ends, the window where a display answers and the console where none does.
#pragma once

#include <cstdint>

namespace halvoren::ui {
class StatusObserver;
}

namespace halvoren::app {

// What a test build of the program adds; the shipped program keeps the defaults.
struct TestAids {
  // Follows the window's status line (the console has none).
  ui::StatusObserver* Status = nullptr;
  // The length of a schedule minute.
  std::int64_t MinuteMs = 60000;
};

[[nodiscard]] int RunHalvoren32(int argc, char** argv, const TestAids& aids = {});

}  // namespace halvoren::app
