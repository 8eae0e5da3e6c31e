// Small pieces every dialog of the program is built from, so that they share one look: the
// same margins, button widths and button row.
#pragma once

#include <QString>
#include <initializer_list>
#include <string>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace halvoren::ui {

[[nodiscard]] inline QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
[[nodiscard]] inline std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

// A push button of at least the program's usual width, so short captions do not make tiny buttons.
[[nodiscard]] QPushButton* MakeButton(const QString& text, const char* objectName, QWidget* parent);
// A label that wraps its text at word boundaries.
[[nodiscard]] QLabel* MakeParagraph(const QString& text, const char* objectName, QWidget* parent);
// The buttons centred in a row at the foot of a dialog.
[[nodiscard]] QHBoxLayout* MakeButtonRow(std::initializer_list<QPushButton*> buttons);
// The outer margins and spacing of every dialog.
void ApplyDialogSpacing(QBoxLayout* layout);

}  // namespace halvoren::ui
