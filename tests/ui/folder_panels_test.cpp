// The folder panels on small real trees, on the offscreen platform: controls found by their
// control names, popups opened with the right mouse button, keys sent to the lists.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "automation/automation_context.h"
#include "connections/share_service.h"
#include "automation/monitor.h"
#include "compression/compressed_sync.h"
#include "compression/zip_archive_side.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "engine/folder_pass.h"
#include "engine/sync_options.h"
#include "platform/paths.h"
#include "platform/posix_file_system.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "support/fault_file_system.h"
#include "support/fixed_clock.h"
#include "support/temp_tree.h"
#include "ui/main_sync_form.h"
#include "ui/panels/file_list_model.h"
#include "ui/panels/folder_panel.h"
#include "ui/panels/folder_panels.h"
#include "ui/panels/launch.h"
#include "ui/qt_host.h"
#include "ui/widgets.h"

using namespace halvoren;
using engine::Side;

namespace {

// QString::fromStdString reads its bytes as UTF-8 and toStdString in Bytes writes UTF-8 back, so
// valid text keeps its non-ASCII letters when it passes between the engine's strings and the
// widgets' strings.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string Bytes(const QString& text) { return text.toStdString(); }

// Presses `button` on each message box shown next, remembering their texts, until stopped.
class BoxAnswers {
 public:
  // A modal box runs its own event loop inside the call that opened it, so the test's code is held
  // up until the box closes. The timer still fires in that inner loop, which is how the box gets
  // answered. An instance must therefore exist before the action that opens the box, and it goes
  // on answering until it is destroyed.
  explicit BoxAnswers(QMessageBox::StandardButton button) : button_(button) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The same box can still be the active modal window at the next tick. Comparing it with
      // last_ keeps one box from being recorded and clicked twice, so the size of Texts is the
      // number of boxes seen.
      if (box == nullptr || box == last_) return;
      last_ = box;
      // The text is taken before the click, because the click closes the box and its owner may
      // destroy it at once.
      Texts << box->text();
      QAbstractButton* answer = box->button(button_);
      // A box without the wanted button gets its first one. One instance set to Yes can so answer
      // a question and also close the notice that follows it, as the failed deletion test needs.
      if (answer == nullptr) answer = box->buttons().front();
      answer->click();
    });
    timer_.start();
  }
  QStringList Texts;

 private:
  QMessageBox::StandardButton button_;
  QTimer timer_;
  // QPointer turns null when the box is destroyed. A plain pointer could match a later box that
  // happens to be created at the same address, and that box would then stay unanswered.
  QPointer<QMessageBox> last_;
};

// Handles the modal windows shown next, one step each, in order.
class Modals {
 public:
  using Step = std::function<void(QWidget*)>;
  // Unlike BoxAnswers, this gives each new modal window its own step, so a test can fill in a form
  // and then answer the question that follows it. Windows that appear after the steps have run out
  // are left open, which holds up the code that opened them.
  explicit Modals(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == last_ || steps_.empty()) return;
      last_ = modal;
      // The step is moved out and removed from the queue before it runs. Left() then no longer
      // counts it, and the step does not depend on the queue while it closes its window.
      Step step = std::move(steps_.front());
      steps_.pop_front();
      step(modal);
    });
    timer_.start();
  }
  // Tests wait for this to reach zero, which proves that a window did appear for each step they
  // planned.
  [[nodiscard]] std::size_t Left() const { return steps_.size(); }

 private:
  std::deque<Step> steps_;
  QTimer timer_;
  QPointer<QWidget> last_;
};

// Builds a step for Modals that demands a message box and ends the whole test program on another
// kind of window. The box must have the given button, since there is no fallback as in BoxAnswers.
// The text is stored before the click closes the box, and the string behind the pointer must
// outlive the step.
Modals::Step Press(QMessageBox::StandardButton button, QString* text = nullptr) {
  return [button, text](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr) qFatal("a message box was expected, not %s", qPrintable(widget->objectName()));
    if (text != nullptr) *text = box->text();
    box->button(button)->click();
  };
}

// A window with its own panels listing real folders, and the archive layer.
struct Panels {
  // Members are built from top to bottom and destroyed from bottom to top, and the later ones lean
  // on the earlier ones: the context takes the file system, the host and the tree's root, and the
  // form takes the context and the settings. Moving a member can leave another one using something
  // not yet built or already gone.
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem disk;
  // The engine and the form work through this wrapper around the real disk, so a test can make
  // chosen operations fail or watch the calls. The tree's own helpers are separate from it.
  platform::FaultFileSystem fs{disk};
  ui::TQtHost host;
  engine::SyncContext context{fs, host, tree.Root()};
  settings::SettingsState settings;
  compression::ZipComponent zip{context, settings.PassWordName, settings.CompressedExt};
  compression::ZipArchiveSide archiveSide{context, zip};
  std::unique_ptr<ui::TMainSyncForm> form;
  std::unique_ptr<engine::Registration<engine::PanelRefresher>> registration;
  std::unique_ptr<engine::Registration<engine::ArchiveSide>> archiveRegistration;

  // The order matters: the form exists before the host is pointed at it, and the panels registered
  // with the context belong to the form. The window is shown last and waited for, because the
  // tests send mouse and key events to its widgets.
  Panels() {
    form = std::make_unique<ui::TMainSyncForm>(context, settings, fs, settings::DefaultConfigFilePath(tree.Root()));
    host.SetForm(form.get());
    form->SetZip(&zip);
    registration = std::make_unique<engine::Registration<engine::PanelRefresher>>(context.Panels, form->FolderPanels());
    archiveRegistration = std::make_unique<engine::Registration<engine::ArchiveSide>>(context.Archive, archiveSide);
    form->show();
    QVERIFY2(QTest::qWaitForWindowExposed(form.get()), "window not shown");
  }
  // The context's link to the panels and the host's pointer to the form are both dropped while the
  // form still exists. The archive registration needs no line here: it is the last member, so it
  // is destroyed first, ahead of the archive side it refers to.
  ~Panels() {
    registration.reset();
    host.SetForm(nullptr);
  }
  ui::TFolderPanels& P() { return form->FolderPanels(); }
  ui::TFolderPanel& Panel(Side side) { return P().Panel(side); }
  // Points both panels at folders of the tree.
  void Open(const std::string& source, const std::string& target) {
    // A failed QVERIFY returns from Open alone. The failure is recorded, but the calling test
    // continues with its next line.
    QVERIFY(P().MoveFolderBox(Side::Source, tree.Path(source)));
    QVERIFY(P().MoveFolderBox(Side::Target, tree.Path(target)));
  }
  template <typename T>
  T* Get(const char* name) {
    // Looks through all descendants of the form for a control with both this type and this object
    // name. A missing control ends the program through qFatal, since QVERIFY expands to a bare
    // return and cannot be used in a function that returns a value.
    T* control = form->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  // The user picks the folder `name` in the panel's tree: a click on it, then Return; the
  // listing it starts is waited for.
  void Pick(Side side, const QString& name) {
    QTreeWidget* tree = Panel(side).FolderBox;
    // The name has to be unique in the whole tree, at whatever depth, because the search gives no
    // hint which of two equally named folders was meant. Test trees must be laid out with that in
    // mind.
    const QList<QTreeWidgetItem*> items = tree->findItems(name, Qt::MatchRecursive | Qt::MatchExactly);
    if (items.size() != 1) qFatal("no single folder %s in the tree", qPrintable(name));
    PickWithoutWaiting(side, items.front());
    // The wait keeps the event loop running, which lets the listing deliver its files. The limit
    // of 20 seconds leaves room for folders with thousands of files on a slow machine.
    if (!QTest::qWaitFor([this, side] { return !P().Listing(side); }, 20000)) qFatal("the listing did not end");
  }
  // The click makes the item current and Return activates it, which moves the panel. The item must
  // be laid out in the tree, as its rectangle supplies the point to click. On return the listing
  // may still be under way, which the tests of overtaken and abandoned listings depend on.
  void PickWithoutWaiting(Side side, QTreeWidgetItem* item) {
    QTreeWidget* tree = Panel(side).FolderBox;
    tree->setFocus();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QTest::keyClick(tree, Qt::Key_Return);
  }
  QString Label(const char* name) { return Get<QLabel>(name)->text(); }
  // The names the list of a panel shows, in its order.
  QStringList Shown(Side side) {
    // Reads the view's model rather than the records in the context, so tests can check separately
    // what is shown and what the engine holds.
    QListView* view = Panel(side).FileList;
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(); ++row) names << view->model()->index(row, 0).data().toString();
    return names;
  }
  // Selects the rows showing `names` (the first becomes the current row), as clicks with Ctrl do.
  void Select(Side side, const QStringList& names) {
    // A plain click on the first match starts a new selection, and clicks with Ctrl add the
    // others. Rows are visited in list order, whatever the order of the names. A name that is not
    // listed is skipped without an error, so a misspelt one shows up only in a later check.
    QListView* view = Panel(side).FileList;
    view->setFocus();
    bool first = true;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const QModelIndex index = view->model()->index(row, 0);
      if (!names.contains(index.data().toString())) continue;
      const QRect rect = view->visualRect(index);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                        rect.center());
      first = false;
    }
  }
  // The right button released over the list's current row: the file popup opens.
  QMenu* FilePopup(Side side) {
    // Both sides share one popup menu, and the list under the release decides which panel it
    // serves. Without a current row the release goes to a point near the lower left corner of the
    // view. The popup's captions follow the selection, so Select has to come first.
    QListView* view = Panel(side).FileList;
    const QModelIndex current = view->currentIndex();
    const QPoint at = current.isValid() ? view->visualRect(current).center() : QPoint(5, view->height() - 10);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
    QMenu* menu = P().FilePopUpMenu1;
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); })) qFatal("the file popup did not open");
    return menu;
  }
  // What a drag of the source list's selection carries, brought over the target list and
  // dropped there, as the platform hands a drag to the window.
  bool DropSelectionOnTarget() {
    QListView* source = Panel(Side::Source).FileList;
    // The model hands over ownership of the mime data, while the three events merely point to it.
    // The unique_ptr therefore has to live until the drop has been handled.
    std::unique_ptr<QMimeData> mime(source->model()->mimeData(source->selectionModel()->selectedIndexes()));
    QWidget* target = Panel(Side::Target).FileList->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    // True means that the list took all three events, not that a file was copied. Drops that end
    // in a refusal, or that do nothing, are accepted as well, so tests check the files separately.
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
  }
  // Items are found by object name because their captions change with the selection, for example
  // from "Delete File: a.txt" to "Delete 3 Files".
  QAction* Item(QMenu* menu, const char* name) {
    for (QAction* action : menu->actions()) {
      if (action->objectName() == QLatin1String(name)) return action;
    }
    qFatal("no menu item %s", name);
  }
  // Chooses a popup item the way a user does, then waits for the command it starts.
  void Choose(QMenu* menu, const char* name) {
    // Making the item active and pressing Return triggers it as the keyboard would. The command
    // may open a modal window during the wait below, so the BoxAnswers or Modals meant for it must
    // be created before this call.
    QAction* action = Item(menu, name);
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
    QTest::qWait(50);
  }
};

}  // namespace

// QtTest runs the private slots as tests in the order they are declared, and a slot ending in
// _data fills the table for the test of the same name. Each window test builds its own Panels, so
// folders, options and reports are not carried from one test to the next. A new test needs its
// declaration here as a slot, or it is not run.
class FolderPanelsTest : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls init before each test and before each row of a data-driven test, so the variable
  // is in place before a window is built.
  void init() { qputenv("HALVOREN_HOME", QByteArray::fromStdString(home_.Root())); }
  void ListsShowTheFoldersWithTheirLabels();
  void OpenCaptionsFollowTheName_data();
  void OpenCaptionsFollowTheName();
  void ThreeSelectedFilesAreDeletedAsOne();
  void DeletingInAFolderBothPanelsShowRelistsBoth();
  void AFileThatCannotBeDeletedIsToldAndTheOthersGo();
  void AReadOnlyFolderKeepsItsFilesForAnUnprivilegedUser();
  void APickedFolderListsLikeTheListingAtOnce_data();
  void APickedFolderListsLikeTheListingAtOnce();
  void AListGrownInChunksSortsLikeOneReload();
  void APickOvertakenByAnotherShowsOnlyTheLast();
  void ARunAbandonsAListingUnderWay();
  void AnUnreadablePickedFolderSaysWhatTheListingAtOnceSays();
  void DeleteFolderLeavesTheRootAlone();
  void DeleteFolderRemovesAFolderAfterTheQuestion();
  void DetailsOfAPlainFileShowNoCompressedSize();
  void RecentFolderMovesBothPanels();
  void RefreshDoesNothingWhileQuiet_data();
  void RefreshDoesNothingWhileQuiet();
  void NetworkTargetReadsUnknownSpace();
  void ViewCompressedListsOnlyTheArchive();
  void ConsolidateLeavesOnlyTheArchive();
  void SortingFollowsTheSwitch();
  void ARunShowsThePairItWalks();
  void DropOfTwoSelectedFilesTransfersThoseTwo();
  void DropIsRefusedWithDeleteUnmatched();
  void DropIsIgnoredWithoutAddOrUpdate();
  void DropFromARedSourceListExpands();
  void DropOnARedListCompressesAndRestoresOptions();
  void DropVerbsFollowTheRuleTable_data();
  void DropVerbsFollowTheRuleTable();
  void ADropWhoseCopyFailsGivesTheWindowBack();
  void MapNetworkDriveSaysItIsNotThereAndDrivesAreReadAgain();
  void NetworkDriveCommandsOpenTheShareDialogs();
  void CreateFolderMakesATypedFolderAfterAsking();
  void OpenOfAnArchiveMemberShowsItsCopy();
  void DeletingMembersOfARedListLeavesTheOthers();
  void AFolderDroppedFromTheSourceTreeIsSynchronized();
  void ViewLogShowsTheSyncLog();
  void SelectAlternateFolderMovesThePanel();
  void DoubleClickOnTheSourceTreeStopsTheMonitor();
  void LaunchOrViewHandsThePathAsOneArgument();
  void LaunchOrViewStartsAProgramFileItself();

 private:
  // Belongs to the test object, so the folder named by HALVOREN_HOME outlasts each Panels and is
  // shared by all tests.
  halvoren::testing::TempTree home_;
};

void FolderPanelsTest::ListsShowTheFoldersWithTheirLabels() {
  Panels w;
  w.tree.AddFile("src/a.txt", "12345");
  w.tree.AddFile("src/b.txt", "123");
  w.tree.AddFolder("src/inner");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  QCOMPARE(w.Shown(Side::Source).size(), 2);
  // The folder "inner" is not counted, so the two files give "2", and their contents of 5 and 3
  // bytes give "8 bytes". An empty folder reads a plain "0" without a unit.
  QCOMPARE(w.Get<QLabel>("SourceFileCount")->text(), QStringLiteral("2"));
  QCOMPARE(w.Get<QLabel>("SourceDirSize")->text(), QStringLiteral("8 bytes"));
  QCOMPARE(w.Get<QLabel>("TargetFileCount")->text(), QStringLiteral("0"));
  QCOMPARE(w.Get<QLabel>("TargetDirSize")->text(), QStringLiteral("0"));
  QCOMPARE(w.Get<ui::TShortLabel>("SourcePath")->FullText(), Q(w.tree.Path("src")));
  // The free space depends on the machine, so just the unit at the end is checked: one ending in
  // "B", or "bytes".
  QVERIFY(w.Get<QLabel>("TDriveSpaceValue")->text().endsWith(QLatin1String("B")) ||
          w.Get<QLabel>("TDriveSpaceValue")->text().endsWith(QLatin1String("bytes")));
  // The folder tree holds the folder's own folders; activating one moves the panel there.
  auto* tree = w.Get<QTreeWidget>("DirectoryListBox1");
  const QList<QTreeWidgetItem*> inner = tree->findItems(QStringLiteral("inner"), Qt::MatchRecursive);
  QCOMPARE(inner.size(), 1);
  // A click in the folder box takes the pair back from a checked batch list.
  w.context.Options.RunBatchList = true;
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(inner.front()).center());
  QVERIFY(!w.context.Options.RunBatchList);
  QCOMPARE(tree->currentItem(), inner.front());
  // The click has made "inner" the current item, yet the panel still lies on "src". It takes the
  // Return below to move it.
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("src"));
  QTest::keyClick(tree, Qt::Key_Return);
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("src/inner"));
  QCOMPARE(w.Shown(Side::Source).size(), 0);
  // The first tree item is the drive the folder lies on, as the drive box says.
  QCOMPARE(tree->topLevelItem(0)->data(0, ui::kFolderPathRole).toString(), w.Get<QComboBox>("SourceDriveBox")->currentText());
}

void FolderPanelsTest::OpenCaptionsFollowTheName_data() {
  QTest::addColumn<bool>("source");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("open");
  // The long name has 80 letters and ".txt", 84 characters in all. Captions keep the first 75
  // characters of a name, so the extension falls away as well, though the choice between "View"
  // and "Launch" is made for the full name.
  const QString longName = QString(80, QLatin1Char('n')) + QStringLiteral(".txt");
  for (const bool source : {true, false}) {
    const char* side = source ? "source " : "target ";
    // The caption goes by the extension alone: these files hold a single letter and are not
    // programs. What really happens on opening is decided by PlanLaunch, which also looks at the
    // execute bit.
    QTest::newRow((std::string(side) + "SETUP.BAT").c_str()) << source << "SETUP.BAT" << "Launch: SETUP.BAT";
    QTest::newRow((std::string(side) + "tool.exe").c_str()) << source << "tool.exe" << "Launch: tool.exe";
    QTest::newRow((std::string(side) + "README.TXT").c_str()) << source << "README.TXT" << "View: README.TXT";
    QTest::newRow((std::string(side) + "long name").c_str()) << source << longName << "View: " + longName.left(75);
  }
}

void FolderPanelsTest::OpenCaptionsFollowTheName() {
  QFETCH(bool, source);
  QFETCH(QString, name);
  QFETCH(QString, open);
  Panels w;
  w.tree.AddFile("one/" + name.toStdString(), "x");
  w.tree.AddFile("one/other.txt", "y");
  w.tree.AddFolder("two");
  // The named file is placed on the side under test and the empty folder on the other, so one body
  // checks both panels through the shared popup.
  w.Open(source ? "one" : "two", source ? "two" : "one");
  const Side side = source ? Side::Source : Side::Target;
  w.Select(side, {name});
  QMenu* menu = w.FilePopup(side);
  QCOMPARE(w.Item(menu, "OpenFile1")->text(), open);
  QCOMPARE(w.Item(menu, "DeleteFile1")->text(), "Delete File: " + name.left(75));
  QVERIFY(w.Item(menu, "OpenFile1")->isEnabled());
  QVERIFY(w.Item(menu, "ShowFileDetails1")->isEnabled());
  // No archive in the folder: nothing to expand.
  QVERIFY(!w.Item(menu, "ExpandCompressedFolder1")->isEnabled());
  // No item was chosen, so the popup is still open and has to be closed before the window goes.
  menu->close();
}

void FolderPanelsTest::ThreeSelectedFilesAreDeletedAsOne() {
  Panels w;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "keep.txt"}) w.tree.AddFile(std::string("src/") + name, "x");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  w.Select(Side::Source, {"a.txt", "b.txt", "c.txt"});
  QMenu* menu = w.FilePopup(Side::Source);
  // With several files selected the caption gives their number instead of a name. Opening and
  // details apply to one file and are disabled.
  QCOMPARE(w.Item(menu, "DeleteFile1")->text(), QStringLiteral("Delete 3 Files"));
  QVERIFY(!w.Item(menu, "OpenFile1")->isEnabled());
  QVERIFY(!w.Item(menu, "ShowFileDetails1")->isEnabled());
  BoxAnswers yes(QMessageBox::Yes);
  w.Choose(menu, "DeleteFile1");
  QTRY_COMPARE(yes.Texts.size(), 1);
  QVERIFY2(yes.Texts.front().endsWith(QLatin1String("these 3 files?")), qPrintable(yes.Texts.front()));
  QCOMPARE(w.tree.List("src"), (std::vector<std::string>{"keep.txt"}));
  QCOMPARE(w.Shown(Side::Source), QStringList{QStringLiteral("keep.txt")});
  // One question covers the whole selection, but the report gets an entry for each deleted file.
  QCOMPARE(w.context.Reports.Page(reporting::kDeletions).Size(), std::size_t{3});
}

void FolderPanelsTest::DeletingInAFolderBothPanelsShowRelistsBoth() {
  Panels w;
  w.tree.AddFile("same/gone.txt", "x");
  w.tree.AddFile("same/stays.txt", "y");
  w.Open("same", "same");
  w.Select(Side::Target, {"gone.txt"});
  BoxAnswers yes(QMessageBox::Yes);
  // The deletion is made through the target panel alone. The source panel shows the same folder,
  // so its list must lose the file too, or it would offer one that no longer exists.
  QTest::keyClick(w.Panel(Side::Target).FileList, Qt::Key_Delete);
  QTRY_COMPARE(yes.Texts.size(), 1);
  // The question shows the file name in capitals, while the lists keep the name as it is on disk.
  QVERIFY2(yes.Texts.front().contains(QLatin1String("File: GONE.TXT")), qPrintable(yes.Texts.front()));
  QVERIFY(!w.tree.Exists("same/gone.txt"));
  QCOMPARE(w.Shown(Side::Target), QStringList{QStringLiteral("stays.txt")});
  QCOMPARE(w.Shown(Side::Source), QStringList{QStringLiteral("stays.txt")});
}

void FolderPanelsTest::AFileThatCannotBeDeletedIsToldAndTheOthersGo() {
  Panels w;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) w.tree.AddFile(std::string("src/") + name, "x");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  w.context.Options.DisplayMessages = true;
  // The fault is tied to one path, so b.txt fails while a.txt and c.txt, before and after it, are
  // removed from the real disk. This shows that a failure in the middle does not stop the rest.
  w.fs.FailPath(platform::FaultOp::RemoveFile, w.tree.Path("src/b.txt"), EACCES);
  w.Select(Side::Source, {"a.txt", "b.txt", "c.txt"});
  BoxAnswers yes(QMessageBox::Yes);
  QTest::keyClick(w.Panel(Side::Source).FileList, Qt::Key_Delete);
  // Two boxes are expected: the question, and one notice for the file that could not be deleted.
  QTRY_COMPARE(yes.Texts.size(), 2);
  // The fixed text is 26 characters long, 22 up to the colon and four spaces. The 6 characters
  // after it must be the start of the tree's path, which shows that the path follows directly.
  QCOMPARE(yes.Texts[1].left(26 + 6), QStringLiteral("Could not Delete File:    ") + Q(w.tree.Root()).left(6));
  QVERIFY(yes.Texts[1].contains(Q(w.tree.Path("src/b.txt"))));
  QTRY_COMPARE(w.Shown(Side::Source), QStringList{QStringLiteral("b.txt")});
  QCOMPARE(w.tree.List("src"), (std::vector<std::string>{"b.txt"}));
  QCOMPARE(w.context.Reports.Page(reporting::kDeletions).Size(), std::size_t{2});
  // A partly failed deletion must still release the form's lock, the busy count and the operation
  // flag. If one stayed set, the window would remain blocked after the notice.
  QVERIFY(!w.form->Locked());
  QCOMPARE(w.context.BusyCount, 0);
  QVERIFY(!w.context.State.OperationActive);
}

// Run by the unprivileged copy of this test (folder_panels_unprivileged): root may delete
// anything, so the refusal of a read-only folder is only seen without its privileges.
void FolderPanelsTest::AReadOnlyFolderKeepsItsFilesForAnUnprivilegedUser() {
  if (qEnvironmentVariableIsEmpty("HALVOREN_UNPRIVILEGED")) QSKIP("runs as an unprivileged user only");
  Panels w;
  w.tree.AddFile("locked/a.txt", "a");
  w.tree.AddFolder("dst");
  // Removing a file needs write permission on its folder, not on the file. The folder keeps read
  // and search permission, so the file can still be listed and selected.
  QFile::setPermissions(Q(w.tree.Path("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  w.Open("locked", "dst");
  w.context.Options.DisplayMessages = true;
  w.Select(Side::Source, {"a.txt"});
  BoxAnswers yes(QMessageBox::Yes);
  QTest::keyClick(w.Panel(Side::Source).FileList, Qt::Key_Delete);
  QTRY_COMPARE(yes.Texts.size(), 2);
  QVERIFY2(yes.Texts[1].startsWith(QLatin1String("Could not Delete File:")), qPrintable(yes.Texts[1]));
  QVERIFY(w.tree.Exists("locked/a.txt"));
  QCOMPARE(w.Shown(Side::Source), QStringList{QStringLiteral("a.txt")});
  QCOMPARE(w.context.Reports.Page(reporting::kDeletions).Size(), std::size_t{0});
  // Write permission is given back, because the folder's entries cannot be removed without it.
  QFile::setPermissions(Q(w.tree.Path("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace {
// Everything a record holds, for comparing two listings.
std::vector<std::string> RecordTexts(const engine::FileList& list) {
  // Makes one line of text per record, in list order, so comparing two results checks the order as
  // well as the contents. A record without a write time shows "-". The nanoseconds are not padded,
  // so 5 seconds and 7 nanoseconds give "5.7"; that serves for comparing, not for reading as a
  // number.
  std::vector<std::string> texts;
  for (const engine::TFileData& r : list.Items) {
    std::ostringstream text;
    text << r.FileName << '|' << r.FileSize << '|' << r.FileTime << '|'
         << (r.WriteTime ? std::to_string(r.WriteTime->Seconds) + "." + std::to_string(r.WriteTime->Nanoseconds) : "-")
         << '|' << r.AttrLetters() << '|' << r.CompressedSize() << '|' << r.FolderPath() << '|' << r.ArchiveName();
    texts.push_back(text.str());
  }
  return texts;
}
}  // namespace

void FolderPanelsTest::APickedFolderListsLikeTheListingAtOnce_data() {
  QTest::addColumn<bool>("sorted");
  QTest::addColumn<QString>("include");
  QTest::newRow("as read") << false << QString();
  QTest::newRow("sorted") << true << QString();
  // Two patterns read in turn, a name both match listed once.
  QTest::newRow("two patterns") << false << QStringLiteral("*.dat;FILE-1*");
}

// A folder of a few thousand files, with folders, hidden and excluded names among them: the
// picked folder's list, its order, records and labels are those of the listing at once.
void FolderPanelsTest::APickedFolderListsLikeTheListingAtOnce() {
  QFETCH(bool, sorted);
  QFETCH(QString, include);
  Panels w;
  constexpr int kFiles = 3000;
  std::int64_t bytes = 0;
  // File lengths run from 0 to 96 bytes and each file is a minute newer than the one before, so
  // records put in the wrong order or mixed up would differ. Every tenth file is a .txt, which
  // makes 300 of them and 2700 .dat files.
  for (int i = 0; i < kFiles; ++i) {
    const std::string content(static_cast<std::size_t>(i % 97), 'x');
    w.tree.AddFile("top/big/file-" + std::to_string(i) + (i % 10 == 0 ? ".txt" : ".dat"), content,
                   1600000000 + i * 60);
  }
  w.tree.AddFile("top/big/.hidden", "h");
  w.tree.AddFile("top/big/skip-me.dat", "s");
  w.tree.AddFolder("top/big/inner");
  w.tree.AddFile("top/one.txt", "1");
  w.tree.AddFolder("dst");
  w.settings.SortFileLists = sorted;
  w.context.Options.ExcludeString = "skip-me";
  // The options work with a list derived from ExcludeString, so it has to be rebuilt after the
  // string is set. This happens before the folders are opened, so both kinds of listing run under
  // the same filter.
  engine::RebuildExcludeList(w.context.Options);
  w.context.Options.IncludeString = Bytes(include);
  w.Open("top", "dst");
  w.Pick(Side::Source, QStringLiteral("big"));
  // The results of the picked listing are copied here, because BuildFileListing below fills the
  // same list and labels again.
  const std::vector<std::string> picked = RecordTexts(w.context.SourcePanel.List);
  const QStringList shown = w.Shown(Side::Source);
  const QString count = w.Label("SourceFileCount");
  const QString size = w.Label("SourceDirSize");
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("top/big"));
  // This limit holds for each row of the table: the 2700 .dat files alone exceed it. It guards
  // against two listings that agree merely because both are empty or cut short.
  QVERIFY(picked.size() > 2000);
  // The tree holds the picked folder's own folder, under it.
  ui::TFolderTree* tree = w.Panel(Side::Source).FolderBox;
  const QList<QTreeWidgetItem*> inner = tree->findItems(QStringLiteral("inner"), Qt::MatchRecursive);
  QCOMPARE(inner.size(), 1);
  QCOMPARE(inner.front()->parent()->text(0), QStringLiteral("big"));
  QCOMPARE(tree->PathOf(inner.front()), Q(w.tree.Path("top/big/inner")));
  if (include.isEmpty()) {
    for (int i = 0; i < kFiles; ++i) bytes += i % 97;
    // The 3000 numbered files and .hidden are listed, while skip-me.dat is excluded and the folder
    // "inner" is no file. The lengths add up to 143685 bytes, and the one byte of .hidden makes
    // 143686.
    QCOMPARE(picked.size(), std::size_t{kFiles + 1});  // and .hidden
    QCOMPARE(size, Q(engine::FormatByteSize(bytes + 1)));
  }
  QCOMPARE(count, QString::number(picked.size()));
  QCOMPARE(w.context.StatusText, std::string("Ready"));

  // The listing at once of the same folder.
  w.P().BuildFileListing(Side::Source);
  QCOMPARE(RecordTexts(w.context.SourcePanel.List), picked);
  QCOMPARE(w.Shown(Side::Source), shown);
  QCOMPARE(w.Label("SourceFileCount"), count);
  QCOMPARE(w.Label("SourceDirSize"), size);
  if (sorted) {
    QStringList inOrder = shown;
    // The names shown are sorted again by their case-folded form. A stable sort leaves a list that
    // is already in order unchanged, so equality proves the order. The order among names differing
    // only in case is not tested here but in the next test.
    std::stable_sort(inOrder.begin(), inOrder.end(),
                     [](const QString& a, const QString& b) { return a.toCaseFolded() < b.toCaseFolded(); });
    QCOMPARE(shown, inOrder);
  }
}

// Rows grown a chunk at a time, sorting on: the order at the end is the one a sort of the
// whole list gives, names equal but for their case in list order.
void FolderPanelsTest::AListGrownInChunksSortsLikeOneReload() {
  engine::FileList list;
  // The model works on the list it is given: the test appends records to that list and calls
  // Grow() to have the new rows taken in. Records appended without that call are not yet rows.
  ui::TFileListModel grown(list, false, nullptr);
  grown.SetSorted(true);
  grown.BeginGrowing();
  // The names are mixed so that later chunks must be placed between earlier rows. Some differ only
  // in case, some need more than ASCII folding, and "10" and "9" would swap places if compared as
  // numbers.
  const std::vector<std::string> names = {"b.txt", "A.txt", "c", "a.TXT", "B.txt", "Zeta", "alpha", "a.txt",
                                          "ß", "SS", "é.doc", "E.doc", "x1", "X1", "10", "9"};
  // The chunks add up to the 16 names. The empty one in the middle checks that growing by nothing
  // leaves the row count as it was.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{0}, std::size_t{5}, std::size_t{7}}) {
    for (std::size_t i = 0; i < chunk && list.Items.size() < names.size(); ++i) {
      engine::TFileData record;
      record.FileName = names[list.Items.size()];
      list.Items.push_back(record);
    }
    grown.Grow();
    QCOMPARE(grown.rowCount(), static_cast<int>(list.Items.size()));
  }
  QCOMPARE(list.Items.size(), names.size());
  grown.EndGrowing();
  ui::TFileListModel once(list, false, nullptr);
  once.SetSorted(true);
  once.Reload();
  QStringList grownOrder;
  QStringList onceOrder;
  for (int row = 0; row < once.rowCount(); ++row) {
    grownOrder << grown.index(row).data().toString();
    onceOrder << once.index(row).data().toString();
  }
  QCOMPARE(grownOrder, onceOrder);
  // "A.txt" comes before "a.TXT" in the list and the two are equal but for case, so they must
  // stand next to each other in that order.
  QCOMPARE(onceOrder.indexOf(QStringLiteral("A.txt")) + 1, onceOrder.indexOf(QStringLiteral("a.TXT")));
}

// The user picks a large folder and, before it is listed, another one: only the second one's
// files show, with its labels, and the first listing adds nothing later.
void FolderPanelsTest::APickOvertakenByAnotherShowsOnlyTheLast() {
  Panels w;
  for (int i = 0; i < 4000; ++i) w.tree.AddFile("top/big/file-" + std::to_string(i) + ".dat", "12");
  w.tree.AddFile("top/small/only.txt", "1234");
  w.tree.AddFolder("dst");
  w.Open("top", "dst");
  QTreeWidget* tree = w.Panel(Side::Source).FolderBox;
  // Both picks before the window handles the first listing's reading.
  QTreeWidgetItem* big = tree->findItems(QStringLiteral("big"), Qt::MatchRecursive).front();
  w.PickWithoutWaiting(Side::Source, big);
  // The panel's folder changes at once, while its files are still being read. Both checks hold
  // because the event loop has not yet had the time to finish the listing.
  QVERIFY(w.P().Listing(Side::Source));
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("top/big"));
  // The item is looked up after the first pick, because a move of the panel may rebuild the tree
  // and leave older item pointers invalid.
  QTreeWidgetItem* top = tree->findItems(QStringLiteral("top"), Qt::MatchRecursive).front();
  w.PickWithoutWaiting(Side::Source, top);
  QTRY_VERIFY_WITH_TIMEOUT(!w.P().Listing(Side::Source), 20000);
  w.Pick(Side::Source, QStringLiteral("small"));
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("top/small"));
  // Whatever of the big folder was still read is long handed over by now.
  QTest::qWait(100);
  QCOMPARE(w.Shown(Side::Source), QStringList{QStringLiteral("only.txt")});
  // The record list is checked as well as the view, since files of the abandoned listing could end
  // up in the records without being shown.
  QCOMPARE(w.context.SourcePanel.List.Items.size(), std::size_t{1});
  QCOMPARE(w.Label("SourceFileCount"), QStringLiteral("1"));
  QCOMPARE(w.Label("SourceDirSize"), QStringLiteral("4 bytes"));
  // The target panel was never touched.
  QVERIFY(w.context.TargetPanel.List.Items.empty());
  QCOMPARE(w.Label("TargetFileCount"), QStringLiteral("0"));
}

// A run that starts while a pick is still listed takes the panels over: the listing is
// abandoned and adds nothing to the list the run may read.
void FolderPanelsTest::ARunAbandonsAListingUnderWay() {
  Panels w;
  for (int i = 0; i < 4000; ++i) w.tree.AddFile("top/big/file-" + std::to_string(i) + ".dat", "12");
  w.tree.AddFolder("dst");
  w.Open("top", "dst");
  QTreeWidget* tree = w.Panel(Side::Source).FolderBox;
  w.PickWithoutWaiting(Side::Source, tree->findItems(QStringLiteral("big"), Qt::MatchRecursive).front());
  QVERIFY(w.P().Listing(Side::Source));
  // Locking the panels is what the start of a run does to them, so the listing can be interrupted
  // without a real run. It must have ended by the time this call returns, as a run may use the
  // list straight away.
  w.P().ApplyLock(true);
  QVERIFY(!w.P().Listing(Side::Source));
  // Gives results that were already on their way the time to arrive. They must be dropped, so the
  // list, the rows and the count stay empty.
  QTest::qWait(100);
  QVERIFY(w.context.SourcePanel.List.Items.empty());
  QCOMPARE(w.Shown(Side::Source), QStringList{});
  QCOMPARE(w.Label("SourceFileCount"), QStringLiteral("0"));
  w.P().ApplyLock(false);
}

// Run by the unprivileged copy of this test as well: a picked folder that cannot be read (no
// read permission), or whose files cannot be reached (no search permission), shows what the
// listing at once shows, and asks nothing.
void FolderPanelsTest::AnUnreadablePickedFolderSaysWhatTheListingAtOnceSays() {
  Panels w;
  w.tree.AddFile("top/closed/a.txt", "a");
  w.tree.AddFile("top/blind/b.txt", "b");
  w.tree.AddFolder("dst");
  w.Open("top", "dst");
  const bool unprivileged = !qEnvironmentVariableIsEmpty("HALVOREN_UNPRIVILEGED");
  // Without read permission the names in "closed" cannot be read at all. In "blind" the names can
  // be read, but without search permission the files behind them cannot be reached. The two fail
  // at different points of a listing.
  QFile::setPermissions(Q(w.tree.Path("top/closed")), QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile::setPermissions(Q(w.tree.Path("top/blind")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Expects no box at all. If one did appear, it would be closed and recorded, so the test would
  // fail at the end instead of hanging.
  BoxAnswers ok(QMessageBox::Ok);
  for (const char* name : {"closed", "blind"}) {
    w.Pick(Side::Source, QString::fromLatin1(name));
    const std::vector<std::string> picked = RecordTexts(w.context.SourcePanel.List);
    const QStringList shown = w.Shown(Side::Source);
    const QString count = w.Label("SourceFileCount");
    const QString size = w.Label("SourceDirSize");
    // Root is not held back by these permissions and sees the files, so the empty list is demanded
    // of an unprivileged user alone. That both ways of listing agree is checked for both.
    if (unprivileged) QVERIFY2(shown.isEmpty(), name);
    QCOMPARE(w.context.StatusText, std::string("Ready"));
    w.P().BuildFileListing(Side::Source);
    QCOMPARE(RecordTexts(w.context.SourcePanel.List), picked);
    QCOMPARE(w.Shown(Side::Source), shown);
    QCOMPARE(w.Label("SourceFileCount"), count);
    QCOMPARE(w.Label("SourceDirSize"), size);
    // Back up for the next pick.
    QVERIFY(w.P().MoveFolderBox(Side::Source, w.tree.Path("top")));
  }
  QCOMPARE(ok.Texts, QStringList{});
  for (const char* name : {"top/closed", "top/blind"}) {
    // Full owner permissions are restored, because the files inside cannot be removed without
    // write and search permission on their folders.
    QFile::setPermissions(Q(w.tree.Path(name)), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

void FolderPanelsTest::DeleteFolderLeavesTheRootAlone() {
  Panels w;
  w.tree.AddFile("src/a.txt", "x");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  auto* tree = w.Get<QTreeWidget>("DirectoryListBox1");
  // The first top-level item is the root that the tree hangs on. It is made current because the
  // popup's command works on a folder of the tree, and the panel itself stays on "src".
  tree->setCurrentItem(tree->topLevelItem(0));
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
  QMenu* menu = w.P().DirPopUpMenu1;
  QTRY_VERIFY(menu->isVisible());
  BoxAnswers yes(QMessageBox::Yes);
  // The command clears the archive in use before it looks at the folder: that it did so says
  // it ran and stopped at the root.
  w.context.ArchiveName = "earlier.ZIP";
  w.Choose(menu, "DeleteLocalDir");
  QTRY_VERIFY(w.context.ArchiveName.empty());
  // That no question is asked can be shown only by waiting. The pause gives a wrong box time to
  // appear and be recorded.
  QTest::qWait(100);
  QCOMPARE(yes.Texts.size(), 0);
  QVERIFY(w.tree.Exists("src/a.txt"));
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("src"));
}

void FolderPanelsTest::DeleteFolderRemovesAFolderAfterTheQuestion() {
  Panels w;
  w.tree.AddFile("src/old/deep/a.txt", "x");
  w.tree.AddFile("src/keep.txt", "k");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  auto* tree = w.Get<QTreeWidget>("DirectoryListBox1");
  const QList<QTreeWidgetItem*> old = tree->findItems(QStringLiteral("old"), Qt::MatchRecursive);
  QCOMPARE(old.size(), 1);
  // Making the item current does not activate it, so the panel stays on "src" while "old" is the
  // folder to be deleted.
  tree->setCurrentItem(old.front());
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(old.front()).center());
  QMenu* menu = w.P().DirPopUpMenu1;
  QTRY_VERIFY(menu->isVisible());
  // The menu shows the folder's bare name, whereas the question gives its full path, so the user
  // sees exactly what will go.
  QCOMPARE(w.Item(menu, "DeleteLocalDir")->text(), QStringLiteral("Delete: old"));
  BoxAnswers yes(QMessageBox::Yes);
  w.Choose(menu, "DeleteLocalDir");
  QTRY_COMPARE(yes.Texts.size(), 1);
  QCOMPARE(yes.Texts.front(), "Are you sure you want to delete:\nFolder: " + Q(w.tree.Path("src/old")) +
                                  "\nand all of its contents?");
  // The folder holds a sub-folder with a file, so this also shows that the deletion goes all the
  // way down.
  QTRY_VERIFY(!w.tree.Exists("src/old"));
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("src"));
  // The panel shows the parent's files, not the list of the folder that went.
  QCOMPARE(w.Shown(Side::Source), QStringList{QStringLiteral("keep.txt")});
  QCOMPARE(w.Label("SourceFileCount"), QStringLiteral("1"));
  QVERIFY(!w.form->Locked());
}

void FolderPanelsTest::DetailsOfAPlainFileShowNoCompressedSize() {
  Panels w;
  w.tree.AddFile("src/README.TXT", "hello");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  w.Select(Side::Source, {"README.TXT"});
  QMenu* menu = w.FilePopup(Side::Source);
  BoxAnswers ok(QMessageBox::Ok);
  w.Choose(menu, "ShowFileDetails1");
  QTRY_COMPARE(ok.Texts.size(), 1);
  const QString text = ok.Texts.front();
  QVERIFY2(text.startsWith(QStringLiteral("Detail File Information:") + QString(13, QLatin1Char(' '))), qPrintable(text));
  QVERIFY(text.contains(QStringLiteral("Name: \tREADME.TXT")));
  QVERIFY(text.contains(QStringLiteral("Size: \t5 bytes")));
  QVERIFY(!text.contains(QStringLiteral("Compressed Size: ")));
  // A record that knows its packed size shows it on the last line.
  engine::TFileData member;
  member.FileName = "m.txt";
  member.SetCompressedSize(2048);
  QVERIFY(ui::FileDetailsText(member).find("\r\rCompressed Size: 2") != std::string::npos);
}

void FolderPanelsTest::RecentFolderMovesBothPanels() {
  Panels w;
  w.tree.AddFile("DATA/one.txt", "1");
  w.tree.AddFile("BACKUP/two.txt", "2");
  w.tree.AddFolder("start");
  w.Open("start", "start");
  // A recent entry holds the source and the target in one string, separated by " >> ".
  w.settings.RecentFolders[0] = w.tree.Path("DATA") + " >> " + w.tree.Path("BACKUP");
  w.settings.RecentFolderVisible[0] = true;
  // The settings were written directly, so the window is told to catch up before the menu item is
  // triggered.
  w.form->Repaint(engine::Changed::Everything);
  w.form->MenuItem("RecentFolder1")->trigger();
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("DATA"));
  QCOMPARE(w.context.TargetPanel.Folder, w.tree.Path("BACKUP"));
  QCOMPARE(w.Shown(Side::Source), QStringList{QStringLiteral("one.txt")});
  QCOMPARE(w.Shown(Side::Target), QStringList{QStringLiteral("two.txt")});
  QCOMPARE(w.Get<ui::TShortLabel>("TargetPath")->FullText(), Q(w.tree.Path("BACKUP")));
}

void FolderPanelsTest::RefreshDoesNothingWhileQuiet_data() {
  QTest::addColumn<int>("quiet");
  QTest::addColumn<int>("listed");
  // A second file is added to the disk after the folder has been listed. A refresh that reads the
  // folder again finds 2 files, and one held back by the quiet level leaves the 1 that was listed
  // before.
  QTest::newRow("quiet 0 relists") << 0 << 2;
  QTest::newRow("quiet 1") << 1 << 1;
  QTest::newRow("quiet 2") << 2 << 1;
}

void FolderPanelsTest::RefreshDoesNothingWhileQuiet() {
  QFETCH(int, quiet);
  QFETCH(int, listed);
  Panels w;
  w.tree.AddFile("src/a.txt", "1");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  w.tree.AddFile("src/b.txt", "2");
  w.context.QuietLevel = quiet;
  w.context.RefreshFileListings();
  QCOMPARE(w.Shown(Side::Source).size(), listed);
  QCOMPARE(w.context.SourcePanel.List.Items.size(), static_cast<std::size_t>(listed));
}

void FolderPanelsTest::NetworkTargetReadsUnknownSpace() {
  Panels w;
  w.tree.AddFolder("src");
  QVERIFY(w.P().MoveFolderBox(Side::Source, w.tree.Path("src")));
  // Moving to a network path succeeds although no such server is there. The free space is then
  // kept as -1, which both labels show as "Unknown" rather than as a number.
  QVERIFY(w.P().MoveFolderBox(Side::Target, "//fileserver/public/backup"));
  QCOMPARE(w.Get<QLabel>("TDriveSpaceValue")->text(), QStringLiteral("Unknown"));
  QCOMPARE(w.Get<QLabel>("RemainingTargetSpace")->text(), QStringLiteral("Unknown"));
  QCOMPARE(w.context.State.TargetFreeSpace, -1);
  // Just the target was moved to the share, yet both drive boxes offer it afterwards.
  for (const char* name : {"SourceDriveBox", "TargetDriveBox"}) {
    auto* box = w.Get<QComboBox>(name);
    const int at = box->findText(QStringLiteral("//fileserver/public"));
    QVERIFY2(at >= 0, name);
    QVERIFY(!box->itemIcon(at).isNull());
  }
  QCOMPARE(w.Get<QComboBox>("TargetDriveBox")->currentText(), QStringLiteral("//fileserver/public"));
  // The key of a network path is its server and share, with the folders below cut off:
  // "//fileserver/public/backup/x" gives "//fileserver/public". Folders on one share therefore use
  // one item.
  QCOMPARE(w.P().DriveKey("//fileserver/public/backup/x"), std::string("//fileserver/public"));
  // A second folder on the same share adds no second item.
  const int count = w.Get<QComboBox>("SourceDriveBox")->count();
  // Returns the position of the share's item in that side's box, whether the item is new or was
  // there already, and -1 for a path that is not on a network.
  QCOMPARE(w.P().EnsureNetworkRoot("//fileserver/public/other", Side::Source),
           w.Get<QComboBox>("SourceDriveBox")->findText(QStringLiteral("//fileserver/public")));
  QCOMPARE(w.Get<QComboBox>("SourceDriveBox")->count(), count);
  QCOMPARE(w.P().EnsureNetworkRoot(w.tree.Path("src"), Side::Source), -1);
}

void FolderPanelsTest::ViewCompressedListsOnlyTheArchive() {
  Panels w;
  w.tree.AddFile("dst/a.txt", "aaaa");
  w.tree.AddFile("dst/b.txt", "bbbb");
  w.tree.AddFolder("src");
  w.Open("src", "dst");
  auto* view = w.Get<QCheckBox>("TargetViewCompressed");
  // Without an archive in the folder there is nothing to view, so the box is disabled. Compressing
  // enables and checks it.
  QVERIFY(!view->isEnabled());
  // "Compress File List" of the target popup makes the folder's archive.
  w.Select(Side::Target, {"a.txt"});
  QMenu* menu = w.FilePopup(Side::Target);
  BoxAnswers yes(QMessageBox::Yes);
  w.Choose(menu, "CompressFileList1");
  QTRY_VERIFY(view->isEnabled());
  QVERIFY(view->isChecked());
  QVERIFY(w.Panel(Side::Target).Model->Red());
  // This file goes to the disk after the archive was made. A red list shows the archive's members,
  // so the file must stay out of it even after a refresh. Both a.txt and b.txt are members though
  // just one was selected, as the command takes the whole folder.
  w.tree.AddFile("dst/later.txt", "new");
  w.P().RefreshFileListing(Side::Target);
  QStringList shown = w.Shown(Side::Target);
  shown.sort();
  QCOMPARE(shown, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
  // Unchecked, the folder's files are listed, the archive with them.
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, view->height() / 2));
  QVERIFY(!view->isChecked());
  QVERIFY(w.Shown(Side::Target).contains(QStringLiteral("later.txt")));
  QVERIFY(!w.Panel(Side::Target).Model->Red());
}

void FolderPanelsTest::ConsolidateLeavesOnlyTheArchive() {
  Panels w;
  w.tree.AddFile("dst/a.txt", "aaaa");
  w.tree.AddFile("dst/b.txt", "bb");
  w.tree.AddFolder("src");
  w.Open("src", "dst");
  w.Select(Side::Target, {"a.txt"});
  QMenu* menu = w.FilePopup(Side::Target);
  BoxAnswers yes(QMessageBox::Yes);
  // Works on the whole folder like the compress command, but also removes the files it has packed.
  // That is why the report counts two deletions although one file was selected.
  w.Choose(menu, "ConsolidateFileList1");
  QTRY_VERIFY(w.Panel(Side::Target).Model->Red());
  // The files are in the archive and gone from the folder, the archive alone stays.
  const std::vector<std::string> left = w.tree.List("dst");
  QCOMPARE(left.size(), std::size_t{1});
  QVERIFY2(QString::fromStdString(left.front()).endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive), left.front().c_str());
  QStringList shown = w.Shown(Side::Target);
  shown.sort();
  QCOMPARE(shown, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
  QCOMPARE(w.context.Reports.Page(reporting::kDeletions).Size(), std::size_t{2});
}

void FolderPanelsTest::SortingFollowsTheSwitch() {
  Panels w;
  for (const char* name : {"b10.txt", "B2.txt", "a.txt"}) w.tree.AddFile(std::string("src/") + name, "x");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  w.form->MenuItem("SortFileLists1")->setChecked(true);
  // Case is ignored and digits are compared one by one: "b10" comes before "B2" because "1" is
  // less than "2", not because of the value of the numbers. Checking the menu item sorts the list
  // at once, without another refresh.
  QCOMPARE(w.Shown(Side::Source), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b10.txt"), QStringLiteral("B2.txt")}));
}

void FolderPanelsTest::ARunShowsThePairItWalks() {
  Panels w;
  w.tree.AddFile("src/top.txt", "t");
  w.tree.AddFile("src/sub/inner.txt", "i");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  bool seenInner = false;
  // When the walk reads the sub-folder's target, its source has been listed: the window is
  // repainted as its timer would, and the source panel is looked at.
  w.fs.OnCall([&](platform::FaultOp op, int, const std::string& path) {
    // The source folder goes into the target under its own name, hence "dst/src/sub/" with the
    // slash at its end. The many other file calls of the run pass through untouched.
    if (op != platform::FaultOp::Find || path != w.tree.Path("dst/src/sub/")) return;
    if (w.context.Walk == nullptr || !w.context.Walk->Walking) return;
    w.form->Repaint(engine::Changed::Counters);
    const QString shown = w.Get<ui::TShortLabel>("SourcePath")->FullText();
    if (platform::WithoutTrailingSlash(shown.toStdString()) == w.tree.Path("src/sub") &&
        w.Shown(Side::Source) == QStringList{QStringLiteral("inner.txt")}) {
      seenInner = true;
    }
  });
  w.form->SyncButtonClick();
  // The callback refers to the local seenInner, which is destroyed before the window because it
  // was declared later. It has to be taken off before the test ends.
  w.fs.OnCall(nullptr);
  QVERIFY(w.tree.Exists("dst/src/sub/inner.txt"));
  QVERIFY(seenInner);
  // After the run the panels show their own folders again, listed anew.
  QCOMPARE(w.Get<ui::TShortLabel>("SourcePath")->FullText(), Q(w.tree.Path("src")));
  QCOMPARE(w.Shown(Side::Source), QStringList{QStringLiteral("top.txt")});
  // The run has put just the folder "src" into the target. A panel lists the files lying directly
  // in its folder, so the target's list is empty.
  QVERIFY(w.Shown(Side::Target).isEmpty());
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("src"));
}

void FolderPanelsTest::DropOfTwoSelectedFilesTransfersThoseTwo() {
  Panels w;
  // The dates make upd.txt newer on the source side, so it counts as an update. new.txt is missing
  // on the target side and counts as added. skip.txt would be added too, if the drop did not keep
  // to the selected files.
  const std::int64_t old = halvoren::testing::LocalTime(2020, 1, 1);
  const std::int64_t recent = halvoren::testing::LocalTime(2024, 1, 1);
  w.tree.AddFile("src/new.txt", "new", recent);
  w.tree.AddFile("src/upd.txt", "updated", recent);
  w.tree.AddFile("src/skip.txt", "skip", recent);
  w.tree.AddFile("dst/upd.txt", "old", old);
  w.Open("src", "dst");
  w.Select(Side::Source, {"new.txt", "upd.txt"});
  BoxAnswers yes(QMessageBox::Yes);
  QVERIFY(w.DropSelectionOnTarget());
  QTRY_COMPARE(yes.Texts.size(), 1);
  QCOMPARE(yes.Texts.front(), QStringLiteral("Are you sure you want to Synchronize the 2 selected Source files?"));
  QTRY_COMPARE(w.tree.Read("dst/upd.txt"), std::string("updated"));
  QCOMPARE(w.tree.Read("dst/new.txt"), std::string("new"));
  QVERIFY(!w.tree.Exists("dst/skip.txt"));
  // The target list is read again after the drop and shows the added and the updated file.
  QCOMPARE(w.Shown(Side::Target).size(), 2);
  QVERIFY(!w.form->Locked());
  QCOMPARE(w.context.BusyCount, 0);
  const std::string log = w.tree.Read("Halvoren.Log");
  QVERIFY2(log.find("     1 Files updated.") != std::string::npos, log.c_str());
  QVERIFY(log.find("     1 Files added.") != std::string::npos);
}

void FolderPanelsTest::DropIsRefusedWithDeleteUnmatched() {
  Panels w;
  w.tree.AddFile("src/a.txt", "a");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  // Deleting unmatched files does not fit a drop of a few selected ones, as the rest of the target
  // could count as unmatched. The drag is accepted, but the drop ends in a message and nothing is
  // copied.
  w.context.Options.DeleteUnmatched = true;
  w.Select(Side::Source, {"a.txt"});
  BoxAnswers ok(QMessageBox::Ok);
  QVERIFY(w.DropSelectionOnTarget());
  QTRY_COMPARE(ok.Texts.size(), 1);
  QCOMPARE(ok.Texts.front(), QStringLiteral("Please disable the \"Delete Unmatched\" feature prior to drag-drop operation"));
  QVERIFY(!w.tree.Exists("dst/a.txt"));
}

namespace {
// "Compress File List" from the popup of the panel's list: its folder gets its archive, shown red.
void CompressPanel(Panels& w, Side side, const QString& name) {
  w.Select(side, {name});
  QMenu* menu = w.FilePopup(side);
  BoxAnswers yes(QMessageBox::Yes);
  w.Choose(menu, "CompressFileList1");
  QTRY_VERIFY(w.Panel(side).Model->Red());
}
}  // namespace

void FolderPanelsTest::DropIsIgnoredWithoutAddOrUpdate() {
  Panels w;
  w.tree.AddFile("src/a.txt", "a");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  engine::SetOption(w.context, engine::Option::AddFilesOption, false);
  engine::SetOption(w.context, engine::Option::UpdateFilesOption, false);
  w.form->Repaint(engine::Changed::Options);
  w.Select(Side::Source, {"a.txt"});
  BoxAnswers any(QMessageBox::Yes);
  QVERIFY(w.DropSelectionOnTarget());
  // A drop with nothing to do must pass in silence, so the test waits long enough for a wrong
  // question to be seen.
  QTest::qWait(100);
  QCOMPARE(any.Texts.size(), 0);
  QVERIFY(!w.tree.Exists("dst/a.txt"));
}

void FolderPanelsTest::DropFromARedSourceListExpands() {
  Panels w;
  w.tree.AddFile("src/a.txt", "archived a\n");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  CompressPanel(w, Side::Source, QStringLiteral("a.txt"));
  // The member, not the file on disk, is what a drop of the red list expands.
  w.tree.AddFile("src/a.txt", "changed on disk\n");
  // The drop switches the compression options for its own pass. Their values are kept here to show
  // that they come back afterwards.
  const bool use = w.context.Options.UseCompression;
  const auto direction = w.context.Options.CompressExpand;
  w.Select(Side::Source, {"a.txt"});
  {
    // The inner scope ends these answers before CompressPanel sets up its own. Two timers at work
    // would both go for the same box.
    BoxAnswers yes(QMessageBox::Yes);
    QVERIFY(w.DropSelectionOnTarget());
    QTRY_VERIFY(!yes.Texts.isEmpty());
    QCOMPARE(yes.Texts.front(), QStringLiteral("Are you sure you want to EXPAND Source file: a.txt?"));
    QTRY_VERIFY(w.tree.Exists("dst/a.txt"));
  }
  // The content is that of the archived member and not the later text on disk, which proves where
  // the file was taken from.
  QCOMPARE(w.tree.Read("dst/a.txt"), std::string("archived a\n"));
  QCOMPARE(w.context.Options.UseCompression, use);
  QCOMPARE(w.context.Options.CompressExpand, direction);
  // Both lists red: compressed data cannot go into compressed data.
  CompressPanel(w, Side::Target, QStringLiteral("a.txt"));
  w.Select(Side::Source, {"a.txt"});
  BoxAnswers ok(QMessageBox::Ok);
  QVERIFY(w.DropSelectionOnTarget());
  QTRY_COMPARE(ok.Texts.size(), 1);
  QVERIFY2(ok.Texts.front().startsWith(QLatin1String("You cannot synchronize compressed data to compressed data.")),
           qPrintable(ok.Texts.front()));
  QCOMPARE(w.context.Options.UseCompression, use);
}

void FolderPanelsTest::DropOnARedListCompressesAndRestoresOptions() {
  Panels w;
  w.tree.AddFile("src/a.txt", "aaaa");
  w.tree.AddFile("dst/first.txt", "first");
  w.Open("src", "dst");
  // The target's archive, made and shown by "Compress File List".
  w.Select(Side::Target, {"first.txt"});
  {
    QMenu* menu = w.FilePopup(Side::Target);
    // These answers end with the block, so the question of the drop is recorded by the second
    // instance alone and is its first text.
    BoxAnswers yes(QMessageBox::Yes);
    w.Choose(menu, "CompressFileList1");
    QTRY_VERIFY(w.Panel(Side::Target).Model->Red());
  }
  const bool use = w.context.Options.UseCompression;
  const auto direction = w.context.Options.CompressExpand;
  w.Select(Side::Source, {"a.txt"});
  BoxAnswers yes(QMessageBox::Yes);
  QVERIFY(w.DropSelectionOnTarget());
  QTRY_VERIFY(!yes.Texts.isEmpty());
  QCOMPARE(yes.Texts.front(), QStringLiteral("Are you sure you want to COMPRESS Source file: a.txt?"));
  QTRY_VERIFY(w.Shown(Side::Target).contains(QStringLiteral("a.txt")));
  QVERIFY(w.Panel(Side::Target).Model->Red());
  // The file went into the archive, not beside it.
  QVERIFY(!w.tree.Exists("dst/a.txt"));
  QCOMPARE(w.context.Options.UseCompression, use);
  QCOMPARE(w.context.Options.CompressExpand, direction);
}

// The panels' "View Compressed" states and the compression options before a drop, and what the
// drop's question shows: its verb, and the options and boxes as they are while it is asked.
void FolderPanelsTest::DropVerbsFollowTheRuleTable_data() {
  QTest::addColumn<QString>("before");  // red source, red target, source view, source enabled,
                                        // target view, target enabled, UseCompression, CompressExpand
  QTest::addColumn<QString>("verb");
  QTest::addColumn<QString>("during");  // UseCompression, CompressExpand, source view, target view
  // Each digit of "before" is one state in the order named above, with 1 for on. "10110000" is a
  // red source list whose view box is checked and enabled. The drop then expands, and "1110" means
  // that compression is on, the direction is 1 for expand, the source view is on and the target
  // view off.
  QTest::newRow("1 red source") << "10110000" << "EXPAND" << "1110";
  QTest::newRow("2 red target") << "01001100" << "COMPRESS" << "1001";
  // Both views are on and enabled here, and the source wins. Row 4 differs in one digit, the
  // source box being disabled, and the drop compresses with the source view switched off. The
  // order in which the rules are tried therefore matters.
  QTest::newRow("3 source view on and enabled") << "00111100" << "EXPAND" << "1110";
  QTest::newRow("4 target view on and enabled") << "00101100" << "COMPRESS" << "1001";
  QTest::newRow("5 compressing, no target archive") << "00000010" << "COMPRESS" << "1001";
  QTest::newRow("6 target archive not viewed") << "00000110" << "Synchronize" << "0000";
  // An archive is there but its box is unchecked, so the files on disk are meant and compression
  // is off for the pass. The direction keeps its old value, which is why "0100" has a 1 in second
  // place.
  QTest::newRow("7 source archive not viewed") << "00010011" << "Synchronize" << "0100";
  QTest::newRow("8 expanding") << "00000011" << "EXPAND" << "1110";
  QTest::newRow("10 no compression") << "00010100" << "Synchronize" << "0000";
}

void FolderPanelsTest::DropVerbsFollowTheRuleTable() {
  QFETCH(QString, before);
  QFETCH(QString, verb);
  QFETCH(QString, during);
  Panels w;
  w.tree.AddFile("src/a.txt", "a");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  const auto bit = [](const QString& bits, int at) { return bits.at(at) == QLatin1Char('1'); };
  compression::ArchivePanel& source = w.zip.Panel(Side::Source);
  compression::ArchivePanel& target = w.zip.Panel(Side::Target);
  // The panel states are set by hand, without real archives. The combinations of the table can so
  // be reached directly, including some that are hard to bring about with clicks.
  source.Red = bit(before, 0);
  target.Red = bit(before, 1);
  source.ViewCompressed = bit(before, 2);
  source.ViewCompressedEnabled = bit(before, 3);
  target.ViewCompressed = bit(before, 4);
  target.ViewCompressedEnabled = bit(before, 5);
  engine::SetOption(w.context, engine::Option::UseCompression, bit(before, 6));
  engine::SetOption(w.context, engine::Option::CompressExpand, bit(before, 7) ? 1 : 0);
  w.form->Repaint(engine::Changed::Options);
  w.Select(Side::Source, {QStringLiteral("a.txt")});
  QString question;
  QString seen;
  // The state has to be read while the question is open, since the drop puts the options back as
  // soon as it is over. The four digits are joined in the order of the "during" column and No is
  // pressed after that, so the table is checked without copying a file.
  Modals modals({[&](QWidget* widget) {
    seen = QString::number(w.context.Options.UseCompression ? 1 : 0) +
           QString::number(static_cast<int>(w.context.Options.CompressExpand)) +
           QString::number(source.ViewCompressed ? 1 : 0) + QString::number(target.ViewCompressed ? 1 : 0);
    Press(QMessageBox::No, &question)(widget);
  }});
  QVERIFY(w.DropSelectionOnTarget());
  QTRY_COMPARE(modals.Left(), std::size_t{0});
  QCOMPARE(question, "Are you sure you want to " + verb + " Source file: a.txt?");
  QCOMPARE(seen, during);
  // Whatever the rule, the two options are as they were once the drop has ended.
  QTRY_VERIFY(!w.P().Listing(Side::Target));
  QCOMPARE(w.context.Options.UseCompression, bit(before, 6));
  QCOMPARE(static_cast<int>(w.context.Options.CompressExpand), bit(before, 7) ? 1 : 0);
  QVERIFY(!w.tree.Exists("dst/a.txt"));
}

// A drop whose copy fails gives the window back as it was: the options it switched off for the
// pass, the controls and the cursor.
void FolderPanelsTest::ADropWhoseCopyFailsGivesTheWindowBack() {
  Panels w;
  w.tree.AddFile("src/a.txt", "a");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  // Both options must be on at the start, or finding them on after the failed drop would prove
  // nothing.
  QVERIFY(w.context.Options.IncludeSubFolderOption);
  QVERIFY(w.context.Options.CreateSubFolder);
  // Both operations are set to fail for the target folder, so the copy cannot get its new file by
  // either of them.
  w.fs.FailPath(platform::FaultOp::OpenWrite, w.tree.Path("dst"), EIO, 1, true);
  w.fs.FailPath(platform::FaultOp::CreateUnnamed, w.tree.Path("dst"), EIO, 1, true);
  w.Select(Side::Source, {QStringLiteral("a.txt")});
  BoxAnswers yes(QMessageBox::Yes);
  QVERIFY(w.DropSelectionOnTarget());
  QTRY_VERIFY(!yes.Texts.isEmpty());
  QTRY_VERIFY(!w.form->Locked());
  // The faults are removed so that the second drop can succeed. The same BoxAnswers is still alive
  // and answers that question too.
  w.fs.Clear();
  QVERIFY(!w.tree.Exists("dst/a.txt"));
  QVERIFY(w.context.Options.IncludeSubFolderOption);
  QVERIFY(w.context.Options.CreateSubFolder);
  QVERIFY(!w.context.Options.UseCompression);
  QCOMPARE(w.context.BusyCount, 0);
  QVERIFY(!w.context.State.OperationActive);
  // The failure is in the report's messages; the window takes the next drop.
  QVERIFY(w.context.Reports.Page(reporting::kMessages).Size() >= 1);
  w.Select(Side::Source, {QStringLiteral("a.txt")});
  QVERIFY(w.DropSelectionOnTarget());
  QTRY_VERIFY(w.tree.Exists("dst/a.txt"));
}

namespace {
// A share service that only says which share it was asked to disconnect.
struct RecordingShares final : connections::ShareService {
  connections::ShareResult Connect(const std::string&, const connections::ShareLogon&,
                                   const std::function<void()>&) override {
    return {};
  }
  std::vector<std::string> ConnectedShares() override { return {"//srv/data"}; }
  connections::ShareResult Disconnect(const std::string& share, const std::function<void()>&) override {
    Disconnected.push_back(share);
    return {connections::ShareOutcome::Connected, ""};
  }
  std::vector<std::string> Disconnected;
};
}  // namespace

// With the share service in place, the drive popup's two items open the share dialogs: the
// connected share is listed, and choosing it disconnects exactly that share.
void FolderPanelsTest::NetworkDriveCommandsOpenTheShareDialogs() {
  Panels w;
  RecordingShares shares;
  // Just the share service is supplied. Without it the same menu item answers that the function is
  // not available, as the test after this one shows.
  w.form->SetDialUp(nullptr, nullptr, &shares);
  w.tree.AddFolder("src");
  QVERIFY(w.P().MoveFolderBox(Side::Source, w.tree.Path("src")));
  // The signal is emitted directly instead of sending a mouse event to the box, and the menu must
  // be visible before an item can be chosen.
  const auto popup = [&] {
    emit w.Get<QComboBox>("SourceDriveBox")->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(w.P().DrivePopupMenu1->isVisible());
  };
  QStringList seen;
  QTimer answer;
  // One timer serves both dialogs and tells them apart by the list of shares. The dialog with the
  // list gets its first row selected and is accepted, the other is cancelled.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    seen << dialog->objectName();
    if (auto* list = dialog->findChild<QListWidget*>(QStringLiteral("SharesList"))) {
      seen << list->item(0)->text();
      list->setCurrentRow(0);
      dialog->accept();
    } else {
      dialog->reject();
    }
  });
  answer.start(20);
  popup();
  w.Choose(w.P().DrivePopupMenu1, "MapNetworkDrive1");
  QTRY_COMPARE(seen.size(), 1);
  QCOMPARE(seen.front(), QStringLiteral("MapNetworkDriveForm"));
  popup();
  w.Choose(w.P().DrivePopupMenu1, "DisconnectNetworkDrive1");
  // The map dialog added one entry, its name. The disconnect dialog adds two, its name and the
  // share in its first row, which makes three.
  QTRY_COMPARE(seen.size(), 3);
  QCOMPARE(seen.mid(1), (QStringList{QStringLiteral("DisconnectNetworkDriveForm"), QStringLiteral("//srv/data")}));
  QTRY_COMPARE(shares.Disconnected, (std::vector<std::string>{"//srv/data"}));
}

void FolderPanelsTest::MapNetworkDriveSaysItIsNotThereAndDrivesAreReadAgain() {
  Panels w;
  w.tree.AddFolder("src");
  QVERIFY(w.P().MoveFolderBox(Side::Source, w.tree.Path("src")));
  auto* box = w.Get<QComboBox>("SourceDriveBox");
  emit box->customContextMenuRequested(QPoint(5, 5));
  QMenu* menu = w.P().DrivePopupMenu1;
  QTRY_VERIFY(menu->isVisible());
  BoxAnswers ok(QMessageBox::Ok);
  w.Choose(menu, "MapNetworkDrive1");
  QTRY_COMPARE(ok.Texts.size(), 1);
  QVERIFY2(ok.Texts.front().contains(QLatin1String("not available")), qPrintable(ok.Texts.front()));
  // "Refresh Drive List" reads the machine's drives again: network roots seen before go, the
  // box keeps the item it had.
  (void)w.P().EnsureNetworkRoot("//fileserver/public/x", Side::Source);
  QVERIFY(box->findText(QStringLiteral("//fileserver/public")) >= 0);
  const int index = box->currentIndex();
  emit box->customContextMenuRequested(QPoint(5, 5));
  QTRY_VERIFY(menu->isVisible());
  w.Choose(menu, "RefreshDriveList1");
  QTRY_COMPARE(box->findText(QStringLiteral("//fileserver/public")), -1);
  // The removed item must not shift the choice: the box stays on the drive the panel lies on.
  QCOMPARE(box->currentIndex(), index);
}

void FolderPanelsTest::DoubleClickOnTheSourceTreeStopsTheMonitor() {
  Panels w;
  halvoren::testing::FixedClock clock;
  // Replaces the pause by nothing, so the automation code does not hold up the test.
  struct NoPause final : automation::AutomationServices {
    void Sleep(int) override {}
  } noPause;
  automation::AutomationContext automation{w.context, clock, w.tree.Root()};
  automation.UseServices(noPause);
  w.form->SetAutomation(&automation);
  w.tree.AddFolder("src/inner");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  automation::SetMonitor(automation, true);
  QVERIFY(automation.MonitorSourceDriveCheck);
  // The target tree is no monitor switch.
  const auto doubleClick = [](QTreeWidget* tree) {
    // A double click as the pointer gives it: the first press and release, then the second.
    const QPoint at = tree->visualItemRect(tree->currentItem()).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  };
  // The target tree gets the same double click first. The monitor still being on shows that it is
  // the source tree that matters, not double clicks as such.
  doubleClick(w.Get<QTreeWidget>("DirectoryListBox2"));
  QVERIFY(automation.MonitorSourceDriveCheck);
  // Without a source in the batch list's first row, a double click on the source tree stops it.
  doubleClick(w.Get<QTreeWidget>("DirectoryListBox1"));
  QVERIFY(!automation.MonitorSourceDriveCheck);
  QVERIFY(!w.Get<QCheckBox>("MonitorSourceDriveCheck")->isChecked());
  // The automation context was declared after the window and is destroyed before it, so the form
  // has to let go of it while it still exists.
  w.form->SetAutomation(nullptr);
}

namespace {
// A stand-in viewer that writes each argument it is given on a line of its own.
std::string RecordingViewer(halvoren::testing::TempTree& tree, const std::string& record) {
  tree.AddFile("viewer.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + "'\n");
  QFile::setPermissions(Q(tree.Path("viewer.sh")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return tree.Path("viewer.sh");
}
}  // namespace

void FolderPanelsTest::CreateFolderMakesATypedFolderAfterAsking() {
  Panels w;
  w.tree.AddFolder("src");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  auto* tree = w.Get<QTreeWidget>("DirectoryListBox2");
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(tree->currentItem()).center());
  QMenu* menu = w.P().DirPopUpMenu1;
  QTRY_VERIFY(menu->isVisible());
  QString question;
  // Two windows follow each other, first the form for the name and then the question about the
  // missing folder. A plain name is typed, which is taken as a folder inside the one the target
  // panel shows.
  Modals modals({[](QWidget* dialog) {
                   QCOMPARE(dialog->objectName(), QStringLiteral("CreateFolderForm"));
                   dialog->findChild<QLineEdit*>(QStringLiteral("FolderName"))->setText(QStringLiteral("fresh"));
                   dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
                 },
                 Press(QMessageBox::Yes, &question)});
  w.Choose(menu, "CreateDirectory1");
  QTRY_COMPARE(modals.Left(), std::size_t{0});
  QTRY_VERIFY(w.tree.IsFolder("dst/fresh"));
  QVERIFY2(question.contains(QLatin1String("does not exist")), qPrintable(question));
  // The panel moves into the folder it has just made.
  QCOMPARE(w.context.TargetPanel.Folder, w.tree.Path("dst/fresh"));
  // The other panel lies on the same drive and keeps its folder.
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("src"));
}

void FolderPanelsTest::OpenOfAnArchiveMemberShowsItsCopy() {
  Panels w;
  const std::string record = w.tree.Path("args.txt");
  // This viewer copies the contents of the file it is given, not its path. The member is shown
  // from a copy whose place the test does not know, so the contents are what can be compared.
  w.tree.AddFile("viewer.sh", "#!/bin/sh\ncp \"$1\" '" + record + "'\n");
  QFile::setPermissions(Q(w.tree.Path("viewer.sh")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const halvoren::testing::ScopedEnv viewer("HALVOREN_VIEWER", w.tree.Path("viewer.sh"));
  w.tree.AddFile("dst/notes.txt", "archived notes\n");
  w.tree.AddFolder("src");
  w.Open("src", "dst");
  w.Select(Side::Target, {"notes.txt"});
  {
    QMenu* menu = w.FilePopup(Side::Target);
    BoxAnswers yes(QMessageBox::Yes);
    w.Choose(menu, "CompressFileList1");
    QTRY_VERIFY(w.Panel(Side::Target).Model->Red());
  }
  // The file on disk changes; the member keeps what was compressed.
  w.tree.AddFile("dst/notes.txt", "changed since\n");
  w.Select(Side::Target, {"notes.txt"});
  QTest::keyClick(w.Panel(Side::Target).FileList, Qt::Key_Return);
  // The viewer is a separate process, and its output file can exist before anything has been
  // written to it. Waiting for contents as well avoids reading it too early.
  QTRY_VERIFY(w.tree.Exists("args.txt") && !w.tree.Read("args.txt").empty());
  QCOMPARE(w.tree.Read("args.txt"), std::string("archived notes\n"));
}

void FolderPanelsTest::DeletingMembersOfARedListLeavesTheOthers() {
  Panels w;
  w.tree.AddFile("dst/a.txt", "a");
  w.tree.AddFile("dst/b.txt", "b");
  w.tree.AddFolder("src");
  w.Open("src", "dst");
  w.Select(Side::Target, {"a.txt"});
  {
    QMenu* menu = w.FilePopup(Side::Target);
    BoxAnswers yes(QMessageBox::Yes);
    w.Choose(menu, "CompressFileList1");
    QTRY_VERIFY(w.Panel(Side::Target).Model->Red());
  }
  QCOMPARE(w.Shown(Side::Target).size(), 2);
  w.Select(Side::Target, {"a.txt"});
  BoxAnswers yes(QMessageBox::Yes);
  QTest::keyClick(w.Panel(Side::Target).FileList, Qt::Key_Delete);
  // The list stays red and shows the one remaining member, so the deletion changed the archive and
  // not the folder.
  QTRY_COMPARE(w.Shown(Side::Target), QStringList{QStringLiteral("b.txt")});
  // The member went from the archive; the files on disk stay.
  QVERIFY(w.tree.Exists("dst/a.txt"));
  QVERIFY(w.Panel(Side::Target).Model->Red());
  // The last member takes the archive with it, and the folder is shown again.
  w.Select(Side::Target, {"b.txt"});
  QTest::keyClick(w.Panel(Side::Target).FileList, Qt::Key_Delete);
  QTRY_VERIFY(!w.Panel(Side::Target).Model->Red());
  // With its last member the archive is gone, so there is nothing left to view and the box is
  // disabled, as in a folder that was never compressed.
  QVERIFY(!w.Get<QCheckBox>("TargetViewCompressed")->isEnabled());
  QVERIFY(w.Shown(Side::Target).contains(QStringLiteral("a.txt")));
}

void FolderPanelsTest::AFolderDroppedFromTheSourceTreeIsSynchronized() {
  Panels w;
  w.tree.AddFile("src/inner/deep/a.txt", "a");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  auto* tree = w.Get<QTreeWidget>("DirectoryListBox1");
  const QList<QTreeWidgetItem*> inner = tree->findItems(QStringLiteral("inner"), Qt::MatchRecursive);
  QCOMPARE(inner.size(), 1);
  // After Open the current item is the panel's folder "src", and its first child is the one folder
  // in it, "inner". The tree's own mime data is used, so the test drops what a real drag would
  // carry. The caller owns that data and keeps it until the drop has been handled.
  std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->model()->index(0, 0, tree->currentIndex())}));
  QVERIFY(mime != nullptr);
  QWidget* target = w.Panel(Side::Target).FileList->viewport();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  QVERIFY(enter.isAccepted());
  QString question;
  Modals modals({Press(QMessageBox::Yes, &question)});
  QDropEvent drop(QPoint(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
  QTRY_COMPARE(modals.Left(), std::size_t{0});
  QCOMPARE(question, "Are you sure you want to Synchronize folder " + Q(w.tree.Path("src/inner")) + " To " +
                         Q(w.tree.Path("dst")) + "?");
  // A normal run of the folder, its sub-folders with it as the options say.
  QTRY_VERIFY(w.tree.Exists("dst/inner/deep/a.txt"));
  // The drop moves the source panel to the dropped folder, which then goes into the target under
  // its own name: "src/inner" becomes "dst/inner".
  QCOMPARE(w.context.SourcePanel.Folder, w.tree.Path("src/inner"));
}

void FolderPanelsTest::ViewLogShowsTheSyncLog() {
  Panels w;
  const std::string record = w.tree.Path("args.txt");
  const halvoren::testing::ScopedEnv viewer("HALVOREN_VIEWER", RecordingViewer(w.tree, record));
  // The options part of the window and its page are brought up first, so the buttons can be
  // clicked there.
  w.form->ShowOptionsButtonClick(true);
  w.form->SetTabs2AndMenus(2);
  auto* view = w.Get<QPushButton>("ViewLog");
  QTest::mouseClick(view, Qt::LeftButton);
  QTRY_VERIFY(w.tree.Exists("args.txt") && !w.tree.Read("args.txt").empty());
  QCOMPARE(w.tree.Read("args.txt"), w.context.Log.SyncLogPath() + "\n");
  // The other "View" button shows the pre-sync report the same way.
  QFile::remove(Q(record));
  QTest::mouseClick(w.Get<QPushButton>("ViewPreLog"), Qt::LeftButton);
  QTRY_VERIFY(w.tree.Exists("args.txt") && !w.tree.Read("args.txt").empty());
  QCOMPARE(w.tree.Read("args.txt"), w.context.Log.PreSyncReportPath() + "\n");
  // If both paths were the same, the two checks above could not tell the buttons apart.
  QVERIFY(w.context.Log.PreSyncReportPath() != w.context.Log.SyncLogPath());
}

void FolderPanelsTest::SelectAlternateFolderMovesThePanel() {
  Panels w;
  w.tree.AddFolder("src");
  w.tree.AddFile("elsewhere/x.txt", "x");
  w.tree.AddFolder("dst");
  w.Open("src", "dst");
  auto* tree = w.Get<QTreeWidget>("DirectoryListBox2");
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(tree->currentItem()).center());
  QMenu* menu = w.P().DirPopUpMenu1;
  QTRY_VERIFY(menu->isVisible());
  QString title;
  // The test drives Qt's own file dialog through its inner widgets, so it depends on a native
  // dialog not being used. "fileNameEdit" is the name Qt gives to that input field.
  Modals modals({[&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog == nullptr) qFatal("a folder dialog was expected");
    title = dialog->windowTitle();
    // The folder typed into its name field.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) qFatal("the folder dialog has no name field");
    name->setText(Q(w.tree.Path("elsewhere")));
    // Its "Choose" button, as the user presses it.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : buttons->buttons()) {
      // The button is found by its role and not by its caption, which can differ with language or
      // platform.
      if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) button->click();
    }
  }});
  w.Choose(menu, "SelectAlternate1");
  QTRY_COMPARE(modals.Left(), std::size_t{0});
  QCOMPARE(title, QStringLiteral("Target Folder Selection"));
  QTRY_COMPARE(w.context.TargetPanel.Folder, w.tree.Path("elsewhere"));
  QCOMPARE(w.Shown(Side::Target), QStringList{QStringLiteral("x.txt")});
}

void FolderPanelsTest::LaunchOrViewHandsThePathAsOneArgument() {
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem fs;
  const std::string record = tree.Path("args.txt");
  const halvoren::testing::ScopedEnv viewer("HALVOREN_VIEWER", RecordingViewer(tree, record));
  // The name has spaces, quotes, a semicolon and a command substitution. If the path went through
  // a shell, it would be split or parts of it carried out, and the recorded line would not match
  // the path.
  const std::string name = "my notes \"draft\"; rm -rf x $(touch pwned).txt";
  tree.AddFile(name, "text");
  QVERIFY(ui::LaunchOrView(fs, tree.Path(name)));
  QTRY_VERIFY(tree.Exists("args.txt") && !tree.Read("args.txt").empty());
  QCOMPARE(tree.Read("args.txt"), tree.Path(name) + "\n");
  // A relative name would land in the working folder of the process that made it, so both the
  // test's own folder and the tree are checked.
  QVERIFY(!QFile::exists(QStringLiteral("pwned")));
  QVERIFY(!tree.Exists("pwned"));
  // The log viewer takes the same road.
  const ui::LaunchPlan plan = ui::PlanLaunch(fs, tree.Path("Halvoren.Log"));
  QCOMPARE(plan.Arguments, QStringList{Q(tree.Path("Halvoren.Log"))});
}

void FolderPanelsTest::LaunchOrViewStartsAProgramFileItself() {
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem fs;
  // The viewer leads nowhere, so the file written below can come only from the program itself
  // having been started.
  const halvoren::testing::ScopedEnv viewer("HALVOREN_VIEWER", "/nonexistent-viewer");
  // The name looks like a Windows batch file, but the first line and the execute bit make it a
  // script that this system can run.
  tree.AddFile("SETUP.BAT", "#!/bin/sh\npwd > started.txt\n");
  QFile::setPermissions(Q(tree.Path("SETUP.BAT")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const ui::LaunchPlan plan = ui::PlanLaunch(fs, tree.Path("SETUP.BAT"));
  QCOMPARE(plan.Program, Q(tree.Path("SETUP.BAT")));
  QVERIFY(plan.Arguments.isEmpty());
  QVERIFY(ui::LaunchOrView(fs, tree.Path("SETUP.BAT")));
  // Started in its own folder.
  QTRY_VERIFY(tree.Exists("started.txt") && !tree.Read("started.txt").empty());
  // The script writes the folder it runs in. The shell's pwd gives no slash at the end, so the one
  // of the tree's root is cut off before comparing.
  QCOMPARE(tree.Read("started.txt"), platform::WithoutTrailingSlash(tree.Root()) + "\n");
  // A file named like a program but without an execute bit goes to the viewer.
  tree.AddFile("plain.exe", "x");
  QCOMPARE(ui::PlanLaunch(fs, tree.Path("plain.exe")).Program, QStringLiteral("/nonexistent-viewer"));
}

// Creates the QApplication that the widgets need and runs the slots of the class. The class with
// Q_OBJECT is defined in this source file, so the generated moc code has to be included below it.
QTEST_MAIN(FolderPanelsTest)
#include "folder_panels_test.moc"
