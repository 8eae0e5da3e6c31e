/*
 * Rewrites a text byte by byte into a one-line form and back, keeping no state between calls.
 * Escaping first asks NeedsEscape, so an ordinary name is copied whole. Unescaping reads left to
 * right and consumes each escape in one step, so an escaped backslash never starts another escape.
 */
#include "reporting/escaped_text.h"

namespace halvoren::reporting {

namespace {

// The parameter is unsigned: as a signed char, a UTF-8 byte such as 0xC3 would be negative and
// pass as below 0x20.
bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool NeedsEscape(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsControl(byte) || c == '\\') return true;
  }
  return false;
}

std::string EscapeControls(std::string_view text) {
  if (!NeedsEscape(text)) return std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (IsControl(byte)) {
          out += "\\x";
          // High half first: byte 0x1B gives 1, then B.
          out += kHex[byte >> 4];
          out += kHex[byte & 0x0F];
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string UnescapeControls(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == 'n' || next == 't' || next == 'r' || next == '\\') {
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\\';
      ++i;
    } else if (next == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
      i += 3;
    } else {
      // Only the backslash is copied here; the next pass takes what follows, so \q stays \q.
      out += text[i];
    }
  }
  return out;
}

}  // namespace halvoren::reporting
