/*
 * Shows the report lists of the context in a window with one tab per category, each a table over a
 * model supplied through SetModels. Commands from buttons, menus and keys act on the current page
 * and return at once while an operation is active. The views own the selection: a command that
 * needs it copies it into the report page, calls the reporting or engine function, and puts it
 * back into the view. Model signals only schedule the repaint of the totals, so many row changes
 * cost one repaint. Closing hides the window, and its lists survive.
 */
#include "ui/report/report_form.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextOption>
#include <cstdlib>

#include "engine/context.h"
#include "engine/folder_pass.h"
#include "engine/scoped_value.h"
#include "engine/unmatched.h"
#include "platform/locale_format.h"
#include "reporting/report_lists.h"
#include "ui/report/report_page_model.h"

namespace halvoren::ui {

namespace {

// The length is passed along, so the conversion does not depend on a terminating zero.
QString Text(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }
// The way back from Text, in the locale's encoding; a character that encoding lacks does not
// survive the trip.
std::string Bytes(const QString& text) { return text.toLocal8Bit().toStdString(); }

// The caption without blanks, the stem of the page's control names.
QString Stem(int category) {
  // A caption such as "Not Copied" would give "NotCopied", to which BuildPages appends "Page",
  // "List", "ItemCount" or "SizeTotal".
  QString stem = QString::fromLatin1(reporting::ReportCaption(category));
  stem.remove(QLatin1Char(' '));
  return stem;
}

// Asked twice: PageChanged greys the delete controls by it, and DeleteLines checks it again before
// touching anything.
bool DeletesOn(int category) {
  return category == reporting::kAdded || category == reporting::kUpdated || category == reporting::kUnMatched;
}

const QString kFilter = QStringLiteral("Halvoren Report Files (*.HVR)");

// "Courier New" 8 point where it is installed, else the desktop's fixed-width font.
QFont DefaultListFont() {
  if (QFontDatabase::families().contains(QStringLiteral("Courier New"))) return QFont(QStringLiteral("Courier New"), 8);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Some platforms (no desktop theme) name a proportional font here; the lists' columns need
  // a fixed-width one.
  const QFontMetrics metrics(fixed);
  // In a fixed-width font the narrowest and the widest letter advance equally; a difference means
  // the font is proportional.
  if (metrics.horizontalAdvance(QLatin1Char('i')) != metrics.horizontalAdvance(QLatin1Char('W'))) {
    fixed = QFont(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
  }
  return fixed;
}

// Widths of the columns in characters, in the order of a line's fields (the last one stretches).
std::vector<int> ColumnChars(int category) {
  // An empty result makes SetModels leave the column widths of this page alone.
  if (category == reporting::kMessages) return {};
  if (category == reporting::kExcluded) return {30, 20, 10, 22};
  return {30, 10, 22};
}

}  // namespace

// The pages and menus must both exist before PageChanged runs, since it enables the delete button,
// the menu item and the popup item.
TReportForm::TReportForm(engine::SyncContext& context, QWidget* parent)
    : QMainWindow(parent, Qt::Window), context_(context), font_(DefaultListFont()) {
  setObjectName(QStringLiteral("ReportForm"));
  setWindowTitle(QStringLiteral("Halvoren - Expanded Reporting Screen"));
  BuildPages();
  BuildMenus();
  numbersTimer_.setSingleShot(true);
  // A single shot of zero milliseconds fires when control is back in the event loop, after the
  // changes that started it.
  numbersTimer_.setInterval(0);
  connect(&numbersTimer_, &QTimer::timeout, this, &TReportForm::RepaintNumbers);
  resize(760, 420);
  // The window opens on the "Added" page.
  pages_->setCurrentIndex(reporting::kAdded);
  // setCurrentIndex emits nothing when the page is already current, so the page's state is set
  // here explicitly.
  PageChanged(reporting::kAdded);
}

TReportForm::~TReportForm() = default;

// Makes the tabs in category order, so a tab's index is its category. CurrentPage, SelectPage and
// the commands rely on that equality.
void TReportForm::BuildPages() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(6, 6, 6, 6);
  pages_ = new QTabWidget(central);
  pages_->setObjectName(QStringLiteral("ReportPages"));
  for (int category = 0; category < reporting::kReportCategoryCount; ++category) {
    PageViews& views = views_[static_cast<std::size_t>(category)];
    views.Page = new QWidget(pages_);
    views.Page->setObjectName(Stem(category) + QStringLiteral("Page"));
    auto* pageLayout = new QVBoxLayout(views.Page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    auto* list = new QTableView(views.Page);
    list->setObjectName(Stem(category) + QStringLiteral("List"));
    // Whole rows are selected, which lets TakeSelection look at the rows of a range and ignore its
    // columns.
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(false);
    list->setWordWrap(false);
    // Paths keep their last folders in sight.
    list->setTextElideMode(Qt::ElideMiddle);
    // Tab moves on to the next control instead of walking through the cells.
    list->setTabKeyNavigation(false);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->verticalHeader()->hide();
    // Fixed rows: a page of 100,000 lines is laid out without measuring any of them.
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setHighlightSections(false);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is the viewport, not the table, that
    // maps it to the screen.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, category, list](const QPoint& at) { ShowPopup(category, list->viewport()->mapToGlobal(at)); });
    views.List = list;
    pageLayout->addWidget(list, 1);

    auto* numbers = new QHBoxLayout;
    auto* countCaption = new QLabel(QStringLiteral("Total Items:"), views.Page);
    views.ItemCount = new QLabel(QStringLiteral("0"), views.Page);
    views.ItemCount->setObjectName(Stem(category) + QStringLiteral("ItemCount"));
    auto* sizeCaption = new QLabel(QStringLiteral("Total Size:"), views.Page);
    views.SizeTotal = new QLabel(QStringLiteral("0"), views.Page);
    views.SizeTotal->setObjectName(Stem(category) + QStringLiteral("SizeTotal"));
    for (QLabel* value : {views.ItemCount, views.SizeTotal}) {
      value->setFrameShape(QFrame::Panel);
      value->setFrameShadow(QFrame::Sunken);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      value->setMinimumWidth(110);
    }
    numbers->addWidget(countCaption);
    numbers->addWidget(views.ItemCount);
    numbers->addSpacing(16);
    numbers->addWidget(sizeCaption);
    numbers->addWidget(views.SizeTotal);
    numbers->addStretch(1);
    pageLayout->addLayout(numbers);
    pages_->addTab(views.Page, QString::fromLatin1(reporting::ReportCaption(category)));
  }
  // Connected only after the tabs are added: the first addTab already changes the current index,
  // when the delete controls that PageChanged uses do not exist yet. An index of -1 means that no
  // tab is left.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0) PageChanged(index);
  });
  layout->addWidget(pages_, 1);
  auto* buttons = new QHBoxLayout;
  BuildButtons(central, buttons);
  layout->addLayout(buttons);
  setCentralWidget(central);
  // Walks through all the views, so it has to come after the loop that creates the lists.
  SetListFont(font_);
}

// Each table entry ties an object name and a caption to a member function, so a new command button
// needs just one more entry.
void TReportForm::BuildButtons(QWidget* parent, QBoxLayout* layout) {
  struct Button {
    const char* Name;
    const char* Caption;
    void (TReportForm::*Command)();
  };
  const Button buttons[] = {
      {"LoadButton", "Load Report", &TReportForm::LoadReport},
      {"SaveButton", "Save Report", &TReportForm::SaveReport},
      {"PrintButton", "Print", &TReportForm::PrintCurrentList},
      {"CopyButton", "Copy", &TReportForm::CopyLines},
      {"DeleteButton", "Delete", &TReportForm::DeleteLines},
      {"ClearButton", "Clear List", &TReportForm::ClearList},
  };
  for (const Button& button : buttons) {
    auto* push = new QPushButton(QString::fromLatin1(button.Caption), parent);
    push->setObjectName(QString::fromLatin1(button.Name));
    push->setAutoDefault(false);
    connect(push, &QPushButton::clicked, this, button.Command);
    layout->addWidget(push);
    // PageChanged needs this one button later, so it is picked out by its command.
    if (button.Command == &TReportForm::DeleteLines) deleteButton_ = push;
  }
  layout->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("&Close"), parent);
  close->setObjectName(QStringLiteral("CloseButton"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  layout->addWidget(close);
}

void TReportForm::BuildMenus() {
  // `command` is generic because most items call a member of this form while Close calls
  // QWidget::hide. Without a key, the action gets no shortcut.
  auto item = [this](QMenu* menu, const char* name, const QString& caption, auto command,
                     const QKeySequence& key = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
      action->setShortcut(key);
      // The lists' own Ctrl+C and Del are these commands.
      action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, command);
    return action;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("ReportFile1"));
  item(file, "LoadReport1", QStringLiteral("&Load Report"), &TReportForm::LoadReport);
  item(file, "SaveReport1", QStringLiteral("&Save Report"), &TReportForm::SaveReport);
  item(file, "PrintCurrentList1", QStringLiteral("&Print Current List"), &TReportForm::PrintCurrentList);
  file->addSeparator();
  item(file, "Close1", QStringLiteral("&Close"), &QWidget::hide);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("ReportEdit1"));
  item(edit, "Copy1", QStringLiteral("&Copy"), &TReportForm::CopyLines, QKeySequence(Qt::CTRL | Qt::Key_C));
  deleteItem_ = item(edit, "Delete1", QStringLiteral("&Delete"), &TReportForm::DeleteLines, QKeySequence(Qt::Key_Delete));
  edit->addSeparator();
  item(edit, "SelectAll1", QStringLiteral("&Select All"), &TReportForm::SelectAllLines);
  item(edit, "UnSelectAll1", QStringLiteral("&UnSelect All"), &TReportForm::UnselectAllLines);
  edit->addSeparator();
  item(edit, "ClearList1", QStringLiteral("Clear &List"), &TReportForm::ClearList);

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("ReportView1"));
  item(view, "Font1", QStringLiteral("&Font"), &TReportForm::ChooseFont);

  // "Focus on HV" is a key of the window, not an item of its menus.
  auto* focus = new QAction(QStringLiteral("Focus on HV"), this);
  focus->setObjectName(QStringLiteral("FocusOnHV1"));
  focus->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  focus->setShortcutContext(Qt::WindowShortcut);
  connect(focus, &QAction::triggered, this, &TReportForm::focusMainWindow);
  // An action in no menu still needs a widget for its shortcut to work; adding it to the window
  // provides that.
  addAction(focus);

  // The popup repeats commands of the Edit menu but sets no keys: two enabled actions with the
  // same shortcut in one window are ambiguous to Qt, and neither would be triggered.
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("ReportPopup"));
  item(popup_, "PopCopy", QStringLiteral("Copy"), &TReportForm::CopyLines);
  popDelete_ = item(popup_, "PopDelete", QStringLiteral("Delete"), &TReportForm::DeleteLines);
  popup_->addSeparator();
  item(popup_, "PopSelectAll", QStringLiteral("Select All"), &TReportForm::SelectAllLines);
  item(popup_, "PopUnSelectAll", QStringLiteral("UnSelect All"), &TReportForm::UnselectAllLines);
  popup_->addSeparator();
  item(popup_, "PopClearList", QStringLiteral("Clear List"), &TReportForm::ClearList);
}

// A null entry empties that page's list. The host calls this after replacing its models, so the
// old ones may already be destroyed.
void TReportForm::SetModels(const std::array<TReportPageModel*, reporting::kReportCategoryCount>& models) {
  for (int category = 0; category < reporting::kReportCategoryCount; ++category) {
    const auto at = static_cast<std::size_t>(category);
    // Without this, an old model that lives on would keep scheduling repaints here.
    if (!models_[at].isNull()) disconnect(models_[at].data(), nullptr, this, nullptr);
    models_[at] = models[at];
    QTableView* list = views_[at].List;
    list->setModel(models[at]);
    if (models[at] == nullptr) continue;
    // These two signals have the same signature and can share a loop; the reset and data signals
    // differ and are connected one by one.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
      connect(models[at], signal, this, &TReportForm::ScheduleNumbers);
    }
    connect(models[at], &QAbstractItemModel::modelReset, this, &TReportForm::ScheduleNumbers);
    connect(models[at], &QAbstractItemModel::dataChanged, this, &TReportForm::ScheduleNumbers);
    const QFontMetrics metrics(font_);
    const std::vector<int> chars = ColumnChars(category);
    for (std::size_t column = 0; column < chars.size(); ++column) {
      // Widths are set after setModel because the header has no sections before it. With a digit 7
      // pixels wide, 30 characters give 210 pixels.
      list->setColumnWidth(static_cast<int>(column), metrics.horizontalAdvance(QLatin1Char('0')) * chars[column]);
    }
  }
  RepaintNumbers();
}

int TReportForm::CurrentPage() const { return pages_->currentIndex(); }

// A category out of range is ignored. Selecting the page already shown emits no signal, so
// PageChanged is called directly and its notice can still appear.
void TReportForm::SelectPage(int category) {
  if (category < 0 || category >= reporting::kReportCategoryCount) return;
  if (pages_->currentIndex() == category) {
    PageChanged(category);
    return;
  }
  pages_->setCurrentIndex(category);
}

// The category must be a valid one: -1 becomes a huge index after the cast, and at() throws.
QTableView* TReportForm::List(int category) const { return views_.at(static_cast<std::size_t>(category)).List; }
QLabel* TReportForm::ItemCountLabel(int category) const {
  return views_.at(static_cast<std::size_t>(category)).ItemCount;
}
QLabel* TReportForm::SizeTotalLabel(int category) const {
  return views_.at(static_cast<std::size_t>(category)).SizeTotal;
}

void TReportForm::SetListFont(const QFont& font) {
  font_ = font;
  for (PageViews& views : views_) {
    views.List->setFont(font_);
    // Row heights are fixed and do not follow a font by themselves, so each change of font sets
    // them again.
    ApplyRowHeight(views.List);
  }
}

void TReportForm::ApplyRowHeight(QTableView* list) const {
  const QFontMetrics metrics(font_);
  // The style's own minimum could be larger than the height wanted and would override it.
  list->verticalHeader()->setMinimumSectionSize(1);
  // Four pixels of air around the text: a font 13 pixels high gives rows of 17.
  list->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
}

// Runs on each change of tab, and directly from the constructor and SelectPage where no signal
// comes.
void TReportForm::PageChanged(int category) {
  const bool deletes = DeletesOn(category);
  deleteItem_->setEnabled(deletes);
  popDelete_->setEnabled(deletes);
  deleteButton_->setEnabled(deletes);
  RepaintNumbers();
  // The visibility test keeps the notice away during construction. LoadReport switches the option
  // on for its own duration, so showing a loaded page does not raise it either.
  if (category == reporting::kUnMatched && !context_.Options.ListUnMatchedFiles && isVisible()) {
    QMessageBox::information(this, QStringLiteral("Halvoren"),
                             QStringLiteral("You must enable the \"List UnMatched Target Files\" option in the "
                                            "\"Misc File Options\" screen prior to running the Synchronization "
                                            "in order to view any UnMatched files."));
  }
}

void TReportForm::ShowPopup(int category, const QPoint& at) {
  // The popup's commands act on the current page, so a request from another page's list must not
  // open it.
  if (category != CurrentPage()) return;
  popup_->popup(at);
}

// If a hundred rows arrive before the event loop runs again, the first starts the timer and the
// other ninety-nine find it active: one repaint follows.
void TReportForm::ScheduleNumbers() {
  if (!numbersTimer_.isActive()) numbersTimer_.start();
}

void TReportForm::RepaintNumbers() {
  // A direct call does the work a pending timer was started for, so that timer is cancelled.
  numbersTimer_.stop();
  for (int category = 0; category < reporting::kReportCategoryCount; ++category) {
    const reporting::ReportPage& page = context_.Reports.Page(category);
    PageViews& views = views_[static_cast<std::size_t>(category)];
    views.ItemCount->setText(Text(page.ItemCount));
    views.SizeTotal->setText(Text(page.SizeTotal));
    // A red page lists an archive's members: its numbers are red too.
    QPalette palette = views.Page->palette();
    // The palette is taken afresh from the page each time, so labels turn back to the normal
    // colour once the marker is gone.
    if (page.ArchiveMarker) palette.setColor(QPalette::WindowText, Qt::red);
    views.ItemCount->setPalette(palette);
    views.SizeTotal->setPalette(palette);
  }
}

void TReportForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  RepaintNumbers();
  emit visibilityChanged(true);
}

void TReportForm::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  // A minimised window is still shown as far as the toggle goes.
  if (!isMinimized()) emit visibilityChanged(false);
}

void TReportForm::closeEvent(QCloseEvent* event) {
  // The close box hides the window; its lists stay.
  event->accept();
  // Hiding leads to hideEvent, which tells listeners that the window is gone.
  hide();
}

// Events are pumped during a run, so a click can arrive in the middle of one. The list commands
// ask this first, to keep from changing or reading pages the run is working on.
bool TReportForm::Busy() const { return context_.State.OperationActive; }

// Copies the view's selection into the page's flags, where the reporting and engine functions look
// for it. With nothing selected the flags stay cleared. Callers follow up with ShowSelection,
// which clears them again.
void TReportForm::TakeSelection(int category) {
  reporting::ReportPage& page = context_.Reports.Page(category);
  page.UnselectAll();
  QItemSelectionModel* selection = views_[static_cast<std::size_t>(category)].List->selectionModel();
  if (selection == nullptr || !selection->hasSelection()) return;
  page.Selected.assign(page.Size(), false);
  // Going by ranges keeps a large selection cheap: selecting a whole page is normally one range,
  // not one index per cell.
  for (const QItemSelectionRange& range : selection->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      // A row the page does not have is skipped, so a view that disagrees with its page cannot
      // write outside the flags.
      if (row >= 0 && static_cast<std::size_t>(row) < page.Size()) page.Selected[static_cast<std::size_t>(row)] = true;
    }
  }
}

// The reverse of TakeSelection: turns the page's flags into ranges of neighbouring rows and
// selects them in one step. Without a model nothing happens, and the page's flags stay as they
// are.
void TReportForm::ShowSelection(int category) {
  reporting::ReportPage& page = context_.Reports.Page(category);
  QTableView* list = views_[static_cast<std::size_t>(category)].List;
  QItemSelectionModel* selectionModel = list->selectionModel();
  QAbstractItemModel* model = list->model();
  if (selectionModel == nullptr || model == nullptr) return;
  QItemSelection selection;
  const int rows = model->rowCount();
  const int lastColumn = std::max(0, model->columnCount() - 1);
  int first = -1;
  // The loop goes one step past the last row to close a range that reaches the end. With five rows
  // and 1, 2 and 4 selected, row 3 closes the range 1 to 2 and step 5 closes the range 4 to 4.
  for (int row = 0; row <= rows; ++row) {
    const bool on = row < rows && page.IsSelected(static_cast<std::size_t>(row));
    if (on && first < 0) first = row;
    if (!on && first >= 0) {
      selection.select(model->index(first, 0), model->index(row - 1, lastColumn));
      first = -1;
    }
  }
  // Replaces whatever the view had selected; an empty selection therefore clears it.
  selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
  // The view holds the selection from here on; the page's copy would only cost time while a
  // run adds lines.
  page.UnselectAll();
}

void TReportForm::SelectAllLines() {
  if (Busy()) return;
  views_[static_cast<std::size_t>(CurrentPage())].List->selectAll();
}

void TReportForm::UnselectAllLines() {
  if (Busy()) return;
  views_[static_cast<std::size_t>(CurrentPage())].List->clearSelection();
}

void TReportForm::ClearList() {
  if (Busy()) return;
  // Empties the page whatever is selected, and asks no question here.
  context_.Reports.ClearPage(CurrentPage());
  RepaintNumbers();
}

void TReportForm::CopyLines() {
  if (Busy()) return;
  const int category = CurrentPage();
  // The selection makes a round trip: into the page for the text to be built from it, then back to
  // the view by ShowSelection.
  TakeSelection(category);
  const std::string text = reporting::CopyReportLines(context_.Reports.Page(category));
  QApplication::clipboard()->setText(Text(text));
  ShowSelection(category);
}

void TReportForm::DeleteLines() {
  if (Busy()) return;
  const int category = CurrentPage();
  // The controls are disabled on the other pages, but the rule is enforced here too, whatever way
  // the command was called.
  if (!DeletesOn(category)) return;
  TakeSelection(category);
  // The view's selection is untouched at this point, so there is nothing to restore when no line
  // is chosen.
  if (context_.Reports.Page(category).SelectedCount() == 0) return;
  engine::DeleteSelectedReportLines(context_, category, true);
  // What stayed (a No to the question, a folder that could not go) keeps the view's selection
  // only where the page still has it.
  ShowSelection(category);
  RepaintNumbers();
}

// Loads a report file into the lists and then shows the page it went to. Cancelling the dialog, or
// picking nothing, changes no list.
void TReportForm::LoadReport() {
  if (Busy()) return;
  // The UnMatched page can be shown while the dialog is open and until the load ends.
  engine::ScopedValue<bool> listed(context_.Options.ListUnMatchedFiles, true);
  const int current = CurrentPage();
  QFileDialog dialog(this, QStringLiteral("Load Report"), Text(context_.ProgramFolder), kFilter);
  dialog.setObjectName(QStringLiteral("LoadDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("HVR"));
  dialog.selectFile(Text(reporting::ProposedReportFileName(current)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string path = Bytes(dialog.selectedFiles().front());
  // Starts as the page current before the dialog and is passed to the loader by address, so the
  // loader can name another page.
  int shown = current;
  const std::string error = reporting::LoadReportFile(
      context_.Reports, context_.Fs, path, current,
      [this](const std::string& question) {
        // No is the default button, and closing the box also counts as No, because only an
        // explicit Yes returns true.
        return QMessageBox::warning(this, QStringLiteral("Halvoren"), Text(question),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
      },
      &shown);
  // An empty text means success. On an error the window stays on the page it was showing.
  if (!error.empty()) {
    QMessageBox::critical(this, QStringLiteral("Halvoren"), Text(error));
    return;
  }
  // The colour of the loaded page follows its marker.
  if (TReportPageModel* model = models_[static_cast<std::size_t>(shown)].data()) model->Refresh();
  SelectPage(shown);
  RepaintNumbers();
}

// Saves the whole page, whatever is selected in the view.
void TReportForm::SaveReport() {
  if (Busy()) return;
  const int category = CurrentPage();
  QFileDialog dialog(this, QStringLiteral("Save Report"), Text(context_.ProgramFolder), kFilter);
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("HVR"));
  // The folder and the proposed name are joined as they stand, with no separator added between
  // them.
  dialog.selectFile(Text(context_.ProgramFolder + reporting::ProposedReportFileName(category)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string path = Bytes(dialog.selectedFiles().front());
  if (!reporting::SaveReportFile(context_.Fs, path, context_.Reports.Page(category), category,
                                 platform::TimeStampNow())) {
    QMessageBox::critical(this, QStringLiteral("Halvoren"), QStringLiteral("Unable to write to %1").arg(Text(path)));
  }
}

// Lays the lines out as a text document in the given font and hands its ownership to the caller.
// It touches no printer, so the layout can be examined without one.
std::unique_ptr<QTextDocument> TReportForm::PrintDocument(const std::vector<std::string>& lines, const QFont& font) {
  auto document = std::make_unique<QTextDocument>();
  document->setDefaultFont(font);
  QTextOption option;
  // Lines break between words where possible and inside a word otherwise, so a long path without
  // blanks is not cut off at the margin.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Tab stops lie eight digits apart: with digits 7 pixels wide, every 56 pixels.
  option.setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char('0')) * 8);
  document->setDefaultTextOption(option);
  QString text;
  for (const std::string& line : lines) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += Text(line);
  }
  // As plain text, a file name containing "<" or "&" prints as it is and is not read as markup.
  document->setPlainText(text);
  return document;
}

// Prints the current page once the dialog is accepted. The printer object belongs to the form, so
// settings made in the dialog are there the next time.
void TReportForm::PrintCurrentList() {
  if (Busy()) return;
  QPrintDialog dialog(&printer_, this);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  if (dialog.exec() != QDialog::Accepted) return;
  const int category = CurrentPage();
  const reporting::ReportPage& page = context_.Reports.Page(category);
  // The page keeps its total as text, so it is parsed before being formatted as a byte size; an
  // empty text counts as 0.
  const std::vector<std::string> lines =
      reporting::PrintReportLines(page, category, platform::TimeStampNow(),
                                  engine::FormatByteSize(std::strtoll(page.SizeTotal.c_str(), nullptr, 10)));
  // The printed lines stay in the clipboard, as a Copy of them would leave them.
  std::string copied;
  for (const std::string& line : lines) {
    // The clipboard text separates lines with carriage return and line feed, while the printed
    // document uses a line feed alone.
    if (!copied.empty()) copied += "\r\n";
    copied += line;
  }
  QApplication::clipboard()->setText(Text(copied));
  const std::unique_ptr<QTextDocument> document = PrintDocument(lines, font_);
  document->print(&printer_);
  // The state is looked at after printing, since print returns no result. The message names the
  // output file if there is one, otherwise the printer.
  if (printer_.printerState() == QPrinter::Error) {
    QMessageBox::critical(this, QStringLiteral("Halvoren"),
                          QStringLiteral("The list could not be printed on %1.")
                              .arg(printer_.outputFileName().isEmpty() ? printer_.printerName()
                                                                       : printer_.outputFileName()));
  }
  // Reached after a failed print as well, so the selection is dropped either way.
  views_[static_cast<std::size_t>(category)].List->clearSelection();
}

void TReportForm::ChooseFont() {
  if (Busy()) return;
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font_, this, QStringLiteral("Font"), QFontDialog::DontUseNativeDialog);
  // Cancelling the dialog leaves `ok` false and the lists in their present font.
  if (ok) SetListFont(chosen);
}

}  // namespace halvoren::ui
