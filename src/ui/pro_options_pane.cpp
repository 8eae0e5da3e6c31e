// The "Pro Options" pane: the scheduled run, the real-time monitor, the overwrite and deletion
// options and the administrative password.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSizePolicy>
#include <QVBoxLayout>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildProOptionsPane(QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(QStringLiteral("ProOptionsPane"));
  auto* grid = new QGridLayout(pane);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);

  auto* automation = NewGroup(pane, "AutomationGroup", QStringLiteral("Automation Options"));
  auto* autoLayout = new QGridLayout(automation);
  autoLayout->setVerticalSpacing(3);
  autoLayout->addWidget(NewCheck(automation, "RunSyncSched", QStringLiteral("Run Sync Every:")), 0, 0);
  auto* minutes = NewEdit(automation, "RunSyncEveryMin", QStringLiteral("0"));
  minutes->setMaximumWidth(minutes->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
  autoLayout->addWidget(minutes, 0, 1);
  autoLayout->addWidget(NewLabel(automation, "MinLabel", QStringLiteral("Min")), 0, 2);
  autoLayout->addWidget(
      NewCheck(automation, "MonitorSourceDriveCheck", QStringLiteral("Real-Time Monitor Source For Changes")), 1, 0, 1,
      3);
  // Named with the pane's controls but without a caption or a use of its own: kept, never shown.
  auto* checkSum = NewCheck(automation, "CheckSum", QStringLiteral("Check Sum"));
  checkSum->setVisible(false);
  autoLayout->addWidget(checkSum, 2, 0, 1, 3);
  // The folders being watched, one line each.
  auto* watched = new QListWidget(automation);
  watched->setObjectName(QStringLiteral("FolderWatch"));
  watched->setSelectionMode(QAbstractItemView::NoSelection);
  watched->setToolTip(QStringLiteral("Folders being watched"));
  // It takes the room the pane has; it does not make the pane taller.
  watched->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  watched->setMinimumHeight(watched->fontMetrics().height() * 3);
  autoLayout->addWidget(watched, 3, 0, 1, 3);
  autoLayout->setRowStretch(3, 1);
  grid->addWidget(automation, 0, 0);

  auto* queue = new QVBoxLayout;
  queue->addWidget(NewLabel(pane, "QueLabel", QStringLiteral("Que")));
  auto* list = new QListWidget(pane);
  list->setObjectName(QStringLiteral("ListBox1"));
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
  list->setMaximumWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
  queue->addWidget(list, 1);
  grid->addLayout(queue, 0, 1);

  auto* run = NewGroup(pane, "RunOptionsGroup", QStringLiteral("Run Options"));
  auto* runLayout = new QVBoxLayout(run);
  runLayout->setSpacing(3);
  runLayout->addWidget(
      NewCheck(run, "AlwaysOverWrite", QStringLiteral("Always Overwrite Target Files (Ignore Date)")));
  runLayout->addWidget(NewCheck(run, "DeleteUnMatchPriorToSync", QStringLiteral("Delete Unmatched Files Prior to Sync")));
  runLayout->addWidget(NewCheck(run, "IgnoreTargetSpace", QStringLiteral("Ignore Target Space")));
  runLayout->addWidget(NewButton(run, "SetAdminPW", QStringLiteral("Set Administrative Password")));
  auto* note = NewLabel(run, "AdminPWNote",
                        QStringLiteral("This password is used to access Halvoren while running with the -A and -M "
                                       "arguments at start up."));
  note->setWordWrap(true);
  runLayout->addWidget(note);
  runLayout->addStretch(1);
  grid->addWidget(run, 0, 2);
  grid->setColumnStretch(2, 1);
  return pane;
}

}  // namespace halvoren::ui
