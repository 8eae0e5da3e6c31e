// The "Run Batch Lists" pane: the batch file chooser and the place of the active batch list.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace halvoren::ui {

class TBatchGridView;

class TRunBatchPane : public QWidget {
 public:
  explicit TRunBatchPane(QWidget* parent);

  QComboBox* BatchFileLoadList = nullptr;
  QPushButton* OpenBatchForSync = nullptr;
  QPushButton* EditBatch = nullptr;
  QPushButton* ClearCurrentBatch = nullptr;
  QLabel* CurrentBatchFile = nullptr;
  TBatchGridView* BatchSyncGrid = nullptr;
};

}  // namespace halvoren::ui
