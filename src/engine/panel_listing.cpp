/*
 * Fills one panel's list in three stages that must run in order. The constructor empties the list
 * and its folder size and turns the include text into search patterns; the caller then reads the
 * folder and passes entries to Add; Finish announces the change and says whether the list is
 * whole. Records and size go straight into the shared context, so a half-read folder already shows
 * there.
 */
#include "engine/panel_listing.h"

#include <cstring>

#include "engine/context.h"
#include "engine/file_copy.h"
#include "engine/folder_listing.h"
#include "engine/stop_and_errors.h"
#include "platform/dos_time.h"

namespace halvoren::engine {

namespace {
// The pair holds references, so what the selection does to its lists happens in the panels
// themselves.
WorkPair PanelPair(SyncContext& context) {
  return {context.SourcePanel.Folder, context.TargetPanel.Folder, context.SourcePanel.List, context.TargetPanel.List};
}
FileList& ListOf(SyncContext& context, Side side) {
  return side == Side::Source ? context.SourcePanel.List : context.TargetPanel.List;
}
std::int64_t& DirSizeOf(SyncContext& context, Side side) {
  return side == Side::Source ? context.Counters.SDirSize : context.Counters.TDirSize;
}
}  // namespace

PanelListing::PanelListing(SyncContext& context, Side side) : context_(context), side_(side) {
  context.StatusMsg("Working.....");
  const bool source = side == Side::Source;
  folder_ = AddBackslash(source ? context.SourcePanel.Folder : context.TargetPanel.Folder);
  FileList& list = ListOf(context, side);
  list.Clear();
  list.TimeStep = context.Fs.TimeStep(folder_);
  DirSizeOf(context, side) = 0;
  if (!source) context.Reports.UnmatchedInsertionCounter = 0;

  SyncOptions& options = context.Options;
  // The default is written back into the options; an empty text would give no pattern at all.
  if (options.IncludeString.empty()) options.IncludeString = "*.*";
  std::string wildcards;
  if (options.ReplicateFolders) {
    wildcards = "*.*";
  } else {
    options.IncludeString = RemoveSpaces(options.IncludeString);
    wildcards = options.IncludeString;
  }
  // "*.c;*.h" is cut at index 3 into "*.c" and "*.h"; start then becomes 8, past the length of 7,
  // and the loop ends. An empty piece ends the split, so "*.c;;*.h" gives only "*.c".
  std::size_t start = 0;
  while (start < wildcards.size()) {
    std::size_t end = wildcards.find(';', start);
    if (end == std::string::npos) end = wildcards.size();
    std::string wildcard = wildcards.substr(start, end - start);
    start = end + 1;
    if (wildcard.empty()) break;
    patterns_.push_back(std::move(wildcard));
  }
  search_.AcceptAttributes = platform::kAttrFileBits;
  // Panels show every attribute, so the stored bits are always read.
  search_.ReadStoredAttributes = true;
  search_.IncludeOtherKinds = false;
}

void PanelListing::Add(std::span<const platform::DirEntry> entries) {
  std::int64_t& dirSize = DirSizeOf(context_, side_);
  for (const platform::DirEntry& entry : entries) {
    // A name two patterns both match, read one after the other, is listed once.
    const bool repeat = !first_ && entry.Name == previous_;
    // Both members outlive the call, so a repeat across two batches is caught too. They are
    // updated before any skip, and only the entry just before is compared.
    first_ = false;
    previous_ = entry.Name;
    if (repeat) continue;
    if (entry.Kind != platform::EntryKind::File) continue;
    // What a copy cut short left behind is no file of the user's.
    if (IsCopyLeftover(context_.Fs, folder_, entry.Name)) continue;
    const std::string path = folder_ + entry.Name;
    std::uint32_t fileTime = entry.DosTime;
    if (entry.StatusError != 0) {
      HandleRunError(context_,
                     MessageLabel("Could Not Read File:") + path + " (" + std::strerror(entry.StatusError) + ")",
                     kErrorLogOnly);
      complete_ = false;
      continue;
    }
    if (!entry.TimeValid) {
      HandleRunError(context_, path + "  Date stamp is not valid!  Skipping file!.", kErrorLogOnly);
      complete_ = false;
      continue;
    }
    // Unlike the two cases above, an out-of-range date keeps the file in the list and leaves
    // complete_ alone.
    if (platform::DosTimeBelowFloor(fileTime)) {
      fileTime = platform::kDosTimeFloor;
      HandleRunError(context_, path + "  Date stamp is older than 1980!  Using date: 1980.", kErrorLogOnly);
    } else if (fileTime == platform::kDosTimeLast && platform::AfterLastDosTime(entry.ModifiedSeconds)) {
      HandleRunError(context_, path + "  Date stamp is later than 2107!  Listed as: 2107.", kErrorLogOnly);
    }
    if (SelectListedFile(context_, PanelPair(context_), entry.Name, folder_, side_, -1, entry.Attributes, fileTime,
                         entry.Size, ListedWriteTime(entry))) {
      // Only files the selection accepts count towards the folder size.
      dirSize += entry.Size;
    }
  }
}

void PanelListing::Unreadable() { complete_ = false; }

bool PanelListing::Finish(bool stopped) {
  // Nothing sets complete_ back to true, so one skipped entry or unreadable pattern decides the
  // result.
  if (stopped) complete_ = false;
  context_.Ui.NotifyChanged(side_ == Side::Source ? Changed::SourceList : Changed::TargetList);
  return complete_;
}

std::size_t PanelListing::Count() const { return ListOf(context_, side_).Items.size(); }

}  // namespace halvoren::engine
