// "Map Network Drive" and "Disconnect Network Drive" over a recording share service.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/dialogs/network_drive_dialogs.h"

using namespace halvoren;
using namespace halvoren::ui;
using connections::ShareOutcome;

namespace {

// Runs the two network drive dialogs against a fake share service that mounts nothing, notes each
// call and gives scripted answers. Each test sets up the answers, queues its clicks and typing
// with WhenModal, then makes the blocking call. Whatever a test wants to know about the dialog is
// copied into locals while the dialog is still open. Afterwards the test compares those locals,
// the recorded calls and the count of drive refreshes.
template <typename T>
T* Child(const QWidget& dialog, const char* name) {
  return dialog.findChild<T*>(QString::fromLatin1(name));
}

// Replaces the field's text, since the keys overwrite the selection.
void Type(const QWidget& dialog, const char* field, const QString& text) {
  auto* edit = Child<QLineEdit>(dialog, field);
  QVERIFY2(edit != nullptr, field);
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The null check reports the missing button by name; it ends this helper, not the calling test.
void Click(const QWidget& dialog, const char* button) {
  auto* target = Child<QPushButton>(dialog, button);
  QVERIFY2(target != nullptr, button);
  QTest::mouseClick(target, Qt::LeftButton);
}

// Stands in for the real share service. The dialogs receive it by the ShareService interface, and
// the tests read its public lists afterwards.
class RecordingShares final : public connections::ShareService {
 public:
  connections::ShareResult Connect(const std::string& share, const connections::ShareLogon& logon,
                                   const std::function<void()>&) override {
    // Noted before the answer is worked out, so refused attempts count as well. The two lists grow
    // together: the logon at an index belongs to the share at that index.
    Connected.push_back(share);
    Logons.push_back(logon);
    // Answers are used up from the front, one for each call. With none left every connect
    // succeeds, so a test that sets nothing gets the plain case.
    if (Answers.empty()) return {ShareOutcome::Connected, ""};
    const ShareOutcome answer = Answers.front();
    Answers.erase(Answers.begin());
    return {answer, "the server said no"};
  }
  std::vector<std::string> ConnectedShares() override { return Shares; }
  connections::ShareResult Disconnect(const std::string& share, const std::function<void()>&) override {
    // The list of connected shares is left as it was, so a disconnected share would still be
    // listed if asked for again.
    Disconnected.push_back(share);
    return {DisconnectAnswer, DisconnectAnswer == ShareOutcome::Connected ? "" : "busy"};
  }

  std::vector<ShareOutcome> Answers;
  std::vector<std::string> Connected;
  std::vector<connections::ShareLogon> Logons;
  std::vector<std::string> Shares;
  std::vector<std::string> Disconnected;
  ShareOutcome DisconnectAnswer = ShareOutcome::Connected;
};

// Runs `act` on the dialog once it is shown modally.
void WhenModal(const std::function<void(QWidget*)>& act) {
  // Queued now and run by the dialog's event loop, so this has to come before the call that opens
  // the dialog.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal != nullptr);
    act(modal);
  });
}

}  // namespace

class NetworkDriveDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void SharesAreNamedByTheirServerAndShare_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("named");
    QTest::newRow("plain") << "srv" << "data" << "//srv/data";
    // Slashes around either part are dropped before the two are joined: "//srv/" and "/data/" give
    // "//srv/data". A slash inside the share, as in the last row, gives no name at all.
    QTest::newRow("slashes typed") << "//srv/" << "/data/" << "//srv/data";
    QTest::newRow("port") << "srv:4455" << "data" << "//srv:4455/data";
    QTest::newRow("no server") << "" << "data" << "";
    QTest::newRow("no share") << "srv" << " " << "";
    QTest::newRow("a path for a share") << "srv" << "data/sub" << "";
  }
  void SharesAreNamedByTheirServerAndShare() {
    QFETCH(QString, server);
    QFETCH(QString, share);
    QFETCH(QString, named);
    // The blanks are cut here, before the call, so the " " of the "no share" row reaches the
    // function as an empty share.
    QCOMPARE(QString::fromStdString(ShareOfFields(server.trimmed().toStdString(), share.trimmed().toStdString())),
             named);
  }

  void MapMountsTheTypedShareWithItsLogonAndRefreshesTheDrives() {
    RecordingShares shares;
    int refreshes = 0;
    WhenModal([](QWidget* dialog) {
      Type(*dialog, "ServerEdit", QStringLiteral("srv"));
      Type(*dialog, "ShareEdit", QStringLiteral("data"));
      Type(*dialog, "UserNameEdit", QStringLiteral("ann"));
      Type(*dialog, "PasswordEdit", QStringLiteral("s3cret"));
      Type(*dialog, "DomainEdit", QStringLiteral("CORP"));
      QCOMPARE(Child<QLineEdit>(*dialog, "PasswordEdit")->echoMode(), QLineEdit::Password);
      Click(*dialog, "OkButton");
    });
    MapNetworkDrive(nullptr, shares, [&] { ++refreshes; });
    QCOMPARE(shares.Connected, std::vector<std::string>{"//srv/data"});
    // Indexing is in order here: the comparison above has already ended the test unless exactly
    // one connect was recorded.
    QCOMPARE(shares.Logons[0].UserName, std::string("ann"));
    QCOMPARE(shares.Logons[0].Password, std::string("s3cret"));
    QCOMPARE(shares.Logons[0].Domain, std::string("CORP"));
    QCOMPARE(refreshes, 1);
  }

  void ARefusedPasswordKeepsTheDialogOpenSayingSo() {
    RecordingShares shares;
    // One refusal only. A second press of Ok would find the list empty and connect, so the test
    // presses it just once.
    shares.Answers = {ShareOutcome::PasswordRefused};
    int refreshes = 0;
    QString said;
    bool stillOpen = false;
    WhenModal([&](QWidget* dialog) {
      Type(*dialog, "ServerEdit", QStringLiteral("srv"));
      Type(*dialog, "ShareEdit", QStringLiteral("data"));
      Type(*dialog, "PasswordEdit", QStringLiteral("wrong"));
      Click(*dialog, "OkButton");
      // Read before Cancel is clicked, because afterwards the dialog is closed and may no longer
      // exist when the call returns.
      stillOpen = dialog->isVisible();
      said = Child<QLabel>(*dialog, "MapError")->text();
      Click(*dialog, "CancelButton");
    });
    MapNetworkDrive(nullptr, shares, [&] { ++refreshes; });
    QVERIFY(stillOpen);
    // The message is the dialog's own and names the joined share; the text that came with the
    // service's answer does not appear in it.
    QCOMPARE(said, QStringLiteral("The server refused the user name or password for //srv/data."));
    // Just the refused attempt is on record, so Cancel did not try again.
    QCOMPARE(shares.Connected.size(), std::size_t{1});
    // Cancelled, the drive list is refreshed all the same.
    QCOMPARE(refreshes, 1);
  }

  void MapWithoutAShareAsksForOneAndMountsNothing() {
    RecordingShares shares;
    QString said;
    WhenModal([&](QWidget* dialog) {
      Type(*dialog, "ServerEdit", QStringLiteral("srv"));
      Click(*dialog, "OkButton");
      said = Child<QLabel>(*dialog, "MapError")->text();
      Click(*dialog, "CancelButton");
    });
    // The refresh function is left empty, so the dialog code has to cope with having none to call.
    MapNetworkDrive(nullptr, shares, {});
    QCOMPARE(said, QStringLiteral("Name the server and the share."));
    QVERIFY(shares.Connected.empty());
  }

  void DisconnectListsTheConnectedSharesAndDisconnectsTheChosenOne() {
    RecordingShares shares;
    shares.Shares = {"//srv/data", "//srv/home"};
    int refreshes = 0;
    int listed = 0;
    WhenModal([&](QWidget* dialog) {
      auto* list = Child<QListWidget>(*dialog, "SharesList");
      listed = list->count();
      // Rows count from 0, so this picks "//srv/home". Choosing the second share shows that the
      // selection is followed and not simply the first entry taken.
      list->setCurrentRow(1);
      Click(*dialog, "OkButton");
    });
    DisconnectNetworkDrive(nullptr, shares, [&] { ++refreshes; });
    QCOMPARE(listed, 2);
    QCOMPARE(shares.Disconnected, std::vector<std::string>{"//srv/home"});
    QCOMPARE(refreshes, 1);
  }

  void AShareThatCannotBeDisconnectedSaysWhy() {
    RecordingShares shares;
    shares.Shares = {"//srv/data"};
    shares.DisconnectAnswer = ShareOutcome::Failed;
    QString said;
    WhenModal([&](QWidget* dialog) {
      // No row is chosen first, yet the message names "//srv/data", so the dialog must start with
      // a share already selected.
      Click(*dialog, "OkButton");
      said = Child<QLabel>(*dialog, "DisconnectError")->text();
      Click(*dialog, "CancelButton");
    });
    DisconnectNetworkDrive(nullptr, shares, {});
    QCOMPARE(said, QStringLiteral("Cannot disconnect //srv/data: busy"));
  }

  void WithNothingConnectedTheDialogSaysSo() {
    RecordingShares shares;
    QString said;
    // Starts as true so that the final check fails if the action did not run.
    bool okShown = true;
    WhenModal([&](QWidget* dialog) {
      said = Child<QLabel>(*dialog, "DisconnectIntro")->text();
      // With nothing to disconnect the Ok button is hidden, which leaves Cancel as the button this
      // test uses to get out.
      okShown = Child<QPushButton>(*dialog, "OkButton")->isVisible();
      Click(*dialog, "CancelButton");
    });
    DisconnectNetworkDrive(nullptr, shares, {});
    QCOMPARE(said, QStringLiteral("No network drives are connected."));
    QVERIFY(!okShown);
    QVERIFY(shares.Disconnected.empty());
  }
};

// Gives the program a main() with the QApplication the dialogs need; the generated include that
// follows completes the Q_OBJECT class.
QTEST_MAIN(NetworkDriveDialogsTest)
#include "network_drive_dialogs_test.moc"
