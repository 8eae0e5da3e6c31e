// A private-profile ("INI") file held as its lines: sections "[Name]" and "key=value" lines,
// names matched without regard to letter case. Writing changes lines in place, so sections,
// keys, comments and blank lines that the program does not know survive a save as they were.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace halvoren::settings {

// The longest text value that reading returns.
inline constexpr std::size_t kProfileValueLimit = 1023;

class ProfileFile {
 public:
  ProfileFile() = default;
  explicit ProfileFile(const std::string& text);

  // Reads `path`; a missing file gives an empty profile and no error, a file that cannot be read
  // an empty profile and its errno.
  [[nodiscard]] static ProfileFile Load(platform::FileSystem& fs, const std::string& path, int* error = nullptr);

  // The value of the first `key` in the first section `section`, cut to 1023 characters.
  [[nodiscard]] std::string ReadString(const std::string& section, const std::string& key,
                                       const std::string& fallback) const;
  // A whole number (decimal, or hexadecimal after "0x"); `fallback` when missing or not a
  // number that fits an int. Hexadecimal values up to 0xFFFFFFFF wrap into the int range.
  [[nodiscard]] int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
  // Any number other than 0 is yes; missing or not a number gives `fallback`.
  [[nodiscard]] bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
  [[nodiscard]] bool HasKey(const std::string& section, const std::string& key) const;

  // Changes the key's line in place or appends it at the end of its section; a new section is
  // appended at the end of the file.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, long long value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Removes every section of that name with all its lines.
  void EraseSection(const std::string& section);

  // The key lines of the first section of that name in line order, as (key, value), repeats
  // included; values cut to 1023 characters.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> SectionEntries(const std::string& section) const;

  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }
  // All lines, each ended by CR LF.
  [[nodiscard]] std::string Text() const;
  // Writes the file whole (temporary file and rename), creating or replacing it; with
  // `ownerOnly` readable and writable by its owner alone.
  [[nodiscard]] platform::IoStatus Save(platform::FileSystem& fs, const std::string& path,
                                        bool ownerOnly = false) const;

 private:
  struct Range {
    std::size_t Header;  // index of the "[Name]" line
    std::size_t End;     // one past the section's last line
  };
  [[nodiscard]] bool FindSection(const std::string& section, Range& range) const;
  // Index of the key's line inside `range`, or npos.
  [[nodiscard]] std::size_t FindKey(const Range& range, const std::string& key) const;

  std::vector<std::string> lines_;
};

}  // namespace halvoren::settings
