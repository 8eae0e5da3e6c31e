/*
 * Connects the pane's widgets to the dial-up controller and paints its results back. A user action
 * calls the controller; when the controller runs OnChanged, Repaint copies the settings and the
 * log into the widgets and ends by applying the form's control states. The connection list, the
 * device field and the switch are written with their signals blocked, so painting is not taken for
 * input. Form, pane, controller and service are held by reference and not owned.
 */
#include "ui/dialup_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTextCursor>

#include "connections/dial_up.h"
#include "settings/control_states.h"
#include "settings/settings_state.h"
#include "ui/dialup_pane.h"
#include "ui/main_sync_form.h"

namespace halvoren::ui {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kEditorProgram = "nm-connection-editor";

}  // namespace

// findExecutable searches PATH and gives an empty string when the program is not found;
// ConfigPhonBkButtonClick tests for that.
std::string ConnectionEditorPath() {
  return QStandardPaths::findExecutable(QString::fromLatin1(kEditorProgram)).toStdString();
}

// The form is the QObject parent and deletes this object with itself. The connections name this
// object as context, so they end when it goes.
TDialUpCommands::TDialUpCommands(TMainSyncForm& form, TDialUpPane& pane, connections::DialUp& dialUp,
                                 connections::DialUpService& service)
    : QObject(&form), form_(form), pane_(pane), dialUp_(dialUp), service_(service) {
  // Either side may go first at the end: the controller lives in the program, this in the window.
  dialUp_.OnChanged = [self = QPointer<TDialUpCommands>(this)] {
    if (self) self->Repaint();
  };
  settings::SettingsState& settings = form_.Settings();

  // The option binding has taken the new value into the settings before these run.
  connect(pane_.UseRAS, &QCheckBox::toggled, this, [this, &settings] {
    dialUp_.EnableDialUpControls(settings.UseRAS);
    if (settings.UseRAS) dialUp_.RefreshProfiles();
  });
  // activated comes from a choice by the user, not from setCurrentIndex or a refill.
  connect(pane_.AccountNoCombo, &QComboBox::activated, this,
          [this](int index) { dialUp_.AccountNoComboChanged(pane_.AccountNoCombo->itemText(index).toStdString()); });
  connect(pane_.ConfigPhonBkButton, &QPushButton::clicked, this, &TDialUpCommands::ConfigPhonBkButtonClick);
  connect(pane_.DirectConnectButton, &QPushButton::clicked, this, [this] { dialUp_.DirectConnectButtonClick(); });
  connect(pane_.DisconnectButton, &QPushButton::clicked, this, [this] { dialUp_.DisconnectButtonClick(); });
  // textEdited, unlike textChanged, stays silent on setText, so a value written by code does not
  // run the phone-number rule.
  connect(pane_.PhoneNumber, &QLineEdit::textEdited, this, [this] { dialUp_.PhoneNumberChanged(); });
  connect(pane_.UserName, &QLineEdit::textEdited, this, [this] { dialUp_.UserNameChanged(); });
  if (settings.UseRAS) dialUp_.RefreshProfiles();
  Repaint();
}

TDialUpCommands::~TDialUpCommands() = default;

void TDialUpCommands::Repaint() {
  const settings::SettingsState& settings = form_.Settings();
  {
    const QSignalBlocker blocker(pane_.AccountNoCombo);
    QStringList entries;
    for (const std::string& entry : settings.PhoneBookEntries) entries << Text(entry);
    QStringList shown;
    for (int i = 0; i < pane_.AccountNoCombo->count(); ++i) shown << pane_.AccountNoCombo->itemText(i);
    if (shown != entries) {
      pane_.AccountNoCombo->clear();
      pane_.AccountNoCombo->addItems(entries);
    }
    const int at = pane_.AccountNoCombo->findText(Text(settings.DialUpEntryName));
    // A name that is not in the list gives -1 and falls back to entry 0; with entries A, B, C the
    // name C selects 2.
    pane_.AccountNoCombo->setCurrentIndex(at >= 0 ? at : 0);
  }
  pane_.RASEntry->setText(Text(settings.DialUpEntryName));
  {
    const QSignalBlocker blocker(pane_.DeviceName);
    // setText moves the cursor to the end even for the same text, so an equal value is not
    // written.
    if (pane_.DeviceName->text() != Text(settings.DeviceName)) pane_.DeviceName->setText(Text(settings.DeviceName));
  }
  {
    const QSignalBlocker blocker(pane_.UseRAS);
    // Unblocked, a changed check would emit toggled and refresh the profiles from inside this
    // repaint.
    pane_.UseRAS->setChecked(settings.UseRAS);
  }
  QString memo;
  for (const std::string& line : dialUp_.State.Memo1) {
    if (!memo.isEmpty()) memo += QLatin1Char('\n');
    memo += Text(line);
  }
  // setPlainText resets the cursor and the scroll position; a log the user has scrolled back stays
  // put until its text changes.
  if (pane_.Memo1->toPlainText() != memo) {
    pane_.Memo1->setPlainText(memo);
    pane_.Memo1->moveCursor(QTextCursor::End);
    pane_.Memo1->ensureCursorVisible();
  }
  form_.ApplyControlStates();
}

void TDialUpCommands::ApplyButtons() {
  // "Connect Now" can just be switched off here; when allowed, it keeps what the enabling rule
  // set. "Disconnect" is set both ways.
  if (!dialUp_.State.ConnectNowAllowed) pane_.DirectConnectButton->setEnabled(false);
  pane_.DisconnectButton->setEnabled(dialUp_.State.DisconnectEnabled && form_.Settings().UseRAS);
}

void TDialUpCommands::ConfigPhonBkButtonClick() {
  const std::string entry = pane_.AccountNoCombo->currentText().toStdString();
  if (entry.empty()) return;
  const std::string editor = ConnectionEditorPath();
  if (editor.empty()) {
    const QString text = QStringLiteral(
        "No connection editor is installed. Install nm-connection-editor (package network-manager-gnome) to "
        "create and change dial-up connections.");
    dialUp_.Log("No connection editor is installed");
    QMessageBox::information(&form_, QStringLiteral("Configure"), text);
    return;
  }
  QStringList arguments;
  if (entry == connections::kAddDialUpConnection) {
    arguments << QStringLiteral("--create");
  } else {
    // The editor is given the profile's UUID, not its name; a name without one is logged and no
    // editor starts.
    const std::string uuid = service_.ProfileUuid(form_.Settings().DialUpEntryName);
    if (uuid.empty()) {
      dialUp_.Log("No connection profile named " + form_.Settings().DialUpEntryName);
      return;
    }
    arguments << QStringLiteral("--edit") << Text(uuid);
  }
  // Started as a program of its own, with its arguments as they are; no shell sees them.
  if (!QProcess::startDetached(Text(editor), arguments)) dialUp_.Log("The connection editor could not be started");
  // A profile made or renamed there appears in the list the next time it is filled.
  dialUp_.RefreshProfiles();
}

}  // namespace halvoren::ui
