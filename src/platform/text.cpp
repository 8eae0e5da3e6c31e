#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unicode/uchar.h>

#include "platform/loadable_module.h"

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

// The ICU names carry its version (u_foldCase_72): the text of the macro the header maps them by.
#define HALVOREN_ICU_NAME(name) HALVOREN_ICU_TEXT(name)
#define HALVOREN_ICU_TEXT(name) #name

// ICU's simple (one code point to one code point) mappings, so that names fold the way the rest
// of the desktop folds them. Loaded at the first character past ASCII, which the fast paths below
// handle themselves: most runs never map ICU and its 30 MB of data.
struct CaseMaps {
  decltype(&u_tolower) Lower = nullptr;
  decltype(&u_toupper) Upper = nullptr;
  decltype(&u_foldCase) Fold = nullptr;
};

const CaseMaps& Icu() {
  static const CaseMaps maps = [] {
    CaseMaps loaded;
    std::string error;
    std::optional<LoadableModule> module = LoadableModule::Load(HALVOREN_ICU_LIBRARY, error);
    if (module) {
      loaded.Lower = reinterpret_cast<decltype(&u_tolower)>(module->Symbol(HALVOREN_ICU_NAME(u_tolower), error));
      loaded.Upper = reinterpret_cast<decltype(&u_toupper)>(module->Symbol(HALVOREN_ICU_NAME(u_toupper), error));
      loaded.Fold = reinterpret_cast<decltype(&u_foldCase)>(module->Symbol(HALVOREN_ICU_NAME(u_foldCase), error));
    }
    if (loaded.Lower == nullptr || loaded.Upper == nullptr || loaded.Fold == nullptr) {
      // Names that cannot be folded cannot be told apart safely on a target that ignores case.
      std::fprintf(stderr, "Halvoren32: cannot load the case mappings of ICU (%s)\n", error.c_str());
      std::_Exit(3);
    }
    return loaded;
  }();
  return maps;
}

char32_t LowerCode(char32_t c) { return static_cast<char32_t>(Icu().Lower(static_cast<UChar32>(c))); }
char32_t UpperCode(char32_t c) { return static_cast<char32_t>(Icu().Upper(static_cast<UChar32>(c))); }
char32_t FoldCode(char32_t c) {
  if (c < 0x80u) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return static_cast<char32_t>(Icu().Fold(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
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
  if (pattern == "*.*" || pattern == "*") return true;
  if (MatchFrom(pattern, name)) return true;
  // "stem.*" also takes the bare stem, so "*.*" takes every name.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

}  // namespace halvoren::platform
