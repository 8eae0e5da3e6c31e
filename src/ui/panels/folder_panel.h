// One folder panel of the "Folder Selection" page, used twice (source and target): the path,
// the drive box with the drive's free space, "View Compressed", the folder tree, the file list
// and its size and count. It holds the controls and says what the user did with them; the
// commands live in TFolderPanels.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QListView>
#include <QTreeWidget>

#include "engine/file_data.h"

class QLabel;

namespace halvoren::ui {

class TShortLabel;
class TFileListModel;

// Where a tree item keeps the whole path of its folder.
inline constexpr int kFolderPathRole = Qt::UserRole + 1;

// The folder tree: the folders from the drive root down to the panel's folder, and the folders
// inside it. The source tree can be dragged from.
class TFolderTree : public QTreeWidget {
  Q_OBJECT
 public:
  TFolderTree(bool dragSource, QWidget* parent);
  // The path of an item (of the current one without an item).
  [[nodiscard]] QString PathOf(const QTreeWidgetItem* item) const;

 signals:
  void RightReleased(QPoint pos);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  [[nodiscard]] QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
  [[nodiscard]] QStringList mimeTypes() const override;
};

// A file list: a view over the panel's records with multiple selection. The source list can be
// dragged from (a press on a selected line and a move, never a plain click); the target list
// takes the drops.
class TFileListView : public QListView {
  Q_OBJECT
 public:
  TFileListView(bool source, QWidget* parent);

 signals:
  void RightReleased(QPoint pos);
  void KeyReleased(int key);
  void Dropped(const QMimeData* mime);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool source_;
};

class TFolderPanel : public QFrame {
  Q_OBJECT
 public:
  TFolderPanel(engine::Side side, const engine::FileList& list, QWidget* parent);

  [[nodiscard]] engine::Side Side() const { return side_; }

  TShortLabel* PathLabel = nullptr;
  QLabel* DriveSpaceValue = nullptr;
  QComboBox* DriveBox = nullptr;
  QCheckBox* ViewCompressed = nullptr;
  TFolderTree* FolderBox = nullptr;
  TFileListView* FileList = nullptr;
  QLabel* DirSize = nullptr;
  QLabel* FileCount = nullptr;
  TFileListModel* Model = nullptr;

  // The rows of the list's selection, in list order, and the current row (-1: none).
  [[nodiscard]] std::vector<int> SelectedRows() const;
  [[nodiscard]] int CurrentRow() const;

 private:
  engine::Side side_;
};

}  // namespace halvoren::ui
