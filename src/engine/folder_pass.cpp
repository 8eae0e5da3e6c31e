#include "engine/folder_pass.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/context.h"
#include "engine/file_copy.h"
#include "engine/file_data.h"
#include "engine/folder_listing.h"
#include "engine/stop_and_errors.h"
#include "platform/locale_format.h"
#include "platform/mounts.h"
#include "platform/text.h"
#include "reporting/text_layout.h"

namespace halvoren::engine {

namespace {

std::int64_t ParseNumber(const std::string& text) {
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return 0;
  return value;
}

// Two decimals with the locale's separators.
std::string TwoDecimals(double value) {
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

DeltaRow MakeRow(const TFileData& source, const std::string& status, const std::string& targetFolder) {
  DeltaRow row;
  row[DeltaRow::kName] = source.FileName;
  row[DeltaRow::kSize] = std::to_string(source.FileSize);
  row[DeltaRow::kDate] = platform::ShortDateText(source.FileTime);
  row[DeltaRow::kTime] = platform::LongTimeText(source.FileTime);
  row[DeltaRow::kAttributes] = source.AttrLetters;
  row[DeltaRow::kStatus] = status;
  row[DeltaRow::kSourceFolder] = source.FolderPath;
  row[DeltaRow::kTargetFolder] = targetFolder;
  row[DeltaRow::kDosTime] = std::to_string(source.FileTime);
  row[DeltaRow::kCompressedSize] = std::to_string(source.CompressedSize);
  return row;
}

std::string DisplayFolderName(const std::string& folder) {
  return platform::UpperCase(LastPathPart(WithoutTrailingSlash(folder)));
}

}  // namespace

std::string FormatByteSize(std::int64_t bytes) {
  if (bytes <= 0) return "0 bytes";
  const auto b = static_cast<double>(bytes);
  if (bytes > 1097153000) return TwoDecimals(b / 1097153000.0) + " GB";
  if (bytes > 1048575) return TwoDecimals(b / 1048576.0) + " MB";
  if (bytes > 1023) return TwoDecimals(b / 1024.0) + " KB";
  return std::to_string(bytes) + " bytes";
}

std::int64_t DriveFreeSpace(SyncContext& context, const std::string& root) { return context.Fs.FreeSpace(root); }

void RefreshTargetFreeSpace(SyncContext& context) {
  Gauges& progress = context.State.Progress;
  if (platform::IsNetworkPath(context.TargetFolder)) {
    context.State.TargetFreeSpace = -1;
    progress.TargetFreeSpaceText = "Unknown";
    return;
  }
  // The free space of the folder is that of its drive; no mount lookup is needed per file.
  context.State.TargetFreeSpace = DriveFreeSpace(context, context.TargetFolder);
  progress.TargetFreeSpaceText =
      context.State.TargetFreeSpace < 0 ? "Unknown" : FormatByteSize(context.State.TargetFreeSpace);
}

void TargetSpaceAfterCopy(SyncContext& context, std::int64_t size) {
  constexpr int kCopiesBetweenMeasures = 32;
  constexpr double kSecondsBetweenMeasures = 1.0;
  RunState& state = context.State;
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (++state.CopiesSinceSpaceMeasured >= kCopiesBetweenMeasures || now - state.SpaceMeasuredAt >= kSecondsBetweenMeasures ||
      state.TargetFreeSpace < 0) {
    RefreshTargetFreeSpace(context);
    state.CopiesSinceSpaceMeasured = 0;
    state.SpaceMeasuredAt = now;
    return;
  }
  state.TargetFreeSpace = state.TargetFreeSpace > size ? state.TargetFreeSpace - size : 0;
  state.Progress.TargetFreeSpaceText = FormatByteSize(state.TargetFreeSpace);
}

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
  grid.Rows.assign(2, DeltaRow{});
  grid.CurrentRow = 1;
}

int DecideTransfer(const SyncContext& context, const DeltaRow& row) {
  const bool noMatch = row[DeltaRow::kStatus] == kStatusNoMatch;
  if (context.Options.AddFilesOption && noMatch) return 2;
  if (context.Options.UpdateFilesOption && !noMatch) return 1;
  return 0;
}

void BuildTargetDelta(SyncContext& context) {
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
  const std::string targetFolder = AddBackslash(context.TargetFolder);
  std::string archiveRelative;
  if (options.UseCompression && context.ArchiveName.rfind(targetFolder, 0) == 0) {
    archiveRelative = context.ArchiveName.substr(targetFolder.size());
  }

  // A folder may hold names that differ only in case: a source name takes its exact partner
  // first, and a partner differing in case only when it has no exact one; no target item is the
  // partner of two source items.
  std::vector<TFileData>& targets = context.TargetList.Items;
  std::vector<bool> consumed(targets.size(), false);
  std::unordered_multimap<std::string, std::size_t> byFolded;
  std::unordered_multimap<std::string, std::size_t> byExact;
  byFolded.reserve(targets.size());
  byExact.reserve(targets.size());
  for (std::size_t i = targets.size(); i-- > 0;) {
    byFolded.emplace(platform::FoldCase(targets[i].FileName), i);
    byExact.emplace(targets[i].FileName, i);
  }
  // Source names by folded name, to tell which names have an exact partner of their own and
  // which collide with a sibling.
  std::unordered_map<std::string, std::vector<const std::string*>> sourceNames;
  for (const TFileData& source : context.SourceList.Items) {
    auto& names = sourceNames[platform::FoldCase(source.FileName)];
    if (std::find_if(names.begin(), names.end(), [&](const std::string* n) { return *n == source.FileName; }) ==
        names.end()) {
      names.push_back(&source.FileName);
    }
  }
  auto lowestUnconsumed = [&](auto range, auto accept) -> std::int64_t {
    std::int64_t best = -1;
    for (auto it = range.first; it != range.second; ++it) {
      if (consumed[it->second] || !accept(it->second)) continue;
      if (best < 0 || it->second < static_cast<std::size_t>(best)) best = static_cast<std::int64_t>(it->second);
    }
    return best;
  };
  auto findTarget = [&](const std::string& name, const std::string& folded) -> std::int64_t {
    std::int64_t exact = lowestUnconsumed(byExact.equal_range(name), [](std::size_t) { return true; });
    if (exact >= 0) return exact;
    const auto& siblings = sourceNames[folded];
    // A target named exactly like another source name belongs to that one.
    return lowestUnconsumed(byFolded.equal_range(folded), [&](std::size_t i) {
      const std::string& own = targets[i].FileName;
      return std::none_of(siblings.begin(), siblings.end(), [&](const std::string* n) { return *n == own; });
    });
  };

  std::vector<TFileData>& sources = context.SourceList.Items;
  std::size_t next = 0;
  for (; next < sources.size(); ++next) {
    if (PollStop(context) > 0) break;
    const TFileData& source = sources[next];
    if (source.FileName.empty()) continue;
    if (walking && !archiveRelative.empty() &&
        platform::EqualsNoCase(source.FileName, archiveRelative)) {
      continue;
    }
    if (walking) ++counters.TotalFilesCheckedValue;
    const std::string folded = platform::FoldCase(source.FileName);
    std::int64_t match = findTarget(source.FileName, folded);
    std::string status;
    bool row = false;
    std::string targetName;
    if (match < 0) {
      status = kStatusNoMatch;
      row = true;
    } else {
      const TFileData& target = targets[static_cast<std::size_t>(match)];
      if (context.ReportCollects(reporting::kUnMatched)) {
        context.AddReportEntry(target.FileName, target.FolderPath, std::to_string(target.FileSize),
                               platform::DateTimeText(target.FileTime), "Delete UnMatched Files",
                               reporting::kUnMatched);
      }
      context.Ui.ProcessEvents();
      const std::uint32_t ts = source.FileTime;
      const std::uint32_t tt = target.FileTime;
      targetName = target.FileName;
      if (options.AlwaysOverWrite) {
        status = ts > tt ? kStatusOlderFile : "Overwrite";
        row = true;
      } else if (ts < tt || (source.FileSize == target.FileSize && ts == tt)) {
        row = false;
      } else if (ts > tt) {
        status = kStatusOlderFile;
        row = true;
      } else if (target.FileSize == 0 && source.FileSize > 0) {
        status = "Empty Target";
        row = true;
      } else {
        const std::string dash = MessageLabel("--");
        context.AddReportEntry("", "", "", "", MessageLabel("File Size Discrepancy:") + source.FileName,
                               reporting::kMessages);
        context.AddReportEntry("", "", "", "",
                               dash + "  Source: " + std::to_string(source.FileSize) + ", " + source.FolderPath +
                                   ", " + platform::DateTimeText(ts),
                               reporting::kMessages);
        context.AddReportEntry("", "", "", "",
                               dash + "  Target: " + std::to_string(target.FileSize) + ", " + target.FolderPath +
                                   ", " + platform::DateTimeText(tt),
                               reporting::kMessages);
      }
      consumed[static_cast<std::size_t>(match)] = true;
    }
    if (row) {
      DeltaRow deltaRow = MakeRow(source, status, targetFolder);
      if (!targetName.empty() && targetName != source.FileName) deltaRow.TargetName = targetName;
      deltaRow.CaseSibling = sourceNames[folded].size() > 1;
      grid.Rows.push_back(std::move(deltaRow));
      grid.ComparisonTotal += source.FileSize;
      if (status == kStatusNoMatch) {
        counters.AddByteValue += source.FileSize;
      } else {
        counters.UpdateByteValue += source.FileSize;
      }
    }
  }
  sources.erase(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(next));
  std::size_t kept = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (!consumed[i]) targets[kept++] = std::move(targets[i]);
  }
  targets.resize(kept);

  counters.DeltaCount = static_cast<std::int64_t>(grid.FileRows());
  if (walking && (counters.DeltaCount > 0 || context.LogOptions.ReportEmptyFoldersCheck)) {
    context.WriteLogLine("From: " + platform::UpperCase(context.SourceFolder), reporting::LogKind::PlainLine);
    context.WriteLogLine("  To: " + platform::UpperCase(context.TargetFolder), reporting::LogKind::PlainLine);
  }
  if (grid.Rows.size() < 2) grid.Rows.resize(2);
  grid.UpdateListEnabled = false;
  context.SetCursor(false);
}

int SyncFolderPass(SyncContext& context, Originator originator) {
  const SyncOptions& options = context.Options;
  RunCounters& counters = context.Counters;
  TargetDeltaGrid& grid = context.State.Delta;
  Gauges& progress = context.State.Progress;
  const bool dropped = originator == Originator::TargetFileList;
  const bool preReport = originator == Originator::PreReportButton;

  const bool compressing = context.Compressing();
  const bool compressTarget = compressing && options.CompressExpand == CompressDirection::CompressTarget;
  const Side archiveSide = compressTarget ? Side::Target : Side::Source;
  CompressionHooks& zip = context.Compression;

  if (dropped) {
    context.StatusMsg("Synchronizing selected file(s)");
  } else {
    context.StatusMsg("Synchronizing folder: " + DisplayFolderName(context.SourceFolder));
    if (!compressTarget && !ListFolderFiles(context, Side::Target)) {
      // What the listing missed would be copied over unseen: the folder is left as it is.
      if (context.State.OperationActive) {
        HandleRunError(context, MessageLabel("Folder not synchronized:") + AddBackslash(context.TargetFolder), 0);
      }
      context.KeepTargetTree(context.TargetFolder);
      context.TargetList.Clear();
      context.SourceList.Clear();
      ClearDelta(context);
      return 0;
    }
    RefreshTargetFreeSpace(context);
  }
  if (compressing) {
    SetArchiveMarkers(context, compressTarget);
    zip.ClearFileList();
    if (!dropped) {
      if (compressTarget) {
        zip.ListArchiveSide(Side::Target);
      } else {
        // The members stand in for the source files the walk has already counted.
        const bool walking = context.State.OperationActive;
        context.State.OperationActive = false;
        zip.ListArchiveSide(Side::Source);
        context.State.OperationActive = walking;
      }
    }
  } else if (context.Compression.ViewsOff) {
    context.Compression.ViewsOff();
  }

  BuildTargetDelta(context);
  if (context.State.StopRequest > 0) return kTransferStopPass;

  int result = 0;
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
      zip.PrepareFolder(archiveSide);
      archiveName = context.ArchiveName;
      const std::string targetFolder = AddBackslash(context.TargetFolder);
      if (archiveName.rfind(targetFolder, 0) == 0) archiveRelative = archiveName.substr(targetFolder.size());
    }
    double gauge = 0;
    const auto rows = static_cast<std::size_t>(counters.DeltaCount);
    for (std::size_t r = 1; r <= rows && r < grid.Rows.size(); ++r) {
      grid.CurrentRow = r;
      const DeltaRow& row = grid.Rows[r];
      const std::int64_t size = ParseNumber(row[DeltaRow::kSize]);
      const std::string& name = row[DeltaRow::kName];
      if (!compressing) counters.CurrentFileNo = static_cast<std::int64_t>(r);
      if (!compressing && total > 0) {
        gauge += static_cast<double>(size) / static_cast<double>(total) * 100.0;
        progress.DirGauge = static_cast<int>(std::lround(gauge));
      }
      if (PollStop(context) > 0) {
        result = kTransferStopPass;
        break;
      }
      progress.CurrentFileName = name;
      if (!compressing) progress.ActiveFileSize = FormatByteSize(size);
      const int decision = DecideTransfer(context, row);
      if (decision == 0) continue;

      int transfer = kTransferDone;
      const std::string& sourceFolder = row[DeltaRow::kSourceFolder];
      if (!preReport && compressing) {
        if (sourceFolder + name == archiveName || options.DeleteUnMatchPriorToSync) continue;
        if (compressTarget) {
          transfer = CheckFileAccess(context, sourceFolder + name, 0);
          if (transfer == kTransferDone) {
            transfer = zip.AddFile(sourceFolder + name,
                                   "compressing " + sourceFolder + name + " to zip file " + archiveName);
          }
        } else {
          transfer = zip.ExtractFile(name, "extracting " + sourceFolder + name + " from zip file " + archiveName);
        }
      } else if (!preReport) {
        if (options.DeleteUnMatchPriorToSync) continue;
        if (row.CaseSibling && row[DeltaRow::kStatus] == kStatusNoMatch &&
            context.Fs.Stat(row[DeltaRow::kTargetFolder] + name, false)) {
          // The listing had no item of this name, yet the target answers for it: it folds case
          // and already holds the sibling's file, which this one must not overwrite.
          HandleRunError(context,
                         MessageLabel("Name differs only in case:") + row[DeltaRow::kSourceFolder] + name +
                             " (the target cannot hold both names)",
                         0);
          continue;
        }
        try {
          transfer = CopyOneFile(context, name, row[DeltaRow::kSourceFolder], row[DeltaRow::kTargetFolder],
                                 AttrMaskOf(row[DeltaRow::kAttributes]),
                                 static_cast<std::uint32_t>(ParseNumber(row[DeltaRow::kDosTime])), size,
                                 row.TargetName,
                                 row[DeltaRow::kStatus] == kStatusNoMatch ? CopyHint::TargetListedMissing
                                                                          : CopyHint::None);
        } catch (const std::exception&) {
          transfer = kTransferStopPass;
        }
      }
      const bool update = row[DeltaRow::kStatus] != kStatusNoMatch;
      if (transfer == kTransferDone) {
        const std::string& caption = update ? context.State.UpdateCaption : context.State.AddCaption;
        char text[64];
        std::snprintf(text, sizeof text, "%8s ", caption.c_str());
        std::string line = text + reporting::PadRight(name, 10);
        reporting::FileLineColumns columns{row[DeltaRow::kSize], row[DeltaRow::kDate], row[DeltaRow::kTime]};
        const std::uint32_t dosTime = static_cast<std::uint32_t>(ParseNumber(row[DeltaRow::kDosTime]));
        if (update) {
          counters.UpdateByteValue -= size;
          context.WriteLogLine(line, reporting::LogKind::UpdatedFileLine, columns);
          context.AddReportEntry(name, row[DeltaRow::kTargetFolder], row[DeltaRow::kSize],
                                 platform::DateTimeText(dosTime), "Update", reporting::kUpdated);
        } else {
          counters.AddByteValue -= size;
          context.WriteLogLine(line, reporting::LogKind::AddedFileLine, columns);
          context.AddReportEntry(name, row[DeltaRow::kTargetFolder], row[DeltaRow::kSize],
                                 platform::DateTimeText(dosTime), "Add", reporting::kAdded);
        }
      }
      if (transfer == kTransferFailed || transfer == kTransferIgnored) continue;
      if (transfer == kTransferLeaveFolder) break;
      if (transfer == kTransferStopPass) {
        result = kTransferStopPass;
        break;
      }
      if (!preReport && !compressing) TargetSpaceAfterCopy(context, size);
      if (!preReport) context.NoteWritten(row[DeltaRow::kTargetFolder]);
      if (update) {
        ++counters.TotFilesUpdated;
      } else if (!compressing || archiveRelative.empty() || !platform::EqualsNoCase(name, archiveRelative)) {
        ++counters.TotFilesAdded;
      }
      progress.CurrentFileName = "none";
      progress.ActiveFileSize = "0";
      context.Ui.NotifyChanged(Changed::Counters);
    }
    // One operation per folder, also after an abort: what was collected counts as transferred.
    if (compressing && !preReport) {
      if (zip.ProcessFolder(archiveSide) == kTransferStopPass) result = kTransferStopPass;
      if (compressTarget) RefreshTargetFreeSpace(context);
    }
  }

  if (!context.State.OperationActive) {
    ListFolderFiles(context, Side::Source);
    ListFolderFiles(context, Side::Target);
  }
  progress.CurrentFileName = "none";
  progress.ActiveFileSize = "0";
  ClearDelta(context);
  progress.FileGauge = 0;
  progress.DirGauge = 0;
  return result;
}

}  // namespace halvoren::engine
