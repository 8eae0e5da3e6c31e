#include "engine/folder_listing.h"

#include <cstring>
#include <optional>
#include <unordered_set>

#include "engine/context.h"
#include "engine/date_window.h"
#include "engine/file_copy.h"
#include "engine/listing_read_ahead.h"
#include "engine/stop_and_errors.h"
#include "platform/dos_time.h"
#include "platform/locale_format.h"
#include "platform/text.h"

namespace halvoren::engine {

namespace {

using platform::kAttrArchive;
using platform::kAttrHidden;
using platform::kAttrReadOnly;
using platform::kAttrSystem;

// The folder name of the run display: its last part when that text is 4 characters or longer.
std::string RunDisplayName(const std::string& folder) {
  const std::string text = WithoutTrailingSlash(folder);
  std::string last = LastPathPart(text);
  return platform::UpperCase(text.size() >= 4 && !last.empty() ? last : text);
}

// The stored system and archive bits decide something only when their boxes are off.
bool SelectionNeedsStoredBits(const SyncOptions& options) {
  if (options.DeleteUnmatched && options.ReplicateFolders) return false;
  return !options.CheckArchive || !options.CheckSystem || !options.CheckHidden;
}

// How the sync log names an entry of the source that no run copies.
const char* OtherKindText(platform::OtherKind kind) {
  switch (kind) {
    case platform::OtherKind::SymbolicLink: return "symbolic link";
    case platform::OtherKind::Fifo: return "FIFO";
    case platform::OtherKind::Socket: return "socket";
    case platform::OtherKind::Device: return "device";
    case platform::OtherKind::None: break;
  }
  return "special file";
}

// The source files' folded names: a source file of such a name (in any case) takes the target's
// place, so a link standing there is no unmatched item.
std::unordered_set<std::string> FoldedSourceNames(const FileList& sourceList) {
  std::unordered_set<std::string> names;
  names.reserve(sourceList.Items.size());
  for (const TFileData& item : sourceList.Items) names.insert(platform::FoldCase(item.FileName));
  return names;
}

}  // namespace

std::string ExclusionReason(const SyncOptions& options, const std::string& name, std::uint32_t attributes,
                            std::uint32_t fileTime, std::int64_t size, bool* dateOnly) {
  if (options.DeleteUnmatched && options.ReplicateFolders) return {};
  if ((attributes & kAttrArchive) && !options.CheckArchive) {
    if (dateOnly != nullptr) *dateOnly = true;
    return "Archive File";
  }
  if ((attributes & kAttrSystem) && !options.CheckSystem) return "System File";
  if ((attributes & kAttrHidden) && !options.CheckHidden) return "Hidden File";
  if ((attributes & kAttrReadOnly) && !options.CheckReadOnly) return "Read Only File";
  if (!options.ExcludeMatchers.empty()) {
    const std::string upperName = platform::UpperCase(name);
    for (const std::string& cut : options.ExcludeMatchers) {
      if (upperName.find(cut) != std::string::npos) return "Exclude: \"" + cut + "\"";
    }
  }
  if (SizeLimitActive(options.MinFileSize) && size < SizeLimitValue(options.MinFileSize)) return "Size Exclusion";
  if (SizeLimitActive(options.MaxFileSize) && size > SizeLimitValue(options.MaxFileSize)) return "Size Exclusion";
  if (!options.UseDatesAll && !InsideDateWindow(fileTime, options.DateFromLabel, options.DateToLabel)) {
    return "Date Exclusion";
  }
  return {};
}

namespace {

bool SelectInto(SyncContext& context, WorkPair pair, std::string&& name, const std::string& folder, Side side,
                std::int64_t compressedSize, std::uint32_t attributes, std::uint32_t fileTime, std::int64_t size,
                std::optional<platform::Timestamp> writeTime) {
  const SyncOptions& options = context.Options;
  bool dateOnly = false;
  std::string reason = ExclusionReason(options, name, attributes, fileTime, size, &dateOnly);
  if (!reason.empty()) {
    if (side == Side::Source && context.ReportCollects(reporting::kExcluded)) {
      reporting::ReportEntry entry = reporting::FileEntry(name, folder, size, fileTime, reason);
      if (dateOnly) entry.Date = reporting::DateForm::DateOnly;
      context.AddReportEntry(std::move(entry), reporting::kExcluded);
    }
    return false;
  }

  FileList& list = side == Side::Source ? pair.SourceList : pair.TargetList;
  // The records of one listing share their folder's text (and their archive's).
  static const std::string kNoArchive;
  const std::string& archive = options.UseCompression ? context.ArchiveName : kNoArchive;
  if (list.ListedFrom.Folder() != folder || list.ListedFrom.Archive() != archive) {
    list.ListedFrom = ListingOrigin(folder, archive);
  }
  if (side == Side::Target && context.ReportCollects(reporting::kUnMatched) &&
      !(options.UseCompression && pair.SourceFolder == pair.TargetFolder)) {
    context.AddReportEntry(reporting::FileEntry(name, folder, size, fileTime, "UnMatched Files"), reporting::kUnMatched);
  }
  TFileData& record = list.Items.emplace_back();
  record.FileName = std::move(name);
  record.FileSize = size;
  record.FileTime = fileTime;
  record.WriteTime = writeTime;
  record.AttrBits = static_cast<std::uint8_t>(attributes & 0xFF);
  if (!writeTime) record.SetCompressedSize(compressedSize);
  record.Origin = list.ListedFrom;
  return true;
}

struct ListingSearch {
  std::string Wildcards;
  platform::SearchOptions Search;
  bool UnmatchedOthers = false;
  bool LogOthers = false;
};

// The patterns and the search of a listing of `side` (the include patterns normalised in the
// options, as they always were at a listing).
ListingSearch SearchOf(SyncContext& context, Side side) {
  ListingSearch listing;
  const bool source = side == Side::Source;
  SyncOptions& options = context.Options;
  const bool walking = context.State.OperationActive;
  if (options.IncludeString.empty()) options.IncludeString = "*.*";
  if (options.ReplicateFolders) {
    listing.Wildcards = "*.*";
  } else {
    options.IncludeString = RemoveSpaces(options.IncludeString);
    listing.Wildcards = options.IncludeString;
  }
  platform::SearchOptions& search = listing.Search;
  search.AcceptAttributes = platform::kAttrFileBits;
  // Panels show every attribute; a run reads the stored bits only when they decide selection.
  search.ReadStoredAttributes = !walking || SelectionNeedsStoredBits(options);
  // A replica holds no links, FIFOs or devices the source lacks: the target listing of a
  // replicating walk returns them, as unmatched items to remove.
  listing.UnmatchedOthers = !source && walking && options.ReplicateFolders && options.DeleteUnmatched &&
                            context.ReportCollects(reporting::kUnMatched);
  // A walk never copies the links, FIFOs, sockets and devices of its source, and says so in
  // its log, once per entry, so that a user can see what the run left out.
  listing.LogOthers = source && walking;
  search.IncludeOtherKinds = listing.UnmatchedOthers || listing.LogOthers;
  return listing;
}

}  // namespace

std::optional<ListingRequest> WalkListingRequest(SyncContext& context, const std::string& folder, Side side) {
  const ListingSearch listing = SearchOf(context, side);
  if (listing.Wildcards.empty() || listing.Wildcards.find(';') != std::string::npos) return std::nullopt;
  return ListingRequest{AddBackslash(folder), listing.Wildcards, listing.Search};
}

bool SelectListedFile(SyncContext& context, const std::string& name, const std::string& folder, Side side,
                      std::int64_t compressedSize, std::uint32_t attributes, std::uint32_t fileTime,
                      std::int64_t size, std::optional<platform::Timestamp> writeTime) {
  return SelectInto(context, context.Work(), std::string(name), folder, side, compressedSize, attributes, fileTime, size,
                    writeTime);
}

bool SelectListedFile(SyncContext& context, WorkPair pair, const std::string& name, const std::string& folder,
                      Side side, std::int64_t compressedSize, std::uint32_t attributes, std::uint32_t fileTime,
                      std::int64_t size, std::optional<platform::Timestamp> writeTime) {
  return SelectInto(context, pair, std::string(name), folder, side, compressedSize, attributes, fileTime, size,
                    writeTime);
}

bool ListFolderFiles(SyncContext& context, Side side) { return ListFolderFiles(context, context.Work(), side); }

bool ListFolderFiles(SyncContext& context, WorkPair pair, Side side) {
  context.StatusMsg("Working.....");
  const bool source = side == Side::Source;
  const std::string folder = AddBackslash(source ? pair.SourceFolder : pair.TargetFolder);
  FileList& list = source ? pair.SourceList : pair.TargetList;
  std::int64_t& dirSize = source ? context.Counters.SDirSize : context.Counters.TDirSize;
  list.Clear();
  dirSize = 0;
  SyncOptions& options = context.Options;
  const bool walking = context.State.OperationActive;
  if (!source) {
    if (walking) context.StatusMsg("Synchronizing folder: " + RunDisplayName(pair.SourceFolder));
    context.Reports.UnmatchedInsertionCounter = 0;
  }

  const ListingSearch listing = SearchOf(context, side);
  const std::string& wildcards = listing.Wildcards;
  const platform::SearchOptions& search = listing.Search;
  const bool unmatchedOthers = listing.UnmatchedOthers;
  const bool logOthers = listing.LogOthers;
  std::optional<std::unordered_set<std::string>> sourceNames;
  std::unordered_set<std::string> othersLogged;

  std::string previous;
  bool first = true;
  bool complete = true;
  bool stepKnown = false;
  std::size_t start = 0;
  while (start < wildcards.size()) {
    std::size_t end = wildcards.find(';', start);
    if (end == std::string::npos) end = wildcards.size();
    std::string wildcard = wildcards.substr(start, end - start);
    start = end + 1;
    if (wildcard.empty()) break;

    // Each entry as it is read: a folder of many files is never held twice, once as entries and
    // once as records. Each entry's name moves into its record.
    auto take = [&](platform::DirEntry& entry) -> bool {
      const bool repeat = !first && entry.Name == previous;
      first = false;
      previous = entry.Name;
      if (repeat) return true;
      if (PollStop(context) > 0) return false;
      if (entry.Kind == platform::EntryKind::Directory) return true;
      if (entry.Kind == platform::EntryKind::Other) {
        if (logOthers && othersLogged.insert(entry.Name).second) {
          context.WriteLogLine("Not copied (" + std::string(OtherKindText(entry.Other)) + "): " + folder + entry.Name,
                               reporting::LogKind::PlainLine);
        }
        // Built at the first such entry, so a listing without links costs nothing.
        if (unmatchedOthers && !sourceNames) sourceNames = FoldedSourceNames(pair.SourceList);
        if (unmatchedOthers && !sourceNames->contains(platform::FoldCase(entry.Name))) {
          context.AddReportEntry(
              reporting::FileEntry(entry.Name, folder, 0, entry.DosTime, "UnMatched Files", reporting::LineKind::Other),
              reporting::kUnMatched);
        }
        return true;
      }
      // What a copy cut short left behind is no file of the user's: the run of its folder
      // removes it (a pre-sync report leaves it). A user's file that only looks like one is
      // listed like any other.
      if (IsCopyLeftover(context.Fs, folder, entry.Name)) {
        if (walking && !source && !context.State.PreSyncRun) (void)context.Fs.RemoveFile(folder + entry.Name);
        return true;
      }
      if (walking && source) ++context.Counters.TotalFileCount;
      const std::string path = folder + entry.Name;
      if (walking && !source && options.UseCompression && path == context.ArchiveName) return true;

      std::uint32_t fileTime = entry.DosTime;
      if (entry.StatusError != 0) {
        // Not a bad date: the file cannot be reached at all (a folder without search permission).
        HandleRunError(context,
                       MessageLabel("Could Not Read File:") + path + " (" + std::strerror(entry.StatusError) + ")",
                       kErrorLogOnly);
        complete = false;
        return true;
      }
      if (!entry.TimeValid) {
        HandleRunError(context, path + "  Date stamp is not valid!  Skipping file!.", kErrorLogOnly);
        complete = false;
        return true;
      }
      if (platform::DosTimeBelowFloor(fileTime)) {
        fileTime = platform::kDosTimeFloor;
        HandleRunError(context, path + "  Date stamp is older than 1980!  Using date: 1980.", kErrorLogOnly);
      } else if (fileTime == platform::kDosTimeLast && platform::AfterLastDosTime(entry.ModifiedSeconds)) {
        // Shown and logged with the last date there is; compared and copied with its own.
        HandleRunError(context, path + "  Date stamp is later than 2107!  Listed as: 2107.", kErrorLogOnly);
      }
      if (SelectInto(context, pair, std::move(entry.Name), folder, side, -1, entry.Attributes, fileTime, entry.Size,
                     ListedWriteTime(entry))) {
        dirSize += entry.Size;
        list.Items.back().NoStoredBits = entry.StoredAttributesRead && !entry.StoredAttributesFound;
      }
      return true;
    };
    auto expect = [&](std::size_t most) { list.Items.reserve(list.Items.size() + most); };

    // The walk's listing may have been read ahead (only while the walk is under way).
    std::optional<ReadAheadListing> ahead;
    if (walking && context.State.ReadAhead != nullptr) {
      ahead = context.State.ReadAhead->Take(source ? 0 : 1, ListingRequest{folder, wildcard, search});
    }
    if (ahead) {
      list.TimeStep = ahead->TimeStep;
    } else if (!stepKnown) {
      list.TimeStep = context.Fs.TimeStep(folder);
    }
    stepKnown = true;
    platform::IoStatus read;
    if (ahead) {
      expect(ahead->Entries.size());
      for (platform::DirEntry& entry : ahead->Entries) {
        if (!take(entry)) break;
      }
    } else {
      read = context.Fs.ForEachEntry(folder, wildcard, search, expect, take);
    }
    if (!read) {
      // An unreadable folder is not an empty one: its target partner must not look unmatched.
      if (complete && walking) {
        HandleRunError(context, MessageLabel("Cannot read folder:") + folder + " (" + std::strerror(read.Error) + ")", kErrorDefaultBox);
      }
      complete = false;
      continue;
    }
  }
  context.Ui.NotifyChanged(source ? Changed::SourceList : Changed::TargetList);
  return complete;
}

}  // namespace halvoren::engine
