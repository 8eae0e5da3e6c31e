// The two password dialogs: "Password Change" (old and new password, for the archive password
// and for the administrative password) and the "Password Dialog" prompt that guards a hidden,
// running program.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "automation/admin_password.h"

class QLineEdit;

namespace halvoren::ui {

// "Password Change". Controls by objectName: "OldPassword", "NewPassword" (both masked),
// "OKBtn" ("&Ok", the default), "CancelBtn" ("&Cancel"). exec() answers kOk or kCancel;
// both fields are emptied each time the dialog is shown.
class TPassWordCheckForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;

  explicit TPassWordCheckForm(QWidget* parent = nullptr);

  [[nodiscard]] std::string OldPassword() const;
  [[nodiscard]] std::string NewPassword() const;

 public slots:
  // Escape and the frame's close answer kCancel too.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* old_;
  QLineEdit* new_;
};

// Shows "Password Change" modally: the two fields for "&Ok", none for "&Cancel". Fits the `ask`
// of automation::SetAdministrativePassword; the archive password's change uses it the same way.
[[nodiscard]] std::optional<automation::PasswordChange> AskPasswordChange(QWidget* parent);

// "Password Dialog", centred on the screen. Controls by objectName: "Label1" ("Enter password:"),
// "Password" (masked), "OKBtn" ("OK", the default), "CancelBtn" ("Cancel"). "OK" closes
// (Accepted) only when `accepts` takes the typed text; otherwise the prompt stays open. The
// field is emptied after every "OK".
class TPasswordDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TPasswordDlg(std::function<bool(const std::string&)> accepts, QWidget* parent = nullptr);

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::function<bool(const std::string&)> accepts_;
  QLineEdit* password_;
};

// The administrative password prompt before "Show" and "Exit" of the tray: true without a
// question while `adminPassword` is empty; otherwise true when the prompt ends with an accepted
// password (see automation::AdminPasswordAccepted), false for "Cancel".
[[nodiscard]] bool AskAdminAccess(QWidget* parent, const std::string& adminPassword,
                                  const std::string& masterPassword);

}  // namespace halvoren::ui
