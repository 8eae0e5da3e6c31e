// The main window on the offscreen platform: controls found by their control names.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "engine/context.h"
#include "engine/option_entries.h"
#include "platform/dos_time.h"
#include "platform/locale_format.h"
#include "platform/posix_file_system.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "support/temp_tree.h"
#include "ui/main_sync_form.h"
#include "ui/qt_host.h"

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

// Counts the panels' relists and the batch-row marks on the way to the settings.
struct Window : engine::PanelRefresher, engine::BatchSource {
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem fs;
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
  template <typename T>
  T* Get(const char* name) {
    T* control = form->Control<T>(name);
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
};

}  // namespace

class MainSyncFormTest : public QObject {
  Q_OBJECT
 private slots:
  void TwinExchangeEndsAfterOneRound();
  void SyncCommandsNeedAddOrUpdate();
  void TodayWritesTheUpperBound();
  void AllGivesTheWholeRange();
  void ExclusionRebuiltAtEveryChangeRelistedOnKeys();
  void EmptiedSizeFieldShowsZero();
  void StatusMsgRules();
  void SetCursorNeverBelowZero();
  void CtrlETogglesThePanesOnly();
  void ExpandedWindowFitsTheScreen_data();
  void ExpandedWindowFitsTheScreen();
  void RunLockTable();
  void CloseSkipsSavingWhileRunBatchList();
  void ExitAnsweredNoKeepsTheRun();
  void RunFromTheWindowCopiesTheFiles();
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
  w.form->show();
  auto* box = w.Get<QComboBox>("ExcludeString");
  box->setFocus();
  QTest::keyClicks(box->lineEdit(), QStringLiteral(".BAK;.T"));
  QCOMPARE(w.context.Options.ExcludeList, (std::vector<std::string>{".BAK", ".T"}));
  QCOMPARE(w.relists, 0);
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  QCOMPARE(w.relists, 1);
  QVERIFY(box->findText(QStringLiteral(".BAK;.T")) >= 0);
  // Delete with a text that is not in the history removes nothing and shows the first entry.
  const int entries = box->count();
  box->lineEdit()->setText(QStringLiteral("nothing-like-it"));
  QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
  QCOMPARE(box->count(), entries);
  QCOMPARE(box->currentText(), box->itemText(0));
  QCOMPARE(w.relists, 2);
  // A chosen entry relists.
  box->activated(1);
  box->setCurrentIndex(1);
  QVERIFY(w.relists >= 2);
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
    for (const char* name : {"IncludeSubFolderOption", "SyncOptIncludeSub", "CreateSubFolder", "ReplicateFolders"}) {
      QVERIFY2(w.Get<QWidget>(name)->isEnabled(), name);
    }
    for (const char* name : {"CheckArchive", "IncludeString", "MinFileSize", "UseCompression"}) {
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
  w.context.SourceFolder = w.tree.Path("src");
  w.context.TargetFolder = w.tree.Path("dst");
  w.form->Repaint(engine::Changed::Everything);
  w.form->show();
  w.Get<QPushButton>("SyncButton")->click();
  QCOMPARE(w.Get<QLabel>("StatusPanel")->text(), QStringLiteral("Done!"));
  QVERIFY(QFile::exists(QString::fromStdString(w.tree.Path("dst/src/sub/b.txt"))));
  QCOMPARE(w.Get<QLabel>("TotFilesAdded")->text(), QStringLiteral("2"));
  QVERIFY(w.Get<QPushButton>("SyncButton")->isEnabled());
  QVERIFY(!w.Get<QPushButton>("StopButton")->isEnabled());
}

QTEST_MAIN(MainSyncFormTest)
#include "main_sync_form_test.moc"
