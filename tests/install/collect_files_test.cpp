/*
 * Checks how files are picked from a folder by a list of DOS masks separated by semicolons. The
 * first two tests fix the rules on plain text: when one name fits one mask, and how a list is cut
 * into masks. The fixture then builds a real folder with mixed case, a hidden file, a subfolder
 * and a link, and expects CollectFiles to follow the same rules there.
 */
#include "install/collect_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_tree.h"

namespace halvoren::install {
namespace {

using testing::TempTree;

// The dot is an ordinary character, so "dll" fails "*.dll" while ".dll" fits with an empty star. A
// '?' takes exactly one character. For "aXbYbc" the second star of "a*b*c" has to take "Yb", so a
// matcher may not give up at the first mismatch after a 'b'.
TEST(MatchesMaskTest, DosWildcardsIgnoringCase) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool Matches;
  };
  const Case cases[] = {
      {"XCDZIP32.DLL", "XC*.dll", true},
      {"xcdunz32.dll", "XC*.dll", true},
      {"XC.dll", "XC*.dll", true},
      {"AXC.dll", "XC*.dll", false},
      {"XCDZIP32.DLL.bak", "XC*.dll", false},
      {"XCDZIP32.dl", "XC*.dll", false},
      {"RASAPI32.dll", "RAS*.dll", true},
      {"a.b.dll", "*.dll", true},
      {".dll", "*.dll", true},
      {"dll", "*.dll", false},
      {"ab.dll", "??.dll", true},
      {"a.dll", "??.dll", false},
      {"abc", "a*b*c", true},
      {"aXbYbc", "a*b*c", true},
      {"aXbYbd", "a*b*c", false},
      {"anything", "*", true},
      {"", "*", true},
      {"x", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << c.Name << " against " << c.Mask;
  }
}

TEST(SplitMasksTest, TextAfterTheLastSemicolonIsNotUsed) {
  struct Case {
    const char* Masks;
    std::vector<std::string> Expected;
  };
  // A list without a semicolon is one mask. Otherwise each semicolon ends a mask, even an empty
  // one, so "a;;b;" gives three and ";" gives one empty mask.
  const Case cases[] = {
      {"*.dll", {"*.dll"}},
      {"XC*.dll;RAS*.dll;", {"XC*.dll", "RAS*.dll"}},
      {"XC*.dll;RAS*.dll", {"XC*.dll"}},
      {"a;;b;", {"a", "", "b"}},
      {";", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitMasks(c.Masks), c.Expected) << c.Masks;
}

class CollectFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.AddFile("XCDZIP32.DLL", "zip");
    tree_.AddFile("xcdunz32.dll", "unzip");
    tree_.AddFile("RASAPI32.dll", "ras");
    tree_.AddFile("Readme.txt", "text");
    tree_.AddFile(".hidden.dll", "hidden");
    tree_.AddFolder("XCfolder.dll");
    tree_.AddSymlink("link.dll", "Readme.txt");
    tree_.AddFile("readonly.dll", "ro");
    chmod(tree_.Path("readonly.dll").c_str(), 0444);
  }
  TempTree tree_;
};

TEST_F(CollectFilesTest, MasksAndTheNamesTheyCollect) {
  struct Case {
    const char* Masks;
    std::vector<std::string> Expected;
  };
  // Within one mask the names come in byte order: "XCDZIP32.DLL" precedes "XCfolder.dll" because
  // 'D' sorts before 'f', and lower case comes last. Results of several masks follow mask order
  // without a common sort, so "RASAPI32.dll" stands after "xcdunz32.dll".
  const Case cases[] = {
      {"XC*.dll", {"XCDZIP32.DLL", "XCfolder.dll", "xcdunz32.dll"}},
      {"XC*.dll;RAS*.dll;", {"XCDZIP32.DLL", "XCfolder.dll", "xcdunz32.dll", "RASAPI32.dll"}},
      {"XC*.dll;RAS*.dll", {"XCDZIP32.DLL", "XCfolder.dll", "xcdunz32.dll"}},
      // Entries of every kind: hidden, read-only, a folder, a link; never "." or "..".
      {"*.dll",
       {".hidden.dll", "RASAPI32.dll", "XCDZIP32.DLL", "XCfolder.dll", "link.dll", "readonly.dll", "xcdunz32.dll"}},
      {"*", {".hidden.dll", "RASAPI32.dll", "Readme.txt", "XCDZIP32.DLL", "XCfolder.dll", "link.dll",
             "readonly.dll", "xcdunz32.dll"}},
      {".*", {".hidden.dll"}},
      {"*.exe", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Masks);
    std::vector<std::string> names;
    EXPECT_EQ(CollectFiles(tree_.Root(), c.Masks, names), static_cast<int>(c.Expected.size()));
    EXPECT_EQ(names, c.Expected);
  }
}

TEST_F(CollectFilesTest, AppendsToTheListAndCountsOnlyWhatItAppended) {
  std::vector<std::string> names{"kept"};
  EXPECT_EQ(CollectFiles(tree_.Root(), "RAS*.dll", names), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "RASAPI32.dll"}));
  // Without the trailing '/' the folder is the same.
  std::string folder = tree_.Root();
  folder.pop_back();
  EXPECT_EQ(CollectFiles(folder, "RAS*.dll", names), 1);
  // "kept" plus the same library from two calls makes three: names already in the list are not
  // filtered out.
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(CollectFilesTest, AFolderThatCannotBeReadAddsNothing) {
  std::vector<std::string> names;
  // A missing folder and a plain file in its place both look like an empty folder to the caller,
  // with a count of 0.
  EXPECT_EQ(CollectFiles(tree_.Path("missing/"), "*", names), 0);
  EXPECT_EQ(CollectFiles(tree_.Path("Readme.txt"), "*", names), 0);
  EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace halvoren::install
