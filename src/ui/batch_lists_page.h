// The "Build Batch Lists" page: the place of the batch grid being built and its commands.
#pragma once

#include <QWidget>

class QLineEdit;
class QTableWidget;

namespace halvoren::ui {

class TBatchListsPage : public QWidget {
 public:
  explicit TBatchListsPage(QWidget* parent);

  QLineEdit* DescriptionEdit = nullptr;
  QLineEdit* OpenBatchFileEdit = nullptr;
  QTableWidget* BuildBatchGrid = nullptr;
};

}  // namespace halvoren::ui
