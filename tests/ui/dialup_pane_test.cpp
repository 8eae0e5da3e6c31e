// The "Dial-Up Service" pane of the main window on the offscreen platform, its commands driven
// by clicks and keys into the controls, over a scripted dial-up service.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "connections/dial_up.h"
#include "engine/context.h"
#include "platform/posix_file_system.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "support/temp_tree.h"
#include "ui/main_sync_form.h"
#include "ui/qt_host.h"

using namespace halvoren;
using connections::LinkState;
using connections::StatusEvent;

namespace {

// Connects every dial at the next pump, and says so as the service's events would.
class ScriptedDialUp final : public connections::DialUpService {
 public:
  // These names show up in the account list between its two fixed entries, in this order.
  std::vector<std::string> Profiles() override { return {"Mobile", "Office VPN"}; }
  // Accepts the request but reports nothing yet. The two events wait until the next pump, which
  // lets a test look at the window while the dial is still under way. A new dial replaces events
  // not yet delivered.
  bool DialConnection(const connections::DialRequest& request) override {
    Requests.push_back(request);
    pending_ = {{LinkState::Dialling, "Dialling " + request.PhoneNumber + "..."},
                {LinkState::Connected, "Connected to " + request.PhoneNumber}};
    return true;
  }
  // Changes the state at once and sends no event, so whoever hangs up has to update the display
  // without one.
  void HangUpConnection() override {
    ++HangUps;
    state_ = LinkState::Disconnected;
  }
  LinkState State() override { return state_; }
  void Pump() override {
    while (!pending_.empty()) {
      // Copied and taken off the queue before the handler is called, so a handler that dials or
      // pumps again finds the queue in order. The state is set first as well, so it already agrees
      // with the event.
      const StatusEvent event = pending_.front();
      pending_.pop_front();
      state_ = event.State;
      if (OnStatus) OnStatus(event);
    }
  }
  // Delivers what is pending instead of letting time pass, so code that waits for the dial does
  // not slow the tests.
  void Wait(int) override { Pump(); }
  std::string LastFailure() const override { return ""; }
  // A profile other than "Mobile" gets an empty identity, so the editor test has to choose that
  // one.
  std::string ProfileUuid(const std::string& name) override { return name == "Mobile" ? "1234-uuid" : ""; }

  std::vector<connections::DialRequest> Requests;
  int HangUps = 0;

 private:
  LinkState state_ = LinkState::Disconnected;
  std::deque<StatusEvent> pending_;
};

// Notes each attempt to connect a share and answers that it failed. The list lets a test show that
// no attempt was made.
class NoShares final : public connections::ShareService {
 public:
  connections::ShareResult Connect(const std::string& share, const connections::ShareLogon&,
                                   const std::function<void()>&) override {
    Connected.push_back(share);
    return {connections::ShareOutcome::Failed, "no"};
  }
  std::vector<std::string> ConnectedShares() override { return {}; }
  connections::ShareResult Disconnect(const std::string&, const std::function<void()>&) override { return {}; }
  std::vector<std::string> Connected;
};

// A whole main window with its surroundings. The member order matters: the context refers to the
// file system and host, and dialUp to the context, settings and both services, so each must be
// declared after what it uses. The form comes last and is therefore destroyed first.
struct Window {
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem fs;
  ui::TQtHost host;
  engine::SyncContext context{fs, host, tree.Root()};
  settings::SettingsState settings;
  ScriptedDialUp service;
  NoShares shares;
  connections::DialUp dialUp{context, settings, service, shares};
  std::unique_ptr<ui::TMainSyncForm> form;

  Window() {
    form = std::make_unique<ui::TMainSyncForm>(context, settings, fs, settings::DefaultConfigFilePath(tree.Root()));
    // Host and form need each other. The host is built first because the context takes it, and
    // learns of the form only once that exists.
    host.SetForm(form.get());
    form->SetDialUp(&dialUp, &service);
    form->show();
    form->activateWindow();
    // Typed keys go to the focused control, and focus needs an active window. Stopping here gives
    // one clear message in place of many odd failures later.
    if (!QTest::qWaitForWindowActive(form.get())) qFatal("the window did not become active");
    if (!form->MenuItem("ExpandOptions1")->isChecked()) form->ShowOptionsButtonClick(true);
    // The "Dial-Up Service" pane, as its View menu item shows it.
    form->MenuItem("DialUpService1")->trigger();
  }
  // Runs before any member is destroyed, so the form lets go of the dial-up objects and the host
  // lets go of the form while all of them still exist.
  ~Window() {
    form->SetDialUp(nullptr, nullptr);
    host.SetForm(nullptr);
  }
  // A missing control ends the whole program with its name, so callers can use the result without
  // a null check.
  template <typename T>
  T* Get(const char* name) {
    T* control = form->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  void SwitchOn() {
    // The click goes near the top left corner, onto the box itself, because the middle of a wide
    // check box may lie beyond its label, where a click does nothing.
    QTest::mouseClick(Get<QCheckBox>("UseRAS"), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(settings.UseRAS);
  }
  // The field gets focus from a real click and its old text is not selected, so the keys add to
  // what is there. A disabled field would take neither.
  void TypeInto(const char* field, const QString& text) {
    auto* edit = Get<QLineEdit>(field);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QTest::keyClicks(edit, text);
  }
};

}  // namespace

class DialUpPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void TheSwitchOpensTheControlsAndListsTheProfiles() {
    Window w;
    QVERIFY(!w.Get<QPushButton>("DirectConnectButton")->isEnabled());
    w.SwitchOn();
    // Connect is open although no phone number has been typed; an empty number does not count as
    // one that is too short.
    QVERIFY(w.Get<QPushButton>("DirectConnectButton")->isEnabled());
    QVERIFY(w.Get<QLineEdit>("PhoneNumber")->isEnabled());
    QVERIFY(!w.Get<QPushButton>("ConfigPhonBkButton")->isEnabled());
    QVERIFY(!w.Get<QPushButton>("DisconnectButton")->isEnabled());
    auto* combo = w.Get<QComboBox>("AccountNoCombo");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    // The extra parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(items, (QStringList{"Use manual settings", "Mobile", "Office VPN", "Add Dial-Up Connection"}));
  }

  void ChoosingAProfileClosesTheManualSettingsAndOpensConfigure() {
    Window w;
    w.SwitchOn();
    auto* combo = w.Get<QComboBox>("AccountNoCombo");
    QTest::mouseClick(combo, Qt::LeftButton);
    // The first click opens the list, and the keys must go to whatever then holds the focus, which
    // need not be the combo box itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Tries again for a while, so the choice may reach the settings through later events.
    QTRY_COMPARE(w.settings.DialUpEntryName, std::string("Mobile"));
    QCOMPARE(w.Get<QLabel>("RASEntry")->text(), QStringLiteral("Mobile"));
    QVERIFY(!w.Get<QLineEdit>("PhoneNumber")->isEnabled());
    QVERIFY(w.Get<QPushButton>("ConfigPhonBkButton")->isEnabled());
  }

  void ASixCharacterPhoneNumberKeepsConnectNowDisabled() {
    Window w;
    w.SwitchOn();
    auto* connect = w.Get<QPushButton>("DirectConnectButton");
    // "555123" has six characters and keeps the button closed, the "4" makes seven and opens it,
    // and Backspace goes back to six and closes it. At the end a user name opens it although the
    // number is still six long.
    w.TypeInto("PhoneNumber", QStringLiteral("555123"));
    QVERIFY(!connect->isEnabled());
    QTest::keyClicks(w.Get<QLineEdit>("PhoneNumber"), QStringLiteral("4"));
    QVERIFY(connect->isEnabled());
    QTest::keyClick(w.Get<QLineEdit>("PhoneNumber"), Qt::Key_Backspace);
    QVERIFY(!connect->isEnabled());
    // A user name typed opens it again.
    w.TypeInto("UserName", QStringLiteral("a"));
    QVERIFY(connect->isEnabled());
  }

  void ConnectNowDialsLogsAndNeverConnectsTheShare() {
    Window w;
    w.SwitchOn();
    w.TypeInto("PhoneNumber", QStringLiteral("5551234"));
    // A share is named on purpose: without one, the empty list checked at the end would prove
    // nothing.
    w.TypeInto("DeviceName", QStringLiteral("//srv/data"));
    QTest::mouseClick(w.Get<QPushButton>("DirectConnectButton"), Qt::LeftButton);
    // The click has dialled once, but the scripted events are still pending, so the checks that
    // follow see the window in the middle of a dial.
    QCOMPARE(w.service.Requests.size(), std::size_t{1});
    QCOMPARE(w.service.Requests[0].PhoneNumber, std::string("5551234"));
    // The dial holds the controls closed; Disconnect is there to end it.
    QVERIFY(!w.Get<QPushButton>("DirectConnectButton")->isEnabled());
    QVERIFY(!w.Get<QLineEdit>("PhoneNumber")->isEnabled());
    QVERIFY(w.Get<QPushButton>("DisconnectButton")->isEnabled());
    // The watch is called by hand, so the test does not depend on real time. By the end of these
    // calls both scripted events have arrived.
    for (int tick = 0; tick < 4; ++tick) w.dialUp.ConnectionWatch();
    QVERIFY(w.Get<QPlainTextEdit>("Memo1")->toPlainText().endsWith(QStringLiteral("Connected to 5551234")));
    QCOMPARE(w.Get<QLabel>("StatusPanel")->text(), QStringLiteral("Connected to 5551234"));
    QVERIFY(w.shares.Connected.empty());
  }

  void ConfigureWithoutAConnectionEditorSaysSo() {
    Window w;
    w.SwitchOn();
    const QByteArray path = qgetenv("PATH");
    // The temporary folder holds no connection editor, so the search fails even on a machine that
    // has one installed.
    qputenv("PATH", w.tree.Root().c_str());
    auto* combo = w.Get<QComboBox>("AccountNoCombo");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTRY_COMPARE(w.settings.DialUpEntryName, std::string("Mobile"));
    QString said;
    // Queued before the click because the message box blocks inside it. The text is copied first,
    // then the box is closed so that the click can return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      said = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(w.Get<QPushButton>("ConfigPhonBkButton"), Qt::LeftButton);
    // Put back before the checks below, since a failed check leaves the test at once and would
    // pass the changed path on to later tests.
    qputenv("PATH", path);
    QVERIFY2(said.startsWith(QStringLiteral("No connection editor is installed.")), qPrintable(said));
    QVERIFY(w.Get<QPlainTextEdit>("Memo1")->toPlainText().endsWith(QStringLiteral("No connection editor is installed")));
  }

  // The editor is started for the chosen profile by its lasting identity, and with --create for
  // "Add Dial-Up Connection"; its arguments reach it as they are.
  void ConfigureOpensTheConnectionEditorForTheChosenProfile() {
    Window w;
    w.SwitchOn();
    const std::string said = w.tree.Path("editor-arguments");
    w.tree.AddFile("bin/nm-connection-editor", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + said + ".part'\nmv '" + said +
                                                   ".part' '" + said + "'\n");
    // A script without the right to execute could not be started as a program.
    std::filesystem::permissions(w.tree.Path("bin/nm-connection-editor"), std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(w.tree.Path("bin")) + ":" + path);
    // Gives an empty string while the file does not exist, which lets the comparisons below keep
    // trying until the editor has run.
    const auto arguments = [&] {
      std::ifstream in(said);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto* combo = w.Get<QComboBox>("AccountNoCombo");
    auto* configure = w.Get<QPushButton>("ConfigPhonBkButton");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTRY_COMPARE(w.settings.DialUpEntryName, std::string("Mobile"));
    QTest::mouseClick(configure, Qt::LeftButton);
    // "Mobile" is passed by the identity from ProfileUuid, not by its name, as an argument of its
    // own after --edit.
    QTRY_COMPARE(arguments(), std::string("--edit\n1234-uuid\n"));
    // The first run's output has to go, so that what is read after the second click can only come
    // from the second run.
    std::filesystem::remove(said);
    combo->setFocus();
    // End jumps to the last entry, which is "Add Dial-Up Connection" however many profiles stand
    // before it.
    QTest::keyClick(combo, Qt::Key_End);
    QTRY_COMPARE(w.settings.DialUpEntryName, std::string("Add Dial-Up Connection"));
    QVERIFY(configure->isEnabled());
    QTest::mouseClick(configure, Qt::LeftButton);
    QTRY_COMPARE(arguments(), std::string("--create\n"));
    qputenv("PATH", path);
    // The log has no line about the editor, so neither start was reported as a failure.
    QVERIFY(!w.Get<QPlainTextEdit>("Memo1")->toPlainText().contains(QStringLiteral("editor")));
  }
};

// Starts the tests with a QApplication, which must exist before the first Window is built.
QTEST_MAIN(DialUpPaneTest)
#include "dialup_pane_test.moc"
