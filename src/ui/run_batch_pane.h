// The "Run Batch Lists" pane: the batch file chooser and the place of the active batch list.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace halvoren::ui {

class TRunBatchPane : public QWidget {
 public:
  explicit TRunBatchPane(QWidget* parent);

  QComboBox* BatchFileLoadList = nullptr;
  QPushButton* OpenBatchForSync = nullptr;
  QPushButton* EditBatch = nullptr;
  QPushButton* ClearCurrentBatch = nullptr;
  QLabel* CurrentBatchFile = nullptr;
  QTableWidget* BatchSyncGrid = nullptr;
};

}  // namespace halvoren::ui
