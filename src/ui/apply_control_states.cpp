// The window's side of the enabling rule: it shows what the rule says and nothing else.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QWidget>

#include "automation/automation_context.h"
#include "engine/context.h"
#include "settings/control_states.h"
#include "settings/settings_state.h"
#include "ui/main_sync_form.h"
#include "ui/widgets.h"
#include "ui/batch/batch_grid_model.h"
#include "ui/batch_lists_page.h"
#include "ui/panels/folder_panels.h"
#include "ui/compression_pane.h"
#include "ui/dialup_commands.h"
#include "ui/dialup_pane.h"
#include "ui/file_options_pane.h"
#include "ui/pro_options_pane.h"
#include "ui/reporting_pane.h"
#include "ui/run_batch_pane.h"
#include "ui/synchronize_page.h"
#include "ui/target_delta_pane.h"

namespace halvoren::ui {

namespace {

using settings::ControlId;

// Works out the whole set of states afresh from the current data at each call and keeps nothing.
// ControlEnabled and ApplyControlStates both go through here, so a query and the displayed window
// follow the same rule for the same inputs.
settings::ControlStates StatesOf(const engine::SyncContext& context, const settings::SettingsState& settings,
                                 bool locked, const automation::AutomationContext* automation) {
  // The schedule counts as armed while its interval field is switched off, hence the negation:
  // RunSyncEveryMinEnabled == false gives true. Without an automation context the schedule counts
  // as not armed, and the null test must come first because the second operand reads through the
  // pointer.
  const bool scheduleArmed = automation != nullptr && !automation->Schedule.RunSyncEveryMinEnabled;
  return settings::EnablingOf(settings::EnablingInputsOf(context, settings, locked, scheduleArmed));
}

}  // namespace

// Ties each control identifier to the widget that shows it, as a plain QWidget so that buttons,
// fields, labels and grids can all be enabled through one call. The pane named in a case must
// already exist, because its pointer is followed without a test. A new control that is not a menu
// command needs a case here.
QWidget* WidgetOf(const TWindowPanes& panes, ControlId control) {
  switch (control) {
    case ControlId::SyncButton: return panes.Synchronize->SyncButton;
    case ControlId::PreReportButton: return panes.Reporting->PreReportButton;
    // This switch belongs to the "Synchronize" page, although the grid and the file commands of
    // the list it runs are looked up in the RunBatch pane further down.
    case ControlId::RunBatchList: return panes.Synchronize->RunBatchList;
    case ControlId::TotFilesAdded: return panes.Synchronize->TotFilesAdded;
    case ControlId::TotFilesUpdated: return panes.Synchronize->TotFilesUpdated;
    case ControlId::Label12: return panes.FileOptions->Label12;
    case ControlId::Label13: return panes.FileOptions->Label13;
    case ControlId::UseDatesFromTo: return panes.FileOptions->UseDatesFromTo;
    case ControlId::UseDatesNoDays: return panes.FileOptions->UseDatesNoDays;
    case ControlId::UseDatesAll: return panes.FileOptions->UseDatesAll;
    case ControlId::UseDateFrom: return panes.FileOptions->UseDateFrom;
    case ControlId::UseDateTo: return panes.FileOptions->UseDateTo;
    case ControlId::TodayFrom: return panes.FileOptions->TodayFrom;
    case ControlId::PastDaysCount: return panes.FileOptions->PastDaysCount;
    case ControlId::CheckArchive: return panes.FileOptions->CheckArchive;
    case ControlId::CheckReadOnly: return panes.FileOptions->CheckReadOnly;
    case ControlId::CheckSystem: return panes.FileOptions->CheckSystem;
    case ControlId::CheckHidden: return panes.FileOptions->CheckHidden;
    case ControlId::IncludeString: return panes.FileOptions->IncludeString;
    case ControlId::ExcludeString: return panes.FileOptions->ExcludeString;
    case ControlId::MaxFileSize: return panes.FileOptions->MaxFileSize;
    case ControlId::MinFileSize: return panes.FileOptions->MinFileSize;
    // Some options appear twice, once in an option pane and once on the "Synchronize" page. Each
    // copy has its own identifier and its own state, so AddFilesOption and SyncOptAdd are two
    // entries and both need a case for the two places to be updated.
    case ControlId::AddFilesOption: return panes.FileOptions->AddFilesOption;
    case ControlId::SyncOptAdd: return panes.Synchronize->SyncOptAdd;
    case ControlId::UpdateFilesOption: return panes.FileOptions->UpdateFilesOption;
    case ControlId::SyncOptUpdate: return panes.Synchronize->SyncOptUpdate;
    case ControlId::IncludeSubFolderOption: return panes.FileOptions->IncludeSubFolderOption;
    case ControlId::SyncOptIncludeSub: return panes.Synchronize->SyncOptIncludeSub;
    case ControlId::CreateSubFolder: return panes.FileOptions->CreateSubFolder;
    case ControlId::DeleteUnmatched: return panes.FileOptions->DeleteUnmatched;
    case ControlId::ReplicateFolders: return panes.FileOptions->ReplicateFolders;
    case ControlId::SyncOptReplicate: return panes.Synchronize->SyncOptReplicate;
    // The compression switch is another such pair: this copy is on the "Synchronize" page and the
    // next one in the Compression pane.
    case ControlId::SyncOptUseCompression: return panes.Synchronize->SyncOptUseCompression;
    case ControlId::UseCompression: return panes.Compression->UseCompression;
    case ControlId::CompressExpand: return panes.Compression->CompressExpand;
    case ControlId::CompressionSpeed: return panes.Compression->CompressionSpeed;
    case ControlId::PasswordEncrypt: return panes.Compression->PasswordEncrypt;
    case ControlId::CompressedFileExt: return panes.Compression->CompressedFileExt;
    case ControlId::CompressedFileExtLabel: return panes.Compression->CompressedFileExtLabel;
    case ControlId::ChgPassWordButton: return panes.Compression->ChgPassWordButton;
    case ControlId::SavePassword: return panes.Compression->SavePassword;
    case ControlId::MaxLogFileSize: return panes.Reporting->MaxLogFileSize;
    case ControlId::PreReportFileName: return panes.Reporting->PreReportFileName;
    case ControlId::UseLogFileCheck: return panes.Reporting->UseLogFileCheck;
    case ControlId::ReportPreLogOverwrite: return panes.Reporting->ReportPreLogOverwrite;
    case ControlId::ViewPreLog: return panes.Reporting->ViewPreLog;
    case ControlId::LogFileName: return panes.Reporting->LogFileName;
    case ControlId::ViewLog: return panes.Reporting->ViewLog;
    case ControlId::ReportLogOverwrite: return panes.Reporting->ReportLogOverwrite;
    case ControlId::ReportIncludeOptions: return panes.Reporting->ReportIncludeOptions;
    case ControlId::UseReportForm: return panes.Reporting->UseReportForm;
    case ControlId::ListUnMatchedFiles: return panes.Reporting->ListUnMatchedFiles;
    case ControlId::DisplayReportFormButton: return panes.Reporting->DisplayReportFormButton;
    case ControlId::OpenBatchForSync: return panes.RunBatch->OpenBatchForSync;
    case ControlId::ClearCurrentBatch: return panes.RunBatch->ClearCurrentBatch;
    case ControlId::BatchSyncGrid: return panes.RunBatch->BatchSyncGrid;
    case ControlId::BatchFileLoadList: return panes.RunBatch->BatchFileLoadList;
    case ControlId::EditBatch: return panes.RunBatch->EditBatch;
    // These two act on the list being built and come from the BatchLists page, not from the
    // RunBatch pane used by the cases above.
    case ControlId::UpdateBatchItem: return panes.BatchLists->UpdateBatchItem;
    case ControlId::DeleteBatchItem: return panes.BatchLists->DeleteBatchItem;
    case ControlId::UpdateButton: return panes.TargetDelta->UpdateButton;
    case ControlId::ClearDeltaButton: return panes.TargetDelta->ClearDeltaButton;
    case ControlId::TargetDeltaGrid: return panes.TargetDelta->TargetDeltaGrid;
    case ControlId::RunSyncSched: return panes.ProOptions->RunSyncSched;
    case ControlId::RunSyncEveryMin: return panes.ProOptions->RunSyncEveryMin;
    case ControlId::MinLabel: return panes.ProOptions->MinLabel;
    case ControlId::ListBox1: return panes.ProOptions->ListBox1;
    case ControlId::QueLabel: return panes.ProOptions->QueLabel;
    case ControlId::CheckSum: return panes.ProOptions->CheckSum;
    case ControlId::SetAdminPW: return panes.ProOptions->SetAdminPW;
    // Not the same switch as DeleteUnmatched, which is in the FileOptions pane; the two
    // identifiers lead to different widgets.
    case ControlId::DeleteUnMatchPriorToSync: return panes.ProOptions->DeleteUnMatchPriorToSync;
    case ControlId::MonitorSourceDriveCheck: return panes.ProOptions->MonitorSourceDriveCheck;
    case ControlId::FolderWatch: return panes.ProOptions->FolderWatch;
    case ControlId::IgnoreTargetSpace: return panes.ProOptions->IgnoreTargetSpace;
    case ControlId::AlwaysOverWrite: return panes.ProOptions->AlwaysOverWrite;
    case ControlId::RASEntry: return panes.DialUp->RASEntry;
    case ControlId::Memo1: return panes.DialUp->Memo1;
    case ControlId::UseRAS: return panes.DialUp->UseRAS;
    case ControlId::DirectConnectButton: return panes.DialUp->DirectConnectButton;
    case ControlId::AccountNoCombo: return panes.DialUp->AccountNoCombo;
    case ControlId::RedialInterval: return panes.DialUp->RedialInterval;
    case ControlId::RedialAttempts: return panes.DialUp->RedialAttempts;
    case ControlId::RedialIntervalLabel: return panes.DialUp->RedialIntervalLabel;
    case ControlId::RedialAttemptsLabel: return panes.DialUp->RedialAttemptsLabel;
    case ControlId::ConfigPhonBkButton: return panes.DialUp->ConfigPhonBkButton;
    case ControlId::UserName: return panes.DialUp->UserName;
    case ControlId::PassWord: return panes.DialUp->PassWord;
    case ControlId::PhoneNumber: return panes.DialUp->PhoneNumber;
    case ControlId::CBNumber: return panes.DialUp->CBNumber;
    case ControlId::Domain: return panes.DialUp->Domain;
    case ControlId::DeviceName: return panes.DialUp->DeviceName;
    // Captions are controls of their own in the rule. Enabling UserName does not touch
    // UserNameLabel through this table; the label takes the state stored under its own identifier.
    case ControlId::UserNameLabel: return panes.DialUp->UserNameLabel;
    case ControlId::PassWordLabel: return panes.DialUp->PassWordLabel;
    case ControlId::PhoneNumberLabel: return panes.DialUp->PhoneNumberLabel;
    case ControlId::CBNumberLabel: return panes.DialUp->CBNumberLabel;
    case ControlId::DomainLabel: return panes.DialUp->DomainLabel;
    case ControlId::DeviceNameLabel: return panes.DialUp->DeviceNameLabel;
    // Menu commands end up here, as they are reached by name through MenuItem and not as widgets.
    // ApplyControlStates sorts them out before it asks for a widget, so it must not pass on an
    // identifier that gives null.
    default: return nullptr;
  }
}

// Answers from the rule and the current data, not from the widget, so the result is up to date
// even when the window has not been refreshed since the last change. Each call evaluates the rule
// for all controls; code that needs many answers should take one set of states, as
// ApplyControlStates does.
bool TMainSyncForm::ControlEnabled(settings::ControlId control) const {
  return StatesOf(context_, settings_, locked_, automation_)[control];
}

// Brings the window in line with the rule and has to be called again after a change to the
// context, the settings, the lock or the automation state, since nothing here watches them. The
// folder panels and the dial-up commands may still be absent and are then skipped; the panes must
// be in place.
void TMainSyncForm::ApplyControlStates() {
  // The folder panels take the lock directly, as they have no part in the table of states applied
  // below.
  if (folderPanels_ != nullptr) folderPanels_->ApplyLock(locked_);
  // One set of states serves the whole loop, so all controls are set from the same moment's data
  // and the rule is evaluated once, not once per control.
  const settings::ControlStates states = StatesOf(context_, settings_, locked_, automation_);
  // The index is cast straight to an identifier, so the identifiers have to run from 0 to
  // kControlCount - 1 without gaps.
  for (std::size_t index = 0; index < settings::kControlCount; ++index) {
    const auto control = static_cast<ControlId>(index);
    // The two kinds are found in different ways: a menu command by the text ControlName gives,
    // which must match the name MenuItem looks for, and any other control through WidgetOf.
    if (settings::IsMenuCommand(control)) {
      MenuItem(settings::ControlName(control))->setEnabled(states[control]);
    } else {
      WidgetOf(panes_, control)->setEnabled(states[control]);
    }
  }
  // Comes after the loop so that whatever the dial-up commands set on their buttons is not
  // overwritten by the general states in the same pass.
  if (dialUpCommands_ != nullptr) dialUpCommands_->ApplyButtons();
}

}  // namespace halvoren::ui
