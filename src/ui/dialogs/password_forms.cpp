/*
 * Asks for passwords in two modal dialogs, one taking an old and a new password and one checking
 * what is typed. The first returns what was entered without judging it, while the second hands the
 * text to a callback and closes as accepted once the callback takes it. The fields are emptied on
 * every show, so they must be read after exec() and before the form is shown again.
 */
#include "ui/dialogs/password_forms.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_parts.h"

namespace halvoren::ui {
namespace {

QLineEdit* MakePasswordField(const char* objectName, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(objectName));
  field->setEchoMode(QLineEdit::Password);
  field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 26);
  return field;
}

}  // namespace

TPassWordCheckForm::TPassWordCheckForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PassWordCheckForm"));
  setWindowTitle(QStringLiteral("Password Change"));
  setModal(true);

  old_ = MakePasswordField("OldPassword", this);
  new_ = MakePasswordField("NewPassword", this);
  auto* fields = new QFormLayout;
  fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  fields->setHorizontalSpacing(10);
  fields->setVerticalSpacing(8);
  fields->addRow(QStringLiteral("Old Password:"), old_);
  fields->addRow(QStringLiteral("New Password:"), new_);

  auto* ok = MakeButton(QStringLiteral("&Ok"), "OKBtn", this);
  auto* cancel = MakeButton(QStringLiteral("&Cancel"), "CancelBtn", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(kOk); });
  connect(cancel, &QPushButton::clicked, this, &TPassWordCheckForm::reject);

  auto* layout = new QVBoxLayout(this);
  ApplyDialogSpacing(layout);
  layout->addLayout(fields);
  layout->addSpacing(4);
  layout->addLayout(MakeButtonRow({ok, cancel}));
  // The layout holds the dialog at its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::string TPassWordCheckForm::OldPassword() const { return FromQt(old_->text()); }
std::string TPassWordCheckForm::NewPassword() const { return FromQt(new_->text()); }

// QDialog's own reject() would answer 0, which is neither kOk nor kCancel.
void TPassWordCheckForm::reject() { done(kCancel); }

void TPassWordCheckForm::showEvent(QShowEvent* event) {
  old_->clear();
  new_->clear();
  old_->setFocus();
  QDialog::showEvent(event);
}

std::optional<automation::PasswordChange> AskPasswordChange(QWidget* parent) {
  TPassWordCheckForm form(parent);
  // The form is a local that outlives exec(), so its fields can still be read. Fields left blank
  // come back as empty strings, not as nullopt.
  if (form.exec() != TPassWordCheckForm::kOk) return std::nullopt;
  return automation::PasswordChange{form.OldPassword(), form.NewPassword()};
}

TPasswordDlg::TPasswordDlg(std::function<bool(const std::string&)> accepts, QWidget* parent)
    : QDialog(parent), accepts_(std::move(accepts)) {
  setObjectName(QStringLiteral("PasswordDlg"));
  setWindowTitle(QStringLiteral("Password Dialog"));
  setModal(true);

  auto* label = new QLabel(QStringLiteral("Enter password:"), this);
  label->setObjectName(QStringLiteral("Label1"));
  password_ = MakePasswordField("Password", this);
  label->setBuddy(password_);

  auto* ok = MakeButton(QStringLiteral("OK"), "OKBtn", this);
  auto* cancel = MakeButton(QStringLiteral("Cancel"), "CancelBtn", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TPasswordDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &TPasswordDlg::reject);

  auto* layout = new QVBoxLayout(this);
  ApplyDialogSpacing(layout);
  layout->addWidget(label);
  layout->addWidget(password_);
  layout->addSpacing(4);
  layout->addLayout(MakeButtonRow({ok, cancel}));
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TPasswordDlg::accept() {
  const std::string typed = FromQt(password_->text());
  // The copy in `typed` is taken first, since the field is emptied whether or not the password is
  // accepted.
  password_->clear();
  // An empty accepts_ refuses everything, and a refusal leaves the dialog open for another try.
  if (accepts_ && accepts_(typed)) {
    QDialog::accept();
    return;
  }
  password_->setFocus();
}

void TPasswordDlg::showEvent(QShowEvent* event) {
  password_->clear();
  password_->setFocus();
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    // The size must be settled before centring: a frame of 300 by 120 on an available area of 1920
    // by 1040 that starts at (0, 0) lands at about (810, 460).
    adjustSize();
    QRect place = frameGeometry();
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
  }
  QDialog::showEvent(event);
}

bool AskAdminAccess(QWidget* parent, const std::string& adminPassword, const std::string& masterPassword) {
  // With no administrative password set, the master password is not consulted either.
  if (adminPassword.empty()) return true;
  TPasswordDlg prompt(
      [&](const std::string& typed) { return automation::AdminPasswordAccepted(adminPassword, masterPassword, typed); },
      parent);
  return prompt.exec() == QDialog::Accepted;
}

}  // namespace halvoren::ui
