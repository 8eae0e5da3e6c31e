/*
 * Drives the grid in which a batch list is built: clearing it, adding, updating, deleting and
 * dragging rows, applying a row to the options, and keeping the list of recent batch files. The
 * tests write cells, the selection and the enable flags directly, call a settings function, then
 * read back the cells, the options in Ctx() and the flags in Settings.Batch. Row 0 holds the
 * headings, so data rows count from 1 and a selection of 0 means no row. Updating carries options
 * into cells and applying carries cells into options. The tables for these two directions build a
 * fresh SettingsFixture per case, so no option leaks into the next.
 */
#include "settings/batch_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/option_entries.h"
#include "settings/password.h"
#include "settings_fixture.h"

namespace halvoren::settings {
namespace {

using engine::Option;
using engine::SetOption;
using testing::SettingsFixture;

// Inheriting SettingsFixture lets the test bodies use Ctx(), Settings and Host directly. Cases
// that need untouched options create a local SettingsFixture instead and leave this one alone.
struct BatchGridTest : ::testing::Test, SettingsFixture {
  BatchGrid& Build() { return Settings.Batch.Build; }
  // Sources of the building grid's data rows.
  std::vector<std::string> Sources() {
    // Row 0 is skipped because it holds the headings, so index i of the result is row i + 1 and
    // Sources()[0] is row 1.
    std::vector<std::string> sources;
    for (int row = 1; row <= Build().DataRows(); ++row) sources.push_back(Build().Cell(row, kColSource));
    return sources;
  }
  // Writes sources[i] into row i + 1 with the target "/t/" + source, so "a" gives a complete row
  // from a to /t/a. An empty source gets an empty target as well, which leaves that row unfilled.
  // The grid grows when sources is longer than its data rows but is never shrunk, and rows past
  // the end of sources keep their cells.
  void FillBuildRows(const std::vector<std::string>& sources) {
    while (Build().DataRows() < static_cast<int>(sources.size())) Build().Rows.emplace_back();
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      Build().SetCell(row, kColSource, sources[i]);
      Build().SetCell(row, kColTarget, sources[i].empty() ? "" : "/t/" + sources[i]);
    }
  }
};

TEST_F(BatchGridTest, AClearedGridHasSixNumberedRows) {
  // A cell, the row count, the selection, the file name and the run flag are dirtied first, so the
  // expectations on them fail unless NewBatchFile really resets them.
  Build().SetCell(2, kColSource, "/x");
  Build().Rows.resize(12);
  Build().Selected = 9;
  Settings.Batch.OpenBatchFileEdit = "Other.SNC";
  Settings.Batch.RunBatchListEnabled = true;
  NewBatchFile(Ctx(), Settings);
  ASSERT_EQ(Build().DataRows(), 6);
  EXPECT_EQ(Build().Cell(0, kColSource), "Source Folder");
  EXPECT_EQ(Build().Cell(0, kColTarget), "Target Folder");
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(Build().Cell(row, kColRowNumber), std::to_string(row));
    EXPECT_EQ(Build().Cell(row, kColSource), "");
  }
  EXPECT_EQ(Build().Selected, 1);
  EXPECT_EQ(Settings.Batch.OpenBatchFileEdit, "NewBatch");
  EXPECT_EQ(Settings.Batch.DescriptionEdit, "Batch Directory Synchronization");
  EXPECT_FALSE(Settings.Batch.RunBatchListEnabled);
  EXPECT_EQ(Ctx().StatusText, "Ready");

  // Index 0 is a valid entry of the recent files, so the -1 expected below shows that the choice
  // is dropped and not merely moved to the first file.
  Settings.Batch.CurrentBatchFile = "A list";
  Settings.BatchFileLoadIndex = 0;
  ClearBatchGrid(Ctx(), Settings, BatchSender::PaneOpen);
  EXPECT_EQ(Settings.Batch.CurrentBatchFile, "None");
  EXPECT_EQ(Settings.BatchFileLoadIndex, -1);
}

TEST_F(BatchGridTest, AddFillsTheSelectedEmptyRowOrTheRowAfterTheLastFilledOne) {
  // Filled is the row expected to take the new entry and also the selection afterwards; DataRows
  // is the grid's size afterwards. With a to f in the six rows and row 2 selected, the row after
  // the last filled one is 7, so the grid grows to 7. With row 3 selected and empty between b and
  // d, row 3 itself is filled and not row 5.
  struct Case {
    const char* Name;
    std::vector<std::string> Before;
    int Selected;
    int Filled;
    int DataRows;
  } cases[] = {
      {"fresh grid", {}, 1, 1, 6},
      {"selected row filled", {"a", "b"}, 1, 3, 6},
      {"selected row empty between filled rows", {"a", "b", "", "d"}, 3, 3, 6},
      {"selected last row gets a row added", {"a", "b", "c", "d", "e", "f"}, 6, 7, 7},
      {"full grid grows", {"a", "b", "c", "d", "e", "f"}, 2, 7, 7},
      {"nothing selected", {"a"}, 0, 2, 6},
  };
  for (const Case& c : cases) {
    // The cases share one grid and FillBuildRows never shrinks it, so without this reset a grid
    // grown to seven rows would spoil the expected size of the next case.
    NewBatchFile(Ctx(), Settings);
    FillBuildRows(c.Before);
    Build().Selected = c.Selected;
    AddBatchRow(Ctx(), Settings);
    EXPECT_EQ(Build().Selected, c.Filled) << c.Name;
    EXPECT_EQ(Build().DataRows(), c.DataRows) << c.Name;
    EXPECT_EQ(Build().Cell(c.Filled, kColRowNumber), std::to_string(c.Filled)) << c.Name;
    EXPECT_EQ(Build().Cell(c.Filled, kColSource), Ctx().SourcePanel.Folder) << c.Name;
    EXPECT_EQ(Build().Cell(c.Filled, kColDirection), ">") << c.Name;
    EXPECT_EQ(Build().Cell(c.Filled, kColTarget), Ctx().TargetPanel.Folder) << c.Name;
    // 39 stands for the four attribute checks being on together: 32 archive + 1 read-only + 4
    // system + 2 hidden.
    EXPECT_EQ(Build().Cell(c.Filled, kColAttributes), "39") << c.Name;
    // A row just added can be deleted, but its cells already match the options, so there is
    // nothing to update.
    EXPECT_TRUE(Settings.Batch.DeleteEnabled);
    EXPECT_FALSE(Settings.Batch.UpdateEnabled);
  }
}

TEST_F(BatchGridTest, UpdateWritesTheOptionsIntoTheSelectedRow) {
  using Cells = std::map<int, std::string>;
  // Set changes the options of a fresh fixture and Expected maps column numbers to the text wanted
  // in row 2. Columns that a case does not name are not checked. An expected "old" text means the
  // update must leave that cell as it was, as the defaults case wants for both dates, the past
  // days and the deletion delay.
  struct Case {
    const char* Name;
    std::function<void(SettingsFixture&)> Set;
    Cells Expected;
  } cases[] = {
      {"defaults",
       [](SettingsFixture&) {},
       {{4, "39"}, {5, "3"}, {6, "old6"}, {7, "old7"}, {8, "old8"}, {9, "-1"}, {10, "0"}, {11, "-1"}, {12, "-1"},
        {13, "*.*"}, {14, ""}, {15, "0"}, {16, "0"}, {17, "-1"}, {18, ""}, {19, "-1"}, {20, "0"}, {21, ""},
        {22, "Halvoren.Log"}, {23, "0"}, {24, ""}, {25, "0"}, {26, "old26"}, {27, "0"}, {28, "0"}, {29, "0"},
        {30, ""}, {31, "0"}, {32, "Use manual settings"}}},
      {"From-To keeps the past days",
       [](SettingsFixture& f) {
         // The From-To choice is stored as 1 in column 5, and with it the two date cells are
         // written. The past-days cell keeps old8.
         SetOption(f.Ctx(), Option::UseDatesFromTo, true);
         SetOption(f.Ctx(), Option::UseDateFrom, "01/02/03");
         SetOption(f.Ctx(), Option::UseDateTo, "04/05/06");
       },
       {{5, "1"}, {6, "01/02/03"}, {7, "04/05/06"}, {8, "old8"}}},
      {"Today and Past keeps the dates",
       [](SettingsFixture& f) {
         // The mirror of the case above: mode 2 writes the day count into column 8 and leaves the
         // dates in columns 6 and 7 alone.
         SetOption(f.Ctx(), Option::UseDatesNoDays, true);
         SetOption(f.Ctx(), Option::PastDaysCount, "12");
       },
       {{5, "2"}, {6, "old6"}, {7, "old7"}, {8, "12"}}},
      {"deletion writes its delay",
       [](SettingsFixture& f) {
         // A raised QuietLevel marks the changes as made by the program and not by a click. It
         // goes back to 0 before UpdateBatchRow runs.
         f.Ctx().QuietLevel = 1;
         SetOption(f.Ctx(), Option::DeleteUnmatched, true);
         // The delay reaches column 26 because deletion is on. In the defaults case deletion is
         // off, column 27 is 0 and column 26 keeps old26.
         SetOption(f.Ctx(), Option::DeletionDelay, 42);
         f.Ctx().QuietLevel = 0;
       },
       {{26, "42"}, {27, "-1"}}},
      {"attributes, log name, compression, password, dial-up",
       [](SettingsFixture& f) {
         // Taking archive, read-only and system away from the default mask leaves hidden alone: 39
         // - 32 - 1 - 4 = 2.
         SetOption(f.Ctx(), Option::CheckArchive, false);
         SetOption(f.Ctx(), Option::CheckReadOnly, false);
         SetOption(f.Ctx(), Option::CheckSystem, false);
         // The row stores the name with the extension Log whatever was typed, so run.txt is
         // expected as run.Log.
         f.Ctx().LogOptions.LogFileName = "run.txt";
         // The overwrite choice is written twice, to column 20 and as a copy to column 23, so both
         // are expected to be -1.
         f.Ctx().LogOptions.ReportLogOverwrite = true;
         SetOption(f.Ctx(), Option::UseCompression, true);
         SetOption(f.Ctx(), Option::CompressExpand, 1);
         SetOption(f.Ctx(), Option::CompressionSpeed, 2);
         f.Settings.PassWordName = "pw";
         f.Settings.UseRAS = true;
         f.Settings.PhoneBookEntries = {"Use manual settings", "Office"};
         // Index 1 is stored as the entry's text, Office, and not as a number. Applying a row
         // looks the entry up by that text again.
         f.Settings.PhoneBookEntry = 1;
       },
       {{4, "2"}, {22, "run.Log"}, {20, "-1"}, {23, "-1"}, {10, "-1"}, {28, "1"}, {29, "2"},
        {30, ScramblePassword("pw")}, {31, "-1"}, {32, "Office"}}},
  };
  for (const Case& c : cases) {
    SettingsFixture f;
    BatchGrid& grid = f.Settings.Batch.Build;
    // These cells are written only under some options, so each gets a recognisable text first: one
    // that is skipped still reads old6, while one wrongly cleared does not.
    for (int column : {6, 7, 8, 26}) grid.SetCell(2, column, "old" + std::to_string(column));
    grid.Selected = 2;
    c.Set(f);
    // Raised by hand so that the expectation after the call shows UpdateBatchRow clearing it.
    f.Settings.Batch.UpdateEnabled = true;
    UpdateBatchRow(f.Ctx(), f.Settings);
    EXPECT_FALSE(f.Settings.Batch.UpdateEnabled);
    for (const auto& [column, text] : c.Expected) EXPECT_EQ(grid.Cell(2, column), text) << c.Name << " column " << column;
  }
}

TEST_F(BatchGridTest, DeleteMovesRowsUpAndMovesTheSelection) {
  // Up to six data rows the grid keeps its size: later rows move up and the last one is emptied. A
  // longer grid loses a row, so eight become seven. In the six-row cases the selection stays if a
  // filled row has moved into its place, as with c in row 2, and otherwise goes up by one. In the
  // long grid it goes up by one even from the middle, 4 to 3. Row 1 stays selected in both, and a
  // selection of 0 stays 0 and empties row 1 without moving b up.
  struct Case {
    const char* Name;
    std::vector<std::string> Before;
    int Selected;
    std::vector<std::string> After;
    int SelectedAfter;
  } cases[] = {
      {"middle row", {"a", "b", "c", "", "", ""}, 2, {"a", "c", "", "", "", ""}, 2},
      {"last filled row", {"a", "b", "c", "", "", ""}, 3, {"a", "b", "", "", "", ""}, 2},
      {"last data row is emptied", {"a", "b", "c", "d", "e", "f"}, 6, {"a", "b", "c", "d", "e", ""}, 5},
      {"only row", {"a", "", "", "", "", ""}, 1, {"", "", "", "", "", ""}, 1},
      {"no selection empties row 1", {"a", "b", "", "", "", ""}, 0, {"", "b", "", "", "", ""}, 0},
      {"long grid loses its last row", {"a", "b", "c", "d", "e", "f", "g", "h"}, 4,
       {"a", "b", "c", "e", "f", "g", "h"}, 3},
      {"long grid, last row", {"a", "b", "c", "d", "e", "f", "g", "h"}, 8, {"a", "b", "c", "d", "e", "f", "g"}, 7},
      {"long grid, row 1", {"a", "b", "c", "d", "e", "f", "g"}, 1, {"b", "c", "d", "e", "f", "g"}, 1},
  };
  for (const Case& c : cases) {
    NewBatchFile(Ctx(), Settings);
    FillBuildRows(c.Before);
    // FillBuildRows sets just source and target, so the numbers are written here. The check after
    // the delete then shows that numbers belong to positions: a row that moves up must not bring
    // its old number along.
    for (int row = 1; row <= Build().DataRows(); ++row) Build().SetCell(row, kColRowNumber, std::to_string(row));
    Build().Selected = c.Selected;
    // Both flags start on, so that finding them off shows the delete cleared them.
    Settings.Batch.DeleteEnabled = Settings.Batch.UpdateEnabled = true;
    DeleteBatchRow(Settings);
    EXPECT_EQ(Sources(), c.After) << c.Name;
    EXPECT_EQ(Build().Selected, c.SelectedAfter) << c.Name;
    for (int row = 1; row <= Build().DataRows(); ++row) EXPECT_EQ(Build().Cell(row, kColRowNumber), std::to_string(row));
    EXPECT_FALSE(Settings.Batch.DeleteEnabled || Settings.Batch.UpdateEnabled) << c.Name;
  }
}

TEST_F(BatchGridTest, DeleteKeyAsksAndTheRowMovedUpKeepsItsOwnSettings) {
  FillBuildRows({"a", "b", "c"});
  // A different mask per row tells whose settings are in force: 32 is archive alone, 1 is
  // read-only alone and 4 is system alone.
  Build().SetCell(1, kColAttributes, "32");
  Build().SetCell(2, kColAttributes, "1");
  Build().SetCell(3, kColAttributes, "4");
  Build().Selected = 1;
  BuildGridRowClicked(Ctx(), Settings);
  ASSERT_TRUE(Ctx().Options.CheckArchive);
  ASSERT_FALSE(Ctx().Options.CheckReadOnly);

  // In editing mode the key belongs to the cell's text, so the call must return false before it
  // asks anything. The empty box list checks that no question came up.
  Settings.Batch.BuildEditingMode = true;
  EXPECT_FALSE(BuildGridDeleteKey(Ctx(), Settings)) << "editing mode edits cells";
  EXPECT_TRUE(Host.Boxes.empty());
  Settings.Batch.BuildEditingMode = false;

  Host.Answers = {engine::kMrNo};
  EXPECT_FALSE(BuildGridDeleteKey(Ctx(), Settings));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Are you sure you want to delete Row: 1?"});
  EXPECT_EQ(Sources()[0], "a");

  Host.Answers = {engine::kMrYes};
  EXPECT_TRUE(BuildGridDeleteKey(Ctx(), Settings));
  EXPECT_EQ(Sources(), (std::vector<std::string>{"b", "c", "", "", "", ""}));
  EXPECT_EQ(Build().Cell(1, kColAttributes), "1");
  EXPECT_EQ(Build().Cell(2, kColAttributes), "4");
  // The options must now be those of b, which moved into row 1. If the deleted row's options
  // stayed in force, the next update would write them into b's cells.
  EXPECT_TRUE(Ctx().Options.CheckReadOnly);
  // Loading b's options changes option values, but that must not count as an edit of the row.
  EXPECT_FALSE(Settings.Batch.UpdateEnabled);
}

TEST_F(BatchGridTest, DraggingARowRenumbersAndMarksTheRowChanged) {
  FillBuildRows({"a", "b", "c"});
  // The row is taken out and put in at its new place, not swapped: a, b, c becomes b, c, a and not
  // c, b, a. The selection follows the moved row to 3.
  MoveBatchRow(Settings, 1, 3);
  EXPECT_EQ(Sources(), (std::vector<std::string>{"b", "c", "a", "", "", ""}));
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(Build().Cell(row, kColRowNumber), std::to_string(row));
  EXPECT_EQ(Build().Selected, 3);
  EXPECT_TRUE(Settings.Batch.UpdateEnabled);

  // The marker is set explicitly because FillBuildRows leaves the direction cell alone. Two
  // toggles must lead back to the start.
  Build().SetCell(3, kColDirection, ">");
  ToggleDirectionMarker(Settings, 3);
  EXPECT_EQ(Build().Cell(3, kColDirection), "<");
  ToggleDirectionMarker(Settings, 3);
  EXPECT_EQ(Build().Cell(3, kColDirection), ">");
}

TEST_F(BatchGridTest, OptionChangesMarkOnlyACompleteSelectedRow) {
  // Row 1 gets both folders and is complete, while row 2 gets a source alone. An option change may
  // mark the first but not the second, and with selection 0 there is no row to mark.
  FillBuildRows({"a"});
  Build().SetCell(2, kColSource, "/only/source");
  struct Case {
    int Selected;
    bool Marked;
  } cases[] = {{1, true}, {2, false}, {0, false}};
  for (const Case& c : cases) {
    Build().Selected = c.Selected;
    Settings.Batch.UpdateEnabled = false;
    // Negating the current value makes this a real change in every pass, whatever the pass before
    // left behind.
    SetOption(Ctx(), Option::CheckHidden, !Ctx().Options.CheckHidden);
    EXPECT_EQ(Settings.Batch.UpdateEnabled, c.Marked) << c.Selected;
  }
}

TEST_F(BatchGridTest, LeavingARowWithUnsavedChangesOffersToSaveThem) {
  FillBuildRows({"a", "b"});
  for (int answer : {engine::kMrNo, engine::kMrYes}) {
    // The emptied cell shows whether row 1 was saved: an update fills it with the default mask 39,
    // while answering No leaves it empty. It is emptied again for the second answer.
    Build().SetCell(1, kColAttributes, "");
    Build().Selected = 1;
    Settings.Batch.UpdateEnabled = true;
    Settings.Batch.BuildEditingMode = true;
    Host.Boxes.clear();
    Host.Answers = {answer};
    SelectBuildRow(Ctx(), Settings, 2);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "Changes have not been saved for current row.\n\nDo you want to save them now?"});
    EXPECT_EQ(Build().Cell(1, kColAttributes), answer == engine::kMrYes ? "39" : "");
    // The answer decides only about saving. The selection moves on and editing mode ends with No
    // as well as with Yes.
    EXPECT_EQ(Build().Selected, 2);
    EXPECT_FALSE(Settings.Batch.BuildEditingMode);
  }
  Host.Boxes.clear();
  Settings.Batch.UpdateEnabled = false;
  SelectBuildRow(Ctx(), Settings, 1);
  EXPECT_TRUE(Host.Boxes.empty()) << "no changes, no question";
}

TEST_F(BatchGridTest, ClickingARowShowsItsSettings) {
  FillBuildRows({"a"});
  // A mask of 0 switches the attribute checks off, which differs from the defaults and so shows
  // that the click loaded the row.
  Build().SetCell(1, kColAttributes, "0");
  Build().SetCell(2, kColSource, "/only/source");
  Build().Selected = 1;
  Settings.Batch.UpdateEnabled = true;
  BuildGridRowClicked(Ctx(), Settings);
  EXPECT_FALSE(Ctx().Options.CheckArchive);
  EXPECT_TRUE(Settings.Batch.DeleteEnabled);
  EXPECT_FALSE(Settings.Batch.UpdateEnabled);
  // Only the last two texts are compared, because other steps may have set a status before. This
  // needs at least two entries in Statuses.
  const std::vector<std::string> statuses(Host.Statuses.end() - 2, Host.Statuses.end());
  EXPECT_EQ(statuses, (std::vector<std::string>{"Configuring batch settings...", "Ready"}));

  Build().Selected = 2;
  BuildGridRowClicked(Ctx(), Settings);
  EXPECT_TRUE(Settings.Batch.UpdateEnabled) << "a row that is not complete waits for its settings";
  // Row 3 is empty, so there is nothing to delete.
  Build().Selected = 3;
  BuildGridRowClicked(Ctx(), Settings);
  EXPECT_FALSE(Settings.Batch.DeleteEnabled);
}

TEST_F(BatchGridTest, ApplyingARowSetsTheOptionsItStores) {
  // Cells fills row 1 of a fresh grid and Check looks at the result. Columns that a case does not
  // name stay as the new grid has them. The password "old" and the three phone-book entries set in
  // the loop below are the starting point for the cases that look at them.
  struct Case {
    const char* Name;
    std::map<int, std::string> Cells;
    std::function<void(SettingsFixture&)> Check;
  } cases[] = {
      {"empty attribute cell applies nothing",
       {{5, "2"}, {8, "40"}, {10, "-1"}},
       [](SettingsFixture& f) {
         // The attribute cell acts as a gate: while it is empty, the row's date mode 2 and its
         // compression switch are ignored and the defaults stay.
         EXPECT_TRUE(f.Ctx().Options.UseDatesAll);
         EXPECT_FALSE(f.Ctx().Options.UseCompression);
       }},
      {"attribute mask",
       {{4, "6"}},
       [](SettingsFixture& f) {
         // 6 is 4 + 2, so system and hidden are on while archive and read-only are off.
         const engine::SyncOptions& o = f.Ctx().Options;
         EXPECT_FALSE(o.CheckArchive);
         EXPECT_FALSE(o.CheckReadOnly);
         EXPECT_TRUE(o.CheckSystem);
         EXPECT_TRUE(o.CheckHidden);
       }},
      {"Today and Past leaves the typed dates",
       {{4, "39"}, {5, "2"}, {6, "02/02/02"}, {7, "03/03/03"}, {8, "40"}},
       [](SettingsFixture& f) {
         EXPECT_TRUE(f.Ctx().Options.UseDatesNoDays);
         // Mode 2 takes the 40 from column 8. The dates in columns 6 and 7 are ignored and the
         // options keep their initial values.
         EXPECT_EQ(f.Ctx().Options.PastDaysCount, "40");
         EXPECT_EQ(f.Ctx().Options.UseDateFrom, "01/01/80");
         EXPECT_EQ(f.Ctx().Options.UseDateTo, "");
       }},
      {"From-To takes the typed dates",
       {{4, "39"}, {5, "1"}, {6, "02/02/02"}, {7, "03/03/03"}, {8, "40"}},
       [](SettingsFixture& f) {
         EXPECT_TRUE(f.Ctx().Options.UseDatesFromTo);
         EXPECT_EQ(f.Ctx().Options.DateFromLabel, engine::ParseTypedDate("02/02/02"));
         // In mode 1 the 40 in column 8 is ignored, so the initial count of 3 days stays.
         EXPECT_EQ(f.Ctx().Options.PastDaysCount, "3");
       }},
      {"yes is -1 only",
       {{4, "39"}, {9, "1"}, {11, "-1"}, {12, "yes"}, {17, "0"}, {19, "-1"}},
       [](SettingsFixture& f) {
         // The texts 1 and yes both count as off. They are no error either, since the -1 in
         // columns 11 and 19 still takes effect.
         EXPECT_FALSE(f.Ctx().Options.IncludeSubFolderOption);
         EXPECT_TRUE(f.Ctx().Options.UpdateFilesOption);
         EXPECT_FALSE(f.Ctx().Options.AddFilesOption);
         EXPECT_FALSE(f.Ctx().Options.CreateSubFolder);
         EXPECT_TRUE(f.Ctx().LogOptions.UseLogFileCheck);
       }},
      {"column 20 decides the overwrite over its copy in 23",
       {{4, "39"}, {20, "0"}, {23, "-1"}},
       [](SettingsFixture& f) { EXPECT_FALSE(f.Ctx().LogOptions.ReportLogOverwrite); }},
      {"deletion without its notice, delay kept and written back",
       {{4, "39"}, {26, "99"}, {27, "-1"}, {25, "-1"}},
       [](SettingsFixture& f) {
         // Switching deletion and replication on from a row must not bring up the notice that the
         // host counts here.
         EXPECT_EQ(f.Host.ReplicateNotices, 0);
         EXPECT_TRUE(f.Ctx().Options.DeleteUnmatched);
         EXPECT_TRUE(f.Ctx().Options.ReplicateFolders);
         // The cell asks for 99 but the option ends up at 10, and the cell is rewritten to match,
         // so that grid and options agree.
         EXPECT_EQ(f.Ctx().Options.DeletionDelay, 10);
         EXPECT_EQ(f.Settings.Batch.Build.Cell(1, kColDeletionDelay), "10");
       }},
      {"texts, log name, compression and password",
       {{4, "39"}, {13, "*.c"}, {14, ".o;.a"}, {15, "900"}, {16, "9"}, {10, "-1"}, {28, "1"}, {29, "2"},
        {30, ScramblePassword("zip!")}},
       [](SettingsFixture& f) {
         const engine::SyncOptions& o = f.Ctx().Options;
         EXPECT_EQ(o.IncludeString, "*.c");
         // The exclude cell is one text with semicolons between the entries, so ".o;.a" becomes
         // two.
         EXPECT_EQ(o.ExcludeList, (std::vector<std::string>{".o", ".a"}));
         EXPECT_EQ(o.MaxFileSize, "900");
         EXPECT_EQ(o.MinFileSize, "9");
         EXPECT_EQ(f.Ctx().LogOptions.LogFileName, "Halvoren.Log");
         EXPECT_TRUE(o.UseCompression);
         EXPECT_EQ(o.CompressExpand, engine::CompressDirection::ExpandSource);
         EXPECT_EQ(o.CompressionSpeed, engine::CompressionSpeedChoice::Fastest);
         EXPECT_EQ(f.Settings.PassWordName, "zip!");
       }},
      {"phone-book entry chosen by its exact text",
       {{4, "39"}, {22, "row.Log"}, {31, "-1"}, {32, "Office"}},
       [](SettingsFixture& f) {
         EXPECT_EQ(f.Ctx().LogOptions.LogFileName, "row.Log");
         EXPECT_TRUE(f.Settings.UseRAS);
         // The entries differ only in letter case: office is at index 1 and Office at 2. A
         // comparison that ignored case would stop at 1.
         EXPECT_EQ(f.Settings.PhoneBookEntry, 2);
         EXPECT_EQ(f.Settings.DialUpEntryName, "Office");
       }},
      {"a cell that is no number ends the row there",
       {{4, "0"}, {10, "-1"}, {28, "x"}, {29, "2"}, {30, ScramblePassword("new")}},
       [](SettingsFixture& f) {
         // The mask and the compression switch come before the bad cell in column 28 and stay
         // applied. Columns 29 and 30 come after it and are not read, so the speed stays Normal
         // and the password stays old.
         EXPECT_FALSE(f.Ctx().Options.CheckArchive);
         EXPECT_TRUE(f.Ctx().Options.UseCompression);
         EXPECT_EQ(f.Ctx().Options.CompressionSpeed, engine::CompressionSpeedChoice::Normal);
         EXPECT_EQ(f.Settings.PassWordName, "old");
       }},
      {"an attribute cell that is no number applies nothing",
       {{4, "abc"}, {10, "-1"}},
       [](SettingsFixture& f) {
         // A mask that cannot be read acts like an empty one: it stops the row before its first
         // option.
         EXPECT_TRUE(f.Ctx().Options.CheckArchive);
         EXPECT_FALSE(f.Ctx().Options.UseCompression);
       }},
  };
  for (const Case& c : cases) {
    SettingsFixture f;
    f.Settings.PhoneBookEntries = {"Use manual settings", "office", "Office"};
    f.Settings.PassWordName = "old";
    BatchGrid& grid = f.Settings.Batch.Build;
    for (const auto& [column, text] : c.Cells) grid.SetCell(1, column, text);
    ApplyBatchRow(f.Ctx(), f.Settings, grid, 1);
    SCOPED_TRACE(c.Name);
    c.Check(f);
    // The level must be back at 0 after each case, also when a bad cell ended the row early. Left
    // raised, later clicks would count as changes made by the program.
    EXPECT_EQ(f.Ctx().QuietLevel, 0);
    EXPECT_TRUE(f.Host.Boxes.empty());
  }
}

// Each attribute check has its bit of the attributes cell and each copy switch its own column,
// both when a row is written from the options and when a row is applied: a swap of two of them
// shows as the one option on alone going to, or coming from, the other's place.
TEST_F(BatchGridTest, EachFileOptionSwitchHasItsOwnPlaceInARow) {
  // Bit is 0 for a copy switch and Column is -1 for an attribute check, so in each case either the
  // mask or one copy column is expected to be set, and the rest to read 0.
  struct Case {
    Option Which;
    int Bit;
    int Column;
  } cases[] = {
      {Option::CheckArchive, 32, -1},         {Option::CheckReadOnly, 1, -1},
      {Option::CheckSystem, 4, -1},           {Option::CheckHidden, 2, -1},
      {Option::IncludeSubFolderOption, 0, 9}, {Option::UpdateFilesOption, 0, 11},
      {Option::AddFilesOption, 0, 12},        {Option::CreateSubFolder, 0, 17},
  };
  const Option switches[] = {Option::CheckArchive,      Option::CheckReadOnly,  Option::CheckSystem,
                             Option::CheckHidden,       Option::IncludeSubFolderOption,
                             Option::UpdateFilesOption, Option::AddFilesOption, Option::CreateSubFolder};
  const int copyColumns[] = {9, 11, 12, 17};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Which));
    {
      SettingsFixture f;
      // These eight options are on by default, so the other seven have to be switched off
      // explicitly for one to stand alone.
      for (Option option : switches) SetOption(f.Ctx(), option, option == c.Which);
      BatchGrid& grid = f.Settings.Batch.Build;
      grid.Selected = 1;
      UpdateBatchRow(f.Ctx(), f.Settings);
      EXPECT_EQ(grid.Cell(1, kColAttributes), std::to_string(c.Bit));
      for (int column : copyColumns) EXPECT_EQ(grid.Cell(1, column), column == c.Column ? "-1" : "0") << column;
    }
    {
      SettingsFixture f;
      BatchGrid& grid = f.Settings.Batch.Build;
      // For a copy switch this writes "0" and not an empty text, because an empty attribute cell
      // would keep the whole row from being applied.
      grid.SetCell(1, kColAttributes, std::to_string(c.Bit));
      for (int column : copyColumns) grid.SetCell(1, column, column == c.Column ? "-1" : "0");
      ApplyBatchRow(f.Ctx(), f.Settings, grid, 1);
      for (Option option : switches) {
        EXPECT_EQ(engine::BoolOption(f.Ctx().Options, option), option == c.Which) << static_cast<int>(option);
      }
    }
  }
}

TEST_F(BatchGridTest, ARowsLogNameIsReducedToItsLastPart) {
  const struct {
    const char* Cell;
    const char* Expected;
  } cases[] = {{"../../outside.Log", "outside.Log"}, {"/tmp/x.Log", "x.Log"}, {"", "Halvoren.Log"},
               {"sub/", "Halvoren.Log"}, {"Row.Log", "Row.Log"}};
  for (const auto& c : cases) {
    BatchGrid& grid = Settings.Batch.Build;
    // Without a mask the row would not be applied and its log name never looked at.
    grid.SetCell(1, kColAttributes, "39");
    grid.SetCell(1, kColLogFileName, c.Cell);
    ApplyBatchRow(Ctx(), Settings, grid, 1);
    // What follows the last slash is kept. "sub/" has nothing there, so it falls back to the
    // default name just as an empty cell does. The fixture is shared, so the empty cell after
    // /tmp/x.Log also shows that the former name is replaced and not kept.
    EXPECT_EQ(Ctx().LogOptions.LogFileName, c.Expected) << c.Cell;
  }
}

TEST_F(BatchGridTest, RecentBatchFilesHoldTenFilesAndTheEmptyEntry) {
  Settings.BatchFileLoadList = {""};
  // Each file goes to the front, so after ten calls the list runs from 10 down to 1 with the empty
  // entry still last, eleven in all.
  for (int n = 1; n <= 10; ++n) RememberBatchFile(Settings, "/b/" + std::to_string(n) + ".SNC");
  ASSERT_EQ(Settings.BatchFileLoadList.size(), 11u);
  EXPECT_EQ(Settings.BatchFileLoadList.front(), "/b/10.SNC");
  EXPECT_EQ(Settings.BatchFileLoadList.back(), "");

  RememberBatchFile(Settings, "/b/11.SNC");
  ASSERT_EQ(Settings.BatchFileLoadList.size(), 11u);
  EXPECT_EQ(Settings.BatchFileLoadList.front(), "/b/11.SNC");
  EXPECT_EQ(Settings.BatchFileLoadList[9], "/b/2.SNC") << "the tenth entry (/b/1.SNC) went";
  EXPECT_EQ(Settings.BatchFileLoadList.back(), "");

  // The entry already in the list is moved and keeps its stored spelling, so the front reads
  // /b/5.SNC and not the text passed here.
  RememberBatchFile(Settings, "/B/5.snc");
  EXPECT_EQ(Settings.BatchFileLoadList.front(), "/b/5.SNC") << "a known file moves up, in any letter case";
  EXPECT_EQ(Settings.BatchFileLoadList.size(), 11u);
  EXPECT_EQ(Settings.BatchFileLoadIndex, 0);
  EXPECT_EQ(Settings.BatchFileLoadText, "/b/5.SNC");

  // The list now begins 5, 11, 10, so removing index 1 takes out /b/11.SNC and /b/10.SNC moves
  // into its place.
  Settings.BatchFileLoadIndex = 1;
  DeleteRecentBatchEntry(Ctx(), Settings);
  EXPECT_EQ(Settings.BatchFileLoadList.size(), 10u);
  EXPECT_EQ(Settings.BatchFileLoadList[1], "/b/10.SNC");
  EXPECT_EQ(Settings.Batch.CurrentBatchFile, "None");
}

}  // namespace
}  // namespace halvoren::settings
