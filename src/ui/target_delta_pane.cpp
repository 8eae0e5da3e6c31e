// The hidden "Target Delta" pane: the work list of a folder pass, shown for inspection only.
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
#include <tuple>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildTargetDeltaPane(QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(QStringLiteral("TargetDeltaPane"));
  auto* outer = new QVBoxLayout(pane);
  outer->setContentsMargins(6, 6, 6, 6);
  auto* group = NewGroup(pane, "TargetDeltaGroup", QStringLiteral("Target File Differences"));
  outer->addWidget(group);
  auto* grid = new QGridLayout(group);
  auto* table = new QTableWidget(1, 10, group);
  table->setObjectName(QStringLiteral("TargetDeltaGrid"));
  // The fixed first row is left blank.
  table->horizontalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int widths[] = {92, 94, 86, 97};
  for (int column = 0; column < 10; ++column) table->setColumnWidth(column, column < 4 ? widths[column] : 64);
  table->verticalHeader()->setDefaultSectionSize(15);
  // The pane is never shown: it must not make the option panes taller.
  table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  grid->addWidget(table, 0, 0, 1, 6);

  int column = 0;
  for (const auto& [name, caption, value] :
       {std::tuple{"AddByteValue", "Bytes to Add", "0"}, std::tuple{"UpdateByteValue", "Bytes to Update", "0"},
        std::tuple{"DeltaCount", "File Count", "?"}}) {
    grid->addWidget(NewLabel(group, nullptr, QString::fromLatin1(caption)), 1, column++);
    auto* field = NewEdit(group, name, QString::fromLatin1(value));
    field->setReadOnly(true);
    field->setMaxLength(25);
    grid->addWidget(field, 1, column++);
  }
  auto* scroll = NewCheck(group, "HScrollBar", QStringLiteral("H Scroll Bar"));
  QObject::connect(scroll, &QCheckBox::toggled, table, [table](bool on) {
    table->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  });
  grid->addWidget(scroll, 2, 0, 1, 2);
  auto* update = NewButton(group, "UpdateButton", QStringLiteral("Update List"));
  update->setEnabled(false);
  grid->addWidget(update, 2, 2, 1, 2);
  grid->addWidget(NewButton(group, "ClearDeltaButton", QStringLiteral("Clear")), 2, 4, 1, 2);
  return pane;
}

}  // namespace halvoren::ui
