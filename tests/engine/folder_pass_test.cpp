/*
 * Runs folder passes over a real pair of folders, src and dst, and checks which files are added,
 * updated or left alone, and what the counters, report pages and logs say about it. Control goes
 * through Pass(): it lists the source side, then SyncFolderPass compares that list with the target
 * and copies. Counters and reports live on in the shared context, so tests that check totals after
 * several passes reset them in between. The last tests need no pass: they put sizes and file pairs
 * straight to FormatByteSize and DecideTransfer.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/folder_listing.h"
#include "engine/folder_pass.h"
#include "engine/option_entries.h"
#include "engine_fixture.h"
#include "platform/dos_time.h"
#include "platform/forwarding_file_system.h"
#include "platform/text.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {
namespace {

using reporting::ReportField;
using testing::EngineFixture;
using testing::LocalTime;

class FolderPassTest : public ::testing::Test, public EngineFixture {
 protected:
  void SetUp() override {
    Tree.AddFolder("src");
    Tree.AddFolder("dst");
    Ctx().State.OperationActive = true;
  }
  // The source list has to be filled first, since the pass works from it; listing the target is
  // left to the pass. The tests expect 0 even when a file could not be copied.
  int Pass(Originator originator = Originator::SyncButton) {
    ListFolderFiles(Ctx(), Side::Source);
    return SyncFolderPass(Ctx(), Ctx().Options, Ctx().Work(), Walk, originator);
  }
  std::string Log() { return Home.Read("Halvoren.Log"); }
  const std::int64_t kT = LocalTime(2022, 5, 5, 10, 0, 0);
};

TEST_F(FolderPassTest, DecisionTable) {
  // Times are seconds added to kT. Equal times and equal sizes count as alike without a look at
  // the content, so "same" keeps xyz. At equal times an empty target is filled, but one of 2 bytes
  // against 4 is only reported. AlwaysOverWrite copies even over a target 100 seconds newer.
  struct Case {
    const char* Name;
    std::int64_t SourceTime;
    std::string Source;
    std::int64_t TargetTime;  // 0: no target
    std::string Target;
    bool OverWrite;
    std::string Expected;  // target content afterwards
    int Added;
    int Updated;
  } cases[] = {
      {"new", 0, "abc", -1, "", false, "abc", 1, 0},
      {"same", 0, "abc", 0, "xyz", false, "xyz", 0, 0},
      {"newer target", 0, "abc", 100, "old", false, "old", 0, 0},
      {"newer target forced", 0, "abc", 100, "old", true, "abc", 0, 1},
      {"source newer", 100, "abcd", 0, "xyz", false, "abcd", 0, 1},
      {"empty target", 0, "abc", 0, "", false, "abc", 0, 1},
      {"discrepancy", 0, "abcd", 0, "xy", false, "xy", 0, 0},
      {"identical forced", 0, "abc", 0, "xyz", true, "abc", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree.AddFile("src/f.txt", c.Source, kT + c.SourceTime);
    Tree.Remove("dst/f.txt");
    // A negative offset means no target file; 0 is a target whose time is kT itself.
    if (c.TargetTime >= 0) Tree.AddFile("dst/f.txt", c.Target, kT + c.TargetTime);
    Ctx().Options.AlwaysOverWrite = c.OverWrite;
    Ctx().Counters.ResetForRun();
    Ctx().Reports.ClearReport();
    EXPECT_EQ(Pass(), 0);
    EXPECT_EQ(Tree.Read("dst/f.txt"), c.Expected);
    EXPECT_EQ(Ctx().Counters.TotFilesAdded, c.Added);
    EXPECT_EQ(Ctx().Counters.TotFilesUpdated, c.Updated);
    EXPECT_EQ(Ctx().Counters.TotalFilesCheckedValue, 1);
  }
}

TEST_F(FolderPassTest, SizeDiscrepancyWritesThreeMessages) {
  Tree.AddFile("src/f.txt", std::string(100, 'a'), kT);
  Tree.AddFile("dst/f.txt", std::string(50, 'b'), kT);
  EXPECT_EQ(Pass(), 0);
  auto messages = Page(reporting::kMessages);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "File Size Discrepancy:    f.txt");
  EXPECT_EQ(messages[1], "--                          Source: 100, " + Tree.Path("src/") + ", 05/05/22 10:00:00");
  EXPECT_EQ(messages[2], "--                          Target: 50, " + Tree.Path("dst/") + ", 05/05/22 10:00:00");
  EXPECT_EQ(Ctx().Reports.Page(reporting::kMessages).ItemCount, "1") << "lines beginning with - are not counted";
}

TEST_F(FolderPassTest, TargetNamesDifferingInCaseAreUpdatedUnderTheirOwnName) {
  // The source is newer, and the target's name differs only in case. Copying under the source's
  // name would leave two files on a disk that tells cases apart, so dst must still list just
  // report.doc.
  Tree.AddFile("src/Report.DOC", "new text", kT + 100);
  Tree.AddFile("dst/report.doc", "old", kT);
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(Tree.List("dst"), (std::vector<std::string>{"report.doc"}));
  EXPECT_EQ(Tree.Read("dst/report.doc"), "new text");
  EXPECT_EQ(Ctx().Counters.TotFilesUpdated, 1);
}

TEST_F(FolderPassTest, IdenticalFoldersLogTheHeaderOnlyWhenAsked) {
  Tree.AddFile("src/a", "1", kT);
  Tree.AddFile("dst/a", "1", kT);
  Ctx().WriteLogLine("", reporting::LogKind::OpenSyncLog);
  // Nothing differs here, so the option alone decides whether the From and To lines appear. The
  // pass with it off must come first, because the search for "From: " covers the whole log,
  // earlier passes included.
  Ctx().LogOptions.ReportEmptyFoldersCheck = false;
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(Log().find("From: "), std::string::npos);
  Ctx().LogOptions.ReportEmptyFoldersCheck = true;
  EXPECT_EQ(Pass(), 0);
  Ctx().WriteLogLine("", reporting::LogKind::CloseSyncLog);
  EXPECT_NE(Log().find("From: " + platform::UpperCase(Tree.Path("src")) + "\r\n  To: " +
                       platform::UpperCase(Tree.Path("dst")) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(Ctx().Counters.DeltaCount, 0);
}

TEST_F(FolderPassTest, NewEmptyFilesAreCopied) {
  Tree.AddFile("src/empty1", "", kT);
  Tree.AddFile("src/empty2", "", kT);
  EXPECT_EQ(Pass(), 0);
  EXPECT_TRUE(Tree.Exists("dst/empty1"));
  EXPECT_TRUE(Tree.Exists("dst/empty2"));
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 2);
}

TEST_F(FolderPassTest, AddOffUpdatesOnlyOlderTargets) {
  Tree.AddFile("src/new", "n", kT);
  Tree.AddFile("src/old", "newer", kT + 10);
  Tree.AddFile("dst/old", "o", kT);
  SetOption(Ctx(), Option::AddFilesOption, false);
  EXPECT_EQ(Pass(), 0);
  EXPECT_FALSE(Tree.Exists("dst/new"));
  EXPECT_EQ(Tree.Read("dst/old"), "newer");
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 0);
  EXPECT_EQ(Ctx().Counters.TotFilesUpdated, 1);
}

TEST_F(FolderPassTest, PreSyncReportTouchesNothing) {
  Tree.AddFile("src/new.txt", "n", kT);
  Tree.AddFile("src/old.txt", "newer", kT + 10);
  Tree.AddFile("dst/old.txt", "o", kT);
  Ctx().State.AddCaption = "Add:";
  Ctx().State.UpdateCaption = "Update:";
  Ctx().WriteLogLine("", reporting::LogKind::OpenPreSyncReport);
  // The originator turns the pass into a report: its decisions still reach the log and the Added
  // and Updated pages, but dst stays as it was.
  EXPECT_EQ(Pass(Originator::PreReportButton), 0);
  Ctx().WriteLogLine("", reporting::LogKind::ClosePreSyncReport);
  EXPECT_FALSE(Tree.Exists("dst/new.txt"));
  EXPECT_EQ(Tree.Read("dst/old.txt"), "o");
  std::string log = Home.Read("PreSync.Log");
  EXPECT_NE(log.find("\r\n    Add: new.txt   \t\t        1\t 05/05/22\t    10:00:00\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n Update: old.txt   "), std::string::npos) << log;
  ASSERT_EQ(Page(reporting::kAdded).size(), 1u);
  EXPECT_EQ(ReportField(Page(reporting::kAdded)[0], 1), "new.txt");
  EXPECT_EQ(ReportField(Page(reporting::kUpdated)[0], 1), "old.txt");
}

TEST_F(FolderPassTest, MatchedTargetsLeaveTheUnmatchedList) {
  // Listing the target puts both a and stray on the unmatched page; the pass then takes a off when
  // it finds its source.
  Ctx().Options.ListUnMatchedFiles = true;
  Tree.AddFile("src/a", "1", kT);
  Tree.AddFile("dst/a", "1", kT);
  Tree.AddFile("dst/stray", "1", kT);
  EXPECT_EQ(Pass(), 0);
  auto unmatched = Page(reporting::kUnMatched);
  ASSERT_EQ(unmatched.size(), 1u);
  EXPECT_EQ(ReportField(unmatched[0], 1), "stray");
  ASSERT_EQ(Ctx().TargetPanel.List.Items.size(), 1u) << "the target list keeps the unmatched files";
}

TEST_F(FolderPassTest, FailedCopyIsNeitherLoggedNorCounted) {
  Tree.AddFile("src/a", "1", kT);
  Tree.AddFile("src/b", "2", kT);
  // Only the first open for reading fails. Which file that is depends on the order of the folder,
  // so the test checks counts and not names.
  Faults.FailNth(platform::FaultOp::OpenRead, 1, EACCES);
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 1);
  EXPECT_EQ(Page(reporting::kAdded).size(), 1u);
}

TEST_F(FolderPassTest, ClearDeltaAfterThePass) {
  Tree.AddFile("src/a", "1", kT);
  EXPECT_EQ(Pass(), 0);
  // A cleared list stands at two rows with a count of 0, so DeltaCount and not the number of rows
  // tells whether transfers wait.
  EXPECT_EQ(Ctx().State.Delta.Rows.size(), 2u);
  EXPECT_EQ(Ctx().Counters.DeltaCount, 0);
  EXPECT_TRUE(Ctx().State.Delta.UpdateListEnabled);
}

TEST_F(FolderPassTest, AChangeInsideTheSameTwoSecondStepIsPropagated) {
  struct Case {
    const char* Name;
    std::string Edited;
  } cases[] = {{"same size", "WXYZ"}, {"other size", "a longer text"}};
  // WXYZ is as long as abcd, so the time alone can give that edit away; the longer text would be
  // taken for a size discrepancy if the two times were held equal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree.Remove("src/f.txt");
    Tree.Remove("dst/f.txt");
    Tree.AddFile("src/f.txt", "abcd");
    Tree.SetMTime("src/f.txt", kT, 250'000'000);
    Ctx().Counters.ResetForRun();
    ASSERT_EQ(Pass(), 0);
    ASSERT_EQ(Tree.Read("dst/f.txt"), "abcd");
    EXPECT_EQ(Tree.MTime("dst/f.txt"), kT);
    EXPECT_EQ(Tree.MTimeNanoseconds("dst/f.txt"), 250'000'000) << "the copy carries the source's own time";

    // 1.5 s later: still the same two-second step of a packed date-time.
    Tree.AddFile("src/f.txt", c.Edited);
    // kT + 1.75 s against kT + 0.25 s. Both pack to 10:00:00, so the pass has to compare the full
    // times.
    Tree.SetMTime("src/f.txt", kT + 1, 750'000'000);
    Ctx().Counters.ResetForRun();
    Ctx().Reports.ClearReport();
    ASSERT_EQ(Pass(), 0);
    EXPECT_EQ(Tree.Read("dst/f.txt"), c.Edited);
    EXPECT_EQ(Ctx().Counters.TotFilesUpdated, 1);
    EXPECT_TRUE(Page(reporting::kMessages).empty()) << "no size discrepancy";

    Ctx().Counters.ResetForRun();
    ASSERT_EQ(Pass(), 0);
    EXPECT_EQ(Ctx().Counters.TotFilesUpdated + Ctx().Counters.TotFilesAdded, 0) << "once alike, left alone";
  }
}

TEST_F(FolderPassTest, DatesFrom2044OnAreComparedAndCopiedAsTheyAre) {
  // Packed times stop at 2107, so 2150 and 2200 would pack alike and look equal. The pairs between
  // them come out right only if the files' full times are compared.
  struct Case {
    const char* Name;
    std::int64_t Source;
    std::int64_t Target;  // -1: none
    bool Copied;
  } cases[] = {
      {"2044, new", LocalTime(2044, 1, 1, 0), -1, true},
      {"2050, new", LocalTime(2050, 7, 1), -1, true},
      {"2030 over a newer 2050 target", LocalTime(2030, 1, 1), LocalTime(2050, 1, 1), false},
      {"2060 over an older 2050 target", LocalTime(2060, 1, 1), LocalTime(2050, 1, 1), true},
      {"2200, new", LocalTime(2200, 1, 1), -1, true},
      {"2200 over an older 2150 target", LocalTime(2200, 1, 1), LocalTime(2150, 1, 1), true},
      {"2150 over a newer 2200 target", LocalTime(2150, 1, 1), LocalTime(2200, 1, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree.Remove("dst/f.txt");
    Tree.AddFile("src/f.txt", "new text", c.Source);
    if (c.Target >= 0) Tree.AddFile("dst/f.txt", "old text", c.Target);
    Ctx().Counters.ResetForRun();
    Ctx().Reports.ClearReport();
    ASSERT_EQ(Pass(), 0);
    EXPECT_EQ(Tree.Read("dst/f.txt"), c.Copied ? "new text" : "old text");
    EXPECT_EQ(Tree.MTime("dst/f.txt"), c.Copied ? c.Source : c.Target) << "never a date of 1980";
    for (const std::string& message : Page(reporting::kMessages)) {
      EXPECT_EQ(message.find("older than 1980"), std::string::npos) << message;
    }

    Ctx().Counters.ResetForRun();
    ASSERT_EQ(Pass(), 0);
    EXPECT_EQ(Ctx().Counters.TotFilesUpdated + Ctx().Counters.TotFilesAdded, 0) << "a second pass copies nothing";
  }
}

// A target that keeps times as FAT does: in two-second steps, the odd second dropped.
class TwoSecondTarget : public platform::ForwardingFileSystem {
 public:
  TwoSecondTarget(platform::FileSystem& inner, std::string targetRoot)
      : ForwardingFileSystem(inner), root_(std::move(targetRoot)) {}
  // Takes folders by the start of their path: those under the target root answer with the
  // two-second step, others with the inner system's. It counts calls for both, so the test can
  // tell whether the step is asked per folder or per file.
  std::int64_t TimeStep(const std::string& folder) override {
    ++StepQueries;
    return folder.starts_with(root_) ? platform::kDosTimeStep : Inner().TimeStep(folder);
  }
  // Rounds down to the even second and drops the fraction: kT + 1.25 s is stored as kT. The handle
  // does not show its folder, so this holds for any file whose time is set through this object.
  platform::IoStatus SetFileTime(platform::FileHandle handle, platform::Timestamp time) override {
    return Inner().SetFileTime(handle, {time.Seconds - time.Seconds % 2, 0});
  }
  int StepQueries = 0;

 private:
  std::string root_;
};

TEST_F(FolderPassTest, ATargetKeepingTwoSecondStepsIsNotCopiedAgain) {
  TwoSecondTarget fat(Faults, Tree.Path("dst"));
  // A new context is built so that the engine works through fat; the folders and the running state
  // set on the former one must be given again.
  Context = std::make_unique<SyncContext>(fat, Host, Home.Root(), Time);
  Ctx().SourcePanel.Folder = Tree.Path("src");
  Ctx().TargetPanel.Folder = Tree.Path("dst");
  Ctx().State.OperationActive = true;
  for (const char* name : {"src/a.txt", "src/b.txt", "src/c.txt"}) {
    Tree.AddFile(name, "abcd");
    Tree.SetMTime(name, kT + 1, 250'000'000);
  }
  ASSERT_EQ(Pass(), 0);
  ASSERT_EQ(Ctx().Counters.TotFilesAdded, 3);
  ASSERT_EQ(Tree.MTime("dst/a.txt"), kT);
  ASSERT_EQ(Tree.MTimeNanoseconds("dst/a.txt"), 0);
  EXPECT_LE(fat.StepQueries, 2) << "asked once per folder listed, not per file";

  // The source stays 1.25 s newer than its copy. That is less than one step of the target, so it
  // must count as the same time, or each run would copy the three files again.
  for (int again = 0; again < 2; ++again) {
    SCOPED_TRACE(again);
    Ctx().Counters.ResetForRun();
    Ctx().Reports.ClearReport();
    ASSERT_EQ(Pass(), 0);
    EXPECT_EQ(Ctx().Counters.TotFilesUpdated + Ctx().Counters.TotFilesAdded, 0);
    EXPECT_TRUE(Page(reporting::kMessages).empty());
  }

  // A change that reaches the next step is seen.
  Tree.AddFile("src/b.txt", "efgh");
  // 2.5 s after kT falls into the step at kT + 2, one past the target's, and so counts as newer.
  Tree.SetMTime("src/b.txt", kT + 2, 500'000'000);
  Ctx().Counters.ResetForRun();
  ASSERT_EQ(Pass(), 0);
  EXPECT_EQ(Ctx().Counters.TotFilesUpdated, 1);
  EXPECT_EQ(Tree.Read("dst/b.txt"), "efgh");
}

TEST(FormatByteSizeTest, Table) {
  // A negative count shows as 0 bytes. KB starts at exactly 1024 bytes and MB at 1048576, and the
  // figure is rounded afterwards, so 1048575 bytes, just under 1024 KB, shows as 1,024.00 KB and
  // not as 1.00 MB.
  struct Case {
    std::int64_t Bytes;
    const char* Text;
  } cases[] = {
      {-5, "0 bytes"},          {0, "0 bytes"},          {1, "1 bytes"},
      {1023, "1023 bytes"},     {1024, "1.00 KB"},       {1048575, "1,024.00 KB"},
      {1048576, "1.00 MB"},     {1097153000, "1,046.33 MB"}, {1097153001, "1.00 GB"},
      {5000000000000, "4,557.25 GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatByteSize(c.Bytes), c.Text) << c.Bytes;
}

TEST(DecideTransferTest, Table) {
  platform::PosixFileSystem disk;
  ScriptedHost host;
  testing::TempTree home;
  SyncContext context(disk, host, home.Root());
  using enum TransferDecision;
  // The status picks the option that counts: NoMatch asks AddFilesOption, the other three ask
  // UpdateFilesOption. The option not asked has no effect, so a new file is added even with
  // updating off.
  struct Case {
    bool Add;
    bool Update;
    DeltaStatus Status;
    TransferDecision Expected;
  } cases[] = {
      {true, true, DeltaStatus::NoMatch, Add},        {false, true, DeltaStatus::NoMatch, Skip},
      {true, false, DeltaStatus::NoMatch, Add},       {true, true, DeltaStatus::OlderFile, Update},
      {true, false, DeltaStatus::OlderFile, Skip},    {false, true, DeltaStatus::Overwrite, Update},
      {false, true, DeltaStatus::EmptyTarget, Update}, {false, false, DeltaStatus::EmptyTarget, Skip},
  };
  for (const Case& c : cases) {
    context.Options.AddFilesOption = c.Add;
    context.Options.UpdateFilesOption = c.Update;
    DeltaRow row;
    row.Status = c.Status;
    EXPECT_EQ(DecideTransfer(context.Options, row), c.Expected) << DeltaStatusText(c.Status) << c.Add << c.Update;
  }
}

TEST(DecideTransferTest, PairsAgainstTheOptions) {
  using enum TransferDecision;
  // The ordering tells how the source's time stands to the target's: less means an older source.
  // Pairs without a target carry same as a filler.
  constexpr auto older = std::strong_ordering::less;
  constexpr auto same = std::strong_ordering::equal;
  constexpr auto newer = std::strong_ordering::greater;
  constexpr std::optional<std::int64_t> none;
  // The numbers in a pair are the source and target sizes. A newer source is OlderFile even when
  // overwriting is forced; Overwrite is for pairs that would else be left alone. At equal times
  // {3, 0} is an empty target, {0, 0} is alike, and {4, 2} or {0, 2} is a discrepancy, neither
  // listed nor copied. A pair can be listed and still be skipped, as a new file is with adding
  // off.
  struct Case {
    const char* Name;
    FilePair Pair;
    bool OverWrite;
    bool Add;
    bool Update;
    bool Listed;
    DeltaStatus Status;
    bool Discrepancy;
    TransferDecision Action;
  } cases[] = {
      {"new", {3, none, same}, false, true, true, true, DeltaStatus::NoMatch, false, Add},
      {"new, adding off", {3, none, same}, false, false, true, true, DeltaStatus::NoMatch, false, Skip},
      {"same", {3, 3, same}, false, true, true, false, DeltaStatus::NoMatch, false, Skip},
      {"newer target", {3, 3, older}, false, true, true, false, DeltaStatus::NoMatch, false, Skip},
      {"newer target forced", {3, 3, older}, true, true, true, true, DeltaStatus::Overwrite, false, Update},
      {"identical forced", {3, 3, same}, true, true, true, true, DeltaStatus::Overwrite, false, Update},
      {"source newer", {4, 3, newer}, false, true, true, true, DeltaStatus::OlderFile, false, Update},
      {"source newer forced", {4, 3, newer}, true, true, true, true, DeltaStatus::OlderFile, false, Update},
      {"source newer, updating off", {4, 3, newer}, false, true, false, true, DeltaStatus::OlderFile, false, Skip},
      {"empty target", {3, 0, same}, false, true, true, true, DeltaStatus::EmptyTarget, false, Update},
      {"both empty", {0, 0, same}, false, true, true, false, DeltaStatus::NoMatch, false, Skip},
      {"discrepancy", {4, 2, same}, false, true, true, false, DeltaStatus::NoMatch, true, Skip},
      {"empty source, same time", {0, 2, same}, false, true, true, false, DeltaStatus::NoMatch, true, Skip},
  };
  for (const Case& c : cases) {
    SyncOptions options;
    options.AlwaysOverWrite = c.OverWrite;
    options.AddFilesOption = c.Add;
    options.UpdateFilesOption = c.Update;
    const TransferVerdict verdict = DecideTransfer(options, c.Pair);
    EXPECT_EQ(verdict.Listed, c.Listed) << c.Name;
    // Status is compared only for listed pairs; for the others the table's NoMatch is just a
    // filler.
    if (c.Listed) {
      EXPECT_EQ(verdict.Status, c.Status) << c.Name;
    }
    EXPECT_EQ(verdict.SizeDiscrepancy, c.Discrepancy) << c.Name;
    EXPECT_EQ(verdict.Action, c.Action) << c.Name;
  }
}

}  // namespace
}  // namespace halvoren::engine
