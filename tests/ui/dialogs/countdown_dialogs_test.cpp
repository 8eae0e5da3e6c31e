// The dialogs that count down by themselves: the deletion warning, the countdown notice of the
// unattended start and the about window's start timer. Their ticks are shortened, never waited.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "ui/dialogs/about_box.h"
#include "ui/dialogs/countdown_notice.h"
#include "ui/dialogs/deletion_warning.h"

using halvoren::automation::CountdownAnswer;
using halvoren::engine::DeletionWarningResult;
using namespace halvoren::ui;

// QFETCH and addColumn carry these enums inside a QVariant, which needs the types registered. The
// macro specialises a Qt template, so it has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(DeletionWarningResult)
Q_DECLARE_METATYPE(CountdownAnswer)

namespace {

// A missing label yields a marker such as "<no SecondsLabel>" instead of a null dereference, so
// the failing QCOMPARE names the object that was not found.
QString LabelText(const QWidget& dialog, const char* name) {
  const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Gives null when no push button has that object name. Callers use the result directly, so the
// name must match one the dialog sets.
QPushButton* Button(const QWidget& dialog, const char* name) {
  return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Counts the timeouts emitted while `run` executes. The spy is attached before `run` starts, so
// the first tick is included, and `run` has to spin the event loop or no tick arrives. A failed
// check inside `run` returns from `run` alone; the count is still taken.
int TimerTicks(QTimer* timer, const std::function<void()>& run) {
  QSignalSpy ticks(timer, &QTimer::timeout);
  run();
  return static_cast<int>(ticks.count());
}

// Runs `act` on the modal dialog once it is up; the caller then enters the modal call.
void WhenModal(const std::function<void(QWidget*)>& act) {
  // A zero timer fires only when an event loop runs, which here is the loop of the modal call that
  // follows. `act` is captured by value because this function has returned by then; the locals
  // `act` refers to stay alive while the caller is blocked in the modal call.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal != nullptr);
    act(modal);
  });
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name without the suffix, which then runs once per row.
// Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class CountdownDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void deletionWarningShowsItsTexts() {
    // The arguments are the file count, the seconds and whether the manual delete button is
    // enabled.
    TFileDelTimer warning(12, 10, true);
    QCOMPARE(warning.windowTitle(), QStringLiteral("File/Folder Deletion Warning"));
    QCOMPARE(LabelText(warning, "FileCountLabel"), QStringLiteral("12"));
    QCOMPARE(LabelText(warning, "AfterCountLabel"), QStringLiteral("UnMatched file(s) and/or folder(s) in"));
    QCOMPARE(LabelText(warning, "BeforeSecondsLabel"), QStringLiteral("target will be deleted in"));
    QCOMPARE(LabelText(warning, "SecondsLabel"), QStringLiteral("10"));
    QCOMPARE(LabelText(warning, "AfterSecondsLabel"), QStringLiteral("seconds!"));
    QCOMPARE(Button(warning, "ContinueButton")->text(), QStringLiteral("&Continue"));
    QCOMPARE(Button(warning, "CancelButton")->text(), QStringLiteral("C&ancel"));
    QCOMPARE(Button(warning, "ManualDeleteButton")->text(), QStringLiteral("Manually Delete From List"));
  }

  void deletionWarningCountsDownToContinue_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ticks");
    QTest::newRow("ten seconds take ten ticks") << 10 << 10;
    QTest::newRow("one second takes one tick") << 1 << 1;
    // Zero and negative starts still need one tick: the dialog does not answer while it is being
    // shown.
    QTest::newRow("no seconds continue at the first tick") << 0 << 1;
    QTest::newRow("negative seconds continue at the first tick") << -3 << 1;
  }
  void deletionWarningCountsDownToContinue() {
    QFETCH(int, seconds);
    QFETCH(int, ticks);
    TFileDelTimer warning(4, seconds, true);
    // Set before show() so the whole countdown runs at 5 ms. Ten ticks then take about 50 ms, far
    // below the five seconds QTRY_VERIFY waits by default.
    warning.SetTickInterval(5);
    auto* timer = warning.findChild<QTimer*>(QStringLiteral("DelayTimer"));
    QVERIFY(timer != nullptr);
    const int counted = TimerTicks(timer, [&] {
      warning.show();
      QTRY_VERIFY(!warning.isVisible());
    });
    QCOMPARE(counted, ticks);
    QCOMPARE(warning.Answer(), DeletionWarningResult::Continue);
    QCOMPARE(warning.result(), int(QDialog::Accepted));
    // The label must end at 0 in the row that starts at -3 as well, so a negative number may not
    // remain on display.
    QCOMPARE(LabelText(warning, "SecondsLabel"), QStringLiteral("0"));
    QVERIFY(!timer->isActive());
  }

  void deletionWarningShowsEachSecond() {
    TFileDelTimer warning(4, 3, true);
    warning.SetTickInterval(5);
    QStringList shown;
    auto* timer = warning.findChild<QTimer*>(QStringLiteral("DelayTimer"));
    // Qt calls slots in the order they were connected. The expected values need the dialog's own
    // handler to have updated the label before this one reads it.
    connect(timer, &QTimer::timeout, &warning, [&] { shown << LabelText(warning, "SecondsLabel"); });
    warning.show();
    QTRY_VERIFY(!warning.isVisible());
    // A start of 3 gives three ticks, read as 2, 1 and 0. The 3 is missing because it is on
    // display before the first tick.
    QCOMPARE(shown, (QStringList{"2", "1", "0"}));
  }

  void deletionWarningAnswersByButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<DeletionWarningResult>("answer");
    QTest::newRow("continue") << "ContinueButton" << DeletionWarningResult::Continue;
    QTest::newRow("cancel") << "CancelButton" << DeletionWarningResult::Cancel;
    QTest::newRow("manual delete") << "ManualDeleteButton" << DeletionWarningResult::ManualDelete;
  }
  void deletionWarningAnswersByButton() {
    QFETCH(QString, button);
    QFETCH(DeletionWarningResult, answer);
    TFileDelTimer warning(3, 10, true);
    warning.show();
    // The click is sent only after the window is really on screen, since input to an unexposed
    // window may not arrive.
    QVERIFY(QTest::qWaitForWindowExposed(&warning));
    QTest::mouseClick(warning.findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY(!warning.isVisible());
    QCOMPARE(warning.Answer(), answer);
    // The tick interval is left alone here, so a click right after showing must leave the count at
    // its start value. An answer by button does not use up the remaining seconds.
    QCOMPARE(warning.RemainingSeconds(), 10);
    QVERIFY(!warning.findChild<QTimer*>(QStringLiteral("DelayTimer"))->isActive());
  }

  void deletionWarningEscapeAndEnterCancel() {
    // Enter cancels just as Escape does, so a stray key press cannot start a deletion. Each key
    // gets a fresh dialog because an answer closes it.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
      TFileDelTimer warning(3, 10, true);
      warning.show();
      QVERIFY(QTest::qWaitForWindowExposed(&warning));
      QTest::keyClick(&warning, key);
      QVERIFY(!warning.isVisible());
      QCOMPARE(warning.Answer(), DeletionWarningResult::Cancel);
    }
  }

  void deletionWarningManualButtonDisabledWhenAsked() {
    TFileDelTimer warning(3, 10, false);
    warning.show();
    QVERIFY(QTest::qWaitForWindowExposed(&warning));
    QPushButton* manual = Button(warning, "ManualDeleteButton");
    QVERIFY(!manual->isEnabled());
    QVERIFY(Button(warning, "ContinueButton")->isEnabled());
    // A disabled button ignores the click, so the dialog has to stay open; Cancel then closes it
    // with a known answer.
    QTest::mouseClick(manual, Qt::LeftButton);
    QVERIFY(warning.isVisible());
    QTest::mouseClick(Button(warning, "CancelButton"), Qt::LeftButton);
    QCOMPARE(warning.Answer(), DeletionWarningResult::Cancel);
  }

  void showDeletionWarningReturnsTheAnswer() {
    // Queued before the modal call, because ShowDeletionWarning does not return until the dialog
    // is answered.
    WhenModal([](QWidget* modal) {
      QCOMPARE(LabelText(*modal, "FileCountLabel"), QStringLiteral("9"));
      QTest::mouseClick(Button(*modal, "ManualDeleteButton"), Qt::LeftButton);
    });
    QCOMPARE(ShowDeletionWarning(nullptr, 9, 10, true), DeletionWarningResult::ManualDelete);
  }

  void countdownNoticeShowsItsTexts() {
    TCountdownForm notice(halvoren::automation::kCountdownFirstLine, 30);
    QCOMPARE(notice.windowTitle(), QStringLiteral("Halvoren Notice"));
    QCOMPARE(LabelText(notice, "FirstLine"), QStringLiteral("Automatic batch operation will"));
    QCOMPARE(LabelText(notice, "BeginInLabel"), QStringLiteral("begin in"));
    QCOMPARE(LabelText(notice, "SecondsLabel"), QStringLiteral("30"));
    QCOMPARE(LabelText(notice, "SecondsTextLabel"), QStringLiteral("seconds."));
    QCOMPARE(Button(notice, "ContinueButton")->text(), QStringLiteral("&C&ontinue"));
    QCOMPARE(Button(notice, "StopButton")->text(), QStringLiteral("&Stop"));
    QCOMPARE(Button(notice, "ExitButton")->text(), QStringLiteral("E&xit"));
    QVERIFY(Button(notice, "ContinueButton")->isDefault());
    QVERIFY(notice.windowFlags() & Qt::WindowStaysOnTopHint);
    // Without a close button in the title bar, the notice is left by its three buttons, by Escape
    // or by running out.
    QVERIFY(!(notice.windowFlags() & Qt::WindowCloseButtonHint));
  }

  void countdownNoticeRunsOutAsGo() {
    TCountdownForm notice(halvoren::automation::kCountdownFirstLine, 5);
    notice.SetTickInterval(5);
    auto* timer = notice.findChild<QTimer*>(QStringLiteral("CountdownTimer"));
    const int counted = TimerTicks(timer, [&] {
      notice.show();
      QTRY_VERIFY(!notice.isVisible());
    });
    QCOMPARE(counted, 5);
    // Running out gives the same answer as the Continue button, so an unattended start goes ahead
    // when nobody reacts.
    QCOMPARE(notice.Answer(), CountdownAnswer::Go);
  }

  void countdownNoticeAnswersByButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<CountdownAnswer>("answer");
    QTest::newRow("continue") << "ContinueButton" << CountdownAnswer::Go;
    QTest::newRow("stop") << "StopButton" << CountdownAnswer::Stop;
    QTest::newRow("exit") << "ExitButton" << CountdownAnswer::Exit;
  }
  void countdownNoticeAnswersByButton() {
    QFETCH(QString, button);
    QFETCH(CountdownAnswer, answer);
    TCountdownForm notice(halvoren::automation::kCountdownFirstLine, 30);
    notice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    QTest::mouseClick(notice.findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY(!notice.isVisible());
    QCOMPARE(notice.Answer(), answer);
    QCOMPARE(notice.RemainingSeconds(), 30);
  }

  void countdownNoticeEscapeStops() {
    TCountdownForm notice(halvoren::automation::kCountdownFirstLine, 30);
    notice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    QTest::keyClick(&notice, Qt::Key_Escape);
    // Escape means Stop, not Exit; Exit needs its own button.
    QCOMPARE(notice.Answer(), CountdownAnswer::Stop);
  }

  void countdownNoticeAtTheBottomRightWithPlacementOne() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect where;
    // The frame is read while the notice is still up, before the click that ends the modal call.
    WhenModal([&](QWidget* modal) {
      where = modal->frameGeometry();
      QTest::mouseClick(Button(*modal, "StopButton"), Qt::LeftButton);
    });
    QCOMPARE(ShowCountdownNotice(nullptr, "Redial will", 20, 1), CountdownAnswer::Stop);
    // The right edges meet: on a screen 1920 wide a notice 300 wide starts at 1620. The next check
    // leaves 30 pixels free below it, so on a height of 1080 a notice 200 tall starts at 850.
    QCOMPARE(where.left(), screen.width() - where.width());
    QCOMPARE(where.top(), screen.height() - where.height() - 30);
  }

  void countdownNoticeCentredOverTheMainWindow() {
    QWidget main;
    main.setGeometry(100, 80, 500, 300);
    QRect where;
    QString firstLine;
    WhenModal([&](QWidget* modal) {
      where = modal->frameGeometry();
      firstLine = LabelText(*modal, "FirstLine");
      QTest::mouseClick(Button(*modal, "ContinueButton"), Qt::LeftButton);
    });
    CountdownNoticeWindow window(&main);
    // The last argument picks the place: 0 centres the notice over the main window, 1 puts it at
    // the bottom right of the screen.
    QCOMPARE(window.Show("Redial will", 20, 0), CountdownAnswer::Go);
    QCOMPARE(firstLine, QStringLiteral("Redial will"));
    const QRect frame = main.frameGeometry();
    // Each width is halved on its own, which matters for odd sizes: 500 / 2 - 201 / 2 is 150,
    // while (500 - 201) / 2 would be 149.
    QCOMPARE(where.left(), frame.left() + frame.width() / 2 - where.width() / 2);
    QCOMPARE(where.top(), frame.top() + frame.height() / 2 - where.height() / 2);
  }

  void aboutShowsNameAndVersion() {
    TAboutBox about("Halvoren", "0.1");
    // ShowAbout returns at once because the window is not modal, so the checks can follow directly
    // without WhenModal.
    about.ShowAbout();
    QVERIFY(about.isVisible());
    QVERIFY(!about.isModal());
    QVERIFY(!about.IsSplash());
    QCOMPARE(LabelText(about, "ProductName"), QStringLiteral("Halvoren"));
    QCOMPARE(LabelText(about, "Version"), QStringLiteral("Version 0.1"));
    QVERIFY(Button(about, "OKButton")->isVisible());
    about.ShowAbout();  // again: the same window, still shown
    QVERIFY(about.isVisible());
    QTest::mouseClick(Button(about, "OKButton"), Qt::LeftButton);
    QVERIFY(!about.isVisible());
  }

  void aboutStartTimerStartsTheRun_data() {
    QTest::addColumn<bool>("splash");
    QTest::addColumn<int>("ticks");
    QTest::newRow("with the splash after two ticks") << true << 2;
    QTest::newRow("without it after one") << false << 1;
  }
  void aboutStartTimerStartsTheRun() {
    QFETCH(bool, splash);
    QFETCH(int, ticks);
    TAboutBox about("Halvoren", "0.1");
    about.SetTickInterval(5);
    // Both spies are attached before StartCountdown, otherwise the signal for showing the splash
    // could be missed.
    QSignalSpy shown(&about, &TAboutBox::ShownChanged);
    QSignalSpy due(&about, &TAboutBox::AutoStartDue);
    auto* timer = about.findChild<QTimer*>(QStringLiteral("StartTimer"));
    const int counted = TimerTicks(timer, [&] {
      about.StartCountdown(splash);
      QCOMPARE(about.isVisible(), splash);
      QCOMPARE(about.IsSplash(), splash);
      if (splash) QVERIFY(!Button(about, "OKButton")->isVisible());
      // Spins the event loop until the start is due, which also ends the tick count.
      QTRY_COMPARE(due.count(), 1);
    });
    QCOMPARE(counted, ticks);
    QVERIFY(!about.isVisible());
    QVERIFY(!about.IsSplash());
    // The splash reports twice, true on showing and false on hiding. Without it the window stays
    // hidden throughout and reports nothing.
    QCOMPARE(shown.count(), splash ? 2 : 0);
    if (splash) {
      QCOMPARE(shown.at(0).at(0).toBool(), true);
      QCOMPARE(shown.at(1).at(0).toBool(), false);
    }
    // Waits six more intervals of 5 ms to prove that the timer has stopped and the start is not
    // announced twice.
    QTest::qWait(30);
    QCOMPARE(due.count(), 1);
  }
};

QTEST_MAIN(CountdownDialogsTest)
#include "countdown_dialogs_test.moc"
