// printf-style padding of the report, log and message lines ("%-28s", "%9s"): widths are
// minimums, a longer text is never cut.
#pragma once

#include <cstddef>
#include <string>

namespace halvoren::reporting {

inline std::string PadRight(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text;
  return text + std::string(width - text.size(), ' ');
}

inline std::string PadLeft(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace halvoren::reporting
