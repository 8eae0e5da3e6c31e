// The hidden "Target Delta" pane: the work list of a folder pass, shown for inspection only.
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QTableWidget>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildTargetDeltaPane(QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(QStringLiteral("TargetDeltaPane"));
  auto* grid = new QGridLayout(pane);
  grid->setContentsMargins(6, 6, 6, 6);
  auto* table = new QTableWidget(1, 10, pane);
  table->setObjectName(QStringLiteral("TargetDeltaGrid"));
  table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date"),
                                    QStringLiteral("Time"), QStringLiteral("Attr"), QStringLiteral("Status"),
                                    QStringLiteral("Source"), QStringLiteral("Target"), QStringLiteral("DOS Time"),
                                    QStringLiteral("Compressed")});
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->addWidget(table, 0, 0, 1, 3);
  auto* scroll = NewCheck(pane, "HScrollBar", QStringLiteral("H Scroll Bar"));
  QObject::connect(scroll, &QCheckBox::toggled, table, [table](bool on) {
    table->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  });
  grid->addWidget(scroll, 1, 0);
  grid->addWidget(NewButton(pane, "UpdateButton", QStringLiteral("&Update")), 1, 1);
  grid->addWidget(NewButton(pane, "ClearDeltaButton", QStringLiteral("&Clear")), 1, 2);
  return pane;
}

}  // namespace halvoren::ui
