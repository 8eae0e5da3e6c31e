/*
 * Builds the pane's controls and lays them out in three columns: automation on the left, the queue
 * in the middle, the run options on the right. No signal is connected and no option is read here;
 * the controls are left in public pointers for other code to fill and watch. The widgets are
 * children of the pane or of its groups, so Qt deletes them with it and the pointers must not
 * outlive it.
 */
#include "ui/pro_options_pane.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSizePolicy>
#include <QVBoxLayout>

#include "ui/widgets.h"

namespace halvoren::ui {

// Needs nothing but a parent. The order of creation inside a group is also the order in which Tab
// visits its controls.
TProOptionsPane::TProOptionsPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProOptionsPane"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);

  auto* automation = NewGroup(this, "AutomationGroup", QStringLiteral("Automation Options"));
  AutomationGroup = automation;
  auto* autoLayout = new QGridLayout(automation);
  autoLayout->setVerticalSpacing(3);
  RunSyncSched = NewCheck(automation, "RunSyncSched", QStringLiteral("Run Sync Every:"));
  autoLayout->addWidget(RunSyncSched, 0, 0);
  RunSyncEveryMin = NewEdit(automation, "RunSyncEveryMin", QStringLiteral("0"));
  // Room for six digits in the current font, plus 12 pixels for the frame and margins of the edit.
  RunSyncEveryMin->setMaximumWidth(RunSyncEveryMin->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
  autoLayout->addWidget(RunSyncEveryMin, 0, 1);
  MinLabel = NewLabel(automation, "MinLabel", QStringLiteral("Min"));
  autoLayout->addWidget(MinLabel, 0, 2);
  MonitorSourceDriveCheck =
      NewCheck(automation, "MonitorSourceDriveCheck", QStringLiteral("Real-Time Monitor Source For Changes"));
  // Spans the three columns that the row above uses for check box, number and unit.
  autoLayout->addWidget(MonitorSourceDriveCheck, 1, 0, 1, 3);
  // Named with the pane's controls but without a caption or a use of its own: kept, never shown.
  CheckSum = NewCheck(automation, "CheckSum", QStringLiteral("Check Sum"));
  // An explicit hide outlasts the showing of the parent, and the grid gives a hidden widget no
  // room, so row 2 stays empty.
  CheckSum->setVisible(false);
  autoLayout->addWidget(CheckSum, 2, 0, 1, 3);
  // The folders being watched, one line each.
  FolderWatch = new QListWidget(automation);
  FolderWatch->setObjectName(QStringLiteral("FolderWatch"));
  FolderWatch->setSelectionMode(QAbstractItemView::NoSelection);
  FolderWatch->setToolTip(QStringLiteral("Folders being watched"));
  // It takes the room the pane has; it does not make the pane taller.
  FolderWatch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  // With the Ignored policy the list's size hint no longer counts, so this minimum of three text
  // lines keeps it from shrinking to nothing.
  FolderWatch->setMinimumHeight(FolderWatch->fontMetrics().height() * 3);
  autoLayout->addWidget(FolderWatch, 3, 0, 1, 3);
  // Spare height goes to the list's row, which keeps the controls above it together at the top.
  autoLayout->setRowStretch(3, 1);
  grid->addWidget(automation, 0, 0);

  // Created without a parent; addLayout below hands it to the grid.
  auto* queue = new QVBoxLayout;
  QueLabel = NewLabel(this, "QueLabel", QStringLiteral("Que"));
  queue->addWidget(QueLabel);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
  // The width stays between six and ten digits, so the queue remains a narrow strip however wide
  // the pane becomes.
  ListBox1->setMinimumWidth(ListBox1->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
  ListBox1->setMaximumWidth(ListBox1->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
  queue->addWidget(ListBox1, 1);
  grid->addLayout(queue, 0, 1);

  auto* run = NewGroup(this, "RunOptionsGroup", QStringLiteral("Run Options"));
  RunOptionsGroup = run;
  auto* runLayout = new QVBoxLayout(run);
  runLayout->setSpacing(3);
  AlwaysOverWrite = NewCheck(run, "AlwaysOverWrite", QStringLiteral("Always Overwrite Target Files (Ignore Date)"));
  runLayout->addWidget(AlwaysOverWrite);
  DeleteUnMatchPriorToSync =
      NewCheck(run, "DeleteUnMatchPriorToSync", QStringLiteral("Delete Unmatched Files Prior to Sync"));
  runLayout->addWidget(DeleteUnMatchPriorToSync);
  IgnoreTargetSpace = NewCheck(run, "IgnoreTargetSpace", QStringLiteral("Ignore Target Space"));
  runLayout->addWidget(IgnoreTargetSpace);
  SetAdminPW = NewButton(run, "SetAdminPW", QStringLiteral("Set Administrative Password"));
  runLayout->addWidget(SetAdminPW);
  AdminPWNote = NewLabel(run, "AdminPWNote",
                         QStringLiteral("This password is used to access Halvoren while running with the -A and -M "
                                        "arguments at start up."));
  // Without wrapping, the long note would set the minimum width of the whole pane.
  AdminPWNote->setWordWrap(true);
  runLayout->addWidget(AdminPWNote);
  runLayout->addStretch(1);
  grid->addWidget(run, 0, 2);
  // Only the run options take up extra width.
  grid->setColumnStretch(2, 1);
}

}  // namespace halvoren::ui
