// The countdown notice without a display: one line a second on standard error; Ctrl-C or
// SIGTERM is "&Stop".
#pragma once

#include <cstdio>
#include <string>

#include "automation/countdown.h"

namespace halvoren::console {

class ConsoleCountdown : public automation::CountdownNotice {
 public:
  [[nodiscard]] automation::CountdownAnswer Show(const std::string& firstLine, int seconds, int placement) override;

  std::FILE* Out = stderr;

 protected:
  // Asked ten times a second: a stop signal arrived.
  [[nodiscard]] virtual bool StopRequested();
  virtual void Sleep(int milliseconds);
};

}  // namespace halvoren::console
