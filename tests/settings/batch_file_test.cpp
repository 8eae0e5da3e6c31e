/*
 * Checks the batch file format and how lists pass through the program: single lines with
 * FormatBatchLine and ParseBatchLine, files with SaveBatchFile and LoadBatchFile, and the commands
 * that run or edit a list. A file holds a description line, then one line for each row that names
 * a folder. The BatchSender decides where a loaded list goes: BuildOpen fills Batch.Build for
 * editing, PaneOpen fills Batch.Active for the run. The fixture supplies the settings, a home
 * folder, injected faults and a record of message boxes, so failures are judged by what was shown,
 * logged and left on disk.
 */
#include "settings/batch_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "engine/stop_and_errors.h"
#include "settings/batch_run.h"
#include "settings/password.h"
#include "settings_fixture.h"

namespace halvoren::settings {
namespace {

using testing::PasswordScramblingTo;
using testing::SecondRun;
using testing::SettingsFixture;

// Fills the first cells and leaves the others empty. The list must not be longer than a row, since
// the copy does not check for the end.
BatchRow RowOf(std::initializer_list<std::string> leading) {
  BatchRow row;
  std::copy(leading.begin(), leading.end(), row.begin());
  return row;
}

// The last cell has its tab too, so 33 columns give 33 tabs: 4 after the filled cells and 29 for
// the empty ones.
TEST(BatchLineTest, ARowOfFoldersIsItsCellsEachFollowedByATab) {
  const BatchRow row = RowOf({"1", "/src", ">", "/dst"});
  const std::string line = FormatBatchLine(row);
  EXPECT_EQ(line, "1\t/src\t>\t/dst\t" + std::string(29, '\t'));
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 33);
}

// A cell counts once its tab is read, so "dropped" without one is ignored and a line with no tab
// gives an empty row. Cells beyond the last column are dropped as well. Inside a cell \x10 is the
// escape: followed by t, n or r it stands for a tab, a line feed or a carriage return.
TEST(BatchLineTest, ReadingFillsTheLeadingCellsAndDropsTextAfterTheLastTab) {
  std::string full;
  for (int column = 0; column < kBatchColumnCount; ++column) full += "c" + std::to_string(column) + "\t";
  BatchRow allCells;
  // Built directly in the row, not through the parser, so the expected value does not depend on
  // the code being checked.
  for (int column = 0; column < kBatchColumnCount; ++column) allCells[static_cast<std::size_t>(column)] = "c" + std::to_string(column);
  struct Case {
    const char* Name;
    std::string Line;
    BatchRow Expected;
  } cases[] = {
      {"folders only", "1\t/a\t>\t/b\t", RowOf({"1", "/a", ">", "/b"})},
      {"text after the last tab", "1\t/a\tdropped", RowOf({"1", "/a"})},
      {"no tab at all", "just text", RowOf({})},
      {"empty line", "", RowOf({})},
      {"empty leading cells", "\t\t\t/x\t", RowOf({"", "", "", "/x"})},
      {"all cells", full, allCells},
      {"more cells than columns", full + "extra\t", allCells},
      {"escaped tab and line break", "a\x10tb\tc\x10nd\x10rd\t", RowOf({"a\tb", "c\nd\rd"})},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBatchLine(c.Line), c.Expected) << c.Name;
}

// One folder is enough, whether source or target. Settings alone do not keep a row, and neither do
// names such as "relative" that are no absolute path.
TEST(BatchLineTest, OnlyRowsHoldingAFolderAreSaved) {
  struct Case {
    BatchRow Row;
    bool Saved;
  } cases[] = {
      {RowOf({"1", "/src", ">", "/dst"}), true},
      {RowOf({"1", "", "", "/dst"}), true},
      {RowOf({"1"}), false},
      {RowOf({"1", "", "", "", "39", "1", "01/01/80", "02/02/02"}), false},
      {RowOf({"1", "relative", ">", "names"}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(BatchRowIsSaved(c.Row), c.Saved) << FormatBatchLine(c.Row);
}

struct BatchFileTest : ::testing::Test, SettingsFixture {
  // Turns a bare file name into its full path in the fixture's home folder.
  std::string PathOf(const std::string& name) const { return Home.Path(name); }
};

TEST_F(BatchFileTest, ASavedBatchFileLoadsBackEveryCellPasswordsIncluded) {
  // Passwords whose scrambled bytes are the ones a line or a cell cannot hold.
  const std::vector<std::string> passwords = {PasswordScramblingTo('\r'), PasswordScramblingTo('\n'),
                                              PasswordScramblingTo('\0'), PasswordScramblingTo('\t'),
                                              PasswordScramblingTo(kStoredTextEscape), "plain"};
  BatchGrid& build = Settings.Batch.Build;
  // One more than the passwords, because data rows count from 1 and row 0 holds none.
  build.Rows.resize(passwords.size() + 1);
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    for (int column = 0; column < kBatchColumnCount; ++column) {
      // Each cell names its own row and column, so a cell that comes back in the wrong place
      // shows.
      build.SetCell(row, column, "r" + std::to_string(row) + "c" + std::to_string(column));
    }
    // The source begins with a real path, without which the row would not be saved. The tab here
    // and the line break and escape character in the next cell must survive a format that uses
    // them itself.
    build.SetCell(row, kColSource, Tree.Path("src") + " with\ttab " + std::to_string(row));
    build.SetCell(row, kColExclude, "line\r\nbreak;\x10;");
    build.SetCell(row, kColPassword, ScramblePassword(passwords[i]));
  }
  Settings.Batch.DescriptionEdit = "My\tlist";
  const std::string path = PathOf("mine.SNC");
  ASSERT_TRUE(SaveBatchFile(Ctx(), Settings, path));
  EXPECT_EQ(Settings.Batch.OpenBatchFileEdit, "mine.SNC");
  const std::string text = Home.Read("mine.SNC");
  // Six rows and the description make 7 line feeds. A higher count would mean that a line break
  // inside a cell was written as it is and splits the row on loading.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(passwords.size()) + 1);

  for (BatchSender sender : {BatchSender::BuildOpen, BatchSender::PaneOpen}) {
    // A second set of settings is loaded into, so a value that matches must have come from the
    // file and not from the grid still in memory.
    SecondRun next(*this);
    LoadBatchFile(next.Ctx(), next.Settings, sender, path);
    const BatchGrid& grid = sender == BatchSender::BuildOpen ? next.Settings.Batch.Build : next.Settings.Batch.Active;
    // One empty row follows the rows read from the file.
    ASSERT_EQ(grid.DataRows(), static_cast<int>(passwords.size()) + 1);
    for (int row = 1; row <= static_cast<int>(passwords.size()); ++row) {
      EXPECT_EQ(grid.Rows[static_cast<std::size_t>(row)], build.Rows[static_cast<std::size_t>(row)]) << row;
      // Cleared before each row; otherwise a row that applied no password could pass with the one
      // before it.
      next.Settings.PassWordName.clear();
      BatchGrid copy = grid;
      // The filler text, such as r1c4, is no number. A row with an unreadable attribute or speed
      // cell is not applied as far as its password, so readable values are put into a copy and the
      // loaded grid stays as it was.
      copy.SetCell(row, kColAttributes, "39");
      copy.SetCell(row, kColCompressExpand, "0");
      copy.SetCell(row, kColCompressionSpeed, "1");
      ApplyBatchRow(next.Ctx(), next.Settings, copy, row);
      EXPECT_EQ(next.Settings.PassWordName, passwords[static_cast<std::size_t>(row) - 1]) << row;
    }
    // Opening for editing fills the edit fields, with the bare file name; opening for the run sets
    // the current list's description and keeps the full path.
    if (sender == BatchSender::BuildOpen) {
      EXPECT_EQ(next.Settings.Batch.DescriptionEdit, "My\tlist");
      EXPECT_EQ(next.Settings.Batch.OpenBatchFileEdit, "mine.SNC");
    } else {
      EXPECT_EQ(next.Settings.Batch.CurrentBatchFile, "My\tlist");
      EXPECT_EQ(next.Settings.BatchFileLoadText, path);
    }
  }
}

// The file holds no line feed at all, so a reader that splits on \n alone would take everything as
// the description and find no rows.
TEST_F(BatchFileTest, LinesEndedByACarriageReturnAloneAreRows) {
  WriteHomeFile("mac.SNC", "Old editor\r1\t/data/a\t>\t/data/b\t\r2\t/data/c\t>\t/data/d\t\r");
  LoadBatchFile(Ctx(), Settings, BatchSender::PaneOpen, PathOf("mac.SNC"));
  const BatchGrid& grid = Settings.Batch.Active;
  EXPECT_EQ(Settings.Batch.CurrentBatchFile, "Old editor");
  EXPECT_EQ(grid.Cell(1, kColSource), "/data/a");
  EXPECT_EQ(grid.Cell(1, kColTarget), "/data/b");
  EXPECT_EQ(grid.Cell(2, kColTarget), "/data/d");
}

// The mask 0077 covers the rights of group and others: a mode of 0600 gives 0, while 0644 gives
// 044. Without a password the file is expected to keep some of those rights, so the process must
// run with a umask that leaves at least one of them.
TEST_F(BatchFileTest, ABatchFileHoldingAPasswordIsWrittenForItsOwnerAlone) {
  for (const std::string& password : {std::string(), ScramblePassword("zip")}) {
    BatchGrid& build = Settings.Batch.Build;
    build.SetCell(1, kColSource, "/data/a");
    build.SetCell(1, kColTarget, "/data/b");
    build.SetCell(1, kColPassword, password);
    // The password length goes into the name, so the second save creates a new file instead of
    // meeting the mode of the first.
    const std::string path = PathOf("p" + std::to_string(password.size()) + ".SNC");
    ASSERT_TRUE(SaveBatchFile(Ctx(), Settings, path));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ((info.st_mode & 0077) == 0, !password.empty()) << std::oct << info.st_mode;
  }
}

// Rows keep the number of their place in the grid: row 3 has no folder and is left out, and the
// file goes from 1 to 4. Where no description was entered, a default one is written. Lines end in
// \r\n.
TEST_F(BatchFileTest, SavingWritesTheDescriptionAndTheFilledRowsOnly) {
  BatchGrid& build = Settings.Batch.Build;
  build.SetCell(1, kColSource, "/a");
  build.SetCell(1, kColDirection, ">");
  build.SetCell(1, kColTarget, "/b");
  build.SetCell(3, kColAttributes, "39");  // settings without folders
  build.SetCell(4, kColSource, "/c");
  build.SetCell(4, kColTarget, "/d");
  // Returns the path to propose and readies the grid, here with row 1 selected; writing the file
  // is left to SaveBatchFile.
  const std::string path = PrepareBatchSave(Ctx(), Settings);
  EXPECT_EQ(path, Home.Path("NewBatch.SNC"));
  EXPECT_EQ(build.DataRows(), 7);
  EXPECT_EQ(build.Selected, 1);
  ASSERT_TRUE(SaveBatchFile(Ctx(), Settings, path));
  EXPECT_EQ(Home.Read("NewBatch.SNC"), "Batch Directory Synchronization\r\n"
                                       "1\t/a\t>\t/b\t" + std::string(29, '\t') + "\r\n" +
                                       "4\t/c\t\t/d\t" + std::string(29, '\t') + "\r\n");

  // An empty name gives the default. Otherwise what follows the last dot is replaced by SNC, or
  // SNC is added where there is no dot, so a.b.snc keeps its "a.b".
  struct Case {
    const char* Name;
    const char* Proposed;
  } cases[] = {{"", "NewBatch.SNC"}, {"list.txt", "list.SNC"}, {"list", "list.SNC"}, {"a.b.snc", "a.b.SNC"}};
  for (const Case& c : cases) {
    Settings.Batch.OpenBatchFileEdit = c.Name;
    EXPECT_EQ(PrepareBatchSave(Ctx(), Settings), Home.Path(c.Proposed)) << c.Name;
  }
}

// The grid grows to hold all rows read plus one empty row at the end, where the next entry can be
// typed.
TEST_F(BatchFileTest, TwentyRowsGrowTheGridToTwentyOne) {
  std::string text = "Twenty\r\n";
  for (int row = 1; row <= 20; ++row) text += FormatBatchLine(RowOf({std::to_string(row), "/s" + std::to_string(row), ">", "/t"})) + "\r\n";
  WriteHomeFile("twenty.SNC", text);
  LoadBatchFile(Ctx(), Settings, BatchSender::BuildOpen, PathOf("twenty.SNC"));
  EXPECT_EQ(Settings.Batch.Build.DataRows(), 21);
  EXPECT_EQ(Settings.Batch.Build.Cell(20, kColSource), "/s20");
  EXPECT_EQ(Settings.Batch.Build.Cell(21, kColSource), "");
  EXPECT_EQ(Settings.Batch.Build.Selected, 1);
  EXPECT_FALSE(Settings.Batch.RunBatchListEnabled) << "the building page's Open does not arm the batch run";
}

// A line that cannot be fully used is still loaded cell by cell, and its row is applied up to the
// first cell that does not read as expected. Neither loading nor applying such a row shows a
// message or stops the list: InitiateBatchItem still answers kBatchRowReady.
TEST_F(BatchFileTest, BadLinesLoadAsTheyAreAndNothingStoredIsLost) {
  const std::string src = Tree.Path("src");
  const std::string dst = Tree.Path("dst");
  BatchRow good = RowOf({"1", src, ">", dst, "1", "3"});
  BatchRow badMask = RowOf({"3", src, ">", dst, "abc", "3"});
  // Compression is switched on in this row, yet UseCompression stays off once the row has been
  // applied, which shows that nothing after the unreadable mask was taken over.
  badMask[kColUseCompression] = "-1";
  BatchRow badSpeed = RowOf({"4", src, ">", dst, "0", "3"});
  badSpeed[kColUseCompression] = "-1";
  badSpeed[kColCompressionSpeed] = "fast";
  // The password comes after the unreadable speed and must not take effect; PassWordName keeps its
  // earlier value.
  badSpeed[kColPassword] = ScramblePassword("never");
  WriteHomeFile("bad.SNC", "Bad lines\n" + FormatBatchLine(good) + "\n2\t" + src + "\t>\t" + dst + "\ttrailing\n" +
                               FormatBatchLine(badMask) + "\n" + FormatBatchLine(badSpeed) + "\n");
  // The password the list starts with; no row's password cell is read in this file.
  Settings.PassWordName = "kept";
  // Loads the list into Batch.Active, arms the batch run and makes row 1 current, which applies
  // its settings.
  RunBatchFile(Ctx(), Settings, BatchSender::PaneOpen, PathOf("bad.SNC"));
  const BatchGrid& grid = Settings.Batch.Active;
  // Four rows read give six data rows here, so a short list does not shrink the grid to its own
  // length plus one.
  ASSERT_EQ(grid.DataRows(), 6);
  good[kColDeletionDelay] = "10";  // making row 1 current writes the delay in effect back
  EXPECT_EQ(grid.Rows[1], good);
  EXPECT_EQ(grid.Rows[2], RowOf({"2", src, ">", dst}));
  EXPECT_EQ(grid.Rows[3][kColAttributes], "abc");
  EXPECT_EQ(grid.Rows[4][kColCompressionSpeed], "fast");
  EXPECT_TRUE(Host.Boxes.empty());
  EXPECT_TRUE(Ctx().Options.RunBatchList);
  EXPECT_FALSE(Ctx().Options.CheckArchive) << "row 1 was made current";

  // Set back to true so that the rows below reveal themselves: row 3 fails at its mask and leaves
  // the flag alone, while row 4 has a readable mask and clears it.
  Ctx().Options.CheckArchive = true;
  EXPECT_EQ(InitiateBatchItem(Ctx(), Settings, 3), kBatchRowReady);
  EXPECT_TRUE(Ctx().Options.CheckArchive);
  EXPECT_FALSE(Ctx().Options.UseCompression);
  EXPECT_EQ(InitiateBatchItem(Ctx(), Settings, 4), kBatchRowReady);
  EXPECT_FALSE(Ctx().Options.CheckArchive);
  EXPECT_TRUE(Ctx().Options.UseCompression);
  // The speed "fast" is not understood, so Normal is in effect, although the compression switch
  // before it was taken over.
  EXPECT_EQ(Ctx().Options.CompressionSpeed, engine::CompressionSpeedChoice::Normal);
  EXPECT_EQ(Settings.PassWordName, "kept");
  EXPECT_EQ(InitiateBatchItem(Ctx(), Settings, 2), kBatchRowReady) << "a short row applies nothing";
  EXPECT_TRUE(Host.Boxes.empty());
}

// A file that does not exist is passed over silently and the grid keeps its rows, unlike a file
// that exists but cannot be opened.
TEST_F(BatchFileTest, AMissingFileLoadsNothing) {
  Settings.Batch.Build.SetCell(1, kColSource, "/kept");
  LoadBatchFile(Ctx(), Settings, BatchSender::BuildOpen, PathOf("none.SNC"));
  EXPECT_EQ(Settings.Batch.Build.Cell(1, kColSource), "/kept");
  EXPECT_TRUE(Host.Boxes.empty());
}

TEST_F(BatchFileTest, AFileThatCannotBeReadIsReported) {
  WriteHomeFile("locked.SNC", "Locked\r\n");
  const std::string message = engine::MessageLabel("Batch File Not Accessible:") + PathOf("locked.SNC");
  // The error is injected rather than made with file rights, which would not hold back a test run
  // as root.
  Faults.FailNth(platform::FaultOp::OpenRead, 1, EACCES);
  LoadBatchFile(Ctx(), Settings, BatchSender::BuildOpen, PathOf("locked.SNC"));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{message});
  EXPECT_EQ(Settings.Batch.OpenBatchFileEdit, "");

  Host.Boxes.clear();
  // A repeated message is listed once, so a line left over from the first load could satisfy the
  // check at the end without the second load logging anything.
  Ctx().Reports.ClearReport();
  Faults.FailNth(platform::FaultOp::OpenRead, 1, EACCES);
  RunBatchFile(Ctx(), Settings, BatchSender::PaneOpen, PathOf("locked.SNC"));
  EXPECT_TRUE(Host.Boxes.empty()) << "messages stay away during RunBatchFile";
  // Boxes are held back for the duration of RunBatchFile; the option has to be back on afterwards,
  // even though the load failed.
  EXPECT_TRUE(Ctx().Options.DisplayMessages);
  const std::vector<std::string> messages = Ctx().Reports.Page(reporting::kMessages).Lines();
  EXPECT_EQ(messages, std::vector<std::string>{message}) << "the message is still logged";
}

// Opening, writing and renaming are made to fail in turn. The old content must survive each of
// them, which calls for writing to another file and renaming it at the end, and the listing with
// nothing but old.SNC shows that no partial file stays behind. A failed save also empties the file
// name field.
TEST_F(BatchFileTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  WriteHomeFile("old.SNC", "Old list\r\n");
  Settings.Batch.Build.SetCell(1, kColSource, "/a");
  Settings.Batch.Build.SetCell(1, kColTarget, "/b");
  Settings.Batch.OpenBatchFileEdit = "old.SNC";
  for (platform::FaultOp op : {platform::FaultOp::OpenWrite, platform::FaultOp::Write, platform::FaultOp::Rename}) {
    Host.Boxes.clear();
    // Drops the fault of the previous round, so exactly one kind of operation fails in each.
    Faults.Clear();
    Faults.FailNth(op, 1, EACCES);
    EXPECT_FALSE(SaveBatchFile(Ctx(), Settings, PathOf("old.SNC")));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Output File Not Accessible:" + PathOf("old.SNC")});
    EXPECT_EQ(Home.Read("old.SNC"), "Old list\r\n");
    EXPECT_EQ(Settings.Batch.OpenBatchFileEdit, "");
    EXPECT_EQ(Home.List(), std::vector<std::string>{"old.SNC"});
  }
}

// Follows one list from the run to the editor. Opening it for the run arms the batch, enables
// editing, puts the path at the front of the remembered files and applies row 1.
TEST_F(BatchFileTest, LoadingForTheRunArmsTheBatchRunAndRemembersTheFile) {
  WriteHomeFile("run.SNC", "To run\r\n" + FormatBatchLine(RowOf({"1", Tree.Path("src"), ">", Tree.Path("dst"), "0", "3"})) + "\r\n");
  ASSERT_TRUE(OpenBatchFileCommand(Ctx(), Settings, BatchSender::PaneOpen, PathOf("run.SNC")));
  EXPECT_TRUE(Settings.Batch.RunBatchListEnabled);
  EXPECT_TRUE(Ctx().Options.RunBatchList);
  EXPECT_TRUE(Settings.Batch.EditEnabled);
  EXPECT_EQ(Settings.Batch.CurrentBatchFile, "To run");
  EXPECT_EQ(Settings.BatchFileLoadList.front(), PathOf("run.SNC"));
  EXPECT_EQ(Settings.BatchFileLoadIndex, 0);
  EXPECT_EQ(Settings.Batch.Display.SyncButtonCaption, "&Synchronize Batch List");
  EXPECT_FALSE(Ctx().Options.CheckArchive) << "row 1 is current";
  EXPECT_FALSE(OpenBatchFileCommand(Ctx(), Settings, BatchSender::BatchFileLoadList, "")) << "the dialog decides";

  // Moves the list over to the building page together with its file name. The active grid is
  // emptied and the batch run disarmed, so a list being edited cannot be run at the same time from
  // its old copy.
  EditBatch(Ctx(), Settings);
  EXPECT_EQ(Settings.ShowTopMenu, 2);
  EXPECT_EQ(Settings.Batch.Build.Cell(1, kColSource), Tree.Path("src"));
  EXPECT_EQ(Settings.Batch.OpenBatchFileEdit, "run.SNC");
  EXPECT_EQ(Settings.Batch.Active.Cell(1, kColSource), "");
  EXPECT_FALSE(Settings.Batch.EditEnabled);
  EXPECT_FALSE(Ctx().Options.RunBatchList);
  EXPECT_FALSE(Settings.Batch.RunBatchListEnabled);
  EXPECT_EQ(Settings.Batch.CurrentBatchFile, "None");
}

}  // namespace
}  // namespace halvoren::settings
