// The "Build Batch Lists" page: the batch grid being built, its description and file name, and
// its commands.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace halvoren::ui {

class TBatchGridView;

class TBatchListsPage : public QWidget {
 public:
  explicit TBatchListsPage(QWidget* parent);

  QLineEdit* DescriptionEdit = nullptr;
  QLineEdit* OpenBatchFileEdit = nullptr;
  TBatchGridView* BuildBatchGrid = nullptr;
  QPushButton* NewBatchFile = nullptr;
  QPushButton* AddBatchItem = nullptr;
  QPushButton* UpdateBatchItem = nullptr;
  QPushButton* DeleteBatchItem = nullptr;
  QPushButton* OpenBatchFile = nullptr;
  QPushButton* SaveBatchFile = nullptr;
};

}  // namespace halvoren::ui
