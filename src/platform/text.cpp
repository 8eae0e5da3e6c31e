#include "platform/text.h"

#include <cstddef>
#include <cstdint>

namespace halvoren::platform {

namespace {

// One character of UTF-8 text. A byte that does not start a valid sequence is a character of its
// own, given a value above the Unicode range so that it only ever equals the same byte.
struct Char {
  char32_t Code = 0;
  std::size_t Length = 1;
  bool Valid = true;
};

constexpr char32_t kInvalidBase = 0x110000;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

Char Decode(std::string_view text, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(text[at]);
  if (b0 < 0x80u) return {b0, 1, true};
  const std::size_t left = text.size() - at;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (b0 >= 0xC2u && b0 <= 0xDFu && left >= 2 && IsContinuation(byte(1))) {
    return {static_cast<char32_t>(((b0 & 0x1Fu) << 6) | (byte(1) & 0x3Fu)), 2, true};
  }
  if (b0 >= 0xE0u && b0 <= 0xEFu && left >= 3 && IsContinuation(byte(1)) && IsContinuation(byte(2))) {
    const char32_t code = ((b0 & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    if (code >= 0x800u && (code < 0xD800u || code > 0xDFFFu)) return {code, 3, true};
  }
  if (b0 >= 0xF0u && b0 <= 0xF4u && left >= 4 && IsContinuation(byte(1)) && IsContinuation(byte(2)) &&
      IsContinuation(byte(3))) {
    const char32_t code =
        ((b0 & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
    if (code >= 0x10000u && code <= 0x10FFFFu) return {code, 4, true};
  }
  return {kInvalidBase + b0, 1, false};
}

void Encode(char32_t code, std::string& out) {
  if (code < 0x80u) {
    out += static_cast<char>(code);
  } else if (code < 0x800u) {
    out += static_cast<char>(0xC0u | (code >> 6));
    out += static_cast<char>(0x80u | (code & 0x3Fu));
  } else if (code < 0x10000u) {
    out += static_cast<char>(0xE0u | (code >> 12));
    out += static_cast<char>(0x80u | ((code >> 6) & 0x3Fu));
    out += static_cast<char>(0x80u | (code & 0x3Fu));
  } else {
    out += static_cast<char>(0xF0u | (code >> 18));
    out += static_cast<char>(0x80u | ((code >> 12) & 0x3Fu));
    out += static_cast<char>(0x80u | ((code >> 6) & 0x3Fu));
    out += static_cast<char>(0x80u | (code & 0x3Fu));
  }
}

bool InRange(char32_t code, char32_t first, char32_t last) { return code >= first && code <= last; }
bool IsEven(char32_t code) { return (code & 1u) == 0; }

char32_t LowerCode(char32_t c) {
  if (c < 0x80u) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (InRange(c, 0xC0, 0xDE)) return c == 0xD7 ? c : c + 0x20;
  if (c < 0x100u) return c;
  if (c < 0x180u) {
    // Latin Extended-A: upper/lower pairs, the upper one first; the pairing flips parity twice.
    if (InRange(c, 0x100, 0x12F) || InRange(c, 0x132, 0x137) || InRange(c, 0x14A, 0x177)) {
      return IsEven(c) ? c + 1 : c;
    }
    if (InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E)) return IsEven(c) ? c : c + 1;
    if (c == 0x178) return 0xFF;
    return c;
  }
  if (InRange(c, 0x386, 0x3AB)) {
    if (c == 0x386) return 0x3AC;
    if (InRange(c, 0x388, 0x38A)) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (InRange(c, 0x38E, 0x38F)) return c + 63;
    if (InRange(c, 0x391, 0x3AB) && c != 0x3A2) return c + 0x20;
    return c;
  }
  if (InRange(c, 0x400, 0x52F)) {
    if (c <= 0x40F) return c + 0x50;
    if (c <= 0x42F) return c + 0x20;
    if (InRange(c, 0x460, 0x481) || InRange(c, 0x48A, 0x4BF) || InRange(c, 0x4D0, 0x52F)) {
      return IsEven(c) ? c + 1 : c;
    }
    if (c == 0x4C0) return 0x4CF;
    if (InRange(c, 0x4C1, 0x4CE)) return IsEven(c) ? c : c + 1;
    return c;
  }
  if (InRange(c, 0x1E00, 0x1E95) || InRange(c, 0x1EA0, 0x1EFF)) return IsEven(c) ? c + 1 : c;
  if (c == 0x1E9E) return 0xDF;
  return c;
}

char32_t UpperCode(char32_t c) {
  if (c < 0x80u) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (InRange(c, 0xE0, 0xFE)) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;
  if (c < 0x100u) return c;
  if (c < 0x180u) {
    if (InRange(c, 0x100, 0x12F) || InRange(c, 0x132, 0x137) || InRange(c, 0x14A, 0x177)) {
      return IsEven(c) ? c : c - 1;
    }
    if (InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E)) return IsEven(c) ? c - 1 : c;
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    return c;
  }
  if (InRange(c, 0x3AC, 0x3CE)) {
    if (c == 0x3AC) return 0x386;
    if (InRange(c, 0x3AD, 0x3AF)) return c - 37;
    if (c == 0x3CC) return 0x38C;
    if (InRange(c, 0x3CD, 0x3CE)) return c - 63;
    if (c == 0x3C2) return 0x3A3;
    if (InRange(c, 0x3B1, 0x3CB)) return c - 0x20;
    return c;
  }
  if (InRange(c, 0x430, 0x52F)) {
    if (c <= 0x44F) return c - 0x20;
    if (c <= 0x45F) return c - 0x50;
    if (InRange(c, 0x460, 0x481) || InRange(c, 0x48A, 0x4BF) || InRange(c, 0x4D0, 0x52F)) {
      return IsEven(c) ? c : c - 1;
    }
    if (c == 0x4CF) return 0x4C0;
    if (InRange(c, 0x4C1, 0x4CE)) return IsEven(c) ? c - 1 : c;
    return c;
  }
  if (InRange(c, 0x1E00, 0x1E95) || InRange(c, 0x1EA0, 0x1EFF)) return IsEven(c) ? c : c - 1;
  return c;
}

// Simple case folding: lower case, plus the letters whose folded form is not their lower case.
char32_t FoldCode(char32_t c) {
  if (c < 0x80u) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  switch (c) {
    case 0xB5: return 0x3BC;   // micro sign -> Greek mu
    case 0x17F: return 's';    // long s
    case 0x3C2: return 0x3C3;  // final sigma
    default: return LowerCode(c);
  }
}

char32_t FoldedChar(const Char& ch) { return ch.Valid ? FoldCode(ch.Code) : ch.Code; }

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80u) return false;
  }
  return true;
}

template <class Map>
std::string MapText(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Char ch = Decode(text, at);
    if (ch.Valid) {
      Encode(map(ch.Code), out);
    } else {
      out += text[at];
    }
    at += ch.Length;
  }
  return out;
}

bool MatchFrom(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  // Where the last '*' was seen and where in the name its run would end next: on a mismatch the
  // run grows by one character and matching resumes after the '*'. Earlier stars never need to be
  // revisited, so the cost stays at most pattern length times name length.
  std::size_t starPattern = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      if (pattern[p] == '*') {
        starPattern = ++p;
        starName = n;
        continue;
      }
      const Char nameChar = Decode(name, n);
      if (pattern[p] == '?') {
        ++p;
        n += nameChar.Length;
        continue;
      }
      const Char patternChar = Decode(pattern, p);
      if (FoldedChar(patternChar) == FoldedChar(nameChar)) {
        p += patternChar.Length;
        n += nameChar.Length;
        continue;
      }
    }
    if (starPattern == std::string_view::npos) return false;
    starName += Decode(name, starName).Length;
    n = starName;
    p = starPattern;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::string FoldCase(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
  }
  return MapText(text, FoldCode);
}

std::string UpperCase(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
  }
  return MapText(text, UpperCode);
}

std::string LowerCase(std::string_view text) {
  if (IsAscii(text)) return FoldCase(text);
  return MapText(text, LowerCode);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const Char ca = Decode(a, i);
    const Char cb = Decode(b, j);
    if (FoldedChar(ca) != FoldedChar(cb)) return false;
    i += ca.Length;
    j += cb.Length;
  }
  return i == a.size() && j == b.size();
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (MatchFrom(pattern, name)) return true;
  // "stem.*" also takes the bare stem, so "*.*" takes every name.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

}  // namespace halvoren::platform
