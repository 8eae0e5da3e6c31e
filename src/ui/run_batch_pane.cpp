#include "ui/run_batch_pane.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSizePolicy>

#include "ui/batch/batch_grid_model.h"
#include "ui/widgets.h"

namespace halvoren::ui {

TRunBatchPane::TRunBatchPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RunBatchPane"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(4);
  grid->addWidget(NewLabel(this, nullptr, QStringLiteral("Batch File:")), 0, 0);
  BatchFileLoadList = new QComboBox(this);
  BatchFileLoadList->setObjectName(QStringLiteral("BatchFileLoadList"));
  BatchFileLoadList->setToolTip(QStringLiteral("Latest batch file name listing"));
  grid->addWidget(BatchFileLoadList, 0, 1);
  OpenBatchForSync = NewButton(this, "OpenBatchForSync", QStringLiteral("Ope&n"));
  grid->addWidget(OpenBatchForSync, 0, 2);
  EditBatch = NewButton(this, "EditBatch", QStringLiteral("&Edit"));
  grid->addWidget(EditBatch, 0, 3);
  ClearCurrentBatch = NewButton(this, "ClearCurrentBatch", QStringLiteral("&Clear"));
  grid->addWidget(ClearCurrentBatch, 0, 4);
  // The active list's description, or "None".
  CurrentBatchFile = NewLabel(this, "CurrentBatchFile", QStringLiteral("None"));
  CurrentBatchFile->setStyleSheet(QStringLiteral("color: navy;"));
  grid->addWidget(CurrentBatchFile, 1, 1, 1, 4);
  // The grid shows the active list's source, direction and target columns.
  BatchSyncGrid = new TBatchGridView(this, "BatchSyncGrid");
  // The grid takes the room the pane has; it does not make the option panes taller.
  BatchSyncGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  BatchSyncGrid->setMinimumHeight(BatchSyncGrid->fontMetrics().height() * 4);
  grid->addWidget(BatchSyncGrid, 2, 0, 1, 5);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(1, 1);
}

}  // namespace halvoren::ui
