// The "Dial-Up Service" pane: the connection to dial, its manual settings, the redial values
// and the dial-up log.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildDialUpPane(QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(QStringLiteral("DialUpPane"));
  auto* grid = new QGridLayout(pane);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);

  grid->addWidget(NewCheck(pane, "UseRAS", QStringLiteral("Use Dial-Up Service")), 0, 0, 1, 2);
  auto* account = new QComboBox(pane);
  account->setObjectName(QStringLiteral("AccountNoCombo"));
  account->addItems({QStringLiteral("Use manual settings"), QStringLiteral("Add Dial-Up Connection")});
  grid->addWidget(account, 1, 0, 1, 2);
  grid->addWidget(NewLabel(pane, "RASEntry", QStringLiteral("Use manual settings")), 2, 0, 1, 2);
  grid->addWidget(NewButton(pane, "ConfigPhonBkButton", QStringLiteral("Configure")), 3, 0);
  grid->addWidget(NewButton(pane, "DirectConnectButton", QStringLiteral("Connect Now")), 3, 1);
  grid->addWidget(NewButton(pane, "DisconnectButton", QStringLiteral("Disconnect")), 4, 1);

  const struct {
    const char* label;
    const char* name;
    const char* caption;
  } fields[] = {
      {"UserNameLabel", "UserName", "User Name:"},  {"PassWordLabel", "PassWord", "Password:"},
      {"PhoneNumberLabel", "PhoneNumber", "Phone:"}, {"CBNumberLabel", "CBNumber", "Callback:"},
      {"DomainLabel", "Domain", "Domain:"},          {"DeviceNameLabel", "DeviceName", "Device:"},
  };
  int row = 0;
  for (const auto& field : fields) {
    grid->addWidget(NewLabel(pane, field.label, QString::fromLatin1(field.caption)), row % 3, 2 + (row / 3) * 2);
    auto* edit = NewEdit(pane, field.name);
    if (QLatin1String(field.name) == QLatin1String("PassWord")) edit->setEchoMode(QLineEdit::Password);
    grid->addWidget(edit, row % 3, 3 + (row / 3) * 2);
    ++row;
  }
  grid->addWidget(NewLabel(pane, "RedialAttemptsLabel", QStringLiteral("Redial Attempts:")), 3, 2);
  grid->addWidget(NewEdit(pane, "RedialAttempts", QStringLiteral("1")), 3, 3);
  grid->addWidget(NewLabel(pane, "RedialIntervalLabel", QStringLiteral("Redial Interval:")), 3, 4);
  grid->addWidget(NewEdit(pane, "RedialInterval", QStringLiteral("60")), 3, 5);
  auto* memo = new QPlainTextEdit(QStringLiteral("Idle"), pane);
  memo->setObjectName(QStringLiteral("Memo1"));
  memo->setReadOnly(true);
  memo->setMaximumHeight(memo->fontMetrics().lineSpacing() * 3 + 8);
  grid->addWidget(memo, 4, 2, 1, 4);
  grid->setColumnStretch(3, 1);
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(5, 1);
  return pane;
}

}  // namespace halvoren::ui
