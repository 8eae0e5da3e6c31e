/*
 * Builds the page for editing a batch list: description and file name on top, the grid below them
 * and a column of command buttons at its right. The constructor only creates and arranges the
 * widgets; it connects no signals and attaches no model to the grid, so both must be supplied from
 * outside through the page's members.
 */
#include "ui/batch_lists_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QVBoxLayout>

#include "ui/batch/batch_grid_model.h"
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
  BuildBatchGrid = new TBatchGridView(this, "BuildBatchGrid");
  // The page keeps the height its other controls give it; the grid scrolls.
  BuildBatchGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  // Seven rows of 17 pixels make 119, a floor that still holds although the vertical policy
  // ignores the grid's size hint. The heading takes its share of that height.
  BuildBatchGrid->setMinimumHeight(kBatchRowHeight * 7);
  grid->addWidget(BuildBatchGrid, 1, 0, 1, 4);

  auto* commands = new QVBoxLayout;
  commands->setSpacing(3);
  // The six captions use different access letters, W, A, U, D, B and T, so none of them clash on
  // this page.
  NewBatchFile = NewButton(this, "NewBatchFile", QStringLiteral("Ne&w"));
  NewBatchFile->setToolTip(QStringLiteral("Start a new batch list"));
  AddBatchItem = NewButton(this, "AddBatchItem", QStringLiteral("&Add"));
  AddBatchItem->setToolTip(QStringLiteral("Add the current folders with the current options"));
  UpdateBatchItem = NewButton(this, "UpdateBatchItem", QStringLiteral("&Update"));
  UpdateBatchItem->setToolTip(QStringLiteral("Store the current options in the selected row"));
  DeleteBatchItem = NewButton(this, "DeleteBatchItem", QStringLiteral("&Delete"));
  DeleteBatchItem->setToolTip(QStringLiteral("Delete the selected row"));
  OpenBatchFile = NewButton(this, "OpenBatchFile", QStringLiteral("&Browse"));
  OpenBatchFile->setToolTip(QStringLiteral("Open a batch file for editing"));
  SaveBatchFile = NewButton(this, "SaveBatchFile", QStringLiteral("Save &To"));
  SaveBatchFile->setToolTip(QStringLiteral("Save the batch list to a file"));
  for (QPushButton* button : {NewBatchFile, AddBatchItem, UpdateBatchItem, DeleteBatchItem, OpenBatchFile, SaveBatchFile}) {
    commands->addWidget(button);
  }
  // Both commands need a selected row, so they start disabled, and nothing in this constructor
  // enables them.
  UpdateBatchItem->setEnabled(false);
  DeleteBatchItem->setEnabled(false);
  commands->addStretch(1);
  // The button layout is made without a parent; adding it here hands it to the grid layout.
  grid->addLayout(commands, 1, 4);
  grid->setRowStretch(1, 1);
  // Extra width goes to the two edit fields, with the description weighted two to one over the
  // file name, while the labels and buttons keep their own size.
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(3, 1);
}

}  // namespace halvoren::ui
