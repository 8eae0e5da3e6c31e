// Stored passwords: the scrambler every stored password goes through, the escape that lets a
// scrambled text sit in a text line or a batch cell, the password file "Halvoren.PWL" and the
// checks of the administrative prompt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace halvoren::settings {

// The running key's start value and its addend after every byte.
inline constexpr std::uint16_t kScrambleSeed = 0xB7E1;
inline constexpr std::uint16_t kScrambleAddend = 0x3C6F;

// A byte-wise stream cipher with ciphertext feedback; the result has as many bytes as the input
// and may hold any byte value.
[[nodiscard]] std::string ScramblePassword(std::string_view text);
[[nodiscard]] std::string UnscramblePassword(std::string_view scrambled);

// The escape character (DLE). EscapeStoredText replaces each byte a line or a tab-separated
// cell cannot hold (NUL, TAB, LF, CR) and the escape character itself by the escape character
// and a letter; with `blanks` also the blank, which a profile value loses at its ends. Every
// other byte stays. UnescapeStoredText is the exact inverse of both and passes any other
// sequence through unchanged.
inline constexpr char kStoredTextEscape = '\x10';
[[nodiscard]] std::string EscapeStoredText(std::string_view text, bool blanks = false);
[[nodiscard]] std::string UnescapeStoredText(std::string_view text);

// The form of a password in a password file line or a batch cell: scrambled, then escaped.
[[nodiscard]] std::string StoredPassword(std::string_view password);
[[nodiscard]] std::string PasswordFromStored(std::string_view stored);

// The dial-up password under "Pass Word": kProtectedPasswordTag followed by the stored form. A
// value without the tag was written in the clear by an earlier version and is taken as it is.
inline constexpr const char* kProtectedPasswordTag = "~HV1~";
[[nodiscard]] std::string ProtectDialUpPassword(std::string_view password);
[[nodiscard]] std::string DialUpPasswordFromProfile(std::string_view value);

inline constexpr const char* kPasswordFileName = "Halvoren.PWL";

struct StoredPasswords {
  std::string Compression;     // line 1: PassWordName
  std::string Administrative;  // line 2: AdminPassword
  bool FileFound = false;
};

// A missing file, or a missing second line, gives empty passwords.
[[nodiscard]] StoredPasswords ReadPasswordFile(platform::FileSystem& fs, const std::string& programFolder);
// Creates or replaces the file whole with both lines.
[[nodiscard]] platform::IoStatus WritePasswordFile(platform::FileSystem& fs, const std::string& programFolder,
                                                   const std::string& compression, const std::string& administrative);

// The master password of the administrative prompt: HALVOREN_MASTER_PASSWORD when set, else
// "KQ72". It is never written to any file.
[[nodiscard]] std::string DefaultMasterPassword();

}  // namespace halvoren::settings
