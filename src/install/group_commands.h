// The six commands that make the program group and its items.
#pragma once

#include <string>
#include <vector>

namespace halvoren::install {

inline constexpr const char* kGroupName = "Halvoren";
inline constexpr const char* kReplacedItemName = "Halvoren Folder Zezizizadir";
// The main program HVInstall looks for beside itself before it makes the group.
inline constexpr const char* kMainProgramName = "Halvoren32";
inline constexpr const char* kMainProgramMissingTitle = "Error Message";
inline constexpr const char* kMainProgramMissingText = "Cannot Locate Halvoren application!";
inline constexpr const char* kGroupCreatedText = "Halvoren Program Group and Icon Created!";

// The names of the three items, relative to the program folder.
struct GroupItemNames {
  std::string Program = kMainProgramName;
  std::string Help;
  std::string Readme;
};

// `pattern` with its "%s" replaced by `argument`, followed by CR LF. Built in a string, so a
// command is never cut or overrun whatever the length of the program folder.
[[nodiscard]] std::string FormatCommand(const std::string& pattern, const std::string& argument);

// CreateGroup, ReplaceItem, three AddItem (program folder + name, each with the ",,,," tail
// that leaves title, icon and position to the menu) and ShowGroup, in that order.
// `programFolder` is used as found, with its trailing '/'.
[[nodiscard]] std::vector<std::string> BuildGroupCommands(const std::string& programFolder,
                                                          const GroupItemNames& items);

}  // namespace halvoren::install
