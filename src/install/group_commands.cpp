/*
 * Turns patterns and names into the bracketed text commands for the program group, one
 * FormatCommand call per command.
 */
#include "install/group_commands.h"

namespace halvoren::install {

std::string FormatCommand(const std::string& pattern, const std::string& argument) {
  std::string command = pattern;
  // Replaces the first "%s" and no other, so a "%s" inside the argument stays as it is; a pattern
  // without one passes through unchanged.
  if (const std::size_t at = command.find("%s"); at != std::string::npos) command.replace(at, 2, argument);
  return command + "\r\n";
}

std::vector<std::string> BuildGroupCommands(const std::string& programFolder, const GroupItemNames& items) {
  return {
      FormatCommand("[CreateGroup(%s)]", kGroupName),
      FormatCommand("[ReplaceItem(%s)]", kReplacedItemName),
      FormatCommand("[AddItem(%s)]", programFolder + items.Program + ",,,,"),
      FormatCommand("[AddItem(%s)]", programFolder + items.Help + ",,,,"),
      FormatCommand("[AddItem(%s)]", programFolder + items.Readme + ",,,,"),
      FormatCommand("[ShowGroup(%s)]", kGroupName),
  };
}

}  // namespace halvoren::install
