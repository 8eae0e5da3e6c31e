/*
 * Lets the user connect or disconnect a network share through two modal dialogs. MapNetworkDrive
 * and DisconnectNetworkDrive wrap the share service in a callback, run the form and then refresh
 * the drive list. A form's accept() does the actual work: it calls the callback under the busy
 * cursor and passes on to QDialog::accept() after a success, otherwise showing the error and
 * staying open. The service callbacks process pending events, so other user interface code can run
 * while a connection is being made or ended.
 */
#include "ui/dialogs/network_drive_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvoren::ui {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
std::string Std(const QString& text) { return text.trimmed().toStdString(); }

QLineEdit* Field(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 28);
  return edit;
}

QLabel* ErrorLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: #a00000"));
  label->hide();
  return label;
}

// Hands the accept button back through `ok`, and the cancel button too if the caller asks for it.
// QDialog::accept is virtual, so connecting it here runs the override of the form.
QDialogButtonBox* Buttons(QDialog* dialog, const QString& okText, QPushButton*& ok, QPushButton** cancelOut = nullptr) {
  auto* box = new QDialogButtonBox(dialog);
  ok = box->addButton(okText, QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  if (cancelOut != nullptr) *cancelOut = cancel;
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

// The busy cursor for the length of a command, however it ends.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  // Override cursors form a stack, and a copy would pop one entry more than was pushed.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// A message from the result is appended in the default case, as in "Cannot connect to //nas/music:
// timed out"; when it is empty the sentence ends with a full stop.
std::string FailureText(const connections::ShareResult& result, const std::string& share) {
  switch (result.Outcome) {
    case connections::ShareOutcome::PasswordRefused:
      return "The server refused the user name or password for " + share + ".";
    case connections::ShareOutcome::NoAddress: return "Name the server and the share.";
    default:
      return "Cannot connect to " + share + (result.Message.empty() ? std::string(".") : ": " + result.Message);
  }
}

}  // namespace

// Slashes at either end are dropped and one left inside is refused: "//nas/" and "music/" give
// "//nas/music", while "nas/music" as the server gives an empty string, as does a field of slashes
// alone.
std::string ShareOfFields(const std::string& server, const std::string& share) {
  auto bare = [](std::string text) {
    while (!text.empty() && text.front() == '/') text.erase(0, 1);
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
  };
  const std::string s = bare(server);
  const std::string n = bare(share);
  if (s.empty() || n.empty() || s.find('/') != std::string::npos || n.find('/') != std::string::npos) return {};
  return "//" + s + "/" + n;
}

TMapNetworkDriveForm::TMapNetworkDriveForm(
    std::function<connections::ShareResult(const std::string&, const connections::ShareLogon&)> connect,
    QWidget* parent)
    : QDialog(parent), connect_(std::move(connect)) {
  setObjectName(QStringLiteral("MapNetworkDriveForm"));
  setWindowTitle(QStringLiteral("Map Network Drive"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(QStringLiteral("Connect a shared folder of another computer (//server/share)."), this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* form = new QFormLayout;
  server_ = Field(this, "ServerEdit");
  share_ = Field(this, "ShareEdit");
  user_ = Field(this, "UserNameEdit");
  password_ = Field(this, "PasswordEdit");
  password_->setEchoMode(QLineEdit::Password);
  domain_ = Field(this, "DomainEdit");
  form->addRow(QStringLiteral("&Server:"), server_);
  form->addRow(QStringLiteral("S&hare:"), share_);
  form->addRow(QStringLiteral("&User Name:"), user_);
  form->addRow(QStringLiteral("&Password:"), password_);
  form->addRow(QStringLiteral("&Domain:"), domain_);
  layout->addLayout(form);
  error_ = ErrorLabel(this, "MapError");
  layout->addWidget(error_);
  layout->addWidget(Buttons(this, QStringLiteral("&Connect"), ok_));
}

// Runs for the Connect button and for Enter. Returning without QDialog::accept() is what keeps the
// form open with the entries intact.
void TMapNetworkDriveForm::accept() {
  const std::string share = ShareOfFields(Std(server_->text()), Std(share_->text()));
  if (share.empty()) {
    error_->setText(QStringLiteral("Name the server and the share."));
    error_->show();
    (server_->text().trimmed().isEmpty() ? server_ : share_)->setFocus();
    return;
  }
  error_->hide();
  // The callback may process events while it connects, so a second click must not start another
  // attempt.
  ok_->setEnabled(false);
  connections::ShareResult result;
  {
    // The inner block restores the normal cursor before an error is shown.
    BusyCursor busy;
    // The password bypasses Std(), which would trim blanks that may belong to it.
    result = connect_(share, {Std(user_->text()), password_->text().toStdString(), Std(domain_->text())});
  }
  ok_->setEnabled(true);
  if (result.Outcome != connections::ShareOutcome::Connected) {
    error_->setText(Text(FailureText(result, share)));
    error_->show();
    // Selecting the refused password lets the next keystroke replace it.
    if (result.Outcome == connections::ShareOutcome::PasswordRefused) {
      password_->selectAll();
      password_->setFocus();
    }
    return;
  }
  // Set after a success only, so Connected() stays empty for a cancelled form.
  connected_ = share;
  QDialog::accept();
}

TDisconnectNetworkDriveForm::TDisconnectNetworkDriveForm(const std::vector<std::string>& shares,
                                                         std::function<connections::ShareResult(const std::string&)> disconnect,
                                                         QWidget* parent)
    : QDialog(parent), disconnect_(std::move(disconnect)) {
  setObjectName(QStringLiteral("DisconnectNetworkDriveForm"));
  setWindowTitle(QStringLiteral("Disconnect Network Drive"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(shares.empty() ? QStringLiteral("No network drives are connected.")
                                          : QStringLiteral("Select the network drive to disconnect:"),
                           this);
  intro->setObjectName(QStringLiteral("DisconnectIntro"));
  layout->addWidget(intro);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("SharesList"));
  for (const std::string& share : shares) list_->addItem(Text(share));
  // The first share is preselected, so accept() finds a current item without a click.
  if (!shares.empty()) list_->setCurrentRow(0);
  list_->setVisible(!shares.empty());
  layout->addWidget(list_);
  error_ = ErrorLabel(this, "DisconnectError");
  layout->addWidget(error_);
  QPushButton* cancel = nullptr;
  layout->addWidget(Buttons(this, QStringLiteral("&Disconnect"), ok_, &cancel));
  ok_->setVisible(!shares.empty());
  // With nothing to disconnect the one button left only closes the dialog.
  if (shares.empty()) cancel->setText(QStringLiteral("Close"));
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TDisconnectNetworkDriveForm::accept() {
  QListWidgetItem* item = list_->currentItem();
  // No current item means there is no share to act on, and the form stays as it is.
  if (item == nullptr) return;
  const std::string share = item->text().toStdString();
  connections::ShareResult result;
  {
    BusyCursor busy;
    result = disconnect_(share);
  }
  if (result.Outcome != connections::ShareOutcome::Connected) {
    error_->setText(Text("Cannot disconnect " + share + (result.Message.empty() ? "." : ": " + result.Message)));
    error_->show();
    return;
  }
  QDialog::accept();
}

void MapNetworkDrive(QWidget* owner, connections::ShareService& shares, const std::function<void()>& refreshDriveList) {
  TMapNetworkDriveForm form(
      [&shares](const std::string& share, const connections::ShareLogon& logon) {
        // Capturing `shares` by reference works because exec() returns before this function does.
        // The callback given to Connect lets the windows repaint during a long connection.
        return shares.Connect(share, logon, [] { QApplication::processEvents(); });
      },
      owner);
  (void)form.exec();
  // Declared after exec(), so the wait cursor covers the refresh and not the time the dialog is
  // open.
  BusyCursor busy;
  // Calling an empty std::function would throw, so a caller may pass none.
  if (refreshDriveList) refreshDriveList();
}

void DisconnectNetworkDrive(QWidget* owner, connections::ShareService& shares,
                            const std::function<void()>& refreshDriveList) {
  std::vector<std::string> connected;
  {
    BusyCursor busy;
    // The list is a snapshot taken before the dialog opens; shares connected later do not appear
    // in it.
    connected = shares.ConnectedShares();
  }
  TDisconnectNetworkDriveForm form(
      connected,
      [&shares](const std::string& share) { return shares.Disconnect(share, [] { QApplication::processEvents(); }); },
      owner);
  (void)form.exec();
  BusyCursor busy;
  if (refreshDriveList) refreshDriveList();
}

}  // namespace halvoren::ui
