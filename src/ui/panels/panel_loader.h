// The listing of one panel while the window goes on: the folder is read on a thread of its own,
// and its entries go through the selection rules here, on the window's thread, a slice per timer
// tick, the rows showing as they come. A listing that is overtaken is abandoned and shows no more.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/panel_listing.h"
#include "platform/folder_reader.h"

namespace halvoren::engine {
class SyncContext;
}

namespace halvoren::ui {

class TFileListModel;

class TPanelLoader final : public QObject {
  Q_OBJECT
 public:
  using Subfolders = std::function<void(std::vector<std::string> names)>;
  // `subfolders` is called once with the names of the folders inside the folder (read on a
  // thread of their own, hidden ones left out; none when they cannot be read), `done` once the whole folder is in
  // the list (or a stop ended the listing, `stopped`): it ends the engine's listing with Finish.
  using Done = std::function<void(engine::PanelListing& listing, bool stopped)>;
  TPanelLoader(engine::SyncContext& context, engine::Side side, TFileListModel& model, Subfolders subfolders,
               Done done, QObject* parent);
  ~TPanelLoader() override;

  // Stops reading; nothing more reaches the list or the model, and `done` is never called.
  void Abandon();
  [[nodiscard]] bool Active() const { return !abandoned_ && !finished_; }
  [[nodiscard]] engine::Side Side() const { return side_; }

 private:
  void Tick();
  // Takes entries from the batches read so far, for at most a slice of time; true once every
  // batch of every reader has been taken.
  bool TakeSlice();

  engine::SyncContext& context_;
  engine::Side side_;
  TFileListModel& model_;
  Subfolders subfolders_;
  std::vector<std::string> subfolderNames_;
  Done done_;
  std::unique_ptr<engine::PanelListing> listing_;
  std::unique_ptr<platform::BackgroundFolderRead> read_;
  std::unique_ptr<platform::BackgroundFolderRead> foldersRead_;
  std::deque<platform::FolderBatch> pending_;
  // Entries of pending_.front() already taken.
  std::size_t taken_ = 0;
  std::size_t readersLeft_ = 0;
  QTimer timer_;
  bool abandoned_ = false;
  bool finished_ = false;
};

}  // namespace halvoren::ui
