// The report window on the offscreen platform: its pages, commands and toggle, controls found by
// their control names and driven by clicks and keys.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>

#include "engine/context.h"
#include "engine/option_entries.h"
#include "platform/posix_file_system.h"
#include "reporting/report_entry.h"
#include "reporting/report_lists.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "support/read_back.h"
#include "support/temp_tree.h"
#include "ui/main_sync_form.h"
#include "ui/qt_host.h"
#include "ui/report/report_form.h"
#include "ui/report/report_page_model.h"
#include "ui/report/report_toggle.h"

using namespace halvoren;
using reporting::kAdded;
using reporting::kDeletions;
using reporting::kExcluded;
using reporting::kMessages;
using reporting::kUnMatched;
using reporting::kUpdated;

namespace {

// Drives a real main form and its report window over a temporary folder tree. Each test builds its
// own Window, puts entries into the context directly or by a synchronisation run, and reads the
// result back from the list models, the count and total labels and the disk. Dialogs are modal and
// hold up the call that opens them, so a ModalScript has to exist before the click or action that
// brings one up. Its timer answers from within the dialog's own event loop, and its remaining step
// count then tells whether the expected windows came.
constexpr std::uint32_t kDosTime = 0x56220000;

// Answers the modal windows shown next, one step each, in order; each step is handed the window
// and must close it.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;
  // The timer keeps firing in the nested event loop a modal window runs, which is how the steps
  // get their turn while the test's own call is still blocked. Construct the script before that
  // call: made afterwards, it would not exist while the window waits, and the test would hang.
  explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // One window can stay the active modal one for several ticks, so the window already answered
      // is passed over; otherwise the next step would be handed the same window. With no steps
      // left the script ignores windows, which lets a finished script live beside a newer one.
      if (modal == nullptr || modal == last_ || steps_.empty()) return;
      last_ = modal;
      // The step leaves the queue before it runs, so Left() already counts it as used whatever the
      // step sets off.
      Step step = std::move(steps_.front());
      steps_.pop_front();
      step(modal);
    });
    timer_.start();
  }
  // Steps not used yet. 0 after a command means that a window came for each step; a test that
  // expects no window gives one step and checks that 1 is left.
  [[nodiscard]] std::size_t Left() const { return steps_.size(); }

 private:
  std::deque<Step> steps_;
  QTimer timer_;
  // A QPointer turns null when the window is destroyed. With a plain pointer, a later dialog
  // allocated at the same address would be taken for the answered one and be left waiting.
  QPointer<QWidget> last_;
};

// Builds a step that presses one button of a message box. The button must be one the box has,
// since QMessageBox::button() gives null for others. The text is read before the click because the
// click closes the box, and `text` must outlive the script. A different kind of window ends the
// whole test program through qFatal, as nothing else would close it.
ModalScript::Step Answer(QMessageBox::StandardButton button, QString* text = nullptr) {
  return [button, text](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr) qFatal("a message box was expected, not %s", qPrintable(widget->objectName()));
    if (text != nullptr) *text = box->text();
    box->button(button)->click();
  };
}

// The file dialog takes `path` as typed into its name field, and its Open or Save button.
ModalScript::Step ChooseFile(const std::string& path, QString* proposed = nullptr) {
  return [path, proposed](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog == nullptr) qFatal("a file dialog was expected");
    // fileNameEdit is the object name of the name field in Qt's own widget file dialog; a native
    // dialog of the platform has no such child.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Read before setText() replaces it: this is the file name the program itself suggested.
    if (proposed != nullptr) *proposed = name->text();
    name->setText(QString::fromStdString(path));
    QTest::keyClick(name, Qt::Key_Return);
  };
}

// The order of the members matters. The context is built from the file system, the host and the
// tree's root, so these come before it, and the form comes last because it is built from the
// context and the settings. Destruction runs in reverse, so the form goes while everything it was
// given still exists.
struct Window {
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem fs;
  ui::TQtHost host;
  engine::SyncContext context{fs, host, tree.Root()};
  settings::SettingsState settings;
  std::unique_ptr<ui::TMainSyncForm> form;

  Window() {
    context.Options.DisplayMessages = true;
    // The settings file's path comes from the temporary tree's root, so a test begins without a
    // stored configuration unless it puts one there itself.
    form = std::make_unique<ui::TMainSyncForm>(context, settings, fs, settings::DefaultConfigFilePath(tree.Root()));
    host.SetForm(form.get());
  }
  // This body runs before the members are destroyed, so the host drops its pointer while the form
  // is still alive.
  ~Window() { host.SetForm(nullptr); }

  ui::TReportForm& Report() const { return form->Reports().Window(); }
  // Looks through the main form's children by object name and type. A miss ends the program, so
  // callers use the pointer without a check; a renamed control shows up here by its name.
  template <typename T>
  T* Get(const char* name) const {
    T* control = form->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  // The same lookup limited to the report window, for controls, menus and actions alike.
  template <typename T>
  T* InReport(const QString& name) const {
    T* control = Report().findChild<T*>(name);
    if (control == nullptr) qFatal("no report control %s", qPrintable(name));
    return control;
  }
  // A page's controls share a stem: "Added" gives AddedList, AddedItemCount and AddedSizeTotal.
  // Renaming one of them breaks the lookups here, not the compilation.
  QTableView* List(const char* stem) const { return InReport<QTableView>(QString::fromLatin1(stem) + "List"); }
  QString Count(const char* stem) const { return InReport<QLabel>(QString::fromLatin1(stem) + "ItemCount")->text(); }
  QString Total(const char* stem) const { return InReport<QLabel>(QString::fromLatin1(stem) + "SizeTotal")->text(); }
  // Reads the text from the model and not from the screen, so it works while the report window is
  // hidden.
  QString Cell(const char* stem, int row, int column) const {
    const QAbstractItemModel* model = List(stem)->model();
    return model->data(model->index(row, column)).toString();
  }
  // Entries are collected while an operation is active, as a run has it.
  void Add(reporting::ReportEntry entry, int category) {
    context.State.OperationActive = true;
    context.AddReportEntry(std::move(entry), category);
    context.State.OperationActive = false;
    // Lets pending events run, so that an update queued by the new entry has reached the lists and
    // labels before the test reads them.
    QCoreApplication::processEvents();
  }
  // Makes only a report line, with the tree's root as its folder; no file appears on the disk.
  // Tests that delete files create them with tree.AddFile() under the same name. The reason is
  // more than text: "Delete UnMatched Files" takes a line off the page instead of adding one.
  void AddFile(const char* name, std::int64_t size, int category, const char* reason = "Add") {
    Add(reporting::FileEntry(name, tree.Path("") , size, kDosTime, reason, reporting::LineKind::File), category);
  }
  // The report window shown through the main window's button, on `page`.
  void ShowReport(int page) {
    form->show();
    // The button is a toggle, so a click while the window is already shown would hide it.
    if (Report().isHidden()) Get<QPushButton>("DisplayReportFormButton")->click();
    Report().SelectPage(page);
    Report().activateWindow();
    // A QVERIFY that fails here marks the test as failed but returns only from this helper; the
    // calling test goes on.
    QVERIFY(QTest::qWaitForWindowExposed(&Report()));
  }
  void Trigger(const char* item) const { InReport<QAction>(QString::fromLatin1(item))->trigger(); }
  // Rows of the list selected as a user does: a click on the first, Ctrl+click on the others.
  void SelectRows(const char* stem, std::initializer_list<int> rows) const {
    // The report window must be shown first and the rows in view, since visualRect() gives the
    // place where a row is laid out. Its coordinates belong to the viewport, which is why the
    // clicks go there and not to the table.
    QTableView* list = List(stem);
    bool first = true;
    for (int row : rows) {
      const QRect cell = list->visualRect(list->model()->index(row, 0));
      // The plain first click drops any earlier selection and Ctrl adds to it, so exactly the
      // given rows end up selected.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier, cell.center());
      first = false;
    }
  }
};

void RightClick(QWidget* widget) {
  // 3 pixels in from the left edge at half the height, which lies inside even a narrow label that
  // holds a single digit.
  QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(3, widget->height() / 2));
}

}  // namespace

// Qt Test runs each private slot as a test, in the order declared here. The slot ending in _data
// is not a test: it fills the table of rows for the slot with the same name without the ending,
// which then runs once for each row.
class ReportFormTest : public QObject {
  Q_OBJECT
 private slots:
  void WindowOpensOnTheAddedPageWithSixPages();
  void FolderEntryLandsInTheMiddle_data();
  void FolderEntryLandsInTheMiddle();
  void MessagesShownOnceDashedOnesNotCounted();
  void ExclusionsOfEveryReasonOnTheExcludedPage();
  void RemovalOfALineNotOnThePageChangesNothing();
  void ReportFormOffCollectsOnlyMessagesAndHidesTheWindow();
  void SaveOfDeletionsLoadsBackWithItsNumbers();
  void NoToTheReplaceQuestionKeepsThePage();
  void SaveIntoAFolderThatIsGoneSaysSo();
  void LoadOfAnUnreadableFileShowsTheError();
  void DeleteOfThreeSelectedFiles();
  void NoToTheDeleteQuestionKeepsEverything();
  void AFileThatCannotBeDeletedIsAMessageAndLeavesTheList();
  void ViewsFollowARunItsDeletionAndAClear();
  void DeleteOnlyOnTheFilePages();
  void CopyPutsTheLinesInTheClipboard();
  void SelectAllUnselectAllAndClearList();
  void CommandsWaitWhileAnOperationIsActive();
  void ToggleButtonMenuAndCloseBoxInStep();
  void ViewsTakeTheModelsTheHostMakesAgain();
  void RightClicksOpenTheirPage();
  void ShiftVOnTheLogSwitchShowsTheWindow();
  void RedPagesOfAnArchive();
  void FontIsSharedByTheSixLists();
  void PlaceAndSizeKeptWithTheSettings();
  void PrintedToPdf();
  void ManualDeleteShowsTheUnmatchedPageSelected();
};

// The tabs, lists and captions can be checked without showing the window, and the test also
// asserts that it starts hidden.
void ReportFormTest::WindowOpensOnTheAddedPageWithSixPages() {
  Window w;
  auto* pages = w.InReport<QTabWidget>(QStringLiteral("ReportPages"));
  QCOMPARE(w.Report().windowTitle(), QStringLiteral("Halvoren - Expanded Reporting Screen"));
  QCOMPARE(pages->count(), 6);
  // The order is part of the contract: page indexes and category constants are used for one
  // another, as where the tab widget is set to kUnMatched. Moving a tab would send entries and
  // page changes to different pages.
  const QStringList captions = {"Added", "Updated", "Excluded", "UnMatched", "Messages", "Deletions"};
  for (int i = 0; i < 6; ++i) QCOMPARE(pages->tabText(i), captions[i]);
  QCOMPARE(pages->currentIndex(), static_cast<int>(kAdded));
  QVERIFY(w.Report().isHidden());
  QCOMPARE(w.List("Added")->selectionMode(), QAbstractItemView::ExtendedSelection);
  QCOMPARE(w.Get<QPushButton>("DisplayReportFormButton")->text(), QStringLiteral("Display &Reports"));
}

void ReportFormTest::FolderEntryLandsInTheMiddle_data() {
  QTest::addColumn<int>("before");
  QTest::addColumn<int>("position");
  QTest::newRow("page of 5") << 5 << 2;
  QTest::newRow("page of 3") << 3 << 2;
  QTest::newRow("page of 1") << 1 << 0;
}

void ReportFormTest::FolderEntryLandsInTheMiddle() {
  QFETCH(int, before);
  QFETCH(int, position);
  Window w;
  w.context.Options.ListUnMatchedFiles = true;
  for (int i = 0; i < before; ++i) {
    w.AddFile(qPrintable(QStringLiteral("file%1.txt").arg(i)), 10, kUnMatched, "UnMatched Files");
  }
  // Added last, yet expected at `position` and not at the top, where file lines go.
  w.Add(reporting::MarkedEntry("Folder1", w.tree.Path(""), reporting::DateForm::FolderMark, "UnMatched Folder",
                               reporting::LineKind::Folder),
        kUnMatched);
  QCOMPARE(w.List("UnMatched")->model()->rowCount(), before + 1);
  QCOMPARE(w.Cell("UnMatched", position, 0), QStringLiteral("Folder1"));
  QCOMPARE(w.Cell("UnMatched", position, 2), QStringLiteral("Folder-------------"));
  // The folder line counts as an item like the files, hence one more than `before`.
  QCOMPARE(w.Count("UnMatched"), QString::number(before + 1));
}

void ReportFormTest::MessagesShownOnceDashedOnesNotCounted() {
  Window w;
  w.context.AddMessage("Cannot Delete File a.txt!");
  // Differs from the message before only in letter case, and so must not become a second row.
  w.context.AddMessage("cannot delete file A.TXT!");
  // AddMessage() is called directly here, without the Add() helper that runs the pending events,
  // so the test has to do it.
  QCoreApplication::processEvents();
  QCOMPARE(w.List("Messages")->model()->rowCount(), 1);
  QCOMPARE(w.Count("Messages"), QStringLiteral("1"));
  w.context.AddMessage("- a note under the message");
  QCoreApplication::processEvents();
  QCOMPARE(w.List("Messages")->model()->rowCount(), 2);
  // Row 1: a message goes below the earlier ones, while file lines enter at the top of their page.
  QCOMPARE(w.Cell("Messages", 1, 0), QStringLiteral("- a note under the message"));
  // The dashed line is a row of its own but leaves the count alone: 2 rows, count 1.
  QCOMPARE(w.Count("Messages"), QStringLiteral("1"));
  QCOMPARE(w.Total("Messages"), QStringLiteral("0"));
}

void ReportFormTest::ExclusionsOfEveryReasonOnTheExcludedPage() {
  Window w;
  w.AddFile("big.iso", 4000, kExcluded, "Size Exclusion");
  w.AddFile("old.txt", 30, kExcluded, "Date Exclusion");
  QCOMPARE(w.List("Excluded")->model()->rowCount(), 2);
  // Newest on top, the reason in its own column.
  QCOMPARE(w.Cell("Excluded", 0, 0), QStringLiteral("old.txt"));
  QCOMPARE(w.Cell("Excluded", 0, 1), QStringLiteral("Date Exclusion"));
  QCOMPARE(w.Cell("Excluded", 1, 1), QStringLiteral("Size Exclusion"));
  QCOMPARE(w.Count("Excluded"), QStringLiteral("2"));
  // 4000 + 30: excluded files add their size to the page's total although they were not copied.
  QCOMPARE(w.Total("Excluded"), QStringLiteral("4030"));
}

void ReportFormTest::RemovalOfALineNotOnThePageChangesNothing() {
  Window w;
  w.context.Options.ListUnMatchedFiles = true;
  w.AddFile("kept.txt", 70, kUnMatched, "UnMatched Files");
  // This reason asks for a removal, and no such line is listed. The size equals that of kept.txt
  // on purpose: if the total were lowered without a matching line, it would drop from 70 to 0 and
  // the check below would see it.
  w.AddFile("never.txt", 70, kUnMatched, "Delete UnMatched Files");
  QCOMPARE(w.List("UnMatched")->model()->rowCount(), 1);
  QCOMPARE(w.Cell("UnMatched", 0, 0), QStringLiteral("kept.txt"));
  QCOMPARE(w.Count("UnMatched"), QStringLiteral("1"));
  QCOMPARE(w.Total("UnMatched"), QStringLiteral("70"));
  // The same line's removal takes it out, with its size.
  w.AddFile("kept.txt", 70, kUnMatched, "Delete UnMatched Files");
  QCOMPARE(w.List("UnMatched")->model()->rowCount(), 0);
  QCOMPARE(w.Total("UnMatched"), QStringLiteral("0"));
}

// Switches the report form off while its window is open, then sends one entry to each file page
// and one message. The file pages have to stay empty, because entries are refused when they are
// added and not merely hidden, while the message still arrives.
void ReportFormTest::ReportFormOffCollectsOnlyMessagesAndHidesTheWindow() {
  Window w;
  w.form->show();
  w.form->ShowOptionsButtonClick(true);
  w.form->SetTabs2AndMenus(2);
  w.ShowReport(kAdded);
  auto* useReportForm = w.Get<QCheckBox>("UseReportForm");
  QVERIFY(useReportForm->isChecked());
  useReportForm->click();
  QVERIFY(!w.context.Options.UseReportForm);
  QVERIFY2(w.Report().isHidden(), "switching the report form hides the window");
  QCOMPARE(w.Get<QPushButton>("DisplayReportFormButton")->text(), QStringLiteral("Display &Reports"));
  QVERIFY(!w.Get<QPushButton>("DisplayReportFormButton")->isEnabled());
  QVERIFY(!w.form->MenuItem("DisplayReportingForm1")->isEnabled());

  // Switched on so that this option cannot be the reason why the UnMatched page stays empty.
  w.context.Options.ListUnMatchedFiles = true;
  for (int category : {kAdded, kUpdated, kExcluded, kUnMatched, kDeletions}) w.AddFile("f.txt", 5, category);
  w.context.AddMessage("Message of the run");
  QCoreApplication::processEvents();
  for (const char* stem : {"Added", "Updated", "Excluded", "UnMatched", "Deletions"}) {
    QCOMPARE(w.List(stem)->model()->rowCount(), 0);
    QCOMPARE(w.Count(stem), QStringLiteral("0"));
  }
  QCOMPARE(w.List("Messages")->model()->rowCount(), 1);
  // Right clicks open nothing while the form is off.
  w.form->ShowStatusText("Done: There are messages!");
  RightClick(w.Get<QLabel>("StatusPanel"));
  QVERIFY(w.Report().isHidden());
}

// A round trip: save the page, clear it, load the file while another page is in front, and
// compare. The load has to find the page by the name in the file's first line, restore order,
// count and total, and leave the UnMatched option as it was.
void ReportFormTest::SaveOfDeletionsLoadsBackWithItsNumbers() {
  Window w;
  w.AddFile("one.txt", 100, kDeletions, "File Deleted");
  w.AddFile("two.txt", 200, kDeletions, "File Deleted");
  w.Add(reporting::MarkedEntry("gone", w.tree.Path("gone"), reporting::DateForm::Dashes, "Folder Deleted"), kDeletions);
  // The entry added last, the folder "gone", is on top. It is compared after the save and again
  // after the load, so neither may change the order or leave a line above it.
  const QString firstBefore = w.Cell("Deletions", 0, 0);
  w.ShowReport(kDeletions);
  const std::string file = w.tree.Path("Kept.HVR");
  QString proposed;
  {
    ModalScript script({ChooseFile(file, &proposed)});
    w.InReport<QPushButton>(QStringLiteral("SaveButton"))->click();
    QCOMPARE(script.Left(), std::size_t{0});
  }
  QCOMPARE(proposed, QStringLiteral("Deletions.HVR"));
  const std::string saved = halvoren::testing::ReadWhole(file);
  // rfind with position 0 tests for a prefix: the file must begin with the page's name and a tab.
  QVERIFY2(saved.rfind("Deletions\t", 0) == 0, saved.c_str());
  // The head line ends with the item count and the size total: three lines, and 100 + 200 bytes,
  // the folder adding nothing to the size.
  QVERIFY(saved.find("\t3\t300\t\r\n") != std::string::npos);
  // After Save the page's first line is still its first entry.
  QCOMPARE(w.List("Deletions")->model()->rowCount(), 3);
  QCOMPARE(w.Cell("Deletions", 0, 0), firstBefore);

  w.Trigger("ClearList1");
  QCOMPARE(w.List("Deletions")->model()->rowCount(), 0);
  QCOMPARE(w.Count("Deletions"), QStringLiteral("0"));
  QCOMPARE(w.Total("Deletions"), QStringLiteral("0"));
  // Loaded from another page, the file goes to the page it names.
  w.Report().SelectPage(kAdded);
  {
    // One step is enough: the page was cleared, so the load has nothing to replace and asks no
    // question. A box that came anyway would find no step and stay open.
    ModalScript script({ChooseFile(file)});
    w.Trigger("LoadReport1");
    QCOMPARE(script.Left(), std::size_t{0});
  }
  QCOMPARE(w.Report().CurrentPage(), static_cast<int>(kDeletions));
  QCOMPARE(w.List("Deletions")->model()->rowCount(), 3);
  QCOMPARE(w.Cell("Deletions", 0, 0), firstBefore);
  // one.txt was added first and so was at the bottom, row 2; the load must not turn the list
  // round.
  QCOMPARE(w.Cell("Deletions", 2, 0), QStringLiteral("one.txt"));
  QCOMPARE(w.Count("Deletions"), QStringLiteral("3"));
  QCOMPARE(w.Total("Deletions"), QStringLiteral("300"));
  QVERIFY2(!w.context.Options.ListUnMatchedFiles, "the load puts the UnMatched switch back");
}

void ReportFormTest::NoToTheReplaceQuestionKeepsThePage() {
  Window w;
  w.AddFile("other.txt", 9, kDeletions, "File Deleted");
  const std::string file = w.tree.Path("Deletions.HVR");
  // The file claims 2 items and 42 bytes against the page's 1 and 9, so a load that took over even
  // part of it before the answer would show in the checks below.
  w.tree.AddFile("Deletions.HVR", "Deletions\t01/01/26 10:00:00\t2\t42\t\r\nx\r\ny\r\n");
  w.ShowReport(kDeletions);
  QString question;
  // The second step is needed because the Deletions page already holds a line; the program asks
  // before it throws that line away.
  ModalScript script({ChooseFile(file), Answer(QMessageBox::No, &question)});
  w.Trigger("LoadReport1");
  QCOMPARE(script.Left(), std::size_t{0});
  QCOMPARE(question, QStringLiteral("Are you sure you want to replace the Deletions report listing?"));
  QCOMPARE(w.List("Deletions")->model()->rowCount(), 1);
  QCOMPARE(w.Cell("Deletions", 0, 0), QStringLiteral("other.txt"));
  QCOMPARE(w.Count("Deletions"), QStringLiteral("1"));
  QCOMPARE(w.Total("Deletions"), QStringLiteral("9"));
}

void ReportFormTest::SaveIntoAFolderThatIsGoneSaysSo() {
  Window w;
  w.AddFile("kept.txt", 11, kAdded);
  w.ShowReport(kAdded);
  // The folder "gone" does not exist in the tree, so the file cannot be created.
  const std::string file = w.tree.Path("gone/Added.HVR");
  QString error;
  ModalScript script({ChooseFile(file), Answer(QMessageBox::Ok, &error)});
  w.Trigger("SaveReport1");
  QCOMPARE(script.Left(), std::size_t{0});
  QVERIFY2(error.contains(QString::fromStdString(file)), qPrintable(error));
  QVERIFY(!QFile::exists(QString::fromStdString(file)));
  // A failed save has to leave the page exactly as it was, so rows, first line, count and total
  // are all compared.
  QCOMPARE(w.List("Added")->model()->rowCount(), 1);
  QCOMPARE(w.Cell("Added", 0, 0), QStringLiteral("kept.txt"));
  QCOMPARE(w.Count("Added"), QStringLiteral("1"));
  QCOMPARE(w.Total("Added"), QStringLiteral("11"));
}

// Run as an unprivileged user (the "report_form_unprivileged" test): root reads any file.
void ReportFormTest::LoadOfAnUnreadableFileShowsTheError() {
  Window w;
  w.tree.AddFile("Locked.HVR", "Added\t01/01/26 10:00:00\t1\t5\t\r\nlocked.txt\r\n");
  const QString file = QString::fromStdString(w.tree.Path("Locked.HVR"));
  // An empty permission set takes away every read and write right, the owner's included.
  QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
  // Tries the file itself instead of asking who the user is: where it still opens, the error
  // cannot be provoked and the test is skipped.
  if (QFile(file).open(QIODevice::ReadOnly)) QSKIP("this user reads any file; run as an unprivileged one");
  w.AddFile("stays.txt", 4, kAdded);
  w.ShowReport(kAdded);
  QString error;
  // The page holds a line, yet the second window is the error and not the replace question: a file
  // that cannot be read is reported before anything is asked.
  ModalScript script({ChooseFile(w.tree.Path("Locked.HVR")), Answer(QMessageBox::Ok, &error)});
  w.Trigger("LoadReport1");
  QCOMPARE(script.Left(), std::size_t{0});
  QCOMPARE(error, QStringLiteral("File Load Error: %1!").arg(file));
  QCOMPARE(w.List("Added")->model()->rowCount(), 1);
  QCOMPARE(w.Cell("Added", 0, 0), QStringLiteral("stays.txt"));
  QCOMPARE(w.Count("Added"), QStringLiteral("1"));
  QCOMPARE(w.Total("Added"), QStringLiteral("4"));
  // The failing path must leave this option as it was, just as the successful load does.
  QVERIFY(!w.context.Options.ListUnMatchedFiles);
}

// Three of four files are selected and deleted with the Delete key. The numbers follow each step:
// 100 + 200 + 300 + 50 = 650 before, 50 on the Added page and 600 on the Deletions page after. The
// files on the disk have the same sizes as their lines.
void ReportFormTest::DeleteOfThreeSelectedFiles() {
  Window w;
  const char* names[] = {"a100.bin", "b200.bin", "c300.bin", "keep.bin"};
  const int sizes[] = {100, 200, 300, 50};
  for (int i = 0; i < 4; ++i) {
    w.tree.AddFile(names[i], std::string(static_cast<std::size_t>(sizes[i]), 'x'));
    w.AddFile(names[i], sizes[i], kAdded);
  }
  QCOMPARE(w.Total("Added"), QStringLiteral("650"));
  w.ShowReport(kAdded);
  // Newest on top: keep.bin is row 0.
  QCOMPARE(w.Cell("Added", 0, 0), QStringLiteral("keep.bin"));
  // With the newest on top the rows are keep.bin, c300.bin, b200.bin, a100.bin, so 1 to 3 are the
  // ones to go.
  w.SelectRows("Added", {1, 2, 3});
  QString question;
  ModalScript script({Answer(QMessageBox::Yes, &question)});
  QTest::keyClick(w.List("Added"), Qt::Key_Delete);
  QCOMPARE(script.Left(), std::size_t{0});
  QCOMPARE(question, QStringLiteral("Are you sure you want to delete 3 file(s) and/or folder(s)?"));
  QCOMPARE(w.Total("Added"), QStringLiteral("50"));
  QCOMPARE(w.Count("Added"), QStringLiteral("1"));
  QCOMPARE(w.Cell("Added", 0, 0), QStringLiteral("keep.bin"));
  for (int i = 0; i < 3; ++i) QVERIFY(!QFile::exists(QString::fromStdString(w.tree.Path(names[i]))));
  QVERIFY(QFile::exists(QString::fromStdString(w.tree.Path("keep.bin"))));
  QCOMPARE(w.List("Deletions")->model()->rowCount(), 3);
  QCOMPARE(w.Total("Deletions"), QStringLiteral("600"));
  // Sorted before the comparison, so the test does not depend on the order in which the files were
  // deleted.
  QStringList deleted;
  for (int row = 0; row < 3; ++row) deleted << w.Cell("Deletions", row, 0);
  deleted.sort();
  QCOMPARE(deleted, QStringList({"a100.bin", "b200.bin", "c300.bin"}));
}

// Refusing must change nothing in any of the three places: the file on the disk, the page's count
// and the Deletions page.
void ReportFormTest::NoToTheDeleteQuestionKeepsEverything() {
  Window w;
  w.tree.AddFile("a.bin", "12345");
  w.AddFile("a.bin", 5, kUpdated, "Update");
  w.ShowReport(kUpdated);
  w.SelectRows("Updated", {0});
  ModalScript script({Answer(QMessageBox::No)});
  w.InReport<QPushButton>(QStringLiteral("DeleteButton"))->click();
  QCOMPARE(script.Left(), std::size_t{0});
  QVERIFY(QFile::exists(QString::fromStdString(w.tree.Path("a.bin"))));
  QCOMPARE(w.Count("Updated"), QStringLiteral("1"));
  QCOMPARE(w.List("Deletions")->model()->rowCount(), 0);
}

void ReportFormTest::AFileThatCannotBeDeletedIsAMessageAndLeavesTheList() {
  Window w;
  w.tree.AddFile("here.bin", std::string(40, 'h'));
  w.AddFile("here.bin", 40, kAdded);
  w.AddFile("gone.bin", 60, kAdded);  // listed, but no longer on the disk
  w.ShowReport(kAdded);
  // Row 0 is gone.bin and row 1 here.bin. The missing one must not stop the deletion of the other.
  w.SelectRows("Added", {0, 1});
  QString failure;
  ModalScript script({Answer(QMessageBox::Yes), Answer(QMessageBox::Ok, &failure)});
  w.Trigger("Delete1");
  QCOMPARE(script.Left(), std::size_t{0});
  QCOMPARE(failure, QStringLiteral("Cannot Delete File gone.bin!"));
  // Both lines leave the page; only the file that went is on the Deletions page.
  QCOMPARE(w.List("Added")->model()->rowCount(), 0);
  QCOMPARE(w.Total("Added"), QStringLiteral("0"));
  QVERIFY(!QFile::exists(QString::fromStdString(w.tree.Path("here.bin"))));
  QCOMPARE(w.List("Deletions")->model()->rowCount(), 1);
  QCOMPARE(w.Cell("Deletions", 0, 0), QStringLiteral("here.bin"));
  // The failure shown in the box is also kept as a line on the Messages page.
  QCOMPARE(w.Cell("Messages", 0, 0), QStringLiteral("Cannot Delete File gone.bin!"));
}

// Runs the real synchronisation twice with a deletion and a clear in between, while testers watch
// the models. It checks that the views stay in step when rows come and go in bulk and not just one
// by one.
void ReportFormTest::ViewsFollowARunItsDeletionAndAClear() {
  Window w;
  w.tree.AddFile("src/a.txt", "alpha");
  w.tree.AddFile("src/b.txt", "beta");
  w.tree.AddFile("src/sub/c.txt", "gamma");
  w.tree.AddFolder("dst");
  w.context.SourcePanel.Folder = w.tree.Path("src");
  w.context.TargetPanel.Folder = w.tree.Path("dst");
  // The folders were written straight into the context, so the form has to be told to show them.
  w.form->Repaint(engine::Changed::Everything);
  w.ShowReport(kAdded);
  // The testers check the models' signals and indexes at every change and report a violation as a
  // test failure. They only see what happens after they are attached, hence before the run.
  QAbstractItemModelTester added(w.List("Added")->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  QAbstractItemModelTester deletions(w.List("Deletions")->model(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest);
  w.Get<QPushButton>("SyncButton")->click();
  QCOMPARE(w.Get<QLabel>("StatusPanel")->text(), QStringLiteral("Done!"));
  QCOMPARE(w.List("Added")->model()->rowCount(), 3);
  QCOMPARE(w.Count("Added"), QStringLiteral("3"));
  // alpha, beta and gamma: 5 + 4 + 5 bytes.
  QCOMPARE(w.Total("Added"), QStringLiteral("14"));
  // The copies deleted from the page, then the page cleared, then a second run.
  w.Report().SelectPage(kAdded);
  // Rows that are not neighbours, so the removal cannot be done as one block and row numbers shift
  // while it goes on.
  w.SelectRows("Added", {0, 2});
  ModalScript script({Answer(QMessageBox::Yes)});
  w.Trigger("Delete1");
  QCOMPARE(script.Left(), std::size_t{0});
  QCOMPARE(w.List("Added")->model()->rowCount(), 1);
  QCOMPARE(w.List("Deletions")->model()->rowCount(), 2);
  // Clears the list only; the copy that is still listed stays in the target folder.
  w.Trigger("ClearList1");
  QCOMPARE(w.List("Added")->model()->rowCount(), 0);
  w.Get<QPushButton>("SyncButton")->click();
  // Just the two copies deleted above are missing in the target, so the second run adds 2 and not
  // 3. The Deletions page is empty again because a new run starts with fresh lists.
  QCOMPARE(w.List("Added")->model()->rowCount(), 2);
  QCOMPARE(w.List("Deletions")->model()->rowCount(), 0);
}

void ReportFormTest::DeleteOnlyOnTheFilePages() {
  Window w;
  w.context.Options.ListUnMatchedFiles = true;
  w.ShowReport(kAdded);
  // In tab order: Added, Updated, Excluded, UnMatched, Messages, Deletions. Only lines of the
  // first, second and fourth stand for files that may still be deleted.
  const bool expected[] = {true, true, false, true, false, false};
  for (int page = 0; page < 6; ++page) {
    // Should a box come up after all, the step closes it, so the test fails on the count below
    // instead of hanging.
    ModalScript script({Answer(QMessageBox::Ok)});  // none expected: the UnMatched list is on
    w.Report().SelectPage(page);
    QCOMPARE(w.InReport<QAction>(QStringLiteral("Delete1"))->isEnabled(), expected[page]);
    QCOMPARE(w.InReport<QAction>(QStringLiteral("PopDelete"))->isEnabled(), expected[page]);
    QCOMPARE(w.InReport<QPushButton>(QStringLiteral("DeleteButton"))->isEnabled(), expected[page]);
    QCOMPARE(script.Left(), std::size_t{1});
  }
  // The UnMatched page while unmatched files are not listed says how to list them.
  w.context.Options.ListUnMatchedFiles = false;
  w.Report().SelectPage(kAdded);
  QString info;
  ModalScript script({Answer(QMessageBox::Ok, &info)});
  // Changes the tab widget itself, as a click on the tab does, and not through SelectPage(). The
  // box is answered before this call returns, so the next line can already check the script.
  w.InReport<QTabWidget>(QStringLiteral("ReportPages"))->setCurrentIndex(kUnMatched);
  QCOMPARE(script.Left(), std::size_t{0});
  QVERIFY2(info.startsWith(QStringLiteral("You must enable the \"List UnMatched Target Files\" option")), qPrintable(info));
}

void ReportFormTest::CopyPutsTheLinesInTheClipboard() {
  Window w;
  w.AddFile("first.txt", 1, kAdded);
  w.AddFile("second.txt", 2, kAdded);
  w.AddFile("third.txt", 3, kAdded);
  // The expected text is built from the page's own lines, so the test fixes the order, the line
  // break and the missing break at the end, not the column layout.
  const reporting::ReportPage& page = w.context.Reports.Page(kAdded);
  w.ShowReport(kAdded);
  w.SelectRows("Added", {0, 2});
  QTest::keyClick(w.List("Added"), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(page.Line(0) + "\r\n" + page.Line(2)));
  // Copying a selection leaves that selection in place.
  QCOMPARE(w.List("Added")->selectionModel()->selectedRows().size(), 2);
  // Nothing selected: every line, and nothing stays selected.
  w.Trigger("UnSelectAll1");
  w.Trigger("Copy1");
  QCOMPARE(QApplication::clipboard()->text(),
           QString::fromStdString(page.Line(0) + "\r\n" + page.Line(1) + "\r\n" + page.Line(2)));
  QVERIFY(!w.List("Added")->selectionModel()->hasSelection());
}

void ReportFormTest::SelectAllUnselectAllAndClearList() {
  Window w;
  for (const char* name : {"a", "b", "c"}) w.AddFile(name, 1, kAdded);
  w.ShowReport(kAdded);
  QTableView* list = w.List("Added");
  QMenu* popup = w.InReport<QMenu>(QStringLiteral("ReportPopup"));
  // The popup comes with a right click into the list.
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), list->viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(list->viewport(), &rightClick);
  QTRY_VERIFY(popup->isVisible());
  // An open popup takes the mouse and keyboard for itself; it is closed before its actions are
  // triggered directly.
  popup->hide();
  w.InReport<QAction>(QStringLiteral("PopSelectAll"))->trigger();
  QCOMPARE(list->selectionModel()->selectedRows().size(), 3);
  w.InReport<QAction>(QStringLiteral("PopUnSelectAll"))->trigger();
  QVERIFY(!list->selectionModel()->hasSelection());
  w.InReport<QAction>(QStringLiteral("PopClearList"))->trigger();
  QCOMPARE(list->model()->rowCount(), 0);
  QCOMPARE(w.Count("Added"), QStringLiteral("0"));
  QCOMPARE(w.Total("Added"), QStringLiteral("0"));
}

void ReportFormTest::CommandsWaitWhileAnOperationIsActive() {
  Window w;
  w.AddFile("a", 1, kAdded);
  w.ShowReport(kAdded);
  // Set after AddFile(), which switches the flag off again when it is done.
  w.context.State.OperationActive = true;
  w.Trigger("SelectAll1");
  QVERIFY(!w.List("Added")->selectionModel()->hasSelection());
  w.Trigger("ClearList1");
  QCOMPARE(w.List("Added")->model()->rowCount(), 1);
  // Close still closes.
  w.Trigger("Close1");
  QVERIFY(w.Report().isHidden());
  // Put back so that the form is not taken down with an operation still marked as active.
  w.context.State.OperationActive = false;
}

// The host owns the models and the views only borrow them. Taking the reports away must leave the
// views without a model, and giving them back must connect the views to the new ones without
// further help.
void ReportFormTest::ViewsTakeTheModelsTheHostMakesAgain() {
  Window w;
  w.AddFile("before.txt", 3, kAdded);
  w.ShowReport(kAdded);
  // The host lets go of its models and makes new ones over the same lists.
  w.host.ShowReports(nullptr);
  QVERIFY(w.List("Added")->model() == nullptr);
  w.host.ShowReports(&w.context.Reports);
  // Compares the pointers: the view must hold the host's present model, not one with equal
  // contents.
  QVERIFY(w.List("Added")->model() == w.host.ReportModel(kAdded));
  w.AddFile("after.txt", 4, kAdded);
  // Two rows: before.txt outlived the change because the lists belong to the context, and
  // after.txt shows that the new model passes on changes.
  QCOMPARE(w.List("Added")->model()->rowCount(), 2);
  QCOMPARE(w.Cell("Added", 0, 0), QStringLiteral("after.txt"));
  QCOMPARE(w.Count("Added"), QStringLiteral("2"));
}

// The window can be shown or hidden by the button, by Ctrl+R, by its close box and by its Close
// button. After each way the button's caption and the menu item's check mark must agree with what
// is on the screen.
void ReportFormTest::ToggleButtonMenuAndCloseBoxInStep() {
  Window w;
  w.form->show();
  // Shortcuts work only in the active window, and activation arrives as an event some time after
  // show().
  QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
  auto* button = w.Get<QPushButton>("DisplayReportFormButton");
  QAction* item = w.form->MenuItem("DisplayReportingForm1");
  button->click();
  QVERIFY(w.Report().isVisible());
  QCOMPARE(button->text(), QStringLiteral("Hide &Reports"));
  QVERIFY(item->isChecked());
  button->click();
  QVERIFY(w.Report().isHidden());
  QCOMPARE(button->text(), QStringLiteral("Display &Reports"));
  QVERIFY(!item->isChecked());
  // Ctrl+R in the main window.
  w.form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
  QTest::keyClick(w.form.get(), Qt::Key_R, Qt::ControlModifier);
  QVERIFY(w.Report().isVisible());
  QVERIFY(item->isChecked());
  QCOMPARE(button->text(), QStringLiteral("Hide &Reports"));
  // The close box and the Close button hide it, and the toggle follows.
  w.Report().close();
  QVERIFY(w.Report().isHidden());
  QCOMPARE(button->text(), QStringLiteral("Display &Reports"));
  QVERIFY(!item->isChecked());
  button->click();
  w.InReport<QPushButton>(QStringLiteral("CloseButton"))->click();
  QVERIFY(w.Report().isHidden());
  QVERIFY(!item->isChecked());
  // "Focus on HV" gives the main window the focus.
  button->click();
  w.Report().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w.Report()));
  QTest::keyClick(&w.Report(), Qt::Key_S, Qt::ControlModifier);
  // Activation does not come at once, so this is retried until it holds or times out.
  QTRY_COMPARE(QApplication::activeWindow(), w.form.get());
  // Moving the focus is all the command does; the report window stays open.
  QVERIFY(w.Report().isVisible());
}

void ReportFormTest::RightClicksOpenTheirPage() {
  Window w;
  w.form->show();
  auto* status = w.Get<QLabel>("StatusPanel");
  auto* added = w.Get<QLabel>("TotFilesAdded");
  auto* updated = w.Get<QLabel>("TotFilesUpdated");
  // A counter of 0 and another status text open nothing.
  RightClick(added);
  RightClick(updated);
  w.form->ShowStatusText("Done!");
  RightClick(status);
  QVERIFY(w.Report().isHidden());

  w.form->ShowStatusText("Done: There are messages!");
  RightClick(status);
  QVERIFY(w.Report().isVisible());
  QCOMPARE(w.Report().CurrentPage(), static_cast<int>(kMessages));
  QCOMPARE(w.Get<QPushButton>("DisplayReportFormButton")->text(), QStringLiteral("Hide &Reports"));
  QVERIFY(w.form->MenuItem("DisplayReportingForm1")->isChecked());
  // Shown already: the page changes, the window stays.
  w.context.Counters.TotFilesAdded = 3;
  w.context.Counters.TotFilesUpdated = 2;
  // Counters set directly in the context do not reach the labels by themselves; the form must be
  // asked to draw them.
  w.form->Repaint(engine::Changed::Counters);
  QCOMPARE(added->text(), QStringLiteral("3"));
  RightClick(added);
  QCOMPARE(w.Report().CurrentPage(), static_cast<int>(kAdded));
  RightClick(updated);
  QCOMPARE(w.Report().CurrentPage(), static_cast<int>(kUpdated));
  QVERIFY(w.Report().isVisible());
  // A left click is no shortcut.
  w.Report().hide();
  QTest::mouseClick(added, Qt::LeftButton);
  QVERIFY(w.Report().isHidden());
}

void ReportFormTest::ShiftVOnTheLogSwitchShowsTheWindow() {
  Window w;
  w.form->show();
  w.form->ShowOptionsButtonClick(true);
  w.form->SetTabs2AndMenus(2);
  w.form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
  auto* logSwitch = w.Get<QCheckBox>("UseLogFileCheck");
  logSwitch->setFocus();
  // Remembered because the shortcut is typed with the focus on a check box: the key must open the
  // window without changing the option.
  const bool checked = logSwitch->isChecked();
  QTest::keyClick(logSwitch, Qt::Key_V);
  QVERIFY2(w.Report().isHidden(), "V alone is no shortcut");
  // keyClick() presses and releases V with Shift held for both, the simple case; the one below
  // lets go of Shift first.
  QTest::keyClick(logSwitch, Qt::Key_V, Qt::ShiftModifier);
  QVERIFY(w.Report().isVisible());
  QCOMPARE(w.Get<QPushButton>("DisplayReportFormButton")->text(), QStringLiteral("Hide &Reports"));
  QCOMPARE(logSwitch->isChecked(), checked);

  // Typed quickly, Shift often comes up before V: V is released without Shift.
  w.Report().hide();
  w.form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
  logSwitch->setFocus();
  QTest::keyPress(logSwitch, Qt::Key_Shift);
  // Only this press carries Shift. The release of V arrives without it, so the form must remember
  // the press; looking at the modifiers of the release alone would miss the shortcut.
  QTest::keyPress(logSwitch, Qt::Key_V, Qt::ShiftModifier);
  QTest::keyRelease(logSwitch, Qt::Key_Shift, Qt::ShiftModifier);
  QVERIFY2(w.Report().isHidden(), "the window comes with the release of V");
  QTest::keyRelease(logSwitch, Qt::Key_V);
  QVERIFY(w.Report().isVisible());
  // The next V alone is no shortcut again.
  w.Report().hide();
  // Guards against a remembered Shift that is not cleared: a plain V after the shortcut would then
  // open the window again.
  QTest::keyClick(logSwitch, Qt::Key_V);
  QVERIFY(w.Report().isHidden());
  QCOMPARE(logSwitch->isChecked(), checked);
}

void ReportFormTest::RedPagesOfAnArchive() {
  Window w;
  w.AddFile("member.txt", 12, kAdded);
  w.AddFile("plain.txt", 12, kExcluded, "Size Exclusion");
  w.context.Reports.Page(kAdded).ArchiveMarker = true;
  // Setting the marker in the page sends no signal, so the host is told that the report changed;
  // only then do the labels take the new colour.
  w.host.NotifyChanged(engine::ChangeNotice{engine::Changed::Report, -1});
  QCoreApplication::processEvents();
  const QAbstractItemModel* model = w.List("Added")->model();
  QCOMPARE(model->data(model->index(0, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  QCOMPARE(w.InReport<QLabel>("AddedItemCount")->palette().color(QPalette::WindowText), QColor(Qt::red));
  QCOMPARE(w.InReport<QLabel>("AddedSizeTotal")->palette().color(QPalette::WindowText), QColor(Qt::red));
  // The marker belongs to one page, so the Excluded labels and lines must keep their normal
  // colour.
  QVERIFY(w.InReport<QLabel>("ExcludedItemCount")->palette().color(QPalette::WindowText) != QColor(Qt::red));
  const QAbstractItemModel* excluded = w.List("Excluded")->model();
  // An invalid value means that the model names no colour and the view uses its default.
  QVERIFY(!excluded->data(excluded->index(0, 0), Qt::ForegroundRole).isValid());
}

void ReportFormTest::FontIsSharedByTheSixLists() {
  Window w;
  const QFont first = w.Report().ListFont();
  const QFontMetrics metrics(first);
  // A narrow and a wide letter of equal width show that the font is monospaced, which keeps the
  // columns of the lines aligned.
  QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
  for (const char* stem : {"Added", "Updated", "Excluded", "UnMatched", "Messages", "Deletions"}) {
    QCOMPARE(w.List(stem)->font(), first);
  }
  w.ShowReport(kAdded);
  QFont chosen = first;
  // 4 points larger than before, so a list that ignored the choice would be noticed.
  chosen.setPointSize(first.pointSize() + 4);
  ModalScript script({[chosen](QWidget* widget) {
    auto* dialog = qobject_cast<QFontDialog*>(widget);
    if (dialog == nullptr) qFatal("a font dialog was expected");
    dialog->setCurrentFont(chosen);
    dialog->accept();
  }});
  w.Trigger("Font1");
  QCOMPARE(script.Left(), std::size_t{0});
  for (const char* stem : {"Added", "Updated", "Excluded", "UnMatched", "Messages", "Deletions"}) {
    QCOMPARE(w.List(stem)->font().pointSize(), chosen.pointSize());
  }
}

// Saves a moved and resized window's place to a configuration file, starts again from that file in
// a second Window, and finally feeds in a place that does not fit the screen. The settings object
// holds the values between the window and the file.
void ReportFormTest::PlaceAndSizeKeptWithTheSettings() {
  const std::string home = [] {
    // Static, so the folder lasts until the program ends. Each Window takes its own tree with it,
    // and the saved file has to survive the first one.
    static halvoren::testing::TempTree keep;
    return keep.Root();
  }();
  {
    Window w;
    w.ShowReport(kAdded);
    w.Report().move(150, 160);
    w.Report().resize(620, 300);
    QCoreApplication::processEvents();
    // The place is looked up in the settings only after the window was moved, the events ran and
    // it was hidden.
    w.Report().hide();
    QCOMPARE(w.settings.ReportLeft, 150);
    QCOMPARE(w.settings.ReportTop, 160);
    QVERIFY(settings::WriteConfigFile(w.context, w.settings, w.fs, home + "RU35Dav.CFG"));
  }
  {
    Window w;
    w.tree.AddFile("RU35Dav.CFG", halvoren::testing::ReadWhole(home + "RU35Dav.CFG"));
    // A new start reads the place from the file the settings were saved to.
    w.form.reset();
    w.form = std::make_unique<ui::TMainSyncForm>(w.context, w.settings, w.fs, settings::DefaultConfigFilePath(w.tree.Root()));
    w.host.SetForm(w.form.get());
    w.ShowReport(kAdded);
    QCOMPARE(w.Report().pos(), QPoint(150, 160));
    QCOMPARE(w.Report().size(), QSize(620, 300));
    // A place and size kept from a larger screen still open the whole window on this one.
    w.Report().hide();
    // Right of the screen, above its top edge and larger than it, so both the position and the
    // size have to be brought back.
    w.settings.ReportLeft = 5000;
    w.settings.ReportTop = -300;
    w.settings.ReportWidth = 4000;
    w.settings.ReportHeight = 3000;
    w.ShowReport(kAdded);
    const QRect room = w.Report().screen()->availableGeometry();
    QVERIFY2(room.contains(w.Report().geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w.Report().x()).arg(w.Report().y()).arg(w.Report().width()).arg(w.Report().height())));
  }
}

void ReportFormTest::PrintedToPdf() {
  Window w;
  for (int i = 0; i < 120; ++i) {
    w.AddFile(qPrintable(QStringLiteral("printed-file-%1.txt").arg(i)), 1000 + i, kAdded);
  }
  w.ShowReport(kAdded);
  const QString pdf = QString::fromStdString(w.tree.Path("Added.pdf"));
  // Set on the report window's own printer before the command, so accepting the dialog unchanged
  // writes a file and needs no real printer.
  w.Report().Printer().setOutputFormat(QPrinter::PdfFormat);
  w.Report().Printer().setOutputFileName(pdf);
  ModalScript script({[](QWidget* widget) {
    auto* dialog = qobject_cast<QPrintDialog*>(widget);
    if (dialog == nullptr) qFatal("the print dialog was expected");
    dialog->accept();
  }});
  w.Trigger("PrintCurrentList1");
  QCOMPARE(script.Left(), std::size_t{0});
  QFile file(pdf);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  QVERIFY(bytes.startsWith("%PDF"));
  // "/Type /Page" is also found inside "/Type /Pages", so the page tree nodes are subtracted to
  // leave the single pages. The 120 entries and 3 head lines must fill at least 2.
  QVERIFY2(bytes.count("/Type /Page") - bytes.count("/Type /Pages") >= 2, "123 lines take more than one page");
  // Printing also leaves its text in the clipboard, which lets the head lines be checked as plain
  // text.
  const QString clipboard = QApplication::clipboard()->text();
  QVERIFY2(clipboard.startsWith(QStringLiteral("List Name: Added\t\tReport Printed: ")), qPrintable(clipboard.left(80)));
  QVERIFY(clipboard.contains(QStringLiteral("Total Number of Items: 120\tTotal Size of Files: ")));
  QVERIFY(clipboard.contains(QString(80, QLatin1Char('-'))));
  // The head lines are gone from the page again.
  QCOMPARE(w.List("Added")->model()->rowCount(), 120);
  QVERIFY(!w.List("Added")->selectionModel()->hasSelection());
  // The first page as a picture carries the printed text: dark glyphs on white.
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) {
    qInfo("pdftoppm is not installed: the PDF's pages are not looked at");
    // The picture check is an extra: without the tool the test ends here, and the checks above
    // still count.
    return;
  }
  const QString stem = QString::fromStdString(w.tree.Path("page"));
  // Turns only the first page into a picture, at 100 dots per inch. The tool adds .png to the stem
  // itself, which is why the name below is put together that way.
  QCOMPARE(QProcess::execute(pdftoppm, {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf, stem}), 0);
  const QImage page(stem + QStringLiteral(".png"));
  QVERIFY(!page.isNull());
  int dark = 0;
  for (int y = 0; y < page.height(); ++y) {
    // Counts pixels darker than middle grey. An empty page gives 0, so more than 500 means that
    // glyphs were really drawn and not just that a PDF was written.
    for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
  }
  QVERIFY2(dark > 500, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
}

// A run that finds two stale files in the target and asks before it deletes them. Choosing to
// delete by hand must leave both on the disk and open the UnMatched page with both lines selected,
// ready for the page's own Delete command.
void ReportFormTest::ManualDeleteShowsTheUnmatchedPageSelected() {
  Window w;
  w.tree.AddFile("src/kept.txt", "kept");
  w.tree.AddFile("dst/src/kept.txt", "kept");
  w.tree.AddFile("dst/src/stale1.txt", "a");
  w.tree.AddFile("dst/src/stale2.txt", "b");
  w.context.SourcePanel.Folder = w.tree.Path("src");
  w.context.TargetPanel.Folder = w.tree.Path("dst");
  w.context.Options.ListUnMatchedFiles = true;
  w.context.Options.DeleteUnmatched = true;
  w.context.Options.DeletionDelay = 10;
  w.form->Repaint(engine::Changed::Everything);
  w.form->show();
  // The run's deletion warning: the user chooses to delete by hand.
  ModalScript script({[](QWidget* widget) {
    // The warning is recognised by its button and not by its class, so another modal window at
    // this point ends the program with a clear message.
    auto* manual = widget->findChild<QPushButton*>(QStringLiteral("ManualDeleteButton"));
    if (manual == nullptr) qFatal("the deletion warning was expected");
    manual->click();
  }});
  w.Get<QPushButton>("SyncButton")->click();
  QCOMPARE(script.Left(), std::size_t{0});
  QVERIFY(w.Report().isVisible());
  QCOMPARE(w.Report().CurrentPage(), static_cast<int>(kUnMatched));
  QCOMPARE(w.List("UnMatched")->model()->rowCount(), 2);
  QCOMPARE(w.List("UnMatched")->selectionModel()->selectedRows().size(), 2);
  // The run itself must not have removed anything once the user chose to do it by hand.
  QVERIFY(QFile::exists(QString::fromStdString(w.tree.Path("dst/src/stale1.txt"))));
  QVERIFY(QFile::exists(QString::fromStdString(w.tree.Path("dst/src/stale2.txt"))));
  // The user keeps one and deletes the other with the page's own Delete.
  const QString deleted = w.Cell("UnMatched", 0, 0);
  // A plain click replaces the selection of both lines. Without it the command would delete both
  // files.
  w.SelectRows("UnMatched", {0});
  // The first script still exists but has no steps left, so it leaves this question alone.
  ModalScript yes({Answer(QMessageBox::Yes)});
  w.Trigger("Delete1");
  QCOMPARE(yes.Left(), std::size_t{0});
  QCOMPARE(w.List("UnMatched")->model()->rowCount(), 1);
  QVERIFY(!QFile::exists(QString::fromStdString(w.tree.Path("dst/src/" + deleted.toStdString()))));
  QVERIFY(QFile::exists(QString::fromStdString(w.tree.Path("dst/src/" + w.Cell("UnMatched", 0, 0).toStdString()))));
  QCOMPARE(w.Cell("Deletions", 0, 0), deleted);
}

// Makes a QApplication and runs the slots of the test class. The moc file has to be included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ReportFormTest)
#include "report_form_test.moc"
