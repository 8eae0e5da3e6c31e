// The "Compression" pane: the compression switch, its direction and speed, the archive
// password and the archive extension.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildCompressionPane(QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(QStringLiteral("CompressionPane"));
  auto* grid = new QGridLayout(pane);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);

  grid->addWidget(NewCheck(pane, "UseCompression", QStringLiteral("Use Compression")), 0, 0);

  auto* direction = NewGroup(pane, "CompressExpand", QStringLiteral("Compress/Expand"));
  auto* directionLayout = new QVBoxLayout(direction);
  auto* compressTarget = NewRadio(direction, "CompressTarget", QStringLiteral("Compress Target"));
  compressTarget->setChecked(true);
  directionLayout->addWidget(compressTarget);
  directionLayout->addWidget(NewRadio(direction, "ExpandSource", QStringLiteral("Expand Source")));
  directionLayout->addStretch(1);
  grid->addWidget(direction, 1, 0);

  auto* speed = NewGroup(pane, "CompressionSpeed", QStringLiteral("Compression Speed"));
  auto* speedLayout = new QVBoxLayout(speed);
  auto* normal = NewRadio(speed, "CompressionSpeedNormal", QStringLiteral("Normal"));
  normal->setChecked(true);
  speedLayout->addWidget(normal);
  speedLayout->addWidget(NewRadio(speed, "CompressionSpeedMaximum", QStringLiteral("Maximum Compression")));
  speedLayout->addWidget(NewRadio(speed, "CompressionSpeedFastest", QStringLiteral("Maximum Speed")));
  grid->addWidget(speed, 0, 1, 2, 1);

  auto* password = NewGroup(pane, "PasswordEncrypt", QStringLiteral("Password Encryption"));
  auto* passwordLayout = new QGridLayout(password);
  passwordLayout->addWidget(NewLabel(password, nullptr, QStringLiteral("Password:")), 0, 0);
  auto* field = NewEdit(password, "PassWordName");
  field->setEchoMode(QLineEdit::Password);
  // "Change Password" changes it; the field only shows that there is one.
  ShowAsReadOnly(field);
  passwordLayout->addWidget(field, 0, 1);
  passwordLayout->addWidget(NewButton(password, "ChgPassWordButton", QStringLiteral("Change Password")), 1, 1);
  passwordLayout->addWidget(NewButton(password, "SavePassword", QStringLiteral("Save Password")), 2, 1);
  grid->addWidget(password, 0, 2, 2, 1);

  auto* extension = new QGridLayout;
  extension->addWidget(NewLabel(pane, "CompressedFileExtLabel", QStringLiteral("Compressed File Extension:")), 0, 0);
  auto* ext = NewEdit(pane, "CompressedFileExt", QStringLiteral("ZIP"));
  ext->setMaxLength(10);
  ext->setMaximumWidth(ext->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWW")) + 12);
  extension->addWidget(ext, 0, 1);
  extension->setColumnStretch(2, 1);
  grid->addLayout(extension, 2, 0, 1, 3);
  passwordLayout->setRowStretch(3, 1);
  grid->setColumnStretch(2, 1);
  // The groups take the pane's height, so that no band of it stays empty.
  grid->setRowStretch(1, 1);
  return pane;
}

}  // namespace halvoren::ui
