/*
 * Tests saving, loading, copying and printing of report pages. A page is saved as a tab-separated
 * header with caption, stamp, count and size total, followed by its lines. On loading, the caption
 * chooses the page, and the current page is used if the caption names none; a filled page is
 * replaced only after a yes to the question. The fixture sends file access through a fault layer,
 * so that opening, reading, writing or closing can be made to fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fault_file_system.h"
#include "platform/posix_file_system.h"
#include "reporting/report_lists.h"
#include "support/temp_tree.h"

namespace halvoren::reporting {
namespace {

using platform::FaultOp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempTree;

const std::string kStamp = "06/01/24 12:34:56";

ReportGate ActiveGate() {
  ReportGate gate;
  gate.OperationActive = true;
  gate.ListUnMatchedFiles = true;
  return gate;
}

// Answers the replace question and remembers what was asked.
struct Answerer {
  bool Answer = true;
  std::vector<std::string> Asked;
  // The returned function refers to this object, so the Answerer must outlive it. It reads Answer
  // at the time of the question.
  std::function<bool(const std::string&)> Function() {
    return [this](const std::string& question) {
      Asked.push_back(question);
      return Answer;
    };
  }
};

class ReportFilesTest : public ::testing::Test {
 protected:
  // Three entries of 100, 0 and 250 bytes, which is where the count of 3 and the total of 350 in
  // the tests come from. The folder has dashes instead of a date.
  void FillDeletions() {
    lists_.AddReportEntry("a.txt", "/t/", "100", "01/02/24 10:11:12", "File Deleted", kDeletions, ActiveGate());
    lists_.AddReportEntry("sub", "/t/sub", "0", "---", "Folder Deleted", kDeletions, ActiveGate());
    lists_.AddReportEntry("b.txt", "/t/", "250", "01/03/24 10:11:12", "File Deleted", kDeletions, ActiveGate());
  }
  // The argument current is the page on display before the load; shown receives the page to
  // display after it.
  std::string Load(const std::string& name, int current, int* shown = nullptr) {
    return LoadReportFile(lists_, fs_, tree_.Path(name), current, answers_.Function(), shown);
  }
  bool Save(const std::string& name, int category) {
    return SaveReportFile(fs_, tree_.Path(name), lists_.Page(category), category, kStamp);
  }

  TempTree tree_;
  platform::PosixFileSystem real_;
  platform::FaultFileSystem fs_{real_};
  ReportLists lists_;
  Answerer answers_;
};

TEST_F(ReportFilesTest, FileTextIsTheHeaderThenTheLines) {
  ReportPage page;
  page.ReplaceAll({"line one", "line two"});
  // Count and total are set by hand because the header copies these texts as they are. The two
  // lines carry no sizes that could add up to 300.
  page.ItemCount = "2";
  page.SizeTotal = "300";
  EXPECT_EQ(ReportFileText(page, kDeletions, kStamp),
            "Deletions\t06/01/24 12:34:56\t2\t300\t\r\nline one\r\nline two\r\n");
  page.ArchiveMarker = true;
  // The archive marker puts ">" in front of the caption, so 7 characters cover the mark, "Added"
  // and the tab.
  EXPECT_EQ(ReportFileText(page, kAdded, kStamp).substr(0, 7), ">Added\t");
  EXPECT_EQ(ProposedReportFileName(kDeletions), "Deletions.HVR");
  EXPECT_EQ(ProposedReportFileName(kUnMatched), "UnMatched.HVR");
}

TEST_F(ReportFilesTest, DeletionsPageRoundTripsOntoTheDeletionsPage) {
  FillDeletions();
  const std::vector<std::string> lines = lists_.Page(kDeletions).Lines();
  ASSERT_TRUE(Save("Deletions.HVR", kDeletions));
  EXPECT_EQ(lists_.Page(kDeletions).Lines(), lines) << "saving leaves the page as it was";
  EXPECT_EQ(tree_.Read("Deletions.HVR"), ReportFileText(lists_.Page(kDeletions), kDeletions, kStamp));

  // Without this the Deletions page would still be filled, and the load would ask before replacing
  // it.
  lists_.ClearReport();
  int shown = -1;
  EXPECT_EQ(Load("Deletions.HVR", kAdded, &shown), "");
  EXPECT_EQ(shown, kDeletions);
  const ReportPage& page = lists_.Page(kDeletions);
  EXPECT_EQ(page.Lines(), lines);
  EXPECT_EQ(page.ItemCount, "3");
  EXPECT_EQ(page.SizeTotal, "350");
  EXPECT_FALSE(page.ArchiveMarker);
  EXPECT_THAT(lists_.Page(kAdded).Lines(), IsEmpty());
  EXPECT_THAT(answers_.Asked, IsEmpty()) << "an empty page is replaced without asking";
}

TEST_F(ReportFilesTest, ReplaceQuestionDecidesWhetherAFilledPageIsReplaced) {
  tree_.AddFile("Updated.HVR", "Updated\t06/01/24\t1\t9\t\r\nfrom the file\r\n");
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // The page is refilled in each pass, so both answers start from the same state.
    ReportPage& page = lists_.Page(kUpdated);
    page.ReplaceAll({"old one", "old two"});
    page.ItemCount = "2";
    page.SizeTotal = "77";
    page.ArchiveMarker = true;
    answers_ = Answerer{yes, {}};
    // Declining is not an error: the result is empty for both answers.
    EXPECT_EQ(Load("Updated.HVR", kAdded), "");
    EXPECT_THAT(answers_.Asked, ElementsAre("Are you sure you want to replace the Updated report listing?"));
    if (yes) {
      EXPECT_THAT(page.Lines(), ElementsAre("from the file"));
      EXPECT_EQ(page.ItemCount, "1");
      EXPECT_EQ(page.SizeTotal, "9");
      // The header in the file has no ">", so replacing the page also clears its marker.
      EXPECT_FALSE(page.ArchiveMarker);
    } else {
      EXPECT_THAT(page.Lines(), ElementsAre("old one", "old two"));
      EXPECT_EQ(page.ItemCount, "2");
      EXPECT_EQ(page.SizeTotal, "77");
      EXPECT_TRUE(page.ArchiveMarker);
    }
  }
}

TEST_F(ReportFilesTest, UnreadableFileGivesTheLoadErrorAndChangesNothing) {
  tree_.AddFile("Added.HVR", "Added\t06/01/24\t1\t9\t\r\nfrom the file\r\n");
  ReportPage& page = lists_.Page(kAdded);
  page.ReplaceAll({"kept"});
  page.ItemCount = "1";
  struct Case {
    const char* Name;
    bool Inject;
    FaultOp Op;
  };
  for (const Case c : {Case{"Missing.HVR", false, FaultOp::OpenRead}, Case{"Added.HVR", true, FaultOp::OpenRead},
                       Case{"Added.HVR", true, FaultOp::Read}}) {
    SCOPED_TRACE(::testing::Message() << c.Name << " fault " << c.Inject);
    // Drops what is left of the previous case's fault, so that this case meets its own.
    fs_.Clear();
    if (c.Inject) fs_.FailNth(c.Op, 1, EIO);
    int shown = -1;
    EXPECT_EQ(Load(c.Name, kMessages, &shown), "File Load Error: " + tree_.Path(c.Name) + "!");
    EXPECT_EQ(shown, kMessages);
    EXPECT_THAT(page.Lines(), ElementsAre("kept"));
    EXPECT_EQ(page.ItemCount, "1");
    // The Added page is filled, yet nothing was asked: the file has to be read successfully before
    // the question comes up.
    EXPECT_THAT(answers_.Asked, IsEmpty());
  }
}

TEST_F(ReportFilesTest, ArchiveMarkerRoundTrips) {
  ReportPage& page = lists_.Page(kUnMatched);
  page.ReplaceAll({"member.txt"});
  page.ArchiveMarker = true;
  ASSERT_TRUE(Save("UnMatched.HVR", kUnMatched));
  EXPECT_EQ(tree_.Read("UnMatched.HVR").substr(0, 11), ">UnMatched\t");

  lists_.ClearReport();
  // Reset by hand, so that the true value expected below can come from the file alone.
  page.ArchiveMarker = false;
  int shown = -1;
  ASSERT_EQ(Load("UnMatched.HVR", kAdded, &shown), "");
  EXPECT_EQ(shown, kUnMatched);
  EXPECT_TRUE(page.ArchiveMarker);
  EXPECT_THAT(page.Lines(), ElementsAre("member.txt"));
}

TEST_F(ReportFilesTest, HeaderForms) {
  struct Case {
    const char* Content;
    int Category;  // the page it lands on, loaded while the Messages page is current
    const char* Count;
    const char* Total;
    std::vector<std::string> Lines;
  };
  // CR LF, a lone LF and a last line without an end give the same lines, and an empty line between
  // others is kept. Count and total are taken from the header, not worked out: the "Somebody" row
  // shows "5" for a single line.
  const std::vector<Case> cases = {
      {"Excluded\tstamp\t2\t30\t\r\none\r\ntwo\r\n", kExcluded, "2", "30", {"one", "two"}},
      {"Excluded\tstamp\t2\t30\t\none\ntwo\n", kExcluded, "2", "30", {"one", "two"}},
      {"Excluded\tstamp\t2\t30\t\r\none\r\ntwo", kExcluded, "2", "30", {"one", "two"}},
      {"Excluded\tstamp\t2\t30\t\r\none\r\n\r\nlast\r\n", kExcluded, "2", "30", {"one", "", "last"}},
      {"\r\none\r\n", kMessages, "0", "0", {"one"}},                 // empty first line: no header values
      {"Somebody\tstamp\t5\t6\t\r\none\r\n", kMessages, "5", "6", {"one"}},  // names no page
      {"", kMessages, "0", "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.Content)));
    TempTree tree;
    tree.AddFile("r.HVR", c.Content);
    ReportLists lists;
    int shown = -1;
    ASSERT_EQ(LoadReportFile(lists, fs_, tree.Path("r.HVR"), kMessages, nullptr, &shown), "");
    EXPECT_EQ(shown, c.Category);
    EXPECT_EQ(lists.Page(c.Category).Lines(), c.Lines);
    EXPECT_EQ(lists.Page(c.Category).ItemCount, c.Count);
    EXPECT_EQ(lists.Page(c.Category).SizeTotal, c.Total);
  }
}

TEST_F(ReportFilesTest, FailedSaveReportsFalseAndLeavesThePage) {
  FillDeletions();
  const std::vector<std::string> lines = lists_.Page(kDeletions).Lines();
  struct Case {
    FaultOp Op;
    int Error;
  };
  // An error at the close fails the save as well, because a file system may report there that
  // earlier data was not stored.
  for (const Case c : {Case{FaultOp::OpenWrite, EACCES}, Case{FaultOp::Write, ENOSPC}, Case{FaultOp::Close, EIO}}) {
    SCOPED_TRACE(static_cast<int>(c.Op));
    fs_.Clear();
    fs_.FailNth(c.Op, 1, c.Error);
    EXPECT_FALSE(Save("Deletions.HVR", kDeletions));
    EXPECT_EQ(lists_.Page(kDeletions).Lines(), lines);
    EXPECT_EQ(lists_.Page(kDeletions).ItemCount, "3");
  }
  fs_.Clear();
  // Saving does not create missing folders.
  EXPECT_FALSE(SaveReportFile(fs_, tree_.Path("no/such/folder.HVR"), lists_.Page(kDeletions), kDeletions, kStamp));
}

TEST(ReportCopy, SelectedLinesOrAllOfThem) {
  ReportPage page;
  page.ReplaceAll({"l0", "l1", "l2"});
  // With nothing selected the copy takes all the lines. They are joined by CR LF, with none after
  // the last.
  EXPECT_EQ(CopyReportLines(page), "l0\r\nl1\r\nl2");
  EXPECT_EQ(page.SelectedCount(), 0u) << "all were selected, so all are deselected";

  page.Selected = {true, false, true};
  // A partial selection is copied in page order and stays selected afterwards.
  EXPECT_EQ(CopyReportLines(page), "l0\r\nl2");
  EXPECT_TRUE(page.IsSelected(0));
  EXPECT_FALSE(page.IsSelected(1));
  EXPECT_TRUE(page.IsSelected(2));

  // Selecting everything by hand ends like copying without a selection: nothing is selected
  // afterwards.
  page.SelectAll();
  EXPECT_EQ(CopyReportLines(page), "l0\r\nl1\r\nl2");
  EXPECT_EQ(page.SelectedCount(), 0u);

  ReportPage empty;
  EXPECT_EQ(CopyReportLines(empty), "");
}

TEST(ReportPrint, HeadLinesThenThePage) {
  ReportPage page;
  page.ReplaceAll({"first", "second"});
  page.ItemCount = "2";
  page.SizeTotal = "2048";
  // The size text comes from the caller, already formatted; the page's own "2048" does not appear
  // in the output.
  EXPECT_THAT(PrintReportLines(page, kAdded, kStamp, "2 KB"),
              ElementsAre("List Name: Added\t\tReport Printed: 06/01/24 12:34:56",
                          "Total Number of Items: 2\tTotal Size of Files: 2 KB", std::string(80, '-'), "first",
                          "second"));
  // The head lines go into the returned list and must not be added to the page.
  EXPECT_THAT(page.Lines(), ElementsAre("first", "second"));
}

}  // namespace
}  // namespace halvoren::reporting
