#include "engine/unmatched.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "engine/context.h"
#include "engine/folder_pass.h"
#include "engine/stop_and_errors.h"
#include "platform/dos_time.h"
#include "platform/locale_format.h"
#include "platform/mounts.h"
#include "platform/text.h"
#include "reporting/escaped_text.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {

namespace {

// True when the file could be deleted. A file another program holds locked for writing is in
// use and stays.
bool DeleteOneFile(SyncContext& context, const std::string& path, platform::EntryKind kind) {
  if (kind == platform::EntryKind::File) {
    auto locked = context.Fs.IsLockedByOther(path);
    if (!locked || locked.Value) return false;
  }
  return static_cast<bool>(context.Fs.RemoveFile(path));
}

// True when `path` (an entry of a folder on `parentDevice`) is the root of another file system:
// a mount, also a bind mount of the same device. Deletions never cross into one.
bool OnOtherFileSystem(SyncContext& context, const std::string& path, std::uint64_t device,
                       std::uint64_t parentDevice) {
  if (device != parentDevice) return true;
  if (context.Mounts.empty()) context.Mounts = context.Fs.Mounts();
  return platform::IsDriveRoot(WithoutTrailingSlash(path), context.Mounts);
}

void KeepOtherFileSystem(SyncContext& context, const std::string& path) {
  HandleRunError(context, MessageLabel("Folder on another drive:") + WithoutTrailingSlash(path) + " (kept)", kErrorDefaultBox);
}

// The path and kind of an UnMatched line; lines of a loaded report carry no kind, and only
// the date column of a folder line holds the folder mark.
struct LineItem {
  std::string Name;
  std::string Folder;
  reporting::LineKind Kind = reporting::LineKind::Unknown;
};

LineItem ItemOfLine(const reporting::ReportPage& page, std::size_t index) {
  const reporting::ReportEntry& entry = page.Entry(index);
  LineItem item;
  item.Name = entry.Name;
  item.Folder = entry.Folder;
  item.Kind = entry.Kind;
  if (item.Kind == reporting::LineKind::Unknown) {
    item.Kind = entry.Date == reporting::DateForm::FolderMark ? reporting::LineKind::Folder : reporting::LineKind::File;
  }
  return item;
}

// The size of a line that leaves the page; 0 for one without a size.
std::int64_t SizeOf(const reporting::ReportPage& page, std::size_t index) {
  const reporting::ReportEntry& entry = page.Entry(index);
  return entry.HasSize ? entry.Size : 0;
}

// Takes the marked lines off the page, each run of neighbouring lines at once, so that whoever
// shows the page hears of the rows that went; returns the sizes they held.
std::int64_t RemoveMarkedLines(reporting::ReportPage& page, const std::vector<bool>& marked) {
  std::int64_t removed = 0;
  std::size_t end = std::min(page.Size(), marked.size());
  while (end > 0) {
    if (!marked[end - 1]) {
      --end;
      continue;
    }
    std::size_t first = end - 1;
    while (first > 0 && marked[first - 1]) --first;
    for (std::size_t i = first; i < end; ++i) removed += SizeOf(page, i);
    page.RemoveRange(first, end - first);
    end = first;
  }
  return removed;
}

// Takes off the UnMatched page every line this run must leave alone.
void DropKeptLines(SyncContext& context, const WalkState& walk) {
  if (walk.KeptTargetFolders.empty() && walk.KeptTargetFiles.empty()) return;
  reporting::ReportPage& page = context.Reports.Page(reporting::kUnMatched);
  std::int64_t total = std::strtoll(page.SizeTotal.c_str(), nullptr, 10);
  std::vector<bool> kept(page.Size(), false);
  for (std::size_t i = 0; i < page.Size(); ++i) {
    const LineItem item = ItemOfLine(page, i);
    kept[i] = walk.IsKeptTarget(item.Folder + item.Name);
  }
  total -= RemoveMarkedLines(page, kept);
  page.SizeTotal = std::to_string(total);
  page.ItemCount = std::to_string(page.Size());
}

// Returns false when a failure ended the deletion.
bool CollectLevel(SyncContext& context, const std::string& folder, bool& stopped) {
  platform::SearchOptions search;
  search.AcceptAttributes = platform::kAttrDirectory;
  search.ReadStoredAttributes = true;
  search.DirectoriesOnly = true;
  auto found = context.Fs.FindEntries(folder, "*.*", search);
  for (const platform::DirEntry& entry : found.Value) {
    if (PollStop(context) > 0) {
      stopped = true;
      return false;
    }
    if (entry.Kind != platform::EntryKind::Directory) continue;
    context.AddReportEntry(
        reporting::MarkedEntry(entry.Name, folder, reporting::DateForm::FolderMark, "UnMatched Folder"),
        reporting::kUnMatched);
    if (!CollectLevel(context, AddBackslash(folder + entry.Name), stopped)) return false;
  }
  return true;
}

}  // namespace

void CollectUnmatchedFolders(SyncContext& context, const std::string& targetFolder) {
  const SyncOptions& options = context.Options;
  if (!options.UseReportForm || !options.ListUnMatchedFiles || !options.IncludeSubFolderOption) return;
  context.StatusMsg("Collecting target data: " + context.Reports.Page(reporting::kUnMatched).ItemCount);
  bool stopped = false;
  (void)CollectLevel(context, AddBackslash(targetFolder), stopped);
}

bool DeleteUnmatchedAfterRun(SyncContext& context, const WalkState& walk, Originator originator) {
  reporting::ReportPage& page = context.Reports.Page(reporting::kUnMatched);
  DropKeptLines(context, walk);
  if (page.Size() == 0 || !context.Options.DeleteUnmatched) return true;
  if (originator == Originator::PreReportButton) return true;
  if (context.Options.DeletionDelay > 0) {
    DeletionWarningResult answer = context.Ui.ShowDeletionWarning(
        static_cast<int>(page.Size()), context.Options.DeletionDelay, !context.Options.RunBatchList);
    if (answer == DeletionWarningResult::ManualDelete) {
      context.State.StopRequest = kStopAsked;
      page.Selected.assign(page.Size(), true);
      return false;
    }
    if (answer == DeletionWarningResult::Cancel) {
      // A stop that cancelled the countdown (Ctrl-C) makes this a stopped run.
      context.Ui.ProcessEvents();
      if (context.State.StopRequest > kNoStop) context.State.RunStopped = true;
      return false;
    }
  }
  page.Selected.assign(page.Size(), true);
  DeleteSelectedReportLines(context, reporting::kUnMatched, false);
  context.TargetPanel.Folder = platform::DriveRoot(context.TargetPanel.Folder, context.CurrentMounts());
  context.RefreshFileListings();
  return true;
}

bool DeleteFolderContents(SyncContext& context, const std::string& folder) {
  // Never descend through a link: what it points to is not part of the target.
  auto self = context.Fs.Stat(WithoutTrailingSlash(folder), false);
  if (!self || self.Value.Kind != platform::EntryKind::Directory) return false;
  const std::string base = AddBackslash(folder);
  platform::SearchOptions search;
  search.AcceptAttributes = platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem |
                            platform::kAttrArchive | platform::kAttrDirectory;
  search.ReadStoredAttributes = false;
  search.IncludeOtherKinds = true;
  auto found = context.Fs.FindEntries(base, "*.*", search);
  if (!found) return false;
  bool emptied = true;
  for (const platform::DirEntry& entry : found.Value) {
    if (!context.State.OperationActive) return false;
    (void)PollStop(context);
    if (entry.Name.empty()) return false;
    const std::string path = base + entry.Name;
    if (entry.Kind == platform::EntryKind::Directory) {
      if (OnOtherFileSystem(context, path, entry.Device, self.Value.Device)) {
        KeepOtherFileSystem(context, path);
        emptied = false;
        continue;
      }
      context.StatusMsg("Deleting folder: " + entry.Name);
      const bool inner = DeleteFolderContents(context, path);
      if (!context.State.OperationActive) return false;
      if (!inner) {
        // Something below stays on purpose; the folders holding it stay too.
        emptied = false;
        continue;
      }
      if (!RemoveFolder(context, path)) {
        HandleRunError(context, MessageLabel("Could Not Delete Folder:") + path, kErrorDefaultBox);
        context.State.OperationActive = false;
        return false;
      }
      continue;
    }
    if (!DeleteOneFile(context, path, entry.Kind)) {
      HandleRunError(context, MessageLabel("Could Not Delete File:") + path, kErrorDefaultBox);
      context.State.OperationActive = false;
      return false;
    }
    ++context.Counters.TotItemsDeleted;
    context.NoteWritten(base);
    if (context.QuietLevel <= 0 && entry.Kind == platform::EntryKind::File) {
      context.AddReportEntry(reporting::FileEntry(entry.Name, base, entry.Size, entry.DosTime, "File Deleted"),
                             reporting::kDeletions);
    }
  }
  return emptied;
}

bool RemoveFolder(SyncContext& context, const std::string& folder) {
  const std::string path = WithoutTrailingSlash(folder);
  if (!context.Fs.RemoveFolder(path)) return false;
  ++context.Counters.TotItemsDeleted;
  context.NoteWritten(ParentWithSlash(path));
  context.AddReportEntry(reporting::MarkedEntry(LastPathPart(path), path, reporting::DateForm::Dashes, "Folder Deleted"),
                         reporting::kDeletions);
  return true;
}

void DeleteSelectedReportLines(SyncContext& context, int category, bool ask) {
  if (category != reporting::kAdded && category != reporting::kUpdated && category != reporting::kUnMatched) return;
  reporting::ReportPage& page = context.Reports.Page(category);
  page.Selected.resize(page.Size(), false);
  std::size_t selected = 0;
  for (bool s : page.Selected) selected += s ? 1 : 0;
  if (selected == 0) return;
  if (ask) {
    int answer = context.Ui.ShowMessage(
        "Are you sure you want to delete " + std::to_string(selected) + " file(s) and/or folder(s)?", BoxKind::Warning,
        Buttons::YesNo, kMrNo);
    if (answer != kMrYes) return;
  }
  // A red page lists archive members: they are deleted from their folder's archive, one
  // operation per archive.
  const bool archivePage = page.ArchiveMarker && context.Archive != nullptr;
  std::string archive;
  std::vector<std::string> members;
  auto deleteMembers = [&] {
    if (!members.empty()) (void)context.Archive->DeleteMembers(archive, members);
    members.clear();
  };
  if (archivePage) context.Archive->ClearFileList();
  context.State.OperationActive = true;
  context.Mounts = context.Fs.Mounts();
  // Folders that hold another file system are kept, and so is every line below them (collected
  // from inside the mount), whatever order the page holds them in: found before anything goes.
  std::vector<std::string> kept;
  if (category == reporting::kUnMatched) {
    for (std::size_t i = 0; i < page.Size(); ++i) {
      if (!page.Selected[i]) continue;
      const LineItem item = ItemOfLine(page, i);
      if (item.Kind != reporting::LineKind::Folder) continue;
      const std::string path = item.Folder + item.Name;
      auto stat = context.Fs.Stat(WithoutTrailingSlash(path), false);
      if (!stat || stat.Value.Kind != platform::EntryKind::Directory) continue;
      auto parent = context.Fs.Stat(WithoutTrailingSlash(item.Folder), false);
      if (!parent || OnOtherFileSystem(context, path, stat.Value.Device, parent.Value.Device)) {
        KeepOtherFileSystem(context, path);
        kept.push_back(AddBackslash(path));
      }
    }
  }
  auto keptHere = [&kept](const std::string& path) {
    const std::string asFolder = AddBackslash(path);
    for (const std::string& folder : kept) {
      if (asFolder.compare(0, folder.size(), folder) == 0) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < page.Size(); ++i) {
    if (!page.Selected[i]) continue;
    const LineItem item = ItemOfLine(page, i);
    const std::string& name = item.Name;
    const std::string& folder = item.Folder;
    const std::string path = folder + name;
    if (keptHere(path)) {
      page.Selected[i] = false;
      continue;
    }
    if (category == reporting::kUnMatched && item.Kind == reporting::LineKind::Folder) {
      context.StatusMsg("Deleting Folder");
      auto stat = context.Fs.Stat(WithoutTrailingSlash(path), false);
      // The whole tree goes; a failure inside clears the mark, which the next line needs again.
      const bool emptied = DeleteFolderContents(context, path);
      context.State.OperationActive = true;
      if (!stat) continue;
      if (!emptied || !RemoveFolder(context, path)) page.Selected[i] = false;
      continue;
    }
    if (archivePage) {
      const std::string own = context.Archive->FolderArchive(folder);
      if (own != archive) {
        deleteMembers();
        archive = own;
      }
      members.push_back(name);
      continue;
    }
    context.StatusMsg("Deleting file: " + name);
    if (PollStop(context) > 0) break;
    bool deleted = false;
    if (item.Kind == reporting::LineKind::Other) {
      // A link, FIFO or device of the target: removed itself, never what it points to.
      auto stat = context.Fs.Stat(path, false);
      deleted = (!stat || stat.Value.Kind != platform::EntryKind::Directory) && context.Fs.RemoveFile(path);
    } else {
      auto stat = context.Fs.Stat(path, false);
      deleted = stat && stat.Value.Kind == platform::EntryKind::File &&
                DeleteOneFile(context, path, platform::EntryKind::File);
    }
    if (deleted) {
      ++context.Counters.TotItemsDeleted;
      context.NoteWritten(folder);
      // The deletion keeps the size and date columns of the line it came from.
      reporting::ReportEntry deletedEntry = page.Entry(i);
      deletedEntry.Name = name;
      deletedEntry.Folder = folder;
      deletedEntry.Reason = "File Deleted";
      deletedEntry.Kind = reporting::LineKind::Unknown;
      deletedEntry.LowerCase = false;
      deletedEntry.TextKept = false;
      deletedEntry.KeptText.clear();
      context.AddReportEntry(std::move(deletedEntry), reporting::kDeletions);
    } else {
      HandleRunError(context, "Cannot Delete File " + name + "!", kErrorDefaultBox);
    }
  }
  if (archivePage) deleteMembers();
  // Every line still selected leaves the page with its size.
  std::int64_t total = std::strtoll(page.SizeTotal.c_str(), nullptr, 10);
  const std::vector<bool> selectedLines = page.Selected;
  total -= RemoveMarkedLines(page, selectedLines);
  page.Selected.assign(page.Size(), false);
  page.SizeTotal = std::to_string(total);
  page.ItemCount = std::to_string(page.Size());
  context.State.OperationActive = false;
  context.RefreshFileListings();
  context.StatusMsg("Ready");
}

}  // namespace halvoren::engine
