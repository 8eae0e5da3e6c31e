#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace halvoren::platform {
namespace {

struct MappingCase {
  const char* Input;
  const char* Folded;
  const char* Upper;
  const char* Lower;
};

TEST(TextTest, CaseMappingsOfAsciiAndUtf8Letters) {
  const MappingCase cases[] = {
      {"Report.DOC", "report.doc", "REPORT.DOC", "report.doc"},
      {"ÄBC äbc", "äbc äbc", "ÄBC ÄBC", "äbc äbc"},
      {"ÀÉÎÕÜÞ", "àéîõüþ", "ÀÉÎÕÜÞ", "àéîõüþ"},
      // The multiplication and division signs sit among the letters but are no letters.
      {"×÷", "×÷", "×÷", "×÷"},
      {"ÿŸ", "ÿÿ", "ŸŸ", "ÿÿ"},
      {"ŁÓDŹ źródło", "łódź źródło", "ŁÓDŹ ŹRÓDŁO", "łódź źródło"},
      {"Ňň Ŋŋ Žž", "ňň ŋŋ žž", "ŇŇ ŊŊ ŽŽ", "ňň ŋŋ žž"},
      {"ΑΒΓ ΆΈΏ", "αβγ άέώ", "ΑΒΓ ΆΈΏ", "αβγ άέώ"},
      // Final sigma folds to sigma but keeps its own lower case.
      {"ς", "σ", "Σ", "ς"},
      {"ПРИВЕТ Ёж Ђ", "привет ёж ђ", "ПРИВЕТ ЁЖ Ђ", "привет ёж ђ"},
      // No simple mapping changes the sharp s.
      {"straße", "straße", "STRAßE", "straße"},
      // Bytes that are not UTF-8 pass unchanged; the letter after a broken lead byte still maps.
      {"\xFF" "A\xC3" "B", "\xFF" "a\xC3" "b", "\xFF" "A\xC3" "B", "\xFF" "a\xC3" "b"},
      {"\xE2\x82", "\xE2\x82", "\xE2\x82", "\xE2\x82"},
      {"", "", "", ""},
      // Alphabets beyond the European ones: Armenian, Latin Extended-B, full-width forms and
      // Deseret (four bytes in UTF-8).
      {"ԱԲԳ", "աբգ", "ԱԲԳ", "աբգ"},
      {"Ǆ", "ǆ", "Ǆ", "ǆ"},
      {"ＡＢＣ", "ａｂｃ", "ＡＢＣ", "ａｂｃ"},
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(FoldCase(c.Input), c.Folded);
    EXPECT_EQ(UpperCase(c.Input), c.Upper);
    EXPECT_EQ(LowerCase(c.Input), c.Lower);
  }
}

TEST(TextTest, EqualsNoCase) {
  struct Case {
    const char* A;
    const char* B;
    bool Equal;
  };
  const Case cases[] = {
      {"README.txt", "readme.TXT", true},
      {"ÄBC", "äbc", true},
      {"Σίσυφος", "ΣΊΣΥΦΟΣ", true},
      {"ſ", "S", true},
      // Cherokee small letters fold onto the capitals.
      {"\xEA\xAD\xB0", "\xE1\x8E\xA0", true},
      {"ԱՐՓԻ", "արփի", true},
      {"abc", "abd", false},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"straße", "STRASSE", false},
      {"\xC3", "\xC3", true},
      {"\xC3", "\xC4", false},
      // A broken byte never equals a valid character of the same value.
      {"\xC3", "\xC3\x83", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " / " + c.B);
    EXPECT_EQ(EqualsNoCase(c.A, c.B), c.Equal);
    EXPECT_EQ(EqualsNoCase(c.B, c.A), c.Equal);
  }
}

TEST(TextTest, MatchesWildcard) {
  struct Case {
    const char* Pattern;
    const char* Name;
    bool Matches;
  };
  const Case cases[] = {
      {"*", "abc", true},
      {"*.*", "README", true},
      {"*.*", ".bashrc", true},
      {"*.*", "archive.tar.gz", true},
      {"*.DOC", "report.doc", true},
      {"*.DOC", "Report.Doc", true},
      {"*.DOC", "report.docx", false},
      {"*.doc", "doc", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", ".txt", false},
      // '?' takes one character, not one byte.
      {"?.txt", "ä.txt", true},
      {"??.txt", "ä.txt", false},
      {"ÄBC*", "äbcdef", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"a*b", "abab", true},
      {"*.t?t", "x.txt", true},
      {"abc.*", "abc", true},
      {"abc.*", "abc.txt", true},
      {"abc.*", "abcd", false},
      {"abc", "ABC", true},
      {"abc", "abcd", false},
      {"*a", "banana", true},
      {"*an", "banana", false},
      {"**", "x", true},
      {"", "x", false},
      // Many stars against a long name that fails only at the end: the matcher must not
      // try every split of the name.
      {"*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Pattern) + " ~ " + c.Name);
    EXPECT_EQ(MatchesWildcard(c.Pattern, c.Name), c.Matches);
  }
}

}  // namespace
}  // namespace halvoren::platform
