/*
 * Runs the console countdown to its end and into a stop without real waiting, and compares the
 * exact text it writes. The scripted subclass answers the stop question from a function and adds
 * up the pauses, while the fixture points the notice's output at a temporary file that Written
 * reads back. A test must set Stop before it calls Show, because an empty std::function throws
 * when called.
 */
#include "console/console_countdown.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace halvoren::console {
namespace {

using automation::CountdownAnswer;
using automation::kCountdownFirstLine;

// The countdown with its stop requests scripted and its pauses counted instead of slept.
class ScriptedCountdown final : public ConsoleCountdown {
 public:
  std::function<bool()> Stop;
  int Slept = 0;

 protected:
  bool StopRequested() override { return Stop(); }
  void Sleep(int milliseconds) override { Slept += milliseconds; }
};

class ConsoleCountdownTest : public ::testing::Test {
 protected:
  ConsoleCountdownTest() { Notice.Out = Out; }
  ~ConsoleCountdownTest() override { std::fclose(Out); }

  std::string Written() {
    std::fflush(Out);
    std::rewind(Out);
    std::string text;
    for (int c; (c = std::fgetc(Out)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  std::FILE* Out = std::tmpfile();
  ScriptedCountdown Notice;
  const int& Slept = Notice.Slept;
};

TEST_F(ConsoleCountdownTest, CountsEverySecondAndGoesOn) {
  Notice.Stop = [] { return false; };
  EXPECT_EQ(Notice.Show(kCountdownFirstLine, 3, 0), CountdownAnswer::Go);
  EXPECT_EQ(Slept, 3000);
  EXPECT_EQ(Written(),
            "Automatic batch operation will begin in 3 seconds.\n"
            "Automatic batch operation will begin in 2 seconds.\n"
            "Automatic batch operation will begin in 1 seconds.\n");
}

TEST_F(ConsoleCountdownTest, StopRequestIsStop) {
  int asked = 0;
  // Questions 1 to 15 are answered no and the 16th yes. By then 1500 ms have been slept, so the
  // stop falls halfway through the second announced as 29.
  Notice.Stop = [&] { return ++asked > 15; };
  EXPECT_EQ(Notice.Show(kCountdownFirstLine, 30, 0), CountdownAnswer::Stop);
  EXPECT_EQ(Slept, 1500);
  EXPECT_EQ(Written(),
            "Automatic batch operation will begin in 30 seconds.\n"
            "Automatic batch operation will begin in 29 seconds.\n"
            "Stopped: no automatic operation.\n");
}

}  // namespace
}  // namespace halvoren::console
