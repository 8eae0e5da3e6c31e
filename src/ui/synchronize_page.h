// The "Synchronize" page: the progress display of a run, the twin options and the commands.
#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace halvoren::ui {

class TShortLabel;

class TSynchronizePage : public QWidget {
 public:
  explicit TSynchronizePage(QWidget* parent);

  // The twins of the file options and the progress of the folder being worked on.
  QCheckBox* SyncOptUseCompression = nullptr;
  QCheckBox* SyncOptIncludeSub = nullptr;
  QLabel* UseFileDatesLabel = nullptr;
  QLabel* PreFolderCount = nullptr;
  QProgressBar* FolderGauge = nullptr;
  QLabel* CurrentFileNo = nullptr;
  QLabel* DirFileCount = nullptr;
  QProgressBar* DirGauge = nullptr;
  // The file being copied.
  QFrame* CurrentFilePanel = nullptr;
  TShortLabel* CurrentFileName = nullptr;
  QLabel* ActiveFileSize = nullptr;
  QLabel* CompressionMessage = nullptr;
  QProgressBar* FileGauge = nullptr;
  QPushButton* SkipFileButton = nullptr;
  TShortLabel* SyncSource = nullptr;
  TShortLabel* SyncTarget = nullptr;
  // The black panel: totals and commands.
  QFrame* MasterControlPanel = nullptr;
  QLabel* TotalFilesCheckedValue = nullptr;
  QLabel* TotalFileCount = nullptr;
  QCheckBox* SyncOptAdd = nullptr;
  QLabel* TotFilesAdded = nullptr;
  QLabel* ElapsedTime = nullptr;
  QLabel* RemainingTargetSpace = nullptr;
  QCheckBox* SyncOptUpdate = nullptr;
  QLabel* TotFilesUpdated = nullptr;
  QPushButton* SyncButton = nullptr;
  QCheckBox* SyncOptReplicate = nullptr;
  QCheckBox* RunBatchList = nullptr;
};

}  // namespace halvoren::ui
