/*
 * Pins down how profile text is split into sections, keys, numbers and lines, and how edits change
 * those lines. The parsing tests need no disk, since the text goes straight to the constructor.
 * The save and load tests share a temporary folder and a file system wrapper that fails a chosen
 * operation, and check both the reported error and what is left behind.
 */
#include "settings/profile_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/fault_file_system.h"
#include "platform/posix_file_system.h"
#include "support/temp_tree.h"

namespace halvoren::settings {
namespace {

using testing::TempTree;

TEST(ProfileFileTest, NamesMatchInAnyLetterCaseAndBothLineEndsRead) {
  // A line without an equals sign is no key, blanks around a key are dropped, and the lookup stays
  // inside the named section, so the same key under Other is not returned.
  const ProfileFile profile(
      "; a comment\n"
      "[misc OPTIONS]\r\n"
      "compile DATE=April 14, 1997\n"
      "  LogSize = 100 \r\n"
      "NoEquals\n"
      "[Other]\n"
      "Compile Date=not this one\n");
  EXPECT_EQ(profile.ReadString("Misc Options", "Compile Date", "-"), "April 14, 1997");
  EXPECT_EQ(profile.ReadInteger("MISC options", "logsize", 0), 100);
  EXPECT_EQ(profile.ReadString("Misc Options", "NoEquals", "-"), "-");
  EXPECT_EQ(profile.ReadString("Missing", "Compile Date", "-"), "-");
  EXPECT_TRUE(profile.HasKey("other", "COMPILE date"));
}

TEST(ProfileFileTest, FirstSectionAndFirstKeyWin) {
  // The second heading differs only in letter case and so repeats the first. Its lines are not
  // merged in, which is why j gives the default.
  const ProfileFile profile("[A]\nk=1\nk=2\n[a]\nk=3\nj=4\n");
  EXPECT_EQ(profile.ReadString("A", "k", ""), "1");
  EXPECT_EQ(profile.ReadString("A", "j", "none"), "none");
}

TEST(ProfileFileTest, IntegersAreDecimalOrHexadecimal) {
  // No valid row expects the default -7, so it marks rejected text. Eight hex digits fill 32 bits
  // and read as signed, so 0xFFFFFFFF is -1, while the decimal 99999999999 does not fit and is
  // refused.
  struct Case {
    const char* Value;
    int Expected;
  } cases[] = {
      {"31", 31},           {"0x1F", 31},      {"0X1f", 31},       {"0x", -7},  {"0X", -7},
      {"12a", -7},          {"", -7},          {"-5", -5},         {"+3", 3},   {" 7 ", 7},
      {"0xFFFFFFFF", -1},   {"0x210000", 2162688}, {"99999999999", -7}, {"x1", -7}, {"1.5", -7},
      {"0x-1", -7},         {"--1", -7},
  };
  for (const Case& c : cases) {
    const ProfileFile profile(std::string("[S]\nK=") + c.Value + "\n");
    EXPECT_EQ(profile.ReadInteger("S", "K", -7), c.Expected) << c.Value;
  }
  const ProfileFile missing;
  EXPECT_EQ(missing.ReadInteger("S", "K", 12), 12);
  EXPECT_TRUE(ProfileFile("[S]\nK=2\n").ReadBool("S", "K", false));
  EXPECT_FALSE(ProfileFile("[S]\nK=0\n").ReadBool("S", "K", true));
  EXPECT_TRUE(ProfileFile("[S]\nK=yes\n").ReadBool("S", "K", true)) << "not a number gives the default";
}

TEST(ProfileFileTest, TextValuesAreCutAt1023Characters) {
  const std::string longValue(2000, 'v');
  const ProfileFile profile("[S]\nK=" + longValue + "\n[L]\n0=" + longValue + "\n");
  EXPECT_EQ(profile.ReadString("S", "K", ""), std::string(1023, 'v'));
  ASSERT_EQ(profile.SectionEntries("L").size(), 1u);
  EXPECT_EQ(profile.SectionEntries("L")[0].second.size(), 1023u);
}

TEST(ProfileFileTest, WritingChangesLinesInPlaceAndKeepsUnknownLines) {
  ProfileFile profile(
      "[Mine]\n"
      "Old=1\n"
      "; keep me\n"
      "\n"
      "[Theirs]\n"
      "Unknown=stays\n");
  profile.WriteString("MINE", "old", "2");
  profile.WriteString("Mine", "New", "3");
  profile.WriteString("Fresh", "Key", "4");
  // The changed key keeps its old spelling, the new key goes before the blank line that ends its
  // section, and the new section follows at the end after a blank line.
  EXPECT_EQ(profile.Lines(), (std::vector<std::string>{"[Mine]", "Old=2", "; keep me", "New=3", "", "[Theirs]",
                                                       "Unknown=stays", "", "[Fresh]", "Key=4"}));
  EXPECT_EQ(profile.Text().substr(0, 15), "[Mine]\r\nOld=2\r\n");
}

TEST(ProfileFileTest, EraseSectionRemovesEveryCopyWithItsLines) {
  ProfileFile profile("[L]\n0=a\n[Keep]\nk=v\n[l]\n1=b\n");
  // Reads use the first copy of a section, so a second copy left here would become the section and
  // bring 1=b back into view.
  profile.EraseSection("L");
  EXPECT_EQ(profile.Lines(), (std::vector<std::string>{"[Keep]", "k=v"}));
}

TEST(ProfileFileTest, SectionEntriesKeepLineOrderAndRepeats) {
  const ProfileFile profile("[L]\n2=b\n0=a\n2=c\n; no\nempty=\n[M]\n9=z\n");
  const std::vector<std::pair<std::string, std::string>> expected{{"2", "b"}, {"0", "a"}, {"2", "c"}, {"empty", ""}};
  EXPECT_EQ(profile.SectionEntries("l"), expected);
}

// Faults is built from Disk, so Disk has to be declared first.
struct ProfileSaveTest : ::testing::Test {
  TempTree Tree;
  platform::PosixFileSystem Disk;
  platform::FaultFileSystem Faults{Disk};
};

TEST_F(ProfileSaveTest, SaveCreatesOrReplacesTheFileWithCrLfLines) {
  Tree.AddFile("a.cfg", "old content that is longer than the new one\n");
  ProfileFile profile;
  profile.WriteString("S", "K", "V");
  ASSERT_TRUE(profile.Save(Faults, Tree.Path("a.cfg")));
  EXPECT_EQ(Tree.Read("a.cfg"), "[S]\r\nK=V\r\n");
  ASSERT_TRUE(profile.Save(Faults, Tree.Path("new.cfg")));
  EXPECT_EQ(Tree.List(), (std::vector<std::string>{"a.cfg", "new.cfg"}));
}

TEST_F(ProfileSaveTest, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  const platform::FaultOp ops[] = {platform::FaultOp::OpenWrite, platform::FaultOp::Write, platform::FaultOp::Sync,
                                   platform::FaultOp::Rename};
  for (platform::FaultOp op : ops) {
    Tree.AddFile("a.cfg", "[S]\r\nK=old\r\n");
    Faults.Clear();
    // The fault is armed before Load, which must use up none of these four operations, or Save
    // would not meet it.
    Faults.FailNth(op, 1, ENOSPC);
    ProfileFile profile = ProfileFile::Load(Faults, Tree.Path("a.cfg"));
    profile.WriteString("S", "K", "new");
    platform::IoStatus status = profile.Save(Faults, Tree.Path("a.cfg"));
    EXPECT_EQ(status.Error, ENOSPC) << static_cast<int>(op);
    EXPECT_EQ(Tree.Read("a.cfg"), "[S]\r\nK=old\r\n") << static_cast<int>(op);
    EXPECT_EQ(Tree.List(), std::vector<std::string>{"a.cfg"}) << static_cast<int>(op);
  }
}

TEST_F(ProfileSaveTest, LoadReportsReadErrorsButNotAMissingFile) {
  // Starting at -1 shows that Load itself writes 0 for a missing file. A failed read gives an
  // empty profile too, so the error is what separates the two.
  int error = -1;
  EXPECT_TRUE(ProfileFile::Load(Faults, Tree.Path("none.cfg"), &error).Lines().empty());
  EXPECT_EQ(error, 0);
  Tree.AddFile("a.cfg", "[S]\nK=1\n");
  Faults.FailNth(platform::FaultOp::Read, 1, EIO);
  EXPECT_TRUE(ProfileFile::Load(Faults, Tree.Path("a.cfg"), &error).Lines().empty());
  EXPECT_EQ(error, EIO);
}

TEST(ProfileFileTest, YesNoIsAnyWholeNumberOtherThanZeroOfAnySize) {
  // 4294967296 is 2 to the power of 32; cut down to 32 bits it would be 0 and read as false, so
  // the whole number has to be judged.
  struct Case {
    const char* Value;
    bool Expected;
  } cases[] = {
      {"1", true},         {"-1", true},          {"0", false},     {"00", false},
      {"4294967296", true}, {"-4294967296", true}, {"0x100000000", true},
      {"99999999999999999999999", true},           {"0x0", false},   {"1.5", true /* the default */},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileFile(std::string("[S]\nK=") + c.Value + "\n").ReadBool("S", "K", true), c.Expected) << c.Value;
  }
  EXPECT_FALSE(ProfileFile("[S]\nK=4294967296x\n").ReadBool("S", "K", false)) << "not a number gives the default";
}

TEST(ProfileFileTest, LinesEndedByACarriageReturnAloneAreLines) {
  // The two carriage returns in a row make an empty line, which does not end the section, while
  // the CRLF after j=2 is a single line end.
  const ProfileFile profile("[A]\rk=1\r\rj=2\r\n[B]\nk=3");
  EXPECT_EQ(profile.ReadString("A", "k", ""), "1");
  EXPECT_EQ(profile.ReadString("A", "j", ""), "2");
  EXPECT_EQ(profile.ReadString("B", "k", ""), "3");
}

}  // namespace
}  // namespace halvoren::settings
