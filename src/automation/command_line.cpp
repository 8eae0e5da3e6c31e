/*
 * Holds the program's arguments, counted from 1, and finds switches among them by loose matching.
 * Arguments marked as operands are passed over by the search, so they must be marked before the
 * switches are read. Whether the text after an argument's first character is a number decides
 * which matching rule applies.
 */
#include "automation/command_line.h"

#include <cstdint>

namespace halvoren::automation {

namespace {

// Changes only a to z, independent of the locale; the bytes of UTF-8 letters outside ASCII stay as
// they are.
std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool StartsWith(const std::string& text, char first, char second) {
  return text.size() >= 2 && text[0] == first && text[1] == second;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

// Starts at 1 because argv[0] is the program's name.
CommandLine::CommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

std::string CommandLine::Argument(int position) const {
  if (position < 1 || position > Count()) return {};
  return arguments_[static_cast<std::size_t>(position - 1)];
}

// Returns 0 for a valid whole number, otherwise the 1-based position of the first fault: "12x"
// gives 3, a lone "-" gives 2 and an empty text 1. Leading blanks are allowed, trailing ones are
// not.
int WholeNumberErrorPosition(const std::string& text) {
  if (text.empty()) return 1;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  }
  // A sign, "$" or blanks need at least one digit after them; the position is that of the
  // missing digit, one past the end.
  const std::size_t firstDigit = i;
  std::uint64_t value = 0;
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) break;
    value = value * (hex ? 16u : 10u) + static_cast<std::uint64_t>(digit);
    // Tested after each digit, so the 64-bit value cannot overflow. "2147483648" fails at position
    // 10, while "-2147483648" is accepted.
    if (value > limit) return static_cast<int>(i + 1);
  }
  if (i == text.size() && i > firstDigit) return 0;
  return static_cast<int>(i + 1);
}

void CommandLine::SetOperand(int position) {
  if (position < 1 || position > Count()) return;
  // The marks get their full size with the first operand; until then the vector is empty and
  // IsOperand answers false.
  operands_.resize(arguments_.size(), false);
  operands_[static_cast<std::size_t>(position - 1)] = true;
}

void CommandLine::SetConfigOperand(int position) {
  if (position < 1 || position > Count()) return;
  SetOperand(position);
  configPosition_ = position;
}

bool CommandLine::IsOperand(int position) const {
  const auto index = static_cast<std::size_t>(position - 1);
  return position >= 1 && index < operands_.size() && operands_[index];
}

bool CommandLine::Matches(int position, const std::string& name) const {
  if (position < 1 || position > Count() || IsOperand(position)) return false;
  const std::string upperName = AsciiUpper(name);
  const std::string p = AsciiUpper(arguments_[static_cast<std::size_t>(position - 1)]);
  const std::string r = p.empty() ? std::string() : p.substr(1);
  const int errorPosition = WholeNumberErrorPosition(r);
  // Position 1 means that the text after the first character does not begin like a number.
  // "AUTORUN" is then met by an argument containing it, or by one beginning with "-A" or "-U".
  if (errorPosition == 1 && !upperName.empty()) {
    if (p.find(upperName) != std::string::npos) return true;
    if (StartsWith(p, '-', upperName[0])) return true;
    if (upperName.size() >= 2 && StartsWith(p, '-', upperName[1])) return true;
  }
  // A bare number counts for names whose second letter is S or D: "-15" leaves "15", so it matches
  // both "-S" and "-D".
  return upperName.size() >= 2 && (upperName[1] == 'S' || upperName[1] == 'D') && errorPosition == 0;
}

int CommandLine::FindSwitch(const std::string& name) const {
  for (int i = 1; i <= Count(); ++i) {
    if (Matches(i, name)) return i;
  }
  return -1;
}

}  // namespace halvoren::automation
