// The folder pass, the run start and the report deletion with the archive layer replaced by
// recording hooks: which files reach the archive side, and how they are counted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "engine/delta_row.h"
#include "engine/file_copy.h"
#include "engine/folder_listing.h"
#include "engine/folder_pass.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"
#include "engine/unmatched.h"
#include "engine_fixture.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::EngineFixture;
using testing::LocalTime;

// Stands in for the archive layer. ListArchiveSide fills a panel's list from Members, AddFile and
// ExtractFile note what they are given and report success, and ProcessFolder and StoredFiles
// answer what the test has set. No archive is ever written, so the tests judge by the recorded
// calls, the counters and the reports.
class CompressedPassTest : public ::testing::Test, public EngineFixture, public ArchiveSide {
 protected:
  // OperationActive is the state at the moment of the call; by the time a test looks, the pass may
  // have changed it back.
  struct ListCall {
    Side ListedSide;
    bool OperationActive;
  };
  std::vector<ListCall> Listed;
  std::vector<std::string> Added;
  std::vector<std::string> Extracted;
  std::vector<std::string> Texts;
  int Processed = 0;
  std::vector<std::pair<std::string, std::vector<std::string>>> Deleted;
  // Members the fake archive of each side holds: name and size, all dated kT; compressed to their
  // size unless CompressedSizes tells another.
  std::vector<std::pair<std::string, std::int64_t>> Members;
  std::map<std::string, std::int64_t> CompressedSizes;
  // The compressed-size cell of the work-list row of each extracted member.
  std::vector<std::string> ExtractedRowCompressed;

  void SetUp() override {
    Tree.AddFolder("src");
    Tree.AddFolder("dst");
    Ctx().SourcePanel.Folder = Tree.Path("src");
    Ctx().TargetPanel.Folder = Tree.Path("dst");
    Ctx().Options.DisplayMessages = false;
    Ctx().Options.UseCompression = true;
    Ctx().Archive = this;
  }
  void ClearFileList() override {}
  void ViewsOff() override {}
  // Replaces the panel's list with the members instead of adding to it, so files found on disk
  // before do not stay among them.
  void ListArchiveSide(Side side) override {
    Listed.push_back({side, Ctx().State.OperationActive});
    Ctx().ArchiveName = Archive(side);
    FileList& list = side == Side::Source ? Ctx().SourcePanel.List : Ctx().TargetPanel.List;
    list.Clear();
    const std::string folder = AddBackslash(side == Side::Source ? Ctx().SourcePanel.Folder : Ctx().TargetPanel.Folder);
    for (const auto& [name, size] : Members) {
      const auto compressed = CompressedSizes.find(name);
      (void)SelectListedFile(Ctx(), name, folder, side, compressed != CompressedSizes.end() ? compressed->second : size,
                             0, DosTime(), size);
    }
  }
  void PrepareFolder(Side side) override { Ctx().ArchiveName = Archive(side); }
  // Success here only means that the file was accepted; whether it counts as added is settled
  // later by ProcessFolder and StoredFiles.
  int AddFile(const std::string& path, const std::string& text) override {
    Added.push_back(path);
    Texts.push_back(text);
    return static_cast<int>(kTransferDone);
  }
  int ExtractFile(const std::string& member, const std::string& text) override {
    Extracted.push_back(member);
    Texts.push_back(text);
    // The row is read during the call, while it is still the current one for this member.
    const TargetDeltaGrid& grid = Ctx().State.Delta;
    ExtractedRowCompressed.push_back(DeltaCellText(grid.Rows.at(grid.CurrentRow), DeltaColumn::CompressedSize));
    return static_cast<int>(kTransferDone);
  }
  int ProcessFolder(Side) override {
    ++Processed;
    return ProcessedResult;
  }
  std::optional<std::vector<std::string>> StoredFiles() override { return Stored; }
  // What ProcessFolder answers and the stored paths StoredFiles gives (nothing: it cannot tell).
  int ProcessedResult = kTransferDone;
  std::optional<std::vector<std::string>> Stored;
  // Joins the name directly, so folder must end with its separator.
  std::string FolderArchive(const std::string& folder) override { return folder + "A.ZIP"; }
  int DeleteMembers(const std::string& archive, const std::vector<std::string>& names) override {
    Deleted.emplace_back(archive, names);
    return static_cast<int>(kTransferDone);
  }
  void Abort() override {}
  std::string Archive(Side side) {
    return AddBackslash(side == Side::Source ? Ctx().SourcePanel.Folder : Ctx().TargetPanel.Folder) + "A.ZIP";
  }
  // Sets the time on a real file and reads it back from the disk layer, so members carry the same
  // DOS time as a file dated kT. The probe lies outside src and dst and does not get into the
  // pass.
  std::uint32_t DosTime() {
    Tree.AddFile("probe/t", "", kT);
    return Disk.Stat(Tree.Path("probe/t"), false).Value.DosTime;
  }
  // Calls the folder pass directly and not through the run driver, so a test sets OperationActive
  // and resets the counters itself where it needs to. The source must be listed first, as the pass
  // works from that list.
  int Pass(Originator originator = Originator::SyncButton) {
    ListFolderFiles(Ctx(), Side::Source);
    return SyncFolderPass(Ctx(), Ctx().Options, Ctx().Work(), Walk, originator);
  }
  // The seconds are even because DOS time counts in steps of two, so the value comes through the
  // conversion unchanged.
  const std::int64_t kT = LocalTime(2023, 1, 2, 3, 4, 6);
};

TEST_F(CompressedPassTest, CompressTargetCollectsChangedFilesAndNeverCountsTheArchiveName) {
  Tree.AddFile("src/new.txt", "new", kT);
  Tree.AddFile("src/same.txt", "same", kT);
  Tree.AddFile("src/newer.txt", "newer!", kT + 60);
  // A source file named like the target's archive goes in, but is no added file.
  Tree.AddFile("src/A.ZIP", "not the archive", kT);
  // The sizes are those of the texts on disk, 4 for "same" and 6 for "newer!". So same.txt matches
  // in size and time and is left out, while newer.txt goes in only because it is 60 s younger.
  Members = {{"same.txt", 4}, {"newer.txt", 6}};
  ASSERT_EQ(Pass(), 0);
  ASSERT_EQ(Listed.size(), 1u);
  EXPECT_EQ(Listed[0].ListedSide, Side::Target);
  EXPECT_THAT(Added, ::testing::UnorderedElementsAre(Tree.Path("src/new.txt"), Tree.Path("src/newer.txt"),
                                                     Tree.Path("src/A.ZIP")));
  EXPECT_THAT(Texts, ::testing::Contains("compressing " + Tree.Path("src/new.txt") + " to zip file " +
                                         Tree.Path("dst/A.ZIP")));
  EXPECT_EQ(Processed, 1) << "one operation for the folder";
  // Three files were handed over but two are counted: new.txt as added and newer.txt as updated.
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 1);
  EXPECT_EQ(Ctx().Counters.TotFilesUpdated, 1);
  EXPECT_FALSE(Tree.Exists("dst/new.txt")) << "nothing is copied beside the archive";
}

// The folder's one add decides what counts: only the files the archive layer says it holds are
// added or updated, in the counters, the report and the log.
TEST_F(CompressedPassTest, CompressTargetCountsOnlyWhatTheArchiveHolds) {
  struct Case {
    const char* Name;
    int Processed;
    bool WithStoredList;
    std::vector<std::string> Stored;  // relative to the tree
    std::int64_t Added;
    std::int64_t Updated;
  };
  // Both files are handed over in each case. Without a stored list the result of ProcessFolder
  // decides for both: done gives 1 and 1, failed or stopped gives 0 and 0. With a list the list
  // decides: holding only newer.txt gives 0 and 1 despite the failure, and an empty list gives 0
  // and 0 despite the success.
  const Case cases[] = {
      {"the add fails as a whole", kTransferFailed, false, {}, 0, 0},
      {"the add is stopped", kTransferStopPass, false, {}, 0, 0},
      {"the add comes through", kTransferDone, false, {}, 1, 1},
      {"the archive holds one of two", kTransferFailed, true, {"src/newer.txt"}, 0, 1},
      {"the archive holds none", kTransferDone, true, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree.AddFile("src/new.txt", "new", kT);
    Tree.AddFile("src/newer.txt", "newer!", kT + 60);
    Members = {{"newer.txt", 6}};
    Ctx().Counters.ResetForRun();
    Ctx().Reports.ClearReport();
    Ctx().State.OperationActive = true;
    Ctx().WriteLogLine("", reporting::LogKind::OpenSyncLog);
    // The log grows from case to case, so only the part written after this point is examined.
    const std::size_t logBefore = Home.Read("Halvoren.Log").size();
    ProcessedResult = c.Processed;
    Stored.reset();
    if (c.WithStoredList) {
      // Makes a list that is present but empty, meaning that the archive holds nothing; after
      // reset alone there is no list and the archive cannot tell.
      Stored.emplace();
      for (const std::string& relative : c.Stored) Stored->push_back(Tree.Path(relative));
    }
    (void)Pass();
    Ctx().State.OperationActive = false;
    EXPECT_EQ(Ctx().Counters.TotFilesAdded, c.Added);
    EXPECT_EQ(Ctx().Counters.TotFilesUpdated, c.Updated);
    EXPECT_EQ(Ctx().Reports.Page(reporting::kAdded).Size(), static_cast<std::size_t>(c.Added));
    EXPECT_EQ(Ctx().Reports.Page(reporting::kUpdated).Size(), static_cast<std::size_t>(c.Updated));
    const std::string log = Home.Read("Halvoren.Log").substr(logBefore);
    // The name new.txt is not part of newer.txt, so an update of the other file cannot pass for an
    // added one.
    EXPECT_EQ(log.find("new.txt") != std::string::npos && log.find("Added:") != std::string::npos, c.Added > 0);
    EXPECT_EQ(log.find("Updated:") != std::string::npos, c.Updated > 0);
  }
}

TEST_F(CompressedPassTest, ExpandSourceListsTheSourceArchiveOutsideTheWalkCount) {
  Members = {{"a.txt", 3}, {"b.txt", 5}};
  // Must be neither extracted nor counted: in this direction the source is what the archive holds
  // and not what lies beside it.
  Tree.AddFile("src/loose.txt", "on disk, not in the archive", kT);
  Ctx().Options.CompressExpand = CompressDirection::ExpandSource;
  Ctx().State.OperationActive = true;
  ASSERT_EQ(Pass(), 0);
  ASSERT_EQ(Listed.size(), 1u);
  EXPECT_EQ(Listed[0].ListedSide, Side::Source);
  // The flag was on before the pass and is on again after it; it is off only while the archive is
  // listed, so members are not counted as files of the walk.
  EXPECT_FALSE(Listed[0].OperationActive);
  EXPECT_TRUE(Ctx().State.OperationActive);
  EXPECT_THAT(Extracted, ElementsAre("a.txt", "b.txt"));
  EXPECT_EQ(Texts[0], "extracting " + Tree.Path("src/") + "a.txt from zip file " + Tree.Path("src/A.ZIP"));
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 2);
}

// A member's work-list row shows its compressed size, which the row keeps in the room of the
// modification time a member has not got.
TEST_F(CompressedPassTest, AMembersRowCarriesItsCompressedSize) {
  Members = {{"a.txt", 3000}, {"b.txt", 5}};
  // The sizes differ from the full ones in Members, so a row showing 3000 or 5 would have taken
  // the wrong value. The 0 must appear as a figure and not as an empty cell.
  CompressedSizes = {{"a.txt", 1234}, {"b.txt", 0}};
  Ctx().Options.CompressExpand = CompressDirection::ExpandSource;
  ASSERT_EQ(Pass(), 0);
  EXPECT_THAT(Extracted, ElementsAre("a.txt", "b.txt"));
  EXPECT_THAT(ExtractedRowCompressed, ElementsAre("1234", "0"));
}

TEST_F(CompressedPassTest, FirstPassOfDeleteUnmatchedPriorToSyncTransfersNothing) {
  Tree.AddFile("src/new.txt", "new", kT);
  for (CompressDirection direction : {CompressDirection::CompressTarget, CompressDirection::ExpandSource}) {
    // Each direction is given something it would transfer, new.txt on disk or the member m.txt, so
    // the empty results come from the option and not from a lack of work.
    Members = direction == CompressDirection::ExpandSource ? decltype(Members){{"m.txt", 1}} : decltype(Members){};
    Ctx().Options.CompressExpand = direction;
    Ctx().Options.DeleteUnMatchPriorToSync = true;
    ASSERT_EQ(Pass(), 0);
    EXPECT_THAT(Added, IsEmpty());
    EXPECT_THAT(Extracted, IsEmpty());
    EXPECT_EQ(Ctx().Counters.TotFilesAdded, 0);
  }
}

// A pre-sync report of a compressed run says what would be transferred and hands nothing to the
// archive side, in either direction.
TEST_F(CompressedPassTest, PreSyncReportLeavesTheArchiveAlone) {
  struct Case {
    const char* Name;
    CompressDirection Direction;
    std::vector<std::pair<std::string, std::int64_t>> Members;
    std::vector<std::string> Reported;
  };
  // Compressing, new.txt is missing from the archive and old.txt is 60 s younger on disk than its
  // member, which makes one added and one updated. Expanding, a.txt is missing in the target and
  // is the only one reported.
  const Case cases[] = {
      {"compress target", CompressDirection::CompressTarget, {{"old.txt", 1}}, {"new.txt", "old.txt"}},
      {"expand source", CompressDirection::ExpandSource, {{"a.txt", 3}}, {"a.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree.AddFile("src/new.txt", "new", kT);
    Tree.AddFile("src/old.txt", "newer", kT + 60);
    Members = c.Members;
    Ctx().Options.CompressExpand = c.Direction;
    Ctx().Counters.ResetForRun();
    Ctx().Reports.ClearReport();
    Added.clear();
    Extracted.clear();
    Processed = 0;
    Ctx().State.OperationActive = true;
    ASSERT_EQ(Pass(Originator::PreReportButton), 0);
    Ctx().State.OperationActive = false;
    EXPECT_THAT(Added, IsEmpty());
    EXPECT_THAT(Extracted, IsEmpty());
    EXPECT_EQ(Processed, 0);
    std::vector<std::string> reported;
    for (int category : {reporting::kAdded, reporting::kUpdated}) {
      for (const std::string& line : Page(category)) reported.push_back(reporting::ReportField(line, 1));
    }
    // The lines are collected page by page, added before updated, so they are sorted to compare
    // with the list in the case.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, c.Reported);
    // The counters move as in a real run although nothing was handed over.
    EXPECT_EQ(Ctx().Counters.TotFilesAdded + Ctx().Counters.TotFilesUpdated,
              static_cast<std::int64_t>(c.Reported.size()));
    EXPECT_FALSE(Tree.Exists("dst/new.txt"));
    EXPECT_FALSE(Tree.Exists("dst/a.txt"));
  }
}

TEST_F(CompressedPassTest, WithoutAnArchiveSideCompressionIsOff) {
  // UseCompression is still on from SetUp; with no archive side the file has to be copied plainly
  // into the target folder.
  Ctx().Archive = nullptr;
  Tree.AddFile("src/a.txt", "alpha", kT);
  ASSERT_EQ(Pass(), 0);
  EXPECT_EQ(Tree.Read("dst/a.txt"), "alpha");
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 1);
}

TEST_F(CompressedPassTest, RunMarksTheReportPagesOnlyWhenItCompressesTheTarget) {
  Ctx().Options.CreateSubFolder = false;
  const std::vector<int> pages = {reporting::kAdded, reporting::kUpdated, reporting::kUnMatched};
  struct Case {
    bool Compression;
    CompressDirection Direction;
    bool Marked;
  };
  // The order matters, as the pages are kept between the runs: each unmarked run follows a marked
  // one, which shows that the marker is taken off again and not only set.
  for (const Case& c : {Case{true, CompressDirection::CompressTarget, true},
                        Case{true, CompressDirection::ExpandSource, false},
                        Case{true, CompressDirection::CompressTarget, true}, Case{false, {}, false}}) {
    Ctx().Options.UseCompression = c.Compression;
    Ctx().Options.CompressExpand = c.Direction;
    SyncButtonClick(Ctx(), Originator::SyncButton);
    for (int page : pages) EXPECT_EQ(Ctx().Reports.Page(page).ArchiveMarker, c.Marked) << page;
  }
}

TEST_F(CompressedPassTest, RedPageDeletesMembersPerArchiveAndLeavesDiskFiles) {
  Ctx().Options.ListUnMatchedFiles = true;
  // With compression off, it is the marker on the page that has to send the deletion to the
  // archives, not the current option.
  Ctx().Options.UseCompression = false;
  Tree.AddFile("dst/one/x.txt", "a disk file of a member's name", kT);
  Ctx().State.OperationActive = true;
  for (const char* relative : {"dst/one/x.txt", "dst/one/y.txt", "dst/two/z.txt"}) {
    const std::string path = Tree.Path(relative);
    // Keeps the slash at the end, which FolderArchive needs to form the archive's path.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    Ctx().AddReportEntry(reporting::FileEntry(path.substr(folder.size()), folder, 7, DosTime(), "UnMatched Files"),
                         reporting::kUnMatched);
  }
  Ctx().State.OperationActive = false;
  reporting::ReportPage& page = Ctx().Reports.Page(reporting::kUnMatched);
  page.ArchiveMarker = true;
  // Copied before the deletion, which empties the page.
  const std::vector<std::string> lines = Page(reporting::kUnMatched);
  ASSERT_EQ(lines.size(), 3u);
  page.SelectAll();
  DeleteSelectedReportLines(Ctx(), reporting::kUnMatched, false);
  // One operation per run of lines of the same archive, in page order.
  std::vector<std::pair<std::string, std::vector<std::string>>> expected;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string archive = reporting::ReportField(lines[i], 4) + "A.ZIP";
    // A new operation starts only when the archive differs from that of the line before. Lines for
    // x.txt, y.txt and z.txt in that order give two: x.txt and y.txt from one/A.ZIP, then z.txt
    // from two/A.ZIP.
    if (expected.empty() || expected.back().first != archive) expected.push_back({archive, {}});
    expected.back().second.push_back(reporting::ReportField(lines[i], 1));
  }
  // Makes sure the page really spans more than one archive, or the grouping would not be tested.
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(Deleted, expected);
  EXPECT_EQ(page.Size(), 0u);
  // The page named this very path, yet only the member was to go; the file on disk stays.
  EXPECT_TRUE(Tree.Exists("dst/one/x.txt"));
}

}  // namespace
}  // namespace halvoren::engine
