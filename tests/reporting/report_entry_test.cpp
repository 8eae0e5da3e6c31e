// Typed report entries through display, save and load: sizes past 2 GiB and names that look
// like the date column's marks keep what they are, and a loaded line that does not parse is
// written back exactly as it was read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "reporting/report_lists.h"
#include "support/temp_tree.h"

namespace halvoren::reporting {
namespace {

using testing::TempTree;

// Both flags are on so that the gate lets the test entries through, on the UnMatched page too.
ReportGate ActiveGate() {
  ReportGate gate;
  gate.OperationActive = true;
  gate.ListUnMatchedFiles = true;
  return gate;
}

// A packed DOS date and time. The year counts from 1980 and the seconds are stored halved, so 44,
// 1, 2 and 10, 11, 6 stand for 01/02/24 10:11:12.
constexpr std::uint32_t kDosTime = (44u << 25) | (1u << 21) | (2u << 16) | (10u << 11) | (11u << 5) | 6u;

TEST(ReportEntryTest, EntriesSurviveDisplaySaveAndLoad) {
  struct Case {
    const char* Name;
    int Category;
    std::string EntryName;
    std::string Folder;
    std::int64_t Size;
    const char* Reason;
  };
  // The two large sizes do not fit in 32 bits. The other rows put dashes or the word Folder where
  // a reader of the line could take them for a mark.
  const Case cases[] = {
      {"size past 2 GiB", kAdded, "big.iso", "/t/", 5'000'000'000LL, "Add"},
      {"size past 4 GiB on UnMatched", kUnMatched, "huge.img", "/t/", 9'000'000'000LL, "UnMatched Files"},
      {"name holding dashes", kDeletions, "a---b.txt", "/t/", 12, "File Deleted"},
      {"name of only dashes", kUpdated, "---", "/t/", 3, "Update"},
      {"name like the folder mark", kUnMatched, "Folder-------------", "/t/", 7, "UnMatched Files"},
      {"folder holding Folder and dashes", kExcluded, "x.txt", "/t/Folder---/", 1, "Size Exclusion"},
  };
  platform::PosixFileSystem fs;
  TempTree home;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReportLists lists;
    // Two older lines, so that a line sent to the middle of the page would show.
    lists.AddReportEntry(FileEntry("first", "/t/", 1, kDosTime, c.Reason), c.Category, ActiveGate());
    lists.AddReportEntry(FileEntry("second", "/t/", 1, kDosTime, c.Reason), c.Category, ActiveGate());
    lists.AddReportEntry(FileEntry(c.EntryName, c.Folder, c.Size, kDosTime, c.Reason), c.Category, ActiveGate());
    const ReportPage& page = lists.Page(c.Category);
    ASSERT_EQ(page.Size(), 3u);
    // A file line goes where file lines go, whatever its name holds.
    const std::size_t at = c.Category == kUnMatched ? 1 : 0;
    // On UnMatched a new file line lands at index 1 of the three, on the other pages tried here at
    // the top.
    EXPECT_EQ(page.Entry(at).Name, c.EntryName);
    // An Excluded line has one more field ahead of the size, which moves the size from field 2 to
    // field 3.
    EXPECT_EQ(ReportField(page.Line(at), c.Category == kExcluded ? 3 : 2), std::to_string(c.Size));
    // The two older entries have 1 byte each, so 5'000'000'000 gives "5000000002". The sum needs
    // 64 bits as well.
    EXPECT_EQ(page.SizeTotal, std::to_string(c.Size + 2));

    const std::string path = home.Path("page.HVR");
    ASSERT_TRUE(SaveReportFile(fs, path, page, c.Category, "stamp"));
    const std::string saved = home.Read("page.HVR");
    ReportLists loaded;
    // Messages is passed as the current page, but the caption in the file picks the page. No
    // question function is needed while that page is empty.
    ASSERT_EQ(LoadReportFile(loaded, fs, path, kMessages, nullptr), "");
    const ReportPage& back = loaded.Page(c.Category);
    ASSERT_EQ(back.Size(), 3u);
    const ReportEntry& entry = back.Entry(at);
    // The line must have been parsed into fields. Text kept as it was read would pass the
    // comparison of Lines() as well.
    EXPECT_FALSE(entry.TextKept) << back.Line(at);
    EXPECT_EQ(entry.Name, c.EntryName);
    EXPECT_EQ(entry.Folder, c.Folder);
    EXPECT_TRUE(entry.HasSize);
    EXPECT_EQ(entry.Size, c.Size);
    EXPECT_EQ(EntryDateText(entry), EntryDateText(page.Entry(at)));
    EXPECT_NE(entry.Date, DateForm::FolderMark) << "a file named like the mark is no folder";
    EXPECT_EQ(back.Lines(), page.Lines());
    EXPECT_EQ(back.SizeTotal, page.SizeTotal);

    // Saving the loaded page with the same stamp must give the same bytes, header included.
    ASSERT_TRUE(SaveReportFile(fs, path, back, c.Category, "stamp"));
    EXPECT_EQ(home.Read("page.HVR"), saved);
  }
}

// A mark takes the place of the date: FolderMark on the UnMatched page, Dashes on the Deletions
// page. Loading has to restore the form of the mark and a size of 0, not just the same text.
TEST(ReportEntryTest, FolderMarksAreReadBackAsMarks) {
  platform::PosixFileSystem fs;
  TempTree home;
  ReportLists lists;
  lists.AddReportEntry(MarkedEntry("sub", "/t/", DateForm::FolderMark, "UnMatched Folder"), kUnMatched, ActiveGate());
  lists.AddReportEntry(MarkedEntry("gone", "/t/gone", DateForm::Dashes, "Folder Deleted"), kDeletions, ActiveGate());
  for (int category : {kUnMatched, kDeletions}) {
    ASSERT_TRUE(SaveReportFile(fs, home.Path("p.HVR"), lists.Page(category), category, "stamp"));
    ReportLists loaded;
    ASSERT_EQ(LoadReportFile(loaded, fs, home.Path("p.HVR"), kMessages, nullptr), "");
    ASSERT_EQ(loaded.Page(category).Size(), 1u);
    EXPECT_EQ(loaded.Page(category).Entry(0).Date, lists.Page(category).Entry(0).Date);
    EXPECT_EQ(loaded.Page(category).Entry(0).Size, 0);
    EXPECT_EQ(loaded.Page(category).Line(0), lists.Page(category).Line(0));
  }
}

TEST(ReportEntryTest, LinesThatDoNotParseAreWrittenBackUnchanged) {
  // These rows lack a field, have one too many, or differ from the usual form in a detail that
  // rebuilding the line would lose. "00012", for example, would come back as 12 if just its value
  // were stored.
  const std::vector<std::string> lines = {
      "",
      "just a line of text",
      "name\tnot a size\t01/02/24\t/t/",
      "name\t12\t01/02/24",
      "name\t12\t01/02/24\t/t/\tone field too many",
      "  leading blanks              \t       1\t            01/02/24\t/t/",
      "name                        \t 00012\t            01/02/24\t/t/",
      "name                        \t       1\t            01/02/24\t/t/ ",
      "lower \\q escape              \t       1\t            01/02/24\t/t/",
      "\xC3\xA9t\xC3\xA9                        \t-5\t x \t/t/",
  };
  platform::PosixFileSystem fs;
  TempTree home;
  for (const char* caption : {"Added", "Excluded", "Messages", "UnMatched"}) {
    SCOPED_TRACE(caption);
    // The header holds a count and a total that are not numbers, and they have to survive the
    // round trip too.
    std::string text = std::string(caption) + "\tstamp\tnot a count\t-\t\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    home.AddFile("in.HVR", text);
    ReportLists loaded;
    int shown = -1;
    ASSERT_EQ(LoadReportFile(loaded, fs, home.Path("in.HVR"), kAdded, nullptr, &shown), "");
    // The first row is empty and still counts as a line.
    ASSERT_EQ(loaded.Page(shown).Size(), lines.size());
    EXPECT_EQ(loaded.Page(shown).Lines(), lines);
    ASSERT_TRUE(SaveReportFile(fs, home.Path("out.HVR"), loaded.Page(shown), shown, "stamp"));
    EXPECT_EQ(home.Read("out.HVR"), text);
  }
}

}  // namespace
}  // namespace halvoren::reporting
