/*
 * Builds the pane for the compression settings in a single constructor, as a grid of three
 * columns: the switch and the direction on the left, the speed in the middle, the password on the
 * right, and the extension in a row beneath them. The controls are kept in public members, which
 * is how other code reaches them. No signal is connected here, so ticking the switch does not by
 * itself enable or disable the groups.
 */
#include "ui/compression_pane.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/widgets.h"

namespace halvoren::ui {

TCompressionPane::TCompressionPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CompressionPane"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);

  UseCompression = NewCheck(this, "UseCompression", QStringLiteral("Use Compression"));
  grid->addWidget(UseCompression, 0, 0);

  // The group box is the parent of its radio buttons, and Qt makes radio buttons exclusive among
  // siblings. Choosing a direction therefore leaves the speed group's choice alone.
  CompressExpand = NewGroup(this, "CompressExpand", QStringLiteral("Compress/Expand"));
  auto* directionLayout = new QVBoxLayout(CompressExpand);
  CompressTarget = NewRadio(CompressExpand, "CompressTarget", QStringLiteral("Compress Target"));
  CompressTarget->setChecked(true);
  directionLayout->addWidget(CompressTarget);
  ExpandSource = NewRadio(CompressExpand, "ExpandSource", QStringLiteral("Expand Source"));
  directionLayout->addWidget(ExpandSource);
  directionLayout->addStretch(1);
  grid->addWidget(CompressExpand, 1, 0);

  CompressionSpeed = NewGroup(this, "CompressionSpeed", QStringLiteral("Compression Speed"));
  auto* speedLayout = new QVBoxLayout(CompressionSpeed);
  CompressionSpeedNormal = NewRadio(CompressionSpeed, "CompressionSpeedNormal", QStringLiteral("Normal"));
  CompressionSpeedNormal->setChecked(true);
  speedLayout->addWidget(CompressionSpeedNormal);
  CompressionSpeedMaximum = NewRadio(CompressionSpeed, "CompressionSpeedMaximum", QStringLiteral("Maximum Compression"));
  speedLayout->addWidget(CompressionSpeedMaximum);
  CompressionSpeedFastest = NewRadio(CompressionSpeed, "CompressionSpeedFastest", QStringLiteral("Maximum Speed"));
  speedLayout->addWidget(CompressionSpeedFastest);
  // Starts at row 0, column 1 and spans two rows, so it stands beside both the switch and the
  // direction group.
  grid->addWidget(CompressionSpeed, 0, 1, 2, 1);

  PasswordEncrypt = NewGroup(this, "PasswordEncrypt", QStringLiteral("Password Encryption"));
  auto* passwordLayout = new QGridLayout(PasswordEncrypt);
  passwordLayout->addWidget(NewLabel(PasswordEncrypt, nullptr, QStringLiteral("Password:")), 0, 0);
  PassWordName = NewEdit(PasswordEncrypt, "PassWordName");
  // Only the display is masked; text() still returns the real characters.
  PassWordName->setEchoMode(QLineEdit::Password);
  // "Change Password" changes it; the field only shows that there is one.
  ShowAsReadOnly(PassWordName);
  passwordLayout->addWidget(PassWordName, 0, 1);
  ChgPassWordButton = NewButton(PasswordEncrypt, "ChgPassWordButton", QStringLiteral("Change Password"));
  passwordLayout->addWidget(ChgPassWordButton, 1, 1);
  SavePassword = NewButton(PasswordEncrypt, "SavePassword", QStringLiteral("Save Password"));
  passwordLayout->addWidget(SavePassword, 2, 1);
  grid->addWidget(PasswordEncrypt, 0, 2, 2, 1);

  auto* extension = new QGridLayout;
  CompressedFileExtLabel = NewLabel(this, "CompressedFileExtLabel", QStringLiteral("Compressed File Extension:"));
  extension->addWidget(CompressedFileExtLabel, 0, 0);
  CompressedFileExt = NewEdit(this, "CompressedFileExt", QStringLiteral("ZIP"));
  CompressedFileExt->setMaxLength(10);
  // Room for six wide letters; a longer extension, up to the limit of 10 characters, scrolls
  // inside the field.
  CompressedFileExt->setMaximumWidth(CompressedFileExt->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWW")) + 12);
  extension->addWidget(CompressedFileExt, 0, 1);
  // The empty third column takes the spare width and keeps the label and its field together at the
  // left.
  extension->setColumnStretch(2, 1);
  grid->addLayout(extension, 2, 0, 1, 3);
  // Row 3 holds nothing and takes the spare height, so the password rows 0 to 2 stay together at
  // the top of their group.
  passwordLayout->setRowStretch(3, 1);
  grid->setColumnStretch(2, 1);
  // The groups take the pane's height, so that no band of it stays empty.
  grid->setRowStretch(1, 1);
}

}  // namespace halvoren::ui
