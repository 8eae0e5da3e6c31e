/*
 * Synchronises one folder pair: SyncFolderPass reads the lists it needs, BuildTargetDelta matches
 * them into a grid of rows, and a TargetWriter then takes the rows one by one. Grid, counters and
 * gauges live in the context and are shared by these steps, so their order matters:
 * BuildTargetDelta sets the byte totals, recorded transfers run them down, and ClearDelta resets
 * them. BuildTargetDelta also takes the files it has handled out of the pair's lists. A failed
 * listing ends the pass before anything is compared, since an entry that was not read would look
 * like a missing file.
 */
#include "engine/folder_pass.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/context.h"
#include "engine/scoped_value.h"
#include "engine/file_copy.h"
#include "engine/file_data.h"
#include "engine/folder_listing.h"
#include "engine/partners.h"
#include "engine/stop_and_errors.h"
#include "engine/target_writer.h"
#include "platform/locale_format.h"
#include "platform/mounts.h"
#include "platform/text.h"
#include "reporting/text_layout.h"

namespace halvoren::engine {

namespace {

// Which source files share their folded name with another source name: both must find room on a
// target that folds case. Names that fold to themselves and are distinct cannot collide, so the
// common folder of such names needs no table at all.
std::vector<bool> CaseSiblings(const std::vector<TFileData>& sources) {
  std::vector<bool> siblings(sources.size(), false);
  const bool anyFolds = std::any_of(sources.begin(), sources.end(), [](const TFileData& source) {
    return platform::FoldCase(source.FileName) != source.FileName;
  });
  if (!anyFolds) return siblings;
  struct Spelling {
    std::string_view First;
    bool Several = false;
  };
  // A.txt and a.txt share one entry, and the second spelling marks it; with b.txt beside them the
  // result is true, true, false. The same spelling twice does not count as several. `First` only
  // views a name inside `sources`, which must not change while the table is in use.
  std::unordered_map<std::string, Spelling> byFolded;
  byFolded.reserve(sources.size());
  for (const TFileData& source : sources) {
    auto [it, added] = byFolded.try_emplace(platform::FoldCase(source.FileName), Spelling{source.FileName});
    if (!added && it->second.First != source.FileName) it->second.Several = true;
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    siblings[i] = byFolded.at(platform::FoldCase(sources[i].FileName)).Several;
  }
  return siblings;
}


// Two decimals with the locale's separators.
std::string TwoDecimals(double value) {
  // Rounding to whole hundredths first lets a carry reach the integer part: 0.999 becomes 100
  // hundredths and prints as 1.00. The digits are then taken from the right with a separator
  // before each further group of three, so 1234.567 becomes 123457 hundredths and, with comma and
  // point as separators, 1,234.57. Negative values are not provided for; FormatByteSize answers
  // them before calling.
  const auto hundredths = static_cast<long long>(std::llround(value * 100.0));
  std::string whole = std::to_string(hundredths / 100);
  std::string grouped;
  int digits = 0;
  for (auto it = whole.rbegin(); it != whole.rend(); ++it) {
    if (digits > 0 && digits % 3 == 0) grouped.insert(grouped.begin(), platform::ThousandsSeparator());
    grouped.insert(grouped.begin(), *it);
    ++digits;
  }
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, "%02lld", hundredths % 100);
  return grouped + platform::DecimalSeparator() + fraction;
}

// The row copies what the transfer needs, because BuildTargetDelta drops the listed records once
// the rows exist. TargetName and CaseSibling are not set here; BuildTargetDelta fills them in.
DeltaRow MakeRow(const TFileData& source, DeltaStatus status, const SharedText& targetFolder) {
  DeltaRow row;
  row.Name = source.FileName;
  row.SourceFolder = source.FolderPath();
  row.TargetFolder = targetFolder;
  row.Size = source.FileSize;
  row.DosTime = source.FileTime;
  row.WriteTime = source.WriteTime;
  row.Attributes = source.AttrBits & platform::kAttrFileBits;
  row.SetCompressedSize(source.CompressedSize());
  row.NoStoredBits = source.NoStoredBits;
  row.Status = status;
  return row;
}

std::string DisplayFolderName(const std::string& folder) {
  return platform::UpperCase(LastPathPart(WithoutTrailingSlash(folder)));
}

}  // namespace

// 1023 stays "1023 bytes", while 1024 becomes 1.00 KB and 1536 becomes 1.50 KB. A negative amount
// reads as "0 bytes", so a caller for whom negative means unknown has to test for it first, as
// RefreshTargetFreeSpace does.
std::string FormatByteSize(std::int64_t bytes) {
  if (bytes <= 0) return "0 bytes";
  const auto b = static_cast<double>(bytes);
  if (bytes > 1097153000) return TwoDecimals(b / 1097153000.0) + " GB";
  if (bytes > 1048575) return TwoDecimals(b / 1048576.0) + " MB";
  if (bytes > 1023) return TwoDecimals(b / 1024.0) + " KB";
  return std::to_string(bytes) + " bytes";
}

std::int64_t DriveFreeSpace(const SyncServices& services, const std::string& root) { return services.Fs.FreeSpace(root); }

void RefreshTargetFreeSpace(SyncContext& context, const std::string& target) {
  Gauges& progress = context.State.Progress;
  if (platform::IsNetworkPath(target)) {
    // The value -1 stands for unknown. While it is negative, TargetSpaceAfterCopy comes back here
    // after each copy instead of subtracting from it.
    context.State.TargetFreeSpace = -1;
    progress.TargetFreeSpaceText = "Unknown";
    return;
  }
  // The free space of the folder is that of its drive; no mount lookup is needed per file.
  context.State.TargetFreeSpace = DriveFreeSpace(context, target);
  progress.TargetFreeSpaceText =
      context.State.TargetFreeSpace < 0 ? "Unknown" : FormatByteSize(context.State.TargetFreeSpace);
}

void TargetSpaceAfterCopy(SyncContext& context, const std::string& target, std::int64_t size) {
  constexpr int kCopiesBetweenMeasures = 32;
  constexpr double kSecondsBetweenMeasures = 1.0;
  RunState& state = context.State;
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // The counter is raised in the first condition, so it counts each copy whichever condition
  // decides. The space is measured on the 32nd copy, or on the first copy at least a second after
  // the last measure; copies in between only adjust the estimate.
  if (++state.CopiesSinceSpaceMeasured >= kCopiesBetweenMeasures || now - state.SpaceMeasuredAt >= kSecondsBetweenMeasures ||
      state.TargetFreeSpace < 0) {
    RefreshTargetFreeSpace(context, target);
    state.CopiesSinceSpaceMeasured = 0;
    state.SpaceMeasuredAt = now;
    return;
  }
  // With 1000 bytes left, a copy of 300 leaves 700, and a copy of 900 after it leaves 0. The
  // estimate must not go below zero, because a negative value means unknown.
  state.TargetFreeSpace = state.TargetFreeSpace > size ? state.TargetFreeSpace - size : 0;
  state.Progress.TargetFreeSpaceText = FormatByteSize(state.TargetFreeSpace);
}

// The flag is written in both directions, so an expanding pass clears the markers that a
// compressing pass has set.
void SetArchiveMarkers(SyncContext& context, bool compressedTarget) {
  for (int category : {reporting::kAdded, reporting::kUpdated, reporting::kUnMatched}) {
    context.Reports.Page(category).ArchiveMarker = compressedTarget;
  }
  context.Ui.NotifyChanged(Changed::Report);
}

void ClearDelta(SyncContext& context) {
  TargetDeltaGrid& grid = context.State.Delta;
  grid.UpdateListEnabled = true;
  RunCounters& counters = context.Counters;
  counters.UpdateByteValue = 0;
  counters.AddByteValue = 0;
  counters.DeltaCount = 0;
  counters.CurrentFileNo = 0;
  counters.DirFileCount = 0;
  context.State.Progress.FileGauge = 0;
  context.State.Progress.DirGauge = 0;
  // File rows start at index 1, and row 0 is only a placeholder. The second blank row gives
  // CurrentRow something to point at while the grid is empty. The old rows are destroyed here, so
  // no reference to one may be used afterwards.
  grid.Rows.assign(2, DeltaRow{});
  grid.CurrentRow = 1;
}

// A row can be in the grid and still be skipped: the grid holds the differences found, and these
// two options decide which kind is carried out.
TransferDecision DecideTransfer(const SyncOptions& options, const DeltaRow& row) {
  if (options.AddFilesOption && row.IsAdd()) return TransferDecision::Add;
  if (options.UpdateFilesOption && !row.IsAdd()) return TransferDecision::Update;
  return TransferDecision::Skip;
}

// The order of the tests matters, as each relies on what the earlier ones ruled out. `pair.Time`
// is above zero when the source is newer and below zero when the target is. `Action` is only
// worked out for a listed pair.
TransferVerdict DecideTransfer(const SyncOptions& options, const FilePair& pair) {
  TransferVerdict verdict;
  if (!pair.TargetSize) {
    verdict.Listed = true;
    verdict.Status = DeltaStatus::NoMatch;
  } else if (options.AlwaysOverWrite) {
    // This lists the pair even if the target is newer or identical. A newer source still gets
    // OlderFile, so the status keeps telling why the target is replaced.
    verdict.Listed = true;
    verdict.Status = pair.Time > 0 ? DeltaStatus::OlderFile : DeltaStatus::Overwrite;
  } else if (pair.Time < 0 || (pair.SourceSize == *pair.TargetSize && pair.Time == 0)) {
    // A newer target is left alone whatever the two sizes are; an equal time needs equal sizes as
    // well.
    verdict.Listed = false;
  } else if (pair.Time > 0) {
    verdict.Listed = true;
    verdict.Status = DeltaStatus::OlderFile;
  } else if (*pair.TargetSize == 0 && pair.SourceSize > 0) {
    verdict.Listed = true;
    verdict.Status = DeltaStatus::EmptyTarget;
  } else {
    // Only equal times with different sizes get this far. A source of 500 bytes against a target
    // of 0 was taken above as EmptyTarget; 500 against 400 ends here, and since the times do not
    // tell which file is right, it is reported and gets no row.
    verdict.SizeDiscrepancy = true;
  }
  if (verdict.Listed) {
    // A row carrying nothing but the status goes through the same option test that the transfer
    // loop later makes with the full row.
    DeltaRow row;
    row.Status = verdict.Status;
    verdict.Action = DecideTransfer(options, row);
  }
  return verdict;
}

void BuildTargetDelta(SyncContext& context, WorkPair pair) {
  context.SetCursor(true);
  TargetDeltaGrid& grid = context.State.Delta;
  RunCounters& counters = context.Counters;
  const SyncOptions& options = context.Options;
  grid.ComparisonTotal = 0;
  counters.AddByteValue = 0;
  counters.UpdateByteValue = 0;
  context.State.Progress.FileGauge = 0;
  context.State.Progress.DirGauge = 0;
  grid.Rows.assign(1, DeltaRow{});
  grid.CurrentRow = 1;

  const bool walking = context.State.OperationActive;
  const SharedText targetFolder = AddBackslash(pair.TargetFolder);
  std::string archiveRelative;
  // rfind with position 0 is a prefix test. The archive /backup/all.zip and the folder /backup/
  // give "all.zip", and a source file of that name is passed over during a walk, so that the
  // archive does not take itself in. An archive elsewhere leaves the text empty and nothing is
  // passed over.
  if (options.UseCompression && context.ArchiveName.rfind(targetFolder.str(), 0) == 0) {
    archiveRelative = context.ArchiveName.substr(targetFolder.size());
  }

  std::vector<TFileData>& targets = pair.TargetList.Items;
  std::vector<TFileData>& sources = pair.SourceList.Items;
  // Times are told apart only as finely as both folders' file systems keep them.
  const std::int64_t timeStep = std::max(pair.SourceList.TimeStep, pair.TargetList.TimeStep);
  // Entry i is the index in `targets` of the partner of source i, or kNoPartner. Neither list may
  // be reordered or cut before the loop below is done.
  const std::vector<std::size_t> partners = MatchPartners(sources, targets);
  // Targets marked here are taken out of the list at the end, so what remains are the files for
  // which no source was handled. After a stop that includes partners of sources not yet reached,
  // and such a list must not be read as unmatched files.
  std::vector<bool> consumed(targets.size(), false);
  // Only a pass that makes rows needs to know them.
  std::optional<std::vector<bool>> siblings;
  // Every source without a partner becomes a row: a first sync of a large folder sizes its rows
  // once instead of doubling them (which held the old rows and the new at once).
  grid.Rows.reserve(1 + static_cast<std::size_t>(std::count(partners.begin(), partners.end(), kNoPartner)));

  std::size_t next = 0;
  for (; next < sources.size(); ++next) {
    // The loop is left with break, not return, so that the lists are still trimmed, the counts set
    // and the cursor put back.
    if (PollStop(context) > 0) break;
    const TFileData& source = sources[next];
    if (source.FileName.empty()) continue;
    if (walking && !archiveRelative.empty() &&
        platform::EqualsNoCase(source.FileName, archiveRelative)) {
      continue;
    }
    if (walking) ++counters.TotalFilesCheckedValue;
    const std::size_t match = partners[next];
    DeltaStatus status = DeltaStatus::NoMatch;
    bool row = false;
    std::string targetName;
    if (match == kNoPartner) {
      const TransferVerdict verdict = DecideTransfer(options, FilePair{source.FileSize, std::nullopt});
      status = verdict.Status;
      row = verdict.Listed;
    } else {
      const TFileData& target = targets[match];
      if (context.ReportCollects(reporting::kUnMatched)) {
        context.AddReportEntry(reporting::FileEntry(target.FileName, target.FolderPath(), target.FileSize,
                                                    target.FileTime, "Delete UnMatched Files"),
                               reporting::kUnMatched);
      }
      context.Ui.ProcessEvents();
      const std::uint32_t ts = source.FileTime;
      const std::uint32_t tt = target.FileTime;
      targetName = target.FileName;
      const FilePair files{source.FileSize, target.FileSize, CompareFileTimes(source, target, timeStep)};
      const TransferVerdict verdict = DecideTransfer(options, files);
      status = verdict.Status;
      row = verdict.Listed;
      // No row is made, so the target stays as it is; the messages give both sizes, folders and
      // times for the user to decide.
      if (verdict.SizeDiscrepancy) {
        const std::string dash = MessageLabel("--");
        context.AddMessage(MessageLabel("File Size Discrepancy:") + source.FileName);
        context.AddMessage(dash + "  Source: " + std::to_string(source.FileSize) + ", " + source.FolderPath() +
                                   ", " + platform::DateTimeText(ts));
        context.AddMessage(dash + "  Target: " + std::to_string(target.FileSize) + ", " + target.FolderPath() +
                                   ", " + platform::DateTimeText(tt));
      }
      // The mark is set whether or not a row was made: an up-to-date target has its source too and
      // must not remain among the unmatched files.
      consumed[match] = true;
    }
    if (row) {
      DeltaRow deltaRow = MakeRow(source, status, targetFolder);
      // Set only where the spellings differ, as with Photo.JPG in the source and photo.jpg in the
      // target.
      if (!targetName.empty() && targetName != source.FileName) deltaRow.TargetName = targetName;
      // Built at the first row and from the whole source list, so a sibling that needs no row of
      // its own still counts. The index fits because the list is not cut until the loop has ended.
      if (!siblings) siblings = CaseSiblings(sources);
      deltaRow.CaseSibling = (*siblings)[next];
      grid.Rows.push_back(std::move(deltaRow));
      grid.ComparisonTotal += source.FileSize;
      // The two sums together are the bytes the rows stand for, which SyncFolderPass takes as the
      // full scale of its gauge.
      if (status == DeltaStatus::NoMatch) {
        counters.AddByteValue += source.FileSize;
      } else {
        counters.UpdateByteValue += source.FileSize;
      }
    }
  }
  // A complete loop empties the list; after a stop the sources not yet looked at stay in it.
  sources.erase(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(next));
  std::size_t kept = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (!consumed[i]) targets[kept++] = std::move(targets[i]);
  }
  targets.resize(kept);
  // The rows now hold what the pass needs of the listed files: a large folder's records are not
  // kept beside them.
  sources.shrink_to_fit();
  targets.shrink_to_fit();

  // Counted before the grid is padded to two rows below. Otherwise a folder with nothing to do
  // would report one file.
  counters.DeltaCount = static_cast<std::int64_t>(grid.FileRows());
  if (walking && (counters.DeltaCount > 0 || context.LogOptions.ReportEmptyFoldersCheck)) {
    context.WriteLogLine("From: " + platform::UpperCase(pair.SourceFolder), reporting::LogKind::PlainLine);
    context.WriteLogLine("  To: " + platform::UpperCase(pair.TargetFolder), reporting::LogKind::PlainLine);
  }
  if (grid.Rows.size() < 2) grid.Rows.resize(2);
  grid.UpdateListEnabled = false;
  context.SetCursor(false);
}

int SyncFolderPass(SyncContext& context, const SyncOptions& options, WorkPair pair, WalkState& walk,
                   Originator originator) {
  RunCounters& counters = context.Counters;
  TargetDeltaGrid& grid = context.State.Delta;
  Gauges& progress = context.State.Progress;
  const bool dropped = originator == Originator::TargetFileList;
  const bool preReport = originator == Originator::PreReportButton;

  const bool compressing = context.Compressing();
  const bool compressTarget = compressing && options.CompressExpand == CompressDirection::CompressTarget;
  const Side archiveSide = compressTarget ? Side::Target : Side::Source;
  // Only used while compressing, when the archive side is present.
  ArchiveSide* const zip = context.Archive;
  const std::unique_ptr<TargetWriter> writer = MakeTargetWriter(context, options, walk, pair.TargetFolder, preReport);

  // Dropped files are already in the pair's lists. Listing the folder here would replace the
  // selection's target list.
  if (dropped) {
    context.StatusMsg("Synchronizing selected file(s)");
  } else {
    context.StatusMsg("Synchronizing folder: " + DisplayFolderName(pair.SourceFolder));
    // A compressed target is not listed from its folder, because the files to compare with are in
    // the archive and are listed further down. When expanding, this folder is the target and the
    // archive members become the source.
    if (!compressTarget && !ListFolderFiles(context, pair, Side::Target)) {
      // What the listing missed would be copied over unseen: the folder is left as it is.
      if (context.State.OperationActive) {
        HandleRunError(context, MessageLabel("Folder not synchronized:") + AddBackslash(pair.TargetFolder), kErrorDefaultBox);
      }
      walk.KeepTargetTree(pair.TargetFolder);
      pair.TargetList.Clear();
      pair.SourceList.Clear();
      ClearDelta(context);
      return 0;
    }
    RefreshTargetFreeSpace(context, pair.TargetFolder);
  }
  if (compressing) {
    SetArchiveMarkers(context, compressTarget);
    zip->ClearFileList();
    if (!dropped) {
      if (compressTarget) {
        zip->ListArchiveSide(Side::Target);
      } else {
        // The members stand in for the source files the walk has already counted.
        const ScopedValue<bool> counted(context.State.OperationActive, false);
        zip->ListArchiveSide(Side::Source);
      }
      if (zip->ListingFailed()) {
        // Said by the listing ("Zip Error:"). Not an empty folder: nothing at or below the
        // target folder counts as unmatched, and nothing is transferred.
        walk.KeepTargetTree(pair.TargetFolder);
        pair.TargetList.Clear();
        pair.SourceList.Clear();
        ClearDelta(context);
        return 0;
      }
    }
  } else if (zip != nullptr) {
    zip->ViewsOff();
  }

  BuildTargetDelta(context, pair);
  // The pass must end here, as the grid and the target list may cover only part of the folder.
  if (context.State.StopRequest > kNoStop) return kTransferStopPass;

  int result = kTransferDone;
  // Taken before the loop because recordTransfer subtracts each finished file from these two
  // counters, and the gauge needs a fixed total.
  const std::int64_t total = counters.AddByteValue + counters.UpdateByteValue;
  // Empty files are files too: a folder whose only new files are empty still gets them.
  if (counters.DeltaCount == 0) {
    counters.DirFileCount = 0;
  } else {
    counters.DirFileCount = counters.DeltaCount;
    std::string archiveName;
    std::string archiveRelative;
    if (compressing) {
      context.StatusMsg("Preparing list of files...");
      zip->PrepareFolder(archiveSide);
      archiveName = context.ArchiveName;
      const SharedText targetFolder = AddBackslash(pair.TargetFolder);
      if (archiveName.rfind(targetFolder, 0) == 0) archiveRelative = archiveName.substr(targetFolder.size());
    }
    // What a transfer that came through leaves behind: the log line, the report entry and the
    // counts.
    auto recordTransfer = [&](const DeltaRow& row) {
      const bool update = !row.IsAdd();
      const std::string& caption = update ? context.State.UpdateCaption : context.State.AddCaption;
      char text[64];
      // The caption is set flush right in eight columns: one of three letters gets five blanks
      // before it and one after.
      std::snprintf(text, sizeof text, "%8s ", caption.c_str());
      const std::string line = text + reporting::PadRight(row.Name, 10);
      const reporting::FileLineColumns columns{DeltaCellText(row, DeltaColumn::Size),
                                               DeltaCellText(row, DeltaColumn::Date),
                                               DeltaCellText(row, DeltaColumn::Time)};
      if (update) {
        // The counter holds the bytes still to be updated, as its counterpart below holds those
        // still to be added.
        counters.UpdateByteValue -= row.Size;
        context.WriteLogLine(line, reporting::LogKind::UpdatedFileLine, columns);
        context.AddReportEntry(reporting::FileEntry(row.Name, row.TargetFolder, row.Size, row.DosTime, "Update"),
                               reporting::kUpdated);
      } else {
        counters.AddByteValue -= row.Size;
        context.WriteLogLine(line, reporting::LogKind::AddedFileLine, columns);
        context.AddReportEntry(reporting::FileEntry(row.Name, row.TargetFolder, row.Size, row.DosTime, "Add"),
                               reporting::kAdded);
      }
    };
    auto countTransfer = [&](const DeltaRow& row) {
      writer->Written(row);
      counters.BytesCopied += row.Size;
      if (!row.IsAdd()) {
        ++counters.TotFilesUpdated;
      } else if (archiveRelative.empty() || !platform::EqualsNoCase(row.Name, archiveRelative)) {
        ++counters.TotFilesAdded;
      }
    };
    writer->StartFolder(archiveName);
    // The folder's log lines go out in blocks, all of them before the pass returns.
    const reporting::LogHold logBlocks(context.Log);

    double gauge = 0;
    const auto rows = static_cast<std::size_t>(counters.DeltaCount);
    // Starts at 1 because row 0 holds no file. DeltaCount ends the loop before the blank padding
    // row.
    for (std::size_t r = 1; r <= rows && r < grid.Rows.size(); ++r) {
      grid.CurrentRow = r;
      const DeltaRow& row = grid.Rows[r];
      const std::int64_t size = row.Size;
      const std::string& name = row.Name;
      if (!compressing) counters.CurrentFileNo = static_cast<std::int64_t>(r);
      if (!compressing && total > 0) {
        // The share is added before the transfer, so the gauge includes the file in hand: rows of
        // 100 and 300 bytes show 25 and then 100. Rows skipped below add theirs as well, otherwise
        // the gauge would stop short.
        gauge += static_cast<double>(size) / static_cast<double>(total) * 100.0;
        progress.DirGauge = static_cast<int>(std::lround(gauge));
      }
      if (PollStop(context) > 0) {
        result = kTransferStopPass;
        break;
      }
      progress.CurrentFileName = name;
      if (!compressing) progress.ActiveFileSize = FormatByteSize(size);
      if (DecideTransfer(options, row) == TransferDecision::Skip) continue;

      // A collected row is neither logged nor counted yet; Finish hands it back once it is
      // through. Failed and ignored rows leave no trace in the counts. Leaving the folder ends the
      // loop but keeps the result at kTransferDone, while a stop is passed on to the caller. A
      // code not tested here is counted without a log line.
      const int transfer = writer->Transfer(row);
      if (transfer == kTransferCollected) continue;
      if (transfer == kTransferDone) recordTransfer(row);
      if (transfer == kTransferFailed || transfer == kTransferIgnored) continue;
      if (transfer == kTransferLeaveFolder) break;
      if (transfer == kTransferStopPass) {
        result = kTransferStopPass;
        break;
      }
      countTransfer(row);
      progress.CurrentFileName = "none";
      progress.ActiveFileSize = "0";
      context.Ui.NotifyChanged(Changed::Counters);
    }
    // Runs after each way out of the loop, including a stop, because the writer may still hold
    // collected rows. The callback does for them what the loop does for a row transferred at once.
    const int finished = writer->Finish([&](const DeltaRow& row) {
      recordTransfer(row);
      countTransfer(row);
    });
    if (finished == kTransferStopPass) result = kTransferStopPass;
  }

  // BuildTargetDelta has taken the handled files out of both lists, so outside a run they are read
  // again and show the folders as they are after the transfer.
  if (!context.State.OperationActive) {
    ListFolderFiles(context, pair, Side::Source);
    ListFolderFiles(context, pair, Side::Target);
  }
  progress.CurrentFileName = "none";
  progress.ActiveFileSize = "0";
  // This must come after Finish, since it destroys the rows the writer was given and resets the
  // byte counters.
  ClearDelta(context);
  progress.FileGauge = 0;
  progress.DirGauge = 0;
  return result;
}

}  // namespace halvoren::engine
