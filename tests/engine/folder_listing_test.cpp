/*
 * Lists folders of a small real tree through ListFolderFiles and checks which files get a record,
 * with what data, and what is said about the rest. A test creates files in Tree, sets options on
 * the shared context Ctx(), lists the source or target side, and reads back the panel's list, the
 * counters and the report pages. Options and reports stay in that context, so a second listing in
 * one test starts from what the first one left. The closing tests check attribute letters, file
 * records and path text without a folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "engine/folder_listing.h"
#include "engine/file_copy.h"
#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"
#include "engine_fixture.h"
#include "platform/dos_time.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {
namespace {

using reporting::ReportField;
using testing::EngineFixture;
using testing::LocalTime;

class ListingTest : public ::testing::Test, public EngineFixture {
 protected:
  // Sorts the names because a folder is read in no fixed order. The sort goes by bytes, so "DOC"
  // comes before "notes.txt". Tests about the order of the list itself call ListFolderFiles
  // directly.
  std::vector<std::string> ListSource() {
    ListFolderFiles(Ctx(), Side::Source);
    auto names = Names(Ctx().SourcePanel.List);
    std::sort(names.begin(), names.end());
    return names;
  }
  // name -> reason of the Excluded page.
  std::vector<std::pair<std::string, std::string>> Exclusions() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& line : Page(reporting::kExcluded)) out.emplace_back(ReportField(line, 1), ReportField(line, 2));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Puts the context in the state of a running operation with the report form on. Tests that read
  // exclusion lines call it before listing; a listing without it stands for one made just to show
  // a panel.
  void Walking() {
    Ctx().State.OperationActive = true;
    Ctx().Options.UseReportForm = true;
  }
  const std::int64_t kNoon = LocalTime(2020, 6, 15, 12, 0, 0);
};

TEST_F(ListingTest, ReadsNamesSizesTimesAndAttributes) {
  Tree.AddFile("src/a.txt", "hello", LocalTime(2021, 3, 4, 10, 20, 31));
  Tree.AddFile("src/.hidden", "x", kNoon);
  Tree.AddFolder("src/sub");
  Tree.AddSymlink("src/link.txt", "a.txt");
  Tree.AddFifo("src/pipe");
  Tree.AddFile("src/ro.txt", "12", kNoon);
  Tree.SetAttributes("src/ro.txt", 1);
  EXPECT_EQ(ListSource(), (std::vector<std::string>{".hidden", "a.txt", "ro.txt"}));
  for (const TFileData& item : Ctx().SourcePanel.List.Items) {
    EXPECT_EQ(item.FolderPath(), Tree.Path("src/"));
    // One folder text for the whole listing, not one per record.
    EXPECT_EQ(&item.FolderPath().str(), &Ctx().SourcePanel.List.Items.front().FolderPath().str());
    // -1 means no compressed size, which is what a file on disk has; 0 is a valid size, that of an
    // empty archive member.
    EXPECT_EQ(item.CompressedSize(), -1);
    EXPECT_TRUE(item.ArchiveName().empty());
    if (item.FileName == "a.txt") {
      EXPECT_EQ(item.FileSize, 5);
      platform::DosDateTime t = platform::UnpackDosDateTime(item.FileTime);
      EXPECT_EQ(t.Year, 2021);
      EXPECT_EQ(t.Hour, 10);
      EXPECT_EQ(t.Second, 30) << "two-second resolution, truncated";
      EXPECT_EQ(item.AttrLetters(), "a");
    }
    if (item.FileName == ".hidden") {
      EXPECT_EQ(item.AttrLetters(), "ah");
    }
    if (item.FileName == "ro.txt") {
      EXPECT_EQ(item.AttrLetters().back(), 'r');
    }
  }
  EXPECT_EQ(Ctx().Counters.SDirSize, 5 + 1 + 2);
}

TEST_F(ListingTest, IncludeWildcards) {
  for (const char* name : {"report.doc", "sheet.WKS", "notes.txt", "DOC"}) Tree.AddFile(std::string("src/") + name, "1", kNoon);
  struct Case {
    const char* Include;
    std::vector<std::string> Expected;
  } cases[] = {
      {"*.DOC;*.WKS;", {"report.doc", "sheet.WKS"}},
      {" *.doc ; *.txt", {"notes.txt", "report.doc"}},
      {"", {"DOC", "notes.txt", "report.doc", "sheet.WKS"}},
      {"*.*", {"DOC", "notes.txt", "report.doc", "sheet.WKS"}},
      {"?????.*", {"notes.txt", "sheet.WKS"}},
      {";*.doc", {}},
  };
  for (const Case& c : cases) {
    Ctx().Options.IncludeString = c.Include;
    EXPECT_EQ(ListSource(), c.Expected) << c.Include;
  }
  Ctx().Options.IncludeString = " *.doc ; *.txt";
  ListSource();
  EXPECT_EQ(Ctx().Options.IncludeString, "*.doc;*.txt") << "the cleaned text is written back";
}

TEST_F(ListingTest, AFileMatchedByTwoWildcardsIsListedTwice) {
  Tree.AddFile("src/a.doc", "1", kNoon);
  Tree.AddFile("src/x.txt", "1", kNoon);
  // Each wildcard is searched in turn and its hits are appended: a.* gives a.doc, x.* gives x.txt,
  // *.doc gives a.doc again. With one hit per wildcard the order is certain, so the names are
  // compared unsorted.
  Ctx().Options.IncludeString = "a.*;x.*;*.doc";
  ListFolderFiles(Ctx(), Side::Source);
  EXPECT_EQ(Names(Ctx().SourcePanel.List), (std::vector<std::string>{"a.doc", "x.txt", "a.doc"}));
}

TEST_F(ListingTest, ANameRepeatedRightAfterItselfIsSkipped) {
  Tree.AddFile("src/a.doc", "1", kNoon);
  // Both wildcards hit a.doc with nothing listed in between. The repeat equals the name just
  // before it and is dropped; a repeat further back, as in the test above, stays.
  Ctx().Options.IncludeString = "a.*;*.doc";
  ListFolderFiles(Ctx(), Side::Source);
  EXPECT_EQ(Names(Ctx().SourcePanel.List), (std::vector<std::string>{"a.doc"}));
}

TEST_F(ListingTest, SelectionRulesAndTheirReasons) {
  // The two names holding TMP are also only 1 byte long, below the minimum of 100. They are
  // reported for the exclude text, so that reason goes before the size, and a file gets one
  // reason.
  Tree.AddFile("src/MYTMPFILE.DOC", "1", kNoon);
  Tree.AddFile("src/a.tmp", "1", kNoon);
  Tree.AddFile("src/empty.txt", "", kNoon);
  Tree.AddFile("src/big.txt", std::string(300, 'x'), kNoon);
  Tree.AddFile("src/ok.txt", std::string(150, 'x'), kNoon);
  Tree.AddFile("src/old.txt", std::string(150, 'x'), LocalTime(2001, 1, 1));
  Walking();
  // The text matches anywhere in the name in any letter case, and the reason shows it in upper
  // case.
  SetOption(Ctx(), Option::ExcludeString, "tmp");
  SetOption(Ctx(), Option::MinFileSize, "100");
  SetOption(Ctx(), Option::MaxFileSize, "200");
  // From and To name the same day, and a file of noon that day still passes: the To date takes in
  // the day itself, not just its midnight.
  SetOption(Ctx(), Option::UseDatesFromTo, true);
  SetOption(Ctx(), Option::UseDateFrom, "06/15/20");
  SetOption(Ctx(), Option::UseDateTo, "06/15/20");
  EXPECT_EQ(ListSource(), (std::vector<std::string>{"ok.txt"}));
  EXPECT_EQ(Exclusions(), (std::vector<std::pair<std::string, std::string>>{
                              {"MYTMPFILE.DOC", "Exclude: \"TMP\""},
                              {"a.tmp", "Exclude: \"TMP\""},
                              {"big.txt", "Size Exclusion"},
                              {"empty.txt", "Size Exclusion"},
                              {"old.txt", "Date Exclusion"},
                          }));
  // Name, reason, size, date and time, folder.
  for (const auto& line : Page(reporting::kExcluded)) {
    if (ReportField(line, 1) == "big.txt") {
      EXPECT_EQ(ReportField(line, 3), "300");
      EXPECT_EQ(ReportField(line, 4), "06/15/20 12:00:00");
      EXPECT_EQ(ReportField(line, 5), Tree.Path("src/"));
    }
  }
  // One listed and five excluded: a file is counted whether or not the rules turn it away.
  EXPECT_EQ(Ctx().Counters.TotalFileCount, 6);
}

TEST_F(ListingTest, MinimumStillAppliesWithoutMaximum) {
  Tree.AddFile("src/zero.bin", "", kNoon);
  Walking();
  Ctx().Options.MinFileSize = "100";
  // An empty file cannot exceed a maximum of 0, so the exclusion can only come from the minimum of
  // 100.
  Ctx().Options.MaxFileSize = "0";
  EXPECT_TRUE(ListSource().empty());
  EXPECT_EQ(Exclusions(), (std::vector<std::pair<std::string, std::string>>{{"zero.bin", "Size Exclusion"}}));
}

TEST_F(ListingTest, AttributeBoxes) {
  Tree.AddFile("src/ro.txt", "1", kNoon);
  Tree.SetAttributes("src/ro.txt", 1 | 32);
  Tree.AddFile("src/.dot", "1", kNoon);
  Tree.AddFile("src/plain.txt", "1", kNoon);
  // Clears the archive bit a new file otherwise shows. Where attributes cannot be stored, the file
  // would keep it and the second listing would come out differently, so the test is skipped.
  if (!Tree.SetAttributes("src/plain.txt", 0)) GTEST_SKIP() << "no user extended attributes here";
  Tree.AddFile("src/sys.txt", "1", kNoon);
  Tree.SetAttributes("src/sys.txt", 4);
  Walking();
  // An unticked box keeps out files that bear its attribute. ro.txt, .dot and sys.txt each fail on
  // one; plain.txt bears none.
  Ctx().Options.CheckReadOnly = false;
  Ctx().Options.CheckHidden = false;
  Ctx().Options.CheckSystem = false;
  EXPECT_EQ(ListSource(), (std::vector<std::string>{"plain.txt"}));
  EXPECT_EQ(Exclusions(), (std::vector<std::pair<std::string, std::string>>{
                              {".dot", "Hidden File"}, {"ro.txt", "Read Only File"}, {"sys.txt", "System File"}}));

  Ctx().Reports.ClearReport();
  Ctx().Options.CheckArchive = false;
  // With read-only allowed again, ro.txt gets past that rule and meets the archive one, as it
  // bears both bits. The hidden and system boxes are still off.
  Ctx().Options.CheckReadOnly = true;
  EXPECT_EQ(ListSource(), (std::vector<std::string>{"plain.txt"}));
  for (const auto& line : Page(reporting::kExcluded)) {
    if (ReportField(line, 1) == "ro.txt") {
      EXPECT_EQ(ReportField(line, 2), "Archive File");
      EXPECT_EQ(ReportField(line, 4), "06/15/20") << "the archive reason shows the date only";
    }
  }
}

TEST_F(ListingTest, ReplicationPassesEveryFile) {
  Tree.AddFile("src/.sys.tmp", "1", kNoon);
  Tree.SetAttributes("src/.sys.tmp", 4 | 2);
  Ctx().Options.CheckHidden = false;
  Ctx().Options.CheckSystem = false;
  Ctx().Options.IncludeString = "*.doc";
  SetOption(Ctx(), Option::ExcludeString, ".TMP");
  SetOption(Ctx(), Option::ReplicateFolders, true);
  EXPECT_EQ(ListSource(), (std::vector<std::string>{".sys.tmp"}));
  EXPECT_EQ(Ctx().Options.IncludeString, "*.doc") << "replication lists *.* without touching the include text";
}

TEST_F(ListingTest, DateGuard) {
  struct Case {
    const char* Name;
    std::int64_t Time;
    std::uint32_t Listed;
    std::string Message;  // after the path; empty: none
  };
  // The packed year is a 7-bit count from 1980. 2044 is 64, the first to set the top bit of the
  // 32-bit value, so the value must be kept unsigned; 2107 is 127, the last that fits. Times
  // outside are moved to the nearest end and get a message, while the exact last step, 23:59:58 on
  // 31 December 2107, gets none.
  const Case cases[] = {
      {"old.txt", LocalTime(1979, 12, 31, 12), platform::kDosTimeFloor, "  Date stamp is older than 1980!  Using date: 1980."},
      {"now.txt", kNoon, *platform::DosTimeFromUnix(kNoon), ""},
      {"y2044.txt", LocalTime(2044, 1, 1, 0), platform::PackDosDateTime({2044, 1, 1, 0, 0, 0}), ""},
      {"y2050.txt", LocalTime(2050, 1, 1, 12), platform::PackDosDateTime({2050, 1, 1, 12, 0, 0}), ""},
      {"y2107.txt", LocalTime(2107, 12, 31, 23, 59, 58), platform::kDosTimeLast, ""},
      {"y2200.txt", LocalTime(2200, 1, 1, 12), platform::kDosTimeLast, "  Date stamp is later than 2107!  Listed as: 2107."},
  };
  for (const Case& c : cases) Tree.AddFile(std::string("src/") + c.Name, "1", c.Time);
  ListSource();
  std::vector<std::string> expectedMessages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto item = std::find_if(Ctx().SourcePanel.List.Items.begin(), Ctx().SourcePanel.List.Items.end(),
                             [&](const TFileData& d) { return d.FileName == c.Name; });
    ASSERT_NE(item, Ctx().SourcePanel.List.Items.end());
    EXPECT_EQ(item->FileTime, c.Listed);
    if (!c.Message.empty()) expectedMessages.push_back(Tree.Path(std::string("src/") + c.Name) + c.Message);
  }
  auto messages = Page(reporting::kMessages);
  std::sort(messages.begin(), messages.end());
  std::sort(expectedMessages.begin(), expectedMessages.end());
  EXPECT_EQ(messages, expectedMessages);
  EXPECT_TRUE(Host.Boxes.empty()) << "date messages never show a box";
}

TEST_F(ListingTest, TodayAndPastWithZeroDays) {
  Tree.AddFile("src/today.txt", "1");
  // Two whole days, 172800 seconds, fall before today at whatever hour the test runs. With 0 past
  // days just today's files pass.
  Tree.AddFile("src/yesterday.txt", "1", static_cast<std::int64_t>(time(nullptr)) - 2 * 86400);
  SetOption(Ctx(), Option::PastDaysCount, "0");
  SetOption(Ctx(), Option::UseDatesNoDays, true);
  EXPECT_EQ(ListSource(), (std::vector<std::string>{"today.txt"}));
}

TEST_F(ListingTest, TargetSideReportsNoExclusionsAndFeedsTheUnmatchedList) {
  Tree.AddFile("dst/keep.txt", "12", kNoon);
  Tree.AddFile("dst/skip.bak", "1", kNoon);
  Walking();
  Ctx().Options.ListUnMatchedFiles = true;
  SetOption(Ctx(), Option::ExcludeString, ".bak");
  Ctx().Reports.UnmatchedInsertionCounter = 7;
  ListFolderFiles(Ctx(), Side::Target);
  EXPECT_EQ(Names(Ctx().TargetPanel.List), (std::vector<std::string>{"keep.txt"}));
  EXPECT_TRUE(Page(reporting::kExcluded).empty());
  auto unmatched = Page(reporting::kUnMatched);
  ASSERT_EQ(unmatched.size(), 1u);
  // This page has no reason field, so the size is field 2 and the folder field 4, one place
  // earlier than on the Excluded page.
  EXPECT_EQ(ReportField(unmatched[0], 1), "keep.txt");
  EXPECT_EQ(ReportField(unmatched[0], 2), "2");
  EXPECT_EQ(ReportField(unmatched[0], 4), Tree.Path("dst/"));
  EXPECT_EQ(Ctx().Counters.TDirSize, 2);
  EXPECT_EQ(Ctx().Counters.TotalFileCount, 0) << "only source files are counted";
  EXPECT_EQ(Ctx().StatusText, "Synchronizing folder: SRC");
}

TEST_F(ListingTest, ArchiveInUseIsNeverATargetFile) {
  Tree.AddFile("dst/dst.ZIP", "PK", kNoon);
  Tree.AddFile("dst/other.txt", "1", kNoon);
  Walking();
  Ctx().Options.UseCompression = true;
  Ctx().ArchiveName = Tree.Path("dst/dst.ZIP");
  ListFolderFiles(Ctx(), Side::Target);
  ASSERT_EQ(Names(Ctx().TargetPanel.List), (std::vector<std::string>{"other.txt"}));
  EXPECT_EQ(Ctx().TargetPanel.List.Items[0].ArchiveName(), Tree.Path("dst/dst.ZIP"));
}

// A leftover of a copy cut short, made as the copy makes it: a temporary name and the mark.
std::string AddLeftover(testing::TempTree& tree, platform::FileSystem& fs, const std::string& folder) {
  const std::string name = CopyTempName();
  auto created = fs.CreateNew(tree.Path(folder + "/" + name));
  EXPECT_TRUE(created) << created.Error;
  (void)fs.MarkPartial(created.Value);
  (void)fs.Close(created.Value);
  return name;
}

TEST_F(ListingTest, OnlyMarkedLeftoversArePassedOverAndTheRunRemovesThem) {
  Tree.AddFile("dst/a.txt", "whole", kNoon);
  // Users' files whose names only look like the copy's.
  Tree.AddFile("dst/.hvpart-a.txt", "mine", kNoon);
  // A real temporary name but no mark. The name alone must not get a file passed over or deleted;
  // the mark decides.
  const std::string unmarked = CopyTempName();
  Tree.AddFile("dst/" + unmarked, "mine too", kNoon);
  const std::string leftover = AddLeftover(Tree, Disk, "dst");
  auto marked = Disk.HasPartialMark(Tree.Path("dst/" + leftover));
  if (!marked && marked.Error == ENOTSUP) GTEST_SKIP() << "no extended attributes here";

  // Walking() has not been called yet, so this is a plain panel listing: the leftover is kept out
  // of the list but stays on disk.
  ListFolderFiles(Ctx(), Side::Target);
  EXPECT_THAT(Names(Ctx().TargetPanel.List), ::testing::UnorderedElementsAre("a.txt", ".hvpart-a.txt", unmarked));
  EXPECT_TRUE(Tree.Exists("dst/" + leftover)) << "a panel listing changes nothing";

  Walking();
  ListFolderFiles(Ctx(), Side::Target);
  EXPECT_THAT(Names(Ctx().TargetPanel.List), ::testing::UnorderedElementsAre("a.txt", ".hvpart-a.txt", unmarked));
  EXPECT_FALSE(Tree.Exists("dst/" + leftover)) << "the run of its folder removes it";
  EXPECT_EQ(Tree.Read("dst/" + unmarked), "mine too");
}

TEST_F(ListingTest, APreSyncReportLeavesLeftoversWhereTheyAre) {
  Tree.AddFile("src/a.txt", "new", kNoon);
  Tree.AddFolder("dst");
  const std::string leftover = AddLeftover(Tree, Disk, "dst");
  auto marked = Disk.HasPartialMark(Tree.Path("dst/" + leftover));
  if (!marked && marked.Error == ENOTSUP) GTEST_SKIP() << "no extended attributes here";
  Ctx().SourcePanel.Folder = Tree.Path("src");
  Ctx().TargetPanel.Folder = Tree.Path("dst");
  Ctx().Options.CreateSubFolder = false;
  Ctx().Options.DisplayMessages = false;

  SyncButtonClick(Ctx(), Originator::PreReportButton);
  EXPECT_EQ(Tree.List("dst"), (std::vector<std::string>{leftover})) << "a report changes nothing";
  // The flag has to be down again after the report, so that the next click is a real run that
  // copies and removes.
  EXPECT_FALSE(Ctx().State.PreSyncRun);
  SyncButtonClick(Ctx(), Originator::SyncButton);
  EXPECT_EQ(Tree.List("dst"), (std::vector<std::string>{"a.txt"})) << "the run itself removes it";
}

TEST_F(ListingTest, SourceListsLookAlikesAndKeepsLeftovers) {
  Tree.AddFile("src/.hvpart-notes.txt", "notes", kNoon);
  const std::string leftover = AddLeftover(Tree, Disk, "src");
  auto marked = Disk.HasPartialMark(Tree.Path("src/" + leftover));
  if (!marked && marked.Error == ENOTSUP) GTEST_SKIP() << "no extended attributes here";
  // Even with an operation running, a source leftover is only left out of the list; removal is for
  // the target side.
  Walking();
  ListFolderFiles(Ctx(), Side::Source);
  EXPECT_EQ(Names(Ctx().SourcePanel.List), (std::vector<std::string>{".hvpart-notes.txt"}));
  EXPECT_TRUE(Tree.Exists("src/" + leftover)) << "a source is never written";
}

TEST_F(ListingTest, UnreadableFolderGivesAnEmptyList) {
  Tree.AddFile("src/a.txt", "1", kNoon);
  ListFolderFiles(Ctx(), Side::Source);
  ASSERT_EQ(Ctx().SourcePanel.List.Items.size(), 1u);
  Faults.FailNth(platform::FaultOp::Find, 1, EACCES);
  ListFolderFiles(Ctx(), Side::Source);
  EXPECT_TRUE(Ctx().SourcePanel.List.Items.empty()) << "the old records are freed";
  EXPECT_EQ(Ctx().Counters.SDirSize, 0);
  Ctx().SourcePanel.Folder = Tree.Path("missing");
  ListFolderFiles(Ctx(), Side::Source);
  EXPECT_TRUE(Ctx().SourcePanel.List.Items.empty());
  EXPECT_TRUE(Host.Boxes.empty());
}

TEST_F(ListingTest, StopEndsTheSearch) {
  for (int i = 0; i < 20; ++i) Tree.AddFile("src/f" + std::to_string(i), "1", kNoon);
  Host.OnProcessEvents = [&](int call) {
    // The stop comes during the fifth call. Events are handled before a file is added, so four
    // calls have let four files in and the fifth is not listed. The stop asks for confirmation,
    // which is why a Yes is queued before the listing starts.
    if (call == 5) StopButtonClick(Ctx());
  };
  Host.Answers.push_back(kMrYes);
  ListFolderFiles(Ctx(), Side::Source);
  EXPECT_EQ(Ctx().SourcePanel.List.Items.size(), 4u);
}

TEST(AttrLettersTest, BothWays) {
  // Bits are 1 r, 2 h, 4 s, 8 v, 16 d and 32 a. The way back is not complete: d and v give no mask
  // bit, so 63 becomes advshr and returns as 32 + 4 + 2 + 1 = 39, and dh returns as 2.
  struct Case {
    std::uint32_t Bits;
    const char* Letters;
    std::uint32_t Mask;
  } cases[] = {{0, "", 0}, {32, "a", 32}, {63, "advshr", 39}, {1 | 4, "sr", 5}, {16 | 2, "dh", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(AttrLettersOf(c.Bits), c.Letters);
    EXPECT_EQ(AttrMaskOf(c.Letters), c.Mask);
  }
}

// A file on disk has a time and no compressed size; an archive member the other way round. The
// two share one room, so neither may leak into the other.
TEST(FileRecordTest, ATimeOrACompressedSizeNeverBoth) {
  const platform::Timestamp noon{1592222400, 250};
  struct Case {
    const char* Name;
    std::optional<platform::Timestamp> TimeFirst;
    // -2 means SetCompressedSize is not called. -1 would not do as the marker, being what
    // CompressedSize() itself gives for none.
    std::int64_t Compressed;
    std::optional<platform::Timestamp> TimeAfter;
    bool HasTime;
    std::int64_t Expected;
  } cases[] = {
      {"a record never listed", std::nullopt, -2, std::nullopt, false, -1},
      {"an empty stored member", std::nullopt, 0, std::nullopt, false, 0},
      {"a packed member", std::nullopt, 2048, std::nullopt, false, 2048},
      {"a member past 4 GiB", std::nullopt, 5'000'000'000, std::nullopt, false, 5'000'000'000},
      {"a file on disk ignores a packed size", noon, 7, std::nullopt, true, -1},
      {"a time given later takes the room", std::nullopt, 2048, noon, true, -1},
  };
  for (const Case& c : cases) {
    TFileData record;
    // The three steps run in this order on a fresh record. A time already there makes the size
    // call without effect, and a time given afterwards takes the place of a size of 2048; either
    // way CompressedSize() gives -1.
    if (c.TimeFirst) record.WriteTime = c.TimeFirst;
    if (c.Compressed != -2) record.SetCompressedSize(c.Compressed);
    if (c.TimeAfter) record.WriteTime = c.TimeAfter;
    EXPECT_EQ(record.WriteTime.has_value(), c.HasTime) << c.Name;
    if (c.HasTime) EXPECT_EQ(*record.WriteTime, noon) << c.Name;
    EXPECT_EQ(record.CompressedSize(), c.Expected) << c.Name;
  }
}

TEST(PathTextTest, LastPartAndSpaces) {
  EXPECT_EQ(LastPathPart("/a/b"), "b");
  // A trailing slash leaves an empty last part, so a caller after the folder's name has to drop
  // the slash first.
  EXPECT_EQ(LastPathPart("/a/b/"), "");
  EXPECT_EQ(RemoveSpaces(" *.a ; *.b "), "*.a;*.b");
}

}  // namespace
}  // namespace halvoren::engine
