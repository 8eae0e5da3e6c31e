// Halvoren32 from its command line to its exit status: the one place that knows both front
// ends, the window where a display answers and the console where none does.
#pragma once

namespace halvoren::ui {
class StatusObserver;
}

namespace halvoren::app {

// `status`, when given, follows the window's status line (the console has none).
[[nodiscard]] int RunHalvoren32(int argc, char** argv, ui::StatusObserver* status);

}  // namespace halvoren::app
