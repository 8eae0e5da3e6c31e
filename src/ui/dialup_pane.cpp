/*
 * Builds the pane's widgets and lays them out in one grid; nothing is connected here. Columns 0
 * and 1 hold the switch, the connection and its buttons, columns 2 to 5 the captioned fields and
 * the log. Each widget is stored in a public member for the code that wires and repaints the pane.
 * The pane is their Qt parent and deletes them.
 */
#include "ui/dialup_pane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/widgets.h"

namespace halvoren::ui {

TDialUpPane::TDialUpPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DialUpPane"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);

  UseRAS = NewCheck(this, "UseRAS", QStringLiteral("Use Dial-Up Service"));
  grid->addWidget(UseRAS, 0, 0, 1, 2);
  AccountNoCombo = new QComboBox(this);
  AccountNoCombo->setObjectName(QStringLiteral("AccountNoCombo"));
  // Starting entries; a repaint replaces them when the settings' phone-book entries differ.
  AccountNoCombo->addItems({QStringLiteral("Use manual settings"), QStringLiteral("Add Dial-Up Connection")});
  grid->addWidget(AccountNoCombo, 1, 0, 1, 2);
  RASEntry = NewLabel(this, "RASEntry", QStringLiteral("Use manual settings"));
  grid->addWidget(RASEntry, 2, 0, 1, 2);
  ConfigPhonBkButton = NewButton(this, "ConfigPhonBkButton", QStringLiteral("Configure"));
  grid->addWidget(ConfigPhonBkButton, 3, 0);
  DirectConnectButton = NewButton(this, "DirectConnectButton", QStringLiteral("Connect Now"));
  grid->addWidget(DirectConnectButton, 3, 1);
  DisconnectButton = NewButton(this, "DisconnectButton", QStringLiteral("Disconnect"));
  grid->addWidget(DisconnectButton, 4, 1);

  // Pointers to members let one loop fill both members of a pair. The order sets the place in the
  // grid, so moving an entry moves the field on screen.
  const struct {
    QLabel* TDialUpPane::*Label;
    QLineEdit* TDialUpPane::*Edit;
    const char* label;
    const char* name;
    const char* caption;
  } fields[] = {
      {&TDialUpPane::UserNameLabel, &TDialUpPane::UserName, "UserNameLabel", "UserName", "User Name:"},
      {&TDialUpPane::PassWordLabel, &TDialUpPane::PassWord, "PassWordLabel", "PassWord", "Password:"},
      {&TDialUpPane::PhoneNumberLabel, &TDialUpPane::PhoneNumber, "PhoneNumberLabel", "PhoneNumber", "Phone:"},
      {&TDialUpPane::CBNumberLabel, &TDialUpPane::CBNumber, "CBNumberLabel", "CBNumber", "Callback:"},
      {&TDialUpPane::DomainLabel, &TDialUpPane::Domain, "DomainLabel", "Domain", "Domain:"},
      {&TDialUpPane::DeviceNameLabel, &TDialUpPane::DeviceName, "DeviceNameLabel", "DeviceName", "Device:"},
  };
  int row = 0;
  for (const auto& field : fields) {
    this->*field.Label = NewLabel(this, field.label, QString::fromLatin1(field.caption));
    // Three pairs go down, the next three beside them: PhoneNumber, index 2, lands in row 2,
    // columns 2 and 3; CBNumber, index 3, in row 0, columns 4 and 5.
    grid->addWidget(this->*field.Label, row % 3, 2 + (row / 3) * 2);
    this->*field.Edit = NewEdit(this, field.name);
    grid->addWidget(this->*field.Edit, row % 3, 3 + (row / 3) * 2);
    ++row;
  }
  PassWord->setEchoMode(QLineEdit::Password);
  RedialAttemptsLabel = NewLabel(this, "RedialAttemptsLabel", QStringLiteral("Redial Attempts:"));
  grid->addWidget(RedialAttemptsLabel, 3, 2);
  RedialAttempts = NewEdit(this, "RedialAttempts", QStringLiteral("1"));
  grid->addWidget(RedialAttempts, 3, 3);
  RedialIntervalLabel = NewLabel(this, "RedialIntervalLabel", QStringLiteral("Redial Interval:"));
  grid->addWidget(RedialIntervalLabel, 3, 4);
  RedialInterval = NewEdit(this, "RedialInterval", QStringLiteral("60"));
  grid->addWidget(RedialInterval, 3, 5);
  Memo1 = new QPlainTextEdit(QStringLiteral("Idle"), this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  // Room for three lines in the current font plus 8 pixels; a longer log scrolls.
  Memo1->setMaximumHeight(Memo1->fontMetrics().lineSpacing() * 3 + 8);
  grid->addWidget(Memo1, 4, 2, 1, 4);
  grid->setColumnStretch(3, 1);
  grid->setColumnStretch(5, 1);
  // Row 5 holds no widget and takes the spare height, which keeps the rows above together.
  grid->setRowStretch(5, 1);
}

}  // namespace halvoren::ui
