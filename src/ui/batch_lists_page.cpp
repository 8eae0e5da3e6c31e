#include "ui/batch_lists_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "ui/widgets.h"

namespace halvoren::ui {

TBatchListsPage::TBatchListsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BatchListsPage"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(4);
  grid->addWidget(NewLabel(this, nullptr, QStringLiteral("Description:")), 0, 0);
  DescriptionEdit = NewEdit(this, "DescriptionEdit", QStringLiteral("Batch Directory Synchronization"));
  grid->addWidget(DescriptionEdit, 0, 1);
  grid->addWidget(NewLabel(this, nullptr, QStringLiteral("File:")), 0, 2);
  OpenBatchFileEdit = NewEdit(this, "OpenBatchFileEdit", QStringLiteral("NewBatch"));
  grid->addWidget(OpenBatchFileEdit, 0, 3);
  BuildBatchGrid = NewBatchGrid(this, "BuildBatchGrid");
  grid->addWidget(BuildBatchGrid, 1, 0, 1, 4);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(3, 1);
}

}  // namespace halvoren::ui
