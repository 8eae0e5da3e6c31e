/*
 * Checks which controls are enabled for a given mix of options, lock, batch list and dial-up
 * state. The table test builds the inputs by hand and passes them straight to EnablingOf, so it
 * pins the rule alone. The fixture tests change the settings through SetOption, the batch handler
 * or direct writes and then read ControlsNow, so they also cover how the data reaches the rule.
 * Bare names such as SyncOptAdd are controls, brought in by the using enum declaration, while the
 * same spelling after Option:: or in.Options. is an option value.
 */
#include "settings/control_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/option_entries.h"
#include "settings/batch_grid.h"
#include "settings_fixture.h"

namespace halvoren::settings {
namespace {

using engine::Option;
using engine::SetOption;
using enum ControlId;

// One row of the table: a change to the default inputs and the control states that must follow
// from it.
struct Case {
  const char* Name;
  // Receives freshly constructed inputs, so it writes only what differs from the defaults. An
  // empty body, as in the first case, tests the defaults themselves.
  std::function<void(EnablingInputs&)> Setup;
  // A partial list: controls left out are not checked for that case, so a newly added control
  // stays untested until some case names it.
  std::vector<std::pair<ControlId, bool>> Expected;
};

// Sets both flags, because replication is tested here together with deletion of unmatched files.
// DeleteUnmatched alone has its own case, where the report form closes but CheckArchive stays
// enabled.
void Replicate(EnablingInputs& in) {
  in.Options.ReplicateFolders = true;
  in.Options.DeleteUnmatched = true;
}

// The hold counts only while RunBatchList is on, as a later case shows, so both are set.
// FirstBatchRowReady is there because the RunBatchList control is expected to be enabled only with
// a ready first row.
void HeldBatchList(EnablingInputs& in) {
  in.Options.RunBatchList = true;
  in.FirstBatchRowReady = true;
  in.BatchListHoldsRowOptions = true;
}

// The cases are independent of each other and mostly come in pairs: one shows a control enabled by
// some input, the next adds the lock or another option and shows which of the two wins.
TEST(EnablingRuleTest, Table) {
  const Case cases[] = {
      {"unlocked, as the window starts",
       [](EnablingInputs&) {},
       {{SyncButton, true}, {PreReportButton, true}, {RunBatchList, false}, {CheckArchive, true},
        {AddFilesOption, true}, {SyncOptAdd, true}, {UseDatesAll, true}, {UseDateFrom, false}, {PastDaysCount, false},
        {IncludeSubFolderOption, true}, {SyncOptIncludeSub, true}, {DeleteUnmatched, true}, {ReplicateFolders, true},
        {SyncOptReplicate, true}, {UseCompression, true}, {CompressExpand, false}, {ChgPassWordButton, false},
        {UseReportForm, true}, {ListUnMatchedFiles, true}, {DisplayReportingForm1, true}, {MaxLogFileSize, true},
        {LogFileName, true}, {BatchSyncGrid, true}, {SwapSourceandTarget1, true}, {SortFileLists1, true},
        {RunSyncSched, true},
        {RunSyncEveryMin, true}, {AlwaysOverWrite, true}, {DeleteUnMatchPriorToSync, true}, {UseRAS, true},
        {DirectConnectButton, false}, {UserName, false}, {EditBatch, false}, {UpdateBatchItem, false},
        {DeleteBatchItem, false}}},
      {"a list loaded for running, a changed row in the building grid",
       [](EnablingInputs& in) {
         // The three buttons are disabled by default, so this case has to raise their inputs
         // before it can see them enabled.
         in.BatchEditable = true;
         in.BatchRowChanged = true;
         in.BatchRowDeletable = true;
       },
       {{EditBatch, true}, {UpdateBatchItem, true}, {DeleteBatchItem, true}}},
      {"the same, locked",
       [](EnablingInputs& in) {
         // The inputs of the previous case are repeated on purpose. Without them the buttons would
         // be disabled anyway, and the case would say nothing about the lock.
         in.BatchEditable = true;
         in.BatchRowChanged = true;
         in.BatchRowDeletable = true;
         in.Locked = true;
       },
       {{EditBatch, false}, {UpdateBatchItem, false}, {DeleteBatchItem, false}}},
      {"locked",
       [](EnablingInputs& in) { in.Locked = true; },
       {{SyncButton, false}, {PreReportButton, false}, {RunBatchList, false}, {CheckArchive, false},
        {IncludeSubFolderOption, false}, {SyncOptIncludeSub, false}, {CreateSubFolder, false},
        {DeleteUnmatched, false}, {SyncOptReplicate, false}, {UseCompression, false}, {MaxLogFileSize, false},
        {UseLogFileCheck, false}, {UseReportForm, false}, {ListUnMatchedFiles, false}, {BatchSyncGrid, false},
        {UpdateButton, false}, {SwapSourceandTarget1, false}, {SortFileLists1, false}, {RunSyncSched, false},
        {RunSyncEveryMin, false}, {AlwaysOverWrite, false}, {RASEntry, false}, {UseRAS, false},
        // The counters and the report window stay as they are.
        {TotFilesAdded, true}, {TotFilesUpdated, true}, {DisplayReportFormButton, true},
        {DisplayReportingForm1, true}}},
      {"locked with compression on",
       [](EnablingInputs& in) {
         // Compression on enables these four controls when unlocked, so here only the lock can
         // account for their being disabled.
         in.Locked = true;
         in.Options.UseCompression = true;
       },
       {{CompressExpand, false}, {CompressionSpeed, false}, {ChgPassWordButton, false}, {SavePassword, false}}},
      {"add off",
       [](EnablingInputs& in) { in.Options.AddFilesOption = false; },
       {{SyncButton, true}, {PreReportButton, true}, {TotFilesAdded, false}, {TotFilesUpdated, true}}},
      {"add and update both off",
       [](EnablingInputs& in) {
         // One of the two options is enough to keep SyncButton enabled, as the case before shows
         // with add off. With both off it closes, but the option controls themselves stay enabled
         // so that the user can switch one on again.
         in.Options.AddFilesOption = false;
         in.Options.UpdateFilesOption = false;
       },
       {{SyncButton, false}, {PreReportButton, false}, {TotFilesAdded, false}, {TotFilesUpdated, false},
        {SyncOptAdd, true}, {UpdateFilesOption, true}}},
      {"add and update both off, locked",
       [](EnablingInputs& in) {
         // The lock alone leaves the two counters enabled, so their being disabled here comes from
         // the options and must survive the lock.
         in.Options.AddFilesOption = false;
         in.Options.UpdateFilesOption = false;
         in.Locked = true;
       },
       {{SyncButton, false}, {TotFilesAdded, false}, {TotFilesUpdated, false}}},
      {"a first batch row with both folders",
       [](EnablingInputs& in) { in.FirstBatchRowReady = true; },
       {{RunBatchList, true}}},
      {"a first batch row with both folders, locked",
       [](EnablingInputs& in) {
         // A ready first row enables RunBatchList in the case before, so this one shows that the
         // lock takes precedence.
         in.FirstBatchRowReady = true;
         in.Locked = true;
       },
       {{RunBatchList, false}}},
      {"ReplicateFolders checked",
       Replicate,
       {{CheckArchive, false}, {CheckHidden, false}, {IncludeString, false}, {ExcludeString, false},
        {MinFileSize, false}, {UseDatesAll, false}, {Label12, false}, {AddFilesOption, false}, {SyncOptUpdate, false},
        {IncludeSubFolderOption, true}, {SyncOptIncludeSub, true}, {CreateSubFolder, true}, {DeleteUnmatched, true},
        {ReplicateFolders, true}, {SyncOptReplicate, true}, {UseCompression, true}, {SyncOptUseCompression, true},
        {CompressExpand, false}, {UseReportForm, false}, {ListUnMatchedFiles, false},
        {DisplayReportFormButton, true}, {DisplayReportingForm1, false}, {SyncButton, true}}},
      {"ReplicateFolders checked, From-To dates chosen",
       [](EnablingInputs& in) {
         // The same date choice without replication enables UseDateFrom, UseDateTo and TodayFrom,
         // so replication must override the date choice and not merely close the control that
         // makes it.
         Replicate(in);
         in.Options.UseDatesAll = false;
         in.Options.UseDatesFromTo = true;
       },
       {{UseDateFrom, false}, {UseDateTo, false}, {TodayFrom, false}}},
      {"ReplicateFolders checked, compression on",
       [](EnablingInputs& in) {
         // Replication closes the file selection but not compression. CompressExpand is disabled
         // in the plain replication case and enabled here, the only difference being
         // UseCompression.
         Replicate(in);
         in.Options.UseCompression = true;
       },
       {{CompressExpand, true}, {CompressionSpeed, true}, {PasswordEncrypt, true}, {CompressedFileExt, true},
        {CompressedFileExtLabel, true}, {ChgPassWordButton, true}, {SavePassword, true}, {CheckArchive, false}}},
      {"ReplicateFolders checked, locked",
       [](EnablingInputs& in) {
         // Covers the controls that replication leaves open, such as IncludeSubFolderOption and
         // CompressExpand: the lock still has to close them.
         Replicate(in);
         in.Options.UseCompression = true;
         in.Locked = true;
       },
       {{IncludeSubFolderOption, false}, {CreateSubFolder, false}, {UseCompression, false},
        {CompressExpand, false}, {DeleteUnmatched, false}, {ReplicateFolders, false}, {CheckArchive, false}}},
      {"compression on",
       [](EnablingInputs& in) { in.Options.UseCompression = true; },
       {{UseCompression, true}, {CompressExpand, true}, {CompressionSpeed, true}, {PasswordEncrypt, true},
        {CompressedFileExt, true}, {CompressedFileExtLabel, true}, {ChgPassWordButton, true},
        {SavePassword, true}}},
      {"compression on, archive password saved",
       [](EnablingInputs& in) {
         // Compression must be on for this case to mean anything, since with it off both password
         // controls are disabled. A saved password then closes SavePassword only; changing it
         // stays possible.
         in.Options.UseCompression = true;
         in.ArchivePasswordSaved = true;
       },
       {{ChgPassWordButton, true}, {SavePassword, false}}},
      {"compression off",
       [](EnablingInputs& in) { in.Options.UseCompression = false; },
       {{UseCompression, true}, {SyncOptUseCompression, true}, {CompressExpand, false}, {CompressionSpeed, false},
        {PasswordEncrypt, false}, {CompressedFileExt, false}, {ChgPassWordButton, false}, {SavePassword, false}}},
      {"RunBatchList checked, holding the row options",
       [](EnablingInputs& in) {
         // Compression is on, which would normally enable CompressExpand and ChgPassWordButton.
         // The hold keeps them closed while UseCompression itself stays enabled.
         HeldBatchList(in);
         in.Options.UseCompression = true;
       },
       {{RunBatchList, true}, {SyncButton, true}, {CheckArchive, false}, {UseDatesAll, false},
        {AddFilesOption, false}, {DeleteUnmatched, false}, {ReplicateFolders, false}, {SyncOptReplicate, false},
        {IncludeSubFolderOption, true}, {SyncOptIncludeSub, true}, {CreateSubFolder, true}, {UseCompression, true},
        {SyncOptUseCompression, true}, {CompressExpand, false}, {ChgPassWordButton, false}}},
      {"RunBatchList checked, holding the row options, locked",
       [](EnablingInputs& in) {
         // Under a plain lock IncludeSubFolderOption is disabled; here it stays enabled, while its
         // counterpart SyncOptIncludeSub is still closed by the lock.
         HeldBatchList(in);
         in.Locked = true;
       },
       // The lock leaves the row options to the batch list.
       {{SyncButton, false}, {RunBatchList, false}, {SyncOptIncludeSub, false}, {IncludeSubFolderOption, true},
        {CreateSubFolder, true}, {UseCompression, true}, {CheckArchive, false}, {DeleteUnmatched, false},
        {BatchSyncGrid, false}, {EditBatch, false}}},
      {"RunBatchList checked, not holding the row options, locked",
       [](EnablingInputs& in) {
         // RunBatchList by itself takes the row options out of the reach of the lock:
         // DeleteUnmatched and CheckArchive are disabled under a plain lock but enabled here. It
         // is the hold, unset in this case, that would close them.
         in.Options.RunBatchList = true;
         in.Locked = true;
       },
       {{SyncButton, false}, {DeleteUnmatched, true}, {ReplicateFolders, true}, {SyncOptReplicate, true},
        {CheckArchive, true}, {IncludeString, true}, {SyncOptIncludeSub, false}}},
      {"RunBatchList and ReplicateFolders checked, not holding the row options",
       [](EnablingInputs& in) {
         // Without the hold the ordinary replication rule applies: CheckArchive closes because of
         // replication, and CompressExpand opens with compression, unlike in the held case.
         in.Options.RunBatchList = true;
         Replicate(in);
         in.Options.UseCompression = true;
       },
       {{CheckArchive, false}, {DeleteUnmatched, true}, {ReplicateFolders, true}, {SyncOptReplicate, true},
        {IncludeSubFolderOption, true}, {UseCompression, true}, {CompressExpand, true}, {UseReportForm, false}}},
      {"held row options without RunBatchList count for nothing",
       [](EnablingInputs& in) { in.BatchListHoldsRowOptions = true; },
       {{CheckArchive, true}, {DeleteUnmatched, true}, {SyncOptReplicate, true}}},
      {"From-To dates chosen",
       [](EnablingInputs& in) {
         // The choice is moved, not added: the all-dates option is cleared as the From-To option
         // is set. PastDaysCount belongs to the other choice and stays disabled.
         in.Options.UseDatesAll = false;
         in.Options.UseDatesFromTo = true;
       },
       {{UseDateFrom, true}, {UseDateTo, true}, {TodayFrom, true}, {PastDaysCount, false}}},
      {"Today and Past chosen",
       [](EnablingInputs& in) {
         in.Options.UseDatesAll = false;
         in.Options.UseDatesNoDays = true;
       },
       {{UseDateFrom, false}, {TodayFrom, false}, {PastDaysCount, true}, {Label13, true}}},
      {"DeleteUnmatched checked",
       [](EnablingInputs& in) { in.Options.DeleteUnmatched = true; },
       {{UseReportForm, false}, {ListUnMatchedFiles, false}, {DisplayReportingForm1, false},
        {DisplayReportFormButton, true}, {CheckArchive, true}, {ReplicateFolders, true}}},
      {"report form off",
       [](EnablingInputs& in) { in.Options.UseReportForm = false; },
       {{UseReportForm, true}, {ListUnMatchedFiles, false}, {DisplayReportingForm1, false},
        {DisplayReportFormButton, false}}},
      {"log file off",
       [](EnablingInputs& in) { in.UseLogFile = false; },
       {{UseLogFileCheck, true}, {PreReportFileName, true}, {ViewPreLog, true}, {LogFileName, false},
        {ViewLog, false}, {ReportLogOverwrite, false}, {ReportIncludeOptions, false}}},
      {"dial-up on, manual settings",
       [](EnablingInputs& in) { in.UseDialUp = true; },
       {{UseRAS, true}, {DirectConnectButton, true}, {AccountNoCombo, true}, {RedialAttempts, true},
        {RedialIntervalLabel, true}, {ConfigPhonBkButton, false}, {UserName, true}, {PassWord, true},
        {DeviceNameLabel, true}}},
      {"dial-up on, a phone-book entry",
       [](EnablingInputs& in) {
         // The previous case leaves ManualDialUp at its default and finds the manual fields
         // enabled. Clearing it swaps the two groups: UserName closes and ConfigPhonBkButton
         // opens, while DirectConnectButton depends on the dial-up switch alone.
         in.UseDialUp = true;
         in.ManualDialUp = false;
       },
       {{DirectConnectButton, true}, {ConfigPhonBkButton, true}, {UserName, false}, {PhoneNumberLabel, false}}},
      {"dial-up on, locked",
       [](EnablingInputs& in) {
         // The lock closes the switch as well as the fields that the switch had opened.
         in.UseDialUp = true;
         in.Locked = true;
       },
       {{UseRAS, false}, {DirectConnectButton, false}, {RedialInterval, false}, {UserName, false},
        {ConfigPhonBkButton, false}}},
      {"dial-up off",
       [](EnablingInputs& in) { in.UseDialUp = false; },
       {{UseRAS, true}, {DirectConnectButton, false}, {AccountNoCombo, false}, {UserName, false},
        {DomainLabel, false}}},
      {"another main page shown",
       [](EnablingInputs& in) { in.FolderSelectionShown = false; },
       {{SortFileLists1, false}, {SwapSourceandTarget1, true}, {SyncButton, true}}},
      {"schedule armed",
       [](EnablingInputs& in) { in.ScheduleArmed = true; },
       {{RunSyncSched, true}, {RunSyncEveryMin, false}, {MinLabel, true}, {ListBox1, true}, {FolderWatch, true}}},
      {"pro options, locked",
       [](EnablingInputs& in) { in.Locked = true; },
       {{RunSyncSched, false}, {MinLabel, false}, {ListBox1, false}, {QueLabel, false}, {CheckSum, false},
        {SetAdminPW, false}, {DeleteUnMatchPriorToSync, false}, {MonitorSourceDriveCheck, false},
        {FolderWatch, false}, {IgnoreTargetSpace, false}, {AlwaysOverWrite, false}, {Memo1, false}}},
  };
  for (const Case& c : cases) {
    // Adds the case name to any failure message, since all cases fail at the same source line.
    SCOPED_TRACE(c.Name);
    // Constructed inside the loop so that no case sees the changes of an earlier one.
    EnablingInputs in;
    c.Setup(in);
    const ControlStates states = EnablingOf(in);
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong control, each by
    // its name.
    for (const auto& [control, enabled] : c.Expected) EXPECT_EQ(states[control], enabled) << ControlName(control);
  }
}

TEST(EnablingRuleTest, MenuCommandsAreTheLockedMenuItems) {
  for (ControlId control : {SwapSourceandTarget1, SortFileLists1, LoadDefaultSettings1, SaveDefaultSettings1,
                            DisplayReportingForm1}) {
    EXPECT_TRUE(IsMenuCommand(control)) << ControlName(control);
  }
  EXPECT_FALSE(IsMenuCommand(SyncButton));
  // Compares the characters, not the pointers, which could differ for equal text.
  EXPECT_STREQ(ControlName(SortFileLists1), "SortFileLists1");
  EXPECT_STREQ(ControlName(DeviceNameLabel), "DeviceNameLabel");
}

// The rule over the data as the option entries and the batch handler leave it.
struct EnablingDataTest : ::testing::Test, testing::SettingsFixture {};

TEST_F(EnablingDataTest, AddAndUpdateBothOffDisableTheSyncCommand) {
  // The SyncOptAdd entry is expected to have the same effect as AddFilesOption off has in the
  // table: TotFilesAdded closes and SyncButton stays enabled while update is still on.
  SetOption(Ctx(), Option::SyncOptAdd, false);
  EXPECT_TRUE(ControlsNow()[SyncButton]);
  EXPECT_FALSE(ControlsNow()[TotFilesAdded]);
  SetOption(Ctx(), Option::UpdateFilesOption, false);
  EXPECT_FALSE(ControlsNow()[SyncButton]);
  EXPECT_FALSE(ControlsNow()[PreReportButton]);
  SetOption(Ctx(), Option::UpdateFilesOption, true);
  EXPECT_TRUE(ControlsNow()[SyncButton]);
  EXPECT_TRUE(ControlsNow()[TotFilesUpdated]);
}

TEST_F(EnablingDataTest, ReplicationClosesTheSelectionAndItsSwitchOffOpensIt) {
  SetOption(Ctx(), Option::ReplicateFolders, true);
  EXPECT_FALSE(ControlsNow()[CheckArchive]);
  EXPECT_FALSE(ControlsNow()[ListUnMatchedFiles]);
  EXPECT_TRUE(ControlsNow()[UseCompression]);

  SetOption(Ctx(), Option::DeleteUnMatchPriorToSync, true);
  // ReplicateFolders is not touched again: clearing DeleteUnmatched must be enough to reopen the
  // selection and, with it, the report form controls.
  SetOption(Ctx(), Option::DeleteUnmatched, false);
  EXPECT_TRUE(ControlsNow()[CheckArchive]);
  EXPECT_TRUE(ControlsNow()[UseReportForm]);
  EXPECT_TRUE(ControlsNow()[ListUnMatchedFiles]);
}

TEST_F(EnablingDataTest, ReplicateNoticeCancelLeavesTheSelectionOpen) {
  // Queued before the option is set, so that the answer is already waiting when the notice asks
  // for it.
  Host.ReplicateAnswers.push_back({engine::kMrCancel, -1});
  SetOption(Ctx(), Option::SyncOptReplicate, true);
  EXPECT_TRUE(ControlsNow()[CheckArchive]);
  EXPECT_TRUE(ControlsNow()[DeleteUnmatched]);
}

// A batch list switched on keeps the row options to itself however its rows set replication,
// until it is switched off.
TEST_F(EnablingDataTest, TheBatchListHoldsTheRowOptionsUntilItIsSwitchedOff) {
  FillActiveRow(1, Tree.Path("src"), Tree.Path("dst"));
  FillActiveRow(2, Tree.Path("src"), Tree.Path("dst"));
  // The rows use the same folders and differ only in these cells: row 1 switches replication on
  // with "-1" and row 2 switches it off with "0".
  Settings.Batch.Active.SetCell(1, kColReplicate, "-1");
  Settings.Batch.Active.SetCell(1, kColDeleteUnmatched, "-1");
  Settings.Batch.Active.SetCell(2, kColReplicate, "0");
  Settings.Batch.Active.SetCell(2, kColDeleteUnmatched, "0");
  Settings.Batch.RunBatchListEnabled = true;
  SetRunBatchList(Ctx(), Settings, true);
  // No row has been selected yet, so ReplicateFolders being on shows that switching the list on
  // has already applied row 1.
  ASSERT_TRUE(Ctx().Options.ReplicateFolders);
  // This order starts by leaving row 1 and so takes replication from on to off, back on, and off
  // again.
  for (int row : {2, 1, 2}) {
    SelectActiveRow(Ctx(), Settings, row, true);
    SCOPED_TRACE(row);
    // Makes sure the row really reached the options. Otherwise the checks below could pass without
    // replication ever having changed.
    ASSERT_EQ(Ctx().Options.ReplicateFolders, row == 1);
    for (bool locked : {false, true}) {
      const ControlStates controls = ControlsNow(locked);
      EXPECT_FALSE(controls[CheckArchive]);
      EXPECT_FALSE(controls[DeleteUnmatched]);
      EXPECT_FALSE(controls[SyncOptReplicate]);
      EXPECT_TRUE(controls[IncludeSubFolderOption]);
    }
  }
  // Row 2 was selected last and has replication off, so up to this point it was the hold, not
  // replication, that kept CheckArchive closed.
  SetRunBatchList(Ctx(), Settings, false);
  EXPECT_TRUE(ControlsNow()[DeleteUnmatched]);
  EXPECT_TRUE(ControlsNow()[CheckArchive]);
}

TEST_F(EnablingDataTest, DialUpFollowsItsSwitchAndEntry) {
  Settings.UseRAS = true;
  EXPECT_TRUE(ControlsNow()[UserName]);
  EXPECT_FALSE(ControlsNow()[ConfigPhonBkButton]);
  // An entry the phone book does not know dials the manual settings.
  Settings.DialUpEntryName.clear();
  EXPECT_TRUE(ControlsNow()[UserName]);
  // This name counts as a known entry, so the manual fields close and the phone-book button opens.
  Settings.DialUpEntryName = "Office";
  EXPECT_FALSE(ControlsNow()[UserName]);
  EXPECT_TRUE(ControlsNow()[ConfigPhonBkButton]);
  // The entry name stays in place, so only the switch can close the phone-book button here.
  Settings.UseRAS = false;
  EXPECT_FALSE(ControlsNow()[ConfigPhonBkButton]);
}

}  // namespace
}  // namespace halvoren::settings
