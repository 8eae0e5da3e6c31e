/*
 * Compresses, consolidates and expands folders from a panel, switches a panel between folder and
 * archive view, and changes and saves the archive password. For each folder the walking commands
 * switch the panel to its plain files, show it, fill zip.FilesToProcess and zip.ExtractDirectory,
 * put the archive's path in context.ArchiveName and call RunZipOperation. That call reads its work
 * from these shared fields, so they are set after the listing and just before it. A stop travels
 * in context.State.StopRequest, which Finish clears once the panel is back on its starting folder.
 */
#include "compression/compressed_commands.h"

#include <cstring>

#include "engine/context.h"
#include "engine/file_copy.h"
#include "engine/stop_and_errors.h"

namespace halvoren::compression {

namespace {

using engine::Side;
using engine::SyncContext;

std::string& PanelFolder(SyncContext& context, Side side) {
  return side == Side::Source ? context.SourcePanel.Folder : context.TargetPanel.Folder;
}

// A set hook does the whole job. Otherwise ListPanel decides by the panel's ViewCompressed flag
// whether the files or the archive are listed, so callers set that flag first.
void Show(SyncContext& context, ZipComponent& zip, Side side, const std::string& folder, const PanelHooks& hooks) {
  if (hooks.ShowFolder) {
    hooks.ShowFolder(side, folder);
    return;
  }
  PanelFolder(context, side) = folder;
  ListPanel(context, zip, side);
}

// Runs `visit` for `folder` and then, with `subFolders`, for every folder below it, depth first in
// the order the file system lists them (hidden and system folders and links are not entered). A
// confirmed stop ends the walk.
bool WalkFolders(SyncContext& context, const std::string& folder, bool subFolders,
                 const std::function<void(const std::string&)>& visit) {
  visit(folder);
  if (!subFolders) return true;
  platform::SearchOptions search;
  search.AcceptAttributes = platform::kAttrDirectory;
  search.ReadStoredAttributes = true;
  search.DirectoriesOnly = true;
  const std::string parent = engine::AddBackslash(folder);
  auto found = context.Fs.FindEntries(parent, "*.*", search);
  for (const platform::DirEntry& entry : found.Value) {
    if (entry.Kind != platform::EntryKind::Directory) continue;
    // Polled before each descent. The false returned here passes up through every level of the
    // recursion, so no sibling folder is visited after a stop.
    if (engine::PollStop(context) > 0) return false;
    if (!WalkFolders(context, parent + entry.Name, true, visit)) return false;
  }
  return true;
}

std::string Question(const SyncContext& context, const std::string& head, const std::string& folder) {
  return head + folder + (context.Options.IncludeSubFolderOption ? " and all of the sub-folders?" : "?");
}

// Undoes the busy cursor and the locked controls. The stop request is cleared here, after the last
// listing, because a leftover value would make the next command skip its folders.
void Finish(SyncContext& context) {
  context.SetCursor(false);
  context.State.StopRequest = engine::kNoStop;
  context.Ui.LockControls(false);
  context.StatusMsg("Ready");
}

// A null `deleteFiles` means compress; a set one means consolidate, which changes the wording of
// the question and adds the deletion after each folder's add.
void CompressOrConsolidate(SyncContext& context, ZipComponent& zip, Side side, const DeleteListedFiles* deleteFiles,
                           const PanelHooks& hooks) {
  engine::RunCounters& counters = context.Counters;
  counters.TotFilesAdded = 0;
  counters.TotFilesUpdated = 0;
  counters.TotFileSize = 0;
  counters.TotalFilesCheckedValue = 0;
  counters.TotalFileCount = 0;
  context.State.Progress.DirGauge = 0;
  context.ClearReport();
  context.State.DirDelList.clear();
  context.Ui.NotifyChanged(engine::Changed::Counters);

  // A copy, not a reference: Show moves the panel's folder along with the walk, and the starting
  // folder is needed again at the end.
  const std::string start = PanelFolder(context, side);
  const char* verb = deleteFiles != nullptr ? "Consolidate " : "Compress ";
  if (context.Ui.ShowMessage(Question(context, std::string("Are you sure you want to ") + verb, start),
                             engine::BoxKind::Confirmation, engine::Buttons::YesNo, engine::kMrNo) != engine::kMrYes) {
    return;
  }
  context.SetCursor(true);
  context.Ui.LockControls(true);
  ArchivePanel& panel = zip.Panel(side);
  (void)WalkFolders(context, start, context.Options.IncludeSubFolderOption, [&](const std::string& folder) {
    // Off before the folder is listed, so that the list holds the folder's files, not the archive's.
    panel.ViewCompressed = false;
    Show(context, zip, side, folder, hooks);
    // A stop met while listing leaves the folder alone; the walk ends at its next poll.
    if (context.State.StopRequest > engine::kNoStop) return;
    const engine::FileList& list = side == Side::Source ? context.SourcePanel.List : context.TargetPanel.List;
    counters.DirFileCount = static_cast<std::int64_t>(list.Items.size());

    // With folder "/data/photos" and extension ".zip" this is "/data/photos/photos.zip", and
    // archiveFile is "photos.zip". The archive lies among the files it packs, so a second run
    // finds it in the list and has to skip it.
    const std::string archive = CommandArchivePath(folder, zip.CompressedExt());
    const std::string archiveFile = engine::LastPathPart(archive);
    const std::string prefix = engine::AddBackslash(folder);
    zip.FilesToProcess.clear();
    for (const engine::TFileData& item : list.Items) {
      if (item.FileName == archiveFile) continue;
      zip.FilesToProcess.push_back(prefix + item.FileName);
    }
    zip.ExtractDirectory = folder;
    // RunZipOperation takes its archive from here, so the path is set after Show, whose listing
    // may set ArchiveName too.
    context.ArchiveName = archive;
    (void)RunZipOperation(context, zip, ZipMode::Add);
    // The add may just have created the archive, after Show had found none and disabled the view.
    if (ZipArchive(context.Fs, archive).Exists()) panel.ViewCompressedEnabled = true;
    // Only files whose bytes the written archive was seen to hold under their own name are
    // deleted; a file refused for its name, or one that failed, stays.
    if (deleteFiles != nullptr && !zip.LastStored.empty()) {
      // The deletion takes the folder once, as `prefix`, and bare names beside it, so the stored
      // paths are cut to their last part.
      std::vector<std::string> stored;
      for (const std::string& path : zip.LastStored) stored.push_back(engine::LastPathPart(path));
      panel.ViewCompressed = false;
      (*deleteFiles)(side, prefix, stored);
    }
  });
  // Reached after a stop as well, so the panel does not stay on some sub-folder. If the starting
  // folder has no archive, ListPanel lists its files in spite of the flag.
  panel.ViewCompressed = true;
  Show(context, zip, side, start, hooks);
  Finish(context);
}

}  // namespace

// Switching on calls ListArchive directly, so a folder without an archive shows an empty list;
// going through ListPanel would fall back to the folder's files.
void ViewCompressed(SyncContext& context, ZipComponent& zip, Side side, bool checked, const PanelHooks& hooks) {
  ArchivePanel& panel = zip.Panel(side);
  panel.ViewCompressed = checked;
  if (checked) {
    ListArchive(context, zip, side);
  } else {
    // ListPanelArchive clears the red mark only where no archive exists, so it is cleared here for
    // a folder that has one.
    panel.Red = false;
    Show(context, zip, side, PanelFolder(context, side), hooks);
  }
  context.StatusMsg("Ready");
}

void CompressFileList(SyncContext& context, ZipComponent& zip, Side side, const PanelHooks& hooks) {
  CompressOrConsolidate(context, zip, side, nullptr, hooks);
}

void ConsolidateFileList(SyncContext& context, ZipComponent& zip, Side side, const DeleteListedFiles& deleteFiles,
                         const PanelHooks& hooks) {
  CompressOrConsolidate(context, zip, side, &deleteFiles, hooks);
}

void ExpandCompressedFolder(SyncContext& context, ZipComponent& zip, Side side, const PanelHooks& hooks) {
  const std::string start = PanelFolder(context, side);
  if (context.Ui.ShowMessage(Question(context, "Are you sure you want to Expand the compressed folder: ", start),
                             engine::BoxKind::Confirmation, engine::Buttons::YesNo, engine::kMrNo) != engine::kMrYes) {
    return;
  }
  context.SetCursor(true);
  context.Ui.LockControls(true);
  ArchivePanel& panel = zip.Panel(side);
  (void)WalkFolders(context, start, context.Options.IncludeSubFolderOption, [&](const std::string& folder) {
    panel.ViewCompressed = false;
    Show(context, zip, side, folder, hooks);
    if (context.State.StopRequest > engine::kNoStop) return;
    // An empty list makes the extraction take every member, so names left over from an earlier
    // operation must not remain.
    zip.FilesToProcess.clear();
    zip.ExtractDirectory = folder;
    context.ArchiveName = CommandArchivePath(folder, zip.CompressedExt());
    (void)RunZipOperation(context, zip, ZipMode::Extract);
  });
  // Left off, unlike after compressing, so that the panel shows the files just written.
  panel.ViewCompressed = false;
  Show(context, zip, side, start, hooks);
  Finish(context);
}

// Asks again until the old password matches or the dialog is cancelled. True means that the
// password was replaced; trouble with single archives is reported but does not change the result.
bool ChangePassword(SyncContext& context, ZipComponent& zip,
                    const std::function<std::optional<PasswordChangeAnswer>()>& ask,
                    const std::vector<std::string>& archives) {
  for (;;) {
    const std::optional<PasswordChangeAnswer> answer = ask();
    if (!answer) return false;
    if (answer->Old == zip.Password()) {
      // From here zip.Password() is the new password, so the archives below are given the old one
      // from the answer.
      zip.SetPassword(answer->New);
      if (context.Batch != nullptr) context.Batch->MarkSelectedRowChanged();
      for (const std::string& path : archives) {
        ZipArchive archive(context.Fs, path);
        const ZipOutcome outcome = archive.ChangePassword(answer->Old, answer->New);
        // Told here because ZipResult turns this status into a return code without a message. An
        // archive that does not exist passes through ZipResult silently.
        if (outcome.Status == ZipStatus::WrongPassword) {
          engine::HandleRunError(context, WrongPasswordMessage(path), engine::kErrorDefaultBox);
        } else {
          (void)ZipResult(context, outcome, "changing the password");
        }
      }
      return true;
    }
    (void)context.Ui.ShowMessage(kWrongOldPasswordText, engine::BoxKind::Information, engine::Buttons::Ok,
                                 engine::kMrOk);
  }
}

bool SavePassword(engine::SyncServices& services, const ZipComponent& zip,
                  const std::function<platform::IoStatus(const std::string& archivePassword)>& write) {
  // The status converts to true on success; on failure its Error number supplies the system's text
  // for the box.
  const platform::IoStatus written = write(zip.Password());
  if (written) return true;
  (void)services.Ui.ShowMessage(std::string("The password file cannot be written: ") + std::strerror(written.Error),
                               engine::BoxKind::Error, engine::Buttons::Ok, engine::kMrOk);
  return false;
}

}  // namespace halvoren::compression
