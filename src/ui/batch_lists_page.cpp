// The "Build Batch Lists" page: the place of the batch grid being built and its commands.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildBatchListsPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("BatchListsPage"));
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(4);
  grid->addWidget(NewLabel(page, nullptr, QStringLiteral("Description:")), 0, 0);
  grid->addWidget(NewEdit(page, "DescriptionEdit", QStringLiteral("Batch Directory Synchronization")), 0, 1);
  grid->addWidget(NewLabel(page, nullptr, QStringLiteral("File:")), 0, 2);
  grid->addWidget(NewEdit(page, "OpenBatchFileEdit", QStringLiteral("NewBatch")), 0, 3);
  auto* table = NewBatchGrid(page, "BuildBatchGrid");
  grid->addWidget(table, 1, 0, 1, 4);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(3, 1);
  return page;
}

}  // namespace halvoren::ui
