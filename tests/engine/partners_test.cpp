#include "engine/partners.h"

#include <gtest/gtest.h>

namespace halvoren::engine {
namespace {

TEST(MatchPartnersTest, ExactFirstThenCaseOnlyNeverTwice) {
  constexpr std::size_t no = kNoPartner;
  struct Case {
    const char* Name;
    std::vector<std::string> Source;
    std::vector<std::string> Target;
    std::vector<std::size_t> Expected;
  } cases[] = {
      {"nothing", {}, {"a"}, {}},
      {"no partner", {"a"}, {"b"}, {no}},
      {"exact", {"a"}, {"a"}, {0}},
      {"case only", {"Report.DOC"}, {"report.doc"}, {0}},
      {"beyond ascii", {"\xC3\x84rger"}, {"\xC3\xA4RGER"}, {0}},
      {"exact before case", {"a"}, {"A", "a"}, {1}},
      {"crossed pairs", {"a", "A"}, {"A", "a"}, {1, 0}},
      // "a" has no exact partner, and "A" is the exact partner of a later source name.
      {"own name kept for its owner", {"a", "A"}, {"A"}, {no, 0}},
      {"one case partner for two names", {"Ab", "aB"}, {"AB"}, {0, no}},
      {"lowest of equals", {"x"}, {"X", "X"}, {0}},
      {"repeated source name", {"a", "a"}, {"a"}, {0, no}},
      {"same fold, third spelling", {"ab", "AB"}, {"Ab", "ab"}, {1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchPartners(c.Source, c.Target), c.Expected) << c.Name;
}

}  // namespace
}  // namespace halvoren::engine
