// The main window on the offscreen platform: controls found by their control names.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include <deque>
#include <functional>

#include "automation/automation_context.h"
#include "automation/change_queue.h"
#include "automation/monitor.h"
#include "automation/schedule.h"
#include "automation/scheduler.h"
#include "compression/compressed_sync.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "platform/dos_time.h"
#include "platform/locale_format.h"
#include "platform/forwarding_file_system.h"
#include "platform/posix_file_system.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/password.h"
#include "settings/settings_state.h"
#include "support/fixed_clock.h"
#include "support/read_back.h"
#include "support/temp_tree.h"
#include "ui/main_sync_form.h"
#include "ui/qt_host.h"
#include "ui/pages.h"
#include "ui/widgets.h"
#include "ui/window_start.h"

using namespace halvoren;

namespace {

// Presses `button` on the next message box shown, and remembers its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, button, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (text != nullptr) *text = box->text();
    timer->stop();
    timer->deleteLater();
    box->button(button)->click();
  });
  timer->start();
}

// Answers the modal windows shown next, one step each, in order: each step is handed the
// window and must close it. Steps left over when the test looks are a failure of their own.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;
  explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == last_ || steps_.empty()) return;
      last_ = modal;
      Step step = std::move(steps_.front());
      steps_.pop_front();
      step(modal);
    });
    timer_.start();
  }
  [[nodiscard]] std::size_t Left() const { return steps_.size(); }

 private:
  std::deque<Step> steps_;
  QTimer timer_;
  QPointer<QWidget> last_;
};

ModalScript::Step ChangeDialog(const char* old, const char* typed) {
  return [old, typed](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("OldPassword"))->setText(QString::fromUtf8(old));
    dialog->findChild<QLineEdit*>(QStringLiteral("NewPassword"))->setText(QString::fromUtf8(typed));
    dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
  };
}
ModalScript::Step CancelDialog() {
  return [](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click(); };
}
ModalScript::Step OkBox(QString* text = nullptr) {
  return [text](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr) qFatal("a message box was expected");
    if (text != nullptr) *text = box->text();
    box->button(QMessageBox::Ok)->click();
  };
}

// The real file system, with a hook that runs before every write (a copy that takes its time,
// so that the user's keys arrive while it is under way).
class PacedFileSystem : public platform::ForwardingFileSystem {
 public:
  explicit PacedFileSystem(platform::FileSystem& inner) : ForwardingFileSystem(inner) {}
  platform::IoStatus Write(platform::FileHandle handle, const void* data, std::size_t size) override {
    if (BeforeWrite) BeforeWrite();
    return ForwardingFileSystem::Write(handle, data, size);
  }
  std::function<void()> BeforeWrite;
};

// Counts the panels' relists and the batch-row marks on the way to the settings.
struct Window : engine::PanelRefresher, engine::BatchSource {
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem disk;
  PacedFileSystem fs{disk};
  ui::TQtHost host;
  engine::SyncContext context{fs, host, tree.Root()};
  settings::SettingsState settings;
  settings::SettingsBatchSource grid{context, settings};
  std::unique_ptr<ui::TMainSyncForm> form;
  int marks = 0;
  int relists = 0;

  Window() {
    context.Batch = this;
    context.Panels = this;
    form = std::make_unique<ui::TMainSyncForm>(context, settings, fs, settings::DefaultConfigFilePath(tree.Root()));
    host.SetForm(form.get());
  }
  ~Window() { host.SetForm(nullptr); }
  void RefreshFileListings() override { ++relists; }
  int RowCount() const override { return grid.RowCount(); }
  bool IsBatchItem(int row) const override { return grid.IsBatchItem(row); }
  std::string RowSource(int row) const override { return grid.RowSource(row); }
  std::string RowTarget(int row) const override { return grid.RowTarget(row); }
  int SelectedRow() const override { return grid.SelectedRow(); }
  void SelectRow(int row) override { grid.SelectRow(row); }
  int InitiateBatchItem(int row) override { return grid.InitiateBatchItem(row); }
  bool RowsAfterSelected() const override { return grid.RowsAfterSelected(); }
  void MarkSelectedRowChanged() override {
    ++marks;
    grid.MarkSelectedRowChanged();
  }
  void UpdateBatchRunState() override { grid.UpdateBatchRunState(); }
  // Closes the window with "Save Settings On Exit" checked and reads back what it saved.
  settings::SettingsState SavedOnClose() {
    settings.SaveSettingsOnExit = true;
    form->close();
    settings::SettingsState saved;
    const std::string file = settings::DefaultConfigFilePath(tree.Root());
    settings::ReadProConfig(context, saved, fs, file, file);
    return saved;
  }
  template <typename T>
  T* Get(const char* name) {
    T* control = form->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
};

// The window shown and active with the option panes expanded on `pane`, as a user has it.
void ShowPane(Window& w, int pane) {
  w.form->show();
  w.form->activateWindow();
  if (!QTest::qWaitForWindowActive(w.form.get())) qFatal("the window did not become active");
  if (!w.form->MenuItem("ExpandOptions1")->isChecked()) w.form->ShowOptionsButtonClick(true);
  w.form->SetTabs2AndMenus(pane);
}

// A click into `widget`, as a user gives it the focus; the widget that took it.
QWidget* ClickInto(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
  return QApplication::focusWidget();
}

// Keys go where the user's keys go: to the widget that has the focus.
void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QWidget* target = QApplication::activePopupWidget();
  if (target == nullptr) target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  QTest::keyClick(target, key, modifiers);
}

// The access key of a caption: the letter after a single "&", in upper case; none without.
QChar AccessKey(const QString& caption) {
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return {};
}

// Which control holds each access key; a key held by two is named with both.
class KeyTable {
 public:
  void Add(QChar key, const QString& holder) {
    if (!key.isNull()) holders_[key] << holder;
  }
  [[nodiscard]] QString Clashes() const {
    QStringList clashes;
    for (auto it = holders_.begin(); it != holders_.end(); ++it) {
      if (it.value().size() > 1) {
        clashes << QStringLiteral("Alt+%1: %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
      }
    }
    return clashes.join(QStringLiteral("; "));
  }

 private:
  QMap<QChar, QStringList> holders_;
};

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

}  // namespace

class MainSyncFormTest : public QObject {
  Q_OBJECT
 private slots:
  void TwinExchangeEndsAfterOneRound();
  void SyncCommandsNeedAddOrUpdate();
  void TodayWritesTheUpperBound();
  void AllGivesTheWholeRange();
  void ExclusionRebuiltAtEveryChangeRelistedOnKeys();
  void HistoryBoxesTakeTheKeysTheUserTypes_data();
  void HistoryBoxesTakeTheKeysTheUserTypes();
  void HistoryBoxesAreStoredWithTheSettings();
  void TheWindowsPlaceIsStoredWhereTheUserLeftIt();
  void EmptiedSizeFieldShowsZero();
  void StatusMsgRules();
  void SetCursorNeverBelowZero();
  void CtrlETogglesThePanesOnly();
  void AccessKeysOfEveryPageAndPane();
  void ExpandedWindowFitsTheScreen_data();
  void ExpandedWindowFitsTheScreen();
  void RunLockTable();
  void ControlsFollowTheDataAlone();
  void CloseSkipsSavingWhileRunBatchList();
  void ExitAnsweredNoKeepsTheRun();
  void RunFromTheWindowCopiesTheFiles();
  void KeysDuringARunStopTheWholeRun_data();
  void KeysDuringARunStopTheWholeRun();
  void RecentFolderCaptionSplits_data();
  void RecentFolderCaptionSplits();
  void RecentFolderItemPointsThePanels_data();
  void RecentFolderItemPointsThePanels();
  void RecentFolderItemsFollowTheSettings();
  void CustomHelpItemFollowsCustom1Txt();
  void AdministrativePasswordChange_data();
  void AdministrativePasswordChange();
  void ArchivePasswordChangeAndSave();
  void UnattendedRunWindow();
  void AccessGuardKeepsTheWindow();
  void MonitorBoxIsTheMonitor();
  void RunCommandSaysWhatItDoes();
  void ReplicaCanBeCompressedByClicks();
  void ShowHintsGovernsTipsAndStatusLine();
  void RunTakesTheBatchPageAway();
  void ZipRunShowsItsLabel();
  void RightClickTurnsTheCompressionAround();
  void BusyCursorSparesTheCommands();
  void HelpItemOpensTheContents();
  void LongNamesShortenedWithTheirTip();
  void WindowCarriesTheProgramIcon();
  void SmallScreenKeepsEveryCommandOnIt();
  void ControlsShowTheirState();
  void EveryOptionControlIsBoundToItsOwnOption();
  void ScheduleBoxIsTheSchedule();
  void TitleAndAboutBoxShowThePackagesVersion();
};

void MainSyncFormTest::TwinExchangeEndsAfterOneRound() {
  const struct {
    const char* twin;
    const char* option;
  } pairs[] = {{"SyncOptAdd", "AddFilesOption"}, {"SyncOptUpdate", "UpdateFilesOption"},
               {"SyncOptIncludeSub", "IncludeSubFolderOption"}};
  for (const auto& pair : pairs) {
    Window w;
    auto* twin = w.Get<QCheckBox>(pair.twin);
    auto* option = w.Get<QCheckBox>(pair.option);
    twin->click();
    QVERIFY2(!option->isChecked(), pair.twin);
    QVERIFY(!twin->isChecked());
    // One change of the option, one mark of the batch row: no second round.
    QCOMPARE(w.marks, 1);
    option->click();
    QVERIFY(twin->isChecked());
    QCOMPARE(w.marks, 2);
  }
}

void MainSyncFormTest::SyncCommandsNeedAddOrUpdate() {
  Window w;
  auto* sync = w.Get<QPushButton>("SyncButton");
  auto* report = w.Get<QPushButton>("PreReportButton");
  w.Get<QCheckBox>("AddFilesOption")->click();
  QVERIFY(sync->isEnabled());
  w.Get<QCheckBox>("SyncOptUpdate")->click();
  QVERIFY(!sync->isEnabled());
  QVERIFY(!report->isEnabled());
  // A run lock released afterwards leaves them off.
  w.form->EnableMainControls(false);
  w.form->EnableMainControls(true);
  QVERIFY(!sync->isEnabled());
  w.Get<QCheckBox>("SyncOptAdd")->click();
  QVERIFY(sync->isEnabled());
  QVERIFY(report->isEnabled());
}

void MainSyncFormTest::TodayWritesTheUpperBound() {
  Window w;
  w.Get<QRadioButton>("UseDatesFromTo")->click();
  auto* from = w.Get<QLineEdit>("UseDateFrom");
  const QString before = from->text();
  w.Get<QPushButton>("TodayFrom")->click();
  const QString today = QString::fromStdString(engine::TypedDateText(platform::DosToday(w.context.Time)));
  QCOMPARE(w.Get<QLineEdit>("UseDateTo")->text(), today);
  QCOMPARE(from->text(), before);
  QCOMPARE(w.context.Options.DateToLabel, engine::ParseTypedDate(today.toStdString()));
}

void MainSyncFormTest::AllGivesTheWholeRange() {
  Window w;
  w.Get<QRadioButton>("UseDatesFromTo")->click();
  w.Get<QLineEdit>("UseDateFrom")->setText(QStringLiteral("03/04/05"));
  w.Get<QLineEdit>("UseDateFrom")->textEdited(QStringLiteral("03/04/05"));
  QVERIFY(!w.Get<QLabel>("UseFileDatesLabel")->text().startsWith(QStringLiteral("File Dates: 01/01/80")));
  w.Get<QRadioButton>("UseDatesAll")->click();
  const QString expected = QStringLiteral("File Dates: ") +
                           QString::fromStdString(platform::ShortDateText(0x00210000)) + QStringLiteral(" To: ") +
                           QString::fromStdString(platform::ShortDateText(platform::DosToday(w.context.Time)));
  QCOMPARE(w.Get<QLabel>("UseFileDatesLabel")->text(), expected);
  QVERIFY(!w.Get<QLineEdit>("UseDateFrom")->isEnabled());
  QVERIFY(w.relists > 0);
}

void MainSyncFormTest::ExclusionRebuiltAtEveryChangeRelistedOnKeys() {
  Window w;
  ShowPane(w, 0);
  auto* box = w.Get<QComboBox>("ExcludeString");
  QCOMPARE(ClickInto(box->lineEdit()), box);
  Type(QStringLiteral(".BAK;.T"));
  QCOMPARE(w.context.Options.ExcludeList, (std::vector<std::string>{".BAK", ".T"}));
  QCOMPARE(w.relists, 0);
  Press(Qt::Key_Return);
  QCOMPARE(w.relists, 1);
  QVERIFY(box->findText(QStringLiteral(".BAK;.T")) >= 0);
  // Delete with a text that is not in the history removes nothing and shows the first entry.
  const int entries = box->count();
  box->lineEdit()->setText(QStringLiteral("nothing-like-it"));
  Press(Qt::Key_Delete);
  QCOMPARE(box->count(), entries);
  QCOMPARE(box->currentText(), box->itemText(0));
  QCOMPARE(w.relists, 2);
  // A text typed after the drop-down closed relists nothing; an entry chosen from the opened
  // drop-down relists once.
  box->lineEdit()->setText(QStringLiteral(".OLD"));
  QCOMPARE(w.relists, 2);
  QVERIFY(box->count() > 1);
  box->showPopup();
  box->setCurrentIndex(1);
  box->hidePopup();
  QCOMPARE(w.context.Options.ExcludeString, box->itemText(1).toStdString());
  QCOMPARE(w.relists, 3);
}

void MainSyncFormTest::HistoryBoxesTakeTheKeysTheUserTypes_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("typed");
  // An entry chosen with the arrow key relists the include box's panels, not the exclude box's.
  QTest::addColumn<int>("arrowRelists");
  QTest::newRow("exclusions") << QStringLiteral("ExcludeString") << QStringLiteral(".BAK;.XYZ;") << 0;
  QTest::newRow("include wildcards") << QStringLiteral("IncludeString") << QStringLiteral("*.TXT;*.LOG;") << 1;
}

void MainSyncFormTest::HistoryBoxesTakeTheKeysTheUserTypes() {
  QFETCH(QString, box);
  QFETCH(QString, typed);
  Window w;
  ShowPane(w, 0);
  auto* field = w.Get<QComboBox>(box.toLatin1().constData());
  const QStringList design = Items(field);
  QCOMPARE(ClickInto(field->lineEdit()), field);
  field->lineEdit()->selectAll();
  Type(typed);
  QCOMPARE(field->currentText(), typed);
  // Enter keeps the text in the history, once.
  Press(Qt::Key_Return);
  Press(Qt::Key_Return);
  QCOMPARE(Items(field), design + QStringList{typed});
  QCOMPARE(w.relists, 2);
  // Delete takes it out again and shows the first entry, whose text stays whole.
  Press(Qt::Key_Delete);
  QCOMPARE(Items(field), design);
  QCOMPARE(field->currentText(), design.front());
  QCOMPARE(QString::fromStdString(box == QStringLiteral("ExcludeString") ? w.context.Options.ExcludeString
                                                                          : w.context.Options.IncludeString),
           design.front());
  QCOMPARE(w.relists, 3);
  QFETCH(int, arrowRelists);
  Press(Qt::Key_Down);
  QCOMPARE(field->currentText(), design.at(1));
  QCOMPARE(w.relists, 3 + arrowRelists);
}

void MainSyncFormTest::HistoryBoxesAreStoredWithTheSettings() {
  const std::string stored =
      "[Misc Options]\r\nCompile Date=April 14, 1997\r\n"
      "[Exclude File List]\r\n0=.SWP;.OBJ;\r\n1=_BLANK_\r\n2=.TMP;\r\n"
      "[Include Filter List]\r\n1=*.TXT\r\n2=*.*\r\n";
  const auto load = [](Window& w, const std::string& text) {
    w.tree.AddFile("RU35Dav.CFG", text);
    settings::LoadStartupSettings(w.context, w.settings, w.fs, settings::DefaultConfigFilePath(w.tree.Root()));
    w.form->Repaint(engine::Changed::Everything);
  };
  std::string saved;
  {
    Window w;
    load(w, stored);
    auto* exclude = w.Get<QComboBox>("ExcludeString");
    auto* include = w.Get<QComboBox>("IncludeString");
    QCOMPARE(Items(exclude), (QStringList{".SWP;.OBJ;", "", ".TMP;"}));
    QCOMPARE(exclude->currentText(), QStringLiteral(".SWP;.OBJ;"));
    QCOMPARE(Items(include), (QStringList{"*.TXT", "*.*"}));
    QCOMPARE(include->currentText(), QStringLiteral("*.TXT"));
    // A new exclusion typed, and one entry added by Enter, then the window closed.
    ShowPane(w, 0);
    QCOMPARE(ClickInto(include->lineEdit()), include);
    include->lineEdit()->selectAll();
    Type(QStringLiteral("*.DOC"));
    Press(Qt::Key_Return);
    QCOMPARE(ClickInto(exclude->lineEdit()), exclude);
    exclude->lineEdit()->selectAll();
    Type(QStringLiteral(".BAK;.XYZ;"));
    w.settings.SaveSettingsOnExit = true;
    w.form->close();
    QVERIFY(!w.form->isVisible());
    saved = halvoren::testing::ReadWhole(settings::DefaultConfigFilePath(w.tree.Root()));
  }
  // The next start shows what was typed and the stored histories with it.
  Window next;
  load(next, saved);
  auto* exclude = next.Get<QComboBox>("ExcludeString");
  auto* include = next.Get<QComboBox>("IncludeString");
  QCOMPARE(exclude->currentText(), QStringLiteral(".BAK;.XYZ;"));
  QCOMPARE(Items(exclude), (QStringList{".BAK;.XYZ;", ".SWP;.OBJ;", "", ".TMP;"}));
  QCOMPARE(next.context.Options.ExcludeList, (std::vector<std::string>{".BAK", ".XYZ"}));
  QCOMPARE(include->currentText(), QStringLiteral("*.DOC"));
  QCOMPARE(Items(include), (QStringList{"*.DOC", "*.TXT", "*.*"}));
}

// Moved by the user and closed, the window opens there next time; a window parked off the
// screen for an unattended run does not store that place.
void MainSyncFormTest::TheWindowsPlaceIsStoredWhereTheUserLeftIt() {
  const struct {
    const char* Label;
    int Left;
    int Top;
    int SavedLeft;
    int SavedTop;
  } cases[] = {
      {"Moved", 123, 77, 123, 77},
      {"Parked", 99999, 77, 50, 100},
  };
  for (const auto& c : cases) {
    Window w;
    w.settings.ScreenWidth = 1280;
    w.form->show();
    w.form->move(c.Left, c.Top);
    QTRY_COMPARE(w.form->pos(), QPoint(c.Left, c.Top));
    w.settings.SaveSettingsOnExit = true;
    w.form->close();
    const std::string saved = halvoren::testing::ReadWhole(settings::DefaultConfigFilePath(w.tree.Root()));
    QVERIFY2(saved.find("MainLeft=" + std::to_string(c.SavedLeft) + "\r\n") != std::string::npos, c.Label);
    QVERIFY2(saved.find("MainTop=" + std::to_string(c.SavedTop) + "\r\n") != std::string::npos, c.Label);
  }
}

void MainSyncFormTest::EmptiedSizeFieldShowsZero() {
  for (const char* name : {"MinFileSize", "MaxFileSize"}) {
    Window w;
    auto* field = w.Get<QLineEdit>(name);
    field->setText(QStringLiteral("1200"));
    QCOMPARE(name == std::string("MinFileSize") ? w.context.Options.MinFileSize : w.context.Options.MaxFileSize,
             std::string("1200"));
    field->clear();
    QCOMPARE(field->text(), QStringLiteral("0"));
    QCOMPARE(name == std::string("MinFileSize") ? w.context.Options.MinFileSize : w.context.Options.MaxFileSize,
             std::string("0"));
  }
}

void MainSyncFormTest::StatusMsgRules() {
  Window w;
  auto* status = w.Get<QLabel>("StatusPanel");
  w.form->StatusMsg("Working.....");
  QCOMPARE(status->text(), QStringLiteral("Working....."));
  w.context.State.OperationActive = true;
  w.form->StatusMsg("Ready");
  QCOMPARE(status->text(), QStringLiteral("Working....."));
  w.context.State.OperationActive = false;
  w.context.QuietLevel = 2;
  w.form->StatusMsg("Copying");
  QCOMPARE(status->text(), QStringLiteral("Working....."));
  w.context.QuietLevel = 0;
  // An identical text is not shown again: the label changed behind it keeps its own text.
  status->setText(QStringLiteral("elsewhere"));
  w.form->StatusMsg("Working.....");
  QCOMPARE(status->text(), QStringLiteral("elsewhere"));
}

void MainSyncFormTest::SetCursorNeverBelowZero() {
  Window w;
  auto* stop = w.Get<QPushButton>("StopButton");
  w.form->SetCursor(true);
  QVERIFY(stop->isEnabled());
  w.form->SetCursor(false);
  w.form->SetCursor(false);
  QCOMPARE(w.context.BusyCount, 0);
  QVERIFY(!stop->isEnabled());
  w.form->SetCursor(true);
  QCOMPARE(w.context.BusyCount, 1);
  QVERIFY(stop->isEnabled());
}

void MainSyncFormTest::CtrlETogglesThePanesOnly() {
  Window w;
  w.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  auto* panes = w.Get<QWidget>("Notebook2");
  QAction* messages = w.form->MenuItem("DisplayMessages");
  const bool messagesBefore = messages->isChecked();
  QVERIFY(!panes->isVisible());
  QTest::keyClick(w.form.get(), Qt::Key_E, Qt::ControlModifier);
  QVERIFY(panes->isVisible());
  QCOMPARE(w.form->height(), w.form->ExpandedHeight());
  QTest::keyClick(w.form.get(), Qt::Key_E, Qt::ControlModifier);
  QVERIFY(!panes->isVisible());
  QCOMPARE(w.form->height(), w.form->CollapsedHeight());
  QCOMPARE(messages->isChecked(), messagesBefore);
  QCOMPARE(w.context.Options.DisplayMessages, messagesBefore);
  QVERIFY(w.form->ExpandedHeight() > w.form->CollapsedHeight());
}

void MainSyncFormTest::AccessKeysOfEveryPageAndPane() {
  // A key belongs to the controls a press can reach: the menu bar's titles and the visible,
  // enabled controls of the window. Every page is looked at with the panes collapsed and with
  // each pane, while the window waits and while an operation runs.
  Window w;
  ShowPane(w, 0);
  QMenuBar* bar = w.form->menuBar();
  // Between two presses the opened menu or the about window is closed and the window is the
  // active one again (the offscreen platform may hand the activation to a closed menu late).
  const auto activate = [&w] {
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(w.form.get());
  };
  const auto closePopups = [&activate] {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    activate();
  };
  QSignalSpy about(w.form->MenuItem("AboutHalvoren1"), &QAction::triggered);
  QStringList problems;
  for (const bool running : {false, true}) {
    if (running) {
      w.context.State.RunActive = true;
      w.form->SetCursor(true);
      w.form->EnableMainControls(false);
    }
    for (int page = 0; page < 3; ++page) {
      for (int pane = -1; pane < 6; ++pane) {
        const bool expanded = pane >= 0;
        if (w.form->MenuItem("ExpandOptions1")->isChecked() != expanded) w.form->ShowOptionsButtonClick(true);
        if (expanded) w.form->SetTabs2AndMenus(pane);
        w.form->SetTabs1AndMenus(page);
        const QString scope = QStringLiteral("page %1, pane %2%3").arg(page).arg(pane).arg(running ? ", running" : "");
        KeyTable keys;
        for (QAction* title : bar->actions()) {
          if (title->isVisible()) keys.Add(AccessKey(title->text()), QStringLiteral("menu ") + title->text());
        }
        for (QAbstractButton* button : w.form->findChildren<QAbstractButton*>()) {
          if (button->isVisible() && button->isEnabled()) keys.Add(AccessKey(button->text()), button->objectName());
        }
        for (QLabel* label : w.form->findChildren<QLabel*>()) {
          if (label->buddy() != nullptr && label->isVisible()) keys.Add(AccessKey(label->text()), label->objectName());
        }
        for (QGroupBox* group : w.form->findChildren<QGroupBox*>()) {
          if (group->isVisible() && group->isEnabled()) keys.Add(AccessKey(group->title()), group->objectName());
        }
        for (QTabBar* tabs : w.form->findChildren<QTabBar*>()) {
          if (!tabs->isVisible()) continue;
          for (int i = 0; i < tabs->count(); ++i) keys.Add(AccessKey(tabs->tabText(i)), tabs->objectName());
        }
        if (!keys.Clashes().isEmpty()) problems << scope + QStringLiteral(": ") + keys.Clashes();

        // Each key pressed with the focus in a text field of the scope, where there is one, as a
        // user clicks into it first.
        activate();
        QLineEdit* field = nullptr;
        for (QLineEdit* edit : w.form->findChildren<QLineEdit*>()) {
          if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) {
            field = edit;
            break;
          }
        }
        const auto focusField = [field] {
          if (field != nullptr) ClickInto(field);
        };
        // The about shortcut is the window's, also in a text field.
        if (field != nullptr) {
          focusField();
          const qsizetype before = about.count();
          Press(Qt::Key_A, Qt::ControlModifier);
          if (about.count() != before + 1) {
            const QString name = field->objectName().isEmpty() ? field->parent()->objectName() : field->objectName();
            problems << scope + QStringLiteral(": Ctrl+A in ") + name;
          }
          if (auto* box = w.form->findChild<QWidget*>(QStringLiteral("AboutBox"))) box->hide();
          activate();
        }
        // Each menu opens at the first press of its key.
        for (QAction* title : bar->actions()) {
          const QChar key = AccessKey(title->text());
          if (!title->isVisible() || key.isNull()) continue;
          focusField();
          Press(static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
          if (QApplication::activePopupWidget() != title->menu()) {
            problems << scope + QStringLiteral(": Alt+") + key + QStringLiteral(" did not open ") + title->text();
          }
          closePopups();
        }
      }
    }
  }
  w.context.State.RunActive = false;
  w.form->SetCursor(false);
  w.form->EnableMainControls(true);

  // Within each menu the items' keys are their own.
  for (QAction* title : bar->actions()) {
    KeyTable keys;
    for (QAction* item : title->menu()->actions()) {
      if (item->isVisible() && !item->isSeparator()) keys.Add(AccessKey(item->text()), item->objectName());
    }
    if (!keys.Clashes().isEmpty()) problems << title->text() + QStringLiteral(": ") + keys.Clashes();
  }
  for (const QString& problem : problems) qWarning("%s", qPrintable(problem));
  QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 key problems, listed above").arg(problems.size())));
}

void MainSyncFormTest::ExpandedWindowFitsTheScreen_data() {
  QTest::addColumn<int>("top");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("screen");
  QTest::addColumn<int>("expected");
  QTest::newRow("fits") << 100 << 400 << 768 << 100;
  QTest::newRow("bottom exactly at the edge") << 368 << 400 << 768 << 368;
  QTest::newRow("moved up") << 500 << 400 << 768 << 343;
  QTest::newRow("never above the top") << 300 << 760 << 768 << 0;
}

void MainSyncFormTest::ExpandedWindowFitsTheScreen() {
  QFETCH(int, top);
  QFETCH(int, height);
  QFETCH(int, screen);
  QFETCH(int, expected);
  QCOMPARE(ui::TMainSyncForm::FittedTop(top, height, screen), expected);
}

void MainSyncFormTest::RunLockTable() {
  const char* locked[] = {"SyncButton", "MaxLogFileSize", "RunSyncSched", "AlwaysOverWrite", "SyncOptIncludeSub",
                          "DeleteUnmatched", "CheckArchive", "IncludeString", "UseCompression", "PreReportButton",
                          "UseLogFileCheck", "ListUnMatchedFiles", "UseReportForm", "UseRAS", "BatchSyncGrid"};
  {
    Window w;
    w.form->EnableMainControls(false);
    for (const char* name : locked) QVERIFY2(!w.Get<QWidget>(name)->isEnabled(), name);
    QVERIFY(!w.form->MenuItem("SwapSourceandTarget1")->isEnabled());
    w.form->EnableMainControls(true);
    for (const char* name : locked) {
      if (std::string(name) == "UseRAS") continue;
      QVERIFY2(w.Get<QWidget>(name)->isEnabled(), name);
    }
    // The batch check box needs a first row with both folders.
    QVERIFY(!w.Get<QWidget>("RunBatchList")->isEnabled());
    w.settings.Batch.Active.SetCell(1, settings::kColSource, w.tree.Root());
    w.settings.Batch.Active.SetCell(1, settings::kColTarget, w.tree.Root());
    w.form->EnableMainControls(true);
    QVERIFY(w.Get<QWidget>("RunBatchList")->isEnabled());
  }
  {
    // Replication keeps the file selection locked; only the sub-folder switches follow the lock.
    Window w;
    w.context.QuietLevel = 1;
    engine::SetOption(w.context, engine::Option::ReplicateFolders, true);
    w.context.QuietLevel = 0;
    w.form->EnableMainControls(true);
    for (const char* name : {"IncludeSubFolderOption", "SyncOptIncludeSub", "CreateSubFolder", "ReplicateFolders",
                             "UseCompression", "SyncOptUseCompression"}) {
      QVERIFY2(w.Get<QWidget>(name)->isEnabled(), name);
    }
    for (const char* name : {"CheckArchive", "IncludeString", "MinFileSize"}) {
      QVERIFY2(!w.Get<QWidget>(name)->isEnabled(), name);
    }
    // DeleteUnmatched on: the report switches stay locked, the report button open.
    QVERIFY(!w.Get<QWidget>("ListUnMatchedFiles")->isEnabled());
    QVERIFY(w.Get<QWidget>("DisplayReportFormButton")->isEnabled());
  }
  {
    // With the batch list checked the deletion switches are the batch list's business.
    Window w;
    w.context.Options.RunBatchList = true;
    w.Get<QWidget>("DeleteUnmatched")->setEnabled(true);
    w.form->EnableMainControls(false);
    QVERIFY(w.Get<QWidget>("DeleteUnmatched")->isEnabled());
    QVERIFY(w.Get<QWidget>("CheckArchive")->isEnabled());
    QVERIFY(!w.Get<QWidget>("SyncButton")->isEnabled());
  }
}

void MainSyncFormTest::ControlsFollowTheDataAlone() {
  Window w;
  // "Sort File Lists" belongs to the page with the file lists, whatever repaints the window.
  QAction* sort = w.form->MenuItem("SortFileLists1");
  w.form->MenuItem("Synchronization1")->trigger();
  w.form->Repaint(engine::Changed::Options);
  QVERIFY(!sort->isEnabled());
  w.form->EnableMainControls(false);
  w.form->EnableMainControls(true);
  QVERIFY(!sort->isEnabled());
  w.form->MenuItem("FolderSelections1")->trigger();
  QVERIFY(sort->isEnabled());

  settings::BatchGrid& active = w.settings.Batch.Active;
  for (int row : {1, 2}) {
    active.SetCell(row, settings::kColSource, w.tree.Root());
    active.SetCell(row, settings::kColTarget, w.tree.Root());
    active.SetCell(row, settings::kColAttributes, "39");
  }
  active.SetCell(1, settings::kColReplicate, "-1");
  active.SetCell(1, settings::kColDeleteUnmatched, "-1");
  w.settings.Batch.RunBatchListEnabled = true;
  settings::SetRunBatchList(w.context, w.settings, true);
  QVERIFY(w.context.Options.ReplicateFolders);
  // A row without replication made current keeps the file selection with the batch list.
  settings::SelectActiveRow(w.context, w.settings, 2, true);
  QVERIFY(!w.context.Options.ReplicateFolders);
  w.form->Repaint(engine::Changed::Options);
  for (const char* name : {"CheckArchive", "IncludeString", "DeleteUnmatched", "SyncOptReplicate"}) {
    QVERIFY2(!w.Get<QWidget>(name)->isEnabled(), name);
  }
  QVERIFY(w.Get<QWidget>("IncludeSubFolderOption")->isEnabled());

  // Switched off and on again quietly, the batch list leaves the options to the user; a control
  // greyed behind the window's back is no state of its own.
  settings::SetRunBatchList(w.context, w.settings, false);
  w.context.QuietLevel = 1;
  settings::SetRunBatchList(w.context, w.settings, true);
  w.context.QuietLevel = 0;
  w.Get<QWidget>("SyncOptReplicate")->setEnabled(false);
  w.form->Repaint(engine::Changed::Options);
  QVERIFY(w.Get<QWidget>("SyncOptReplicate")->isEnabled());
  QVERIFY(w.Get<QWidget>("CheckArchive")->isEnabled());

  // Replicated that way, the target may still be an archive, kept as the user chooses.
  w.context.QuietLevel = 1;
  engine::SetOption(w.context, engine::Option::ReplicateFolders, true);
  engine::SetOption(w.context, engine::Option::UseCompression, true);
  w.context.QuietLevel = 0;
  w.form->Repaint(engine::Changed::Options);
  QVERIFY(!w.Get<QWidget>("CheckArchive")->isEnabled());
  for (const char* name : {"UseCompression", "CompressExpand", "CompressionSpeed", "ChgPassWordButton"}) {
    QVERIFY2(w.Get<QWidget>(name)->isEnabled(), name);
  }
}

void MainSyncFormTest::CloseSkipsSavingWhileRunBatchList() {
  for (const bool batch : {false, true}) {
    Window w;
    w.settings.SaveSettingsOnExit = true;
    w.context.Options.RunBatchList = batch;
    const std::string file = settings::DefaultConfigFilePath(w.tree.Root());
    w.form->show();
    w.form->close();
    QCOMPARE(QFile::exists(QString::fromStdString(file)), !batch);
  }
}

void MainSyncFormTest::ExitAnsweredNoKeepsTheRun() {
  Window w;
  // A run in the middle of its walk: busy and RunActive.
  w.context.State.RunActive = true;
  w.form->SetCursor(true);
  QVERIFY(w.Get<QPushButton>("StopButton")->isEnabled());
  QString asked;
  AnswerNextBox(QMessageBox::No, &asked);
  w.form->ExitCommand();
  QCOMPARE(asked, QStringLiteral("Are you sure you want to terminate the current operation?"));
  QCOMPARE(w.context.State.StopRequest, 0);
  QVERIFY(!w.context.State.RunStopped);
  // Yes: the stop is confirmed for the run's next poll and the window waits for the run's end.
  AnswerNextBox(QMessageBox::Yes);
  w.form->ExitCommand();
  QCOMPARE(w.context.State.StopRequest, 2);
  w.context.State.RunActive = false;
}

void MainSyncFormTest::RunFromTheWindowCopiesTheFiles() {
  Window w;
  w.tree.AddFile("src/a.txt", "alpha");
  w.tree.AddFile("src/sub/b.txt", "beta");
  w.tree.AddFolder("dst");
  w.context.SourcePanel.Folder = w.tree.Path("src");
  w.context.TargetPanel.Folder = w.tree.Path("dst");
  w.form->Repaint(engine::Changed::Everything);
  w.form->show();
  w.Get<QPushButton>("SyncButton")->click();
  QCOMPARE(w.Get<QLabel>("StatusPanel")->text(), QStringLiteral("Done!"));
  QVERIFY(QFile::exists(QString::fromStdString(w.tree.Path("dst/src/sub/b.txt"))));
  QCOMPARE(w.Get<QLabel>("TotFilesAdded")->text(), QStringLiteral("2"));
  QVERIFY(w.Get<QPushButton>("SyncButton")->isEnabled());
  QVERIFY(!w.Get<QPushButton>("StopButton")->isEnabled());
}

void MainSyncFormTest::KeysDuringARunStopTheWholeRun_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<bool>("closes");
  // The run started by the Synchronize command, or by a timer of the program (the schedule, the
  // monitor, the automatic start).
  QTest::addColumn<bool>("byCommand");
  QTest::newRow("Stop by its access key, Yes") << int(Qt::Key_S) << int(Qt::AltModifier) << true << false << true;
  QTest::newRow("Escape, Yes") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true << false << true;
  QTest::newRow("Enter, Yes") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << false << true;
  QTest::newRow("Exit by its access key, Yes") << int(Qt::Key_X) << int(Qt::AltModifier) << true << true << true;
  QTest::newRow("Exit by its access key, No") << int(Qt::Key_X) << int(Qt::AltModifier) << false << false << true;
  QTest::newRow("Exit, Yes, a timer's run") << int(Qt::Key_X) << int(Qt::AltModifier) << true << true << false;
}

void MainSyncFormTest::KeysDuringARunStopTheWholeRun() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, yes);
  QFETCH(bool, closes);
  QFETCH(bool, byCommand);
  Window w;
  // Five folders of one file each; every write takes a moment, so a copy spans several rounds
  // of event handling.
  const char* folders[] = {"D1", "D2", "D3", "D4", "D5"};
  for (const char* folder : folders) {
    w.tree.AddFile(std::string("src/") + folder + "/data.bin", std::string(2 * 1024 * 1024, 'x'));
  }
  w.tree.AddFolder("dst");
  w.context.SourcePanel.Folder = w.tree.Path("src");
  w.context.TargetPanel.Folder = w.tree.Path("dst");
  w.form->Repaint(engine::Changed::Everything);
  ShowPane(w, 0);
  w.form->SetTabs1AndMenus(1);
  bool pressed = false;
  w.fs.BeforeWrite = [&] {
    if (!pressed) {
      pressed = true;
      // Handled at the run's next round of events, as a key the user presses during the copy.
      QTimer::singleShot(0, [key, modifiers] {
        Press(static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
      });
    }
    QThread::usleep(1000);
  };
  QString asked;
  const ModalScript answer({[&asked, yes](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr) qFatal("a message box was expected");
    asked = box->text();
    box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
  }});
  if (byCommand) {
    Press(Qt::Key_S, Qt::AltModifier);
  } else {
    QTimer::singleShot(0, [&w] { (void)engine::SyncButtonClick(w.context, engine::Originator::SyncButton); });
  }
  QTRY_VERIFY_WITH_TIMEOUT(w.Get<QLabel>("StatusPanel")->text().startsWith(QStringLiteral("Done")), 60000);
  QCOMPARE(asked, QStringLiteral("Are you sure you want to terminate the current operation?"));
  int copied = 0;
  for (const char* folder : folders) {
    if (QFile::exists(QString::fromStdString(w.tree.Path(std::string("dst/src/") + folder + "/data.bin")))) ++copied;
  }
  if (yes) {
    // The file being copied is given up and no later folder is started.
    QVERIFY2(copied <= 1, qPrintable(QStringLiteral("%1 folders copied after the stop").arg(copied)));
    QVERIFY(w.context.State.RunStopped);
  } else {
    QCOMPARE(copied, 5);
    QVERIFY(!w.context.State.RunStopped);
  }
  if (byCommand) QVERIFY(!w.Get<QPushButton>("StopButton")->isEnabled());
  QTRY_COMPARE(w.form->isVisible(), !closes);
}

void MainSyncFormTest::RecentFolderCaptionSplits_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("target");
  QTest::newRow("pair") << "/data >> /backup" << true << "/data" << "/backup";
  QTest::newRow("blanks inside names") << "/my data >> /b a" << true << "/my data" << "/b a";
  QTest::newRow("first separator splits") << "/a >> /b >> c" << true << "/a" << "/b >> c";
  QTest::newRow("no separator") << "/data /backup" << false << "" << "";
  QTest::newRow("no blanks around") << "/data>>/backup" << false << "" << "";
  QTest::newRow("empty source") << " >> /backup" << false << "" << "";
  QTest::newRow("empty target") << "/data >> " << false << "" << "";
}

void MainSyncFormTest::RecentFolderCaptionSplits() {
  QFETCH(QString, caption);
  QFETCH(bool, ok);
  QFETCH(QString, source);
  QFETCH(QString, target);
  std::string gotSource;
  std::string gotTarget;
  QCOMPARE(ui::SplitRecentFolder(caption.toStdString(), gotSource, gotTarget), ok);
  if (!ok) return;
  QCOMPARE(QString::fromStdString(gotSource), source);
  QCOMPARE(QString::fromStdString(gotTarget), target);
}

void MainSyncFormTest::RecentFolderItemPointsThePanels_data() {
  QTest::addColumn<bool>("sourceThere");
  QTest::addColumn<bool>("targetThere");
  QTest::newRow("both there") << true << true;
  QTest::newRow("target gone") << true << false;
  QTest::newRow("source gone") << false << true;
}

// The source panel moves first; a missing folder stops the choice there.
void MainSyncFormTest::RecentFolderItemPointsThePanels() {
  QFETCH(bool, sourceThere);
  QFETCH(bool, targetThere);
  Window w;
  w.tree.AddFolder("old-source");
  w.tree.AddFolder("old-target");
  if (sourceThere) w.tree.AddFolder("new-source");
  if (targetThere) w.tree.AddFolder("new-target");
  w.context.SourcePanel.Folder = w.tree.Path("old-source");
  w.context.TargetPanel.Folder = w.tree.Path("old-target");
  w.settings.RecentFolders[1] = w.tree.Path("new-source") + " >> " + w.tree.Path("new-target");
  w.settings.RecentFolderVisible[1] = true;
  w.form->Repaint(engine::Changed::Everything);
  const int relists = w.relists;
  w.form->MenuItem("RecentFolder2")->trigger();
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path(sourceThere ? "new-source" : "old-source"));
  QCOMPARE(w.context.TargetPanel.Folder, w.tree.Path(sourceThere && targetThere ? "new-target" : "old-target"));
  QCOMPARE(w.relists > relists, sourceThere);
  QCOMPARE(w.Get<ui::TShortLabel>("SyncSource")->FullText(), QString::fromStdString(w.context.SourcePanel.Folder));
}

void MainSyncFormTest::RecentFolderItemsFollowTheSettings() {
  Window w;
  w.settings.RecentFolders = {"/a >> /b", "/R&D >> /x", "", ""};
  w.settings.RecentFolderVisible = {true, true, false, false};
  w.settings.RecentSeparatorVisible = true;
  w.form->Repaint(engine::Changed::Everything);
  QVERIFY(w.form->MenuItem("RecentSeparator")->isVisible());
  QVERIFY(w.form->MenuItem("RecentFolder1")->isVisible());
  QCOMPARE(w.form->MenuItem("RecentFolder1")->text(), QStringLiteral("/a >> /b"));
  // An ampersand in a folder name is shown, not taken for an access key.
  QCOMPARE(w.form->MenuItem("RecentFolder2")->text(), QStringLiteral("/R&&D >> /x"));
  QVERIFY(!w.form->MenuItem("RecentFolder3")->isVisible());
  w.settings.RecentFolderVisible = {false, false, false, false};
  w.settings.RecentSeparatorVisible = false;
  w.form->Repaint(engine::Changed::Everything);
  QVERIFY(!w.form->MenuItem("RecentSeparator")->isVisible());
  QVERIFY(!w.form->MenuItem("RecentFolder1")->isVisible());
}

void MainSyncFormTest::CustomHelpItemFollowsCustom1Txt() {
  Window w;
  w.form->show();
  QVERIFY(!w.form->MenuItem("CustomItem")->isVisible());
  QVERIFY(!w.form->MenuItem("CustomSeparator")->isVisible());
  w.tree.AddFile("Custom1.TXT", "Site Contacts\r\nHelp desk 555-0100\r\n");
  // The file is read each time the window is shown.
  w.form->hide();
  w.form->show();
  QAction* item = w.form->MenuItem("CustomItem");
  QVERIFY(item->isVisible());
  QVERIFY(w.form->MenuItem("CustomSeparator")->isVisible());
  QCOMPARE(item->text(), QStringLiteral("Site Contacts"));
  QCOMPARE(w.form->CustomLines(), (std::vector<std::string>{"Site Contacts", "Help desk 555-0100"}));
  QString shown;
  ModalScript script({[&](QWidget* form) {
    shown = form->windowTitle();
    form->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
  }});
  item->trigger();
  QCOMPARE(shown, QStringLiteral("User Form"));
}

void MainSyncFormTest::AdministrativePasswordChange_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<int>("script");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<bool>("told");
  // 0: old "" new "s3cret"; 1: wrong old, told, then cancel; 2: wrong old, told, then right.
  QTest::newRow("first password needs an empty old one") << "" << 0 << "s3cret" << false;
  QTest::newRow("wrong old password then cancel") << "guard" << 1 << "guard" << true;
  QTest::newRow("wrong then right") << "guard" << 2 << "fresh" << true;
}

void MainSyncFormTest::AdministrativePasswordChange() {
  QFETCH(QString, stored);
  QFETCH(int, script);
  QFETCH(QString, expected);
  QFETCH(bool, told);
  Window w;
  w.settings.AdminPassword = stored.toStdString();
  w.settings.PassWordName = "zip-pass";
  QString message;
  std::deque<ModalScript::Step> steps;
  if (script == 0) steps = {ChangeDialog("", "s3cret")};
  if (script == 1) steps = {ChangeDialog("GUARD", "x"), OkBox(&message), CancelDialog()};
  if (script == 2) steps = {ChangeDialog("nope", "x"), OkBox(&message), ChangeDialog("guard", "fresh")};
  ModalScript answers(steps);
  w.Get<QPushButton>("SetAdminPW")->click();
  QCOMPARE(answers.Left(), std::size_t{0});
  QCOMPARE(QString::fromStdString(w.settings.AdminPassword), expected);
  QCOMPARE(message.contains(QStringLiteral("do not recognize that Old Password")), told);
  const settings::StoredPasswords file = settings::ReadPasswordFile(w.fs, w.tree.Root());
  QCOMPARE(file.FileFound, expected != stored);
  if (file.FileFound) {
    QCOMPARE(QString::fromStdString(file.Administrative), expected);
    QCOMPARE(file.Compression, std::string("zip-pass"));
  }
}

void MainSyncFormTest::ArchivePasswordChangeAndSave() {
  Window w;
  compression::ZipComponent zip(w.context, w.settings.PassWordName, w.settings.CompressedExt);
  w.form->SetZip(&zip);
  w.settings.PassWordName = "old-one";
  w.settings.AdminPassword = "admin";
  w.settings.SavePasswordEnabled = false;
  engine::SetOption(w.context, engine::Option::UseCompression, true);
  w.form->Repaint(engine::Changed::Everything);
  QVERIFY(w.Get<QPushButton>("ChgPassWordButton")->isEnabled());
  QVERIFY(!w.Get<QPushButton>("SavePassword")->isEnabled());
  QString message;
  ModalScript answers({ChangeDialog("OLD-ONE", "x"), OkBox(&message), ChangeDialog("old-one", "new-one")});
  w.Get<QPushButton>("ChgPassWordButton")->click();
  QCOMPARE(answers.Left(), std::size_t{0});
  QVERIFY(message.contains(QStringLiteral("do not recognize that Old Password")));
  QCOMPARE(w.settings.PassWordName, std::string("new-one"));
  // Changed, not yet stored: "Save Password" writes the file with both lines.
  QVERIFY(!settings::ReadPasswordFile(w.fs, w.tree.Root()).FileFound);
  QVERIFY(w.Get<QPushButton>("SavePassword")->isEnabled());
  w.Get<QPushButton>("SavePassword")->click();
  const settings::StoredPasswords file = settings::ReadPasswordFile(w.fs, w.tree.Root());
  QCOMPARE(file.Compression, std::string("new-one"));
  QCOMPARE(file.Administrative, std::string("admin"));
  QVERIFY(!w.Get<QPushButton>("SavePassword")->isEnabled());
}

void MainSyncFormTest::UnattendedRunWindow() {
  Window w;
  w.settings.SaveSettingsOnExit = true;
  w.settings.ExpandOptionsDisplay = true;
  w.form->MenuItem("ExpandOptions1")->setChecked(true);
  w.form->ShowOptionsButtonClick(false);
  w.form->SetTabs1AndMenus(0);
  w.form->PrepareUnattendedRun();
  QCOMPARE(w.settings.ShowTopMenu, 1);
  QVERIFY(w.form->MenuItem("Synchronization1")->isChecked());
  QVERIFY(!w.settings.SaveSettingsOnExit);
  QVERIFY(!w.form->MenuItem("SaveSettingsOnExit1")->isChecked());
  QVERIFY(!w.settings.ExpandOptionsDisplay);
  QVERIFY(!w.Get<QWidget>("Notebook2")->isVisibleTo(w.form.get()));
  QCOMPARE(w.form->height(), w.form->CollapsedHeight());
}

void MainSyncFormTest::AccessGuardKeepsTheWindow() {
  Window w;
  w.settings.SaveSettingsOnExit = false;
  int asked = 0;
  bool grant = false;
  w.form->AccessGuard = [&] {
    ++asked;
    return grant;
  };
  w.form->show();
  w.Get<QPushButton>("CloseButton")->click();
  QCOMPARE(asked, 1);
  QVERIFY(w.form->isVisible());
  w.form->close();
  QCOMPARE(asked, 2);
  QVERIFY(w.form->isVisible());
  grant = true;
  w.Get<QPushButton>("CloseButton")->click();
  QCOMPARE(asked, 3);
  QVERIFY(!w.form->isVisible());
}

void MainSyncFormTest::MonitorBoxIsTheMonitor() {
  Window w;
  halvoren::testing::FixedClock clock;
  // Monitor restarts without their pause.
  struct NoPause final : automation::AutomationServices {
    void Sleep(int) override {}
  } noPause;
  automation::AutomationContext automation{w.context, clock, w.tree.Root()};
  automation.UseServices(noPause);
  w.form->SetAutomation(&automation);
  w.tree.AddFolder("source");
  w.context.SourcePanel.Folder = w.tree.Path("source/");
  auto* box = w.Get<QCheckBox>("MonitorSourceDriveCheck");
  const auto watching = [&](std::size_t count) {
    return QTest::qWaitFor([&] { return automation.Watch.Watching() == count; }, 5000);
  };

  // A configuration saved with the monitor on: the start switches it on once.
  w.settings.MonitorAtStart = true;
  automation.Queue.SetRunningRow(3);
  ui::ApplyMonitorAtStart(automation, w.settings);
  w.form->Repaint(engine::Changed::Options);
  QVERIFY(box->isChecked());
  QVERIFY(automation.MonitorSourceDriveCheck);
  QVERIFY(!w.settings.MonitorAtStart);
  QCOMPARE(automation.Queue.RunningRow(), -1);
  QVERIFY(watching(1));
  // The pane lists the watched folder and, once queued, the pending run.
  auto* watched = w.Get<QListWidget>("FolderWatch");
  auto* queue = w.Get<QListWidget>("ListBox1");
  w.form->RepaintAutomationLists();
  QCOMPARE(watched->count(), 1);
  QCOMPARE(watched->item(0)->text(), QString::fromStdString(w.context.SourcePanel.Folder));
  QCOMPARE(queue->count(), 0);
  QVERIFY(automation.Queue.Append(0));
  w.form->RepaintAutomationLists();
  QCOMPARE(queue->count(), 1);
  QCOMPARE(queue->item(0)->text(), QStringLiteral("0"));

  // Unchecking the box ends the watching, and the settings save it off.
  box->click();
  QVERIFY(!automation.MonitorSourceDriveCheck);
  QVERIFY(!w.settings.MonitorSourceDriveCheck);
  QVERIFY(watching(0));
  w.form->RepaintAutomationLists();
  QCOMPARE(watched->count(), 0);
  QCOMPARE(queue->count(), 0);

  // Switched on elsewhere (the "-R" start): the box and the saved value follow.
  automation::SetMonitor(automation, true);
  w.form->Repaint(engine::Changed::Options);
  QVERIFY(box->isChecked());
  const settings::SettingsState saved = w.SavedOnClose();
  QVERIFY(saved.MonitorAtStart);
  automation::SetMonitor(automation, false);
  QVERIFY(watching(0));

  // Without the request nothing is switched on.
  ui::ApplyMonitorAtStart(automation, w.settings);
  QVERIFY(!automation.MonitorSourceDriveCheck);
  w.form->SetAutomation(nullptr);
}

void MainSyncFormTest::RunCommandSaysWhatItDoes() {
  const struct {
    bool replicate;
    bool compression;
    bool expand;
    const char* caption;
    const char* compressionCaption;
    bool sourceRed;
    bool targetRed;
  } cases[] = {
      {false, false, false, "Synchronize &Source to Target", "Use Compression", false, false},
      {true, false, false, "Replicate &Source to Target", "Use Compression", false, false},
      {false, true, false, "Compress &Source to Target", "Compress Target", false, true},
      {false, true, true, "Expand &Source to Target", "Expand Source", true, false},
      {true, true, false, "Compress/Replicate &Source to Target", "Compress Target", false, true},
      {true, true, true, "Expand/Replicate &Source to Target", "Expand Source", true, false},
  };
  for (const auto& c : cases) {
    Window w;
    if (c.compression) w.Get<QCheckBox>("UseCompression")->click();
    if (c.expand) w.Get<QRadioButton>("ExpandSource")->click();
    if (c.replicate) {
      // Quietly, without the replicate notice.
      w.context.QuietLevel = 1;
      engine::SetOption(w.context, engine::Option::ReplicateFolders, true);
      w.context.QuietLevel = 0;
    }
    const QString label = QString::fromLatin1(c.caption);
    QCOMPARE(w.Get<QPushButton>("SyncButton")->text(), label);
    QCOMPARE(w.Get<QCheckBox>("SyncOptUseCompression")->text(), QString::fromLatin1(c.compressionCaption));
    QVERIFY2(w.Get<QLabel>("SyncSource")->styleSheet().contains(QStringLiteral("#d01010")) == c.sourceRed, c.caption);
    QVERIFY2(w.Get<QLabel>("SyncTarget")->styleSheet().contains(QStringLiteral("#d01010")) == c.targetRed, c.caption);
  }
}

// Replication switched on by the user leaves both compression switches to be clicked, and a
// click on either gives the compressed replica.
void MainSyncFormTest::ReplicaCanBeCompressedByClicks() {
  Window w;
  w.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  w.form->ShowOptionsButtonClick(true);
  w.form->SetTabs2AndMenus(0);
  ModalScript notice({[](QWidget* form) { form->findChild<QPushButton*>(QStringLiteral("OkButton"))->click(); }});
  auto* replicate = w.Get<QCheckBox>("ReplicateFolders");
  QTest::mouseClick(replicate, Qt::LeftButton, {}, replicate->rect().center());
  QVERIFY(QTest::qWaitFor([&] { return notice.Left() == 0 && w.context.Options.ReplicateFolders; }, 5000));
  auto* sync = w.Get<QPushButton>("SyncButton");
  QCOMPARE(sync->text(), QStringLiteral("Replicate &Source to Target"));

  // The pane's switch.
  w.form->SetTabs2AndMenus(1);
  auto* pane = w.Get<QCheckBox>("UseCompression");
  QTest::mouseClick(pane, Qt::LeftButton, {}, pane->rect().center());
  QVERIFY(w.context.Options.UseCompression);
  QCOMPARE(sync->text(), QStringLiteral("Compress/Replicate &Source to Target"));
  QVERIFY(w.Get<QWidget>("CompressExpand")->isEnabled());
  // The page's twin switches it off again.
  w.form->SetTabs1AndMenus(1);
  auto* page = w.Get<QCheckBox>("SyncOptUseCompression");
  QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
  QVERIFY(!w.context.Options.UseCompression);
  QCOMPARE(sync->text(), QStringLiteral("Replicate &Source to Target"));
  QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
  QCOMPARE(sync->text(), QStringLiteral("Compress/Replicate &Source to Target"));
  // The file selection itself stays locked.
  QVERIFY(!w.Get<QWidget>("CheckArchive")->isEnabled());
}

namespace {

// The pointer moved onto `widget` (at its middle unless told), as the window system tells it.
void PointAt(QWidget* widget, QPoint at = {}) {
  QTest::mouseMove(widget, at.isNull() ? widget->rect().center() : at);
  QApplication::processEvents();
}

// The tool tip the application shows for `widget` when the pointer rests on it. Qt asks for
// the tip some 700 ms after the pointer stopped; where a tip is expected the wait is longer, so
// that a loaded machine cannot fail the case.
QString TipShownFor(QWidget* widget, bool expected = true) {
  QToolTip::hideText();
  (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000);
  // Resting on the widget: the application asks it for its tip after a moment.
  QTest::mouseMove(widget, widget->rect().center() + QPoint(1, 0));
  QTest::mouseMove(widget, widget->rect().center());
  (void)QTest::qWaitFor([] { return QToolTip::isVisible(); }, expected ? 10000 : 2000);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

void MainSyncFormTest::ShowHintsGovernsTipsAndStatusLine() {
  Window w;
  w.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  w.form->StatusMsg("Ready");
  auto* status = w.Get<QLabel>("StatusPanel");
  auto* exit = w.Get<QPushButton>("CloseButton");
  QAction* hints = w.form->MenuItem("ShowHints1");
  QVERIFY(!hints->isChecked());
  // Unchecked: no tip, and the status line keeps its text.
  QCOMPARE(TipShownFor(exit, false), QString());
  PointAt(exit);
  QCOMPARE(status->text(), QStringLiteral("Ready"));
  PointAt(status);

  hints->trigger();
  QVERIFY(w.settings.ShowHint);
  QCOMPARE(TipShownFor(exit), QStringLiteral("Exit this application"));
  PointAt(exit);
  QCOMPARE(status->text(), QStringLiteral("Exit this application"));
  PointAt(w.Get<QWidget>("ShowOptionsButton"));
  QCOMPARE(status->text(), QStringLiteral("Display/hide extended options"));
  // Off a hinted control the status line shows its own text again.
  PointAt(status);
  QCOMPARE(status->text(), QStringLiteral("Ready"));

  PointAt(exit);
  hints->trigger();
  QVERIFY(!w.settings.ShowHint);
  QCOMPARE(status->text(), QStringLiteral("Ready"));
  QCOMPARE(TipShownFor(exit, false), QString());
  QToolTip::hideText();
}

void MainSyncFormTest::RunTakesTheBatchPageAway() {
  for (const int page : {0, 2}) {
    Window w;
    w.form->show();
    auto* tabs = w.Get<QTabBar>("TabSet1");
    w.form->SetTabs1AndMenus(page);
    w.context.Options.RunBatchList = true;
    // The run driver locks the window at the run's start and releases it at its end.
    w.context.State.RunActive = true;
    w.host.LockControls(true);
    QVERIFY(!tabs->isTabVisible(2));
    QVERIFY(!w.form->MenuItem("BuildBatchList1")->isEnabled());
    QCOMPARE(tabs->currentIndex(), page == 2 ? 1 : page);
    QVERIFY(w.context.Options.RunBatchList);
    w.host.LockControls(false);
    w.context.State.RunActive = false;
    QVERIFY(tabs->isTabVisible(2));
    QCOMPARE(tabs->currentIndex(), page);
  }
  // A lock without a run (a file deletion) keeps the tabs.
  Window w;
  w.host.LockControls(true);
  QVERIFY(w.Get<QTabBar>("TabSet1")->isTabVisible(2));
  w.host.LockControls(false);
}

void MainSyncFormTest::ZipRunShowsItsLabel() {
  Window w;
  compression::ZipComponent zip(w.context, w.settings.PassWordName, w.settings.CompressedExt);
  w.form->SetZip(&zip);
  w.context.Archive = nullptr;
  auto* label = w.Get<QLabel>("CompressionMessage");
  w.form->show();
  w.form->SetTabs1AndMenus(1);
  QVERIFY(!label->isVisible());
  // The archive layer says what it does; the label beside the gauges shows it, in red.
  for (const char* text : {"Preparing", "Compressing", "Writing"}) {
    zip.CompressionMessage = text;
    zip.CompressionMessageVisible = true;
    w.form->Repaint(engine::Changed::Counters);
    QVERIFY2(label->isVisible(), text);
    QCOMPARE(label->text(), QString::fromLatin1(text));
  }
  QVERIFY(label->styleSheet().contains(QStringLiteral("#d01010")));
  zip.CompressionMessageVisible = false;
  w.form->Repaint(engine::Changed::Counters);
  QVERIFY(!label->isVisible());
  w.form->SetZip(nullptr);
}

void MainSyncFormTest::RightClickTurnsTheCompressionAround() {
  Window w;
  w.form->show();
  w.form->SetTabs1AndMenus(1);
  auto* box = w.Get<QCheckBox>("SyncOptUseCompression");
  auto* sync = w.Get<QPushButton>("SyncButton");
  // Off, a right click does nothing.
  QTest::mouseClick(box, Qt::RightButton, {}, box->rect().center());
  QVERIFY(!w.context.Options.UseCompression);
  QCOMPARE(w.context.Options.CompressExpand, engine::CompressDirection::CompressTarget);
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  QCOMPARE(sync->text(), QStringLiteral("Compress &Source to Target"));
  QTest::mouseClick(box, Qt::RightButton, {}, box->rect().center());
  QVERIFY(w.context.Options.UseCompression);
  QCOMPARE(w.context.Options.CompressExpand, engine::CompressDirection::ExpandSource);
  QCOMPARE(sync->text(), QStringLiteral("Expand &Source to Target"));
  QVERIFY(w.Get<QRadioButton>("ExpandSource")->isChecked());
  QTest::mouseClick(box, Qt::RightButton, {}, box->rect().center());
  QCOMPARE(w.context.Options.CompressExpand, engine::CompressDirection::CompressTarget);
  QCOMPARE(box->text(), QStringLiteral("Compress Target"));
  // Locked by a run, it stays as it is.
  w.form->EnableMainControls(false);
  QTest::mouseClick(box, Qt::RightButton, {}, box->rect().center());
  QCOMPARE(w.context.Options.CompressExpand, engine::CompressDirection::CompressTarget);
}

void MainSyncFormTest::BusyCursorSparesTheCommands() {
  Window w;
  w.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  w.form->SetTabs1AndMenus(0);
  w.form->SetCursor(true);
  // Not the application's cursor: the boxes a run asks keep the arrow.
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QCOMPARE(w.form->cursor().shape(), Qt::WaitCursor);
  for (const char* name : {"StopButton", "CloseButton", "ShowOptionsButton", "TabSet1", "TabSet2"}) {
    QWidget* control = w.Get<QWidget>(name);
    QVERIFY2(control->testAttribute(Qt::WA_SetCursor) && control->cursor().shape() == Qt::ArrowCursor, name);
  }
  // "Ready" gives the arrow back; the pointer moved over the pages shows the hourglass again.
  w.form->StatusMsg("Ready");
  QCOMPARE(w.form->cursor().shape(), Qt::ArrowCursor);
  auto* source = w.Get<QWidget>("SourcePanel");
  auto* target = w.Get<QWidget>("TargetPanel");
  PointAt(target);
  QCOMPARE(w.form->cursor().shape(), Qt::WaitCursor);
  QCOMPARE(w.form->CurrentPanel(), 2);
  PointAt(source);
  QCOMPARE(w.form->CurrentPanel(), 1);
  PointAt(target);
  QCOMPARE(w.form->CurrentPanel(), 2);
  w.form->SetCursor(false);
  QCOMPARE(w.context.BusyCount, 0);
  QVERIFY(w.form->cursor().shape() != Qt::WaitCursor);
  PointAt(source);
  QVERIFY(w.form->cursor().shape() != Qt::WaitCursor);
  QCOMPARE(w.form->CurrentPanel(), 1);
}

void MainSyncFormTest::HelpItemOpensTheContents() {
  Window w;
  w.form->show();
  w.form->ShowOptionsButtonClick(true);
  w.form->SetTabs2AndMenus(1);
  QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  QTest::keyClick(w.form.get(), Qt::Key_F1);
  QWidget* help = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QStringLiteral("HelpWindow") && window->isVisible()) help = window;
  }
  QVERIFY(help != nullptr);
  auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
  // The pane's own page is one click away.
  auto* page = help->findChild<QPushButton*>(QStringLiteral("PageButton"));
  QVERIFY(page->isVisible());
  QTest::mouseClick(page, Qt::LeftButton);
  QCOMPARE(browser->source().fileName(), QStringLiteral("pane-compression.html"));
  help->close();
}

void MainSyncFormTest::LongNamesShortenedWithTheirTip() {
  const QFont font;
  const QFontMetrics metrics(font);
  const struct {
    const char* text;
    bool path;
    const char* expected;  // null: shortened with an inner "..." to any width
    const char* room;      // the width: that of this text
  } cases[] = {
      {"/home/ann/photos", true, "/home/ann/photos", "/home/ann/photos"},
      {"/home/ann/photos/2024/summer", true, "/home/.../2024/summer", "/home/.../2024/summer"},
      {"/home/ann/photos/2024/summer", true, "/home/.../summer", "/home/.../summer "},
      {"//srv/share/a/b/c", true, "//srv/share/.../c", "//srv/share/.../c"},
      {"/home/ann/a-very-long-folder-name-indeed", true, nullptr, "/home/ann/a-very"},
      {"a-very-long-file-name-with-its-extension.txt", false, nullptr, "a-very-long-file"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", false,
       nullptr, "WWW"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const int width = metrics.horizontalAdvance(QString::fromUtf8(c.room));
    const QString shown = ui::ShortenedText(text, metrics, width, c.path);
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, c.text);
    if (c.expected != nullptr) {
      QCOMPARE(shown, QString::fromUtf8(c.expected));
      continue;
    }
    QVERIFY2(shown.contains(QStringLiteral("...")), qPrintable(shown));
    for (int i = 0; i < shown.size(); ++i) {
      // No half of a character is left.
      if (shown.at(i).isHighSurrogate()) QVERIFY(i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate());
      if (shown.at(i).isLowSurrogate()) QVERIFY(i > 0 && shown.at(i - 1).isHighSurrogate());
    }
  }

  // The run display: the file being copied and the folders, each with its whole text as a tip.
  Window w;
  w.form->show();
  w.form->SetTabs1AndMenus(1);
  QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  const std::string name(300, 'n');
  w.context.State.Progress.CurrentFileName = name + ".txt";
  w.context.SourcePanel.Folder = "/srv/" + std::string(200, 's') + "/in";
  w.form->Repaint(engine::Changed::Counters);
  auto* file = w.Get<QLabel>("CurrentFileName");
  QVERIFY(file->text().contains(QStringLiteral("...")));
  QVERIFY(file->text().endsWith(QStringLiteral(".txt")));
  QCOMPARE(file->toolTip(), QString::fromStdString(name + ".txt"));
  QVERIFY(file->fontMetrics().horizontalAdvance(file->text()) <= file->contentsRect().width());
  auto* source = w.Get<QLabel>("SyncSource");
  QVERIFY(source->text().startsWith(QStringLiteral("/srv/")));
  QVERIFY(source->text().contains(QStringLiteral("...")));
  QCOMPARE(source->toolTip(), QString::fromStdString(w.context.SourcePanel.Folder));
  // The whole name is shown as a tip with hints off too.
  QVERIFY(!w.settings.ShowHint);
  QCOMPARE(TipShownFor(file), QString::fromStdString(name + ".txt"));
  QToolTip::hideText();
}

void MainSyncFormTest::WindowCarriesTheProgramIcon() {
  Window w;
  QVERIFY(!w.form->windowIcon().isNull());
  QVERIFY(!w.form->windowIcon().availableSizes().isEmpty());
}

// The test platform's screen (800 x 600) is narrower than the window's natural width, as a
// 1280 x 1024 screen is at a scale factor of 2.
void MainSyncFormTest::SmallScreenKeepsEveryCommandOnIt() {
  Window w;
  w.form->move(300, 200);
  w.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  const QRect screen = w.form->screen()->availableGeometry();
  QVERIFY2(w.form->WindowWidth() > screen.width(), "the natural width no longer exceeds the test screen");
  for (const bool expanded : {false, true}) {
    if (w.form->MenuItem("ExpandOptions1")->isChecked() != expanded) w.form->ShowOptionsButtonClick(true);
    QVERIFY(screen.contains(w.form->frameGeometry()));
    for (const char* name : {"StopButton", "ShowOptionsButton", "CloseButton", "StatusPanel"}) {
      QWidget* control = w.Get<QWidget>(name);
      const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
      QVERIFY2(screen.contains(onScreen), name);
    }
  }
  // The pages scroll to what lies beyond the edge.
  auto* replicate = w.Get<QCheckBox>("SyncOptReplicate");
  w.form->findChild<QScrollArea*>(QStringLiteral("BandsScroll"))->ensureWidgetVisible(replicate);
  QVERIFY(screen.contains(QRect(replicate->mapToGlobal(QPoint(0, 0)), replicate->size())));
}

namespace {

// Pixels of `widget`, as it is drawn, within `area` (its whole rectangle when empty).
QImage Drawn(QWidget* widget, QRect area = {}) {
  if (area.isNull()) area = widget->rect();
  return widget->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

int DarkPixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += QColor(image.pixel(x, y)).lightness() < 90 ? 1 : 0;
  }
  return dark;
}

// The ground of a field: a pixel inside its frame, clear of its text.
QColor Ground(QWidget* field) {
  const QImage image = Drawn(field);
  return QColor(image.pixel(image.width() - 4, image.height() / 2));
}

}  // namespace

void MainSyncFormTest::ControlsShowTheirState() {
  Window w;
  w.form->show();
  w.form->SetTabs1AndMenus(1);
  QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  // A checked box on the dark run panel shows a dark mark in its light box, locked or not.
  auto* added = w.Get<QCheckBox>("SyncOptAdd");
  QVERIFY(added->isChecked());
  QStyleOptionButton option;
  option.initFrom(added);
  const QRect indicator = added->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, added);
  auto* unchecked = w.Get<QCheckBox>("SyncOptReplicate");
  QVERIFY(!unchecked->isChecked());
  QStyleOptionButton plain;
  plain.initFrom(unchecked);
  const QRect empty = unchecked->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &plain, unchecked);
  for (const bool locked : {false, true}) {
    w.form->EnableMainControls(!locked);
    QVERIFY2(DarkPixels(Drawn(added, indicator)) > DarkPixels(Drawn(unchecked, empty)) + 4,
             locked ? "locked" : "unlocked");
  }
  w.form->EnableMainControls(true);

  // A counter of a switched-off transfer is drawn dimmed.
  auto* counter = w.Get<QLabel>("TotFilesAdded");
  const QImage bright = Drawn(counter);
  w.Get<QCheckBox>("AddFilesOption")->click();
  QVERIFY(!counter->isEnabled());
  QVERIFY(Drawn(counter) != bright);


  // The panes' layout: ">" and "<" stand by their fields, however wide the pane; the compression
  // pane has no empty band.
  const std::unique_ptr<QWidget> options(new ui::TFileOptionsPane(nullptr));
  options->resize(1100, options->sizeHint().height());
  options->show();
  QVERIFY(QTest::qWaitForWindowExposed(options.get()));
  for (const auto& [sign, name] : {std::pair{">", "MaxFileSize"}, std::pair{"<", "MinFileSize"}}) {
    QLabel* label = nullptr;
    for (auto* candidate : options->findChild<QWidget*>(QStringLiteral("ExcludeFilesGroup"))->findChildren<QLabel*>()) {
      if (candidate->text() == QLatin1String(sign)) label = candidate;
    }
    QVERIFY(label != nullptr);
    // Where the sign is drawn, not where its label ends.
    const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                           label->fontMetrics().size(0, label->text()), label->contentsRect());
    const int gap = options->findChild<QWidget*>(QString::fromLatin1(name))->geometry().left() -
                    label->mapToParent(text.topRight()).x();
    QVERIFY2(gap <= 12, qPrintable(QStringLiteral("%1 lies %2 pixels from its field").arg(sign).arg(gap)));
  }
  w.form->ShowOptionsButtonClick(true);
  w.form->SetTabs2AndMenus(1);
  QApplication::processEvents();
  auto* pane = w.Get<QWidget>("CompressionPane");
  const int below = pane->height() - w.Get<QWidget>("CompressedFileExt")->geometry().bottom();
  QVERIFY2(below <= 16, qPrintable(QStringLiteral("%1 pixels empty below the last row").arg(below)));
  // The password field nobody types into has not the white ground of a field that takes typing.
  w.Get<QCheckBox>("UseCompression")->click();
  QApplication::processEvents();
  auto* password = w.Get<QLineEdit>("PassWordName");
  QVERIFY(password->isEnabled());
  QVERIFY(Ground(password) != Ground(w.Get<QLineEdit>("CompressedFileExt")));
}

void MainSyncFormTest::EveryOptionControlIsBoundToItsOwnOption() {
  // Every option's control, found by its name, sets that option and shows it. A binding that
  // names the wrong control, or none, leaves the option as it was or sets another one.
  using engine::Option;
  for (const Option option :
       {Option::CheckArchive, Option::CheckReadOnly, Option::CheckSystem, Option::CheckHidden, Option::UseDatesAll,
        Option::UseDatesNoDays, Option::UseDatesFromTo, Option::AddFilesOption, Option::UpdateFilesOption,
        Option::AlwaysOverWrite, Option::IncludeSubFolderOption, Option::CreateSubFolder, Option::DeleteUnmatched,
        Option::DeleteUnMatchPriorToSync, Option::ReplicateFolders, Option::IgnoreTargetSpace, Option::UseCompression,
        Option::ListUnMatchedFiles, Option::UseReportForm, Option::SyncOptIncludeSub, Option::SyncOptAdd,
        Option::SyncOptUpdate, Option::SyncOptReplicate, Option::SyncOptUseCompression}) {
    Window w;
    w.context.QuietLevel = 1;
    const char* name = engine::OptionName(option);
    auto* button = w.Get<QAbstractButton>(name);
    if (qobject_cast<QRadioButton*>(button) != nullptr) {
      // A radio button is chosen: first another one of its group, from the data.
      const Option other = option == Option::UseDatesAll ? Option::UseDatesNoDays : Option::UseDatesAll;
      engine::SetOption(w.context, other, true);
      w.form->Repaint(engine::Changed::Options);
      QVERIFY2(!button->isChecked(), name);
      button->setChecked(true);
      QVERIFY2(engine::BoolOption(w.context.Options, option), name);
      QVERIFY2(!engine::BoolOption(w.context.Options, other), name);
      continue;
    }
    const bool was = engine::BoolOption(w.context.Options, option);
    QCOMPARE(button->isChecked(), was);
    button->setChecked(!was);
    QVERIFY2(engine::BoolOption(w.context.Options, option) == !was, name);
    engine::SetOption(w.context, option, was);
    w.form->Repaint(engine::Changed::Options);
    QVERIFY2(button->isChecked() == was, name);
  }

  // The log's switches and the settings' switches and fields likewise.
  Window w;
  w.context.QuietLevel = 1;
  const struct {
    const char* Name;
    bool* Value;
  } boxes[] = {
      {"UseLogFileCheck", &w.context.LogOptions.UseLogFileCheck},
      {"ReportLogOverwrite", &w.context.LogOptions.ReportLogOverwrite},
      {"ReportPreLogOverwrite", &w.context.LogOptions.ReportPreLogOverwrite},
      {"ReportAddedFilesCheck", &w.context.LogOptions.ReportAddedFilesCheck},
      {"ReportUpdateFilesCheck", &w.context.LogOptions.ReportUpdateFilesCheck},
      {"ReportFileErrorsCheck", &w.context.LogOptions.ReportFileErrorsCheck},
      {"ReportAppErrorsCheck", &w.context.LogOptions.ReportAppErrorsCheck},
      {"ReportDirectoryCreationCheck", &w.context.LogOptions.ReportDirectoryCreationCheck},
      {"ReportEmptyFoldersCheck", &w.context.LogOptions.ReportEmptyFoldersCheck},
      {"ReportFileSizeCheck", &w.context.LogOptions.ReportFileSizeCheck},
      {"ReportFileDateCheck", &w.context.LogOptions.ReportFileDateCheck},
      {"ReportFileTimeCheck", &w.context.LogOptions.ReportFileTimeCheck},
      {"UseRAS", &w.settings.UseRAS},
  };
  for (const auto& box : boxes) {
    auto* check = w.Get<QCheckBox>(box.Name);
    const bool was = *box.Value;
    QVERIFY2(check->isChecked() == was, box.Name);
    check->setChecked(!was);
    QVERIFY2(*box.Value == !was, box.Name);
    *box.Value = was;
    w.form->Repaint(engine::Changed::Options);
    QVERIFY2(check->isChecked() == was, box.Name);
  }
  const struct {
    const char* Name;
    std::string* Value;
  } fields[] = {
      {"LogFileName", &w.context.LogOptions.LogFileName},
      {"PreReportFileName", &w.context.LogOptions.PreReportFileName},
      {"UserName", &w.settings.UserName},
      {"PassWord", &w.settings.PassWord},
      {"PhoneNumber", &w.settings.PhoneNumber},
      {"CBNumber", &w.settings.CBNumber},
      {"Domain", &w.settings.Domain},
      {"DeviceName", &w.settings.DeviceName},
      {"RedialAttempts", &w.settings.RedialAttempts},
      {"RedialInterval", &w.settings.RedialInterval},
  };
  for (const auto& field : fields) {
    auto* edit = w.Get<QLineEdit>(field.Name);
    edit->setEnabled(true);
    edit->setReadOnly(false);
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    const std::string was = *field.Value;
    QTest::keyClicks(edit, QStringLiteral("7"));
    QVERIFY2(*field.Value == was + "7", field.Name);
    *field.Value = "other";
    w.form->Repaint(engine::Changed::Options);
    QVERIFY2(edit->text() == QStringLiteral("other"), field.Name);
  }
}

void MainSyncFormTest::ScheduleBoxIsTheSchedule() {
  Window w;
  halvoren::testing::FixedClock clock;
  automation::AutomationContext automation{w.context, clock, w.tree.Root()};
  w.form->SetAutomation(&automation);
  auto* box = w.Get<QCheckBox>("RunSyncSched");
  auto* minutes = w.Get<QLineEdit>("RunSyncEveryMin");
  const auto interval = [&] { return automation.Timers.Interval(automation::TimerId::Schedule); };

  // A configuration saved with the schedule on arms it at start, quietly.
  w.settings.RunSyncSched = true;
  w.settings.RunSyncEveryMin = "7";
  w.context.QuietLevel = 1;
  ui::ApplyLoadedSchedule(automation, w.settings);
  w.context.QuietLevel = 0;
  w.form->Repaint(engine::Changed::Options);
  QVERIFY(box->isChecked());
  QCOMPARE(interval(), 7 * 60000);
  QVERIFY(automation.Timers.Started(automation::TimerId::Schedule));
  QVERIFY(!minutes->isEnabled());

  // Unchecked, the timer stops and the minutes can be typed again.
  box->click();
  QVERIFY(!automation.Schedule.RunSyncSched);
  QVERIFY(!automation.Timers.Started(automation::TimerId::Schedule));
  QVERIFY(minutes->isEnabled());

  // Typed minutes and a click arm it anew.
  minutes->selectAll();
  QTest::keyClicks(minutes, QStringLiteral("15"));
  box->click();
  QCOMPARE(interval(), 15 * 60000);

  // Out of range: the range message, the field back at "0", the box unchecked.
  box->click();
  minutes->selectAll();
  QTest::keyClicks(minutes, QStringLiteral("40000"));
  QString shown;
  AnswerNextBox(QMessageBox::Ok, &shown);
  box->click();
  QCOMPARE(shown, QStringLiteral("Value must be between 1 and 32767."));
  QVERIFY(!box->isChecked());
  QCOMPARE(minutes->text(), QStringLiteral("0"));

  // What is saved is the schedule's state.
  automation.Schedule.RunSyncEveryMin = "30";
  automation::SetRunSyncSched(automation, true);
  const settings::SettingsState saved = w.SavedOnClose();
  QVERIFY(saved.RunSyncSched);
  QCOMPARE(QString::fromStdString(saved.RunSyncEveryMin), QStringLiteral("30"));
  w.form->SetAutomation(nullptr);
}

void MainSyncFormTest::TitleAndAboutBoxShowThePackagesVersion() {
  Window w;
  w.form->show();
  QCOMPARE(w.form->windowTitle(), QStringLiteral("Halvoren Version " HALVOREN_PACKAGE_VERSION));
  w.form->MenuItem("AboutHalvoren1")->trigger();
  auto* about = w.form->findChild<QWidget*>(QStringLiteral("AboutBox"));
  QVERIFY(about != nullptr);
  auto* version = about->findChild<QLabel*>(QStringLiteral("Version"));
  QVERIFY(version != nullptr);
  QCOMPARE(version->text(), QStringLiteral("Version " HALVOREN_PACKAGE_VERSION));
  about->close();
}

QTEST_MAIN(MainSyncFormTest)
#include "main_sync_form_test.moc"
