/*
 * Treats the profile as a flat list of lines with no parsed copy beside it, so every lookup and
 * change scans lines_ again. FindSection turns a section name into a range of lines, FindKey
 * searches that range, and the readers and WriteString build on these two. An index or a view into
 * a line therefore holds only until lines_ next changes. Nothing reaches the disk before Save,
 * which writes what Text joins together.
 */
#include "settings/profile_file.h"

#include <cerrno>
#include <climits>

#include "platform/text.h"
#include "settings/file_text.h"

namespace halvoren::settings {

namespace {

constexpr std::size_t npos = std::string::npos;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsBlank(std::string_view line) { return Trim(line).empty(); }

// The name of a "[Name]" line.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  // The first closing bracket ends the name and the rest of the line is ignored: "[Main] x" gives
  // close = 5 and the four characters "Main". Without a closing bracket the line is no heading and
  // stays part of the section above it.
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

// Key and value of a "key=value" line; comment lines (";") and lines without '=' are none.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return false;
  // The first '=' splits the line, so "a=b=c" gives the key "a" and the value "b=c".
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return false;
  key = Trim(trimmed.substr(0, equals));
  value = Trim(trimmed.substr(equals + 1));
  // Both views are already set when an empty key makes the result false, so callers use them only
  // after true. An empty value is accepted.
  return !key.empty();
}

// The limit counts bytes and applies to reading only; a longer value stays whole in its line and
// in a save.
std::string Cut(std::string_view value) { return std::string(value.substr(0, kProfileValueLimit)); }

}  // namespace

ProfileFile::ProfileFile(const std::string& text) : lines_(SplitLines(text)) {}

ProfileFile ProfileFile::Load(platform::FileSystem& fs, const std::string& path, int* error) {
  auto text = ReadFileText(fs, path);
  if (error != nullptr) *error = text.Error == ENOENT ? 0 : text.Error;
  if (!text) return ProfileFile();
  return ProfileFile(text.Value);
}

bool ProfileFile::FindSection(const std::string& section, Range& range) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (!SectionName(lines_[i], name) || !platform::EqualsNoCase(name, section)) continue;
    range.Header = i;
    range.End = i + 1;
    std::string_view other;
    while (range.End < lines_.size() && !SectionName(lines_[range.End], other)) ++range.End;
    return true;
  }
  return false;
}

std::size_t ProfileFile::FindKey(const Range& range, const std::string& key) const {
  for (std::size_t i = range.Header + 1; i < range.End; ++i) {
    std::string_view name;
    std::string_view value;
    if (KeyLine(lines_[i], name, value) && platform::EqualsNoCase(name, key)) return i;
  }
  return npos;
}

// A key with an empty value returns the empty text, not the fallback. The fallback is also
// returned when only a later section of the same name holds the key.
std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& fallback) const {
  Range range{};
  if (!FindSection(section, range)) return fallback;
  const std::size_t index = FindKey(range, key);
  if (index == npos) return fallback;
  std::string_view name;
  std::string_view value;
  (void)KeyLine(lines_[index], name, value);
  return Cut(value);
}

bool ProfileFile::HasKey(const std::string& section, const std::string& key) const {
  Range range{};
  return FindSection(section, range) && FindKey(range, key) != npos;
}

int ProfileFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
  const std::string text = ReadString(section, key, "");
  long long value = 0;
  if (!ParseWholeNumber(text, value)) return fallback;
  const bool hex = text.find_first_of("xX") != npos;
  // 0xFFFFFFFF becomes -1 here, while the same number in decimal, 4294967295, fails the range
  // check below and gives the fallback. 0x100000000 is too large for this branch and falls back as
  // well.
  if (hex && value <= 0xFFFFFFFFLL) return static_cast<int>(static_cast<std::uint32_t>(value));
  if (value < INT_MIN || value > INT_MAX) return fallback;
  return static_cast<int>(value);
}

bool ProfileFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  // A number of any size counts: 4294967296 is not 0 even though it does not fit an int.
  bool nonZero = false;
  if (!IsNonZeroWholeNumber(ReadString(section, key, ""), nonZero)) return fallback;
  return nonZero;
}

void ProfileFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Range range{};
  if (!FindSection(section, range)) {
    // One blank line sets the new section off; none is added to an empty profile or after a line
    // that is already blank.
    if (!lines_.empty() && !IsBlank(lines_.back())) lines_.emplace_back();
    lines_.push_back("[" + section + "]");
    lines_.push_back(key + "=" + value);
    return;
  }
  const std::size_t index = FindKey(range, key);
  if (index != npos) {
    std::string_view name;
    std::string_view old;
    (void)KeyLine(lines_[index], name, old);
    // The key keeps the spelling found in the file, while blanks around it and around '=' are
    // dropped. The name is a view into this same line, so it is copied into the new text before
    // the line is replaced.
    lines_[index] = std::string(name) + "=" + value;
    return;
  }
  // Stepping back over trailing blank lines keeps the gap before the next heading: with Header 0,
  // a key at 1, a blank at 2 and End 3, the new key goes in at 2. The loop stops at Header + 1, so
  // the key stays below its heading.
  std::size_t insert = range.End;
  while (insert > range.Header + 1 && IsBlank(lines_[insert - 1])) --insert;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), key + "=" + value);
}

void ProfileFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
  WriteString(section, key, std::to_string(value));
}

void ProfileFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// Each removal shifts the lines behind it, so the search starts again from the top. A pass removes
// at least the heading, which ends the loop.
void ProfileFile::EraseSection(const std::string& section) {
  Range range{};
  while (FindSection(section, range)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range.Header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range.End));
  }
}

std::vector<std::pair<std::string, std::string>> ProfileFile::SectionEntries(const std::string& section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  Range range{};
  if (!FindSection(section, range)) return entries;
  for (std::size_t i = range.Header + 1; i < range.End; ++i) {
    std::string_view key;
    std::string_view value;
    if (KeyLine(lines_[i], key, value)) entries.emplace_back(std::string(key), Cut(value));
  }
  return entries;
}

std::string ProfileFile::Text() const { return JoinLines(lines_); }

platform::IoStatus ProfileFile::Save(platform::FileSystem& fs, const std::string& path, bool ownerOnly) const {
  return WriteFileAtomically(fs, path, Text(), ownerOnly);
}

}  // namespace halvoren::settings
