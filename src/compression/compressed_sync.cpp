/*
 * Lists archives into the side lists, and adds, extracts and deletes members while showing
 * progress and polling for stops. The archive's path travels in context.ArchiveName and the names
 * in zip.FilesToProcess, so callers set both before RunZipOperation or RunZipDelete.
 * OperationEvents ties the archive's callbacks to the gauges, the error questions and the stop
 * request, and a Running object is alive while members are listed, added, extracted or deleted.
 * ZipResult turns an outcome into log messages and an engine transfer code. ZipComponent keeps a
 * name plan and an open extractor between calls until EndFolder drops them.
 */
#include "compression/compressed_sync.h"

#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/file_copy.h"
#include "engine/folder_listing.h"
#include "engine/folder_pass.h"
#include "engine/option_entries.h"
#include "engine/stop_and_errors.h"
#include "platform/text.h"

namespace halvoren::compression {

namespace {

using engine::Side;
using engine::SyncContext;

constexpr std::size_t kIncludeTextLimit = 100;

std::string SideFolder(const SyncContext& context, Side side) {
  return side == Side::Source ? context.WorkSourceFolder() : context.WorkTargetFolder();
}

engine::FileList& SideList(SyncContext& context, Side side) {
  return side == Side::Source ? context.Work().SourceList : context.Work().TargetList;
}

engine::Changed ListChanged(Side side) {
  return side == Side::Source ? engine::Changed::SourceList : engine::Changed::TargetList;
}

// Falls back to the whole member name when no file name can be taken from it, so that a message
// still names something.
std::string FileNameOnly(const std::string& memberName) { return MemberFileName(memberName).value_or(memberName); }

CompressionLevel LevelOf(engine::CompressionSpeedChoice speed) {
  switch (speed) {
    case engine::CompressionSpeedChoice::Maximum: return CompressionLevel::Maximum;
    case engine::CompressionSpeedChoice::Fastest: return CompressionLevel::Fastest;
    case engine::CompressionSpeedChoice::Normal: break;
  }
  // Reached for Normal and for a value outside the enumeration.
  return CompressionLevel::Normal;
}

// A stop seen during an operation aborts it and is handed on as 25, so that the walk around the
// operation stops too, whichever poll consumed the confirmation.
void PollDuringOperation(SyncContext& context, ZipComponent& zip) {
  // Zero or less means that no stop is confirmed. The request is written after the abort so that
  // callers testing StopRequest see the stop even though this poll has used up the confirmation.
  if (engine::PollStop(context) <= 0) return;
  zip.Abort();
  context.State.StopRequest = engine::kStopForcedByArchive;
}

// The events of add, extract and delete as the window shows them.
ArchiveEvents OperationEvents(SyncContext& context, ZipComponent& zip) {
  // The callbacks hold references to `context` and `zip`, so both must outlive the archive that
  // carries these events.
  ArchiveEvents events;
  auto started = [&context, &zip](const char* label, const char* status, const std::string& member,
                                  std::int64_t size) {
    engine::Gauges& progress = context.State.Progress;
    ++context.Counters.CurrentFileNo;
    zip.CompressionMessage = label;
    progress.CurrentFileName = FileNameOnly(member);
    context.StatusMsg(status + progress.CurrentFileName);
    progress.FileGauge = 0;
    progress.ActiveFileSize = engine::FormatByteSize(size);
    // The full size is added when a member starts, not when it ends, so the folder gauge already
    // includes the member being worked on.
    zip.ZipBytesDone += size;
    context.Ui.NotifyChanged(engine::Changed::Gauges);
    PollDuringOperation(context, zip);
  };
  events.OnAdding = [started](const std::string& name, std::int64_t size) {
    started("Compressing", "Compressing file: ", name, size);
  };
  events.OnUpdating = [started](const std::string& name, std::int64_t size) {
    started("Updating", "Updating files: ", name, size);
  };
  events.OnExtracting = [started](const std::string& name, std::int64_t size) {
    started("Expanding", "Expanding file: ", name, size);
  };
  events.OnStatus = [&context, &zip](int percent) {
    engine::Gauges& progress = context.State.Progress;
    // While the current name is "none" the gauges stay as they are, but the stop poll below still
    // runs.
    if (progress.CurrentFileName != "none") {
      progress.FileGauge = percent;
      const std::int64_t total = context.State.Delta.ComparisonTotal;
      // Without a known total there is nothing to divide by, and the folder gauge keeps its value.
      // With 300 bytes started of 1200 it shows 25; with 2 of 3 it rounds to 67.
      if (total > 0) {
        const double share = static_cast<double>(zip.ZipBytesDone) / static_cast<double>(total) * 100.0;
        progress.DirGauge = static_cast<int>(std::lround(share));
      }
      // At 100 percent the display passes from the member to the archive being written: the
      // archive's name replaces the file's, the size is blanked and the gauge goes back to 50.
      if (percent >= 100) {
        zip.CompressionMessage = "Writing";
        progress.CurrentFileName = engine::LastPathPart(context.ArchiveName);
        progress.ActiveFileSize.clear();
        progress.FileGauge = 50;
      }
      context.Ui.NotifyChanged(engine::Changed::Gauges);
    }
    PollDuringOperation(context, zip);
  };
  events.OnDeleting = [&context](const std::string& name) {
    context.StatusMsg("Deleting compressed file: " + name);
  };
  events.OnSpaceCheck = [&context](const ArchiveMember& member, const std::string& folder) {
    return MemberSpaceCheck(context, member, folder);
  };
  // True carries on past the member, false ends the operation. Abort also sets the stop request,
  // so that the walk around the operation ends and not just this archive.
  events.OnPwdQuery = [&context](const std::string& name) {
    const int answer = engine::HandleRunError(context, WrongPasswordMessage(name), engine::kErrorAbortIgnore);
    if (answer != engine::kMrAbort) return true;
    context.State.StopRequest = engine::kStopForcedByArchive;
    return false;
  };
  return events;
}

// The include text cut to its first 100 characters, split at every ";" (empty pieces kept).
std::vector<std::string> IncludePatterns(const std::string& include) {
  // "*.jpg;*.png;" gives "*.jpg", "*.png" and an empty piece. The cut counts characters, not
  // patterns, so a pattern lying across the limit is used in its shortened form.
  const std::string text = include.substr(0, kIncludeTextLimit);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = text.find(';', start);
    pieces.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  return pieces;
}

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name) {
  for (const std::string& pattern : patterns) {
    // Empty pieces come from the closing ";" and are passed over. An include text of just ";"
    // therefore matches no file.
    if (!pattern.empty() && platform::MatchesWildcard(pattern, name)) return true;
  }
  return false;
}

// A message given once per report: an archive listed several times in a run tells it once.
void ReportOnce(SyncContext& context, ZipComponent& zip, const std::string& message) {
  if (context.Reports.Page(reporting::kMessages).FindNoCase(message) >= 0) return;
  zip.TellLogOnly(message);
}

void ReportDuplicates(SyncContext& context, ZipComponent& zip, const ZipOutcome& outcome, const std::string& archive) {
  for (const std::string& name : outcome.Duplicates) {
    ReportOnce(context, zip,
               engine::MessageLabel("Zip Error:") + "member passed over, a later one of its name is used: " + name +
                   " in " + archive);
  }
}

}  // namespace

// Reports the message at once and, while no log is open, also keeps it for WriteHeldMessages. The
// search of held_ keeps a repeated message from being written twice later.
void ZipComponent::TellLogOnly(const std::string& message) {
  engine::HandleRunError(context_, message, engine::kErrorLogOnly);
  if (context_.Log.LogOpen() == 0 && std::find(held_.begin(), held_.end(), message) == held_.end()) {
    held_.push_back(message);
  }
}

void ZipComponent::WriteHeldMessages() {
  // Returning early leaves the messages held, so callers may call this at any time without losing
  // them.
  if (context_.Log.LogOpen() == 0) return;
  // Only those of this run: a new run clears the report, and its own listing tells them again.
  for (const std::string& message : held_) {
    if (context_.Reports.Page(reporting::kMessages).FindNoCase(message) >= 0) {
      context_.WriteLogLine(message, reporting::LogKind::FileErrorLine);
    }
  }
  // Drops the messages that were passed over as well, so that none of an earlier run comes up
  // again.
  held_.clear();
}

ZipArchive ZipComponent::Archive(const std::string& path) const {
  if (context_.ProgramFolder.empty()) return ZipArchive(context_.Fs, path);
  return ZipArchive(context_.Fs, path, engine::AddBackslash(context_.ProgramFolder) + "HVTEMP00/");
}

// Checks a file's name against the archive's members and the files placed before it. The plan is
// kept from call to call and rebuilt when context.ArchiveName changes or EndFolder has dropped it;
// rebuilding it for each file would forget the names already placed.
bool ZipComponent::PlaceFile(const std::string& path, std::string& reason) {
  if (!plan_ || planArchive_ != context_.ArchiveName) {
    planArchive_ = context_.ArchiveName;
    ZipArchive archive = Archive(planArchive_);
    platform::FileSystem& fs = context_.Fs;
    plan_ = std::make_unique<MemberNamePlan>(
        archive.UsedMemberNames(),
        [&fs](const std::string& folder, const std::string& name) { return ExactFileExists(fs, folder, name); });
  }
  // "/data/in/a.txt" is split into the folder "/data/in/", with its slash, and the name "a.txt".
  const std::string name = engine::LastPathPart(path);
  return plan_->Place(path.substr(0, path.size() - name.size()), name, reason).has_value();
}

// Extracts one member through an extractor that stays open between calls, so an archive is opened
// once for a run of members. Another context.ArchiveName opens a new one. ExtractDirectory and the
// password are handed over at opening, so a change to either takes effect only with the next
// extractor.
int ZipComponent::ExtractMember(const std::string& member) {
  if (!extractor_ || extractArchive_->Path() != context_.ArchiveName) {
    // The extractor was built on the old archive object, so it goes before that object is
    // replaced.
    extractor_.reset();
    extractArchive_ = std::make_unique<ZipArchive>(Archive(context_.ArchiveName));
    extractArchive_->Events = OperationEvents(context_, *this);
    extractor_ = std::make_unique<MemberExtractor>(*extractArchive_, ExtractDirectory, password_);
    const ZipOutcome opened = extractor_->Open();
    if (opened.Status != ZipStatus::Ok) {
      // Without an extractor the next call tries to open the archive again instead of using one
      // that failed to open.
      extractor_.reset();
      return ZipResult(context_, opened, "expanding");
    }
    ReportDuplicates(context_, *this, opened, context_.ArchiveName);
  }
  ZipOutcome outcome;
  int spaceAnswer = 0;
  MemberResult result = MemberResult::Failed;
  {
    // The inner block ends Running before the result is handled, so the password question and the
    // messages below come when the extraction is over.
    Running running(*this, *extractArchive_);
    result = extractor_->ExtractOne(member, outcome, spaceAnswer);
  }
  switch (result) {
    case MemberResult::Written:
      return engine::kTransferDone;
    case MemberResult::WrongPassword:
      // A false answer means that the user chose to abort, which ends the pass; otherwise just
      // this member is skipped.
      if (extractArchive_->Events.OnPwdQuery && !extractArchive_->Events.OnPwdQuery(member)) {
        return engine::kTransferStopPass;
      }
      return engine::kTransferIgnored;
    // The code comes back from ExtractOne in spaceAnswer and is returned unchanged, so that the
    // choice between leaving the folder and stopping the pass is kept.
    case MemberResult::NoSpace:
      return spaceAnswer;
    case MemberResult::Aborted:
      return engine::kTransferStopPass;
    case MemberResult::NotFound:
      // Adds the problem by hand, so that ZipResult has a line to tell for a member that is not
      // there.
      outcome.Failures.push_back({member, "no such member"});
      break;
    case MemberResult::Refused:
    case MemberResult::Failed:
      break;
  }
  (void)ZipResult(context_, outcome, "expanding");
  return engine::kTransferFailed;
}

// Drops what was kept for the current archive, the extractor before the archive it was built on.
// The next PlaceFile then reads the member names afresh, including those added since.
void ZipComponent::EndFolder() {
  extractor_.reset();
  extractArchive_.reset();
  plan_.reset();
  planArchive_.clear();
}

ZipComponent::ZipComponent(engine::SyncContext& context, std::string& passWordName, const std::string& compressedExt)
    : context_(context), password_(passWordName), compressedExt_(compressedExt) {}

ZipComponent::~ZipComponent() = default;

// Asks the user when a member does not fit on the target. Once the question is put, the member is
// not written: Yes leaves the folder and any other answer stops the pass.
int MemberSpaceCheck(SyncContext& context, const ArchiveMember& member, const std::string& folder) {
  if (context.Options.IgnoreTargetSpace || platform::IsNetworkPath(folder)) return engine::kTransferDone;
  const std::int64_t freeSpace = context.Fs.FreeSpace(folder);
  // A free space of -1 is let through rather than taken as a full disk. An exact fit passes too:
  // 800 bytes free take a member of 800, while 799 raise the question.
  if (freeSpace == -1 || freeSpace >= member.Size) return engine::kTransferDone;
  const std::vector<platform::MountEntry> mounts = context.CurrentMounts();
  const std::string root = platform::UpperCase(platform::DriveRoot(folder, mounts));
  const int answer = engine::HandleRunError(
      context, "Target Drive \"" + root + "\" Does Not Have Enough Available Space!", engine::kErrorDiskFull);
  return answer == engine::kMrYes ? engine::kTransferLeaveFolder : engine::kTransferStopPass;
}

void ZipComponent::Abort() {
  // Does nothing when no archive is running, so a late stop does no harm.
  if (running_ != nullptr) running_->Abort();
}

// "zip" and ".zip" both give ".zip", and an empty text gives ".". The limit of ten characters
// includes the dot: ".compressed" becomes ".compresse".
std::string CompressedExtFrom(const std::string& compressedFileExt) {
  std::string ext = !compressedFileExt.empty() && compressedFileExt.front() == '.' ? compressedFileExt
                                                                                   : "." + compressedFileExt;
  return ext.substr(0, 10);
}

// At a drive root the name gets a prefix: with "/mnt/usb" mounted and ".zip" the path is
// "/mnt/usb/ROOT_usb.zip". Elsewhere "/data/photos" gives "/data/photos/photos.zip".
std::string FolderArchivePath(const std::string& folder, const std::string& compressedExt,
                              const std::vector<platform::MountEntry>& mounts) {
  const std::string trimmed = engine::WithoutTrailingSlash(folder);
  if (platform::IsDriveRoot(trimmed, mounts)) {
    return engine::AddBackslash(trimmed) + "ROOT_" + engine::LastPathPart(trimmed) + compressedExt;
  }
  return CommandArchivePath(folder, compressedExt);
}

// Builds the path without looking at the mounts, so a drive root gets no "ROOT_" here. The
// trailing slash is removed first, so a folder gives the same path with or without it.
std::string CommandArchivePath(const std::string& folder, const std::string& compressedExt) {
  const std::string trimmed = engine::WithoutTrailingSlash(folder);
  return engine::AddBackslash(trimmed) + engine::LastPathPart(trimmed) + compressedExt;
}

std::string FolderArchiveName(const engine::SyncContext& context, const ZipComponent& zip, Side side) {
  const std::vector<platform::MountEntry> mounts = context.CurrentMounts();
  return FolderArchivePath(SideFolder(context, side), zip.CompressedExt(), mounts);
}

// Fills the side's list from context.ArchiveName and returns the number of lines. It adds to
// zip.ListedBytes without resetting it; ListArchive does that beforehand.
std::size_t FillListFromArchive(SyncContext& context, ZipComponent& zip, Side side) {
  // The walk's listings come after the log has opened; those of the run's start do not.
  zip.WriteHeldMessages();
  engine::FileList& list = SideList(context, side);
  list.Clear();
  // The closing ";" is stored in the option itself through SetOption, not just in a local copy, so
  // this happens once and later listings find it there.
  if (!context.Options.IncludeString.ends_with(';')) {
    engine::SetOption(context, engine::Option::IncludeString, context.Options.IncludeString + ";");
  }
  const std::vector<std::string> patterns = IncludePatterns(context.Options.IncludeString);

  ZipArchive archive = zip.Archive(context.ArchiveName);
  std::int64_t count = 0;
  (void)archive.Count(count);
  // The notice appears from 101 files on. The count covers the archive before selection, so the
  // list may end up shorter.
  if (count > 100) context.StatusMsg("Listing " + std::to_string(count) + " files...");

  const std::string folder = engine::AddBackslash(SideFolder(context, side));
  archive.Events.OnListing = [&](const ArchiveMember& member) {
    const std::optional<std::string> name = MemberFileName(member.Name);
    // The tests run from left to right, so SelectListedFile sees only members that have a usable
    // file name, are not directories and match a pattern. The bytes added are the uncompressed
    // size, for accepted members alone.
    if (name && !(member.Attributes & platform::kAttrDirectory) && MatchesAny(patterns, *name) &&
        engine::SelectListedFile(context, *name, folder, side, member.CompressedSize,
                                 member.Attributes & platform::kAttrFileBits, member.DosTime, member.Size)) {
      zip.ListedBytes += member.Size;
    }
    // Polled for every member, listed or not, so that a stop also ends a long archive in which
    // nothing matches.
    if (engine::PollStop(context) > 0) zip.Abort();
  };
  {
    ZipComponent::Running running(zip, archive);
    // A pre-sync report changes nothing on any disk: the leftovers wait for a run.
    const ZipOutcome outcome = archive.List(!context.State.PreSyncRun);
    // Set for an archive that could not be read, so that its empty or partial list can be told
    // from that of an archive which is missing or has no matching files.
    zip.ListFailed = outcome.Status == ZipStatus::Failed;
    ReportDuplicates(context, zip, outcome, context.ArchiveName);
    (void)ZipResult(context, outcome, "reading archive contents", &zip);
  }
  // Adds the archive's full count, not the selected lines, and only for the source, so that a
  // run's total does not count both sides.
  if (context.State.OperationActive && side == Side::Source) context.Counters.TotalFileCount += count;
  context.Ui.NotifyChanged(ListChanged(side));
  return list.Items.size();
}

// Sets the archive name and clears the byte sum before filling, because FillListFromArchive uses
// both as they stand. A missing archive is not an error: the list is emptied, both texts show "0"
// and ListFailed stays false.
void ListArchive(SyncContext& context, ZipComponent& zip, Side side) {
  zip.SideTag = side;
  context.ArchiveName = FolderArchiveName(context, zip, side);
  zip.ListedBytes = 0;
  ArchivePanel& panel = zip.Panel(side);
  panel.Red = true;
  zip.ListFailed = false;
  if (!ZipArchive(context.Fs, context.ArchiveName).Missing()) {
    const std::size_t lines = FillListFromArchive(context, zip, side);
    panel.FileCountText = std::to_string(lines);
    panel.FolderSizeText = engine::FormatByteSize(zip.ListedBytes);
  } else {
    SideList(context, side).Clear();
    panel.FileCountText = "0";
    panel.FolderSizeText = "0";
    context.Ui.NotifyChanged(ListChanged(side));
  }
  context.StatusMsg("Ready");
}

void ListPanel(SyncContext& context, ZipComponent& zip, Side side) {
  if (ListPanelArchive(context, zip, side)) return;
  engine::ListFolderFiles(context, side);
  FolderPanelListed(context, zip, side);
}

// True means that the archive has filled the list, and the folder must not be listed over it. On
// false the caller lists the folder and then calls FolderPanelListed. The view is enabled or
// disabled by the archive's existence either way.
bool ListPanelArchive(SyncContext& context, ZipComponent& zip, Side side) {
  ArchivePanel& panel = zip.Panel(side);
  const std::string archive = FolderArchiveName(context, zip, side);
  if (ZipArchive(context.Fs, archive).Exists()) {
    panel.ViewCompressedEnabled = true;
    if (panel.ViewCompressed) {
      ListArchive(context, zip, side);
      return true;
    }
  } else {
    panel.ViewCompressedEnabled = false;
    panel.Red = false;
  }
  return false;
}

// Reads the list and the side's byte counter as the folder listing left them, so it must come
// after that listing.
void FolderPanelListed(SyncContext& context, ZipComponent& zip, Side side) {
  ArchivePanel& panel = zip.Panel(side);
  const std::int64_t bytes = side == Side::Source ? context.Counters.SDirSize : context.Counters.TDirSize;
  panel.FileCountText = std::to_string(SideList(context, side).Items.size());
  panel.FolderSizeText = bytes == 0 ? "0" : engine::FormatByteSize(bytes);
  context.Ui.NotifyChanged(ListChanged(side));
}

// Adds zip.FilesToProcess to the archive named by context.ArchiveName or extracts from it, then
// returns ZipResult's code. The gauges and ZipBytesDone start at zero for each archive, so the
// folder gauge shows one operation and not the whole walk.
int RunZipOperation(SyncContext& context, ZipComponent& zip, ZipMode mode) {
  const engine::SyncOptions& options = context.Options;
  engine::Gauges& progress = context.State.Progress;
  zip.CompressionMessageVisible = true;
  progress.FileGauge = 0;
  progress.DirGauge = 0;
  zip.ZipBytesDone = 0;
  context.Counters.CurrentFileNo = 0;
  context.Ui.NotifyChanged(engine::Changed::Gauges);

  ZipArchive archive = zip.Archive(context.ArchiveName);
  archive.Events = OperationEvents(context, zip);
  // Cleared before either mode runs: consolidation deletes the files named here, so names from an
  // earlier folder must not survive an extraction or an add that stores nothing.
  zip.LastStored.clear();
  int result = 0;
  {
    ZipComponent::Running running(zip, archive);
    if (mode == ZipMode::Add) {
      AddOptions add;
      add.Level = LevelOf(options.CompressionSpeed);
      add.Password = zip.Password();
      // Either option is enough to let hidden files in.
      add.IncludeHidden = options.ReplicateFolders || options.CheckHidden;
      const ZipOutcome outcome = archive.Add(zip.FilesToProcess, add);
      // Emptied whatever the outcome, so that a failed add does not carry its files into the next
      // folder's archive. Extraction leaves the list to the caller.
      zip.FilesToProcess.clear();
      zip.LastStored = outcome.Done;
      result = ZipResult(context, outcome, "compressing");
    } else {
      const ZipOutcome outcome = archive.Extract(zip.FilesToProcess, zip.ExtractDirectory, zip.Password());
      ReportDuplicates(context, zip, outcome, context.ArchiveName);
      result = ZipResult(context, outcome, "expanding");
    }
  }
  zip.CompressionMessageVisible = false;
  context.Ui.NotifyChanged(engine::Changed::Gauges);
  return result;
}

// Deletes the members named in zip.FilesToProcess and empties the list even on failure. Running
// lasts until the function returns, so it still covers the reporting.
int RunZipDelete(SyncContext& context, ZipComponent& zip) {
  ZipArchive archive = zip.Archive(context.ArchiveName);
  archive.Events = OperationEvents(context, zip);
  ZipComponent::Running running(zip, archive);
  const ZipOutcome outcome = archive.Delete(zip.FilesToProcess);
  zip.FilesToProcess.clear();
  return ZipResult(context, outcome, "Deleting");
}

// Tells each refused name and each failure on its own line, then maps the status to a transfer
// code. With `zip` the messages go through TellLogOnly, which holds them until the log opens; the
// listing needs that, as it may run before then. Without it they go straight to the error handler.
int ZipResult(SyncContext& context, const ZipOutcome& outcome, const std::string& description, ZipComponent* zip) {
  const auto tell = [&](const std::string& message) {
    if (zip != nullptr) zip->TellLogOnly(message);
    else engine::HandleRunError(context, message, engine::kErrorLogOnly);
  };
  const std::string label = engine::MessageLabel("Zip Error:");
  for (const std::string& name : outcome.Refused) {
    tell(label + description + ", name refused: " + name);
  }
  for (const ZipOutcome::Problem& problem : outcome.Failures) {
    tell(label + description + ", " + problem.Name + ": " + problem.Detail);
  }
  switch (outcome.Status) {
    case ZipStatus::Ok:
    case ZipStatus::NoArchive:
      // One failed member makes the whole result a failure, even when the archive was written.
      // Refused names are told but do not change the code, and a missing archive counts as done.
      return outcome.Failures.empty() ? engine::kTransferDone : engine::kTransferFailed;
    case ZipStatus::NoSpace:
      return engine::kTransferLeaveFolder;
    case ZipStatus::WrongPassword:
      // Returned without a message, so a caller that wants the wrong password told does so itself,
      // as ChangePassword does.
      return engine::kTransferIgnored;
    case ZipStatus::Aborted:
      return engine::kTransferStopPass;
    case ZipStatus::Failed:
      break;
  }
  // Failures of single members or files have been told one by one.
  if (outcome.Failures.empty()) {
    tell(label + description + ", " + outcome.Detail);
  }
  return engine::kTransferFailed;
}

std::string WrongPasswordMessage(const std::string& memberName) {
  return "File (" + FileNameOnly(memberName) + ") cannot be accessed.  Password is incorrect!";
}

}  // namespace halvoren::compression
