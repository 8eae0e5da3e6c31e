#include "engine/run_driver.h"

#include <ctime>
#include <exception>

#include "engine/context.h"
#include "engine/file_copy.h"
#include "engine/folder_listing.h"
#include "engine/folder_pass.h"
#include "engine/stop_and_errors.h"
#include "engine/unmatched.h"
#include "platform/mounts.h"
#include "platform/text.h"

namespace halvoren::engine {

namespace {

bool FolderExists(SyncContext& context, const std::string& path) {
  if (path.empty()) return false;
  auto stat = context.Fs.Stat(path, false);
  return stat && stat.Value.Kind == platform::EntryKind::Directory;
}

std::string ParentWithSlash(const std::string& path) {
  std::string text = WithoutTrailingSlash(path);
  std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return "";
  return text.substr(0, slash + 1);
}

std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void TakeOutOfUnmatched(SyncContext& context, const std::string& target) {
  std::string folder = WithoutTrailingSlash(target);
  context.AddReportEntry(LastPathPart(folder), ParentWithSlash(folder), "0", kUnmatchedFolderDateText,
                         "Delete UnMatched Folder", reporting::kUnMatched);
}

void UpdateTitle(SyncContext& context, std::int64_t value) {
  if (context.State.MinimizedToTaskbar) {
    context.State.Title = std::to_string(value) + ": Halvoren";
    context.Ui.NotifyChanged(Changed::Title);
  }
}

void WriteSummary(SyncContext& context, Originator originator) {
  using reporting::LogKind;
  const SyncOptions& o = context.Options;
  const RunCounters& c = context.Counters;
  context.WriteLogLine(std::string(55, '-'), LogKind::PlainLine);
  context.WriteLogLine("     " + o.UseFileDatesLabel, LogKind::PlainLine);
  context.WriteLogLine("   File Filters: " + o.IncludeString, LogKind::PlainLine);
  context.WriteLogLine(o.ExcludeString.empty() ? "File Exclusions: None" : "File Exclusions: " + o.ExcludeString,
                       LogKind::PlainLine);
  if (o.MaxFileSize != "0") context.WriteLogLine("Exclude Files >  " + o.MaxFileSize, LogKind::PlainLine);
  if (o.MinFileSize != "0") context.WriteLogLine("Exclude Files <  " + o.MinFileSize, LogKind::PlainLine);
  context.WriteLogLine(PadLeft(std::to_string(c.TotFilesUpdated), 6) + " Files updated.", LogKind::PlainLine);
  context.WriteLogLine(PadLeft(std::to_string(c.TotFilesAdded), 6) + " Files added.", LogKind::PlainLine);
  context.WriteLogLine(PadLeft(std::to_string(c.TotalFilesCheckedValue), 6) + " Files checked.", LogKind::PlainLine);
  context.WriteLogLine("", originator == Originator::PreReportButton ? LogKind::ClosePreSyncReport
                                                                     : LogKind::CloseSyncLog);
}

}  // namespace

void SyncButtonClick(SyncContext& context, Originator originator) {
  if (context.BusyCount > 0) return;
  RunState& state = context.State;
  if (state.RunActive) return;
  state.RunActive = true;
  if (context.Options.DeleteUnMatchPriorToSync) {
    RunSynchronization(context, originator);
    context.Options.DeleteUnMatchPriorToSync = false;
    const bool firstStopped = state.RunStopped;
    if (!firstStopped) RunSynchronization(context, originator);
    context.Options.DeleteUnMatchPriorToSync = true;
  } else {
    RunSynchronization(context, originator);
  }
  state.RunActive = false;
}

void RunSynchronization(SyncContext& context, Originator originator) {
  RunState& state = context.State;
  RunCounters& counters = context.Counters;
  const bool preReport = originator == Originator::PreReportButton;

  context.SetCursor(true);
  state.RunStopped = false;
  context.Mounts = platform::ReadMounts();
  state.RunStartSource = context.SourceFolder;
  state.RunStartTarget = context.TargetFolder;
  context.Fs.SetRunRoots({context.SourceFolder, context.TargetFolder});
  context.Ui.LockControls(true);
  state.RunStartedAt = static_cast<std::int64_t>(std::time(nullptr));
  ClearDelta(context);
  state.SavedTarget = context.TargetFolder != context.SourceFolder ? context.TargetFolder : std::string();

  counters.TotFilesAdded = 0;
  counters.TotFilesUpdated = 0;
  counters.TotFileSize = 0;
  counters.TotalFilesCheckedValue = 0;
  counters.TotalFileCount = 0;
  state.Progress.FolderGauge = 0;
  context.Reports.ClearReport();
  state.DirDelList.clear();
  if (context.Compressing()) {
    const bool compressTarget = context.Options.CompressExpand == CompressDirection::CompressTarget;
    SetArchiveMarkers(context, compressTarget);
    context.Compression.ClearFileList();
    context.Compression.ListArchiveSide(compressTarget ? Side::Target : Side::Source);
  } else {
    SetArchiveMarkers(context, false);
    if (context.Compression.ViewsOff) context.Compression.ViewsOff();
  }

  if (preReport) {
    state.AddCaption = "Add:";
    state.UpdateCaption = "Update:";
    context.WriteLogLine("", reporting::LogKind::OpenPreSyncReport);
  } else {
    state.AddCaption = "Added:";
    state.UpdateCaption = "Updated:";
    context.WriteLogLine("", reporting::LogKind::OpenSyncLog);
  }

  std::string target = context.TargetFolder;
  if (ApplyCreateSubFolder(context, originator, target) == 0) {
    context.StatusMsg("Counting source folders....");
    const bool display = context.Options.DisplayMessages;
    context.Options.DisplayMessages = false;
    QueueSourceFolders(context, originator);
    context.Options.DisplayMessages = display;
    try {
      if (context.Options.RunBatchList && context.Batch.Ready()) {
        (void)context.Batch.InitiateBatchItem(1);
        state.OperationActive = false;
      }
      state.WalkStartSource = context.SourceFolder;
      state.WalkStartTarget = context.TargetFolder;
      (void)SyncDirectories(context, originator);
    } catch (const std::exception& error) {
      HandleRunError(context, error.what(), 100);
    }
  }

  RemoveCreatedFolders(context);
  context.Fs.SetRunRoots({});
  state.Progress.FolderGauge = 0;
  state.Progress.ActiveFileSize = "0";
  counters.DirFileCount = 0;
  counters.PreFolderCount = 0;

  WriteSummary(context, originator);

  if (FolderExists(context, state.WalkStartSource)) context.SourceFolder = state.WalkStartSource;
  context.TargetFolder = !state.SavedTarget.empty() ? state.SavedTarget : state.WalkStartSource;

  context.Ui.LockControls(false);
  state.SourceDirList.clear();
  state.TargetDirList.clear();
  if (!FolderExists(context, context.SourceFolder)) context.SourceFolder = state.RunStartSource;
  if (!FolderExists(context, context.TargetFolder)) context.TargetFolder = context.SourceFolder;

  if (state.MinimizedToTaskbar) {
    state.Title = "Done: Halvoren";
    context.Ui.NotifyChanged(Changed::Title);
  }
  state.StopRequest = 0;
  (void)PollStop(context);
  if (context.RefreshFileListings) context.RefreshFileListings();
  context.SetCursor(false);
  if (!context.Unattended) {
    context.Ui.Beep();
    context.Ui.Beep();
  }
  context.StatusMsg(context.Reports.HasMessages() ? "Done: There are messages!" : "Done!");
  context.Ui.NotifyChanged(Changed::Everything);
}

int ApplyCreateSubFolder(SyncContext& context, Originator originator, std::string& target) {
  const std::string sourceName = LastPathPart(WithoutTrailingSlash(context.SourceFolder));
  if (!context.Options.CreateSubFolder ||
      platform::EqualsNoCase(LastPathPart(WithoutTrailingSlash(target)), sourceName)) {
    return 0;
  }
  const std::string newTarget = AddBackslash(context.TargetFolder) + sourceName;
  if (!EnsureTargetFolder(context, originator, newTarget)) return -1;
  if (!FolderExists(context, newTarget)) {
    HandleRunError(context, "Cannot Create/Change Folder: " + newTarget, 100);
    return -1;
  }
  context.TargetFolder = newTarget;
  target = newTarget;
  return 0;
}

void QueueSourceFolders(SyncContext& context, Originator originator) {
  RunState& state = context.State;
  RunCounters& counters = context.Counters;
  state.SourceDirList.clear();
  state.TargetDirList.clear();
  counters.PreFolderCount = 0;
  auto queuePair = [&](const std::string& source, const std::string& target) {
    state.SourceDirList.push_back(source);
    state.TargetDirList.push_back(target);
  };
  if (context.Options.RunBatchList && context.Batch.Ready()) {
    BatchRunHooks& batch = context.Batch;
    try {
      const int rows = batch.RowCount();
      for (int row = 1; row <= rows; ++row) {
        if (PollStop(context) > 0) break;
        if (!batch.IsBatchItem(row)) continue;
        if (batch.InitiateBatchItem(row) != 0) {
          queuePair(kNextMarker, kNextMarker);
          continue;
        }
        if (context.RefreshFileListings) context.RefreshFileListings();
        context.StatusMsg("Working.....");
        if (context.Options.IncludeSubFolderOption) {
          std::string target = BatchTargetFolder(context, originator, batch.RowTarget(row));
          if (!target.empty()) {
            std::int64_t below = QueueFolderTree(context, context.SourceFolder, target);
            if (below >= 0) counters.PreFolderCount += 1;
            UpdateTitle(context, counters.PreFolderCount);
          }
        } else {
          queuePair(context.SourceFolder, batch.RowTarget(row));
          counters.PreFolderCount += 1;
          UpdateTitle(context, counters.PreFolderCount);
        }
        queuePair(kNextMarker, kNextMarker);
        if (PollStop(context) > 0) break;
      }
    } catch (const std::exception& error) {
      HandleRunError(context, error.what(), 100);
    }
  } else if (context.Options.IncludeSubFolderOption) {
    std::int64_t below = QueueFolderTree(context, context.SourceFolder, context.TargetFolder);
    counters.PreFolderCount = below < 0 ? 0 : below + 1;
  } else {
    queuePair(context.SourceFolder, context.TargetFolder);
    counters.PreFolderCount = 1;
  }
  UpdateTitle(context, counters.PreFolderCount);
  state.Progress.FolderGaugeMax = counters.PreFolderCount;
  state.Progress.FolderGauge = 1;
  context.Ui.NotifyChanged(Changed::Gauges);
  context.StatusMsg("Ready");
}

std::string BatchTargetFolder(SyncContext& context, Originator originator, const std::string& batchTarget) {
  const std::string sourceName = LastPathPart(WithoutTrailingSlash(context.SourceFolder));
  if (!context.Options.CreateSubFolder ||
      platform::EqualsNoCase(LastPathPart(WithoutTrailingSlash(batchTarget)), sourceName)) {
    return batchTarget;
  }
  const std::string target = AddBackslash(batchTarget) + sourceName;
  if (!EnsureTargetFolder(context, originator, target)) return "";
  if (!FolderExists(context, target)) {
    HandleRunError(context, "Cannot Create/Change Folder: " + target, 100);
    return "";
  }
  context.TargetFolder = target;
  return target;
}

std::int64_t QueueFolderTree(SyncContext& context, const std::string& source, const std::string& target) {
  RunState& state = context.State;
  state.SourceDirList.push_back(source);
  state.TargetDirList.push_back(target);
  platform::SearchOptions search;
  search.AcceptAttributes = platform::kAttrDirectory;
  search.ReadStoredAttributes = true;
  search.DirectoriesOnly = true;
  auto found = context.Fs.FindEntries(AddBackslash(source), "*.*", search);
  std::int64_t result = 0;
  for (const platform::DirEntry& entry : found.Value) {
    if (entry.Kind != platform::EntryKind::Directory) continue;
    if (PollStop(context) > 0) return -1;
    std::int64_t child = QueueFolderTree(context, AddBackslash(source) + entry.Name, AddBackslash(target) + entry.Name);
    if (child < 0) return -1;
    result += child + 1;
    ++context.Counters.PreFolderCount;
    UpdateTitle(context, context.Counters.PreFolderCount);
  }
  return result;
}

int SyncDirectories(SyncContext& context, Originator originator) {
  int result = 0;
  try {
    result = WalkFolderQueue(context, originator);
    // A stop confirmed anywhere during the walk makes it an interrupted walk: nothing is deleted.
    if (context.State.RunStopped) result = 4;
  } catch (const std::exception& error) {
    HandleRunError(context, error.what(), 100);
    result = 4;
  }
  context.State.OperationActive = false;
  if (context.Options.RunBatchList) return result;
  if (result == 0) {
    (void)DeleteUnmatchedAfterRun(context, originator);
  } else if (context.Options.ListUnMatchedFiles) {
    context.Reports.ClearPage(reporting::kUnMatched);
  }
  return result;
}

int WalkFolderQueue(SyncContext& context, Originator originator) {
  RunState& state = context.State;
  RunCounters& counters = context.Counters;
  if (state.SourceDirList.empty()) {
    state.OperationActive = false;
    return 0;
  }
  state.OperationActive = true;
  CollectUnmatchedFolders(context, state.TargetDirList.front());

  int result = 0;
  std::size_t next = 0;
  while (next < state.SourceDirList.size()) {
    if (PollStop(context) > 0) {
      result = 4;
      break;
    }
    const std::string source = state.SourceDirList[next];
    const std::string target = state.TargetDirList[next];
    ++next;

    if (source == kNextMarker) {
      state.OperationActive = false;
      if (!DeleteUnmatchedAfterRun(context, originator)) break;
      RemoveCreatedFolders(context);
      bool nextRowHasTarget = false;
      if (context.Batch.Ready()) {
        const int following = context.Batch.SelectedRow() + 1;
        nextRowHasTarget = following <= context.Batch.RowCount() && !context.Batch.RowTarget(following).empty();
        if (nextRowHasTarget) (void)context.Batch.InitiateBatchItem(following);
      }
      state.OperationActive = true;
      if (nextRowHasTarget && state.SourceDirList.size() - next >= 2) {
        CollectUnmatchedFolders(context, state.TargetDirList[next]);
      }
      continue;
    }

    if (counters.PreFolderCount != 0) {
      ++state.Progress.FolderGauge;
      --counters.PreFolderCount;
    }
    if (!FolderExists(context, source)) continue;
    context.SourceList.Clear();
    context.SourceFolder = source;
    ListFolderFiles(context, Side::Source);
    context.Ui.ProcessEvents();
    UpdateTitle(context, counters.TotalFileCount);
    if (context.SourceList.Items.empty()) TakeOutOfUnmatched(context, target);

    if (!EnsureTargetFolder(context, originator, target)) continue;
    context.TargetFolder = target;
    TakeOutOfUnmatched(context, target);
    counters.TotFileSize += counters.SDirSize;
    result = SyncFolderPass(context, originator);
    context.Ui.NotifyChanged(Changed::Counters);
  }
  state.SourceDirList.clear();
  state.TargetDirList.clear();
  if (context.Options.RunBatchList) {
    state.OperationActive = false;
    if (context.Batch.Ready()) (void)context.Batch.InitiateBatchItem(1);
  }
  return result;
}

bool EnsureTargetFolder(SyncContext& context, Originator originator, const std::string& rawPath) {
  const std::string path = WithoutTrailingSlash(rawPath);
  if (FolderExists(context, path)) return true;

  auto fail = [&]() {
    context.WriteLogLine("Could not create/goto folder: " + path, reporting::LogKind::AppErrorLine);
    return false;
  };
  if (context.Mounts.empty()) context.Mounts = platform::ReadMounts();
  const auto& mounts = context.Mounts;
  if (!platform::IsNetworkPath(path)) {
    const std::string root = platform::DriveRoot(path, mounts);
    if (!platform::DriveRootAvailable(root, mounts)) return fail();
  }

  const std::string parent = WithoutTrailingSlash(ParentWithSlash(path));
  bool parentReady = true;
  if (!parent.empty() && !platform::IsDriveRoot(parent, mounts) && !FolderExists(context, parent)) {
    parentReady = EnsureTargetFolder(context, originator, parent);
  }
  if (!parentReady) return fail();
  auto created = context.Fs.CreateFolder(path, TargetFolderMode(context));
  if (!created && created.Error != EEXIST) {
    context.WriteLogLine("Could not create folder: " + path, reporting::LogKind::AppErrorLine);
    // Without a message the run would end with "Done!" although this folder got nothing.
    context.AddReportEntry("", "", "", "", MessageLabel("Could not create folder:") + path, reporting::kMessages);
    return false;
  }
  if (FolderExists(context, path)) {
    if (created) {
      context.State.DirDelList.push_back(path);
      context.WriteLogLine(
          (originator == Originator::PreReportButton ? "Need to Create Folder: " : "Creating Folder: ") + path,
          reporting::LogKind::FolderLine);
    }
    return true;
  }
  context.AddReportEntry("", "", "", "", MessageLabel("Possible disconnected drive: ") + platform::DriveRoot(path, mounts),
                         reporting::kMessages);
  context.AddReportEntry("", "", "", "", MessageLabel("Could not create/goto folder: ") + path, reporting::kMessages);
  return fail();
}

void RemoveCreatedFolders(SyncContext& context) {
  RunState& state = context.State;
  if (state.DirDelList.empty()) return;
  context.StatusMsg("Working.....");
  for (auto it = state.DirDelList.rbegin(); it != state.DirDelList.rend(); ++it) {
    (void)context.Fs.RemoveFolder(*it);
  }
  state.DirDelList.clear();
  if (!state.SavedTarget.empty()) context.TargetFolder = state.SavedTarget;
}

}  // namespace halvoren::engine
