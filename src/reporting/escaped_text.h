// Names as the logs and the report show them: a file name may hold any byte but '/' and NUL, and
// a line feed or tab in a name must not break a log line or a report line into forged ones.
#pragma once

#include <string>
#include <string_view>

namespace halvoren::reporting {

// Control characters (bytes below 0x20 and 0x7F) become \n, \t, \r or \xHH (two upper-case hex
// digits); a backslash becomes \\ so that the text reads back unambiguously. Other bytes,
// UTF-8 included, stay as they are.
[[nodiscard]] std::string EscapeControls(std::string_view text);
// The reverse of EscapeControls; a backslash not starting one of its escapes is kept as it is.
[[nodiscard]] std::string UnescapeControls(std::string_view text);
// True when EscapeControls would change the text.
[[nodiscard]] bool NeedsEscape(std::string_view text);

}  // namespace halvoren::reporting
