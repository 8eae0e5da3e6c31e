// The "Dial-Up Service" pane: the connection to dial, its manual settings, the redial values
// and the dial-up log.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace halvoren::ui {

class TDialUpPane : public QWidget {
 public:
  explicit TDialUpPane(QWidget* parent);

  QCheckBox* UseRAS = nullptr;
  QComboBox* AccountNoCombo = nullptr;
  QLabel* RASEntry = nullptr;
  QPushButton* ConfigPhonBkButton = nullptr;
  QPushButton* DirectConnectButton = nullptr;
  QPushButton* DisconnectButton = nullptr;
  // The manual settings, each with its caption.
  QLabel* UserNameLabel = nullptr;
  QLineEdit* UserName = nullptr;
  QLabel* PassWordLabel = nullptr;
  QLineEdit* PassWord = nullptr;
  QLabel* PhoneNumberLabel = nullptr;
  QLineEdit* PhoneNumber = nullptr;
  QLabel* CBNumberLabel = nullptr;
  QLineEdit* CBNumber = nullptr;
  QLabel* DomainLabel = nullptr;
  QLineEdit* Domain = nullptr;
  QLabel* DeviceNameLabel = nullptr;
  QLineEdit* DeviceName = nullptr;
  QLabel* RedialAttemptsLabel = nullptr;
  QLineEdit* RedialAttempts = nullptr;
  QLabel* RedialIntervalLabel = nullptr;
  QLineEdit* RedialInterval = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
};

}  // namespace halvoren::ui
