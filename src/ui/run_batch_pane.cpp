// The "Run Batch Lists" pane: the batch file chooser and the place of the active batch list.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSizePolicy>
#include <QTableWidget>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildRunBatchPane(QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(QStringLiteral("RunBatchPane"));
  auto* grid = new QGridLayout(pane);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(4);
  grid->addWidget(NewLabel(pane, nullptr, QStringLiteral("Batch File:")), 0, 0);
  auto* files = new QComboBox(pane);
  files->setObjectName(QStringLiteral("BatchFileLoadList"));
  files->setToolTip(QStringLiteral("Latest batch file name listing"));
  files->setEditable(true);
  grid->addWidget(files, 0, 1);
  grid->addWidget(NewButton(pane, "OpenBatchForSync", QStringLiteral("Ope&n")), 0, 2);
  grid->addWidget(NewButton(pane, "EditBatch", QStringLiteral("&Edit")), 0, 3);
  grid->addWidget(NewButton(pane, "ClearCurrentBatch", QStringLiteral("&Clear")), 0, 4);
  // The active list's description, or "None".
  auto* current = NewLabel(pane, "CurrentBatchFile", QStringLiteral("None"));
  current->setStyleSheet(QStringLiteral("color: navy;"));
  grid->addWidget(current, 1, 1, 1, 4);
  // The grid shows the active list's source, direction and target columns.
  auto* table = NewBatchGrid(pane, "BatchSyncGrid");
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The grid takes the room the pane has; it does not make the option panes taller.
  table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  table->setMinimumHeight(table->fontMetrics().height() * 4);
  grid->addWidget(table, 2, 0, 1, 5);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(1, 1);
  return pane;
}

}  // namespace halvoren::ui
