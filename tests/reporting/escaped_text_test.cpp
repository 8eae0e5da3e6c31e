/*
 * Follows file names with control characters through the log, the report pages and a saved report.
 * EscapeControls turns them into visible text that stays on one line, and UnescapeControls brings
 * back the exact bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/fault_file_system.h"
#include "platform/posix_file_system.h"
#include "reporting/escaped_text.h"
#include "reporting/log_writer.h"
#include "reporting/report_lists.h"
#include "support/temp_tree.h"

namespace halvoren::reporting {
namespace {

using testing::TempTree;

TEST(EscapedTextTest, ControlCharactersAndBackslashesReadBackExactly) {
  // Backslashes are doubled so that a name which really contains a backslash and an "n" does not
  // read back as a line break. The string with the NUL needs its length of 5, or it would end at
  // "nul". UTF-8 bytes pass unchanged.
  struct Case {
    std::string Raw;
    std::string Shown;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"two\nlines", "two\\nlines"},
      {"tab\there", "tab\\there"},
      {"cr\r", "cr\\r"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"bell\a\x1b\x7f", "bell\\x07\\x1B\\x7F"},
      {"back\\slash", "back\\\\slash"},
      {"looks\\nescaped", "looks\\\\nescaped"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeControls(c.Raw), c.Shown) << c.Shown;
    EXPECT_EQ(UnescapeControls(c.Shown), c.Raw) << c.Shown;
  }
}

TEST(EscapedTextTest, ANameCannotForgeALogLine) {
  TempTree home;
  platform::PosixFileSystem fs;
  LogOptions options;
  LogWriter log(fs, home.Root(), options);
  log.WriteLogLine("", LogKind::OpenSyncLog);
  log.WriteLogLine("  Added: evil\r\nSynchronization Completed: forged", LogKind::AddedFileLine);
  log.WriteLogLine("", LogKind::CloseSyncLog);
  const std::string text = home.Read("Halvoren.Log");
  // The text itself may appear in the log, but never at the start of a line; the next check finds
  // it escaped within its own line.
  EXPECT_EQ(text.find("\r\nSynchronization Completed: forged"), std::string::npos) << text;
  EXPECT_NE(text.find("  Added: evil\\r\\nSynchronization Completed: forged"), std::string::npos) << text;
}

TEST(EscapedTextTest, AReportLineOfANameWithLineBreaksSavesAndLoadsAsOneLine) {
  TempTree home;
  platform::PosixFileSystem fs;
  ReportLists lists;
  ReportGate gate;
  gate.OperationActive = true;
  gate.ListUnMatchedFiles = true;
  lists.AddReportEntry("a\r\nb\tc", "/t/", "5", "01/02/23 03:04:06", "UnMatched Files", kUnMatched, gate);
  lists.AddReportEntry("", "", "", "", "Cannot read folder: /x\ny", kMessages, gate);
  ASSERT_EQ(lists.Page(kUnMatched).Size(), 1u);
  const std::string line = lists.Page(kUnMatched).Line(0);
  EXPECT_EQ(UnescapeControls(ReportField(line, 1)), "a\r\nb\tc");
  EXPECT_EQ(lists.Page(kUnMatched).Kind(0), LineKind::File);
  EXPECT_EQ(lists.Page(kMessages).Line(0), "Cannot read folder: /x\\ny");
  ASSERT_TRUE(SaveReportFile(fs, home.Path("u.HVR"), lists.Page(kUnMatched), kUnMatched, "stamp"));
  LoadedReport loaded = ReadReportFile(fs, home.Path("u.HVR"));
  ASSERT_TRUE(loaded.Ok);
  ASSERT_EQ(loaded.Lines.size(), 1u);
  // The loaded entry holds the raw name, and building its line escapes it again, so the result
  // must equal the line that was saved.
  EXPECT_EQ(EntryLineText(loaded.Lines[0]), line);
  EXPECT_EQ(loaded.Lines[0].Name, "a\r\nb\tc");
}

TEST(EscapedTextTest, TakingALineOutPrefersTheExactName) {
  ReportLists lists;
  ReportGate gate;
  gate.OperationActive = true;
  gate.ListUnMatchedFiles = true;
  lists.AddReportEntry("a.txt", "/t/", "1", "d", "UnMatched Files", kUnMatched, gate);
  lists.AddReportEntry("A.TXT", "/t/", "1", "d", "UnMatched Files", kUnMatched, gate);
  // The "Delete" heading takes a line out instead of adding one. Both names are equal when case is
  // ignored, so a search that stopped at the first such match would remove "a.txt".
  lists.AddReportEntry("A.TXT", "/t/", "1", "d", "Delete UnMatched Files", kUnMatched, gate);
  ASSERT_EQ(lists.Page(kUnMatched).Size(), 1u);
  EXPECT_EQ(ReportField(lists.Page(kUnMatched).Line(0), 1), "a.txt");
}

}  // namespace
}  // namespace halvoren::reporting
