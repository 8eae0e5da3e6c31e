// The entry of the window module: the start of Halvoren32 with its window.
#include "program/program_start.h"
#include "program/window_entry.h"
#include "ui/window_start.h"

extern "C" __attribute__((visibility("default"))) int halvoren_window_main(const halvoren::program::WindowCall* call) {
  using namespace halvoren;
  if (call == nullptr || call->Version != program::kWindowCallVersion) return program::kWindowCallRefused;
  ui::WindowFrontend window(*call->Argc, call->Argv);
  if (call->Status != nullptr) window.ObserveStatus(*call->Status);
  return program::ProgramStart(*call->Line, window, {call->MinuteMs});
}
