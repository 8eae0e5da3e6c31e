/*
 * Changes to the sync options pass through the SetOption overloads for switches, texts and
 * numbers, which store the value and bring along whatever depends on it. Deleting unmatched files,
 * deleting them before the sync and replicating folders are tied together, and a cancelled notice
 * undoes the whole chain. The date options lead to a new date window, and the compression switch
 * and direction refresh the batch run state. An accepted change usually ends by marking the
 * selected batch row and telling the host that the options changed.
 */
#include "engine/option_entries.h"

#include "engine/context.h"
#include "engine/date_window.h"
#include "platform/dos_time.h"

namespace halvoren::engine {

namespace {

// Maps a switch to its field, so that reading and writing share one table. Options without a
// switch field, such as the texts and numbers, give nullptr, which callers taking any option must
// test.
bool* BoolField(SyncOptions& options, Option option) {
  switch (TwinOf(option)) {
    case Option::CheckArchive: return &options.CheckArchive;
    case Option::CheckReadOnly: return &options.CheckReadOnly;
    case Option::CheckSystem: return &options.CheckSystem;
    case Option::CheckHidden: return &options.CheckHidden;
    case Option::UseDatesAll: return &options.UseDatesAll;
    case Option::UseDatesNoDays: return &options.UseDatesNoDays;
    case Option::UseDatesFromTo: return &options.UseDatesFromTo;
    case Option::AddFilesOption: return &options.AddFilesOption;
    case Option::UpdateFilesOption: return &options.UpdateFilesOption;
    case Option::AlwaysOverWrite: return &options.AlwaysOverWrite;
    case Option::IncludeSubFolderOption: return &options.IncludeSubFolderOption;
    case Option::CreateSubFolder: return &options.CreateSubFolder;
    case Option::DeleteUnmatched: return &options.DeleteUnmatched;
    case Option::DeleteUnMatchPriorToSync: return &options.DeleteUnMatchPriorToSync;
    case Option::ReplicateFolders: return &options.ReplicateFolders;
    case Option::IgnoreTargetSpace: return &options.IgnoreTargetSpace;
    case Option::UseCompression: return &options.UseCompression;
    case Option::ListUnMatchedFiles: return &options.ListUnMatchedFiles;
    case Option::UseReportForm: return &options.UseReportForm;
    case Option::DisplayMessages: return &options.DisplayMessages;
    case Option::RunBatchList: return &options.RunBatchList;
    default: return nullptr;
  }
}

bool Notices(const SyncContext& context) { return context.QuietLevel == 0; }

void Notice(SyncContext& context, const std::string& text) {
  (void)context.Ui.ShowMessage(text, BoxKind::Information, Buttons::Ok, kMrOk);
}

void MarkChanged(SyncContext& context) {
  if (context.Batch != nullptr) context.Batch->MarkSelectedRowChanged();
}

// The common end of both deletion setters. Each path through them should reach it once, after the
// last field is set, so that the listings and the run state are worked out from the final
// combination.
void AfterDeletionRules(SyncContext& context) {
  context.RefreshFileListings();
  if (context.Batch != nullptr) context.Batch->UpdateBatchRunState();
  context.Ui.NotifyChanged(Changed::Options);
}

void SetDeleteUnmatched(SyncContext& context, bool value);

// Replication needs deletion of unmatched files, so switching it on switches that on too.
// Switching it off leaves DeleteUnmatched as it is.
void SetReplicateFolders(SyncContext& context, bool value) {
  SyncOptions& options = context.Options;
  options.ReplicateFolders = value;
  if (value) {
    if (!options.DeleteUnmatched) SetDeleteUnmatched(context, true);
    // The notice's Cancel switches replication off again.
    if (!options.ReplicateFolders) return;
  }
  AfterDeletionRules(context);
}

// Works together with SetReplicateFolders: each may call the other, and the field is set before
// the call so that the recursion ends. For example, replication switched on with deletion off
// leads here; Cancel calls this again with false, which clears replication as well, and
// SetReplicateFolders sees that on return.
void SetDeleteUnmatched(SyncContext& context, bool value) {
  SyncOptions& options = context.Options;
  options.DeleteUnmatched = value;
  if (value) {
    if (Notices(context)) {
      // The notice edits a copy, so a cancelled box leaves the stored delay untouched.
      int delay = options.DeletionDelay;
      if (context.Ui.ShowReplicateNotice(delay) == kMrOk) {
        options.DeletionDelay = delay;
      } else {
        SetDeleteUnmatched(context, false);
        return;
      }
    }
    // Deletion works with the report form and the list of unmatched files, so both are forced on;
    // switching deletion off does not reset them.
    options.UseReportForm = true;
    options.ListUnMatchedFiles = true;
  } else {
    options.DeleteUnMatchPriorToSync = false;
    if (options.ReplicateFolders) {
      // SetReplicateFolders runs AfterDeletionRules itself, hence the return: falling through
      // would refresh the listings twice.
      SetReplicateFolders(context, false);
      return;
    }
  }
  AfterDeletionRules(context);
}

// Switching one date choice on clears the other two. Switching one off touches only that one, so
// none may be left on. The window is worked out again either way.
void SetDateChoice(SyncContext& context, Option option, bool value) {
  SyncOptions& options = context.Options;
  if (value) {
    options.UseDatesAll = option == Option::UseDatesAll;
    options.UseDatesNoDays = option == Option::UseDatesNoDays;
    options.UseDatesFromTo = option == Option::UseDatesFromTo;
  } else {
    *BoolField(options, option) = false;
  }
  UpdateDateWindow(options, platform::DosToday(context.Time));
}

}  // namespace

bool BoolOption(const SyncOptions& options, Option option) {
  // The cast only lets the shared table be used; nothing is written through the pointer. An option
  // without a switch field reads as false.
  bool* field = BoolField(const_cast<SyncOptions&>(options), option);
  return field != nullptr && *field;
}

void SetOption(SyncContext& context, Option option, bool value) {
  SyncOptions& options = context.Options;
  option = TwinOf(option);
  bool* field = BoolField(options, option);
  if (field == nullptr) return;
  // Kept before any write, because the notices and refreshes below depend on the change from off
  // to on, not on the value alone.
  const bool was = *field;
  switch (option) {
    case Option::AlwaysOverWrite:
      *field = value;
      if (value && !was && Notices(context)) {
        Notice(context,
               "Warning!  Using this option may cause loss of data. \n\n      Use With Caution!!!\n\n(This setting "
               "does not get saved. \nTo use; you must manually select the option or \nset the option with command "
               "line argument \"-O\".");
      }
      break;
    case Option::DeleteUnMatchPriorToSync:
      *field = value;
      if (value && !was) {
        if (Notices(context)) {
          Notice(context,
                 "Note!  This option will run the sync operation twice. \n\nOnce without copying files, then again "
                 "copying\nthem, after UnMatched Target Files have been deleted.");
        }
        // The field is already set here, so Cancel in the notice that may follow clears it again
        // together with DeleteUnmatched.
        if (!options.DeleteUnmatched) SetDeleteUnmatched(context, true);
      }
      break;
    case Option::DeleteUnmatched:
      // Setting the same value again must not bring up the notice or refresh the listings a second
      // time.
      if (value == was) return;
      SetDeleteUnmatched(context, value);
      break;
    case Option::ReplicateFolders:
      if (value == was) return;
      SetReplicateFolders(context, value);
      break;
    case Option::UseDatesAll:
    case Option::UseDatesNoDays:
    case Option::UseDatesFromTo:
      SetDateChoice(context, option, value);
      break;
    case Option::UseCompression:
      *field = value;
      // The run command and its display say whether and which way the target is compressed.
      if (value != was && context.Batch != nullptr) context.Batch->UpdateBatchRunState();
      break;
    default:
      *field = value;
      break;
  }
  // These two switches do not mark the batch row as changed; the host is still told about them.
  if (option != Option::DisplayMessages && option != Option::RunBatchList) MarkChanged(context);
  context.Ui.NotifyChanged(Changed::Options);
}

SilentMessages::SilentMessages(SyncContext& context)
    : context_(context), restore_(context.Options.DisplayMessages) {
  if (restore_) SetOption(context_, Option::DisplayMessages, false);
}

SilentMessages::~SilentMessages() {
  if (restore_) SetOption(context_, Option::DisplayMessages, true);
}

void SetOption(SyncContext& context, Option option, const std::string& value) {
  SyncOptions& options = context.Options;
  switch (option) {
    case Option::IncludeString:
      options.IncludeString = value;
      break;
    case Option::ExcludeString:
      options.ExcludeString = value;
      // The exclude list is derived from the text and has to follow each change of it.
      RebuildExcludeList(options);
      break;
    case Option::MinFileSize:
      // An emptied size field is stored as "0", so the text is never empty after a change made
      // here.
      options.MinFileSize = value.empty() ? "0" : value;
      break;
    case Option::MaxFileSize:
      options.MaxFileSize = value.empty() ? "0" : value;
      break;
    case Option::PastDaysCount:
      options.PastDaysCount = value;
      UpdateDateWindow(options, platform::DosToday(context.Time));
      break;
    case Option::UseDateFrom:
      options.UseDateFrom = value;
      // The typed text is kept for display beside its parsed value. The value must be set before
      // UpdateDateWindow, which gets only the options and today's date.
      options.UseDateFromValue = ParseTypedDate(value);
      UpdateDateWindow(options, platform::DosToday(context.Time));
      break;
    case Option::UseDateTo:
      options.UseDateTo = value;
      options.UseDateToValue = ParseTypedDate(value);
      UpdateDateWindow(options, platform::DosToday(context.Time));
      break;
    case Option::CompressedFileExt:
      options.CompressedFileExt = value;
      break;
    default:
      return;
  }
  MarkChanged(context);
  context.Ui.NotifyChanged(Changed::Options);
}

void SetOption(SyncContext& context, Option option, int value) {
  SyncOptions& options = context.Options;
  switch (option) {
    case Option::DeletionDelay:
      // A negative delay counts as none: -5 is stored as 0.
      options.DeletionDelay = value < 0 ? 0 : value;
      break;
    case Option::CompressExpand: {
      const CompressDirection was = options.CompressExpand;
      // 1 expands the source; any other number, including one out of range, compresses the target.
      options.CompressExpand = value == 1 ? CompressDirection::ExpandSource : CompressDirection::CompressTarget;
      if (options.CompressExpand != was && context.Batch != nullptr) context.Batch->UpdateBatchRunState();
      break;
    }
    case Option::CompressionSpeed:
      options.CompressionSpeed = value == 1   ? CompressionSpeedChoice::Maximum
                                 : value == 2 ? CompressionSpeedChoice::Fastest
                                              : CompressionSpeedChoice::Normal;
      break;
    default:
      return;
  }
  MarkChanged(context);
  context.Ui.NotifyChanged(Changed::Options);
}

void TodayButtonClick(SyncContext& context) {
  // Goes through the text overload, so today's date is parsed and applied just like a typed one.
  SetOption(context, Option::UseDateTo, TypedDateText(platform::DosToday(context.Time)));
}

}  // namespace halvoren::engine
