// Whole text files of the settings layer (configuration, batch and password files), read and
// written as bytes through a FileSystem so that tests can inject faults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace halvoren::settings {

// The bytes of a file; ENOENT when it does not exist.
[[nodiscard]] platform::IoValue<std::string> ReadFileText(platform::FileSystem& fs, const std::string& path);

// True when `path` names an existing regular file.
[[nodiscard]] bool FileExists(platform::FileSystem& fs, const std::string& path);

// Creates or replaces `path` with `bytes`: written to a temporary file beside it and renamed
// over it, so that a failure leaves the old file as it was and no half-written file behind.
// With `ownerOnly` the file is readable and writable by its owner alone (0600) from before its
// first byte: for files holding a password.
[[nodiscard]] platform::IoStatus WriteFileAtomically(platform::FileSystem& fs, const std::string& path,
                                                     std::string_view bytes, bool ownerOnly = false);

// Lines ended by CR LF, LF or a CR alone; a last line without an end counts, an empty tail does
// not.
[[nodiscard]] std::vector<std::string> SplitLines(std::string_view text);

// Every line followed by CR LF.
[[nodiscard]] std::string JoinLines(const std::vector<std::string>& lines);

// A log name as a file, a row or a field gives it, reduced to its last path part so that the
// logs always lie in the program folder; `fallback` when nothing is left of it ("", "dir/", "..").
[[nodiscard]] std::string LogNameInProgramFolder(const std::string& name, const std::string& fallback);

// `path` with the extension of its file name replaced by `extension` (which includes the point);
// a name without extension gets it appended, an empty path stays empty.
[[nodiscard]] std::string ChangeFileExt(const std::string& path, const std::string& extension);

// A whole number: decimal with an optional sign, or hexadecimal after "0x"/"0X" (more than two
// characters); blanks around it are allowed. False for anything else, "0x" alone included.
[[nodiscard]] bool ParseWholeNumber(std::string_view text, long long& value);
// Whether `text` is a whole number in the form above, of any length, and that number is not 0.
// False when it is no number.
[[nodiscard]] bool IsNonZeroWholeNumber(std::string_view text, bool& nonZero);

}  // namespace halvoren::settings
