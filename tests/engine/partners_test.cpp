#include "engine/partners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/text.h"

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
      {"repeated names on both sides", {"a", "a", "a"}, {"a", "b", "a"}, {0, 2, no}},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchPartners(c.Source, c.Target), c.Expected) << c.Name;
}

// The rule spelt out name by name, for lists too long to check by hand.
std::vector<std::size_t> PartnersOneByOne(const std::vector<std::string>& source,
                                          const std::vector<std::string>& target) {
  std::vector<bool> taken(target.size(), false);
  std::vector<std::size_t> partners;
  for (const std::string& name : source) {
    std::size_t match = kNoPartner;
    for (std::size_t t = 0; t < target.size() && match == kNoPartner; ++t) {
      if (!taken[t] && target[t] == name) match = t;
    }
    for (std::size_t t = 0; t < target.size() && match == kNoPartner; ++t) {
      if (taken[t] || platform::FoldCase(target[t]) != platform::FoldCase(name)) continue;
      if (std::find(source.begin(), source.end(), target[t]) == source.end()) match = t;
    }
    if (match != kNoPartner) taken[match] = true;
    partners.push_back(match);
  }
  return partners;
}

// Names from a small alphabet in both cases, so that lists of a few hundred hold repeats, names
// equal but for case and names of every length the table meets.
TEST(MatchPartnersTest, LongListsFollowTheRuleNameByName) {
  std::mt19937 random(11);
  const auto names = [&](std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name;
      for (std::size_t n = 1 + random() % 3; n > 0; --n) name += "aAbB"[random() % 4];
      out.push_back(name);
    }
    return out;
  };
  for (const std::size_t size : {1U, 7U, 40U, 300U}) {
    for (int round = 0; round < 20; ++round) {
      const std::vector<std::string> source = names(size);
      const std::vector<std::string> target = names(size + round % 3);
      ASSERT_EQ(MatchPartners(source, target), PartnersOneByOne(source, target)) << size << " names, round " << round;
    }
  }
}

}  // namespace
}  // namespace halvoren::engine
