/*
 * Carries out what the user does in the two folder panels: listing folders, filling trees and
 * drive boxes, opening popups and running file, folder and archive commands. A new folder passes
 * through MoveFolderBox or PickFolder to FolderChanged, which lists it at once or starts a loader
 * that grows the model row by row. ShowLabels then brings path, counts, space, tree and drive into
 * line. Folders and lists live in the shared context; while a walk is on, the walk's pair is
 * displayed instead. A running loader must be abandoned before its list is filled in another way.
 */
#include "ui/panels/folder_panels.h"

#include "connections/share_service.h"
#include "ui/dialogs/network_drive_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "automation/automation_context.h"
#include "automation/monitor.h"
#include "compression/compressed_commands.h"
#include "compression/compressed_sync.h"
#include "engine/context.h"
#include "engine/folder_listing.h"
#include "engine/folder_pass.h"
#include "engine/option_entries.h"
#include "engine/panel_listing.h"
#include "engine/scoped_value.h"
#include "engine/stop_and_errors.h"
#include "engine/unmatched.h"
#include "engine/walk_state.h"
#include "platform/file_system.h"
#include "platform/locale_format.h"
#include "platform/mounts.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "platform/text.h"
#include "settings/batch_run.h"
#include "settings/settings_state.h"
#include "settings/control_states.h"
#include "ui/main_sync_form.h"
#include "ui/panels/file_list_model.h"
#include "ui/panels/folder_panel.h"
#include "ui/panels/launch.h"
#include "ui/panels/panel_loader.h"
#include "ui/synchronize_page.h"
#include "ui/widgets.h"

namespace halvoren::ui {

using engine::Side;

namespace {

// Strings of the engine are UTF-8 bytes and those of the widgets are QString. Text and Bytes are
// the two ways across, used wherever a path or name passes between them.
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }

// Counted in bytes of the UTF-8 name, not in characters.
constexpr std::size_t kCaptionNameLength = 75;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The picture of a network root in the drive boxes, drawn once and shared by both.
const QIcon& NetworkIcon() {
  // Drawn on the first call and not at program start, because a QPixmap needs the application
  // object to exist.
  static const QIcon icon = [] {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x20, 0x40, 0x80));
    painter.setBrush(QColor(0xa0, 0xc0, 0xf0));
    painter.drawRect(2, 1, 11, 8);
    painter.drawLine(7, 10, 7, 12);
    painter.drawLine(1, 13, 14, 13);
    painter.drawRect(5, 12, 5, 2);
    return QIcon(picture);
  }();
  return icon;
}

Side Other(Side side) { return side == Side::Source ? Side::Target : Side::Source; }

// The folders inside `folder` under its tree item, in the order of their letters.
void AddFolderItems(QTreeWidget& tree, QTreeWidgetItem* parent, const std::string& folder,
                    std::vector<std::string> names) {
  // Compared without regard to case, so "alpha", "Beta", "gamma" stay in that order; plain byte
  // order would put "Beta" first.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::compare(Text(a), Text(b), Qt::CaseInsensitive) < 0;
  });
  const QIcon closed = tree.style()->standardIcon(QStyle::SP_DirClosedIcon);
  for (const std::string& name : names) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, Text(name));
    item->setIcon(0, closed);
    // The item keeps the whole path beside its short caption, so PathOf need not climb the tree to
    // put a path together.
    item->setData(0, kFolderPathRole, Text(platform::AddBackslash(folder) + name));
  }
}

}  // namespace

// The test is made on an upper-case copy, so the case of the name does not matter: "setup.exe"
// gives "Launch: setup.exe" and "notes.txt" gives "View: notes.txt". The caption keeps the name's
// own letters.
std::string OpenCaption(const std::string& name) {
  const std::string cut = name.substr(0, std::min(name.size(), kCaptionNameLength));
  const std::string upper = platform::UpperCase(cut);
  return (Contains(upper, ".EXE") || Contains(upper, ".BAT") ? "Launch: " : "View: ") + cut;
}

std::string FileDetailsText(const engine::TFileData& record) {
  std::string text = "Detail File Information:" + std::string(13, ' ') + "\r";
  text += std::string(61, '-') + "\r";
  text += "Name: \t" + record.FileName + "\r";
  text += "Size: \t" + engine::FormatByteSize(record.FileSize) + "\r";
  text += "Date: \t" + platform::ShortDateText(record.FileTime) + "\r";
  text += "Time: \t" + platform::LongTimeText(record.FileTime) + "\r";
  text += "Attr: \t" + record.AttrLetters() + "\r";
  // A record with a compressed size of 0 gets no such line, and the text ends after the
  // attributes.
  if (record.CompressedSize() >= 1) text += "\r\rCompressed Size: " + engine::FormatByteSize(record.CompressedSize()) + "\r";
  return text;
}

// One name is spelled out, any other number is counted: three names give "the 3 selected Source
// files?". The front name is read only when there is exactly one, so an empty list is not touched.
std::string DropQuestion(const std::string& verb, const std::vector<std::string>& names) {
  if (names.size() == 1) return "Are you sure you want to " + verb + " Source file: " + names.front() + "?";
  return "Are you sure you want to " + verb + " the " + std::to_string(names.size()) + " selected Source files?";
}

// The form is the Qt parent. Its context and settings, the file system and both panels are held by
// reference, so they must live as long as this object.
TFolderPanels::TFolderPanels(TMainSyncForm& form, platform::FileSystem& fs, TFolderPanel& source,
                             TFolderPanel& target)
    : QObject(&form),
      form_(form),
      context_(form.Context()),
      settings_(form.Settings()),
      fs_(fs),
      source_(source),
      target_(target) {
  BuildMenus();
  Wire(source_);
  Wire(target_);
}

TFolderPanel& TFolderPanels::Panel(Side side) const { return side == Side::Source ? source_ : target_; }
// Returns a reference into the shared context, so assigning through it changes the folder for the
// engine as well as for the panel.
std::string& TFolderPanels::Folder(Side side) const {
  return side == Side::Source ? context_.SourcePanel.Folder : context_.TargetPanel.Folder;
}
engine::FileList& TFolderPanels::List(Side side) const {
  return side == Side::Source ? context_.SourcePanel.List : context_.TargetPanel.List;
}
// A null zip_ means that no archive view is available. Each method that reaches for zip_ tests it
// first, or relies on this answer.
bool TFolderPanels::ShowsArchive(Side side) const { return zip_ != nullptr && zip_->Panel(side).Red; }

// One set of three menus serves both panels. Which panel a command is for is known only from
// popupSide_, so that must be set before a menu is shown.
void TFolderPanels::BuildMenus() {
  QWidget* owner = &form_;
  const auto item = [](QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  FilePopUpMenu1 = new QMenu(owner);
  FilePopUpMenu1->setObjectName(QStringLiteral("FilePopUpMenu1"));
  OpenFile1 = item(FilePopUpMenu1, "OpenFile1", "Open File");
  DeleteFile1 = item(FilePopUpMenu1, "DeleteFile1", "Delete File");
  ShowFileDetails1 = item(FilePopUpMenu1, "ShowFileDetails1", "Show File Details");
  FilePopUpMenu1->addSeparator();
  CompressFileList1 = item(FilePopUpMenu1, "CompressFileList1", "Compress File List");
  ConsolidateFileList1 = item(FilePopUpMenu1, "ConsolidateFileList1", "Consolidate File List");
  ExpandCompressedFolder1 = item(FilePopUpMenu1, "ExpandCompressedFolder1", "Expand Compressed Folder");

  DirPopUpMenu1 = new QMenu(owner);
  DirPopUpMenu1->setObjectName(QStringLiteral("DirPopUpMenu1"));
  SelectAlternate1 = item(DirPopUpMenu1, "SelectAlternate1", "Select Alternate Drive/Folder");
  RefreshFileListing1 = item(DirPopUpMenu1, "RefreshFileListing1", "Refresh File Listing");
  DirPopUpMenu1->addSeparator();
  CreateDirectory1 = item(DirPopUpMenu1, "CreateDirectory1", "Create Folder");
  DeleteLocalDir = item(DirPopUpMenu1, "DeleteLocalDir", "Delete Folder");

  DrivePopupMenu1 = new QMenu(owner);
  DrivePopupMenu1->setObjectName(QStringLiteral("DrivePopupMenu1"));
  SelectAlternate2 = item(DrivePopupMenu1, "SelectAlternate2", "Select Alternate Drive/Folder");
  MapNetworkDrive1 = item(DrivePopupMenu1, "MapNetworkDrive1", "Map Network Drive");
  DisconnectNetworkDrive1 = item(DrivePopupMenu1, "DisconnectNetworkDrive1", "Disconnect Network Drive");
  RefreshDriveList1 = item(DrivePopupMenu1, "RefreshDriveList1", "Refresh Drive List");

  // Each command acts on the panel whose popup was opened; it runs after the popup has gone.
  const auto later = [this](QAction* action, void (TFolderPanels::*command)(Side)) {
    connect(action, &QAction::triggered, this, [this, command] {
      // The side is copied when the action fires, because another popup could change popupSide_
      // before the timer runs the command.
      const Side side = popupSide_;
      QTimer::singleShot(0, this, [this, command, side] { (this->*command)(side); });
    });
  };
  later(OpenFile1, &TFolderPanels::OpenFile);
  later(DeleteFile1, &TFolderPanels::DeleteFiles);
  later(ShowFileDetails1, &TFolderPanels::ShowFileDetails);
  later(CompressFileList1, &TFolderPanels::CompressFileList);
  later(ConsolidateFileList1, &TFolderPanels::ConsolidateFileList);
  later(ExpandCompressedFolder1, &TFolderPanels::ExpandCompressedFolder);
  later(SelectAlternate1, &TFolderPanels::SelectAlternateFolder);
  later(SelectAlternate2, &TFolderPanels::SelectAlternateFolder);
  later(RefreshFileListing1, &TFolderPanels::RefreshFileListing);
  later(CreateDirectory1, &TFolderPanels::CreateFolder);
  later(DeleteLocalDir, &TFolderPanels::DeleteFolder);
  later(RefreshDriveList1, &TFolderPanels::RefreshDriveList);
  // The share dialogs, then both drive boxes read again; a window without the share service
  // (a test's, or one whose service could not start) says so instead.
  const auto shares = [this](const char* what, bool map) {
    connections::ShareService* service = form_.Shares();
    if (service == nullptr) {
      (void)context_.Ui.ShowMessage(std::string(what) + " is not available in this version of Halvoren.",
                                    engine::BoxKind::Information, engine::Buttons::Ok, engine::kMrOk);
      return;
    }
    const auto refresh = [this] {
      RefreshDriveList(Side::Source);
      RefreshDriveList(Side::Target);
    };
    if (map) {
      MapNetworkDrive(&form_, *service, refresh);
    } else {
      DisconnectNetworkDrive(&form_, *service, refresh);
    }
  };
  // The lambda is captured by value: the connection keeps using it long after BuildMenus has
  // returned and its local copy has gone.
  connect(MapNetworkDrive1, &QAction::triggered, this,
          [shares] { QTimer::singleShot(0, [shares] { shares("Map Network Drive", true); }); });
  connect(DisconnectNetworkDrive1, &QAction::triggered, this,
          [shares] { QTimer::singleShot(0, [shares] { shares("Disconnect Network Drive", false); }); });
}

void TFolderPanels::Wire(TFolderPanel& panel) {
  // The side is copied into the slots, while the panel is captured by reference and has to outlive
  // the connections.
  const Side side = panel.Side();
  connect(panel.FolderBox, &QTreeWidget::itemActivated, this, [this, side, &panel](QTreeWidgetItem* item) {
    const std::string path = Bytes(panel.FolderBox->PathOf(item));
    // An item without a path, or the folder already shown, is left alone, so activating the open
    // folder does not read it again.
    if (!path.empty() && path != Folder(side)) (void)PickFolder(side, path);
  });
  connect(panel.FolderBox, &QTreeWidget::itemDoubleClicked, this,
          [this, side] { FolderBoxDoubleClicked(side); });
  connect(panel.FolderBox, &TFolderTree::RightReleased, this, [this, side](QPoint pos) { FolderPopup(side, pos); });
  connect(panel.FolderBox, &QTreeWidget::itemPressed, this, [this] {
    // A click in the folder box means the user picks the pair: the batch list lets go of it.
    context_.State.OperationActive = false;
    // The option is written and the form repainted only if the batch list was on, so ordinary
    // clicks in the tree cost nothing.
    if (context_.Options.RunBatchList) {
      settings::SetRunBatchList(context_, settings_, false);
      form_.Repaint(engine::Changed::Options);
    }
  });
  connect(panel.DriveBox, qOverload<int>(&QComboBox::activated), this,
          [this, side](int index) { DriveChosen(side, index); });
  connect(panel.DriveBox, &QWidget::customContextMenuRequested, this, [this, side, &panel](QPoint pos) {
    // DrivePopup takes a global position, unlike FilePopup and FolderPopup, which map a viewport
    // position themselves.
    DrivePopup(side, panel.DriveBox->mapToGlobal(pos));
  });
  connect(panel.FileList, &TFileListView::RightReleased, this, [this, side](QPoint pos) { FilePopup(side, pos); });
  connect(panel.FileList, &TFileListView::KeyReleased, this, [this, side, &panel](int key) {
    // Delete works on any selection, but Enter needs exactly one selected row, because OpenFile
    // opens a single file, that of the current row.
    if (key == Qt::Key_Delete) {
      DeleteFiles(side);
    } else if (panel.SelectedRows().size() == 1) {
      OpenFile(side);
    }
  });
  // The clicked signal comes from the user alone, not from setChecked, so ShowLabels can set the
  // box without starting the command.
  connect(panel.ViewCompressed, &QCheckBox::clicked, this,
          [this, side](bool checked) { ViewCompressedClick(side, checked); });
  if (side == Side::Target) {
    connect(panel.FileList, &TFileListView::Dropped, this, [this](const QMimeData* mime) {
      // The drop's questions are asked once the drag has ended, not inside its event.
      auto* copy = new QMimeData;
      // The drag's own data is gone by the time the timer fires, so each format is copied. The
      // timer's lambda owns the copy and deletes it after use.
      for (const QString& format : mime->formats()) copy->setData(format, mime->data(format));
      QTimer::singleShot(0, this, [this, copy] {
        TargetFileListDragDrop(copy);
        delete copy;
      });
    });
  }
}

// ---- Listing ----

void TFolderPanels::RefreshFileListings() {
  if (context_.QuietLevel > 0) return;
  // The stop request is asked for afresh before each side. Events are handled in between, so a
  // stop that comes during the source listing keeps the target from being read.
  if (engine::PollStop(context_) <= 0) BuildFileListing(Side::Source);
  context_.PumpEventsNow();
  if (engine::PollStop(context_) <= 0) BuildFileListing(Side::Target);
  context_.PumpEventsNow();
  context_.StatusMsg("Ready");
}

// Lists the folder before it returns, for commands that need the whole list straight away.
// StartFileListing is the counterpart that lets the window go on.
void TFolderPanels::BuildFileListing(Side side) {
  // A loader still at work would go on adding records to the list that is filled here. The list
  // need not be cleared, as it is refilled next.
  AbandonListing(side, false);
  TFolderPanel& panel = Panel(side);
  // From here to Reload the model gives out no record, because the listing replaces them and may
  // let the view ask for rows meanwhile.
  panel.Model->BeginFill();
  if (zip_ != nullptr) {
    compression::ListPanel(context_, *zip_, side);
  } else {
    (void)engine::ListFolderFiles(context_, side);
  }
  // The setting goes in before Reload, which puts the rows in order by it.
  panel.Model->SetSorted(settings_.SortFileLists);
  panel.Model->Reload();
  ShowLabels(side);
}

// For a plain folder this returns while the list is still empty or partly read. The loader reports
// back twice over: names of subfolders go to AddTreeFolders, and the end of the listing goes to
// ListingDone.
void TFolderPanels::StartFileListing(Side side) {
  AbandonListing(side, false);
  TFolderPanel& panel = Panel(side);
  if (zip_ != nullptr && compression::ListPanelArchive(context_, *zip_, side)) {
    // The archive's members are listed from its directory at once.
    panel.Model->SetSorted(settings_.SortFileLists);
    panel.Model->Reload();
    ShowLabels(side);
    context_.StatusMsg("Ready");
    return;
  }
  // The setting must be in place before the loader adds rows, since the model keeps its sort keys
  // in order as rows come.
  panel.Model->SetSorted(settings_.SortFileLists);
  // Index 0 is the source and 1 the target, the same numbering as in treeFolders_ and
  // endingListing_.
  loaders_[side == Side::Source ? 0 : 1] =
      new TPanelLoader(
          context_, side, *panel.Model,
          [this, side](std::vector<std::string> names) { AddTreeFolders(side, std::move(names)); },
          [this, side](engine::PanelListing& listing, bool stopped) { ListingDone(side, listing, stopped); }, this);
  // The path, tree and drive of the new folder at once; count and size once it is whole.
  {
    // While this flag is set FillTree shows only the chain down to the folder. The loader supplies
    // the folders inside it, so the disk is not read twice. The former value returns at the end of
    // the block.
    const engine::ScopedValue<bool> later(foldersWithListing_, true);
    ShowLabels(side);
  }
}

bool TFolderPanels::Listing(Side side) const {
  const TPanelLoader* loader = loaders_[side == Side::Source ? 0 : 1];
  // A loader that has finished stays in its slot until the next listing, so a pointer alone does
  // not mean that a listing is under way.
  return loader != nullptr && loader->Active();
}

// With clear set, a list whose reading was cut short is emptied; one that was already whole stays
// as it is. Callers that refill the list at once pass false.
void TFolderPanels::AbandonListing(Side side, bool clear) {
  QPointer<TPanelLoader>& loader = loaders_[side == Side::Source ? 0 : 1];
  if (loader == nullptr) return;
  // Asked before Abandon, since the answer is needed afterwards to tell a half-read list from a
  // whole one.
  const bool active = loader->Active();
  loader->Abandon();
  // deleteLater keeps the object alive until the event loop runs again, so a call still on the
  // stack inside the loader can return into it.
  loader->deleteLater();
  // Emptied at once, because the QPointer would otherwise go on naming the abandoned loader until
  // its delayed deletion.
  loader = nullptr;
  if (!active || !clear) return;
  // A list left half read is not the folder: it is shown empty until it is listed again.
  List(side).Clear();
  (side == Side::Source ? context_.Counters.SDirSize : context_.Counters.TDirSize) = 0;
  // The model holds indices into the list, so it has to read the list again once the records are
  // gone.
  Panel(side).Model->Reload();
  ShowLabels(side);
}

void TFolderPanels::ListingDone(Side side, engine::PanelListing& listing, bool stopped) {
  {
    // Marks this side as ending while the calls below run. If one of them leads to ShowPanels,
    // that method ends the growing for this side instead of reloading it, which would lose the
    // user's selection. The value goes back before the rest of this method.
    const engine::ScopedValue<int> ending(endingListing_, side == Side::Source ? 0 : 1);
    (void)listing.Finish(stopped);
    if (zip_ != nullptr) compression::FolderPanelListed(context_, *zip_, side);
  }
  TFolderPanel& panel = Panel(side);
  panel.Model->SetSorted(settings_.SortFileLists);
  // The list must be whole by now: EndGrowing settles the final order of the rows, and the counts
  // after it cover each record.
  panel.Model->EndGrowing();
  // The tree and drive were shown for the folder when the listing began.
  ShowCounts(side);
  // Both panels share one status line, so "Ready" waits until the other side's loader is done too.
  if (!Listing(Other(side))) context_.StatusMsg("Ready");
  form_.Repaint(engine::Changed::Counters);
}

bool TFolderPanels::Walking() const { return context_.Walk != nullptr && context_.Walk->Walking; }

const std::string& TFolderPanels::ShownFolder(Side side) const {
  // During a walk only the display changes. Folder keeps the panel's own choice, and the commands
  // work on that; the methods that display use ShownFolder and ShownList.
  if (!Walking()) return Folder(side);
  return side == Side::Source ? context_.Walk->SourceFolder : context_.Walk->TargetFolder;
}

const engine::FileList& TFolderPanels::ShownList(Side side) const {
  if (!Walking()) return List(side);
  return side == Side::Source ? context_.Walk->SourceList : context_.Walk->TargetList;
}

void TFolderPanels::ShowLabels(Side side) {
  TFolderPanel& panel = Panel(side);
  const std::string& folder = ShownFolder(side);
  panel.PathLabel->SetFullText(Text(folder));
  ShowCounts(side);
  // An empty folder has no drive to ask, so the space reads "0".
  if (folder.empty()) {
    panel.DriveSpaceValue->setText(QStringLiteral("0"));
  } else if (side == Side::Source) {
    // A network source is not asked for its space and counts as 0. A negative answer means that
    // the space could not be told and shows as "Unknown".
    const std::int64_t free = platform::IsNetworkPath(folder) ? 0 : engine::DriveFreeSpace(context_, folder);
    panel.DriveSpaceValue->setText(free < 0 ? QStringLiteral("Unknown") : Text(engine::FormatByteSize(free)));
  } else if (!context_.State.RunActive) {
    // During a run the walk keeps the target's free space of the folder it writes to.
    engine::RefreshTargetFreeSpace(context_, folder);
    panel.DriveSpaceValue->setText(Text(context_.State.Progress.TargetFreeSpaceText));
  }
  // List, count and size turn red together while an archive's members are shown. An empty style
  // sheet brings back the normal colour.
  const bool red = ShowsArchive(side);
  panel.Model->SetRed(red);
  const QString colour = red ? QStringLiteral("color: #d01010;") : QString();
  panel.FileCount->setStyleSheet(colour);
  panel.DirSize->setStyleSheet(colour);
  {
    // The box is set from the state here and not by the user, so it must send no signals
    // meanwhile.
    const QSignalBlocker blocker(panel.ViewCompressed);
    panel.ViewCompressed->setChecked(zip_ != nullptr && zip_->Panel(side).ViewCompressed);
    // Three conditions must hold: archive support, this side's own flag, and a form that is not
    // locked. ApplyLock keeps to the same rule.
    panel.ViewCompressed->setEnabled(zip_ != nullptr && zip_->Panel(side).ViewCompressedEnabled && !form_.Locked());
  }
  FillTree(side);
  SelectDrive(side);
}

void TFolderPanels::ShowCounts(Side side) {
  TFolderPanel& panel = Panel(side);
  const engine::FileList& list = ShownList(side);
  // Added up afresh from the shown records on each call, so the figures cannot drift from the
  // list. Files of 1000 and 24 bytes give a count of 2 and a sum of 1024.
  std::int64_t bytes = 0;
  for (const auto& item : list.Items) bytes += item.FileSize;
  panel.FileCount->setText(QString::number(static_cast<qulonglong>(list.Items.size())));
  panel.DirSize->setText(bytes == 0 ? QStringLiteral("0") : Text(engine::FormatByteSize(bytes)));
}

void TFolderPanels::ShowPanels() {
  // Each side is shown in one of three ways: a copy of the walk's names, the end of a growing
  // list, or a reload. The walk is tested first, because its lists then stand in for the panels'
  // own.
  for (const Side side : {Side::Source, Side::Target}) {
    TFolderPanel& panel = Panel(side);
    if (Walking()) {
      // A run shows the pair its walk is on; the walk's lists change under it, so the panel
      // shows a copy of their names.
      panel.Model->ShowCopyOf(ShownList(side));
    } else if (endingListing_ == (side == Side::Source ? 0 : 1)) {
      // Its rows grew as it was read, and its tree was filled when it began.
      panel.Model->SetSorted(settings_.SortFileLists);
      panel.Model->EndGrowing();
      ShowCounts(side);
      // Passes over ShowLabels, which would clear the tree and fill it again.
      continue;
    } else {
      panel.Model->SetSorted(settings_.SortFileLists);
      panel.Model->Reload();
    }
    ShowLabels(side);
  }
}

void TFolderPanels::FollowWalk() {
  if (!Walking()) return;
  // The trees remember their folders without a trailing slash, so the walk's are cut the same way
  // before comparing; "/data/a/" and "/data/a" count as one. Nothing is redrawn until one of the
  // two differs.
  if (platform::WithoutTrailingSlash(ShownFolder(Side::Source)) != treeFolders_[0] ||
      platform::WithoutTrailingSlash(ShownFolder(Side::Target)) != treeFolders_[1]) {
    ShowPanels();
  }
}

void TFolderPanels::ApplyLock(bool locked) {
  // A run takes over the panels: a listing under way would fill a list the run may read.
  if (locked) {
    // Clearing matters here: a run must not find a list that holds only part of its folder. A list
    // that was already whole is kept.
    AbandonListing(Side::Source, true);
    AbandonListing(Side::Target, true);
  }
  for (const Side side : {Side::Source, Side::Target}) {
    TFolderPanel& panel = Panel(side);
    for (QWidget* control : std::initializer_list<QWidget*>{panel.DriveBox, panel.FolderBox, panel.FileList}) {
      control->setEnabled(!locked);
    }
    // Unlocking gives this box back only where the side allows a compressed view, whereas the
    // other controls come back regardless.
    panel.ViewCompressed->setEnabled(!locked && zip_ != nullptr && zip_->Panel(side).ViewCompressedEnabled);
  }
}

// ---- Folder tree and drives ----

void TFolderPanels::FillTree(Side side) {
  TFolderTree& tree = *Panel(side).FolderBox;
  const std::string folder = platform::WithoutTrailingSlash(ShownFolder(side));
  std::string& shown = treeFolders_[side == Side::Source ? 0 : 1];
  // During a walk the tree is read again only when the walk moves on to another folder.
  if (Walking() && shown == folder && tree.topLevelItemCount() > 0) return;
  // Recorded before the return for an empty folder as well. FollowWalk compares with this value,
  // and an outdated one would make it redraw the panels each time it is called.
  shown = folder;
  // Clearing the tree and choosing a current item would otherwise send signals as if the user had
  // moved.
  const QSignalBlocker blocker(&tree);
  tree.clear();
  if (folder.empty()) return;
  // The drive root first, then each folder down to the panel's, then the folders inside it.
  std::string root = DriveKey(folder);
  // rfind from position 0 tests whether the folder begins with the root. If it does not, or there
  // is no root, the chain starts at "/", so the cut below cannot go wrong.
  if (root.empty() || folder.rfind(root, 0) != 0) root = "/";
  std::vector<std::string> chain{root};
  // For the folder "/mnt/usb/photos/2020" and the root "/mnt/usb" the rest is "/photos/2020", and
  // the chain becomes "/mnt/usb", "/mnt/usb/photos", "/mnt/usb/photos/2020".
  std::string rest = folder.substr(root.size());
  std::string at = root;
  std::size_t start = 0;
  while (start < rest.size()) {
    // Steps over a slash at the start and over doubled ones, so no part is empty.
    if (rest[start] == '/') {
      ++start;
      continue;
    }
    const std::size_t end = rest.find('/', start);
    const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    at = platform::AddBackslash(at) + part;
    chain.push_back(at);
    // The last part has no slash after it. Without this break, npos + 1 would wrap to 0 and the
    // loop would start again from the front.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  QTreeWidgetItem* parent = nullptr;
  const QIcon open = tree.style()->standardIcon(QStyle::SP_DirOpenIcon);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const std::string& path = chain[i];
    // The root shows its full path, the items below it only their last part.
    const QString caption = i == 0 ? Text(path) : Text(platform::LastPathPart(path));
    // Each item hangs under the one before, so the tree is a single line of first children.
    // AddTreeFolders relies on that to find the end.
    auto* item = parent == nullptr ? new QTreeWidgetItem(&tree) : new QTreeWidgetItem(parent);
    item->setText(0, caption);
    item->setIcon(0, open);
    item->setData(0, kFolderPathRole, Text(path));
    item->setExpanded(true);
    parent = item;
  }
  // The chain holds at least the root, so parent is not null here; it is the item of the panel's
  // own folder.
  tree.setCurrentItem(parent);
  if (!foldersWithListing_) {
    auto names = platform::SubFolderNames(fs_, platform::AddBackslash(folder), false);
    // If the folder cannot be read, the tree stays as the bare chain without an error box.
    if (names) AddFolderItems(tree, parent, folder, std::move(names.Value));
  }
  parent->setExpanded(true);
  // The panel's folder at the top, so that the folders inside it show below it.
  tree.scrollToItem(parent, QAbstractItemView::PositionAtTop);
}

void TFolderPanels::AddTreeFolders(Side side, std::vector<std::string> names) {
  TFolderTree& tree = *Panel(side).FolderBox;
  // Names can arrive after the tree was emptied, and then there is no item to put them under.
  if (tree.topLevelItemCount() == 0) return;
  // The panel's folder is the last item of the chain, which has no folders under it yet.
  QTreeWidgetItem* item = tree.topLevelItem(0);
  while (item->childCount() > 0) item = item->child(0);
  // If folders are there already, the walk down the first children ends one level too deep, for
  // example at "/a/b/c" for the folder "/a/b". The paths then differ and nothing is added twice.
  const std::string folder = platform::WithoutTrailingSlash(Folder(side));
  // A tree filled again meanwhile holds its folders already.
  if (Bytes(tree.PathOf(item)) != folder) return;
  const QSignalBlocker blocker(&tree);
  AddFolderItems(tree, item, folder, std::move(names));
  item->setExpanded(true);
  tree.scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void TFolderPanels::FillDrives(Side side) {
  QComboBox& box = *Panel(side).DriveBox;
  const QSignalBlocker blocker(&box);
  // This also drops the current entry, so the caller has to choose one afterwards. The signals are
  // blocked, so nobody takes the change for a choice.
  box.clear();
  for (const std::string& drive : drives_) box.addItem(Text(drive));
  // Network roots come after the drives, which is also where EnsureNetworkRoot adds a new one.
  for (const std::string& root : networkRoots_) box.addItem(NetworkIcon(), Text(root));
}

std::string TFolderPanels::DriveKey(const std::string& path) const {
  if (platform::IsNetworkPath(path)) return platform::NetworkRoot(path);
  // The longest drive of the list that holds the path (the home folder is one), else its mount.
  std::string best;
  for (const std::string& drive : drives_) {
    // The slash at the end makes whole parts match. With drives "/" and "/home", the path
    // "/home/ann" matches both and the longer "/home" wins, while "/homes/x" matches only "/",
    // which has a test of its own.
    const std::string prefix = platform::AddBackslash(drive);
    if ((path == drive || path.rfind(prefix, 0) == 0 || drive == "/") && drive.size() > best.size()) best = drive;
  }
  if (!best.empty()) return best;
  // No drive of the list holds the path, or the list has not been read yet, so the table of mounts
  // decides.
  return platform::DriveRoot(path, fs_.Mounts());
}

// Returns the position of the path's network root in this side's box, adding it where needed: -1
// for a path that is not on the network, 0 when no root can be taken from it.
int TFolderPanels::EnsureNetworkRoot(const std::string& path, Side side) {
  if (!platform::IsNetworkPath(path)) return -1;
  const std::string root = platform::NetworkRoot(path);
  if (root.empty()) return 0;
  QComboBox& box = *Panel(side).DriveBox;
  const int found = box.findText(Text(root));
  if (found >= 0) return found;
  // Kept once each, so that FillDrives can put the roots back whenever a box is filled again.
  if (std::find(networkRoots_.begin(), networkRoots_.end(), root) == networkRoots_.end()) networkRoots_.push_back(root);
  // The other panel's box first when the target panel is current, as the two are told in turn.
  const Side first = form_.CurrentPanel() == 1 ? Side::Target : Side::Source;
  for (const Side s : {first, Other(first)}) {
    QComboBox& each = *Panel(s).DriveBox;
    // A box whose drives were read again lacks the root; the other one may still hold it.
    if (each.findText(Text(root)) >= 0) continue;
    const QSignalBlocker blocker(&each);
    each.addItem(NetworkIcon(), Text(root));
  }
  // This side's box lacked the root, so it was added last there and its position is the count less
  // one.
  return box.count() - 1;
}

void TFolderPanels::SelectDrive(Side side) {
  // The drives are read on first need and kept. After that only RefreshDriveList reads them again.
  if (drives_.empty()) {
    drives_ = platform::DriveList();
    FillDrives(Side::Source);
    FillDrives(Side::Target);
  }
  const std::string& folder = ShownFolder(side);
  QComboBox& box = *Panel(side).DriveBox;
  const QSignalBlocker blocker(&box);
  if (platform::IsNetworkPath(folder)) {
    box.setCurrentIndex(EnsureNetworkRoot(folder, side));
    return;
  }
  const std::string drive = DriveKey(folder);
  int index = box.findText(Text(drive));
  // A drive that the list lacks is added to this box alone. As drives_ does not learn of it, it
  // goes when the box is next filled and returns here if it is still needed.
  if (index < 0 && !drive.empty()) {
    box.addItem(Text(drive));
    index = box.count() - 1;
  }
  box.setCurrentIndex(index);
}

void TFolderPanels::RefreshDriveList(Side side) {
  QComboBox& box = *Panel(side).DriveBox;
  const int index = box.currentIndex();
  drives_ = platform::DriveList();
  // Both boxes share this list, but only the given side's box is filled again. The other keeps its
  // entries until it is refreshed itself, and so the share dialogs refresh both sides.
  networkRoots_.clear();
  FillDrives(side);
  const QSignalBlocker blocker(&box);
  // The position is held within the new list: with position 5 and four entries left, entry 3 is
  // chosen. If nothing was chosen or the box is empty, the result is -1, which means no entry.
  box.setCurrentIndex(std::min(index, box.count() - 1));
}

void TFolderPanels::DriveChosen(Side side, int index) {
  // The text of an entry is itself a path, so a drive is opened like any other folder.
  const std::string drive = Bytes(Panel(side).DriveBox->itemText(index));
  if (drive.empty()) return;
  if (!PickFolder(side, drive)) {
    // A drive that cannot be opened leaves the panel where it was.
    SelectDrive(side);
  }
}

// Lists the folder before it returns, unless the busy cursor is on. Commands use this so that
// their next step finds the new list. On false the panel's folder has not changed.
bool TFolderPanels::MoveFolderBox(Side side, const std::string& folder) {
  // The slash of "/" is the whole path and must stay, hence the test for more than one character.
  const std::string path = folder.size() > 1 ? platform::WithoutTrailingSlash(folder) : folder;
  // A network path is taken without looking at the disk; any other path must be a folder that
  // exists.
  if (!platform::IsNetworkPath(path) && !platform::IsFolder(fs_, path)) return false;
  Folder(side) = path;
  FolderChanged(side);
  return true;
}

// The same checks as MoveFolderBox, but the folder is read while the window goes on. It serves the
// choices made by hand, where no later step waits for the list.
bool TFolderPanels::PickFolder(Side side, const std::string& folder) {
  const std::string path = folder.size() > 1 ? platform::WithoutTrailingSlash(folder) : folder;
  if (!platform::IsNetworkPath(path) && !platform::IsFolder(fs_, path)) return false;
  Folder(side) = path;
  FolderChanged(side, true);
  return true;
}

void TFolderPanels::FolderChanged(Side side, bool asRead) {
  if (context_.BusyCount == 0 && asRead) {
    // Listed while the window goes on; it says "Ready" once the list is whole.
    StartFileListing(side);
  } else if (context_.BusyCount == 0) {
    context_.StatusMsg("Working.....");
    // Remembered in a variable, because a stop may be requested during the listing. The cursor
    // must be switched off exactly when it was switched on.
    const bool busy = context_.State.StopRequest == engine::kNoStop;
    if (busy) context_.SetCursor(true);
    BuildFileListing(side);
    if (busy) context_.SetCursor(false);
    context_.StatusMsg("Ready");
  } else {
    // While some command holds the busy count, only the labels follow the new folder. The records
    // stay, and listing them is left to that command.
    ShowLabels(side);
    context_.StatusMsg("Ready");
  }
  context_.PumpEventsNow();
  engine::ClearDelta(context_);
  form_.Repaint(engine::Changed::Counters);
}

void TFolderPanels::FolderBoxDoubleClicked(Side side) {
  if (side != Side::Source) return;
  automation::AutomationContext* automation = form_.Automation();
  if (automation == nullptr || !automation->MonitorSourceDriveCheck) return;
  const settings::BatchGrid& grid = settings_.Batch.Active;
  // A batch list with a source in row 1 keeps the monitor on. Only without one does a double click
  // in the source tree switch it off.
  if (grid.ValidRow(1) && !grid.Cell(1, settings::kColSource).empty()) return;
  automation::SetMonitor(*automation, false);
  form_.Repaint(engine::Changed::Options);
}

// ---- Popups ----

void TFolderPanels::FilePopup(Side side, QPoint pos) {
  if (!settings_.MenuAutoPopup) return;
  // Set before the popup opens, since the menu's commands learn their panel from it.
  popupSide_ = side;
  TFolderPanel& panel = Panel(side);
  const int current = panel.CurrentRow();
  const std::vector<int> selected = panel.SelectedRows();
  const engine::TFileData* record = panel.Model->Record(current);
  if (record != nullptr) {
    DeleteFile1->setEnabled(true);
    const std::string name = record->FileName.substr(0, std::min(record->FileName.size(), kCaptionNameLength));
    OpenFile1->setText(Text(OpenCaption(record->FileName)));
    // With two or more rows selected only deleting makes sense, and its caption gives their
    // number. Opening and details need a single file, the current one, so they are switched off.
    if (selected.size() < 2) {
      DeleteFile1->setText(Text("Delete File: " + name));
      ShowFileDetails1->setEnabled(true);
      OpenFile1->setEnabled(true);
    } else {
      DeleteFile1->setText(Text("Delete " + std::to_string(selected.size()) + " Files"));
      ShowFileDetails1->setEnabled(false);
      OpenFile1->setEnabled(false);
    }
  } else {
    OpenFile1->setEnabled(false);
    DeleteFile1->setEnabled(false);
    ShowFileDetails1->setEnabled(false);
    if (side == Side::Source) {
      OpenFile1->setText(QStringLiteral("Open File"));
      DeleteFile1->setText(QStringLiteral("Delete File"));
    }
  }
  // Menu texts show "&" as an access key mark; a name keeps its own.
  for (QAction* action : {OpenFile1, DeleteFile1}) action->setText(action->text().replace(QLatin1Char('&'), QStringLiteral("&&")));
  // The archive commands need archive support and a form that no run has locked. Expanding also
  // needs this side's own flag.
  const bool zip = zip_ != nullptr && !form_.Locked();
  CompressFileList1->setEnabled(zip);
  ConsolidateFileList1->setEnabled(zip);
  ExpandCompressedFolder1->setEnabled(zip && zip_->Panel(side).ViewCompressedEnabled);
  FilePopUpMenu1->popup(panel.FileList->viewport()->mapToGlobal(pos) + QPoint(3, 3));
}

void TFolderPanels::FolderPopup(Side side, QPoint pos) {
  if (!settings_.MenuAutoPopup) return;
  TFolderTree& tree = *Panel(side).FolderBox;
  QTreeWidgetItem* item = tree.currentItem();
  // The menu is about the tree's current item, whose name goes into the Delete caption. Without
  // one there is nothing to offer.
  if (item == nullptr) return;
  popupSide_ = side;
  // A single "&" would turn into an access key mark, so a folder "A&B" is written as "A&&B" to
  // show as it is.
  DeleteLocalDir->setText(QStringLiteral("Delete: ") + item->text(0).replace(QLatin1Char('&'), QStringLiteral("&&")));
  DirPopUpMenu1->popup(tree.viewport()->mapToGlobal(pos) + QPoint(3, 3));
}

void TFolderPanels::DrivePopup(Side side, QPoint pos) {
  // The position is already global, and this menu opens whatever MenuAutoPopup says.
  popupSide_ = side;
  DrivePopupMenu1->popup(pos);
}

// ---- Folder commands ----

void TFolderPanels::SelectAlternateFolder(Side side) {
  QFileDialog dialog(&form_, side == Side::Source ? QStringLiteral("Source Folder Selection")
                                                  : QStringLiteral("Target Folder Selection"),
                     Text(Folder(side)));
  dialog.setObjectName(QStringLiteral("FolderSelectionDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The folder is read in the background, so the list may still be growing when this method
  // returns. A cancelled dialog changes nothing.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    (void)PickFolder(side, Bytes(dialog.selectedFiles().front()));
  }
  context_.PumpEventsNow();
}

void TFolderPanels::RefreshFileListing(Side side) {
  // The path stays the same, but the labels shown at the end fill the tree again, so subfolders
  // that came or went show up too.
  BuildFileListing(side);
  context_.StatusMsg("Ready");
}

void TFolderPanels::CreateFolder(Side side) {
  // A folder chooser in which a folder that does not exist yet can be typed; it is created
  // once the user has said so.
  QDialog dialog(&form_);
  dialog.setObjectName(QStringLiteral("CreateFolderForm"));
  dialog.setWindowTitle(QStringLiteral("Create Folder"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(NewLabel(&dialog, nullptr, QStringLiteral("Folder:")));
  // The text ends in a slash, so the user can type the new name straight after the panel's folder.
  auto* edit = NewEdit(&dialog, "FolderName", Text(platform::AddBackslash(Folder(side))));
  edit->setMinimumWidth(360);
  layout->addWidget(edit);
  auto* browse = NewButton(&dialog, "BrowseButton", QStringLiteral("&Browse..."));
  layout->addWidget(browse, 0, Qt::AlignLeft);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(browse, &QPushButton::clicked, &dialog, [&dialog, edit] {
    const QString chosen = QFileDialog::getExistingDirectory(&dialog, QStringLiteral("Create Folder"), edit->text(),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled chooser gives an empty string, and the typed text must survive that.
    if (!chosen.isEmpty()) edit->setText(chosen);
  });
  if (dialog.exec() != QDialog::Accepted) return;
  std::string chosen = Bytes(edit->text().trimmed());
  if (chosen.empty()) return;
  // A name without a leading slash is taken from the panel's folder. With the panel on "/data",
  // the entry "new/../old" becomes "/data/new/../old", and the next line shortens it to
  // "/data/old".
  if (chosen.front() != '/') chosen = platform::AddBackslash(Folder(side)) + chosen;
  chosen = platform::WithoutTrailingSlash(platform::LexicallyNormal(chosen));
  // A folder that exists already is simply opened, without a question.
  if (!platform::IsFolder(fs_, chosen)) {
    if (context_.Ui.ShowMessage("The folder " + chosen + " does not exist.\nDo you want to create it?",
                                engine::BoxKind::Confirmation, engine::Buttons::YesNo, engine::kMrNo) != engine::kMrYes) {
      return;
    }
    const platform::IoStatus made = fs_.CreateFolder(chosen);
    if (!made) {
      engine::HandleRunError(context_, engine::MessageLabel("Could Not Create Folder:") + chosen,
                             engine::kErrorDefaultBox);
      // After a failure the panel stays where it was, as there is no folder to move to.
      return;
    }
  }
  (void)MoveFolderBox(side, chosen);
  // The other panel on the same drive shows the new folder in its tree too.
  const Side other = Other(side);
  if (DriveKey(Folder(other)) == DriveKey(chosen)) RefreshFileListing(other);
}

void TFolderPanels::DeleteFolder(Side side) {
  if (zip_ != nullptr) context_.ArchiveName.clear();
  TFolderTree& tree = *Panel(side).FolderBox;
  QTreeWidgetItem* item = tree.currentItem();
  // The top item is the drive root, which must not be deleted.
  if (item == nullptr || item == tree.topLevelItem(0)) return;
  const std::string dir = Bytes(tree.PathOf(item));
  // A second guard, by path instead of by place in the tree: it refuses "/", a mount, and a folder
  // that is itself an entry of the drive list, since for that one DriveKey gives back the path
  // unchanged.
  if (dir.empty() || dir == "/" || platform::IsDriveRoot(dir, fs_.Mounts()) || dir == DriveKey(dir)) return;
  context_.StatusMsg("Deleting folder: " + platform::LastPathPart(dir));
  // The panel moves into the folder first, so its contents are on view while the question is
  // asked. It stays there if the answer is No.
  if (Folder(side) != dir) (void)MoveFolderBox(side, dir);
  if (context_.Ui.ShowMessage("Are you sure you want to delete:\nFolder: " + dir + "\nand all of its contents?",
                              engine::BoxKind::Confirmation, engine::Buttons::YesNo, engine::kMrNo) != engine::kMrYes) {
    context_.StatusMsg("Ready");
    return;
  }
  context_.SetCursor(true);
  form_.EnableMainControls(false);
  // Where the panels go afterwards: the folder itself as long as it exists, its parent once it has
  // been removed.
  std::string landing = dir;
  {
    const engine::ScopedValue<bool> active(context_.State.OperationActive, true);
    // The folder is removed only after its contents have been deleted. If that step does not
    // succeed, the folder stays and so does the panel.
    if (engine::DeleteFolderContents(context_, platform::AddBackslash(dir))) {
      context_.State.OperationActive = false;
      if (engine::RemoveFolder(context_, dir)) {
        landing = platform::ParentPath(dir);
      } else {
        engine::HandleRunError(context_, engine::MessageLabel("Could Not Delete Folder:") + dir, engine::kErrorDefaultBox);
      }
    }
  }
  // A folder that is gone takes every panel inside it up to its parent. The busy cursor goes
  // first: while it shows, a moved folder box keeps the list it had, here the deleted folder's.
  context_.SetCursor(false);
  (void)MoveFolderBox(side, landing);
  const Side other = Other(side);
  const std::string& otherFolder = Folder(other);
  // The slash keeps whole names apart: with "/a/b" deleted, a panel on "/a/b/c" moves up, while
  // one on "/a/bc" is not touched.
  if (otherFolder == dir || otherFolder.rfind(platform::AddBackslash(dir), 0) == 0) {
    (void)MoveFolderBox(other, landing);
  } else if (DriveKey(otherFolder) == DriveKey(dir)) {
    // On the same drive the other tree may still show the deleted folder, so it is read again.
    RefreshFileListing(other);
  }
  context_.State.OperationActive = false;
  context_.StatusMsg("Ready");
  form_.EnableMainControls(true);
}

// ---- File commands ----

std::vector<std::string> TFolderPanels::SelectedNames(Side side) const {
  // Hands out copies in list order, which stay good after the panel is listed again. A row without
  // a record is left out.
  TFolderPanel& panel = Panel(side);
  std::vector<std::string> names;
  for (const int row : panel.SelectedRows()) {
    if (const engine::TFileData* record = panel.Model->Record(row)) names.push_back(record->FileName);
  }
  return names;
}

void TFolderPanels::OpenFile(Side side) {
  TFolderPanel& panel = Panel(side);
  const engine::TFileData* record = panel.Model->Record(panel.CurrentRow());
  if (record != nullptr) {
    // A copy, because the steps below handle events and run operations. The list may be filled
    // again meanwhile, and the record pointer would then point nowhere.
    const std::string name = record->FileName;
    if (ShowsArchive(side)) {
      const std::string temp = platform::TempFolder();
      {
        // A member is unpacked to the temporary folder before it is opened. That folder is emptied
        // first, so nothing is left there from an earlier opening.
        const engine::ScopedValue<bool> active(context_.State.OperationActive, true);
        (void)engine::DeleteFolderContents(context_, platform::AddBackslash(temp));
      }
      context_.PumpEventsNow();
      (void)fs_.CreateFolder(temp);
      // The operation takes its input from shared fields: the folder to unpack to, the archive's
      // name and the members to process. All three must be set before the call.
      zip_->ExtractDirectory = temp;
      context_.ArchiveName = compression::FolderArchiveName(context_, *zip_, side);
      zip_->FilesToProcess = {name};
      (void)compression::RunZipOperation(context_, *zip_, compression::ZipMode::Extract);
      // Emptied again, so that a later operation does not find this member still listed.
      zip_->FilesToProcess.clear();
      (void)LaunchOrView(fs_, platform::AddBackslash(temp) + name);
    } else {
      (void)LaunchOrView(fs_, platform::AddBackslash(Folder(side)) + name);
    }
  }
  context_.StatusMsg("Ready");
}

void TFolderPanels::DeleteFiles(Side side) {
  // Without a current row nothing is deleted, even if rows are selected.
  if (!List(side).Items.empty() && Panel(side).CurrentRow() >= 0) {
    (void)DeleteMultipleFiles(false, side, platform::AddBackslash(Folder(side)));
    // Done whatever came of the deletion, a refused question included, since the result is not
    // looked at.
    RelistAfterDeletion(side);
  }
  context_.StatusMsg("Ready");
}

void TFolderPanels::RelistAfterDeletion(Side side) {
  BuildFileListing(side);
  // A folder both panels show is listed again in both.
  const Side other = Other(side);
  if (platform::WithoutTrailingSlash(Folder(other)) == platform::WithoutTrailingSlash(Folder(side))) {
    BuildFileListing(other);
  } else {
    // The other panel shows a different folder, so its list can stay. Its labels are shown anew
    // for the free space.
    ShowLabels(other);
  }
}

// The folder must end in a slash, as file names are joined straight on to it. With consolidate set
// the question is left out. The result is 0 on each path and tells nothing of the number deleted.
int TFolderPanels::DeleteMultipleFiles(bool consolidate, Side side, const std::string& folder) {
  TFolderPanel& panel = Panel(side);
  const std::vector<std::string> names = SelectedNames(side);
  const engine::TFileData* current = panel.Model->Record(panel.CurrentRow());
  if (names.empty() || current == nullptr) return 0;
  const bool archive = ShowsArchive(side);
  if (!consolidate) {
    std::string detail;
    if (names.size() < 2) {
      // The question shows the attributes as they are on disk now. If they cannot be read, those
      // in the listed record are used.
      const auto attributes = fs_.GetAttributes(folder + current->FileName);
      detail = "\n\tFile: " + platform::UpperCase(current->FileName) + "\n\tAttr: " +
               (attributes ? engine::AttrLettersOf(attributes.Value) : current->AttrLetters());
    } else {
      detail = "these " + std::to_string(names.size()) + " files?";
    }
    if (context_.Ui.ShowMessage("Are you sure you want to delete " + detail, engine::BoxKind::Warning,
                                engine::Buttons::YesNo, engine::kMrNo) != engine::kMrYes) {
      return 0;
    }
  }
  // The records of the names, taken before the list can change under the loop.
  std::vector<engine::TFileData> records;
  for (const int row : panel.SelectedRows()) {
    if (const engine::TFileData* record = panel.Model->Record(row)) records.push_back(*record);
  }
  context_.SetCursor(true);
  form_.EnableMainControls(false);
  // Holds until the method returns, so the archive steps after the loop are covered as well.
  const engine::ScopedValue<bool> active(context_.State.OperationActive, true);
  if (!archive && zip_ != nullptr) context_.ArchiveName.clear();
  std::vector<std::string> members;
  for (const engine::TFileData& record : records) {
    context_.StatusMsg("Deleting file: " + record.FileName);
    // A stop takes effect between two files. Those already deleted do not come back.
    if (engine::PollStop(context_) > 0) break;
    if (archive) {
      // Members are only gathered here, so the archive is worked on once after the loop and not
      // once for each file.
      members.push_back(record.FileName);
      continue;
    }
    const std::string path = folder + record.FileName;
    // The file itself goes; a file another program holds locked stays, and is reported.
    const auto locked = fs_.IsLockedByOther(path);
    // The lock's value is read only if the query itself worked. When it did not, the deletion is
    // tried anyway and its own result decides. One failure is reported and the loop goes on.
    if ((locked && locked.Value) || !fs_.RemoveFile(path)) {
      engine::HandleRunError(context_, engine::MessageLabel("Could not Delete File:") + path, engine::kErrorDefaultBox);
      continue;
    }
    context_.NoteWritten(folder);
    context_.AddReportEntry(reporting::FileEntry(record.FileName, folder, record.FileSize, record.FileTime, "File Deleted"),
                            reporting::kDeletions);
  }
  if (archive && !members.empty()) {
    const std::string archiveName = compression::FolderArchiveName(context_, *zip_, side);
    // With every member selected, say 5 of 5, the archive file itself is removed and the side
    // leaves its compressed view. With fewer, the chosen members are taken out and the archive
    // stays.
    if (members.size() == List(side).Items.size()) {
      zip_->Panel(side).ViewCompressed = false;
      if (!fs_.RemoveFile(archiveName)) {
        engine::HandleRunError(context_, engine::MessageLabel("Could not Delete File:") + archiveName,
                               engine::kErrorDefaultBox);
      }
    } else {
      context_.ArchiveName = archiveName;
      zip_->FilesToProcess = members;
      (void)compression::RunZipDelete(context_, *zip_);
    }
  }
  form_.EnableMainControls(true);
  context_.StatusMsg("Ready");
  context_.SetCursor(false);
  return 0;
}

void TFolderPanels::ShowFileDetails(Side side) {
  TFolderPanel& panel = Panel(side);
  // The current row counts here and not the selection. FilePopup offers the command only with
  // fewer than two rows selected.
  const engine::TFileData* record = panel.Model->Record(panel.CurrentRow());
  if (record == nullptr) return;
  (void)context_.Ui.ShowMessage(FileDetailsText(*record), engine::BoxKind::Information, engine::Buttons::Ok,
                                engine::kMrOk);
}

// ---- Compressed views ----

namespace {
// Lets the compression code move and list a panel without knowing the widgets. The hook holds the
// panels by reference, so it must not outlive them.
compression::PanelHooks HooksOf(TFolderPanels& panels) {
  compression::PanelHooks hooks;
  hooks.ShowFolder = [&panels](Side side, const std::string& folder) {
    (void)panels.MoveFolderBox(side, folder);
    // Listed here in any case, because MoveFolderBox shows only the labels while the busy cursor
    // is on, and lists nothing when it refuses the folder.
    panels.BuildFileListing(side);
  };
  return hooks;
}
}  // namespace

void TFolderPanels::ViewCompressedClick(Side side, bool checked) {
  if (zip_ == nullptr) return;
  // Closes the model before the records change. Switching the view replaces files by archive
  // members or the reverse, and Reload opens the model again.
  Panel(side).Model->BeginFill();
  compression::ViewCompressed(context_, *zip_, side, checked, HooksOf(*this));
  Panel(side).Model->Reload();
  ShowLabels(side);
}

void TFolderPanels::CompressFileList(Side side) {
  if (zip_ == nullptr) return;
  compression::CompressFileList(context_, *zip_, side, HooksOf(*this));
  // The operation may have touched either folder, so both panels are shown again.
  ShowPanels();
}

void TFolderPanels::ConsolidateFileList(Side side) {
  if (zip_ == nullptr) return;
  const compression::DeleteListedFiles deleteFiles = [this](Side s, const std::string& folder,
                                                            const std::vector<std::string>& names) {
    // The files the archive took go from their folder, without the question.
    (void)s;
    // A deletion of the panels' own: it is recorded on the Deletions page like one.
    const engine::ScopedValue<bool> active(context_.State.OperationActive, true);
    // Each name is kept once. A repeated one would fail on its second removal and be reported as
    // an error though the file is gone.
    const std::unordered_set<std::string> taken(names.begin(), names.end());
    for (const std::string& name : taken) {
      const std::string path = folder + name;
      // Its size and date for the report, read before it goes.
      const auto entry = fs_.Stat(path, false);
      // A file that cannot be removed is reported and passed over, so it does not get an entry
      // among the deletions.
      if (!fs_.RemoveFile(path)) {
        engine::HandleRunError(context_, engine::MessageLabel("Could not Delete File:") + path, engine::kErrorDefaultBox);
        continue;
      }
      context_.NoteWritten(folder);
      // If the file's data could not be read beforehand, the entry still goes in, with 0 for size
      // and time.
      context_.AddReportEntry(reporting::FileEntry(name, folder, entry ? entry.Value.Size : 0,
                                                   entry ? entry.Value.DosTime : 0, "File Deleted"),
                              reporting::kDeletions);
    }
  };
  compression::ConsolidateFileList(context_, *zip_, side, deleteFiles, HooksOf(*this));
  ShowPanels();
}

void TFolderPanels::ExpandCompressedFolder(Side side) {
  if (zip_ == nullptr) return;
  // As with the other archive commands, the hooks let the operation move the panel itself, and
  // both sides are shown again afterwards.
  compression::ExpandCompressedFolder(context_, *zip_, side, HooksOf(*this));
  ShowPanels();
}

// ---- Logs ----

void TFolderPanels::ViewLog() {
  (void)LaunchOrView(fs_, context_.Log.SyncLogPath());
}

// The report is opened by its path, the way OpenFile opens a listed file, and the result is not
// looked at.
void TFolderPanels::ViewPreLog() {
  (void)LaunchOrView(fs_, context_.Log.PreSyncReportPath());
}

}  // namespace halvoren::ui
