#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace halvoren::ui {

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
  if (name != nullptr) widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QCheckBox(caption, parent), name);
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QRadioButton(caption, parent), name);
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  return Named(new QLabel(text, parent), name);
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text) {
  return Named(new QLineEdit(text, parent), name);
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = Named(new QPushButton(caption, parent), name);
  button->setAutoDefault(false);
  return button;
}

QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QGroupBox(caption, parent), name);
}

QComboBox* NewHistoryBox(QWidget* parent, const char* name) {
  auto* box = Named(new THistoryBox(parent), name);
  box->setEditable(true);
  box->setMaxVisibleItems(10);
  // The history is kept by the key rules of the window, not by Qt's own insertion on Enter.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(14);
  return box;
}

QProgressBar* NewGauge(QWidget* parent, const char* name) {
  auto* gauge = Named(new QProgressBar(parent), name);
  gauge->setRange(0, 100);
  gauge->setValue(0);
  gauge->setTextVisible(true);
  gauge->setAlignment(Qt::AlignCenter);
  gauge->setFormat(QStringLiteral("%p%"));
  gauge->setStyleSheet(QStringLiteral(
      "QProgressBar { background: #1e1e1e; color: white; border: 1px solid #555; border-radius: 2px; }"
      "QProgressBar::chunk { background: #d01010; }"));
  return gauge;
}

QLabel* NewValue(QWidget* parent, const char* name, const QString& text) {
  auto* label = Named(new QLabel(text, parent), name);
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
  return label;
}

QTableWidget* NewBatchGrid(QWidget* parent, const char* name) {
  auto* table = new QTableWidget(0, 4, parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Source Folder"), QString(), QStringLiteral("Target Folder")});
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(17);
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  table->setColumnWidth(0, 28);
  table->setColumnWidth(2, 2);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return table;
}

}  // namespace halvoren::ui
