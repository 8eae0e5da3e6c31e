/*
 * Builds the buttons, wrapped labels and centred button rows that the dialogs share. Buttons and
 * labels belong to the parent widget passed in, whereas a row is created without a parent and must
 * be added to the dialog's layout, which then owns it.
 */
#include "ui/dialogs/dialog_parts.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace halvoren::ui {

QPushButton* MakeButton(const QString& text, const char* objectName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(objectName));
  // Wide enough for "Cancel" with room around it, measured in the button's own font.
  const int usual = button->fontMetrics().horizontalAdvance(QStringLiteral("Cancel")) + 40;
  button->setMinimumWidth(std::max(usual, button->sizeHint().width()));
  // Push buttons in a QDialog are auto-default otherwise, and whichever had the focus would take
  // Enter over from the default button.
  button->setAutoDefault(false);
  return button;
}

QLabel* MakeParagraph(const QString& text, const char* objectName, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(objectName));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QHBoxLayout* MakeButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addStretch(1);
  for (QPushButton* button : buttons) row->addWidget(button);
  row->addStretch(1);
  return row;
}

void ApplyDialogSpacing(QBoxLayout* layout) {
  layout->setContentsMargins(16, 14, 16, 12);
  layout->setSpacing(10);
}

}  // namespace halvoren::ui
