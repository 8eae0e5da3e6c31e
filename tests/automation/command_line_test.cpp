#include "automation/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace halvoren::automation {
namespace {

struct SwitchCase {
  std::vector<std::string> Arguments;
  std::string Name;
  int Expected;
};

void PrintTo(const SwitchCase& c, std::ostream* out) {
  *out << c.Name << " in [";
  for (const std::string& a : c.Arguments) *out << " '" << a << "'";
  *out << " ]";
}

class FindSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(FindSwitchTest, ReturnsPositionOfFirstMatch) {
  const SwitchCase& c = GetParam();
  EXPECT_EQ(CommandLine(c.Arguments).FindSwitch(c.Name), c.Expected);
}

const std::string kSource = "/home/me/src";
const std::string kTarget = "/backup";

INSTANTIATE_TEST_SUITE_P(
    Forms, FindSwitchTest,
    ::testing::Values(
        // "AUTORUN": contained anywhere, or begun by "-A" or "-U", in any letter case.
        SwitchCase{{kSource, kTarget, "AUTORUN"}, "AUTORUN", 3},
        SwitchCase{{kSource, kTarget, "autorun"}, "AUTORUN", 3},
        SwitchCase{{kSource, kTarget, "-a"}, "AUTORUN", 3},
        SwitchCase{{kSource, kTarget, "-Autorun"}, "AUTORUN", 3},
        SwitchCase{{kSource, kTarget, "-u"}, "AUTORUN", 3},
        SwitchCase{{kSource, kTarget, "A"}, "AUTORUN", -1},
        // "MIN": contained, or begun by "-M" or "-I"; so "-I" also counts as "MIN".
        SwitchCase{{kSource, kTarget, "AUTORUN", "-m"}, "MIN", 4},
        SwitchCase{{kSource, kTarget, "AUTORUN", "MIN"}, "MIN", 4},
        SwitchCase{{kSource, kTarget, "AUTORUN", "-I"}, "MIN", 4},
        SwitchCase{{kSource, kTarget, "AUTORUN", "-I"}, "-I", 4},
        SwitchCase{{kSource, kTarget, "-O"}, "-O", 3},
        SwitchCase{{kSource, kTarget, "-O"}, "-I", -1},
        SwitchCase{{"-x", kSource, kTarget}, "-X", 1},
        SwitchCase{{kSource, kTarget, "AUTORUN"}, "-X", -1},
        // The first match wins.
        SwitchCase{{"-a", "AUTORUN"}, "AUTORUN", 1},
        // A folder path that holds a switch text counts for that switch.
        SwitchCase{{"/data/sync-x/src", kTarget, "AUTORUN"}, "-X", 1},
        SwitchCase{{kSource, "/mnt/my-docs", "AUTORUN"}, "-D", 2},
        // Characters after the first forming a whole number count for "-S" and "-D" only.
        SwitchCase{{kSource, kTarget, "D30"}, "-D", 3},
        SwitchCase{{kSource, kTarget, "D30"}, "-S", 3},
        SwitchCase{{kSource, kTarget, "-30"}, "-S", 3},
        SwitchCase{{kSource, kTarget, "-30"}, "-D", 3},
        SwitchCase{{kSource, kTarget, "S$1F"}, "-S", 3},
        SwitchCase{{kSource, kTarget, "X+5"}, "-S", 3},
        SwitchCase{{kSource, kTarget, "-30"}, "AUTORUN", -1},
        SwitchCase{{kSource, kTarget, "-30"}, "-X", -1},
        // "-D30" holds "-D" but its rest is no number, so it does not count for "-S".
        SwitchCase{{kSource, kTarget, "-D30"}, "-D", 3},
        SwitchCase{{kSource, kTarget, "-D30"}, "-S", -1},
        // A second character that starts a number leaves only the number rule: "-" followed by a
        // sign is no "-D" although it holds "-D".
        SwitchCase{{kSource, kTarget, "--D"}, "-D", -1},
        SwitchCase{{kSource, kTarget, "-1.5"}, "-S", -1},
        SwitchCase{{kSource, kTarget, "S"}, "-S", -1},
        SwitchCase{{kSource, kTarget, "-99999999999"}, "-S", -1},
        SwitchCase{{}, "AUTORUN", -1},
        SwitchCase{{}, "-S", -1}));

struct ParseCase {
  std::string Text;
  int ErrorPosition;
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << "'" << c.Text << "'"; }

class WholeNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(WholeNumberTest, ErrorPositionAsTheRuntimeLibrary) {
  EXPECT_EQ(WholeNumberErrorPosition(GetParam().Text), GetParam().ErrorPosition) << "'" << GetParam().Text << "'";
}

INSTANTIATE_TEST_SUITE_P(Texts, WholeNumberTest,
                         ::testing::Values(ParseCase{"30", 0}, ParseCase{"  30", 0}, ParseCase{"-30", 0},
                                           ParseCase{"+7", 0}, ParseCase{"$ff", 0}, ParseCase{"-$10", 0},
                                           ParseCase{"2147483647", 0}, ParseCase{"-2147483648", 0},
                                           ParseCase{"$FFFFFFFF", 0}, ParseCase{"", 1}, ParseCase{"X", 1},
                                           ParseCase{"UTORUN", 1}, ParseCase{"3X", 2}, ParseCase{"-", 2},
                                           ParseCase{"$", 2}, ParseCase{" ", 2}, ParseCase{" X", 2},
                                           ParseCase{"1.5", 2}, ParseCase{"2147483648", 10},
                                           ParseCase{"$1FFFFFFFF", 10}));

TEST(CommandLineTest, SkipsProgramPathAndNumbersArgumentsFromOne) {
  const char* argv[] = {"/usr/bin/Halvoren32", "/src", "/dst", "AUTORUN"};
  CommandLine line(4, argv);
  EXPECT_EQ(line.Count(), 3);
  EXPECT_EQ(line.Argument(1), "/src");
  EXPECT_EQ(line.Argument(3), "AUTORUN");
  EXPECT_EQ(line.Argument(0), "");
  EXPECT_EQ(line.Argument(4), "");
  EXPECT_TRUE(line.Has("autorun"));
  EXPECT_FALSE(line.Has("-X"));
  EXPECT_EQ(CommandLine(1, argv).FindSwitch("AUTORUN"), -1);
}

}  // namespace
}  // namespace halvoren::automation
