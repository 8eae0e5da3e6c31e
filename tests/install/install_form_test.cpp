/*
 * Drives the installer window as a user would, against a temporary tree in place of the real
 * folders. Each test builds its own tree and form, shows the window and waits for the label to
 * report the end of the library move before it goes on. Pressing the create button then either
 * brings up an error box or writes the menu files, and the tests check both the texts and the
 * files left in the tree.
 */
#include "install/install_form.h"

#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "support/temp_tree.h"

namespace halvoren::install {

using testing::TempTree;

// Qt Test runs the private slots as tests; the helpers stand in the plain private section so that
// they are not taken for tests.
class InstallFormTest : public QObject {
  Q_OBJECT

 private:
  InstallSetup Setup(const TempTree& tree) {
    InstallSetup setup;
    setup.ProgramFolder = tree.Path("program/");
    setup.SystemFolder = tree.Path("system");
    setup.Menus = {tree.Path("data/applications"), tree.Path("data/desktop-directories"),
                   tree.Path("config/menus/applications-merged")};
    // The runner reports success without starting anything, so no menu tool of the desktop runs
    // during the tests.
    setup.Runner = [](const std::vector<std::string>&) { return true; };
    return setup;
  }

  static QLabel* Label(QWidget& form) { return form.findChild<QLabel*>("Label1"); }
  static QPushButton* Button(QWidget& form, const char* name) { return form.findChild<QPushButton*>(name); }

  // Presses Button1 and returns the title and text of the message box it shows, if any.
  static QStringList PressCreateAndReadBox(QWidget& form) {
    QStringList seen;
    // Queued before the click because a modal box runs its own event loop inside the click
    // handler: the click does not return until this callback has closed the box.
    QTimer::singleShot(0, [&seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen << box->windowTitle() << box->text();
      QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(Button(form, "Button1"), Qt::LeftButton);
    // If no box appeared, the callback is still waiting. It has to run here, while the list it
    // refers to still exists; it then finds no modal widget and leaves the list empty.
    QCoreApplication::processEvents();
    return seen;
  }

 private slots:
  void WindowTextsAndButtons() {
    TempTree tree;
    tree.AddFolder("program");
    TForm1 form(Setup(tree));
    QCOMPARE(form.windowTitle(), QString("Halvoren Installation"));
    QCOMPARE(form.size(), QSize(371, 85));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(Label(form) != nullptr);
    QCOMPARE(Label(form)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(Button(form, "Button1")->text(), QString("Create Program Group/Icon"));
    QCOMPARE(Button(form, "Button2")->text(), QString("Close"));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Runs the event loop until the text appears or a timeout passes, so the test does not depend
    // on the moment at which the move finishes.
    QTRY_COMPARE(Label(form)->text(), QString("Halvoren Installation Done!"));
    // Every control lies inside the fixed client area.
    for (QWidget* child : form.findChildren<QWidget*>()) {
      QVERIFY2(form.rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
  }

  void LibrariesMoveWhenTheWindowIsShown() {
    TempTree tree;
    tree.AddFile("program/RASAPI32.dll", "ras");
    tree.AddFile("program/XCDZIP32.DLL", "zip");
    TForm1 form(Setup(tree));
    // Building the form alone must not touch the disk; the move belongs to showing it.
    QVERIFY(!tree.Exists("system"));
    form.show();
    QTRY_COMPARE(Label(form)->text(), QString("Halvoren Installation Done!"));
    QCOMPARE(tree.Read("system/RASAPI32.dll"), std::string("ras"));
    QCOMPARE(tree.Read("system/XCDZIP32.DLL"), std::string("zip"));
    QVERIFY(!tree.Exists("program/RASAPI32.dll"));
    // Shown again, the window does not move anything a second time.
    tree.AddFile("program/RASCMP32.dll", "late");
    form.hide();
    form.show();
    // Gives a second move time to happen, since its absence can only be checked after the event
    // loop has run.
    QTest::qWait(50);
    QVERIFY(tree.Exists("program/RASCMP32.dll"));
  }

  void AMissingMainProgramShowsTheBoxAndMakesNoGroup() {
    TempTree tree;
    tree.AddFolder("program");
    TForm1 form(Setup(tree));
    form.show();
    QTRY_COMPARE(Label(form)->text(), QString("Halvoren Installation Done!"));
    const QStringList seen = PressCreateAndReadBox(form);
    QCOMPARE(seen, (QStringList{"Error Message", "Cannot Locate Halvoren application!"}));
    QCOMPARE(Label(form)->text(), QString("Halvoren Installation Done!"));
    // The menu folders lie below "data" and "config", which the tree did not have at the start, so
    // their absence shows that nothing was written.
    QVERIFY(!tree.Exists("data"));
    QVERIFY(!tree.Exists("config"));
  }

  void CreatingTheGroup() {
    TempTree tree;
    tree.AddFile("program/Halvoren32", "");
    chmod(tree.Path("program/Halvoren32").c_str(), 0755);
    tree.AddFile("program/help/index.html", "");
    tree.AddFile("program/Readme.txt", "");
    TForm1 form(Setup(tree));
    form.show();
    QTRY_COMPARE(Label(form)->text(), QString("Halvoren Installation Done!"));
    // An empty list means that no message box was seen, which is how success differs from the
    // missing-program case.
    QVERIFY(PressCreateAndReadBox(form).isEmpty());
    QCOMPARE(Label(form)->text(), QString("Halvoren Program Group and Icon Created!"));
    QCOMPARE(tree.List("data/applications"),
             (std::vector<std::string>{"halvoren-halvoren32.desktop", "halvoren-help.desktop",
                                       "halvoren-readme.desktop"}));
    QVERIFY(tree.Exists("config/menus/applications-merged/halvoren.menu"));
  }

  void CloseEndsWithExitCodeZero() {
    TempTree tree;
    tree.AddFolder("program");
    TForm1 form(Setup(tree));
    form.show();
    // Queued so that the click arrives once exec() is running; a request to quit made before that
    // would have no effect.
    QTimer::singleShot(0, [&form] { QTest::mouseClick(Button(form, "Button2"), Qt::LeftButton); });
    // A fallback so a broken button fails the test instead of hanging it.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
  }
};

}  // namespace halvoren::install

// Makes the application object that widgets need, then runs the slots. The generated moc source is
// included below it because the class is declared in this source file and not in a header.
QTEST_MAIN(halvoren::install::InstallFormTest)
#include "install_form_test.moc"
