/*
 * Checks the kLogSwitches table against LogOptions: the default in an entry equals that of a fresh
 * LogOptions, and controls, keys and group places do not repeat. Entries without an IncludeCaption
 * have place -1, and the other nine fill places 0 to 8.
 */
#include "reporting/log_switches.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace halvoren::reporting {
namespace {

TEST(LogSwitchesTest, EachOptionOnceWithTheWritersDefaultAndOnePlaceInTheGroup) {
  const LogOptions fresh;
  std::set<std::string> controls;
  std::set<std::string> keys;
  std::set<int> places;
  int shownWithTheFiles = 0;
  for (const LogSwitch& entry : kLogSwitches) {
    EXPECT_EQ(entry.Default, fresh.*entry.Field) << entry.Key;
    EXPECT_TRUE(controls.insert(entry.Control).second) << entry.Control;
    EXPECT_TRUE(keys.insert(entry.Key).second) << entry.Key;
    if (entry.IncludeCaption == nullptr) {
      ++shownWithTheFiles;
      EXPECT_EQ(entry.IncludePlace, -1) << entry.Key;
    } else {
      EXPECT_TRUE(places.insert(entry.IncludePlace).second) << entry.Key;
    }
  }
  // The twelve on/off fields of LogOptions, each reached by exactly one entry.
  LogOptions flipped;
  // An entry flips its field once. Two entries on the same field would flip it back, and the next
  // check would fail.
  for (const LogSwitch& entry : kLogSwitches) flipped.*entry.Field = !(flipped.*entry.Field);
  for (const LogSwitch& entry : kLogSwitches) EXPECT_NE(flipped.*entry.Field, fresh.*entry.Field) << entry.Key;
  EXPECT_EQ(controls.size(), 12u);
  EXPECT_EQ(shownWithTheFiles, 3);
  EXPECT_EQ(places, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace halvoren::reporting
