// Which controls of the main window are enabled: one rule over the options, the run display's
// state and the run lock. The window applies the result as it stands and keeps no enabled state
// of its own, so the order in which options change never shows in the controls.
#pragma once

#include <array>
#include <cstddef>

#include "engine/sync_options.h"

namespace halvoren::engine {
class SyncContext;
}

namespace halvoren::settings {

struct SettingsState;

// The controls whose enabled state the rule decides, named as the window names them.
#define HALVOREN_ENABLED_CONTROLS(X) \
  /* The run commands and their counters. */ \
  X(SyncButton) X(PreReportButton) X(RunBatchList) X(TotFilesAdded) X(TotFilesUpdated) \
  /* File selection. */ \
  X(Label12) X(Label13) X(UseDatesFromTo) X(UseDatesNoDays) X(UseDatesAll) X(UseDateFrom) X(UseDateTo) X(TodayFrom) X(PastDaysCount) \
  X(CheckArchive) X(CheckReadOnly) X(CheckSystem) X(CheckHidden) X(IncludeString) X(ExcludeString) X(MaxFileSize) X(MinFileSize) \
  X(AddFilesOption) X(SyncOptAdd) X(UpdateFilesOption) X(SyncOptUpdate) \
  /* Sub-folders and unmatched items. */ \
  X(IncludeSubFolderOption) X(SyncOptIncludeSub) X(CreateSubFolder) \
  X(DeleteUnmatched) X(ReplicateFolders) X(SyncOptReplicate) \
  /* Compression. */ \
  X(SyncOptUseCompression) X(UseCompression) X(CompressExpand) X(CompressionSpeed) X(PasswordEncrypt) X(CompressedFileExt) \
  X(CompressedFileExtLabel) X(ChgPassWordButton) X(SavePassword) \
  /* Reporting. */ \
  X(MaxLogFileSize) X(PreReportFileName) X(UseLogFileCheck) X(ReportPreLogOverwrite) X(ViewPreLog) \
  X(LogFileName) X(ViewLog) X(ReportLogOverwrite) X(ReportIncludeOptions) \
  X(UseReportForm) X(ListUnMatchedFiles) X(DisplayReportFormButton) X(DisplayReportingForm1) \
  /* The active batch list and the work list. */ \
  X(OpenBatchForSync) X(ClearCurrentBatch) X(BatchSyncGrid) X(BatchFileLoadList) X(EditBatch) \
  X(UpdateButton) X(ClearDeltaButton) X(TargetDeltaGrid) \
  /* The building page's row commands. */ \
  X(UpdateBatchItem) X(DeleteBatchItem) \
  /* Menu commands the run lock closes. */ \
  X(SwapSourceandTarget1) X(SortFileLists1) X(LoadDefaultSettings1) X(SaveDefaultSettings1) \
  /* "Pro Options". */ \
  X(RunSyncSched) X(RunSyncEveryMin) X(MinLabel) X(ListBox1) X(QueLabel) X(CheckSum) X(SetAdminPW) X(DeleteUnMatchPriorToSync) \
  X(MonitorSourceDriveCheck) X(FolderWatch) X(IgnoreTargetSpace) X(AlwaysOverWrite) X(RASEntry) X(Memo1) \
  /* Dial-up. */ \
  X(UseRAS) X(DirectConnectButton) X(AccountNoCombo) X(RedialInterval) X(RedialAttempts) X(RedialIntervalLabel) \
  X(RedialAttemptsLabel) X(ConfigPhonBkButton) X(UserName) X(PassWord) X(PhoneNumber) X(CBNumber) X(Domain) X(DeviceName) \
  X(UserNameLabel) X(PassWordLabel) X(PhoneNumberLabel) X(CBNumberLabel) X(DomainLabel) X(DeviceNameLabel)

enum class ControlId : int {
#define HALVOREN_CONTROL_ID(name) name,
  HALVOREN_ENABLED_CONTROLS(HALVOREN_CONTROL_ID)
#undef HALVOREN_CONTROL_ID
  Count
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ControlId::Count);

// The object name of the control ("SyncButton", "SortFileLists1", ...).
[[nodiscard]] const char* ControlName(ControlId control);
// Menu commands are actions of the menus, not widgets.
[[nodiscard]] bool IsMenuCommand(ControlId control);

// Everything the rule reads.
struct EnablingInputs {
  engine::SyncOptions Options;
  // The run lock: an operation that must not be disturbed is under way.
  bool Locked = false;
  // "Use Log File".
  bool UseLogFile = true;
  // The first row of the active batch list names both folders.
  bool FirstBatchRowReady = false;
  // "&Edit" has a loaded list to edit; "&Update" and "&Delete" of the building page have a row.
  bool BatchEditable = false;
  bool BatchRowChanged = false;
  bool BatchRowDeletable = false;
  // Switching "Run Batch List" on handed the row options to the batch list.
  bool BatchListHoldsRowOptions = false;
  // An armed schedule keeps its minutes.
  bool ScheduleArmed = false;
  // "Use Dial-Up Service", and whether the manual settings are the connection it dials.
  bool UseDialUp = false;
  bool ManualDialUp = true;
  // The archive password is saved already.
  bool ArchivePasswordSaved = false;
  // The "Folder Selection" page is the main page shown: only there are the file lists to sort.
  bool FolderSelectionShown = true;
};

struct ControlStates {
  std::array<bool, kControlCount> Enabled{};

  [[nodiscard]] bool operator[](ControlId control) const { return Enabled[static_cast<std::size_t>(control)]; }
};

[[nodiscard]] ControlStates EnablingOf(const EnablingInputs& in);

// The inputs as the context and the settings hold them now.
[[nodiscard]] EnablingInputs EnablingInputsOf(const engine::SyncContext& context, const SettingsState& settings,
                                              bool locked, bool scheduleArmed);

}  // namespace halvoren::settings
