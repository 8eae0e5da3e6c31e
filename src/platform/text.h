// Text helpers shared by every layer: case folding, DOS-style wildcards, trimming.
#pragma once

#include <string>
#include <string_view>

namespace halvoren::platform {

// Unicode simple case folding of UTF-8 text; bytes that are not valid UTF-8 pass unchanged.
[[nodiscard]] std::string FoldCase(std::string_view text);
[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view b);
// Upper-cases as text (for log lines and exclusion fragments).
[[nodiscard]] std::string UpperCase(std::string_view text);
[[nodiscard]] std::string LowerCase(std::string_view text);

// DOS-style match: '*' any run, '?' one character, letter case ignored, "*.*" matches every
// name (also names without a dot), a pattern ending in ".*" also matches the bare stem.
[[nodiscard]] bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace halvoren::platform
