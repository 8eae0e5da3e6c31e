// The dialogs that ask for something: the replicate notice's seconds, the two password
// dialogs, and the user form with its Custom1.TXT.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include "engine/host.h"
#include "ui/dialogs/custom_text.h"
#include "ui/dialogs/password_forms.h"
#include "ui/dialogs/replicate_notice.h"

using namespace halvoren::ui;
using halvoren::engine::kMrCancel;
using halvoren::engine::kMrOk;

namespace {

// Drives the dialogs as a user would, with real mouse and key events sent to controls found by
// object name, so renaming a control breaks a lookup here. A call that blocks until its dialog
// closes needs its actions queued first with WhenModal; the dialog's own event loop then runs
// them. Forms whose state is examined between presses are built directly and shown without
// blocking. The text tests write raw bytes into a temporary folder, read them back with
// ReadCustomText, and hand the lines to the caption and the form.
template <typename T>
T* Child(const QWidget& dialog, const char* name) {
  return dialog.findChild<T*>(QString::fromLatin1(name));
}

// A failed QVERIFY2 marks the running test as failed but returns from this helper alone, so the
// calling test goes on to its next line.
void Click(const QWidget& dialog, const char* button) {
  auto* target = Child<QPushButton>(dialog, button);
  QVERIFY2(target != nullptr, button);
  QTest::mouseClick(target, Qt::LeftButton);
}

// Selecting everything first makes the typed keys replace the old text. An empty text sends no key
// at all, so whatever stood in the field stays there.
void Type(const QWidget& dialog, const char* field, const QString& text) {
  auto* edit = Child<QLineEdit>(dialog, field);
  QVERIFY2(edit != nullptr, field);
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Call this before the blocking call. The zero timer can fire only when an event loop runs, which
// is then the one inside the dialog. The action must end by closing the dialog, or the blocking
// call does not return. The function is copied into the timer, but locals it captures by reference
// must outlive the modal call.
void WhenModal(const std::function<void(QWidget*)>& act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal != nullptr);
    act(modal);
  });
}

// False when the file cannot be opened or fewer bytes were taken than given. The destructor of
// QFile closes the file, so the bytes are written out before the caller reads them back.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::vector<std::string> Lines(std::initializer_list<const char*> lines) { return {lines.begin(), lines.end()}; }

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once for each row.
class FormDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // The rule behind the rows: digits only, blanks allowed around them but not between them, and a
  // value from 0 to 32767. Zero is a valid answer, so a refusal needs a mark of its own.
  void deletionDelayParsing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");  // -1: refused
    QTest::newRow("plain") << "10" << 10;
    QTest::newRow("blanks around") << "  7 " << 7;
    QTest::newRow("zero: no warning") << "0" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("largest") << "32767" << 32767;
    QTest::newRow("one too many") << "32768" << -1;
    // Too large even for a 32-bit int, whose limit is 2147483647, so a parser that let the number
    // wrap round could return a value that looks valid.
    QTest::newRow("far too many") << "99999999999" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blanks only") << "   " << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("plus sign") << "+5" << -1;
    QTest::newRow("fraction") << "1.5" << -1;
    QTest::newRow("trailing letter") << "5x" << -1;
    QTest::newRow("letters") << "ten" << -1;
    QTest::newRow("blank inside") << "1 0" << -1;
  }
  void deletionDelayParsing() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    const std::optional<int> parsed = ParseDeletionDelay(text.toStdString());
    // An empty optional becomes -1 here, which lets one int column hold both outcomes: "0"
    // compares as 0, while "32768" compares as -1.
    QCOMPARE(parsed.value_or(-1), seconds);
  }

  void replicateNoticeShowsItsTexts() {
    TReplicateForm notice(10);
    QCOMPARE(notice.windowTitle(), QStringLiteral("Replicate Notice"));
    QCOMPARE(Child<QLabel>(notice, "Paragraph1")->text(),
             QStringLiteral("Replicate folders will match the target folder and all sub-folders with the selected "
                            "source folder."));
    QCOMPARE(Child<QLabel>(notice, "Paragraph2")->text(),
             QStringLiteral("Any Files or folders that are found in the target folder that do not have a matching "
                            "file in the source folder will be deleted."));
    QCOMPARE(Child<QLabel>(notice, "Paragraph3")->text(),
             QStringLiteral("All file option settings will be ignored during replication operation."));
    QCOMPARE(Child<QLabel>(notice, "DelayBeforeLabel")->text(), QStringLiteral("Display Deletetion Warning For "));
    QCOMPARE(Child<QLabel>(notice, "DelayAfterLabel")->text(), QStringLiteral("Seconds."));
    QCOMPARE(Child<QLineEdit>(notice, "DeletionDelayEdit")->text(), QStringLiteral("10"));
    // QPushButton::text() returns the ampersand that marks the shortcut letter, so moving the
    // shortcut changes the compared text. In the Cancel caption below it is the first "a".
    QCOMPARE(Child<QPushButton>(notice, "OkButton")->text(), QStringLiteral("&Ok"));
    QCOMPARE(Child<QPushButton>(notice, "CancelButton")->text(), QStringLiteral("C&ancel"));
  }

  // The delay goes in as the starting value and comes back through the same variable. Typing 25
  // over 10 shows that Ok writes the field's number back.
  void replicateNoticeTakesTheTypedSeconds() {
    int delay = 10;
    WhenModal([](QWidget* modal) {
      Type(*modal, "DeletionDelayEdit", QStringLiteral("25"));
      Click(*modal, "OkButton");
    });
    // The result constant is cast because QCOMPARE wants both sides to have the same type.
    QCOMPARE(ShowReplicateNotice(nullptr, delay), int(kMrOk));
    QCOMPARE(delay, 25);
  }

  // A valid 3 is typed before either way out, so a delay still at 10 shows that cancelling drops
  // the typed number, not that nothing was entered.
  void replicateNoticeCancelKeepsTheSeconds() {
    for (const char* way : {"CancelButton", "Escape"}) {
      int delay = 10;
      WhenModal([way](QWidget* modal) {
        Type(*modal, "DeletionDelayEdit", QStringLiteral("3"));
        // Wrapping the name in a QByteArray compares the characters; comparing the two char
        // pointers would compare addresses. Escape is sent to the dialog itself, since no button
        // stands for it.
        if (QByteArray(way) == "Escape")
          QTest::keyClick(modal, Qt::Key_Escape);
        else
          Click(*modal, way);
      });
      QCOMPARE(ShowReplicateNotice(nullptr, delay), int(kMrCancel));
      QCOMPARE(delay, 10);
    }
  }

  // Shown without exec(), so the test keeps control between presses and can look at the notice
  // while it is still open.
  void replicateNoticeRefusesABadNumberAndStaysOpen() {
    TReplicateForm notice(10);
    notice.show();
    // A child counts as visible only while its window is shown. Without a shown window, the check
    // that the error is hidden would pass whatever the notice did.
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    auto* error = Child<QLabel>(notice, "DelayError");
    QVERIFY(!error->isVisible());
    Type(notice, "DeletionDelayEdit", QStringLiteral("1.5"));
    Click(notice, "OkButton");
    QVERIFY(notice.isVisible());
    QVERIFY(error->isVisible());
    QVERIFY(error->text().contains(QStringLiteral("whole number")));
    // The refused "1.5" has not replaced the last good value, so the getter still gives the 10
    // from the constructor.
    QCOMPARE(notice.DeletionDelay(), 10);
    // Typing again takes the rule away; a good number then closes the notice.
    Type(notice, "DeletionDelayEdit", QStringLiteral("0"));
    QVERIFY(!error->isVisible());
    // Return is pressed inside the field, not on the button, so this also covers leaving by
    // keyboard. The 0 now in the field is a good number and is reported as 0 below.
    QTest::keyClick(Child<QLineEdit>(notice, "DeletionDelayEdit"), Qt::Key_Return);
    QVERIFY(!notice.isVisible());
    QCOMPARE(notice.result(), int(QDialog::Accepted));
    QCOMPARE(notice.DeletionDelay(), 0);
  }

  void passwordChangeShowsMaskedFields() {
    TPassWordCheckForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Password Change"));
    for (const char* name : {"OldPassword", "NewPassword"})
      QCOMPARE(Child<QLineEdit>(form, name)->echoMode(), QLineEdit::Password);
    QCOMPARE(Child<QPushButton>(form, "OKBtn")->text(), QStringLiteral("&Ok"));
    QCOMPARE(Child<QPushButton>(form, "CancelBtn")->text(), QStringLiteral("&Cancel"));
    // The default button is what Return presses from inside a field; the "enter" row of the
    // results test depends on it.
    QVERIFY(Child<QPushButton>(form, "OKBtn")->isDefault());
    QStringList labels;
    // The labels are found by their text and not by object name, so any label in the form may
    // carry it.
    for (const QLabel* label : form.findChildren<QLabel*>()) labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("Old Password:")));
    QVERIFY(labels.contains(QStringLiteral("New Password:")));
  }

  // The form returns its own codes from exec(). Cancel and Escape must both give 2, not the 0 of
  // QDialog::Rejected, so a caller may not test the result as true or false.
  void passwordChangeResults_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("result");
    QTest::newRow("ok button") << "OKBtn" << 1;
    QTest::newRow("enter") << "Return" << 1;
    QTest::newRow("cancel button") << "CancelBtn" << 2;
    QTest::newRow("escape") << "Escape" << 2;
  }
  void passwordChangeResults() {
    QFETCH(QString, way);
    QFETCH(int, result);
    TPassWordCheckForm form;
    // The row's way is captured by value. Both fields are filled before the form is left,
    // whichever way the row names.
    WhenModal([way](QWidget* modal) {
      Type(*modal, "OldPassword", QStringLiteral("old"));
      Type(*modal, "NewPassword", QStringLiteral("new"));
      if (way == QStringLiteral("Return"))
        QTest::keyClick(Child<QLineEdit>(*modal, "NewPassword"), Qt::Key_Return);
      else if (way == QStringLiteral("Escape"))
        QTest::keyClick(modal, Qt::Key_Escape);
      else
        Click(*modal, way.toLatin1().constData());
    });
    QCOMPARE(form.exec(), result);
    // The form object outlives exec(), and its getters still give the typed texts even after
    // Cancel. It is therefore up to the caller to look at the result before using them.
    QCOMPARE(form.OldPassword(), std::string("old"));
    QCOMPARE(form.NewPassword(), std::string("new"));
  }

  // Three steps: Ok returns both texts, showing a form empties what was left in it, and Cancel
  // returns no value at all.
  void passwordChangeEmptiesItsFieldsEachTime() {
    WhenModal([](QWidget* modal) {
      Type(*modal, "OldPassword", QStringLiteral("first"));
      Type(*modal, "NewPassword", QStringLiteral("second"));
      Click(*modal, "OKBtn");
    });
    const auto change = AskPasswordChange(nullptr);
    QVERIFY(change.has_value());
    // Two different texts are typed so that a swap of the old and the new password would be
    // noticed.
    QCOMPARE(change->Old, std::string("first"));
    QCOMPARE(change->New, std::string("second"));

    TPassWordCheckForm form;
    Child<QLineEdit>(form, "OldPassword")->setText(QStringLiteral("left over"));
    Child<QLineEdit>(form, "NewPassword")->setText(QStringLiteral("left over"));
    // The emptying is tied to showing the form: the texts set just above are gone right after
    // show(), with no button pressed.
    form.show();
    QCOMPARE(Child<QLineEdit>(form, "OldPassword")->text(), QString());
    QCOMPARE(Child<QLineEdit>(form, "NewPassword")->text(), QString());

    WhenModal([](QWidget* modal) { Click(*modal, "CancelBtn"); });
    QVERIFY(!AskPasswordChange(nullptr).has_value());
  }

  // Each row types the given texts in turn, then presses Cancel if the prompt is still open.
  void adminPromptAccess_data() {
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("access");
    QTest::addColumn<int>("tries");  // presses of "OK" the prompt took
    QTest::newRow("right password") << "Night" << QStringList{"Night"} << true << 1;
    // The admin password matches in any letter case, while the two rows below show that the master
    // password must match exactly: "MASTER" opens, "master" does not.
    QTest::newRow("any letter case") << "Night" << QStringList{"nIGHT"} << true << 1;
    QTest::newRow("master exactly") << "Night" << QStringList{"MASTER"} << true << 1;
    QTest::newRow("master in another case") << "Night" << QStringList{"master"} << false << 1;
    // A wrong password leaves the prompt open for another try. "day" is refused, "night" matches
    // "Night" whatever its case, and so two presses are counted.
    QTest::newRow("wrong then right") << "Night" << QStringList{"day", "night"} << true << 2;
    QTest::newRow("empty is wrong") << "Night" << QStringList{""} << false << 1;
  }
  void adminPromptAccess() {
    QFETCH(QString, admin);
    QFETCH(QStringList, typed);
    QFETCH(bool, access);
    QFETCH(int, tries);
    int pressed = 0;
    // Capturing by reference works because the locals live until AskAdminAccess returns, and the
    // action runs inside that call.
    WhenModal([&](QWidget* modal) {
      QCOMPARE(modal->windowTitle(), QStringLiteral("Password Dialog"));
      QCOMPARE(Child<QLineEdit>(*modal, "Password")->echoMode(), QLineEdit::Password);
      for (const QString& text : typed) {
        // The right password closes the prompt, so texts left over in the row are not typed into a
        // hidden dialog and do not count as tries.
        if (!modal->isVisible()) break;
        Type(*modal, "Password", text);
        Click(*modal, "OKBtn");
        ++pressed;
        // The field is emptied after every "OK", right or wrong.
        QCOMPARE(Child<QLineEdit>(*modal, "Password")->text(), QString());
      }
      // Without this press a row that ends on a wrong password would leave the modal loop running
      // for good. It is not counted in the tries.
      if (modal->isVisible()) Click(*modal, "CancelBtn");
    });
    QCOMPARE(AskAdminAccess(nullptr, admin.toStdString(), "MASTER"), access);
    QCOMPARE(pressed, tries);
  }

  // The timer is a watch, not a step of the test: should a prompt appear after all, it is noted
  // and closed, so the test fails instead of hanging.
  void adminPromptNotShownWithoutAPassword() {
    bool prompted = false;
    QTimer::singleShot(0, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        prompted = true;
        modal->close();
      }
    });
    QVERIFY(AskAdminAccess(nullptr, "", "MASTER"));
    // No dialog ran an event loop, so the timer is still waiting. It has to fire here, while the
    // captured flag exists and before the flag is checked.
    QCoreApplication::processEvents();
    QVERIFY(!prompted);
  }

  void customTextLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("Our tools\r\nline two\r\n") << QStringList{"Our tools", "line two"};
    QTest::newRow("LF, no last end") << QByteArray("a\nb") << QStringList{"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    // CR LF counts as one line end and each further end closes an empty line: "a", then "", then
    // "b", then "", and last "c" without an end of its own.
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\nb\n\nc") << QStringList{"a", "", "b", "", "c"};
    QTest::newRow("UTF-8") << QByteArray("Bj\xc3\xb6rn\n") << QStringList{QString::fromUtf8("Bj\xc3\xb6rn")};
    // The byte F6 followed by "r" is not valid UTF-8, so the text is read as Latin-1 instead.
    // There F6 is the letter that UTF-8 writes as C3 B6, the form expected here.
    QTest::newRow("Latin-1") << QByteArray("Bj\xf6rn\r\n") << QStringList{QString::fromUtf8("Bj\xc3\xb6rn")};
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbfMenu\n") << QStringList{"Menu"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
  }
  void customTextLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir folder;
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("Custom1.TXT")), bytes));
    const auto read = ReadCustomText(folder.path().toStdString());
    // A file without any bytes still gives a value, a list of no lines. An optional without a
    // value is kept for a file that cannot be read as text.
    QVERIFY(read.has_value());
    QStringList got;
    for (const std::string& line : *read) got << QString::fromStdString(line);
    QCOMPARE(got, lines);
    // With a trailing '/' on the folder too.
    QCOMPARE(ReadCustomText(folder.path().toStdString() + "/")->size(), read->size());
  }

  void customTextMissing() {
    QTemporaryDir folder;
    QVERIFY(!ReadCustomText(folder.path().toStdString()).has_value());
    // Another letter case is another file here.
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("custom1.txt")), "x\n"));
    QVERIFY(!ReadCustomText(folder.path().toStdString()).has_value());
    // A folder of that name is no text.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Custom1.TXT")));
    // The lower-case file is still in the folder as well, so neither it nor the directory of the
    // right name may be taken for the text.
    QVERIFY(!ReadCustomText(folder.path().toStdString()).has_value());
  }

  void customTextUnreadable() {
    // Permission bits do not stop root from reading, so the file below would be read and the check
    // would fail for no fault of the reader.
    if (geteuid() == 0) QSKIP("root reads any file");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Custom1.TXT"));
    QVERIFY(WriteFile(path, "x\n"));
    // The owner may write but not read. The file exists, yet the answer is the same as for a
    // missing one: no value.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QVERIFY(!ReadCustomText(folder.path().toStdString()).has_value());
  }

  // The first line becomes the caption unless it is blank or absent, when "User Form" stands in.
  // Later lines are not tried: "x" in the second row is passed over.
  void customMenuCaption_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first line") << QStringList{"Company Notes", "x"} << "Company Notes";
    QTest::newRow("blank first line") << QStringList{"  ", "x"} << "User Form";
    QTest::newRow("no lines") << QStringList{} << "User Form";
  }
  void customMenuCaption() {
    QFETCH(QStringList, lines);
    QFETCH(QString, caption);
    std::vector<std::string> plain;
    for (const QString& line : lines) plain.push_back(line.toStdString());
    QCOMPARE(QString::fromStdString(CustomMenuCaption(plain)), caption);
  }

  void userFormShowsTheLines() {
    TfrmCustomText form(Lines({"Company Notes", "Backups run at night.", ""}));
    QCOMPARE(form.windowTitle(), QStringLiteral("User Form"));
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(form.size(), QSize(435, 300));
    QAbstractItemModel* model = Child<QListView>(form, "ListBox1")->model();
    // The empty last line is a row too, so the form does not trim what it is given.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Backups run at night."));
    QVERIFY(Child<QWidget>(form, "Panel1")->isAncestorOf(Child<QPushButton>(form, "OkButton")));
    QCOMPARE(Child<QPushButton>(form, "OkButton")->text(), QStringLiteral("&Ok"));

    for (const char* way : {"OkButton", "Escape"}) {
      WhenModal([way](QWidget* modal) {
        if (QByteArray(way) == "Escape")
          QTest::keyClick(modal, Qt::Key_Escape);
        else
          Click(*modal, way);
      });
      // Returns once the form is closed, so the check below can see that no modal window is left
      // before the next way is tried.
      ShowUserForm(nullptr, Lines({"a"}));
      QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
  }

  // The whole path from bytes to window: the three lines become three rows, and the first one,
  // "Notes", serves as the menu caption as well as row 0.
  void userFormFromTheFile() {
    QTemporaryDir folder;
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("Custom1.TXT")), "Notes\r\none\r\ntwo\r\n"));
    const auto lines = ReadCustomText(folder.path().toStdString());
    QVERIFY(lines.has_value());
    TfrmCustomText form(*lines);
    QAbstractItemModel* model = Child<QListView>(form, "ListBox1")->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("two"));
    QCOMPARE(CustomMenuCaption(*lines), std::string("Notes"));
  }
};

// Supplies main() with a QApplication. The include after it brings in the meta-object code that
// Q_OBJECT needs when the class stands in a .cpp file.
QTEST_MAIN(FormDialogsTest)
#include "form_dialogs_test.moc"
