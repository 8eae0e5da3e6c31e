/*
 * Reads and writes whole files through a FileSystem and supplies the text helpers for lines, paths
 * and numbers that go with them. A file's bytes come in through ReadFileText and are cut up by
 * SplitLines; on the way out JoinLines builds the text and WriteFileAtomically puts it in place.
 * Failures come back as a status or a false result.
 */
#include "settings/file_text.h"

#include <cerrno>
#include <charconv>

#include "platform/paths.h"

namespace halvoren::settings {

platform::IoValue<std::string> ReadFileText(platform::FileSystem& fs, const std::string& path) {
  platform::IoValue<std::string> result;
  auto handle = fs.OpenRead(path);
  if (!handle) {
    result.Error = handle.Error;
    return result;
  }
  char buffer[16384];
  // A read may return less than the buffer holds, so the loop goes on until one returns 0 bytes.
  // An empty file therefore gives an empty value without an error.
  for (;;) {
    auto got = fs.Read(handle.Value, buffer, sizeof buffer);
    if (!got) {
      result.Error = got.Error;
      // Text read before the failure is dropped, so a caller never takes part of a file for the
      // whole.
      result.Value.clear();
      break;
    }
    if (got.Value == 0) break;
    result.Value.append(buffer, got.Value);
  }
  (void)fs.Close(handle.Value);
  return result;
}

bool FileExists(platform::FileSystem& fs, const std::string& path) {
  auto entry = fs.Stat(path, false);
  return entry && entry.Value.Kind == platform::EntryKind::File;
}

platform::IoStatus WriteFileAtomically(platform::FileSystem& fs, const std::string& path, std::string_view bytes,
                                       bool ownerOnly) {
  // Lies in the same folder as the target, because a rename replaces a file in one step only
  // within one file system.
  const std::string temporary = path + ".tmp~";
  auto handle = fs.OpenWrite(temporary, false);
  if (!handle) return {handle.Error};
  platform::IoStatus status;
  if (ownerOnly) status = fs.SetPermissions(handle.Value, 0600);
  if (status) status = fs.Write(handle.Value, bytes.data(), bytes.size());
  // Flushed before the rename; otherwise a crash could leave the new name on a file whose bytes
  // never reached the disk.
  if (status) status = fs.Sync(handle.Value);
  // Closes on failure too, but its own error counts only when nothing failed earlier, so the
  // caller sees the first cause.
  platform::IoStatus closed = fs.Close(handle.Value);
  if (status) status = closed;
  if (status) status = fs.Rename(temporary, path);
  if (!status) (void)fs.RemoveFile(temporary);
  return status;
}

std::vector<std::string> SplitLines(std::string_view text) {
  // CR LF, LF, or a CR alone (files from editors that end lines that way): no stored text holds
  // a bare CR, the escape of stored passwords and cells sees to that.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // Takes CR LF as one end; without this step the LF would add an empty line after each line.
    // "a\r\n\r\nb" gives "a", "" and "b".
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

// Gives back what SplitLines took apart, with the line ends made uniform: "a\nb" split and joined
// becomes "a\r\nb\r\n". No lines give an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string LogNameInProgramFolder(const std::string& name, const std::string& fallback) {
  const std::string last = platform::LastPathPart(name);
  if (last.empty() || last == "." || last == "..") return fallback;
  return last;
}

// Looks at the digits without converting them, so a number too long for ParseWholeNumber still
// gets an answer. "-00" is a number and zero, "0x0A" is non-zero. On a false result nonZero is
// left untouched.
bool IsNonZeroWholeNumber(std::string_view text, bool& nonZero) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool hex = false;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = true;
    text.remove_prefix(2);
  } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  bool anyNonZero = false;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    const bool hexDigit = hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    if (!digit && !hexDigit) return false;
    if (c != '0') anyNonZero = true;
  }
  nonZero = anyNonZero;
  return true;
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  if (path.empty()) return path;
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A point before the last slash belongs to a folder: "a.b/c" with ".LOG" becomes "a.b/c.LOG",
  // while "a/b.CFG" becomes "a/b.LOG".
  if (dot == std::string::npos || dot < nameStart) return path + extension;
  return path.substr(0, dot) + extension;
}

bool ParseWholeNumber(std::string_view text, long long& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return false;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text[0] == '+') {
    text.remove_prefix(1);
    // from_chars accepts a leading minus but no plus, so the plus is removed above; this test
    // keeps "+-5" from then passing as -5.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  }
  long long parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
  // Rejects values beyond the range of long long as well as trailing characters, as in "12a". The
  // caller's value is assigned only after all checks, so it survives a failure.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (base == 16 && parsed < 0) return false;
  value = parsed;
  return true;
}

}  // namespace halvoren::settings
