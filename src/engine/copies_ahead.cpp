#include "engine/copies_ahead.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <optional>
#include <unordered_set>

#include "engine/file_data.h"
#include "engine/folder_listing.h"
#include "engine/folder_pass.h"
#include "engine/listing_read_ahead.h"
#include "engine/task_pool.h"
#include "platform/text.h"

namespace halvoren::engine {

namespace {

// A copy made ahead goes a few to a task: the threads are woken once per group.
constexpr std::size_t kCopiesPerTask = 8;
// The free space a target must have for copies to be made ahead into it, so that what they take
// before their turn never decides whether a later copy fits.
constexpr std::int64_t kLeastFreeSpace = 16 * CopiesAhead::kMostBytes;

constexpr std::uint32_t kSetGroupId = 02000;

// An entry the walk's listing would take as a file of the folder, as far as the listing alone
// tells (a name like an unfinished copy's is left to the walk).
bool ListedFile(const platform::DirEntry& entry, const SyncOptions& options) {
  return entry.Kind == platform::EntryKind::File && entry.StatusError == 0 && entry.TimeValid &&
         !IsCopyTempName(entry.Name) &&
         ExclusionReason(options, entry.Name, entry.Attributes, ListedDosTime(entry), entry.Size).empty();
}

TFileData RecordOf(const platform::DirEntry& entry) {
  TFileData record;
  record.FileSize = entry.Size;
  record.FileTime = ListedDosTime(entry);
  record.WriteTime = std::optional<platform::Timestamp>(ListedWriteTime(entry));
  return record;
}

}  // namespace

CopiesAhead::CopiesAhead(platform::FileSystem& fs, TaskPool& pool, ListingReadAhead& listings,
                         const SyncOptions& options, bool kernelCopy)
    : fs_(fs), pool_(pool), listings_(listings), options_(options), kernelCopy_(kernelCopy) {}

CopiesAhead::~CopiesAhead() { Stop(); }

void CopiesAhead::Stop() {
  stopped_ = true;
  for (auto& [index, position] : positions_) Drop(position);
  positions_.clear();
}

void CopiesAhead::Reach(std::size_t position, std::int64_t freeSpace) {
  if (stopped_) return;
  reached_ = position;
  while (!positions_.empty() && positions_.begin()->first < position) {
    Drop(positions_.begin()->second);
    positions_.erase(positions_.begin());
  }
  allowed_ = options_.IgnoreTargetSpace ? freeSpace != -1 : freeSpace >= kLeastFreeSpace;
  // Where the walk has been copying, the new position's copies too are begun before its pass
  // has listed and compared it; a walk that copies nothing plans nothing.
  if (std::exchange(copying_, false)) PlanFrom(position);
}

void CopiesAhead::TopUp() {
  copying_ = true;
  // Not the walk's own position: its pass is handing its rows over itself.
  PlanFrom(reached_ + 1);
}

void CopiesAhead::PlanFrom(std::size_t first) {
  if (stopped_ || !allowed_) return;
  for (std::size_t position = first; position <= reached_ + kPositions; ++position) {
    if (positions_.count(position) == 0 && !Plan(position)) break;
  }
  Begin();
}

bool CopiesAhead::Plan(std::size_t index) {
  Position position;
  bool targetMissing = false;
  std::string sourceFolder;
  std::string targetFolder;
  const bool read = listings_.Peek(index, [&](const std::array<ListingRequest, 2>& requests,
                                              const platform::IoValue<ReadAheadListing>& source,
                                              const platform::IoValue<ReadAheadListing>& target) {
    sourceFolder = requests[0].Folder;
    targetFolder = requests[1].Folder;
    targetMissing = !target && target.Error == ENOENT;
    if (!source || (!target && !targetMissing) || targetFolder.empty()) return;
    const std::int64_t step = std::max(source.Value.TimeStep, target ? target.Value.TimeStep : 0);
    // The target's entries by their names as they are, and by their folded names only once a
    // source name is missing among them (a new file), as the pass pairs them: a folder alike on
    // both sides costs one look-up per file.
    static const std::vector<platform::DirEntry> kNone;
    const std::vector<platform::DirEntry>& targets = target ? target.Value.Entries : kNone;
    std::unordered_map<std::string_view, const platform::DirEntry*> exact;
    exact.reserve(targets.size());
    for (const platform::DirEntry& entry : targets) exact.emplace(entry.Name, &entry);
    std::optional<std::unordered_set<std::string>> folded;
    for (const platform::DirEntry& entry : source.Value.Entries) {
      if (position.Copies.size() == kMostPlanned) break;
      if (entry.Kind != platform::EntryKind::File || entry.Size > kLargest) continue;
      CopyRequest request;
      const auto partner = exact.find(entry.Name);
      if (partner != exact.end()) {
        const platform::DirEntry& other = *partner->second;
        if (!options_.AlwaysOverWrite && other.Kind == platform::EntryKind::File && other.Size == entry.Size &&
            other.Modified() == entry.Modified()) {
          continue;
        }
        // A partner the pass would not list, or of another kind, is the pass's to sort out.
        if (other.Kind != platform::EntryKind::File || !ListedFile(other, options_) || !ListedFile(entry, options_)) {
          continue;
        }
        const TransferVerdict verdict = DecideTransfer(
            options_, FilePair{entry.Size, other.Size, CompareFileTimes(RecordOf(entry), RecordOf(other), step)});
        if (!verdict.Listed || verdict.Action != TransferDecision::Update) continue;
      } else {
        if (!options_.AddFilesOption || !ListedFile(entry, options_)) continue;
        if (!targets.empty()) {
          if (!folded) {
            folded.emplace();
            folded->reserve(targets.size());
            for (const platform::DirEntry& other : targets) folded->insert(platform::FoldCase(other.Name));
          }
          // A partner of another spelling is the pass's to sort out.
          if (folded->contains(platform::FoldCase(entry.Name))) continue;
        }
        request.Hint = CopyHint::TargetListedMissing;
      }
      request.Name = entry.Name;
      request.SourceFolder = sourceFolder;
      request.TargetFolder = targetFolder;
      request.Attributes = entry.Attributes & 0xFF & platform::kAttrFileBits;
      request.DosTime = ListedDosTime(entry);
      request.WriteTime = ListedWriteTime(entry);
      request.Size = entry.Size;
      request.NoStoredBits = entry.StoredAttributesRead && !entry.StoredAttributesFound;
      position.Copies.push_back(Planned{SlotCopy{nullptr, std::move(request)}});
    }
  });
  if (!read) return false;
  if (!position.Copies.empty() && targetMissing) {
    // Made in the nearest folder above that exists, on whose file system the target folder will
    // be made. Where a folder of the two carries the set-group bit, a file made there would start
    // in another group than one made in the target folder, so nothing is made ahead.
    std::string folder = WithoutTrailingSlash(targetFolder);
    platform::IoValue<platform::DirEntry> found{{}, ENOENT};
    while (found.Error == ENOENT && folder.size() > 1) {
      folder = WithoutTrailingSlash(ParentWithSlash(folder));
      if (folder.empty()) folder = "/";
      found = fs_.Stat(folder, false);
    }
    auto sourceStatus = fs_.Stat(WithoutTrailingSlash(sourceFolder), false);
    if (found && found.Value.Kind == platform::EntryKind::Directory && (found.Value.Mode & kSetGroupId) == 0 &&
        sourceStatus && (sourceStatus.Value.Mode & kSetGroupId) == 0) {
      position.MadeIn = AddBackslash(folder);
    } else {
      position.Copies.clear();
    }
  }
  for (std::size_t i = 0; i < position.Copies.size(); ++i) {
    Planned& copy = position.Copies[i];
    copy.Job.Slot = std::make_shared<CopySlot>();
    copy.Job.Slot->Cancel = position.Cancel;
    copy.Job.Slot->Ahead = true;
    position.ByName.emplace(copy.Job.Request.Name, i);
  }
  positions_.emplace(index, std::move(position));
  return true;
}

void CopiesAhead::Begin() {
  // Copies go to the threads a group at a time: one woken thread per copy taken would cost the
  // walk more than the copies save it.
  if (kMostCopies - begun_ < kCopiesPerTask) return;
  for (auto& entry : positions_) {
    Position& position = entry.second;
    std::vector<SlotCopy> group;
    auto handOver = [&] {
      if (group.empty()) return;
      platform::FileSystem& fs = fs_;
      const bool checkReadOnly = options_.CheckReadOnly;
      const bool kernelCopy = kernelCopy_;
      pool_.RunLater([&fs, checkReadOnly, kernelCopy, madeIn = position.MadeIn, group = std::move(group)] {
        MakeCopies(fs, group, checkReadOnly, kernelCopy, madeIn);
      });
      group.clear();
    };
    while (position.NextToBegin < position.Copies.size()) {
      Planned& copy = position.Copies[position.NextToBegin];
      if (copy.Gone) {
        ++position.NextToBegin;
        continue;
      }
      if (begun_ >= kMostCopies || begunBytes_ + copy.Job.Request.Size > kMostBytes) break;
      copy.Begun = true;
      ++begun_;
      begunBytes_ += copy.Job.Request.Size;
      group.push_back(copy.Job);
      ++position.NextToBegin;
      if (group.size() == kCopiesPerTask) handOver();
    }
    handOver();
    if (position.NextToBegin < position.Copies.size()) return;
  }
}

std::shared_ptr<CopySlot> CopiesAhead::Claim(const CopyRequest& request) {
  if (positions_.empty() || positions_.begin()->first != reached_) return nullptr;
  Position& position = positions_.begin()->second;
  const auto found = position.ByName.find(request.Name);
  if (found == position.ByName.end()) return nullptr;
  Planned& copy = position.Copies[found->second];
  position.ByName.erase(found);
  copy.Gone = true;
  // Reached by the pass before it was begun, it is never begun now.
  if (!copy.Begun) return nullptr;
  Release(copy);
  std::shared_ptr<CopySlot> slot = std::move(copy.Job.Slot);
  // Not the copy the row asks for, it was made in vain: dropped, it leaves nothing.
  if (!SameCopy(copy.Job.Request, request)) return nullptr;
  return slot;
}

void CopiesAhead::Release(const Planned& copy) {
  --begun_;
  begunBytes_ -= copy.Job.Request.Size;
}

void CopiesAhead::Drop(Position& position) {
  position.Cancel->store(true);
  for (const Planned& copy : position.Copies) {
    if (copy.Begun && !copy.Gone) Release(copy);
  }
  position.Copies.clear();
  position.ByName.clear();
}

}  // namespace halvoren::engine
