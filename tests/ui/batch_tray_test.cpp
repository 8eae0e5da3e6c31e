// The batch pages, the schedule and the tray in the window, on the offscreen platform: controls
// found by their control names, modal dialogs answered as a user answers them, time from a
// fixed clock.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>

#include "automation/automation_context.h"
#include "automation/schedule.h"
#include "automation/scheduler.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "engine/stop_and_errors.h"
#include "reporting/report_lists.h"
#include "platform/posix_file_system.h"
#include "settings/batch_file.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "support/fixed_clock.h"
#include "support/read_back.h"
#include "support/temp_tree.h"
#include "ui/batch/batch_grid_model.h"
#include "ui/main_sync_form.h"
#include "ui/qt_host.h"
#include "ui/tray/tray_icon.h"
#include "ui/window_start.h"

using namespace halvoren;

namespace {

// Answers the modal windows shown next, one step each, in order; each step must close its window.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;
  // A modal dialog holds the test inside its own event loop, so the answers come from a timer that
  // goes on firing in that loop. The script must therefore exist before the call that opens the
  // dialog. Steps that found no window stay in the queue, where Left() counts them.
  explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // A window still closing, or a file dialog still taking its name, is seen again at the next
      // tick; comparing with last_ keeps it from using up a second step. last_ is a QPointer and
      // turns null when the window is deleted, so a later window at the same address counts as
      // new.
      if (modal == nullptr || modal == last_ || steps_.empty()) return;
      last_ = modal;
      // Taken off the queue before it runs, so that Left() counts the steps not yet started.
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

// The file dialog takes `path` as if typed into its name field.
ModalScript::Step ChooseFile(const std::string& path, QString* dialogName = nullptr) {
  // The step returns at once, with the dialog still open; the timer made below finishes the work.
  // The path is copied into the step, but dialogName is a plain pointer, so the caller's string
  // must outlive the script.
  return [path, dialogName](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    // qFatal ends the program. A failed check would merely leave this function and let the test
    // hang in the loop of the unanswered dialog.
    if (dialog == nullptr) qFatal("a file dialog was expected");
    if (dialogName != nullptr) *dialogName = dialog->objectName();
    // As typed into the name field; the dialog lists its folder on a thread of its own, so the
    // typed name is offered again until the dialog has taken it.
    auto* typing = new QTimer(dialog);
    QObject::connect(typing, &QTimer::timeout, dialog, [dialog, path] {
      // When something else is modal, such as a question from the dialog itself, this tick is
      // passed over and the name is not typed behind it.
      if (QApplication::activeModalWidget() != dialog) return;
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name != nullptr) name->setText(QString::fromStdString(path));
      // accept is protected in QFileDialog, so it is called by its name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    // The timer is a child of the dialog and goes with it, so nothing has to stop it.
    typing->start(50);
  };
}
// Answers a message box by clicking one of its buttons. The text is copied out before the click,
// because the click ends the box; a button the box does not have stops the program with the box's
// text as the reason.
ModalScript::Step Box(QMessageBox::StandardButton button, QString* text = nullptr) {
  return [button, text](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr) qFatal("a message box was expected");
    if (text != nullptr) *text = box->text();
    if (box->button(button) == nullptr) qFatal("the box has no such button: %s", qPrintable(box->text()));
    box->button(button)->click();
  };
}

// What one test needs to run a window, built in the order of the members: the tree comes before
// the context, which takes its root, and the form is made last, in the constructor body.
// Destruction goes the other way, so the form is gone before the settings, context and file system
// it was built on. It also stands in for the panels, as the context's PanelRefresher.
struct Window : engine::PanelRefresher {
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem fs;
  ui::TQtHost host;
  engine::SyncContext context{fs, host, tree.Root()};
  settings::SettingsState settings;
  settings::SettingsBatchSource grid{context, settings};
  std::unique_ptr<ui::TMainSyncForm> form;
  // Counts the calls asking the panels to list their folders again; a test compares it before and
  // after an action.
  int relists = 0;

  Window() {
    // Both pointers lead back into this object and are set before the form is built on the
    // context.
    context.Batch = &grid;
    context.Panels = this;
    form = std::make_unique<ui::TMainSyncForm>(context, settings, fs, settings::DefaultConfigFilePath(tree.Root()));
    host.SetForm(form.get());
  }
  ~Window() {
    form->SetAutomation(nullptr);
    // The host lets go of the form here, before the member destructors delete it.
    host.SetForm(nullptr);
  }
  void RefreshFileListings() override { ++relists; }
  template <typename T>
  T* Get(const char* name) {
    // Finds a control by Qt object name and type together; a wrong name or a wrong type ends the
    // program here instead of handing a null pointer to the test.
    T* control = form->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  // Shown with the option panes, on main page `page` and pane `pane`.
  void Show(int page, int pane) {
    form->show();
    // Cell positions and column widths are read right after Show, so it waits until the window is
    // really on the screen.
    if (!QTest::qWaitForWindowExposed(form.get())) qFatal("the window was not shown");
    if (!form->MenuItem("ExpandOptions1")->isChecked()) form->ShowOptionsButtonClick(true);
    form->SetTabs1AndMenus(page);
    form->SetTabs2AndMenus(pane);
  }
  // A batch file of `rows` folder pairs (source, target) under the program folder.
  std::string WriteBatchFile(const std::string& name, const std::vector<std::pair<std::string, std::string>>& rows) {
    // The first line is the list's description, which the run pane shows in place of the file
    // name; the rows follow, one a line.
    std::string text = "Three folders\r\n";
    int n = 0;
    for (const auto& [source, target] : rows) {
      settings::BatchRow row{};
      // Rows are numbered from 1 in the order given. Cells not set here stay as row{} leaves them,
      // so a row carries folders and direction but no options.
      row[settings::kColRowNumber] = std::to_string(++n);
      row[settings::kColSource] = source;
      row[settings::kColDirection] = ">";
      row[settings::kColTarget] = target;
      text += settings::FormatBatchLine(row) + "\r\n";
    }
    tree.AddFile(name, text);
    return tree.Path(name);
  }
  // Clicks data row `row` (from 1) of a grid, column 1.
  static void ClickRow(QTableView* view, int row) {
    // Tests count rows from 1 and the model from 0, so row 3 is index 2. visualRect gives viewport
    // coordinates, which is why the click goes to the viewport and not to the view.
    const QRect cell = view->visualRect(view->model()->index(row - 1, settings::kColSource));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  }
};

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills a table,
// and the slot of the same name without the ending runs once for every row of it. Tests that need
// a window build their own Window, with its own folder tree, so none leans on what an earlier one
// left behind.
class BatchTrayTest : public QObject {
  Q_OBJECT
 private slots:
  void ColumnWidthsFollowTheStartUpRule_data();
  void ColumnWidthsFollowTheStartUpRule();
  void GridsAreLaidOutAtStart();
  void RunPaneShownBeforeTheBuildingPageHasItsColumns();
  void AddMarkAndUpdateWriteTheOptionsIntoTheRow();
  void DeleteAndNewEmptyTheGrid();
  void SaveAndOpenThroughTheDialogs();
  void SwapOnTheBuildingPageExchangesTheRowsFolders();
  void EditingModeChangesMarkerAndFolderRowModeDrags();
  void RunPaneOpenRowClickEditAndClear();
  void RecentListChoosesAndForgets();
  void BatchRunFromTheWindowPassesOverAnUnreachableRow();
  void EnablingGroupsFollowReplicationAndTheBatchList_data();
  void EnablingGroupsFollowReplicationAndTheBatchList();
  void TrayTipCountsDown_data();
  void TrayTipCountsDown();
  void RunNowQueuesOnlyWithTheSchedule();
  void CheckSourceEveryExcludesTheSchedule();
  void ZeroMinutesAtStartQuietLoadSettingsSaysSo();
  void TrayShowAndExitAskForThePassword();
  void WithoutATrayTheWindowStaysOnTheTaskBar();
};

void BatchTrayTest::ColumnWidthsFollowTheStartUpRule_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("rowNumber");
  QTest::addColumn<int>("half");
  // round(width x 100 / 201) - column 0 - 2 - 2.
  QTest::newRow("even") << 402 << 28 << 200 - 28 - 4;
  // 601 x 100 / 201 is just over 299, so each folder column gets 299 - 40 - 4 = 255 pixels.
  QTest::newRow("rounded up") << 601 << 40 << 299 - 40 - 4;  // 299.00...
  QTest::newRow("half rounds away") << 201 << 20 << 100 - 20 - 4;
  // 20 x 100 / 201 rounds to 10, and 10 - 30 - 4 is -24; the width is held at 1 instead.
  QTest::newRow("never below one pixel") << 20 << 30 << 1;
}

void BatchTrayTest::ColumnWidthsFollowTheStartUpRule() {
  QFETCH(int, width);
  QFETCH(int, rowNumber);
  QFETCH(int, half);
  const ui::BatchColumnWidths widths = ui::BatchGridWidths(width, rowNumber);
  QCOMPARE(widths.RowNumber, rowNumber);
  QCOMPARE(widths.Marker, 2);
  QCOMPARE(widths.Source, half);
  QCOMPARE(widths.Target, half);
}

void BatchTrayTest::GridsAreLaidOutAtStart() {
  Window w;
  // Page 2 holds the building grid and pane 3 the active one, so this choice puts both on the
  // screen.
  w.Show(2, 3);
  auto* build = w.Get<QTableView>("BuildBatchGrid");
  auto* active = w.Get<QTableView>("BatchSyncGrid");
  QCOMPARE(build->model()->columnCount(), 33);
  QCOMPARE(active->model()->columnCount(), 33);
  // An empty grid still has six rows; New and Clear come back to the same number.
  QCOMPARE(build->model()->rowCount(), 6);
  // The expected widths come from the rule itself, fed with the measured grid and number column,
  // so the test does not hang on the platform's font or window size.
  const ui::BatchColumnWidths widths = ui::BatchGridWidths(build->width(), build->columnWidth(0));
  // Guards the comparisons below: with the one-pixel floor in force they would hold without
  // showing anything.
  QVERIFY(widths.Source > 50);
  for (QTableView* grid : {build, active}) {
    QCOMPARE(grid->columnWidth(1), widths.Source);
    QCOMPARE(grid->columnWidth(2), 2);
    QCOMPARE(grid->columnWidth(3), widths.Target);
    QCOMPARE(grid->columnWidth(0), build->columnWidth(0));
    // The 29 columns from 4 to 32 stay in the model but out of sight. The grid's name is the
    // failure message, as the loop runs over two grids.
    for (int column = 4; column < 33; ++column) QVERIFY2(grid->isColumnHidden(column), grid->objectName().toLatin1());
    QCOMPARE(grid->rowHeight(0), 17);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Source Folder"));
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Target Folder"));
  }
  // Row numbers in column 0.
  QCOMPARE(build->model()->index(5, 0).data().toString(), QStringLiteral("6"));
}

// The window starts on another page: the building grid has not been laid out by its page when
// the "Run Batch Lists" pane shows, and the folder columns still take the rule's widths.
void BatchTrayTest::RunPaneShownBeforeTheBuildingPageHasItsColumns() {
  Window w;
  w.Show(0, 3);
  auto* active = w.Get<QTableView>("BatchSyncGrid");
  // The widths may arrive through the event loop, so the check is repeated until they do or its
  // time runs out.
  QTRY_VERIFY(active->columnWidth(1) > 50);
  const int source = active->columnWidth(1);
  QCOMPARE(active->columnWidth(3), source);
  // The building page shown later gives the same widths.
  w.form->SetTabs1AndMenus(2);
  auto* build = w.Get<QTableView>("BuildBatchGrid");
  // The building grid takes its widths once its page is shown, so this waits as well; the active
  // grid below must not have moved meanwhile.
  QTRY_COMPARE(build->columnWidth(1), ui::BatchGridWidths(build->width(), build->columnWidth(0)).Source);
  QCOMPARE(active->columnWidth(1), source);
}

void BatchTrayTest::AddMarkAndUpdateWriteTheOptionsIntoTheRow() {
  Window w;
  w.tree.AddFolder("a");
  w.tree.AddFolder("b");
  // Add takes its row from the two panels' folders, so these stand in for a user's choice of
  // folders.
  w.context.SourcePanel.Folder = w.tree.Path("a/");
  w.context.TargetPanel.Folder = w.tree.Path("b/");
  w.Show(2, 0);
  auto* update = w.Get<QPushButton>("UpdateBatchItem");
  auto* remove = w.Get<QPushButton>("DeleteBatchItem");
  auto* grid = w.Get<QTableView>("BuildBatchGrid");
  // With nothing in the grid there is no row to update or delete.
  QVERIFY(!update->isEnabled());
  QVERIFY(!remove->isEnabled());

  w.Get<QPushButton>("AddBatchItem")->click();
  // A reference, so later reads see the grid as it then is. Cell counts rows from 1 and the
  // model's index from 0: Cell(1, ...) and index(0, ...) are the same row.
  const settings::BatchGrid& cells = w.settings.Batch.Build;
  QCOMPARE(grid->model()->index(0, 1).data().toString(), QString::fromStdString(w.tree.Path("a/")));
  QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral(">"));
  QCOMPARE(grid->model()->index(0, 3).data().toString(), QString::fromStdString(w.tree.Path("b/")));
  // Add writes the options as Update does, and leaves Update off.
  const std::string mask = cells.Cell(1, settings::kColAttributes);
  QVERIFY(!mask.empty());
  QVERIFY(!update->isEnabled());
  QVERIFY(remove->isEnabled());

  // An option a row stores marks the row changed; Update writes it.
  auto* hidden = w.Get<QCheckBox>("CheckHidden");
  const bool wasHidden = hidden->isChecked();
  hidden->click();
  QVERIFY(update->isEnabled());
  // Ticking the box marks the row as changed, but the stored cell keeps its old value until Update
  // is pressed.
  QCOMPARE(cells.Cell(1, settings::kColAttributes), mask);
  update->click();
  const int newMask = std::stoi(cells.Cell(1, settings::kColAttributes));
  // The cell is a decimal number made of bits, with 2 for hidden files. One click turned the box
  // round, so the bit must now be the opposite of wasHidden: a stored 7 would become 5.
  QCOMPARE((newMask & 2) != 0, !wasHidden);
  QVERIFY(!update->isEnabled());

  // Another row taken: the first row's options come back when it is clicked again.
  hidden->click();
  QVERIFY(update->isEnabled());
  // Leaving the changed row asks whether to keep the changes; No leaves the row as it was.
  {
    QString asked;
    // The script is in place before the click, because ClickRow does not return until the question
    // is answered. The block ends the script's timer before the test goes on.
    ModalScript script({Box(QMessageBox::No, &asked)});
    Window::ClickRow(grid, 3);
    QCOMPARE(script.Left(), std::size_t{0});
    QCOMPARE(asked, QStringLiteral("Changes have not been saved for current row.\n\nDo you want to save them now?"));
  }
  QCOMPARE(w.settings.Batch.Build.Selected, 3);
  QVERIFY(!update->isEnabled());
  Window::ClickRow(grid, 1);
  // The second click had put the box back to wasHidden, but No dropped that change. Row 1 brings
  // back what Update stored, the opposite of wasHidden.
  QCOMPARE(hidden->isChecked(), !wasHidden);
  QCOMPARE(std::stoi(cells.Cell(1, settings::kColAttributes)), newMask);
}

void BatchTrayTest::DeleteAndNewEmptyTheGrid() {
  Window w;
  for (const char* name : {"a", "b", "c", "d"}) w.tree.AddFolder(name);
  w.Show(2, 0);
  auto* grid = w.Get<QTableView>("BuildBatchGrid");
  // Add reads the panels when it is pressed, so they can be set after the window is shown and
  // changed between two presses.
  w.context.SourcePanel.Folder = w.tree.Path("a/");
  w.context.TargetPanel.Folder = w.tree.Path("b/");
  w.Get<QPushButton>("AddBatchItem")->click();
  w.context.SourcePanel.Folder = w.tree.Path("c/");
  w.context.TargetPanel.Folder = w.tree.Path("d/");
  w.Get<QPushButton>("AddBatchItem")->click();
  // A filled row selected: Add fills the row after the last filled one.
  QCOMPARE(grid->model()->index(1, 1).data().toString(), QString::fromStdString(w.tree.Path("c/")));

  Window::ClickRow(grid, 1);
  auto* remove = w.Get<QPushButton>("DeleteBatchItem");
  QVERIFY(remove->isEnabled());
  // The button deletes without a question: no script stands ready here, unlike for the Delete key
  // below.
  remove->click();
  // The rows below move up; the last row is empty.
  QCOMPARE(grid->model()->index(0, 1).data().toString(), QString::fromStdString(w.tree.Path("c/")));
  QCOMPARE(grid->model()->index(1, 1).data().toString(), QString());
  // Delete is off after the removal, although a filled row has moved up into row 1.
  QVERIFY(!remove->isEnabled());

  // The Delete key in row mode asks first.
  Window::ClickRow(grid, 1);
  grid->setFocus();
  {
    QString asked;
    ModalScript script({Box(QMessageBox::Yes, &asked)});
    QTest::keyClick(grid, Qt::Key_Delete);
    // The text was copied by the script's step, so a match also shows that the question really
    // came.
    QCOMPARE(asked, QStringLiteral("Are you sure you want to delete Row: 1?"));
  }
  QCOMPARE(grid->model()->index(0, 1).data().toString(), QString());

  // Set to something other than the standard description, so that the reset by New can be seen.
  w.settings.Batch.DescriptionEdit = "Night";
  w.Get<QPushButton>("NewBatchFile")->click();
  QCOMPARE(grid->model()->rowCount(), 6);
  QCOMPARE(w.Get<QLineEdit>("DescriptionEdit")->text(), QStringLiteral("Batch Directory Synchronization"));
  QCOMPARE(w.Get<QLineEdit>("OpenBatchFileEdit")->text(), QStringLiteral("NewBatch"));
}

void BatchTrayTest::SaveAndOpenThroughTheDialogs() {
  Window w;
  w.tree.AddFolder("a");
  w.tree.AddFolder("b");
  w.context.SourcePanel.Folder = w.tree.Path("a/");
  w.context.TargetPanel.Folder = w.tree.Path("b/");
  w.Show(2, 0);
  w.Get<QPushButton>("AddBatchItem")->click();
  auto* description = w.Get<QLineEdit>("DescriptionEdit");
  // Selecting everything first makes the typed text replace the standard description instead of
  // joining it. Keys are used so that the edit field reports the change as it does for a user.
  description->selectAll();
  QTest::keyClicks(description, QStringLiteral("Nightly"));
  const std::string path = w.tree.Path("Night.SNC");
  {
    QString dialog;
    ModalScript script({ChooseFile(path, &dialog)});
    // The click returns after the dialog has closed, so the file can be read straight away. The
    // dialog's object name tells the saving dialog from the opening one.
    w.Get<QPushButton>("SaveBatchFile")->click();
    QCOMPARE(dialog, QStringLiteral("SaveBatchDialog"));
  }
  const std::string text = halvoren::testing::ReadWhole(path);
  // rfind from position 0 can match at the very start and nowhere else, so this means "begins
  // with". Number, source, direction and target are parted by tabs.
  QVERIFY(text.rfind("Nightly\r\n1\t" + w.tree.Path("a/") + "\t>\t" + w.tree.Path("b/") + "\t", 0) == 0);
  // One saved row: the description and one line.
  QCOMPARE(std::count(text.begin(), text.end(), '\n'), 2);
  QCOMPARE(w.Get<QLineEdit>("OpenBatchFileEdit")->text(), QStringLiteral("Night.SNC"));

  // New empties the grid and the description, so what is found after opening can come from nowhere
  // but the file.
  w.Get<QPushButton>("NewBatchFile")->click();
  {
    QString dialog;
    ModalScript script({ChooseFile(path, &dialog)});
    w.Get<QPushButton>("OpenBatchFile")->click();
    QCOMPARE(dialog, QStringLiteral("OpenBatchDialog"));
  }
  auto* grid = w.Get<QTableView>("BuildBatchGrid");
  QCOMPARE(grid->model()->index(0, 3).data().toString(), QString::fromStdString(w.tree.Path("b/")));
  QCOMPARE(description->text(), QStringLiteral("Nightly"));
  // The building page's Open does not arm the batch run.
  QVERIFY(!w.Get<QCheckBox>("RunBatchList")->isChecked());
}

void BatchTrayTest::SwapOnTheBuildingPageExchangesTheRowsFolders() {
  Window w;
  w.tree.AddFolder("a");
  w.tree.AddFolder("b");
  w.context.SourcePanel.Folder = w.tree.Path("a/");
  w.context.TargetPanel.Folder = w.tree.Path("b/");
  w.Show(2, 0);
  w.Get<QPushButton>("AddBatchItem")->click();
  // With the building page shown, the menu item exchanges the folders of the row and leaves the
  // panels alone.
  w.form->MenuItem("SwapSourceandTarget1")->trigger();
  auto* grid = w.Get<QTableView>("BuildBatchGrid");
  QCOMPARE(grid->model()->index(0, 1).data().toString(), QString::fromStdString(w.tree.Path("b/")));
  QCOMPARE(grid->model()->index(0, 3).data().toString(), QString::fromStdString(w.tree.Path("a/")));
  // The panels stay where they were.
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("a/"));
}

void BatchTrayTest::EditingModeChangesMarkerAndFolderRowModeDrags() {
  Window w;
  for (const char* name : {"a", "b", "c", "d", "e"}) w.tree.AddFolder(name);
  w.Show(2, 0);
  auto* grid = w.Get<QTableView>("BuildBatchGrid");
  for (const auto& [source, target] : {std::pair{"a/", "b/"}, std::pair{"c/", "d/"}}) {
    w.context.SourcePanel.Folder = w.tree.Path(source);
    w.context.TargetPanel.Folder = w.tree.Path(target);
    w.Get<QPushButton>("AddBatchItem")->click();
  }
  // Takes the row from 1 and the column from 0, as the batch grid's cells do. The place is worked
  // out at every call, so it follows the change of column width made below.
  const auto cellCenter = [&](int row, int column) {
    return grid->visualRect(grid->model()->index(row - 1, column)).center();
  };
  // In row mode a double click changes nothing.
  grid->setColumnWidth(2, 12);
  // The marker column is normally 2 pixels wide; at 12 its centre lies well away from the edges,
  // so the click cannot be taken for one on a border.
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 2));
  QCOMPARE(w.settings.Batch.Build.Cell(1, 2), std::string(">"));
  // A right click: editing mode; a double click on the marker turns it round.
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCenter(1, 1));
  // The right click switched the mode on; the same double click that did nothing before now has an
  // effect.
  QVERIFY(w.settings.Batch.BuildEditingMode);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 2));
  QCOMPARE(w.settings.Batch.Build.Cell(1, 2), std::string("<"));
  // On a folder: the folder browser, and the row marked changed.
  QString dialog;
  {
    // Notes the window title first, then hands the same widget to the step that ChooseFile makes.
    ModalScript script({[&](QWidget* widget) {
      auto* browser = qobject_cast<QFileDialog*>(widget);
      if (browser == nullptr) qFatal("a folder browser was expected");
      dialog = browser->windowTitle();
      ChooseFile(w.tree.Path("e"))(widget);
    }});
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 3));
  }
  QCOMPARE(dialog, QStringLiteral("Target Folder Change"));
  // The folder was typed without a '/' at the end; the cell gets it with one, as the other rows
  // have theirs.
  QCOMPARE(w.settings.Batch.Build.Cell(1, 3), w.tree.Path("e/"));
  QVERIFY(w.Get<QPushButton>("UpdateBatchItem")->isEnabled());
  // Another row leaves the editing mode (the changes kept, as No answers).
  {
    ModalScript script({Box(QMessageBox::No)});
    Window::ClickRow(grid, 2);
  }
  QVERIFY(!w.settings.Batch.BuildEditingMode);

  // Row 2 dragged onto row 1: the rows change places and are numbered again.
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cellCenter(2, 1));
  // A press and a release alone would be two halves of a click; the move between them, with the
  // button down, makes it a drag.
  QTest::mouseMove(grid->viewport(), cellCenter(1, 1));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
  QCOMPARE(w.settings.Batch.Build.Cell(1, 1), w.tree.Path("c/"));
  QCOMPARE(w.settings.Batch.Build.Cell(2, 1), w.tree.Path("a/"));
  // The numbers belong to the places, not to the rows: the row that came from place 2 now shows 1.
  QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("1"));
  QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("2"));
}

void BatchTrayTest::RunPaneOpenRowClickEditAndClear() {
  Window w;
  for (const char* name : {"s1", "t1", "s2", "t2", "s3", "t3"}) w.tree.AddFolder(name);
  const std::string path = w.WriteBatchFile("Three.SNC", {{w.tree.Path("s1/"), w.tree.Path("t1/")},
                                                          {w.tree.Path("s2/"), w.tree.Path("t2/")},
                                                          {w.tree.Path("s3/"), w.tree.Path("t3/")}});
  w.Show(1, 3);
  auto* edit = w.Get<QPushButton>("EditBatch");
  auto* runList = w.Get<QCheckBox>("RunBatchList");
  // Without a list there is nothing to edit or to run, so both controls start closed.
  QVERIFY(!edit->isEnabled());
  QVERIFY(!runList->isEnabled());
  {
    ModalScript script({ChooseFile(path)});
    // Opening here arms the batch run and makes row 1 current, unlike Open on the building page.
    w.Get<QPushButton>("OpenBatchForSync")->click();
    QCOMPARE(script.Left(), std::size_t{0});
  }
  auto* grid = w.Get<QTableView>("BatchSyncGrid");
  QCOMPARE(grid->model()->index(2, 1).data().toString(), QString::fromStdString(w.tree.Path("s3/")));
  // This is the first line of the file, not its name.
  QCOMPARE(w.Get<QLabel>("CurrentBatchFile")->text(), QStringLiteral("Three folders"));
  QCOMPARE(w.Get<QComboBox>("BatchFileLoadList")->currentText(), QString::fromStdString(path));
  QVERIFY(runList->isEnabled());
  QVERIFY(runList->isChecked());
  QVERIFY(edit->isEnabled());
  QCOMPARE(w.Get<QPushButton>("SyncButton")->text(), QStringLiteral("&Synchronize Batch List"));
  // Row 1 is current: the panels show its folders.
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("s1/"));

  // A click on row 2 makes it current and relists the panels.
  const int relists = w.relists;
  Window::ClickRow(grid, 2);
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("s2/"));
  QCOMPARE(w.context.TargetPanel.Folder, w.tree.Path("t2/"));
  // The exact number of relistings is left open; what counts is that the click caused at least
  // one.
  QVERIFY(w.relists > relists);

  // Edit moves the list to the building page.
  edit->click();
  QCOMPARE(w.Get<QTabBar>("TabSet1")->currentIndex(), 2);
  QCOMPARE(w.Get<QTableView>("BuildBatchGrid")->model()->index(1, 3).data().toString(),
           QString::fromStdString(w.tree.Path("t2/")));
  QCOMPARE(w.Get<QLineEdit>("OpenBatchFileEdit")->text(), QStringLiteral("Three.SNC"));
  // The list is moved and not copied: the active grid is empty afterwards, so there is nothing
  // left to edit.
  QVERIFY(!edit->isEnabled());
  QCOMPARE(grid->model()->index(0, 1).data().toString(), QString());
  QCOMPARE(w.Get<QLabel>("CurrentBatchFile")->text(), QStringLiteral("None"));

  // Loaded again, then cleared.
  w.form->SetTabs1AndMenus(1);
  {
    ModalScript script({ChooseFile(path)});
    w.Get<QPushButton>("OpenBatchForSync")->click();
  }
  QVERIFY(runList->isChecked());
  // Clearing asks nothing; it gives back six empty rows and closes and unticks the run box.
  w.Get<QPushButton>("ClearCurrentBatch")->click();
  QCOMPARE(grid->model()->index(0, 1).data().toString(), QString());
  QCOMPARE(grid->model()->rowCount(), 6);
  QVERIFY(!runList->isEnabled());
  QVERIFY(!runList->isChecked());
  QCOMPARE(w.Get<QLabel>("CurrentBatchFile")->text(), QStringLiteral("None"));
  QCOMPARE(w.Get<QPushButton>("SyncButton")->text(), QStringLiteral("Synchronize &Source to Target"));
}

void BatchTrayTest::RecentListChoosesAndForgets() {
  Window w;
  for (const char* name : {"s1", "t1", "s2", "t2"}) w.tree.AddFolder(name);
  const std::string one = w.WriteBatchFile("One.SNC", {{w.tree.Path("s1/"), w.tree.Path("t1/")}});
  const std::string two = w.WriteBatchFile("Two.SNC", {{w.tree.Path("s2/"), w.tree.Path("t2/")}});
  w.Show(1, 3);
  // One.SNC is opened first and Two.SNC second, and the list puts the latest on top.
  for (const std::string& path : {one, two}) {
    ModalScript script({ChooseFile(path)});
    w.Get<QPushButton>("OpenBatchForSync")->click();
  }
  auto* recent = w.Get<QComboBox>("BatchFileLoadList");
  // Two files and an empty entry, which stays last.
  QCOMPARE(recent->count(), 3);
  QCOMPARE(recent->itemText(0), QString::fromStdString(two));
  QCOMPARE(recent->itemText(1), QString::fromStdString(one));
  QCOMPARE(recent->itemText(2), QString());
  // Choosing the older entry loads it and moves it first.
  recent->setFocus();
  // Down goes from the first entry to the second. That choice loads One.SNC, and the file then
  // takes the first place.
  QTest::keyClick(recent, Qt::Key_Down);
  QCOMPARE(recent->itemText(0), QString::fromStdString(one));
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("s1/"));
  // The Delete key forgets the entry and clears the active grid.
  QTest::keyClick(recent, Qt::Key_Delete);
  // One file and the empty entry are left of the three.
  QCOMPARE(recent->count(), 2);
  QCOMPARE(recent->itemText(0), QString::fromStdString(two));
  QCOMPARE(w.Get<QLabel>("CurrentBatchFile")->text(), QStringLiteral("None"));
  QVERIFY(!w.Get<QCheckBox>("RunBatchList")->isEnabled());
}

void BatchTrayTest::BatchRunFromTheWindowPassesOverAnUnreachableRow() {
  Window w;
  // AddFile makes the folders s1 and s3 on the way. The folder "missing" is not made, so row 2 has
  // a target but no source to read.
  w.tree.AddFile("s1/a.txt", "a\n");
  w.tree.AddFile("s3/c.txt", "c\n");
  for (const char* name : {"t1", "t2", "t3"}) w.tree.AddFolder(name);
  const std::string path = w.WriteBatchFile("Gap.SNC", {{w.tree.Path("s1/"), w.tree.Path("t1/")},
                                                        {w.tree.Path("missing/"), w.tree.Path("t2/")},
                                                        {w.tree.Path("s3/"), w.tree.Path("t3/")}});
  // The run has to get through without a message box, as no script is alive at that point to
  // answer one.
  w.context.Options.DisplayMessages = false;
  w.Show(1, 3);
  {
    ModalScript script({ChooseFile(path)});
    w.Get<QPushButton>("OpenBatchForSync")->click();
  }
  // The status line names each row's folder as the run reaches it.
  struct Statuses final : ui::StatusObserver {
    // The status line itself keeps the latest text, so the texts are collected here to be searched
    // after the run.
    std::vector<std::string> Shown;
    void StatusShown(const std::string& text) override { Shown.push_back(text); }
  } statuses;
  // The observer is a local object: it is set just for the run and taken off again before it goes
  // out of scope.
  w.form->SetStatusObserver(&statuses);
  // The click returns when the whole list has been run; the checks below look at the results at
  // once.
  w.Get<QPushButton>("SyncButton")->click();
  w.form->SetStatusObserver(nullptr);
  const auto shown = [&](const std::string& text) {
    return std::find(statuses.Shown.begin(), statuses.Shown.end(), text) != statuses.Shown.end();
  };
  // The status shows the folder's name with a capital, S1 for s1.
  QVERIFY(shown("Synchronizing folder: S1"));
  QVERIFY(shown("Synchronizing folder: S3"));
  // The source folder's own name is kept under the target, so s1/a.txt arrives as t1/s1/a.txt.
  QVERIFY(w.tree.Exists("t1/s1/a.txt"));
  QVERIFY(w.tree.Exists("t3/s3/c.txt"));
  // Not even an empty folder is made in the target of the row passed over, while row 3 after it
  // has still been run.
  QCOMPARE(w.tree.List("t2"), std::vector<std::string>{});
  // The row left out is not lost without trace: the message page names its folder, and the final
  // status points to the messages.
  QCOMPARE(w.context.Reports.Page(reporting::kMessages).Line(0),
           engine::MessageLabel("Folder Not Accessible:") + w.tree.Path("missing/"));
  QCOMPARE(w.context.StatusText, std::string("Done: There are messages!"));
  // Row 1 is current again after the run.
  QCOMPARE(w.Get<QTableView>("BatchSyncGrid")->currentIndex().row(), 0);
}

void BatchTrayTest::EnablingGroupsFollowReplicationAndTheBatchList_data() {
  // The first two columns are the setting to bring about; the caption and the three switches after
  // it are what the window must then show.
  QTest::addColumn<bool>("replicate");
  QTest::addColumn<bool>("batchList");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("fileOptions");
  QTest::addColumn<bool>("reportForm");
  QTest::addColumn<bool>("deletion");
  // B: a replica takes every file: the file selection and the report form are closed.
  QTest::newRow("B, replicate") << true << false << "Replicate &Source to Target" << false << false << true;
  // D: the folder pair with its file selection.
  QTest::newRow("D, synchronize") << false << false << "Synchronize &Source to Target" << true << true << true;
  // The batch list holds the row options: selection and deletion switches closed.
  QTest::newRow("batch list") << false << true << "&Synchronize Batch List" << false << true << false;
}

void BatchTrayTest::EnablingGroupsFollowReplicationAndTheBatchList() {
  QFETCH(bool, replicate);
  QFETCH(bool, batchList);
  QFETCH(QString, caption);
  QFETCH(bool, fileOptions);
  QFETCH(bool, reportForm);
  QFETCH(bool, deletion);
  Window w;
  w.tree.AddFolder("s1");
  w.tree.AddFolder("t1");
  w.Show(1, 0);
  if (replicate) {
    // The replicate notice is answered.
    ModalScript script({Box(QMessageBox::Ok), Box(QMessageBox::Ok), Box(QMessageBox::Ok)});
    // The quiet level is raised just around SetOption and put back before the window is repainted.
    // Three answers stand ready for boxes that may come; Left() is not checked, so unused ones do
    // not matter.
    w.context.QuietLevel = 1;
    engine::SetOption(w.context, engine::Option::ReplicateFolders, true);
    w.context.QuietLevel = 0;
    // The option was set in the engine and not by its checkbox, so what depends on it, and then
    // the window, are brought up to date by hand.
    settings::RunBatchListChanged(w.context, w.settings, settings::BatchRunCaller::Other);
    w.form->Repaint(engine::Changed::Everything);
  }
  if (batchList) {
    const std::string path = w.WriteBatchFile("One.SNC", {{w.tree.Path("s1/"), w.tree.Path("t1/")}});
    // The Open button is on pane 3; pane 0 is put back after the list is loaded.
    w.form->SetTabs2AndMenus(3);
    ModalScript script({ChooseFile(path)});
    w.Get<QPushButton>("OpenBatchForSync")->click();
    w.form->SetTabs2AndMenus(0);
  }
  QCOMPARE(w.Get<QPushButton>("SyncButton")->text(), caption);
  for (const char* name : {"CheckArchive", "CheckHidden", "IncludeString", "AddFilesOption"}) {
    // isEnabled is also false for a control inside a closed parent, so it makes no difference
    // whether the group or the single control was closed.
    QVERIFY2(w.Get<QWidget>(name)->isEnabled() == fileOptions, name);
  }
  for (const char* name : {"UseReportForm", "ListUnMatchedFiles"}) {
    QVERIFY2(w.Get<QWidget>(name)->isEnabled() == reportForm, name);
  }
  for (const char* name : {"DeleteUnmatched", "ReplicateFolders", "SyncOptReplicate"}) {
    QVERIFY2(w.Get<QWidget>(name)->isEnabled() == deletion, name);
  }
  // Sub-folders and compression stay open in every group.
  for (const char* name : {"IncludeSubFolderOption", "CreateSubFolder", "UseCompression", "SyncOptUseCompression"}) {
    QVERIFY2(w.Get<QWidget>(name)->isEnabled(), name);
  }
  // Unchecking the batch list gives the folder pair's caption and the file selection back.
  if (batchList) {
    // Opening the list had ticked the box, so this click unticks it.
    w.Get<QCheckBox>("RunBatchList")->click();
    QCOMPARE(w.Get<QPushButton>("SyncButton")->text(), QStringLiteral("Synchronize &Source to Target"));
    QVERIFY(w.Get<QWidget>("CheckArchive")->isEnabled());
    QVERIFY(w.Get<QWidget>("DeleteUnmatched")->isEnabled());
  }
}

void BatchTrayTest::TrayTipCountsDown_data() {
  QTest::addColumn<qint64>("remainingMs");
  QTest::addColumn<QString>("tip");
  // 90 / 60 is 1.5 and 150 / 60 is 2.5; with halves going to the even number, both become 2.
  QTest::newRow("90 minutes: 2 hours") << qint64(90 * 60000) << "Halvoren (Run in 2 Hrs)";
  QTest::newRow("150 minutes: 2 hours, halves to even") << qint64(150 * 60000) << "Halvoren (Run in 2 Hrs)";
  // Sixty minutes are still told in minutes, one more than is left: 60 gives 61, as 30 gives 31 in
  // the next row.
  QTest::newRow("exactly 60 minutes: 61") << qint64(60 * 60000) << "Halvoren (Run in 61 Mins)";
  QTest::newRow("30 minutes: 31") << qint64(30 * 60000) << "Halvoren (Run in 31 Mins)";
  QTest::newRow("30 seconds: approx. 30") << qint64(30000) << "Halvoren (Run in approx. 30 Secs)";
}

void BatchTrayTest::TrayTipCountsDown() {
  QFETCH(qint64, remainingMs);
  QFETCH(QString, tip);
  Window w;
  halvoren::testing::FixedClock clock;
  // Declared after the window and the clock, whose context and time it uses. Time moves when the
  // test changes clock.Now, so the counts below are exact.
  automation::AutomationContext automation{w.context, clock, w.tree.Root()};
  w.form->SetAutomation(&automation);
  ui::TTrayIcon* tray = w.form->Tray();
  // The answer is replaced before SwitchOn, so the test does not depend on whether the platform
  // has a tray.
  tray->TrayAvailable = [] { return true; };
  QVERIFY(tray->SwitchOn());
  QCOMPARE(tray->Icon()->toolTip(), QStringLiteral("Halvoren"));
  // Armed for three hours: the tip counts once the icon is on.
  automation.Schedule.RunSyncEveryMin = "180";
  // The minutes are set before the click, which reads them to arm the schedule.
  w.Get<QCheckBox>("RunSyncSched")->click();
  QVERIFY(automation.Schedule.RunSyncSched);
  // The tick lowers the count by its half second, then the tip is written.
  automation.Schedule.ScheduleRemaining = remainingMs + 500;
  // The clock must reach the tick before RunDue, or the timer would not be due. For 90 minutes the
  // count goes from 5400500 to 5400000 in this one tick.
  clock.Now += automation::Scheduler::kTickMs;
  automation.Timers.RunDue();
  tray->Repaint();
  QCOMPARE(tray->Icon()->toolTip(), tip);
  QCOMPARE(automation.Schedule.ScheduleRemaining, remainingMs);

  // A run going on says so.
  w.context.State.OperationActive = true;
  clock.Now += automation::Scheduler::kTickMs;
  automation.Timers.RunDue();
  tray->Repaint();
  // While an operation is active the tip drops the countdown, although the schedule is still
  // armed.
  QCOMPARE(tray->Icon()->toolTip(), QStringLiteral("Halvoren (Running)"));
  w.context.State.OperationActive = false;
}

void BatchTrayTest::RunNowQueuesOnlyWithTheSchedule() {
  Window w;
  halvoren::testing::FixedClock clock;
  automation::AutomationContext automation{w.context, clock, w.tree.Root()};
  w.form->SetAutomation(&automation);
  ui::TTrayIcon* tray = w.form->Tray();
  tray->TrayAvailable = [] { return true; };
  QVERIFY(tray->SwitchOn());
  // Looked up by its object name; the visible text is checked on its own below.
  QAction* runNow = tray->Menu()->findChild<QAction*>(QStringLiteral("RunNow1"));
  QVERIFY(runNow != nullptr);
  QCOMPARE(runNow->text(), QStringLiteral("Run Now"));
  QStringList items;
  // A separator has no text of its own and is written as "-", so the order of the whole menu can
  // be compared at once.
  for (QAction* item : tray->Menu()->actions()) items << (item->isSeparator() ? QStringLiteral("-") : item->text());
  QCOMPARE(items, (QStringList{"Show", "Run Now", "-", "Exit"}));

  // Rows 1, 2 and 4 of the active list have a source.
  settings::BatchGrid& grid = w.settings.Batch.Active;
  // Row 3 is left empty on purpose: the queue has to pass over a gap, not stop at it. The folders
  // are not made on disk, as the rows are queued here and not run.
  for (int row : {1, 2, 4}) {
    grid.SetCell(row, settings::kColSource, w.tree.Path("s" + std::to_string(row) + "/"));
    grid.SetCell(row, settings::kColTarget, w.tree.Path("t" + std::to_string(row) + "/"));
  }
  auto* queue = w.Get<QListWidget>("ListBox1");
  runNow->trigger();
  // Without the schedule the menu item leaves the queue and its list in the window empty.
  QVERIFY(automation.Queue.Empty());
  QCOMPARE(queue->count(), 0);

  automation.Schedule.RunSyncEveryMin = "10";
  w.Get<QCheckBox>("RunSyncSched")->click();
  runNow->trigger();
  // The queue holds the row numbers as texts, in the order of the list.
  QCOMPARE(automation.Queue.Texts(), (std::vector<std::string>{"1", "2", "4"}));
  QCOMPARE(queue->count(), 3);
  QCOMPARE(queue->item(2)->text(), QStringLiteral("4"));
  // Before they ran, a second press adds nothing; the count starts again from the interval.
  automation.Schedule.ScheduleRemaining = 1000;
  runNow->trigger();
  QCOMPARE(automation.Queue.Texts(), (std::vector<std::string>{"1", "2", "4"}));
  // The count goes from 1000 to 10 x 60000 = 600000 milliseconds, the full interval.
  QCOMPARE(automation.Schedule.ScheduleRemaining, 10 * 60000);
}

void BatchTrayTest::CheckSourceEveryExcludesTheSchedule() {
  Window w;
  halvoren::testing::FixedClock clock;
  automation::AutomationContext automation{w.context, clock, w.tree.Root()};
  w.form->SetAutomation(&automation);
  auto* box = w.Get<QCheckBox>("RunSyncSched");
  automation.Schedule.RunSyncEveryMin = "5";
  box->click();
  QVERIFY(automation.Timers.Started(automation::TimerId::Schedule));

  // Unchecking "Check Source Every:" leaves a running schedule alone.
  automation::SetPoleEvery(automation, false);
  // SetPoleEvery works on the automation state; the checkbox follows at the repaint, so this has
  // to come before it is read.
  w.form->Repaint(engine::Changed::Options);
  QVERIFY(box->isChecked());
  QVERIFY(automation.Timers.Started(automation::TimerId::Schedule));

  // Checking it with a positive value unchecks the schedule and stops its timer.
  automation.Schedule.PoleSecs = "30";
  // The seconds are filled in first, since a positive value is what lets this setting push the
  // schedule out.
  automation::SetPoleEvery(automation, true);
  w.form->Repaint(engine::Changed::Options);
  QVERIFY(!box->isChecked());
  QVERIFY(!automation.Timers.Started(automation::TimerId::Schedule));
  // With the schedule off, the minutes can be typed again.
  QVERIFY(w.Get<QLineEdit>("RunSyncEveryMin")->isEnabled());
}

void BatchTrayTest::ZeroMinutesAtStartQuietLoadSettingsSaysSo() {
  Window w;
  halvoren::testing::FixedClock clock;
  automation::AutomationContext automation{w.context, clock, w.tree.Root()};
  w.form->SetAutomation(&automation);
  // A configuration file with "Sched Sync" 1 and "Sched Sync Every" 0.
  const std::string file = w.tree.Path("Zero.CFG");
  w.settings.RunSyncSched = true;
  w.settings.RunSyncEveryMin = "0";
  QVERIFY(settings::WriteConfigFile(w.context, w.settings, w.fs, file));
  // Cleared after the file is written, so that a true found below must have come from reading it.
  w.settings.RunSyncSched = false;

  // At start (QuietLevel 1): unchecked without a word.
  settings::ReadProConfig(w.context, w.settings, w.fs, file, file);
  // Reading takes the tick over even with 0 minutes; the range is judged later, when the schedule
  // is applied.
  QVERIFY(w.settings.RunSyncSched);
  w.context.QuietLevel = 1;
  {
    // Here the script is to stay unused: if a box came, its step would be taken and Left() would
    // be 0.
    ModalScript script({Box(QMessageBox::Ok)});
    ui::ApplyLoadedSchedule(automation, w.settings);
    // Long enough for several ticks of the script's 10 ms timer, so a box would have been noticed.
    QTest::qWait(50);
    QCOMPARE(script.Left(), std::size_t{1});
  }
  w.context.QuietLevel = 0;
  w.form->Repaint(engine::Changed::Options);
  QVERIFY(!w.Get<QCheckBox>("RunSyncSched")->isChecked());

  // The same file through "Load Settings": the range message.
  w.form->show();
  QString shown;
  // Two steps in the order the windows come: the file dialog, then the message about the range.
  ModalScript script({ChooseFile(file), Box(QMessageBox::Ok, &shown)});
  w.form->MenuItem("LoadSettings1")->trigger();
  QCOMPARE(script.Left(), std::size_t{0});
  QCOMPARE(shown, QStringLiteral("Value must be between 1 and 32767."));
  QVERIFY(!w.Get<QCheckBox>("RunSyncSched")->isChecked());
  // The refused value stays in the field, where the user can correct it.
  QCOMPARE(w.Get<QLineEdit>("RunSyncEveryMin")->text(), QStringLiteral("0"));
}

void BatchTrayTest::TrayShowAndExitAskForThePassword() {
  Window w;
  halvoren::testing::FixedClock clock;
  automation::AutomationContext automation{w.context, clock, w.tree.Root()};
  w.form->SetAutomation(&automation);
  ui::TTrayIcon* tray = w.form->Tray();
  tray->TrayAvailable = [] { return true; };
  QVERIFY(tray->SwitchOn());
  int asked = 0;
  bool grant = false;
  // Stands in for the password question. It counts how often it is called and answers with grant,
  // held by reference so that the test can change the answer between two actions.
  w.form->AccessGuard = [&] {
    ++asked;
    return grant;
  };
  w.form->showMinimized();
  QTRY_VERIFY(!w.form->isVisible());  // only the icon stays
  // The window system dropping the minimised state of the hidden window is nobody's restore:
  // nothing is asked and the window stays hidden.
  w.form->setWindowState(Qt::WindowNoState);
  // Gives an unwanted question the time to turn up before its absence is checked.
  QTest::qWait(50);
  QCOMPARE(asked, 0);
  QVERIFY(!w.form->isVisible());
  w.form->setWindowState(Qt::WindowMinimized);
  QAction* show = tray->Menu()->findChild<QAction*>(QStringLiteral("Show1"));
  QAction* exit = tray->Menu()->findChild<QAction*>(QStringLiteral("Exit2"));
  show->trigger();
  QTRY_COMPARE(asked, 1);
  QTest::qWait(50);
  // Refused, so the window stays hidden.
  QVERIFY(!w.form->isVisible());
  grant = true;
  show->trigger();
  QTRY_VERIFY(w.form->isVisible());
  // Asked once for the one restore.
  QTest::qWait(50);
  // One refused and one granted; a second question for the same restore would have made it three.
  QCOMPARE(asked, 2);
  QCOMPARE(w.form->windowTitle(), QString::fromStdString(w.context.State.Title));

  grant = false;
  exit->trigger();
  QTRY_COMPARE(asked, 3);
  // A refused Exit leaves the window open.
  QVERIFY(w.form->isVisible());
  grant = true;
  exit->trigger();
  QTRY_VERIFY(!w.form->isVisible());
  // Two questions for Show and two for Exit, one for each time the menu was used.
  QCOMPARE(asked, 4);
}

void BatchTrayTest::WithoutATrayTheWindowStaysOnTheTaskBar() {
  Window w;
  halvoren::testing::FixedClock clock;
  automation::AutomationContext automation{w.context, clock, w.tree.Root()};
  w.form->SetAutomation(&automation);
  ui::TTrayIcon* tray = w.form->Tray();
  tray->TrayAvailable = [] { return false; };
  w.form->show();
  // SwitchOn reports the failure, and the automation state agrees that no icon is on.
  QVERIFY(!tray->SwitchOn());
  QVERIFY(!automation.Tray.IconOn);
  // The notice does not hold up SwitchOn: it is found as a child of the window afterwards, still
  // open, so no script is needed to answer it.
  auto* notice = w.form->findChild<QMessageBox*>(QStringLiteral("NoTrayNotice"));
  QVERIFY(notice != nullptr);
  QVERIFY(notice->isVisible());
  notice->button(QMessageBox::Ok)->click();
  // Said once.
  QVERIFY(!tray->SwitchOn());
  // Leaves time for the closed notice to be deleted; after that, finding none shows that the
  // second attempt put up no new one.
  QTest::qWait(20);
  QVERIFY(w.form->findChild<QMessageBox*>(QStringLiteral("NoTrayNotice")) == nullptr);

  // Minimised without the icon: the window stays (on the task bar) and a run shows its
  // progress in the title.
  w.form->showMinimized();
  // The change of window state comes as an event, so the flag is waited for.
  QTRY_VERIFY(w.context.State.MinimizedToTaskbar);
  QVERIFY(w.form->isVisible());
  // The title is put into the shared state, as a run does with its progress, and reaches the
  // window at the repaint.
  w.context.State.Title = "12: Halvoren";
  w.form->Repaint(engine::Changed::Title);
  QCOMPARE(w.form->windowTitle(), QStringLiteral("12: Halvoren"));
  w.form->showNormal();
  QTRY_VERIFY(!w.context.State.MinimizedToTaskbar);
  // Restoring the window brings the normal title back; just its beginning is compared, as the
  // version follows.
  QVERIFY(w.form->windowTitle().startsWith(QStringLiteral("Halvoren Version ")));
}

// Makes a main function that creates the application object and runs the slots. The class with
// Q_OBJECT stands in this source file, so its generated moc code has to be included below it.
QTEST_MAIN(BatchTrayTest)
#include "batch_tray_test.moc"
