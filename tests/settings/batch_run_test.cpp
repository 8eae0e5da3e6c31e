/*
 * Exercises running the active batch list: making a row current, the caption and colours of the
 * synchronize button, the hooks used by the run driver, and settings loads while a list is active.
 * InitiateBatchItem is at the centre: it checks the row, opens its source and target folders into
 * the panels, applies its cells over the options the list started with, and reports ready, folder
 * missing or unusable. RunBatchListEnabled says whether a list may be run and Options.RunBatchList
 * whether the run is switched on, and many tests turn on that pair. Rows usually carry a mask
 * unlike the defaults, so the attribute checks reveal which row is in force.
 */
#include "settings/batch_run.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/option_entries.h"
#include "engine/stop_and_errors.h"
#include "settings/batch_file.h"
#include "settings/batch_grid.h"
#include "settings/config_file.h"
#include "settings_fixture.h"

namespace halvoren::settings {
namespace {

using engine::Option;
using engine::SetOption;
using testing::SettingsFixture;

// The label comes from engine::MessageLabel and is not spelled out, so the cases state only which
// folder the box must name.
std::string NotAccessible(const std::string& folder) {
  return engine::MessageLabel("Folder Not Accessible:") + folder;
}

// Kept apart from ::testing::Test so that table-driven tests can create one per case. A class
// derived from Test cannot be created that way, because its TestBody is pure virtual.
struct RunRows : SettingsFixture {
  BatchGrid& Active() { return Settings.Batch.Active; }
  // A complete row whose options are told apart by its attribute mask.
  void Row(int row, const std::string& source, const std::string& target, const std::string& mask = "0") {
    FillActiveRow(row, source, target);
    // The default mask 0 turns off the attribute checks that a new fixture has on, so CheckArchive
    // being false is the sign that the row was applied.
    Active().SetCell(row, kColAttributes, mask);
  }
  // Writes both flags directly, which runs no handler. SetRunBatchList would already make row 1
  // current before the test makes its own call.
  void ArmBatchRun() {
    Settings.Batch.RunBatchListEnabled = true;
    Ctx().Options.RunBatchList = true;
  }
};

struct BatchRunTest : ::testing::Test, RunRows {};

TEST_F(BatchRunTest, MakingARowCurrentPointsThePanelsAtItsFolders) {
  // Applied says whether the row's cells reached the options, Checked whether the run is still
  // switched on, and Enabled whether the list may still be run. Folders and box texts are
  // functions because every case has its own temporary tree, whose paths are known only once it
  // exists.
  struct Case {
    const char* Name;
    std::function<void(RunRows&)> Rows;
    int Row;
    int Result;
    bool Applied;
    bool Checked;
    bool Enabled;
    std::function<std::string(RunRows&)> Source;  // the panels' folders afterwards
    std::function<std::string(RunRows&)> Target;
    std::function<std::vector<std::string>(RunRows&)> Boxes;
  };
  // src2 and dst2 differ from the src and dst that the panels start with, so a panel that moved
  // can be told from one that stayed.
  auto src = [](RunRows& t) { return t.Tree.Path("src2"); };
  auto dst = [](RunRows& t) { return t.Tree.Path("dst2"); };
  auto initialSrc = [](RunRows& t) { return t.Tree.Path("src"); };
  auto initialDst = [](RunRows& t) { return t.Tree.Path("dst"); };
  auto none = [](RunRows&) { return std::vector<std::string>{}; };
  const std::string media = "/media/halvoren-test-nobody/stick/backup";
  // A target that does not exist yet is accepted if its drive is there, and the panel takes the
  // new path. A bad source leaves both panels where they were, while a bad target is found after
  // the source panel has already moved. In both of these failures the row's options are still
  // applied and the run stays on. An unusable row changes neither options nor panels, shows no box
  // and switches the run off.
  const Case cases[] = {
      {"both folders exist", [&](RunRows& t) { t.Row(1, src(t), dst(t)); }, 1, kBatchRowReady, true, true, true,
       src, dst, none},
      {"missing target on an existing drive", [&](RunRows& t) { t.Row(1, src(t), t.Tree.Path("dst2/new")); }, 1,
       kBatchRowReady, true, true, true, src, [](RunRows& t) { return t.Tree.Path("dst2/new"); }, none},
      {"missing source", [&](RunRows& t) { t.Row(1, t.Tree.Path("gone"), dst(t)); }, 1, kBatchRowFolderMissing,
       true, true, true, initialSrc, initialDst,
       [](RunRows& t) { return std::vector<std::string>{NotAccessible(t.Tree.Path("gone"))}; }},
      {"target on a drive that is not there", [&](RunRows& t) { t.Row(1, src(t), media); }, 1,
       kBatchRowFolderMissing, true, true, true, src, initialDst,
       [&](RunRows&) { return std::vector<std::string>{NotAccessible(media)}; }},
      {"target that is no absolute path", [&](RunRows& t) { t.Row(1, src(t), "relative/dir"); }, 1,
       kBatchRowFolderMissing, true, true, true, src, initialDst,
       [](RunRows&) { return std::vector<std::string>{NotAccessible("relative/dir")}; }},
      {"row without target",
       [&](RunRows& t) {
         // Row 2 lacks a target, so it cannot run and the run is switched off. Row 1 is still a
         // valid item, so the list stays enabled.
         t.Row(1, src(t), dst(t));
         t.Row(2, src(t), "");
       },
       2, kBatchRowUnusable, false, false, true, initialSrc, initialDst, none},
      {"first row is no batch item",
       [&](RunRows& t) {
         // Without a source in row 1 the list does not count as runnable at all. Although row 2 is
         // complete, asking for it also clears the enabled flag.
         t.Row(1, "", dst(t));
         t.Row(2, src(t), dst(t));
       },
       2, kBatchRowUnusable, false, false, false, initialSrc, initialDst, none},
      {"row beyond the grid", [&](RunRows& t) { t.Row(1, src(t), dst(t)); }, 9, kBatchRowUnusable, false, false,
       true, initialSrc, initialDst, none},
  };
  for (const Case& c : cases) {
    RunRows t;
    t.Tree.AddFolder("src2");
    t.Tree.AddFolder("dst2");
    c.Rows(t);
    t.ArmBatchRun();
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(InitiateBatchItem(t.Ctx(), t.Settings, c.Row), c.Result);
    EXPECT_EQ(!t.Ctx().Options.CheckArchive, c.Applied);
    EXPECT_EQ(t.Ctx().Options.RunBatchList, c.Checked);
    EXPECT_EQ(t.Settings.Batch.RunBatchListEnabled, c.Enabled);
    EXPECT_EQ(t.Ctx().SourcePanel.Folder, c.Source(t));
    EXPECT_EQ(t.Ctx().TargetPanel.Folder, c.Target(t));
    EXPECT_EQ(t.BoxTexts(), c.Boxes(t));
    // The folder labels must agree with the panels after failures too, not just when the row is
    // ready.
    EXPECT_EQ(t.Settings.Batch.Display.SyncSource, t.Ctx().SourcePanel.Folder);
    EXPECT_EQ(t.Settings.Batch.Display.SyncTarget, t.Ctx().TargetPanel.Folder);
    // The busy state has to be taken back on every way out, including the early returns for
    // unusable rows and folders that cannot be opened.
    EXPECT_EQ(t.Ctx().BusyCount, 0);
    EXPECT_FALSE(t.Host.BusyCursor);
    // The selection, the saved target and the free-space texts are settled only for a row that is
    // ready, so the other results make no promise about them.
    if (c.Result == kBatchRowReady) {
      EXPECT_EQ(t.Active().Selected, c.Row);
      EXPECT_EQ(t.Ctx().State.SavedTarget, t.Ctx().TargetPanel.Folder);
      EXPECT_NE(t.Settings.Batch.Display.SDriveSpaceValue, "Unknown");
      EXPECT_NE(t.Settings.Batch.Display.TDriveSpaceValue, "");
      EXPECT_EQ(t.Settings.Batch.Display.RemainingTargetSpace, t.Settings.Batch.Display.TDriveSpaceValue);
    }
  }
}

TEST_F(BatchRunTest, NetworkFoldersHaveNoKnownFreeSpace) {
  std::vector<std::pair<std::string, bool>> opened;
  // Replaces the opening of folders, so no server is needed. The function has to set the panel's
  // folder itself, and it records each call to show that the source is opened before the target,
  // once each.
  Settings.OpenFolderWithDialUp = [&](engine::SyncContext& context, const std::string& folder, bool target) {
    opened.emplace_back(folder, target);
    (target ? context.TargetPanel.Folder : context.SourcePanel.Folder) = folder;
    return true;
  };
  Row(1, "//server/share/in", "//server/share/out");
  EXPECT_EQ(InitiateBatchItem(Ctx(), Settings, 1), kBatchRowReady);
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"//server/share/in", false},
                                                                {"//server/share/out", true}}));
  EXPECT_EQ(Settings.Batch.Display.SDriveSpaceValue, "Unknown");
  EXPECT_EQ(Settings.Batch.Display.TDriveSpaceValue, "Unknown");
  EXPECT_EQ(Settings.Batch.Display.RemainingTargetSpace, "Unknown");
  // The number behind the text Unknown is -1, which keeps an unknown amount apart from a full
  // drive with 0 bytes free.
  EXPECT_EQ(Ctx().State.TargetFreeSpace, -1);
}

TEST_F(BatchRunTest, AStopReturnsAtOnceWithoutApplyingTheRow) {
  int opens = 0;
  Settings.OpenFolderWithDialUp = [&](engine::SyncContext& context, const std::string& folder, bool) {
    ++opens;
    context.SourcePanel.Folder = folder;
    context.State.StopRequest = 2;  // a confirmed stop arrives while the folder is opened
    return true;
  };
  Row(1, Tree.Path("src"), Tree.Path("dst"));
  // The result is still kBatchRowReady, so the stop can be seen in StopRequest and not in the
  // return value. One opening means the target was no longer tried.
  EXPECT_EQ(InitiateBatchItem(Ctx(), Settings, 1), kBatchRowReady);
  EXPECT_EQ(opens, 1);
  // The row's mask is 0, so the archive check still being on shows that its cells were not
  // applied.
  EXPECT_TRUE(Ctx().Options.CheckArchive);
}

TEST_F(BatchRunTest, TheSynchronizeButtonFollowsReplicationAndCompression) {
  // Checked and Enabled together give the batch caption, which wins over replication and
  // compression and keeps the colours plain. Otherwise the caption combines the two choices. Red
  // marks the side that compression works on: the target when compressing, the source when
  // expanding. FileOptions says whether the attribute check can be used, which replication
  // prevents.
  struct Case {
    bool Replicate;
    bool Checked;
    bool Enabled;
    bool Compression;
    bool Expand;
    const char* Caption;
    Colour CompressionColour;
    Colour Source;
    Colour Target;
    bool FileOptions;
  } cases[] = {
      {true, true, true, true, true, "&Synchronize Batch List", Colour::Black, Colour::Navy, Colour::Navy, false},
      {true, false, true, true, false, "Compress/Replicate &Source to Target", Colour::Red, Colour::Navy, Colour::Red,
       false},
      {true, false, true, true, true, "Expand/Replicate &Source to Target", Colour::Red, Colour::Red, Colour::Navy,
       false},
      {true, false, false, false, false, "Replicate &Source to Target", Colour::Black, Colour::Navy, Colour::Navy,
       false},
      {false, false, true, true, false, "Compress &Source to Target", Colour::Red, Colour::Navy, Colour::Red, true},
      {false, false, true, true, true, "Expand &Source to Target", Colour::Red, Colour::Red, Colour::Navy, true},
      {false, false, true, false, false, "Synchronize &Source to Target", Colour::Black, Colour::Navy, Colour::Navy,
       true},
      {false, true, false, false, false, "as before", Colour::Black, Colour::Navy, Colour::Navy, true},
  };
  for (const Case& c : cases) {
    SettingsFixture f;
    engine::SyncContext& context = f.Ctx();
    // Raised so that switching the options counts as done by the program.
    context.QuietLevel = 1;
    // The batch run's state first: each option below runs the handler as its click does.
    context.Options.RunBatchList = c.Checked;
    f.Settings.Batch.RunBatchListEnabled = c.Enabled;
    SetOption(context, Option::ReplicateFolders, c.Replicate);
    SetOption(context, Option::UseCompression, c.Compression);
    SetOption(context, Option::CompressExpand, c.Expand ? 1 : 0);
    RunDisplay& display = f.Settings.Batch.Display;
    // The option handlers above have already set a caption. This text replaces it, so the one
    // compared below comes from RunBatchListChanged alone. The last case, switched on but not
    // enabled, expects it to be left standing.
    display.SyncButtonCaption = "as before";
    RunBatchListChanged(context, f.Settings, BatchRunCaller::Other);
    SCOPED_TRACE(c.Caption);
    EXPECT_EQ(display.SyncButtonCaption, c.Caption);
    EXPECT_EQ(display.SyncOptUseCompressionColour, c.CompressionColour);
    EXPECT_EQ(display.SyncOptUseCompressionCaption,
              c.CompressionColour == Colour::Red ? (c.Expand ? "Expand Source" : "Compress Target") : "Use Compression");
    EXPECT_EQ(display.SyncSourceColour, c.Source);
    EXPECT_EQ(display.SyncTargetColour, c.Target);
    // During a batch run the controls follow other rules, which the next test covers, so they are
    // checked here only with the run switched off.
    if (!c.Checked) {
      const ControlStates controls = f.ControlsNow();
      EXPECT_EQ(controls[ControlId::CheckArchive], c.FileOptions);
      EXPECT_TRUE(controls[ControlId::DeleteUnmatched] && controls[ControlId::ReplicateFolders] &&
                  controls[ControlId::SyncOptReplicate]);
      // Replication takes the report and the list of unmatched files out of use, while compression
      // and the subfolder options stay available.
      if (c.Replicate) {
        EXPECT_FALSE(controls[ControlId::UseReportForm] || controls[ControlId::ListUnMatchedFiles]);
        EXPECT_TRUE(controls[ControlId::UseCompression] && controls[ControlId::CreateSubFolder] &&
                    controls[ControlId::IncludeSubFolderOption] && controls[ControlId::SyncOptIncludeSub] &&
                    controls[ControlId::SyncOptUseCompression]);
      }
    }
  }
}

TEST_F(BatchRunTest, SwitchingTheBatchRunOnMakesRowOneCurrentAndOffRestoresTheCaption) {
  Row(1, Tree.Path("src"), Tree.Path("dst"));
  Settings.Batch.RunBatchListEnabled = true;
  // Switching on as a click does loads row 1, whose mask 0 clears the archive check, and rebuilds
  // the file lists once.
  SetRunBatchList(Ctx(), Settings, true);
  EXPECT_FALSE(Ctx().Options.CheckArchive);
  EXPECT_EQ(Refreshes, 1);
  {
    const ControlStates controls = ControlsNow();
    // While the batch run is on the options come from the rows, so these controls are locked.
    EXPECT_FALSE(controls[ControlId::CheckArchive]);
    EXPECT_FALSE(controls[ControlId::SyncOptReplicate]);
    EXPECT_FALSE(controls[ControlId::DeleteUnmatched] || controls[ControlId::ReplicateFolders]);
  }
  EXPECT_EQ(Settings.Batch.Display.SyncButtonCaption, "&Synchronize Batch List");

  // The deletion options' handlers only bring the caption up to date.
  Ctx().Options.CheckArchive = true;
  // The archive check was just set by hand as a probe. If this handler made row 1 current again,
  // the row's mask 0 would clear it.
  SetOption(Ctx(), Option::ReplicateFolders, true);
  EXPECT_TRUE(Ctx().Options.CheckArchive);
  EXPECT_EQ(Settings.Batch.Display.SyncButtonCaption, "&Synchronize Batch List");

  // Replication is switched off first, because otherwise the caption after the run would begin
  // with Replicate.
  SetOption(Ctx(), Option::ReplicateFolders, false);
  SetRunBatchList(Ctx(), Settings, false);
  EXPECT_EQ(Settings.Batch.Display.SyncButtonCaption, "Synchronize &Source to Target");
  EXPECT_TRUE(ControlsNow()[ControlId::CheckArchive]);

  // With the level raised the run is switched on but row 1 is not loaded, so the archive check set
  // on the next line survives.
  Ctx().QuietLevel = 1;
  Ctx().Options.CheckArchive = true;
  SetRunBatchList(Ctx(), Settings, true);
  EXPECT_TRUE(Ctx().Options.CheckArchive) << "programmatic switching does not load the row";
  Ctx().QuietLevel = 0;

  // The run is still switched on from the call above, so this shows that a click in the file list
  // ends it.
  FileListClicked(Ctx(), Settings);
  EXPECT_FALSE(Ctx().Options.RunBatchList);
}

TEST_F(BatchRunTest, TheRunDriverSeesTheActiveGridThroughItsHooks) {
  Tree.AddFolder("b");
  Tree.AddFolder("c");
  // The masks 32 and 1 switch on archive alone and read-only alone, so the options show which of
  // the two rows is current. Row 3 has no target and so is no batch item.
  Row(1, Tree.Path("src"), Tree.Path("dst"), "32");
  Row(2, Tree.Path("b"), Tree.Path("dst"), "1");
  Row(3, Tree.Path("c"), "", "4");
  ArmBatchRun();
  ASSERT_NE(Ctx().Batch, nullptr);
  engine::BatchSource& hooks = *Ctx().Batch;
  // The count covers the grid's data rows including empty ones: six, although three were filled. A
  // driver therefore has to ask IsBatchItem for each row.
  EXPECT_EQ(hooks.RowCount(), 6);
  EXPECT_TRUE(hooks.IsBatchItem(2));
  EXPECT_FALSE(hooks.IsBatchItem(3));
  EXPECT_EQ(hooks.RowTarget(2), Tree.Path("dst"));
  // Row 7 lies beyond the grid and gives an empty text, so the driver needs no range check of its
  // own.
  EXPECT_EQ(hooks.RowTarget(7), "");

  ASSERT_EQ(hooks.InitiateBatchItem(1), kBatchRowReady);
  EXPECT_EQ(hooks.SelectedRow(), 1);
  EXPECT_TRUE(hooks.RowsAfterSelected());
  ASSERT_EQ(hooks.InitiateBatchItem(2), kBatchRowReady);
  EXPECT_EQ(hooks.SelectedRow(), 2);
  EXPECT_EQ(Ctx().SourcePanel.Folder, Tree.Path("b"));
  EXPECT_TRUE(Ctx().Options.CheckReadOnly);
  EXPECT_FALSE(Ctx().Options.CheckArchive);
  EXPECT_FALSE(hooks.RowsAfterSelected()) << "row 3 has no target";
  // Row 1 is selected next and row 2 is a valid item after it, so the switched-off run is the one
  // reason left for the answer to be false.
  Ctx().Options.RunBatchList = false;
  Active().Selected = 1;
  EXPECT_FALSE(hooks.RowsAfterSelected()) << "only during a batch run";
}

TEST_F(BatchRunTest, SelectingAnActiveRowMakesItCurrentAndRebuildsTheLists) {
  Row(1, Tree.Path("src"), Tree.Path("dst"), "32");
  Row(2, Tree.Path("src"), Tree.Path("dst"), "1");
  SelectActiveRow(Ctx(), Settings, 2, false);
  EXPECT_EQ(Active().Selected, 2);
  EXPECT_TRUE(Ctx().Options.CheckReadOnly);
  EXPECT_EQ(Refreshes, 1);
  // The last argument tells a click from a mere change of selection. Without a click the row
  // already selected is skipped, which saves rebuilding the lists, while a click on it goes
  // through.
  SelectActiveRow(Ctx(), Settings, 2, false);
  EXPECT_EQ(Refreshes, 1) << "selecting the selected row again does nothing";
  SelectActiveRow(Ctx(), Settings, 2, true);
  EXPECT_EQ(Refreshes, 2) << "a click always counts";
  SelectActiveRow(Ctx(), Settings, 5, true);
  EXPECT_EQ(Refreshes, 2) << "an empty row is not usable";
}

TEST_F(BatchRunTest, ClearingTheActiveListUnchecksTheRunAndReloadsTheDefaults) {
  // Hidden files are checked by default, so finding that option off afterwards shows that the
  // configuration file was read again.
  WriteHomeFile("RU35Dav.CFG", "[File Options]\nCheckHidden=0\n");
  Row(1, Tree.Path("src"), Tree.Path("dst"));
  ArmBatchRun();
  Settings.Batch.CurrentBatchFile = "A list";
  ClearCurrentBatch(Ctx(), Settings, Faults, DefaultConfig());
  EXPECT_FALSE(Ctx().Options.RunBatchList);
  EXPECT_FALSE(Settings.Batch.RunBatchListEnabled);
  EXPECT_EQ(Active().Cell(1, kColSource), "");
  EXPECT_EQ(Settings.Batch.CurrentBatchFile, "None");
  EXPECT_FALSE(Ctx().Options.CheckHidden);
  EXPECT_EQ(Settings.Batch.Display.SyncButtonCaption, "Synchronize &Source to Target");
}

TEST_F(BatchRunTest, ASettingsLoadWithAnActiveListLoadsItsFirstFileAgain) {
  const std::string path = Home.Path("list.SNC");
  // The first line is the description that becomes the current batch file's name. The second is
  // row 1 with tabs between the cells in column order: number, source, direction, target, mask 0
  // and date mode 3.
  WriteHomeFile("list.SNC", "Reloaded\r\n1\t" + Tree.Path("src") + "\t>\t" + Tree.Path("dst") + "\t0\t3\t\r\n");
  // Entry 0 of the saved batch files is the one loaded again, so it has to name the list written
  // above.
  WriteHomeFile("RU35Dav.CFG", "[Batch File List]\n0=" + path + "\n");
  // Makes a list active before the load. Its folders differ from those in the file, so the source
  // read back below can only come from loading the list again.
  Row(1, "/old/source", "/old/target");
  LoadStartupSettings(Ctx(), Settings, Faults, DefaultConfig());
  EXPECT_EQ(Active().Cell(1, kColSource), Tree.Path("src"));
  EXPECT_EQ(Settings.Batch.CurrentBatchFile, "Reloaded");
  EXPECT_EQ(Settings.BatchFileLoadText, path);
  EXPECT_EQ(Settings.BatchFileLoadIndex, 0);
  // ArmBatchRun was not called here, so the load itself must have switched the run on.
  EXPECT_TRUE(Ctx().Options.RunBatchList);
  EXPECT_FALSE(Ctx().Options.CheckArchive) << "row 1 is current";
  EXPECT_EQ(Ctx().SourcePanel.Folder, Tree.Path("src"));
  EXPECT_TRUE(Host.Boxes.empty());
}

// Compression switched on by a settings load, not a click, still changes what the run command
// says.
TEST_F(BatchRunTest, ASettingsLoadWithCompressionOnSaysSoOnTheRunCommand) {
  // A CompressExpand of 1 means expanding, so the caption says Expand and the source label turns
  // red. With 0 the target would be marked.
  WriteHomeFile("RU35Dav.CFG", "[Compression Options]\r\nUse Compression=1\r\nCompressExpand=1\r\n");
  LoadStartupSettings(Ctx(), Settings, Faults, DefaultConfig());
  const RunDisplay& display = Settings.Batch.Display;
  EXPECT_EQ(display.SyncButtonCaption, "Expand &Source to Target");
  EXPECT_EQ(display.SyncOptUseCompressionCaption, "Expand Source");
  EXPECT_EQ(display.SyncSourceColour, Colour::Red);
}

// Row 1 deletes, replicates and takes *.txt only; the row made current after it sets none of
// that itself, so it runs with what the list started from.
TEST_F(BatchRunTest, EveryRowStartsFromTheOptionsTheListStartedWith) {
  // SecondRow spoils row 2's option cells in a different way per case. Both ways stop the row from
  // applying anything, so what is in force afterwards is purely what InitiateBatchItem put back
  // before reading the cells.
  struct Case {
    const char* Label;
    std::function<void(BatchGrid&)> SecondRow;
  };
  const Case cases[] = {
      {"no option cells",
       [](BatchGrid& grid) {
         grid.SetCell(2, kColAttributes, "");
         grid.SetCell(2, kColDateMode, "");
       }},
      {"a mask that is no number", [](BatchGrid& grid) { grid.SetCell(2, kColAttributes, "abc"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    RunRows t;
    t.Tree.AddFolder("b");
    t.Row(1, t.Tree.Path("src"), t.Tree.Path("dst"));
    t.Active().SetCell(1, kColInclude, "*.txt");
    t.Active().SetCell(1, kColDeleteUnmatched, "-1");
    t.Active().SetCell(1, kColReplicate, "-1");
    t.FillActiveRow(2, t.Tree.Path("b"), t.Tree.Path("dst"));
    c.SecondRow(t.Active());
    t.ArmBatchRun();
    // A reference and not a copy, so the checks after the second call see the options as that call
    // left them.
    const engine::SyncOptions& options = t.Ctx().Options;
    ASSERT_EQ(InitiateBatchItem(t.Ctx(), t.Settings, 1), kBatchRowReady);
    // Row 1 must really have switched these on, or the expectations after row 2 would hold without
    // anything being put back.
    EXPECT_TRUE(options.DeleteUnmatched);
    EXPECT_TRUE(options.ReplicateFolders);
    EXPECT_EQ(options.IncludeString, "*.txt");
    ASSERT_EQ(InitiateBatchItem(t.Ctx(), t.Settings, 2), kBatchRowReady);
    // If row 1's options carried over, row 2 would delete unmatched files in a run that never
    // asked for it.
    EXPECT_FALSE(options.DeleteUnmatched);
    EXPECT_FALSE(options.ReplicateFolders);
    EXPECT_FALSE(options.ListUnMatchedFiles);
    // The start value *.* is back in place of row 1's *.txt, and the archive check is on as in a
    // new fixture.
    EXPECT_EQ(options.IncludeString, "*.*");
    EXPECT_TRUE(options.CheckArchive);
    EXPECT_TRUE(t.BoxTexts().empty());
  }
}

// A settings file loaded while a list is active: its values are what the list's rows start
// from, not the values of the row shown before the load, also when the list's file is gone.
TEST_F(BatchRunTest, ASettingsLoadWithAnActiveListIsWhatItsRowsStartFrom) {
  // With the file there, the load reads the list again; with it gone, the rows already in the grid
  // stay active. The outcome has to be the same.
  for (const bool fileGone : {false, true}) {
    SCOPED_TRACE(fileGone ? "the list's file is gone" : "the list's file is read again");
    RunRows t;
    // This row brings its own mask, include filter and deletion switch. The second one has just
    // its number, direction and folders, so its options show what the list's rows start from.
    BatchRow deleting{};
    deleting[kColRowNumber] = "1";
    deleting[kColSource] = t.Tree.Path("src");
    deleting[kColDirection] = ">";
    deleting[kColTarget] = t.Tree.Path("dst");
    deleting[kColAttributes] = "39";
    deleting[kColInclude] = "*.txt";
    deleting[kColDeleteUnmatched] = "-1";
    BatchRow bare{};
    bare[kColRowNumber] = "2";
    bare[kColSource] = t.Tree.Path("src");
    bare[kColDirection] = ">";
    bare[kColTarget] = t.Tree.Path("dst");
    t.WriteHomeFile("list.SNC",
                    "A list\r\n" + FormatBatchLine(deleting) + "\r\n" + FormatBatchLine(bare) + "\r\n");
    // Three filters keep the sources apart: *.txt comes from row 1, *.doc from this file and *.*
    // from the built-in defaults. Row 2 must end up with *.doc.
    t.WriteHomeFile("night.CFG", "[Misc Options]\nCompile Date=April 14, 1997\n[Batch File List]\n0=" +
                                     t.Home.Path("list.SNC") +
                                     "\n[Include Filter List]\n1=*.doc\n[File Options]\nDeleteUnmatched=0\n");
    RunBatchFile(t.Ctx(), t.Settings, BatchSender::PaneOpen, t.Home.Path("list.SNC"));
    // Making row 1 current before the load puts deletion and *.txt in force, which are the values
    // that must not be taken as the list's new starting point.
    ASSERT_EQ(InitiateBatchItem(t.Ctx(), t.Settings, 1), kBatchRowReady);
    ASSERT_TRUE(t.Ctx().Options.DeleteUnmatched);
    // Removed only after the list was read, so the grid still holds both rows when the settings
    // are loaded.
    if (fileGone) t.Home.Remove("list.SNC");
    ASSERT_TRUE(LoadSettingsCommand(t.Ctx(), t.Settings, t.Faults, t.Home.Path("night.CFG"), t.DefaultConfig()));
    EXPECT_EQ(t.Active().Selected, 1);
    EXPECT_TRUE(t.Ctx().Options.DeleteUnmatched) << "row 1 is current with its own cells";
    EXPECT_EQ(t.Ctx().Options.IncludeString, "*.txt");
    // Row 2 sets nothing itself, so it gets DeleteUnmatched=0 and *.doc from the loaded file.
    // Starting values kept from before the load would give *.* instead.
    ASSERT_EQ(InitiateBatchItem(t.Ctx(), t.Settings, 2), kBatchRowReady);
    EXPECT_FALSE(t.Ctx().Options.DeleteUnmatched);
    EXPECT_FALSE(t.Ctx().Options.ListUnMatchedFiles);
    EXPECT_EQ(t.Ctx().Options.IncludeString, "*.doc");
  }
}

}  // namespace
}  // namespace halvoren::settings
