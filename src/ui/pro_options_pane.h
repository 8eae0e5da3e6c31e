// The "Pro Options" pane: the scheduled run, the real-time monitor, the overwrite and deletion
// options and the administrative password.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halvoren::ui {

class TProOptionsPane : public QWidget {
 public:
  explicit TProOptionsPane(QWidget* parent);

  QGroupBox* AutomationGroup = nullptr;
  QCheckBox* RunSyncSched = nullptr;
  QLineEdit* RunSyncEveryMin = nullptr;
  QLabel* MinLabel = nullptr;
  QCheckBox* MonitorSourceDriveCheck = nullptr;
  QCheckBox* CheckSum = nullptr;
  QListWidget* FolderWatch = nullptr;
  // The queue of pending runs.
  QLabel* QueLabel = nullptr;
  QListWidget* ListBox1 = nullptr;
  QGroupBox* RunOptionsGroup = nullptr;
  QCheckBox* AlwaysOverWrite = nullptr;
  QCheckBox* DeleteUnMatchPriorToSync = nullptr;
  QCheckBox* IgnoreTargetSpace = nullptr;
  QPushButton* SetAdminPW = nullptr;
  QLabel* AdminPWNote = nullptr;
};

}  // namespace halvoren::ui
