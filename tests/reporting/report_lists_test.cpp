/*
 * Checks how ReportLists formats entries, decides which of them to collect, and places them on the
 * page of their category. An entry goes through AddReportEntry, which consults the ReportGate,
 * picks a position and updates the page's ItemCount and SizeTotal; the checks read the result back
 * through Line, Lines and ReportField. The fixture shares one ReportLists and one gate, while
 * several table-driven tests build their own lists to start from a known state.
 * UnmatchedInsertionCounter is state carried between calls: adding an UnMatched file raises it,
 * and the caller sets it back to 0 when the next target folder begins.
 */
#include "reporting/report_lists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvoren::reporting {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Padding is given as a count so that the expected lines show their column widths: "a.txt" has 5
// characters, and 5 + 23 makes the name column of 28.
std::string Spaces(std::size_t count) { return std::string(count, ' '); }

// All three switches are on, so a test that wants an entry refused turns off just the one it is
// about. KeptPages stays at its default.
ReportGate ActiveGate() {
  ReportGate gate;
  gate.OperationActive = true;
  gate.UseReportForm = true;
  gate.ListUnMatchedFiles = true;
  return gate;
}

class ReportListsTest : public ::testing::Test {
 protected:
  // The gate is read at the time of the call, so a flag changed between two calls counts for the
  // second one. The folder is fixed, which leaves name, size, date and reason to tell two lines
  // apart.
  void Add(const std::string& name, const std::string& size, const std::string& date, const std::string& reason,
           int category) {
    lists_.AddReportEntry(name, "/t/", size, date, reason, category, gate_);
  }
  void AddUnmatched(const std::string& name, const std::string& size = "10") {
    Add(name, size, "01/02/24 10:11:12", "UnMatched Files", kUnMatched);
  }
  // The reason text turns the call into a request to take a line out. The date repeats the one in
  // AddUnmatched, so name and size decide whether the request finds its line.
  void RemoveUnmatched(const std::string& name, const std::string& size = "10") {
    Add(name, size, "01/02/24 10:11:12", "Delete UnMatched Files", kUnMatched);
  }
  ReportPage& Page(int category) { return lists_.Page(category); }

  ReportLists lists_;
  ReportGate gate_ = ActiveGate();
};

// Fields are joined by tabs: the name padded on the right to 28, the size on the left to 8, the
// date on the left to 20, then the folder. Size 123 thus gets 5 blanks and a 17-character date
// gets 3. A kExcluded line has the reason, padded to 18, between name and size. A kMessages line
// is the reason alone; name, size, date and folder are left out.
TEST(ReportEntryLine, LayoutOfEachCategory) {
  struct Case {
    int Category;
    bool LowerCase;
    std::string Name, Size, Date, Reason;
    std::string Expected;
  };
  const std::string date = "01/02/24 10:11:12";
  const std::vector<Case> cases = {
      {kAdded, false, "a.txt", "123", date, "Add",
       "a.txt" + Spaces(23) + "\t     123\t   01/02/24 10:11:12\t/src/"},
      {kDeletions, false, "old", "0", "---", "Folder Deleted", "old" + Spaces(25) + "\t       0\t" + Spaces(17) + "---\t/src/"},
      {kExcluded, false, "b.tmp", "5", date, "Date Exclusion",
       "b.tmp" + Spaces(23) + "\tDate Exclusion    \t       5\t   01/02/24 10:11:12\t/src/"},
      {kUnMatched, true, "A.TXT", "7", date, "UnMatched Files",
       "a.txt" + Spaces(23) + "\t       7\t   01/02/24 10:11:12\t/src/"},
      {kMessages, false, "ignored", "1", date, "Could Not Read File:      /x", "Could Not Read File:      /x"},
      // Widths are minimums: nothing is cut.
      {kUpdated, false, std::string(30, 'n'), "123456789", "a date text longer than 20", "Update",
       std::string(30, 'n') + "\t123456789\ta date text longer than 20\t/src/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReportLists::FormatEntryLine(c.Name, "/src/", c.Size, c.Date, c.Reason, c.Category, c.LowerCase),
              c.Expected)
        << "category " << c.Category;
  }
}

// The kAdded cases show that both OperationActive and UseReportForm are needed, while
// ListUnMatchedFiles makes no difference to that page. kUnMatched needs all three. kMessages is
// collected with all of them off, so errors outside a running operation are still listed.
TEST_F(ReportListsTest, GateDecidesWhatIsCollected) {
  struct Case {
    int Category;
    bool Active, Form, Unmatched;
    bool Collected;
  };
  const std::vector<Case> cases = {
      {kAdded, true, true, false, true},      {kAdded, false, true, true, false},
      {kAdded, true, false, true, false},     {kExcluded, true, false, true, false},
      {kDeletions, false, true, true, false}, {kUnMatched, true, true, false, false},
      {kUnMatched, true, true, true, true},   {kUnMatched, true, false, true, false},
      {kMessages, false, false, false, true},
  };
  for (const Case& c : cases) {
    // Fresh lists for each case: an entry collected by an earlier one would spoil the count of 0
    // or 1.
    ReportLists lists;
    ReportGate gate;
    gate.OperationActive = c.Active;
    gate.UseReportForm = c.Form;
    gate.ListUnMatchedFiles = c.Unmatched;
    lists.AddReportEntry("f", "/t/", "1", "01/02/24", "Reason", c.Category, gate);
    EXPECT_EQ(lists.Page(c.Category).Size(), c.Collected ? 1u : 0u)
        << "category " << c.Category << " active " << c.Active << " form " << c.Form << " unmatched " << c.Unmatched;
  }
}

// A run without a window keeps the pages it writes out, reports or deletes from, and no other.
TEST_F(ReportListsTest, OnlyTheKeptPagesCollect) {
  gate_.OperationActive = true;
  gate_.ListUnMatchedFiles = true;
  // KeptPages is a bit mask in which bit n stands for category n. It narrows what the other flags
  // let through, so those are on here and the mask alone makes the difference.
  gate_.KeptPages = (1u << kMessages) | (1u << kDeletions) | (1u << kUnMatched);
  for (int category = 0; category < kReportCategoryCount; ++category) Add("f", "1", "---", "Reason", category);
  for (int category = 0; category < kReportCategoryCount; ++category) {
    const bool kept = category == kMessages || category == kDeletions || category == kUnMatched;
    EXPECT_EQ(Page(category).Size(), kept ? 1u : 0u) << category;
  }
  gate_.KeptPages = 0;
  // The text has to differ from the "Reason" added above, because a repeated message is not listed
  // a second time and the size would then stay at 1.
  Add("m", "2", "---", "Another", kMessages);
  EXPECT_EQ(Page(kMessages).Size(), 2u) << "messages are always collected";
}

TEST_F(ReportListsTest, ReportFormOffCollectsOnlyMessages) {
  gate_.UseReportForm = false;
  for (int category = 0; category < kReportCategoryCount; ++category) Add("f", "1", "---", "Reason", category);
  for (int category = 0; category < kReportCategoryCount; ++category) {
    EXPECT_EQ(Page(category).Size(), category == kMessages ? 1u : 0u) << category;
  }
  EXPECT_TRUE(lists_.HasMessages());
}

TEST_F(ReportListsTest, FolderEntryGoesToTheMiddleRoundingHalfToEven) {
  struct Case {
    int Category;
    // A folder entry carries dashes where a file has its date, and the text differs between the
    // two pages.
    const char* Date;
    std::size_t Count;
    std::size_t Expected;
  };
  const std::vector<Case> cases = {
      {kUnMatched, "Folder-------------", 5, 2}, {kUnMatched, "Folder-------------", 1, 0},
      {kUnMatched, "Folder-------------", 3, 2}, {kUnMatched, "Folder-------------", 4, 2},
      {kUnMatched, "Folder-------------", 0, 0}, {kDeletions, "---", 7, 4},
  };
  for (const Case& c : cases) {
    ReportLists lists;
    // Append fills the page directly, without the gate and without AddReportEntry choosing a
    // position.
    for (std::size_t i = 0; i < c.Count; ++i) lists.Page(c.Category).Append("line " + std::to_string(i));
    // None of the expected positions is 1, so on the larger pages an entry placed by the counter
    // instead of the middle would be noticed.
    lists.UnmatchedInsertionCounter = 1;
    lists.AddReportEntry("sub", "/t/", "0", c.Date, "UnMatched Folder", c.Category, ActiveGate());
    const ReportPage& page = lists.Page(c.Category);
    ASSERT_EQ(page.Size(), c.Count + 1);
    EXPECT_EQ(ReportField(page.Line(c.Expected), 1), "sub") << "page of " << c.Count;
    EXPECT_EQ(lists.UnmatchedInsertionCounter, 1) << "folder entries leave the counter alone";
  }
}

// The position is the smaller of the counter and the last index. With 2 lines and counter 5 that
// is min(5, 1) = 1, in front of the last line; with 3 lines and counter 2 it is 2. An empty page
// has last index -1, which means append.
TEST_F(ReportListsTest, UnmatchedFilesFollowTheInsertionCounter) {
  struct Case {
    std::size_t Count;
    int Counter;
    std::size_t Expected;
  };
  // -1 after clamping (an empty page) appends; a counter past the end lands before the last line.
  const std::vector<Case> cases = {{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {2, 5, 1}, {3, 2, 2}};
  for (const Case& c : cases) {
    ReportLists lists;
    for (std::size_t i = 0; i < c.Count; ++i) lists.Page(kUnMatched).Append("older " + std::to_string(i));
    lists.UnmatchedInsertionCounter = c.Counter;
    lists.AddReportEntry("new", "/t/", "1", "01/02/24", "UnMatched Files", kUnMatched, ActiveGate());
    EXPECT_EQ(ReportField(lists.Page(kUnMatched).Line(c.Expected), 1), "new") << c.Count << "/" << c.Counter;
    // The counter rises by one even when the position was clamped: 5 becomes 6 although the line
    // went to index 1.
    EXPECT_EQ(lists.UnmatchedInsertionCounter, c.Counter + 1);
  }
}

// The counter starts at 0 for the new folder, so second.a goes to index 0, second.b to 1 and
// second.c to 2, each pushing first.a further down. Without the reset to 0, the files of the
// second folder would not start at the top.
TEST_F(ReportListsTest, EachFolderListsItsUnmatchedFilesInOrderAboveTheEarlierOnes) {
  AddUnmatched("first.a");
  lists_.UnmatchedInsertionCounter = 0;  // the next target folder is listed
  AddUnmatched("second.a");
  AddUnmatched("second.b");
  AddUnmatched("second.c");
  std::vector<std::string> names;
  for (const std::string& line : Page(kUnMatched).Lines()) names.push_back(ReportField(line, 1));
  EXPECT_THAT(names, ElementsAre("second.a", "second.b", "second.c", "first.a"));
}

// The total goes from 350 to 350 - 250 = 100. The request must find its line although the names
// differ in letter case, and the size taken off belongs to the line that went.
TEST_F(ReportListsTest, DeleteRequestRemovesTheMatchingLineAndItsSize) {
  AddUnmatched("keep.txt", "100");
  AddUnmatched("Gone.TXT", "250");
  ASSERT_EQ(Page(kUnMatched).SizeTotal, "350");
  gate_.UseCompression = true;  // the request's line is lower case, the listed one is not
  RemoveUnmatched("gone.txt", "250");
  EXPECT_EQ(Page(kUnMatched).Size(), 1u);
  EXPECT_EQ(ReportField(Page(kUnMatched).Line(0), 1), "keep.txt");
  EXPECT_EQ(Page(kUnMatched).SizeTotal, "100");
  EXPECT_EQ(Page(kUnMatched).ItemCount, "1");
}

// A compressed run shows its UnMatched lines in lower case; the entries keep the real names, and
// a request takes out the line of its own item even where the lower-cased lines read the same.
TEST_F(ReportListsTest, CompressedRunShowsLowerCaseLinesOfTheRealItems) {
  gate_.UseCompression = true;
  // The two items differ in the letter case of their names alone, so on a compressed run their
  // lines become identical while the entries behind them stay distinct.
  lists_.AddReportEntry(FileEntry("same.txt", "/T/Dst/", 10, 0x56A25B2Cu, "UnMatched Files"), kUnMatched, gate_);
  lists_.AddReportEntry(FileEntry("SAME.TXT", "/T/Dst/", 10, 0x56A25B2Cu, "UnMatched Files"), kUnMatched, gate_);
  ASSERT_EQ(Page(kUnMatched).Size(), 2u);
  EXPECT_EQ(Page(kUnMatched).Line(0), Page(kUnMatched).Line(1));
  EXPECT_EQ(ReportField(Page(kUnMatched).Line(0), 4), "/t/dst/");
  for (const char* matched : {"same.txt", "SAME.TXT"}) {
    SCOPED_TRACE(matched);
    ReportLists lists;
    // SAME.TXT is appended to the empty page, then same.txt goes in at min(1, 0) = 0, in front of
    // it. A request for SAME.TXT therefore has to pass over the first of two equal lines; a search
    // by line text alone would take out the wrong item.
    lists.AddReportEntry(FileEntry("SAME.TXT", "/T/Dst/", 10, 0x56A25B2Cu, "UnMatched Files"), kUnMatched, gate_);
    lists.AddReportEntry(FileEntry("same.txt", "/T/Dst/", 10, 0x56A25B2Cu, "UnMatched Files"), kUnMatched, gate_);
    lists.AddReportEntry(FileEntry(matched, "/T/Dst/", 10, 0x56A25B2Cu, "Delete UnMatched Files"), kUnMatched, gate_);
    ASSERT_EQ(lists.Page(kUnMatched).Size(), 1u);
    const ReportEntry& left = lists.Page(kUnMatched).Entry(0);
    // The real name of the entry left over tells which one went, since the shown lines cannot.
    EXPECT_EQ(left.Name, std::string(matched) == "same.txt" ? "SAME.TXT" : "same.txt");
    EXPECT_EQ(left.Folder, "/T/Dst/");
  }
}

TEST_F(ReportListsTest, DeleteRequestForAMissingLineChangesNothing) {
  AddUnmatched("a.txt", "100");
  AddUnmatched("b.txt", "200");
  const std::vector<std::string> before = Page(kUnMatched).Lines();
  const int counter = lists_.UnmatchedInsertionCounter;
  // The size equals the page total on purpose: taking it off without having found a line would
  // leave 0 instead of 300.
  RemoveUnmatched("c.txt", "300");
  RemoveUnmatched("a.txt", "999");  // another size is another line
  EXPECT_EQ(Page(kUnMatched).Lines(), before);
  EXPECT_EQ(Page(kUnMatched).SizeTotal, "300");
  EXPECT_EQ(Page(kUnMatched).ItemCount, "2");
  EXPECT_EQ(lists_.UnmatchedInsertionCounter, counter);
}

// Equal lines are separate items here, unlike messages. A request takes out one of them and its 40
// bytes, leaving 80 - 40 = 40.
TEST_F(ReportListsTest, FileListedTwiceLosesOneLinePerRequest) {
  AddUnmatched("twice.txt", "40");
  AddUnmatched("twice.txt", "40");
  RemoveUnmatched("twice.txt", "40");
  EXPECT_EQ(Page(kUnMatched).Size(), 1u);
  EXPECT_EQ(Page(kUnMatched).SizeTotal, "40");
}

// Messages are added at the bottom, in the order they occur, whereas entries such as those of
// kAdded go on top. A line of dashes is listed but left out of ItemCount, so three lines give a
// count of 2. The empty size text adds 0 to the total.
TEST_F(ReportListsTest, MessagesAreListedOnceAndDashLinesAreNotCounted) {
  gate_.OperationActive = false;
  Add("", "", "", "Disk Full Error:          /t", kMessages);
  // Differs from the line before in letter case alone, which is enough to count as the same
  // message.
  Add("", "", "", "DISK FULL ERROR:          /T", kMessages);
  Add("", "", "", "--------------------", kMessages);
  Add("", "", "", "Cannot Delete File a!", kMessages);
  EXPECT_THAT(Page(kMessages).Lines(),
              ElementsAre("Disk Full Error:          /t", "--------------------", "Cannot Delete File a!"));
  EXPECT_EQ(Page(kMessages).ItemCount, "2");
  EXPECT_EQ(Page(kMessages).SizeTotal, "0");
}

TEST_F(ReportListsTest, DateExclusionIsListedLikeSizeExclusion) {
  Add("big.iso", "5000", "01/02/24 10:11:12", "Size Exclusion", kExcluded);
  Add("old.txt", "30", "01/02/99 10:11:12", "Date Exclusion", kExcluded);
  const ReportPage& page = Page(kExcluded);
  ASSERT_EQ(page.Size(), 2u);
  EXPECT_EQ(ReportField(page.Line(0), 2), "Date Exclusion");
  EXPECT_EQ(ReportField(page.Line(1), 2), "Size Exclusion");
  // Names are padded to the same width, so the first tab of both lines is at index 28 and the
  // reasons line up.
  EXPECT_EQ(page.Line(0).find('\t'), page.Line(1).find('\t'));
  EXPECT_EQ(page.ItemCount, "2");
  EXPECT_EQ(page.SizeTotal, "5030");
}

// Each of the two sizes is already beyond the 32-bit limit of 4294967295, and their sum has to
// come out exact. A size that is no number adds nothing to the total, but its line still counts as
// an item.
TEST_F(ReportListsTest, NewestEntryOnTopAndTotalsAre64BitSums) {
  Add("one", "5000000000", "d", "Add", kAdded);
  Add("two", "5000000000", "d", "Add", kAdded);
  Add("three", "not a number", "d", "Add", kAdded);
  const ReportPage& page = Page(kAdded);
  EXPECT_EQ(ReportField(page.Line(0), 1), "three");
  EXPECT_EQ(ReportField(page.Line(2), 1), "one");
  EXPECT_EQ(page.SizeTotal, "10000000000");
  EXPECT_EQ(page.ItemCount, "3");
}

TEST_F(ReportListsTest, ClearReportKeepsMarkersAndTheCounter) {
  for (int category = 0; category < kReportCategoryCount; ++category) Add("f", "9", "d", "Reason", category);
  Page(kAdded).ArchiveMarker = true;
  // Set after the entries were added, because the kUnMatched one raises the counter itself.
  lists_.UnmatchedInsertionCounter = 4;
  lists_.ClearPage(kUpdated);
  EXPECT_EQ(Page(kUpdated).Size(), 0u);
  EXPECT_EQ(Page(kUpdated).SizeTotal, "0");
  EXPECT_EQ(Page(kAdded).Size(), 1u);

  // Empties the messages page too, but leaves alone what does not belong to the listed lines: the
  // marker of a page and the insertion counter.
  lists_.ClearReport();
  for (int category = 0; category < kReportCategoryCount; ++category) {
    EXPECT_THAT(Page(category).Lines(), IsEmpty());
    EXPECT_EQ(Page(category).ItemCount, "0");
    EXPECT_EQ(Page(category).SizeTotal, "0");
  }
  EXPECT_TRUE(Page(kAdded).ArchiveMarker);
  EXPECT_EQ(lists_.UnmatchedInsertionCounter, 4);
}

// Fields are separated by tabs and numbered from 1. A number outside the line, here 0 and 5, gives
// an empty text. Trimming stops at the first other character, so the blank inside "a b.txt" stays.
TEST(ReportFieldTest, FieldsAreTrimmedOfBlanksAndControlCharacters) {
  // The blank after \x01 is needed in the literal as well: without it the hex escape would run on
  // into the digits of the date.
  const std::string line = "  a b.txt  \t     12\t\x01 01/02/24 10:11:12\r\t/t/sub/";
  struct Case {
    int Field;
    const char* Expected;
  };
  for (const Case c : {Case{1, "a b.txt"}, Case{2, "12"}, Case{3, "01/02/24 10:11:12"}, Case{4, "/t/sub/"},
                       Case{5, ""}, Case{0, ""}}) {
    EXPECT_EQ(ReportField(line, c.Field), c.Expected) << c.Field;
  }
  // Without a tab the whole line is field 1, which is how a message line reads.
  EXPECT_EQ(ReportField("message alone", 1), "message alone");
}

}  // namespace
}  // namespace halvoren::reporting
