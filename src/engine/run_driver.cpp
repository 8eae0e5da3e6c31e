#include "engine/run_driver.h"

#include <array>
#include <memory>

#include "engine/listing_read_ahead.h"
#include "engine/tree_read_ahead.h"
#include "engine/task_pool.h"

#include <algorithm>

#include <cstring>
#include <ctime>
#include <exception>
#include <optional>

#include "engine/context.h"
#include "engine/copies_ahead.h"
#include "engine/file_copy.h"
#include "engine/folder_listing.h"
#include "engine/folder_pair.h"
#include "engine/folder_pass.h"
#include "engine/partners.h"
#include "engine/scoped_value.h"
#include "engine/stop_and_errors.h"
#include "engine/unmatched.h"
#include "platform/mounts.h"
#include "platform/real_path.h"
#include "platform/text.h"
#include "reporting/text_layout.h"

namespace halvoren::engine {

namespace {

bool FolderExists(SyncContext& context, const std::string& path) { return platform::IsFolder(context.Fs, path); }

// True when the target answers for `folder` although its parent holds no item of exactly that
// name: the file system folds case, and the folder is a sibling's of another spelling.
bool TargetFoldsOnto(SyncContext& context, const std::string& folder) {
  const std::string path = WithoutTrailingSlash(folder);
  if (!context.Fs.Stat(path, false)) return false;
  platform::SearchOptions search;
  search.AcceptAttributes = platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem;
  search.ReadStoredAttributes = false;
  search.IncludeOtherKinds = true;
  auto listed = context.Fs.FindEntries(ParentWithSlash(path), "*.*", search);
  if (!listed) return true;
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : listed.Value) names.push_back(entry.Name);
  const std::string name = LastPathPart(path);
  const std::size_t partner = MatchPartners({name}, names).front();
  return partner == kNoPartner || names[partner] != name;
}

void TakeOutOfUnmatched(SyncContext& context, const std::string& target) {
  std::string folder = WithoutTrailingSlash(target);
  context.AddReportEntry(reporting::MarkedEntry(LastPathPart(folder), ParentWithSlash(folder),
                                                reporting::DateForm::FolderMark, "Delete UnMatched Folder"),
                         reporting::kUnMatched);
}

void UpdateTitle(SyncContext& context, std::int64_t value) {
  if (context.State.MinimizedToTaskbar) {
    context.State.Title = std::to_string(value) + ": Halvoren";
    context.Ui.NotifyChanged(Changed::Title);
  }
}

void WriteSummary(SyncContext& context, const SyncOptions& o, Originator originator) {
  using reporting::LogKind;
  const RunCounters& c = context.Counters;
  context.WriteLogLine(std::string(55, '-'), LogKind::PlainLine);
  context.WriteLogLine("     " + o.UseFileDatesLabel, LogKind::PlainLine);
  context.WriteLogLine("   File Filters: " + o.IncludeString, LogKind::PlainLine);
  context.WriteLogLine(o.ExcludeString.empty() ? "File Exclusions: None" : "File Exclusions: " + o.ExcludeString,
                       LogKind::PlainLine);
  if (o.MaxFileSize != "0") context.WriteLogLine("Exclude Files >  " + o.MaxFileSize, LogKind::PlainLine);
  if (o.MinFileSize != "0") context.WriteLogLine("Exclude Files <  " + o.MinFileSize, LogKind::PlainLine);
  context.WriteLogLine(reporting::PadLeft(std::to_string(c.TotFilesUpdated), 6) + " Files updated.", LogKind::PlainLine);
  context.WriteLogLine(reporting::PadLeft(std::to_string(c.TotFilesAdded), 6) + " Files added.", LogKind::PlainLine);
  context.WriteLogLine(reporting::PadLeft(std::to_string(c.TotalFilesCheckedValue), 6) + " Files checked.", LogKind::PlainLine);
  context.WriteLogLine("", originator == Originator::PreReportButton ? LogKind::ClosePreSyncReport
                                                                     : LogKind::CloseSyncLog);
}

bool Deleting(const SyncOptions& options) { return options.DeleteUnmatched || options.ReplicateFolders; }

// Why a folder pair cannot be synchronised under `options`, or empty when it can. Sets `excluded` to the source folder that is the target (the walk leaves it
// out) when the target lies inside the source.
std::string FolderPairProblem(SyncContext& context, const SyncOptions& options, const std::string& source,
                              const std::string& target, std::string* excluded) {
  if (source.empty()) return "no source folder is set";
  if (target.empty()) return "no target folder is set";
  const std::optional<std::string> realSource = platform::RealPath(source);
  if (!realSource || !FolderExists(context, *realSource)) return "the source folder is not a folder: " + source;
  const std::optional<std::string> realRoot = platform::RealPath(target);
  if (!realRoot || !FolderExists(context, *realRoot)) return "the target folder is not a folder: " + target;
  if (std::string missing = MissingSourceProblem(context, source); !missing.empty()) return missing;
  if (std::string nested = NestingProblem(context.Fs, source, target, options.CreateSubFolder, Deleting(options), false,
                                          excluded);
      !nested.empty()) {
    return nested;
  }
  RememberSourceMedium(context, source);
  return {};
}

// Takes a batch row's entries out of the folder queue.
void DropQueuedRow(WalkState& walk, int row) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < walk.QueueTags.size(); ++i) {
    if (walk.QueueTags[i].Row == row) continue;
    walk.SourceDirList[kept] = walk.SourceDirList[i];
    walk.TargetDirList[kept] = walk.TargetDirList[i];
    walk.QueueTags[kept] = walk.QueueTags[i];
    ++kept;
  }
  walk.SourceDirList.resize(kept);
  walk.TargetDirList.resize(kept);
  walk.QueueTags.resize(kept);
}

void ReportRowNotRun(SyncContext& context, int row, const std::string& reason) {
  HandleRunError(context, MessageLabel("Batch row not run:") + "row " + std::to_string(row) + ": " + reason,
                 kErrorDefaultBox);
}

void RefuseRun(SyncContext& context, const std::string& reason) {
  const std::string text = MessageLabel("Run not started:") + reason;
  HandleRunError(context, text, kErrorDefaultBox);
  // Not "Done!": the run did nothing, and its summary counts nothing of an earlier run's.
  context.Counters.ResetForRun();
  context.Counters.TotItemsDeleted = 0;
  context.StatusMsg(text);
}

// Writes what the run wrote to its disks before the run reports its end.
void FlushWrittenFileSystems(SyncContext& context, WalkState& walk) {
  for (const auto& [device, folder] : walk.WrittenFileSystems) {
    if (auto flushed = context.Fs.FlushFileSystem(folder); !flushed) {
      HandleRunError(context,
                     MessageLabel("Could not flush to disk:") + folder + " (" + std::strerror(flushed.Error) + ")", kErrorDefaultBox);
    }
  }
  walk.WrittenFileSystems.clear();
  walk.WrittenFolders.clear();
}

}  // namespace

RunOutcome SyncButtonClick(SyncContext& context, Originator originator) {
  if (context.BusyCount > 0) return RunOutcome::NotStarted;
  RunState& state = context.State;
  if (state.RunActive) return RunOutcome::NotStarted;
  if (!(context.Options.RunBatchList && context.Batch != nullptr)) {
    const std::string problem =
        FolderPairProblem(context, context.Options, context.SourcePanel.Folder, context.TargetPanel.Folder, nullptr);
    if (!problem.empty()) {
      context.ClearReport();
      RefuseRun(context, problem);
      return RunOutcome::NotStarted;
    }
  }
  context.Counters.TotItemsDeleted = 0;
  const ScopedValue<bool> running(state.RunActive, true, false);
  RunOutcome outcome = RunOutcome::NotStarted;
  if (context.Options.DeleteUnMatchPriorToSync) {
    outcome = RunSynchronization(context, originator);
    // The second run synchronises what the first one left after its deletion.
    const ScopedValue<bool> secondRun(context.Options.DeleteUnMatchPriorToSync, false, true);
    if (!state.RunStopped) outcome = RunSynchronization(context, originator);
  } else {
    outcome = RunSynchronization(context, originator);
  }
  return outcome;
}

RunOutcome RunSynchronization(SyncContext& context, Originator originator) {
  RunState& state = context.State;
  RunCounters& counters = context.Counters;
  const bool preReport = originator == Originator::PreReportButton;
  ScopedValue<bool> reportOnly(state.PreSyncRun, preReport);
  WalkState walk;
  const Registration<WalkState> walking(context.Walk, walk);

  if (!(context.Options.RunBatchList && context.Batch != nullptr)) {
    // Called without the command, the run still refuses a pair it cannot synchronise safely.
    std::string excluded;
    const std::string problem = FolderPairProblem(context, context.Options, context.SourcePanel.Folder,
                                                  context.TargetPanel.Folder, &excluded);
    if (!problem.empty()) {
      context.ClearReport();
      RefuseRun(context, problem);
      return RunOutcome::NotStarted;
    }
    if (!excluded.empty()) walk.WalkExcludedSources.push_back(excluded);
  }
  if (!state.RunActive) counters.TotItemsDeleted = 0;

  context.SetCursor(true);
  state.RunStopped = false;
  context.Mounts = context.Fs.Mounts();
  state.RunStartSource = context.SourcePanel.Folder;
  state.RunStartTarget = context.TargetPanel.Folder;
  context.Fs.SetRunRoots({context.SourcePanel.Folder, context.TargetPanel.Folder});
  context.Ui.LockControls(true);
  state.RunStartedAt = context.Time.WallSeconds();
  ClearDelta(context);
  state.SavedTarget = context.TargetPanel.Folder != context.SourcePanel.Folder ? context.TargetPanel.Folder : std::string();

  counters.ResetForRun();
  state.Progress.FolderGauge = 0;
  context.ClearReport();
  state.DirDelList.clear();
  if (context.Compressing()) {
    const bool compressTarget = context.Options.CompressExpand == CompressDirection::CompressTarget;
    SetArchiveMarkers(context, compressTarget);
    context.Archive->ClearFileList();
    context.Archive->ListArchiveSide(compressTarget ? Side::Target : Side::Source);
  } else {
    SetArchiveMarkers(context, false);
    if (context.Archive != nullptr) context.Archive->ViewsOff();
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

  if (const std::optional<std::string> target = RunTarget(context, walk, originator, context.TargetPanel.Folder)) {
    context.StatusMsg("Counting source folders....");
    walk.SourceFolder = context.SourcePanel.Folder;
    walk.TargetFolder = *target;
    {
      const ScopedValue<bool> quiet(context.Options.DisplayMessages, false);
      QueueSourceFolders(context, walk, originator, *target);
    }
    try {
      if (context.Options.RunBatchList && context.Batch != nullptr) {
        // The first row the walk runs, which is row 1 unless row 1 is not run.
        const int first = walk.QueueTags.empty() ? 1 : walk.QueueTags.front().Row;
        if (context.Batch->InitiateBatchItem(first) != 0 && !walk.QueueTags.empty()) {
          ReportRowNotRun(context, first, "a folder cannot be reached");
          DropQueuedRow(walk, first);
        }
        state.OperationActive = false;
      }
      state.WalkStartSource = context.SourcePanel.Folder;
      (void)SyncDirectories(context, walk, originator);
    } catch (const std::exception& error) {
      HandleRunError(context, error.what(), kErrorDefaultBox);
    }
  }

  RemoveCreatedFolders(context);
  context.Fs.SetRunRoots({});
  state.Progress.FolderGauge = 0;
  state.Progress.ActiveFileSize = "0";
  counters.DirFileCount = 0;
  counters.PreFolderCount = 0;

  FlushWrittenFileSystems(context, walk);
  WriteSummary(context, context.Options, originator);
  // The first of two runs (deletion before the sync) keeps a dial-up connection for the second.
  if (!context.Options.DeleteUnMatchPriorToSync || state.RunStopped) {
    const std::vector<StopListener*> listeners = context.StopListeners;
    for (StopListener* listener : listeners) listener->RunEnded();
  }

  if (FolderExists(context, state.WalkStartSource)) context.SourcePanel.Folder = state.WalkStartSource;
  context.TargetPanel.Folder = !state.SavedTarget.empty() ? state.SavedTarget : state.WalkStartSource;

  context.Ui.LockControls(false);
  walk.SourceDirList.clear();
  walk.TargetDirList.clear();
  walk.QueueTags.clear();
  if (!FolderExists(context, context.SourcePanel.Folder)) context.SourcePanel.Folder = state.RunStartSource;
  if (!FolderExists(context, context.TargetPanel.Folder)) context.TargetPanel.Folder = context.SourcePanel.Folder;

  if (state.MinimizedToTaskbar) {
    state.Title = "Done: Halvoren";
    context.Ui.NotifyChanged(Changed::Title);
  }
  state.StopRequest = kNoStop;
  state.StopConfirmedOutside = false;
  (void)PollStop(context);
  context.RefreshFileListings();
  context.SetCursor(false);
  if (!context.Unattended) {
    context.Ui.Beep();
    context.Ui.Beep();
  }
  const bool messages = context.Reports.HasMessages();
  context.StatusMsg(messages ? "Done: There are messages!" : "Done!");
  context.FlushNotices();
  context.Ui.NotifyChanged(Changed::Everything);
  if (state.RunStopped) return RunOutcome::Stopped;
  return messages ? RunOutcome::DoneWithMessages : RunOutcome::Done;
}

std::optional<std::string> RunTarget(SyncContext& context, WalkState& walk, Originator originator,
                                     const std::string& target) {
  if (!IntoSubFolder(context.SourcePanel.Folder, target, context.Options.CreateSubFolder)) return target;
  const std::string sourceName = LastPathPart(WithoutTrailingSlash(context.SourcePanel.Folder));
  const std::string into = AddBackslash(target) + TargetSubFolderName(context.Fs, target, sourceName);
  if (!EnsureTargetFolder(context, walk, originator, into)) return std::nullopt;
  if (!FolderExists(context, into)) {
    HandleRunError(context, "Cannot Create/Change Folder: " + into, kErrorDefaultBox);
    return std::nullopt;
  }
  return into;
}

void QueueSourceFolders(SyncContext& context, WalkState& walk, Originator originator, const std::string& target) {
  RunState& state = context.State;
  RunCounters& counters = context.Counters;
  walk.SourceDirList.clear();
  walk.TargetDirList.clear();
  walk.QueueTags.clear();
  counters.PreFolderCount = 0;
  auto queuePair = [&](const std::string& sourceFolder, const std::string& targetFolder) {
    walk.SourceDirList.push_back(sourceFolder);
    walk.TargetDirList.push_back(targetFolder);
  };
  if (context.Options.RunBatchList && context.Batch != nullptr) {
    BatchSource& batch = *context.Batch;
    // Every row's folders are roots of the run, so that a folder swapped for a link in any row
    // only makes its calls fail.
    std::vector<std::string> roots = {state.RunStartSource, state.RunStartTarget};
    try {
      const int rows = batch.RowCount();
      for (int row = 1; row <= rows; ++row) {
        if (PollStop(context) > 0) break;
        // A row that is not run queues nothing: no marker of it can be taken for a folder, and
        // its options never reach the rows after it.
        const bool hasSource = !batch.RowSource(row).empty();
        const bool hasTarget = !batch.RowTarget(row).empty();
        if (!hasSource && !hasTarget) continue;
        if (!hasSource || !hasTarget) {
          ReportRowNotRun(context, row, hasSource ? "no target folder is set" : "no source folder is set");
          continue;
        }
        if (batch.InitiateBatchItem(row) != 0) {
          ReportRowNotRun(context, row, "a folder cannot be reached");
          continue;
        }
        {
          std::string excluded;
          const std::string problem = FolderPairProblem(context, context.Options, context.SourcePanel.Folder,
                                                        batch.RowTarget(row), &excluded);
          if (!problem.empty()) {
            ReportRowNotRun(context, row, problem);
            continue;
          }
          if (!excluded.empty()) walk.WalkExcludedSources.push_back(excluded);
          roots.push_back(context.SourcePanel.Folder);
          roots.push_back(batch.RowTarget(row));
        }
        context.RefreshFileListings();
        context.StatusMsg("Working.....");
        const std::size_t first = walk.SourceDirList.size();
        if (context.Options.IncludeSubFolderOption) {
          const std::optional<std::string> rowTarget = RunTarget(context, walk, originator, batch.RowTarget(row));
          if (rowTarget && !rowTarget->empty()) {
            std::int64_t below = QueueFolderTree(context, walk, context.SourcePanel.Folder, *rowTarget);
            if (below >= 0) counters.PreFolderCount += 1;
            UpdateTitle(context, counters.PreFolderCount);
          }
        } else {
          queuePair(context.SourcePanel.Folder, batch.RowTarget(row));
          counters.PreFolderCount += 1;
          UpdateTitle(context, counters.PreFolderCount);
        }
        if (walk.SourceDirList.size() == first) {
          ReportRowNotRun(context, row, "its target folder cannot be created");
          continue;
        }
        walk.QueueTags.resize(walk.SourceDirList.size(), QueueTag{row, false});
        queuePair(kNextMarker, kNextMarker);
        walk.QueueTags.push_back(QueueTag{row, true});
        if (PollStop(context) > 0) break;
      }
    } catch (const std::exception& error) {
      HandleRunError(context, error.what(), kErrorDefaultBox);
    }
    // An error while queueing a row leaves its entries without tags: they are not walked.
    walk.SourceDirList.resize(walk.QueueTags.size());
    walk.TargetDirList.resize(walk.QueueTags.size());
    context.Fs.SetRunRoots(roots);
  } else if (context.Options.IncludeSubFolderOption) {
    // The sub-folders read ahead of the queue, which takes them in its own order.
    std::unique_ptr<FolderTreeReadAhead> treeAhead;
    if (state.ReadAheadThreads > 0) {
      treeAhead = std::make_unique<FolderTreeReadAhead>(context.Fs, context.SourcePanel.Folder, target,
                                                        walk.WalkExcludedSources, state.ReadAheadThreads);
    }
    const ScopedValue<FolderTreeReadAhead*> treeInUse(state.TreeAhead, treeAhead.get(), nullptr);
    std::int64_t below = QueueFolderTree(context, walk, context.SourcePanel.Folder, target);
    counters.PreFolderCount = below < 0 ? 0 : below + 1;
  } else {
    queuePair(context.SourcePanel.Folder, target);
    counters.PreFolderCount = 1;
  }
  UpdateTitle(context, counters.PreFolderCount);
  state.Progress.FolderGaugeMax = counters.PreFolderCount;
  state.Progress.FolderGauge = 1;
  context.Ui.NotifyChanged(Changed::Gauges);
  context.StatusMsg("Ready");
}

std::int64_t QueueFolderTree(SyncContext& context, WalkState& walk, const std::string& source,
                             const std::string& target) {
  walk.SourceDirList.push_back(source);
  walk.TargetDirList.push_back(target);
  auto namesOf = [&](const std::string& folder, bool hiddenToo) {
    if (context.State.TreeAhead != nullptr) {
      if (auto ahead = context.State.TreeAhead->Take(folder, hiddenToo)) return std::move(*ahead);
    }
    return platform::SubFolderNames(context.Fs, folder, hiddenToo);
  };
  auto found = namesOf(AddBackslash(source), false);
  if (!found) {
    // Its sub-folders stay unknown: their target partners must not look unmatched.
    HandleRunError(context,
                   MessageLabel("Cannot read folder:") + AddBackslash(source) + " (" + std::strerror(found.Error) + ")", kErrorDefaultBox);
    walk.KeepTargetTree(target);
    return 0;
  }
  const std::vector<std::string>& sourceNames = found.Value;
  const std::vector<std::string> targetNames = namesOf(AddBackslash(target), true).Value;
  const std::vector<std::size_t> partners = MatchPartners(sourceNames, targetNames);
  std::int64_t result = 0;
  for (std::size_t s = 0; s < sourceNames.size(); ++s) {
    const std::string& name = sourceNames[s];
    if (PollStop(context) > 0) return -1;
    const std::string childSource = AddBackslash(source) + name;
    if (std::find(walk.WalkExcludedSources.begin(), walk.WalkExcludedSources.end(), AddBackslash(childSource)) !=
        walk.WalkExcludedSources.end()) {
      continue;
    }
    const std::string& targetName = partners[s] == kNoPartner ? name : targetNames[partners[s]];
    const std::string childTarget = AddBackslash(target) + targetName;
    const bool sibling = std::any_of(sourceNames.begin(), sourceNames.begin() + static_cast<std::ptrdiff_t>(s),
                                     [&](const std::string& other) { return platform::EqualsNoCase(other, name); });
    if (sibling) walk.CaseCollisionTargets.insert(childTarget);
    std::int64_t child = QueueFolderTree(context, walk, childSource, childTarget);
    if (child < 0) return -1;
    result += child + 1;
    ++context.Counters.PreFolderCount;
    UpdateTitle(context, context.Counters.PreFolderCount);
  }
  return result;
}

int SyncDirectories(SyncContext& context, WalkState& walk, Originator originator) {
  int result = kTransferDone;
  try {
    result = WalkFolderQueue(context, walk, originator);
    // A stop confirmed anywhere during the walk makes it an interrupted walk: nothing is deleted.
    if (context.State.RunStopped) result = kTransferStopPass;
  } catch (const std::exception& error) {
    HandleRunError(context, error.what(), kErrorDefaultBox);
    result = kTransferStopPass;
  }
  context.State.OperationActive = false;
  if (context.Options.RunBatchList) return result;
  if (result == kTransferDone) {
    (void)DeleteUnmatchedAfterRun(context, walk, originator);
  } else if (context.Options.ListUnMatchedFiles) {
    context.Reports.ClearPage(reporting::kUnMatched);
  }
  return result;
}

int WalkFolderQueue(SyncContext& context, WalkState& walk, Originator originator) {
  RunState& state = context.State;
  RunCounters& counters = context.Counters;
  if (walk.SourceDirList.empty()) {
    state.OperationActive = false;
    return 0;
  }
  state.OperationActive = true;
  const bool batchRun = context.Batch != nullptr && !walk.QueueTags.empty();
  // From here on the walk works on its own pair and publishes it; the panels stay where they
  // are. A batch run starts from its first row, which the run put in the panels.
  if (batchRun) {
    walk.SourceFolder = context.SourcePanel.Folder;
    walk.TargetFolder = context.TargetPanel.Folder;
  }
  // Taken back when the walk ends, however it ends.
  const ScopedValue<bool> published(walk.Walking, true, false);
  // The row whose options are in force: the run made the first queued row current.
  int currentRow = batchRun ? context.Batch->SelectedRow() : 0;
  if (!batchRun || walk.QueueTags.front().Row == currentRow) {
    CollectUnmatchedFolders(context, walk.TargetDirList.front());
  }

  int result = kTransferDone;
  std::size_t next = 0;
  // A source folder the walk had to pass over takes the folders below it along.
  std::string skippedBelow;
  // The listings of the folders ahead, read while the walk works on the pair before them. Not in
  // a batch run (a row's options and folders change the listings) nor through an archive.
  std::unique_ptr<ListingReadAhead> readAhead;
  if (state.ReadAheadThreads > 0 && !batchRun && !context.Compressing() && walk.SourceDirList.size() > 1) {
    std::vector<std::array<ListingRequest, 2>> queue;
    queue.reserve(walk.SourceDirList.size());
    bool listable = true;
    for (std::size_t i = 0; i < walk.SourceDirList.size() && listable; ++i) {
      auto source = WalkListingRequest(context, walk.SourceDirList[i], Side::Source);
      auto target = WalkListingRequest(context, walk.TargetDirList[i], Side::Target);
      listable = source && target;
      if (listable) queue.push_back({std::move(*source), std::move(*target)});
    }
    if (listable) {
      const int threads = state.ReadAheadThreads;
      readAhead = std::make_unique<ListingReadAhead>(context.Fs, std::move(queue), threads,
                                                     static_cast<std::size_t>(4 * threads));
    }
  }
  const ScopedValue<ListingReadAhead*> aheadInUse(state.ReadAhead, readAhead.get(), nullptr);
  // The threads the folder passes copy side by side on.
  std::unique_ptr<TaskPool> copyPool;
  // A thread per core at most: the copies beyond that wait queued, so that a thread that
  // finishes one takes the next at once instead of sleeping until the walk hands it one.
  if (state.CopiesInFlight > 1 && !context.Compressing()) {
    copyPool = std::make_unique<TaskPool>(std::min(state.CopiesInFlight, DefaultReadAheadThreads()));
  }
  const ScopedValue<TaskPool*> poolInUse(state.CopyPool, copyPool.get(), nullptr);
  // The small copies of the pairs ahead, made from their listings while the walk is on the pair
  // before them; a pass that writes nothing needs none.
  std::unique_ptr<CopiesAhead> copiesAhead;
  if (readAhead && copyPool && !state.PreSyncRun && !context.Options.DeleteUnMatchPriorToSync) {
    copiesAhead = std::make_unique<CopiesAhead>(context.Fs, *copyPool, *readAhead, context.Options, state.KernelCopies);
  }
  const ScopedValue<CopiesAhead*> madeAheadInUse(state.Ahead, copiesAhead.get(), nullptr);
  while (next < walk.SourceDirList.size()) {
    // A stop that a folder pass or a row's selection confirmed (and so took) ends the walk too:
    // no later folder is walked and no later row deletes.
    if (PollStop(context) > 0 || state.RunStopped) {
      if (copiesAhead) copiesAhead->Stop();
      if (readAhead) readAhead->Stop();
      result = kTransferStopPass;
      break;
    }
    if (batchRun && walk.QueueTags[next].Row != currentRow) {
      // A new row: its own options, and an UnMatched list of its own items alone, so that its
      // deletion never reaches what an earlier row listed.
      const int row = walk.QueueTags[next].Row;
      currentRow = row;
      context.Reports.ClearPage(reporting::kUnMatched);
      int made = 0;
      {
        const ScopedValue<bool> paused(state.OperationActive, false);
        made = context.Batch->InitiateBatchItem(row);
      }
      if (state.RunStopped) {
        result = kTransferStopPass;
        break;
      }
      if (made != 0) {
        ReportRowNotRun(context, row, "a folder cannot be reached");
        while (next < walk.QueueTags.size() && walk.QueueTags[next].Row == row) ++next;
        continue;
      }
      // The row's selection pointed the panels at its folders.
      walk.SourceFolder = context.SourcePanel.Folder;
      walk.TargetFolder = context.TargetPanel.Folder;
      CollectUnmatchedFolders(context, walk.TargetDirList[next]);
    }
    const std::string source = walk.SourceDirList[next];
    const std::string target = walk.TargetDirList[next];
    const bool rowEnd = batchRun && walk.QueueTags[next].RowEnd;
    if (readAhead) readAhead->Reach(next);
    if (copiesAhead) copiesAhead->Reach(next, state.TargetFreeSpace);
    ++next;

    if (rowEnd) {
      const ScopedValue<bool> paused(state.OperationActive, false);
      if (!DeleteUnmatchedAfterRun(context, walk, originator)) break;
      RemoveCreatedFolders(context);
      continue;
    }

    if (counters.PreFolderCount != 0) {
      ++state.Progress.FolderGauge;
      --counters.PreFolderCount;
    }
    if (!skippedBelow.empty() && AddBackslash(source).rfind(skippedBelow, 0) == 0) continue;
    skippedBelow.clear();
    if (!FolderExists(context, source)) {
      // Gone or out of reach since it was queued: not a folder without files.
      HandleRunError(context, MessageLabel("Cannot read folder:") + AddBackslash(source), kErrorDefaultBox);
      walk.KeepTargetTree(target);
      TakeOutOfUnmatched(context, target);
      skippedBelow = AddBackslash(source);
      continue;
    }
    if (walk.CaseCollisionTargets.count(target) != 0 && TargetFoldsOnto(context, target)) {
      HandleRunError(context,
                     MessageLabel("Name differs only in case:") + source +
                         " (the target cannot hold both names)", kErrorDefaultBox);
      walk.KeepTargetTree(target);
      skippedBelow = AddBackslash(source);
      continue;
    }
    walk.SourceList.Clear();
    walk.SourceFolder = source;
    if (!ListFolderFiles(context, walk.Pair(), Side::Source)) walk.KeepTargetTree(target);
    context.Ui.ProcessEvents();
    UpdateTitle(context, counters.TotalFileCount);
    if (walk.SourceList.Items.empty()) TakeOutOfUnmatched(context, target);

    if (!EnsureTargetFolder(context, walk, originator, target)) continue;
    walk.TargetFolder = target;
    TakeOutOfUnmatched(context, target);
    counters.TotFileSize += counters.SDirSize;
    result = SyncFolderPass(context, context.Options, walk.Pair(), walk, originator);
    context.Ui.NotifyChanged(Changed::Counters);
  }
  walk.SourceDirList.clear();
  walk.TargetDirList.clear();
  walk.QueueTags.clear();
  // The batch list's first row is made current on the panels, not on the walk.
  walk.Walking = false;
  if (context.Options.RunBatchList) {
    state.OperationActive = false;
    if (context.Batch != nullptr) (void)context.Batch->InitiateBatchItem(1);
  }
  return result;
}

bool EnsureTargetFolder(SyncContext& context, WalkState& walk, Originator originator, const std::string& rawPath) {
  const std::string path = WithoutTrailingSlash(rawPath);
  if (FolderExists(context, path)) return true;

  auto fail = [&]() {
    context.WriteLogLine("Could not create/goto folder: " + path, reporting::LogKind::AppErrorLine);
    return false;
  };
  if (context.Mounts.empty()) context.Mounts = context.Fs.Mounts();
  const auto& mounts = context.Mounts;
  if (!platform::IsNetworkPath(path)) {
    const std::string root = platform::DriveRoot(path, mounts);
    if (!platform::DriveRootAvailable(root, mounts)) return fail();
  }

  const std::string parent = WithoutTrailingSlash(ParentWithSlash(path));
  bool parentReady = true;
  if (!parent.empty() && !platform::IsDriveRoot(parent, mounts) && !FolderExists(context, parent)) {
    parentReady = EnsureTargetFolder(context, walk, originator, parent);
  }
  if (!parentReady) return fail();
  auto created = context.Fs.CreateFolder(path, TargetFolderMode(context), TargetFolderOwner(context));
  if (!created && created.Error != EEXIST) {
    context.WriteLogLine("Could not create folder: " + path, reporting::LogKind::AppErrorLine);
    // Without a message the run would end with "Done!" although this folder got nothing.
    context.AddMessage(MessageLabel("Could not create folder:") + path);
    return false;
  }
  if (FolderExists(context, path)) {
    if (created) {
      walk.NoteWritten(context.Fs, ParentWithSlash(path));
      context.State.DirDelList.push_back(path);
      context.WriteLogLine(
          (originator == Originator::PreReportButton ? "Need to Create Folder: " : "Creating Folder: ") + path,
          reporting::LogKind::FolderLine);
    }
    return true;
  }
  // Only a drive that is gone is a disconnected drive; a name held by a file or a link is not.
  const std::string root = platform::DriveRoot(path, mounts);
  if (!platform::IsNetworkPath(path) && platform::DriveRootAvailable(root, mounts)) {
    context.AddMessage(MessageLabel("Not a folder:") + path);
  } else {
    context.AddMessage(MessageLabel("Possible disconnected drive: ") + root);
  }
  context.AddMessage(MessageLabel("Could not create/goto folder: ") + path);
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
  if (!state.SavedTarget.empty()) context.TargetPanel.Folder = state.SavedTarget;
}

}  // namespace halvoren::engine
