/*
 * Builds a group with a table of ten columns, three read-only fields below it, and a last row with
 * a scroll bar switch and two buttons. The constructor sets everything up and stores the controls
 * in public members. The scroll bar switch is connected here, while the buttons are left for other
 * code to connect.
 */
#include "ui/target_delta_pane.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/widgets.h"

namespace halvoren::ui {

TTargetDeltaPane::TTargetDeltaPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TargetDeltaPane"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  auto* group = NewGroup(this, "TargetDeltaGroup", QStringLiteral("Target File Differences"));
  TargetDeltaGroup = group;
  outer->addWidget(group);
  auto* grid = new QGridLayout(group);
  auto* table = new QTableWidget(1, 10, group);
  TargetDeltaGrid = table;
  table->setObjectName(QStringLiteral("TargetDeltaGrid"));
  // The fixed first row is left blank.
  table->horizontalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int widths[] = {92, 94, 86, 97};
  // The array has four entries; the test on the column keeps the loop from reading past its end,
  // and columns 4 to 9 get 64.
  for (int column = 0; column < 10; ++column) table->setColumnWidth(column, column < 4 ? widths[column] : 64);
  table->verticalHeader()->setDefaultSectionSize(15);
  // The pane is never shown: it must not make the option panes taller.
  table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  grid->addWidget(table, 0, 0, 1, 6);

  // Each entry names the member that receives its field, so caption, starting value and member
  // stay together in one line.
  const struct {
    QLineEdit* TTargetDeltaPane::*Member;
    const char* name;
    const char* caption;
    const char* value;
  } fields[] = {
      {&TTargetDeltaPane::AddByteValue, "AddByteValue", "Bytes to Add", "0"},
      {&TTargetDeltaPane::UpdateByteValue, "UpdateByteValue", "Bytes to Update", "0"},
      {&TTargetDeltaPane::DeltaCount, "DeltaCount", "File Count", "?"},
  };
  // Advances twice for each entry: captions land in columns 0, 2 and 4 and fields in 1, 3 and 5,
  // the six columns the table spans.
  int column = 0;
  for (const auto& entry : fields) {
    grid->addWidget(NewLabel(group, nullptr, QString::fromLatin1(entry.caption)), 1, column++);
    auto* field = NewEdit(group, entry.name, QString::fromLatin1(entry.value));
    field->setReadOnly(true);
    // The limit also cuts text set from code, although the user cannot type here.
    field->setMaxLength(25);
    grid->addWidget(field, 1, column++);
    this->*entry.Member = field;
  }
  HScrollBar = NewCheck(group, "HScrollBar", QStringLiteral("H Scroll Bar"));
  // Giving the table as context ends the connection when the table is destroyed, so the captured
  // pointer is not used afterwards.
  QObject::connect(HScrollBar, &QCheckBox::toggled, table, [table](bool on) {
    table->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  });
  grid->addWidget(HScrollBar, 2, 0, 1, 2);
  UpdateButton = NewButton(group, "UpdateButton", QStringLiteral("Update List"));
  UpdateButton->setEnabled(false);
  grid->addWidget(UpdateButton, 2, 2, 1, 2);
  ClearDeltaButton = NewButton(group, "ClearDeltaButton", QStringLiteral("Clear"));
  grid->addWidget(ClearDeltaButton, 2, 4, 1, 2);
}

}  // namespace halvoren::ui
