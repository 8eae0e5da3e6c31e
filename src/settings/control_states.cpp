/*
 * Works out, for a fixed list of window controls, which are enabled. EnablingInputsOf gathers the
 * run options, batch flags and dial-up state into one plain struct, and EnablingOf turns that
 * struct into a table of booleans indexed by ControlId. The rule reads nothing but its input and
 * keeps nothing between calls, so equal inputs give equal tables. ControlName and IsMenuCommand
 * let a caller carry an entry of the table over to the widget or menu action of that name.
 */
#include "settings/control_states.h"

#include <initializer_list>

#include "engine/context.h"
#include "settings/settings_state.h"

namespace halvoren::settings {

namespace {

// Expanded from the same list as ControlId, so a name's position here equals its enumerator's
// value. A control added to or moved in that list changes both together.
constexpr const char* kNames[] = {
#define HALVOREN_CONTROL_NAME(name) #name,
    HALVOREN_ENABLED_CONTROLS(HALVOREN_CONTROL_NAME)
#undef HALVOREN_CONTROL_NAME
};
static_assert(sizeof kNames / sizeof kNames[0] == kControlCount);

constexpr const char* kManualDialUp = "Use manual settings";

// Collects the states while the rule runs. Entries start out false, so a control added to the list
// but never passed to Set stays disabled. A second Set for the same control replaces the first.
class Builder {
 public:
  void Set(ControlId control, bool enabled) { states_.Enabled[static_cast<std::size_t>(control)] = enabled; }
  void Set(std::initializer_list<ControlId> controls, bool enabled) {
    for (ControlId control : controls) Set(control, enabled);
  }
  [[nodiscard]] ControlStates Result() const { return states_; }

 private:
  ControlStates states_;
};

}  // namespace

const char* ControlName(ControlId control) {
  const auto index = static_cast<std::size_t>(control);
  // Count and values outside the list give an empty string instead of reading past the table; a
  // negative value becomes a huge index in the cast and fails the same test.
  return index < kControlCount ? kNames[index] : "";
}

bool IsMenuCommand(ControlId control) {
  switch (control) {
    case ControlId::SwapSourceandTarget1:
    case ControlId::SortFileLists1:
    case ControlId::LoadDefaultSettings1:
    case ControlId::SaveDefaultSettings1:
    case ControlId::DisplayReportingForm1: return true;
    default: return false;
  }
}

// Computes a few shared conditions first (open, deletion, selection, compressionDetails, dialUp)
// and then derives each group of controls from them. A new control needs a line here as well as
// its entry in the list.
ControlStates EnablingOf(const EnablingInputs& in) {
  using enum ControlId;
  const engine::SyncOptions& options = in.Options;
  const bool open = !in.Locked;
  Builder b;

  // A command that would transfer nothing stays off, lock or no lock.
  const bool anyTransfer = options.AddFilesOption || options.UpdateFilesOption;
  b.Set({SyncButton, PreReportButton}, open && anyTransfer);
  b.Set(RunBatchList, open && in.FirstBatchRowReady);
  // The two counters follow their own option and ignore the lock, so they keep their state during
  // a run.
  b.Set(TotFilesAdded, options.AddFilesOption);
  b.Set(TotFilesUpdated, options.UpdateFilesOption);

  // The options a batch row sets. The lock leaves them to a checked batch list, which may still
  // hold them from the moment it was switched on; replication takes every source file, so the
  // file selection has nothing to say then. The sub-folder and compression switches still
  // apply to a replica.
  const bool rowOptionsLocked = in.Locked && !options.RunBatchList;
  // With the lock on and a batch list running, rowOptionsLocked is false and held alone decides:
  // if the batch list holds the row options, deletion and selection are off, otherwise they stay
  // open. With neither the lock nor a batch list, both are false and the options are open.
  const bool held = options.RunBatchList && in.BatchListHoldsRowOptions;
  const bool deletion = !rowOptionsLocked && !held;
  const bool selection = deletion && !options.ReplicateFolders;
  b.Set({DeleteUnmatched, ReplicateFolders, SyncOptReplicate}, deletion);
  b.Set({Label12, Label13, UseDatesFromTo, UseDatesNoDays, UseDatesAll, CheckArchive, CheckReadOnly, CheckSystem,
         CheckHidden, IncludeString, ExcludeString, MaxFileSize, MinFileSize, AddFilesOption, SyncOptAdd,
         UpdateFilesOption, SyncOptUpdate},
        selection);
  // The date fields need their own choice on top of selection: with UseDatesNoDays chosen and
  // UseDatesFromTo off, PastDaysCount opens and the two dates stay closed.
  b.Set({UseDateFrom, UseDateTo, TodayFrom}, selection && options.UseDatesFromTo);
  b.Set(PastDaysCount, selection && options.UseDatesNoDays);
  // Tests only rowOptionsLocked, not held, so these switches remain open even while the batch list
  // holds the other row options.
  b.Set({IncludeSubFolderOption, CreateSubFolder, SyncOptUseCompression, UseCompression}, !rowOptionsLocked);
  b.Set(SyncOptIncludeSub, open);
  const bool compressionDetails = !rowOptionsLocked && !held && options.UseCompression;
  b.Set({CompressExpand, CompressionSpeed, PasswordEncrypt, CompressedFileExt, CompressedFileExtLabel,
         ChgPassWordButton},
        compressionDetails);
  b.Set(SavePassword, compressionDetails && !in.ArchivePasswordSaved);

  // Reporting. Deleting unmatched items works from the UnMatched list, so its switches stay on
  // and locked; the report window stays reachable.
  b.Set({MaxLogFileSize, PreReportFileName, UseLogFileCheck, ReportPreLogOverwrite, ViewPreLog}, open);
  b.Set({LogFileName, ViewLog, ReportLogOverwrite, ReportIncludeOptions}, open && in.UseLogFile);
  b.Set(UseReportForm, open && !options.DeleteUnmatched);
  b.Set(ListUnMatchedFiles, open && !options.DeleteUnmatched && options.UseReportForm);
  // These two do not read the lock. With DeleteUnmatched on, the button is enabled whatever
  // UseReportForm says, while the menu command is disabled.
  b.Set(DisplayReportFormButton, options.DeleteUnmatched || options.UseReportForm);
  b.Set(DisplayReportingForm1, !options.DeleteUnmatched && options.UseReportForm);

  b.Set(EditBatch, open && in.BatchEditable);
  b.Set(UpdateBatchItem, open && in.BatchRowChanged);
  b.Set(DeleteBatchItem, open && in.BatchRowDeletable);
  b.Set({OpenBatchForSync, ClearCurrentBatch, BatchSyncGrid, BatchFileLoadList, UpdateButton,
         ClearDeltaButton, TargetDeltaGrid, SwapSourceandTarget1, LoadDefaultSettings1, SaveDefaultSettings1},
        open);
  b.Set(SortFileLists1, open && in.FolderSelectionShown);

  b.Set({RunSyncSched, MinLabel, ListBox1, QueLabel, CheckSum, SetAdminPW, DeleteUnMatchPriorToSync,
         MonitorSourceDriveCheck, FolderWatch, IgnoreTargetSpace, AlwaysOverWrite, RASEntry, Memo1, UseRAS},
        open);
  b.Set(RunSyncEveryMin, open && !in.ScheduleArmed);

  const bool dialUp = open && in.UseDialUp;
  b.Set({DirectConnectButton, AccountNoCombo, RedialInterval, RedialAttempts, RedialIntervalLabel,
         RedialAttemptsLabel},
        dialUp);
  // The phone-book button and the manual fields exclude each other: with dial-up open,
  // ManualDialUp enables exactly one of the two groups, and without dial-up both are off.
  b.Set(ConfigPhonBkButton, dialUp && !in.ManualDialUp);
  b.Set({UserName, PassWord, PhoneNumber, CBNumber, Domain, DeviceName, UserNameLabel, PassWordLabel,
         PhoneNumberLabel, CBNumberLabel, DomainLabel, DeviceNameLabel},
        dialUp && in.ManualDialUp);
  return b.Result();
}

// Takes a snapshot, so it must be called again after an option, batch flag or dial-up setting
// changes. The lock and the armed schedule come from the caller and are copied through as given.
EnablingInputs EnablingInputsOf(const engine::SyncContext& context, const SettingsState& settings, bool locked,
                                bool scheduleArmed) {
  EnablingInputs in;
  in.Options = context.Options;
  in.Locked = locked;
  in.UseLogFile = context.LogOptions.UseLogFileCheck;
  in.FirstBatchRowReady = settings.Batch.Active.IsBatchItem(1);
  in.BatchEditable = settings.Batch.EditEnabled;
  in.BatchRowChanged = settings.Batch.UpdateEnabled;
  in.BatchRowDeletable = settings.Batch.DeleteEnabled;
  in.BatchListHoldsRowOptions = settings.Batch.Display.BatchListHoldsRowOptions;
  in.ScheduleArmed = scheduleArmed;
  // A dial in progress holds them closed (EnableDialUpControls).
  in.UseDialUp = settings.UseRAS && !settings.DialUpControlsHeld;
  // No phone-book entry names a connection of its own: an unknown entry dials the manual settings.
  in.ManualDialUp = settings.DialUpEntryName.empty() || settings.DialUpEntryName == kManualDialUp;
  // Turned round on purpose: the settings record whether saving is still possible, the rule asks
  // whether it has been done.
  in.ArchivePasswordSaved = !settings.SavePasswordEnabled;
  in.FolderSelectionShown = settings.ShowTopMenu == 0;
  return in;
}

}  // namespace halvoren::settings
