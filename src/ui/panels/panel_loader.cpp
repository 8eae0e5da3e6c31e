#include "ui/panels/panel_loader.h"

#include <QPointer>
#include <algorithm>

#include "engine/context.h"
#include "engine/stop_and_errors.h"
#include "ui/panels/file_list_model.h"

namespace halvoren::ui {

namespace {
// Entries the reading thread hands over at once.
constexpr std::size_t kBatchEntries = 512;
// How long one tick may spend on the selection rules before the window handles its events.
constexpr qint64 kSliceMs = 12;
// How often the window looks for entries read meanwhile.
constexpr int kPollMs = 5;
}  // namespace

TPanelLoader::TPanelLoader(engine::SyncContext& context, engine::Side side, TFileListModel& model,
                           Subfolders subfolders, Done done, QObject* parent)
    : QObject(parent),
      context_(context),
      side_(side),
      model_(model),
      subfolders_(std::move(subfolders)),
      done_(std::move(done)) {
  listing_ = std::make_unique<engine::PanelListing>(context_, side_);
  std::vector<std::unique_ptr<platform::FolderReader>> readers;
  // The folder's own folders, for its tree: a read that skips the files without a status call
  // each. The options are those of platform::SubFolderNames.
  platform::SearchOptions folders;
  folders.AcceptAttributes = platform::kAttrDirectory;
  folders.ReadStoredAttributes = true;
  folders.DirectoriesOnly = true;
  std::vector<std::unique_ptr<platform::FolderReader>> folderReaders;
  folderReaders.push_back(context_.Fs.OpenFolderReader(listing_->Folder(), "*.*", folders));
  // On a thread of its own, so that the first files need not wait for it.
  foldersRead_ = std::make_unique<platform::BackgroundFolderRead>(std::move(folderReaders), kBatchEntries * 8);
  for (const std::string& pattern : listing_->Patterns()) {
    readers.push_back(context_.Fs.OpenFolderReader(listing_->Folder(), pattern, listing_->Search()));
  }
  readersLeft_ = readers.size();
  read_ = std::make_unique<platform::BackgroundFolderRead>(std::move(readers), kBatchEntries);
  model_.BeginGrowing();
  timer_.setInterval(kPollMs);
  connect(&timer_, &QTimer::timeout, this, &TPanelLoader::Tick);
  timer_.start();
  // The first rows as soon as they are read, not a poll later.
  QTimer::singleShot(0, this, &TPanelLoader::Tick);
}

TPanelLoader::~TPanelLoader() = default;

void TPanelLoader::Abandon() {
  abandoned_ = true;
  timer_.stop();
  read_.reset();
  foldersRead_.reset();
  pending_.clear();
}

bool TPanelLoader::TakeSlice() {
  if (foldersRead_ != nullptr) {
    bool last = false;
    for (const platform::FolderBatch& batch : foldersRead_->Take()) {
      if (batch.Error != 0) subfolderNames_.clear();
      for (const platform::DirEntry& entry : batch.Entries) {
        if (entry.Kind == platform::EntryKind::Directory) subfolderNames_.push_back(entry.Name);
      }
      last = last || batch.Last;
    }
    if (last) {
      foldersRead_.reset();
      if (subfolders_) subfolders_(std::move(subfolderNames_));
      subfolderNames_.clear();
    }
  }
  std::vector<platform::FolderBatch> batches = read_->Take();
  for (platform::FolderBatch& batch : batches) pending_.push_back(std::move(batch));
  QElapsedTimer slice;
  slice.start();
  while (!pending_.empty() && slice.elapsed() < kSliceMs) {
    platform::FolderBatch& batch = pending_.front();
    if (batch.Error != 0) listing_->Unreadable();
    // A few hundred entries between looks at the clock.
    const std::size_t count = std::min<std::size_t>(batch.Entries.size() - taken_, 256);
    listing_->Add(std::span<const platform::DirEntry>(batch.Entries.data() + taken_, count));
    taken_ += count;
    if (taken_ >= batch.Entries.size()) {
      if (batch.Last) --readersLeft_;
      pending_.pop_front();
      taken_ = 0;
    }
  }
  return readersLeft_ == 0 && pending_.empty() && foldersRead_ == nullptr;
}

void TPanelLoader::Tick() {
  if (!Active()) return;
  const bool complete = TakeSlice();
  model_.Grow();
  bool stopped = false;
  if (context_.State.StopRequest > engine::kNoStop) {
    // The stop question may run events of its own, which may abandon this listing.
    const QPointer<TPanelLoader> self(this);
    stopped = engine::PollStop(context_) > 0;
    if (self.isNull() || !Active()) return;
  }
  if (!complete && !stopped) return;
  finished_ = true;
  timer_.stop();
  read_.reset();
  foldersRead_.reset();
  pending_.clear();
  if (done_) {
    done_(*listing_, stopped);
  } else {
    (void)listing_->Finish(stopped);
  }
}

}  // namespace halvoren::ui
