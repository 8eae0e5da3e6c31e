/*
 * Converts passwords between plain text and the form kept in text files, and reads and writes the
 * password file. Storing scrambles first and then escapes the bytes that would break a line;
 * reading undoes the two steps in the opposite order. Dial-up passwords take the same path, with a
 * tag in front and blanks escaped as well.
 */
#include "settings/password.h"

#include <cstdlib>

#include "settings/file_text.h"

namespace halvoren::settings {

namespace {

// Returns 0 for a byte that needs no escape. The NUL byte gives the character '0', which is not 0,
// so it is escaped too. The escape byte has a letter of its own, so that one occurring in the data
// is not read as the start of a pair.
char EscapeLetter(char byte, bool blanks) {
  switch (byte) {
    case '\0': return '0';
    case '\t': return 't';
    case '\n': return 'n';
    case '\r': return 'r';
    case ' ': return blanks ? 's' : 0;
    case kStoredTextEscape: return 'e';
    default: return 0;
  }
}

// The reverse of EscapeLetter; a letter added to one must be added to the other. It accepts 's' in
// any text, so one reader serves both settings of blanks.
bool EscapedByte(char letter, char& byte) {
  switch (letter) {
    case '0': byte = '\0'; return true;
    case 't': byte = '\t'; return true;
    case 'n': byte = '\n'; return true;
    case 'r': byte = '\r'; return true;
    case 's': byte = ' '; return true;
    case 'e': byte = kStoredTextEscape; return true;
    default: return false;
  }
}

std::uint8_t HighByte(std::uint16_t key) { return static_cast<std::uint8_t>(key >> 8); }

// The sum is cut back to 16 bits, so the key wraps round; both directions depend on the same
// wrapping.
std::uint16_t Advance(std::uint16_t key, std::uint8_t scrambled) {
  return static_cast<std::uint16_t>(key + scrambled + kScrambleAddend);
}

}  // namespace

std::string ScramblePassword(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::uint16_t key = kScrambleSeed;
  for (char byte : text) {
    const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(byte) ^ HighByte(key));
    result.push_back(static_cast<char>(c));
    key = Advance(key, c);
  }
  return result;
}

// XOR with the same key byte restores the original. The key has to advance with the scrambled
// byte, which is the input here and the result in ScramblePassword; advancing with the plain byte
// would spoil everything after the first character.
std::string UnscramblePassword(std::string_view scrambled) {
  std::string result;
  result.reserve(scrambled.size());
  std::uint16_t key = kScrambleSeed;
  for (char byte : scrambled) {
    const auto c = static_cast<std::uint8_t>(byte);
    result.push_back(static_cast<char>(c ^ HighByte(key)));
    key = Advance(key, c);
  }
  return result;
}

std::string EscapeStoredText(std::string_view text, bool blanks) {
  std::string result;
  result.reserve(text.size());
  for (char byte : text) {
    if (char letter = EscapeLetter(byte, blanks); letter != 0) {
      result.push_back(kStoredTextEscape);
      result.push_back(letter);
    } else {
      result.push_back(byte);
    }
  }
  return result;
}

std::string UnescapeStoredText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char byte = 0;
    // An escape byte at the very end, or before a letter that EscapedByte does not know, is kept
    // as an ordinary character, so no input is refused.
    if (text[i] == kStoredTextEscape && i + 1 < text.size() && EscapedByte(text[i + 1], byte)) {
      result.push_back(byte);
      ++i;
    } else {
      result.push_back(text[i]);
    }
  }
  return result;
}

std::string StoredPassword(std::string_view password) { return EscapeStoredText(ScramblePassword(password)); }

std::string PasswordFromStored(std::string_view stored) { return UnscramblePassword(UnescapeStoredText(stored)); }

std::string ProtectDialUpPassword(std::string_view password) {
  return std::string(kProtectedPasswordTag) + EscapeStoredText(ScramblePassword(password), true);
}

std::string DialUpPasswordFromProfile(std::string_view value) {
  const std::string_view tag = kProtectedPasswordTag;
  // A value without the tag is taken as plain text and returned unchanged; only a tagged one is
  // unescaped and unscrambled.
  if (value.substr(0, tag.size()) != tag) return std::string(value);
  return PasswordFromStored(value.substr(tag.size()));
}

// The line position decides the meaning: first the compression password, then the administrative
// one. A missing line leaves its field at the default, and so does a file that cannot be read,
// with FileFound not set. The folder and file name are joined without adding a separator.
StoredPasswords ReadPasswordFile(platform::FileSystem& fs, const std::string& programFolder) {
  StoredPasswords passwords;
  auto text = ReadFileText(fs, programFolder + kPasswordFileName);
  if (!text) return passwords;
  passwords.FileFound = true;
  const std::vector<std::string> lines = SplitLines(text.Value);
  if (!lines.empty()) passwords.Compression = PasswordFromStored(lines[0]);
  if (lines.size() >= 2) passwords.Administrative = PasswordFromStored(lines[1]);
  return passwords;
}

// Replaces both lines at once, so a caller changing one password must pass the other as well. An
// empty password becomes an empty line, which keeps the second one in its place.
platform::IoStatus WritePasswordFile(platform::FileSystem& fs, const std::string& programFolder,
                                     const std::string& compression, const std::string& administrative) {
  return WriteFileAtomically(fs, programFolder + kPasswordFileName,
                             JoinLines({StoredPassword(compression), StoredPassword(administrative)}),
                             /*ownerOnly=*/true);
}

std::string DefaultMasterPassword() {
  const char* value = std::getenv("HALVOREN_MASTER_PASSWORD");
  return value != nullptr && value[0] != '\0' ? std::string(value) : std::string("KQ72");
}

}  // namespace halvoren::settings
