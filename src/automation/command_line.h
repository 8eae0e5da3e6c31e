// The program's command-line arguments and the loose switch matching of the start: a switch
// also counts in shortened forms ("-a" for "AUTORUN"), embedded in a longer argument (a folder
// path holding "-X"), and, for "-S" and "-D", as any argument whose characters after the first
// form a whole number.
#pragma once

#include <string>
#include <vector>

namespace halvoren::automation {

class CommandLine {
 public:
  CommandLine() = default;
  // The arguments 1 to n; argument 0 (the program's own path) is left out by the caller.
  explicit CommandLine(std::vector<std::string> arguments);
  // From main's parameters; argv[0] is skipped.
  CommandLine(int argc, const char* const* argv);

  [[nodiscard]] int Count() const { return static_cast<int>(arguments_.size()); }
  // Argument `position` (1 to Count()); empty outside that range.
  [[nodiscard]] std::string Argument(int position) const;

  // The position (1 to Count()) of the first argument that matches the switch `name`, or -1.
  [[nodiscard]] int FindSwitch(const std::string& name) const;
  [[nodiscard]] bool Has(const std::string& name) const { return FindSwitch(name) > 0; }
  // Whether argument `position` matches the switch `name`; an operand matches none.
  [[nodiscard]] bool Matches(int position, const std::string& name) const;

  // Marks argument `position` as an operand (a folder, the batch file, the "-C" file): its
  // text is a name and counts for no switch, so "./my-old" is no "-O".
  void SetOperand(int position);
  [[nodiscard]] bool IsOperand(int position) const;
  // The "-C" argument, marked as an operand so that the file name in it counts for nothing else.
  void SetConfigOperand(int position);
  // Its position, -1 when none was marked.
  [[nodiscard]] int ConfigPosition() const { return configPosition_; }

 private:
  std::vector<std::string> arguments_;
  std::vector<bool> operands_;
  int configPosition_ = -1;
};

// The error position of the run-time library's whole-number parse of `text`: 0 when all of it
// is a 32-bit number (leading blanks, an optional sign, "$" for hexadecimal), 1 when it is empty
// or its first character cannot start a number, else the 1-based position of the first
// character that does not fit.
[[nodiscard]] int WholeNumberErrorPosition(const std::string& text);

}  // namespace halvoren::automation
