/*
 * Builds the controls of one panel and turns mouse, key and drag events on them into signals; no
 * command is carried out here. Tree and list hand an event they do not claim to the Qt base class,
 * and report a right click after that class has dealt with it. The target list checks a drag's
 * format on entry, on each move and on the drop before it emits Dropped. The panel's model keeps a
 * reference to the record list it is given, so that list must outlive the panel.
 */
#include "ui/panels/folder_panel.h"

#include <QDragEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/panels/file_list_model.h"
#include "ui/widgets.h"

namespace halvoren::ui {

TFolderTree::TFolderTree(bool dragSource, QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(false);
  setIndentation(12);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A target tree skips this and so starts no drags. DragOnly also means that the source tree
  // takes no drops.
  if (dragSource) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
  }
}

QString TFolderTree::PathOf(const QTreeWidgetItem* item) const {
  if (item == nullptr) item = currentItem();
  // An empty string stands for "no item at all", so callers test the text before they act on it.
  return item == nullptr ? QString() : item->data(0, kFolderPathRole).toString();
}

void TFolderTree::mouseReleaseEvent(QMouseEvent* event) {
  // The base class goes first, so its own handling of the release is over before a slot opens a
  // popup. The position is in viewport coordinates, and the receiver has to map it from the
  // viewport.
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::RightButton) emit RightReleased(event->pos());
}

QStringList TFolderTree::mimeTypes() const { return {QString::fromLatin1(kSourceFolderMime)}; }

QMimeData* TFolderTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
  // Null tells Qt that there is nothing to drag. Otherwise single selection means that the front
  // item is the only one.
  if (items.isEmpty()) return nullptr;
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kSourceFolderMime), PathOf(items.front()).toUtf8());
  return mime;
}

TFileListView::TFileListView(bool source, QWidget* parent) : QListView(parent), source_(source) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  // Rows are laid out in batches with events handled between them: 100,000 rows take 50 batches of
  // 2000. Uniform sizes spare the view from measuring each row.
  setLayoutMode(QListView::Batched);
  setBatchSize(2000);
  if (source) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
  } else {
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // A drop is meant for the folder as a whole and Dropped carries no row, so no line between
    // rows is drawn.
    setDropIndicatorShown(false);
  }
}

void TFileListView::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->button() == Qt::RightButton) emit RightReleased(event->pos());
}

void TFileListView::keyPressEvent(QKeyEvent* event) {
  // Enter and Delete are the list's commands (on release); they must not reach the window,
  // where Enter would press Stop.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Delete) {
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void TFileListView::keyReleaseEvent(QKeyEvent* event) {
  const int key = event->key();
  // A held key sends releases marked as auto-repeat. They are passed over here, so holding Delete
  // gives one KeyReleased, when the key is let go.
  if (!event->isAutoRepeat() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete)) {
    event->accept();
    emit KeyReleased(key);
    return;
  }
  QListView::keyReleaseEvent(event);
}

namespace {
bool Accepts(const QMimeData* mime) {
  return mime != nullptr && (mime->hasFormat(QString::fromLatin1(kSourceFilesMime)) ||
                             mime->hasFormat(QString::fromLatin1(kSourceFolderMime)));
}
}  // namespace

void TFileListView::dragEnterEvent(QDragEnterEvent* event) {
  // Both lists accept a drag over them; only the target list takes the drop.
  if (Accepts(event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  event->ignore();
}

void TFileListView::dragMoveEvent(QDragMoveEvent* event) {
  // Qt asks again on each move, and here the source list refuses, so a drag can enter it but not
  // be dropped on it.
  if (Accepts(event->mimeData()) && !source_) {
    event->acceptProposedAction();
    return;
  }
  event->ignore();
}

void TFileListView::dropEvent(QDropEvent* event) {
  if (source_ || !Accepts(event->mimeData())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The data belongs to the drag and is valid only during this call. A slot that works later must
  // copy it first.
  emit Dropped(event->mimeData());
}

// The side decides captions, object names and the direction of dragging; the layout is the same
// for both. Every control gets a Qt parent, which deletes it, so the public pointers own nothing.
TFolderPanel::TFolderPanel(engine::Side side, const engine::FileList& list, QWidget* parent)
    : QFrame(parent), side_(side) {
  const bool source = side == engine::Side::Source;
  setObjectName(source ? QStringLiteral("SourcePanel") : QStringLiteral("TargetPanel"));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);

  auto* head = new QGridLayout;
  head->setHorizontalSpacing(6);
  head->setVerticalSpacing(3);
  auto* caption = NewLabel(this, nullptr, source ? QStringLiteral("Source:") : QStringLiteral("Target:"));
  caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
  head->addWidget(caption, 0, 0);
  PathLabel = new TShortLabel(QString(), true, this);
  PathLabel->setObjectName(source ? QStringLiteral("SourcePath") : QStringLiteral("TargetPath"));
  PathLabel->setStyleSheet(QStringLiteral("color: navy;"));
  head->addWidget(PathLabel, 0, 1, 1, 2);
  DriveBox = new QComboBox(this);
  DriveBox->setObjectName(source ? QStringLiteral("SourceDriveBox") : QStringLiteral("TargetDriveBox"));
  DriveBox->setToolTip(source ? QStringLiteral("Change source drive") : QStringLiteral("Change target drive"));
  // The width follows the minimum of 12 characters and not the longest entry, so a long network
  // root does not widen the panel.
  DriveBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  DriveBox->setMinimumContentsLength(12);
  // With this policy the box emits customContextMenuRequested, which TFolderPanels answers with
  // the drive popup.
  DriveBox->setContextMenuPolicy(Qt::CustomContextMenu);
  head->addWidget(DriveBox, 1, 0, 1, 2);
  ViewCompressed = NewCheck(this, source ? "SourceViewCompressed" : "TargetViewCompressed",
                            QStringLiteral("View Compressed"));
  ViewCompressed->setEnabled(false);
  head->addWidget(ViewCompressed, 1, 2);
  head->addWidget(NewLabel(this, nullptr, QStringLiteral("Available Drive Space:")), 2, 0, 1, 2);
  DriveSpaceValue = NewLabel(this, source ? "SDriveSpaceValue" : "TDriveSpaceValue", QStringLiteral("0"));
  head->addWidget(DriveSpaceValue, 2, 2);
  head->setColumnStretch(2, 1);
  layout->addLayout(head);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setChildrenCollapsible(false);
  FolderBox = new TFolderTree(source, split);
  FolderBox->setObjectName(source ? QStringLiteral("DirectoryListBox1") : QStringLiteral("DirectoryListBox2"));
  FolderBox->setToolTip(source ? QStringLiteral("Source folder selection") : QStringLiteral("Target folder selection"));
  FileList = new TFileListView(source, split);
  FileList->setObjectName(source ? QStringLiteral("SourceFileList") : QStringLiteral("TargetFileList"));
  FileList->setToolTip(source ? QStringLiteral("Source folder file list") : QStringLiteral("Target folder file list"));
  Model = new TFileListModel(list, source, FileList);
  FileList->setModel(Model);
  // The order of these two calls fixes the indices used below: 0 is the tree and 1 the list, which
  // share spare height at about 2 to 3.
  split->addWidget(FolderBox);
  split->addWidget(FileList);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  layout->addWidget(split, 1);

  auto* foot = new QGridLayout;
  foot->addWidget(NewLabel(this, nullptr, QStringLiteral("Folder Size:")), 0, 0);
  DirSize = NewLabel(this, source ? "SourceDirSize" : "TargetDirSize", QStringLiteral("0"));
  foot->addWidget(DirSize, 0, 1);
  foot->addWidget(NewLabel(this, nullptr, QStringLiteral("File Count:")), 0, 2);
  FileCount = NewLabel(this, source ? "SourceFileCount" : "TargetFileCount", QStringLiteral("0"));
  foot->addWidget(FileCount, 0, 3);
  foot->setColumnStretch(1, 1);
  foot->setColumnStretch(3, 1);
  layout->addLayout(foot);
  setMinimumHeight(360);
}

std::vector<int> TFolderPanel::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : FileList->selectionModel()->selectedIndexes()) rows.push_back(index.row());
  // The selection model gives rows in no promised order. Rows picked as 7, then 2, come back as 2,
  // 7.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TFolderPanel::CurrentRow() const {
  const QModelIndex current = FileList->currentIndex();
  return current.isValid() ? current.row() : -1;
}

}  // namespace halvoren::ui
