// The two folder panels at work: their listings, drives, folder trees, popups, file and folder
// commands, the drop onto the target list and the compressed views. The window owns it; it is
// the window's PanelRefresher, so option changes and run ends list the panels again.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <string>
#include <vector>

#include "engine/file_data.h"
#include "engine/panel_refresher.h"

class QAction;
class QMenu;
class QMimeData;

namespace halvoren::compression {
class ZipComponent;
}
namespace halvoren::engine {
class PanelListing;
class SyncContext;
}
namespace halvoren::platform {
class FileSystem;
}
namespace halvoren::settings {
struct SettingsState;
}

namespace halvoren::ui {

class TFolderPanel;
class TMainSyncForm;
class TPanelLoader;

class TFolderPanels final : public QObject, public engine::PanelRefresher {
  Q_OBJECT
 public:
  TFolderPanels(TMainSyncForm& form, platform::FileSystem& fs, TFolderPanel& source, TFolderPanel& target);

  // The archive layer; unset, the panels list plain folders and the compressed commands are off.
  void SetZip(compression::ZipComponent* zip) { zip_ = zip; }

  // Both lists again, unless QuietLevel is above 0 or a stop was confirmed.
  void RefreshFileListings() override;
  // The list of one panel from its folder (or its archive while "View Compressed" is checked),
  // then its labels.
  void BuildFileListing(engine::Side side);
  // The same while the window goes on: the rows show as the folder is read, the labels once it
  // is whole. A listing of the panel under way is abandoned first; so it is by BuildFileListing.
  void StartFileListing(engine::Side side);
  // A listing of the panel is under way.
  [[nodiscard]] bool Listing(engine::Side side) const;
  // Moves the panel's folder box to `folder`, which lists the panel; false (nothing changed)
  // when it is no folder.
  bool MoveFolderBox(engine::Side side, const std::string& folder);
  // The user's pick of a folder (tree, drive box, folder dialog): the same, the panel listed
  // while the window goes on (StartFileListing).
  bool PickFolder(engine::Side side, const std::string& folder);
  // The lists, labels, trees and drive boxes shown again from the data.
  void ShowPanels();
  // During a run: the panels move on with the walk when it has entered another folder pair.
  void FollowWalk();
  // Controls closed while the run lock holds.
  void ApplyLock(bool locked);

  // The drive of a path: its network root, else the drive of the drive box it lies on.
  [[nodiscard]] std::string DriveKey(const std::string& path) const;
  // Both drive boxes carry the network root of `path`; the index in the box of `side`, -1 for a
  // path that is no network path.
  int EnsureNetworkRoot(const std::string& path, engine::Side side);
  // The drive box re-reads the machine's drives and selects the index it had.
  void RefreshDriveList(engine::Side side);

  // The commands (side: the panel they act on).
  void OpenFile(engine::Side side);
  void DeleteFiles(engine::Side side);
  // The selected items of the panel's list deleted (for a consolidation without the question);
  // `folder` ends with '/'. Returns 0.
  int DeleteMultipleFiles(bool consolidate, engine::Side side, const std::string& folder);
  void ShowFileDetails(engine::Side side);
  void CreateFolder(engine::Side side);
  void DeleteFolder(engine::Side side);
  void SelectAlternateFolder(engine::Side side);
  void RefreshFileListing(engine::Side side);
  void CompressFileList(engine::Side side);
  void ConsolidateFileList(engine::Side side);
  void ExpandCompressedFolder(engine::Side side);
  void ViewCompressedClick(engine::Side side, bool checked);
  // What the drop of `mime` onto the target list does (files of the source list or a folder of
  // the source tree).
  void TargetFileListDragDrop(const QMimeData* mime);
  // The Reporting pane's "View" buttons: the logs in the viewer.
  void ViewLog();
  void ViewPreLog();

  [[nodiscard]] TFolderPanel& Panel(engine::Side side) const;

  // The popups, as the user opens them with the right mouse button.
  QMenu* FilePopUpMenu1 = nullptr;
  QAction* OpenFile1 = nullptr;
  QAction* DeleteFile1 = nullptr;
  QAction* ShowFileDetails1 = nullptr;
  QAction* CompressFileList1 = nullptr;
  QAction* ConsolidateFileList1 = nullptr;
  QAction* ExpandCompressedFolder1 = nullptr;
  QMenu* DirPopUpMenu1 = nullptr;
  QAction* SelectAlternate1 = nullptr;
  QAction* RefreshFileListing1 = nullptr;
  QAction* CreateDirectory1 = nullptr;
  QAction* DeleteLocalDir = nullptr;
  QMenu* DrivePopupMenu1 = nullptr;
  QAction* SelectAlternate2 = nullptr;
  QAction* MapNetworkDrive1 = nullptr;
  QAction* DisconnectNetworkDrive1 = nullptr;
  QAction* RefreshDriveList1 = nullptr;

 private:
  void Wire(TFolderPanel& panel);
  // Stops the panel's listing under way; `clear` empties the list it left half filled.
  void AbandonListing(engine::Side side, bool clear);
  void ListingDone(engine::Side side, engine::PanelListing& listing, bool stopped);
  void BuildMenus();
  void FolderChanged(engine::Side side, bool asRead = false);
  void ShowLabels(engine::Side side);
  // The list's file count and size labels.
  void ShowCounts(engine::Side side);
  void FillTree(engine::Side side);
  // The folders inside the panel's folder, read with its listing, under its item of the tree.
  void AddTreeFolders(engine::Side side, std::vector<std::string> names);
  void FillDrives(engine::Side side);
  void SelectDrive(engine::Side side);
  void DriveChosen(engine::Side side, int index);
  void FilePopup(engine::Side side, QPoint pos);
  void FolderPopup(engine::Side side, QPoint pos);
  void DrivePopup(engine::Side side, QPoint pos);
  void FolderBoxDoubleClicked(engine::Side side);
  void RelistAfterDeletion(engine::Side side);
  void DropFiles(const std::vector<std::string>& names, const std::string& verb);
  [[nodiscard]] bool ShowsArchive(engine::Side side) const;
  [[nodiscard]] std::string& Folder(engine::Side side) const;
  [[nodiscard]] engine::FileList& List(engine::Side side) const;
  [[nodiscard]] std::vector<std::string> SelectedNames(engine::Side side) const;
  // While a run walks, the panels show the pair it is on; else their own folders and lists.
  [[nodiscard]] bool Walking() const;
  [[nodiscard]] const std::string& ShownFolder(engine::Side side) const;
  [[nodiscard]] const engine::FileList& ShownList(engine::Side side) const;

  TMainSyncForm& form_;
  engine::SyncContext& context_;
  settings::SettingsState& settings_;
  platform::FileSystem& fs_;
  TFolderPanel& source_;
  TFolderPanel& target_;
  compression::ZipComponent* zip_ = nullptr;
  // The panel whose popup is open (CurrentPanel for its commands).
  engine::Side popupSide_ = engine::Side::Source;
  // Network roots the drive boxes carry until the drive list is read again.
  std::vector<std::string> networkRoots_;
  std::vector<std::string> drives_;
  // The listings under way, one per panel.
  QPointer<TPanelLoader> loaders_[2];
  // The tree being filled leaves the folders inside the panel's folder to its listing.
  bool foldersWithListing_ = false;
  // The panel whose listing is ending (0 source, 1 target, -1 none): the lists shown again then
  // leave its grown rows, selection and tree as they are.
  int endingListing_ = -1;
  // The folders the trees were last filled for.
  std::string treeFolders_[2];
};

// The caption of "Open File" for a name (cut to 75 characters): "Launch: " for a name holding
// ".EXE" or ".BAT" in any letter case, else "View: ".
[[nodiscard]] std::string OpenCaption(const std::string& name);
// The text of the "Show File Details" box for a record.
[[nodiscard]] std::string FileDetailsText(const engine::TFileData& record);
// The question of a drop: its verb and what is dropped.
[[nodiscard]] std::string DropQuestion(const std::string& verb, const std::vector<std::string>& names);

}  // namespace halvoren::ui
