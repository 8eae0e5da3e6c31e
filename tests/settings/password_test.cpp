/*
 * Checks password scrambling, the escaping of stored text, the password file and the admin
 * password rules against fixed inputs. The string tests send a value forwards and back in memory
 * and compare it with the start. The file tests work in the fixture's own program folder through a
 * file system wrapper that can fail on request, so they can check the bytes on disk as well as the
 * values read back.
 */
#include "settings/password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "settings/settings_state.h"
#include "settings_fixture.h"

namespace halvoren::settings {
namespace {

using testing::PasswordScramblingTo;
using testing::SettingsFixture;

// Texts of bytes 1 to 255 of every length from 1 to 255.
std::string Text(std::size_t length, unsigned seed) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    // The unsigned product wraps, and the same seed gives the same text, so a failure repeats. The
    // remainder is 0 to 254, so adding 1 gives 1 to 255 and never a NUL.
    seed = seed * 1103515245u + 12345u;
    text.push_back(static_cast<char>(1 + (seed >> 16) % 255));
  }
  return text;
}

TEST(ScrambleTest, UnscramblingGivesEveryTextBack) {
  EXPECT_EQ(ScramblePassword(""), "");
  for (std::size_t length = 1; length <= 255; ++length) {
    const std::string text = Text(length, static_cast<unsigned>(length));
    const std::string scrambled = ScramblePassword(text);
    ASSERT_EQ(scrambled.size(), text.size());
    EXPECT_NE(scrambled, text);
    ASSERT_EQ(UnscramblePassword(scrambled), text) << length;
  }
}

TEST(ScrambleTest, AChangedByteChangesItsPositionAndWhatFollowsOnly) {
  const std::string text = "correct horse battery staple";
  const std::string scrambled = ScramblePassword(text);
  for (std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{12}}) {
    std::string changed = scrambled;
    // XOR with a non-zero value always changes the byte. At position 12 of the 28 characters, the
    // first 12 must come back intact, while the 15 after it must differ as a whole, not in each
    // byte.
    changed[at] = static_cast<char>(changed[at] ^ 0x5A);
    const std::string result = UnscramblePassword(changed);
    EXPECT_EQ(result.substr(0, at), text.substr(0, at)) << at;
    EXPECT_NE(result[at], text[at]) << at;
    EXPECT_NE(result.substr(at + 1), text.substr(at + 1)) << at;
  }
}

TEST(StoredTextEscapeTest, BytesALineOrCellCannotHoldAreEscaped) {
  // An escape is the byte 0x10 and a character standing for the replaced byte; 0x10 itself becomes
  // 0x10 and e. One text is built with length 9 because it holds a NUL, where a C string would
  // end. The literal "\x10" "0e" is split so that 0 and e are not read as further hex digits.
  struct Case {
    std::string Text;
    bool Blanks;
    std::string Escaped;
  } cases[] = {
      {"", false, ""},
      {"plain text", false, "plain text"},
      {std::string("a\tb\rc\nd\0e", 9), false, "a\x10tb\x10rc\x10nd\x10" "0e"},
      {"\x10", false, "\x10" "e"},
      {" a b ", true, "\x10sa\x10sb\x10s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeStoredText(c.Text, c.Blanks), c.Escaped);
    EXPECT_EQ(UnescapeStoredText(c.Escaped), c.Text);
  }
  // Sequences the escape never writes pass through.
  EXPECT_EQ(UnescapeStoredText("a\x10z\x10"), "a\x10z\x10");
}

TEST(StoredTextEscapeTest, EveryByteStringSurvives) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  for (bool blanks : {false, true}) {
    const std::string escaped = EscapeStoredText(all + all, blanks);
    // The explicit length of 4 is what puts the NUL into the searched set.
    EXPECT_EQ(escaped.find_first_of(std::string("\r\n\t\0", 4)), std::string::npos);
    EXPECT_EQ(UnescapeStoredText(escaped), all + all);
  }
  for (std::size_t length = 1; length <= 64; ++length) {
    const std::string password = Text(length, 77u + static_cast<unsigned>(length));
    EXPECT_EQ(PasswordFromStored(StoredPassword(password)), password);
    EXPECT_EQ(DialUpPasswordFromProfile(ProtectDialUpPassword(password)), password);
  }
}

TEST(DialUpPasswordTest, WrittenTaggedAndNotInTheClearPlainValuesStillRead) {
  const std::string stored = ProtectDialUpPassword("secret");
  // Searching backwards from position 0 can match only there, so a result of 0 means the tag is a
  // prefix.
  EXPECT_EQ(stored.rfind(kProtectedPasswordTag, 0), 0u);
  EXPECT_EQ(stored.find("secret"), std::string::npos);
  EXPECT_EQ(DialUpPasswordFromProfile("secret"), "secret");
  EXPECT_EQ(DialUpPasswordFromProfile(""), "");
}

struct PasswordFileTest : ::testing::Test, SettingsFixture {
  std::string Path() const { return Home.Path(kPasswordFileName); }
};

TEST_F(PasswordFileTest, ReadsLinesAsTheyAreFound) {
  // Line position decides which password is which, so an empty first line still leaves Admin as
  // the second. A missing and an empty file both give empty passwords, and FileFound tells them
  // apart.
  struct Case {
    const char* Name;
    bool Present;
    std::string Text;
    std::string Compression;
    std::string Administrative;
  } cases[] = {
      {"missing file", false, "", "", ""},
      {"empty file", true, "", "", ""},
      {"one line", true, StoredPassword("zip") + "\r\n", "zip", ""},
      {"line without end", true, StoredPassword("zip"), "zip", ""},
      {"two lines", true, StoredPassword("zip") + "\r\n" + StoredPassword("Admin") + "\r\n", "zip", "Admin"},
      {"LF only", true, StoredPassword("zip") + "\n" + StoredPassword("Admin") + "\n", "zip", "Admin"},
      {"empty first line", true, "\r\n" + StoredPassword("Admin") + "\r\n", "", "Admin"},
  };
  for (const Case& c : cases) {
    if (c.Present) {
      WriteHomeFile(kPasswordFileName, c.Text);
    } else {
      Home.Remove(kPasswordFileName);
    }
    const StoredPasswords read = ReadPasswordFile(Faults, Home.Root());
    EXPECT_EQ(read.FileFound, c.Present) << c.Name;
    EXPECT_EQ(read.Compression, c.Compression) << c.Name;
    EXPECT_EQ(read.Administrative, c.Administrative) << c.Name;
  }
}

TEST_F(PasswordFileTest, WrittenWholeAsTwoLinesEvenForPasswordsScrambledToLineBytes) {
  WriteHomeFile(kPasswordFileName, "an older and much longer file\r\nwith\r\nthree lines\r\n");
  ASSERT_TRUE(WritePasswordFile(Faults, Home.Root(), "", ""));
  EXPECT_EQ(Home.Read(kPasswordFileName), "\r\n\r\n");

  for (char byte : {'\r', '\n', '\0', '\t', kStoredTextEscape}) {
    const std::string password = PasswordScramblingTo(byte);
    // An empty result means no such password was found, and the round would then prove nothing.
    ASSERT_FALSE(password.empty()) << static_cast<int>(byte);
    ASSERT_TRUE(WritePasswordFile(Faults, Home.Root(), password, password + "!"));
    const std::string text = Home.Read(kPasswordFileName);
    // A raw line feed from the scrambled password would add a line end and push the administrative
    // password out of its place.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << static_cast<int>(byte);
    const StoredPasswords read = ReadPasswordFile(Faults, Home.Root());
    EXPECT_EQ(read.Compression, password);
    EXPECT_EQ(read.Administrative, password + "!");
  }
}

TEST_F(PasswordFileTest, AFailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(WritePasswordFile(Faults, Home.Root(), "old", "admin"));
  const std::string before = Home.Read(kPasswordFileName);
  // Armed after the first file is written, so the fault hits the second call, whose error code
  // must reach the caller.
  Faults.FailNth(platform::FaultOp::Write, 1, ENOSPC);
  EXPECT_EQ(WritePasswordFile(Faults, Home.Root(), "new", "admin").Error, ENOSPC);
  EXPECT_EQ(Home.Read(kPasswordFileName), before);
}

TEST(AdminPasswordTest, AdminInAnyCaseMasterExactly) {
  SettingsState settings;
  settings.MasterPassword = "KQ72";
  settings.AdminPassword = "Secret";
  // The admin password passes the prompt in any letter case but must match exactly when given as
  // the old password. The master password must match exactly in both places.
  struct Case {
    const char* Typed;
    bool Prompt;
    bool OldPassword;
  } cases[] = {
      {"Secret", true, true}, {"SECRET", true, false}, {"KQ72", true, true},
      {"kq72", false, false}, {"", false, false},      {"Secret ", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdminPasswordAccepts(settings, c.Typed), c.Prompt) << c.Typed;
    EXPECT_EQ(AdminOldPasswordAccepted(settings, c.Typed), c.OldPassword) << c.Typed;
  }
  settings.AdminPassword.clear();
  EXPECT_TRUE(AdminOldPasswordAccepted(settings, "")) << "setting the first password";
  EXPECT_FALSE(AdminOldPasswordAccepted(settings, "x"));
}

TEST(AdminPasswordTest, MasterPasswordComesFromTheEnvironmentWhenSet) {
  {
    testing::ScopedEnv env("HALVOREN_MASTER_PASSWORD", "Open Sesame");
    EXPECT_EQ(SettingsState{}.MasterPassword, "Open Sesame");
  }
  // An empty variable gives the built-in password, not an empty one.
  testing::ScopedEnv cleared("HALVOREN_MASTER_PASSWORD", "");
  EXPECT_EQ(SettingsState{}.MasterPassword, "KQ72");
}

TEST_F(PasswordFileTest, PasswordFileIsWrittenForItsOwnerAlone) {
  // Also over an older file that others could read.
  WriteHomeFile(kPasswordFileName, "old\r\n");
  ASSERT_EQ(chmod(Home.Path(kPasswordFileName).c_str(), 0644), 0);
  ASSERT_TRUE(WritePasswordFile(Faults, Home.Root(), "zip", "admin"));
  struct stat info {};
  ASSERT_EQ(stat(Home.Path(kPasswordFileName).c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits, which must not be taken over from
  // the older file's 0644.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace halvoren::settings
