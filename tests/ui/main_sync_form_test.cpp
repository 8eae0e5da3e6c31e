// The main window on the offscreen platform: controls found by their control names.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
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
#include "platform/dos_time.h"
#include "platform/locale_format.h"
#include "platform/posix_file_system.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/password.h"
#include "settings/settings_state.h"
#include "support/fixed_clock.h"
#include "support/temp_tree.h"
#include "ui/main_sync_form.h"
#include "ui/qt_host.h"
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
  w.context.SourceFolder = w.tree.Path("old-source");
  w.context.TargetFolder = w.tree.Path("old-target");
  w.settings.RecentFolders[1] = w.tree.Path("new-source") + " >> " + w.tree.Path("new-target");
  w.settings.RecentFolderVisible[1] = true;
  w.form->Repaint(engine::Changed::Everything);
  const int relists = w.relists;
  w.form->MenuItem("RecentFolder2")->trigger();
  QCOMPARE(w.context.SourceFolder, w.tree.Path(sourceThere ? "new-source" : "old-source"));
  QCOMPARE(w.context.TargetFolder, w.tree.Path(sourceThere && targetThere ? "new-target" : "old-target"));
  QCOMPARE(w.relists > relists, sourceThere);
  QCOMPARE(w.Get<QLabel>("SyncSource")->text(), QString::fromStdString(w.context.SourceFolder));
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
  w.context.SourceFolder = w.tree.Path("source/");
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
  QCOMPARE(watched->item(0)->text(), QString::fromStdString(w.context.SourceFolder));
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
