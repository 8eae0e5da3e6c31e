/*
 * Connects the buttons, grids and recent-file list of the two batch areas to the settings routines
 * that change the batch data. A signal or grid callback runs one of those routines on the shared
 * SettingsState, and most handlers then call Done, which asks the form to repaint. Repaint goes
 * the other way and copies the data into the models and widgets, so the widgets are not the source
 * of truth. The grid models hold references into the same settings, which must therefore outlive
 * this object. Commands that replace loaded rows run inside WithMonitorPaused.
 */
#include "ui/batch/batch_commands.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "automation/automation_context.h"
#include "automation/monitor.h"
#include "engine/context.h"
#include "settings/batch_file.h"
#include "settings/batch_grid.h"
#include "settings/batch_run.h"
#include "settings/settings_state.h"
#include "ui/batch/batch_grid_model.h"
#include "ui/main_sync_form.h"
#include "ui/pages.h"

namespace halvoren::ui {

namespace {

const QString kBatchFilter = QStringLiteral("Halvoren Batch Files (*.SNC *.snc)");
// A pause that lets the monitor threads see the switch go off before the rows change.
constexpr int kMonitorPauseMs = 2000;

// Text reads UTF-8 and Std writes it, so a valid UTF-8 path comes back unchanged after a trip
// through a widget.
QString Text(const std::string& text) { return QString::fromStdString(text); }
std::string Std(const QString& text) { return text.toStdString(); }

}  // namespace

TBatchCommands::TBatchCommands(TMainSyncForm& form, platform::FileSystem& fs, std::string defaultConfigFile)
    : QObject(&form), form_(form), fs_(fs), defaultConfigFile_(std::move(defaultConfigFile)) {
  settings::BatchState& batch = form_.Settings().Batch;
  const TWindowPanes& panes = form_.Panes();
  // The models are children of this object, which deletes them. They refer to the settings' own
  // grids, so a routine that changes those rows needs a Refresh before the views show it.
  buildModel_ = new TBatchGridModel(batch.Build, this);
  activeModel_ = new TBatchGridModel(batch.Active, this);
  panes.BatchLists->BuildBatchGrid->setModel(buildModel_);
  panes.RunBatch->BatchSyncGrid->setModel(activeModel_);
  // The layout follows the building grid's width, once it has one and whenever it changes.
  panes.BatchLists->BuildBatchGrid->installEventFilter(this);
  panes.RunBatch->BatchSyncGrid->installEventFilter(this);
  // Four zeros in the grid's font plus 8 pixels give room for row numbers up to 9999. This has to
  // follow setModel, because without a model the header has no section to resize, and precede
  // LayOutBatchGrids, which reads the width of this column back and derives the others from it.
  panes.BatchLists->BuildBatchGrid->setColumnWidth(settings::kColRowNumber,
                                                   panes.BatchLists->BuildBatchGrid->fontMetrics().horizontalAdvance(
                                                       QStringLiteral("0000")) + 8);
  LayOutBatchGrids(*panes.BatchLists->BuildBatchGrid, *panes.RunBatch->BatchSyncGrid);
  WireBuildPage();
  WireRunPane();
}

void TBatchCommands::Done() { form_.Repaint(engine::Changed::Everything); }

// With no automation context, or with the monitor already off, the load runs at once and the
// monitor stays off afterwards. Otherwise the order is switch off, wait, load, switch on, so that
// the monitor starts again on the new rows. The callers ask for a path before they come here, so a
// cancelled dialog never costs the two-second wait.
void TBatchCommands::WithMonitorPaused(const std::function<void()>& load) {
  automation::AutomationContext* automation = form_.Automation();
  if (automation == nullptr || !automation->MonitorSourceDriveCheck) {
    load();
    return;
  }
  automation::SetMonitor(*automation, false);
  automation->Sleep(kMonitorPauseMs);
  load();
  automation::SetMonitor(*automation, true);
}

// The path comes back as UTF-8, and callers must test it for empty before they load anything.
std::string TBatchCommands::AskOpenPath(const QString& title) const {
  QFileDialog dialog(&form_, title, Text(form_.Context().ProgramFolder), kBatchFilter);
  dialog.setObjectName(QStringLiteral("OpenBatchDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("SNC"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return Std(dialog.selectedFiles().constFirst());
}

std::string TBatchCommands::AskSavePath(const std::string& proposed) const {
  QFileDialog dialog(&form_, QStringLiteral("Save Batch File"), Text(form_.Context().ProgramFolder), kBatchFilter);
  dialog.setObjectName(QStringLiteral("SaveBatchDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile lets the user type a name that does not exist yet, and the default suffix completes
  // it: "Nightly" comes back as "Nightly.SNC".
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("SNC"));
  dialog.selectFile(Text(proposed));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return Std(dialog.selectedFiles().constFirst());
}

void TBatchCommands::WireBuildPage() {
  TBatchListsPage& page = *form_.Panes().BatchLists;
  engine::SyncContext& context = form_.Context();
  settings::SettingsState& settings = form_.Settings();
  connect(page.NewBatchFile, &QPushButton::clicked, this, [this, &context, &settings] {
    // Editing mode ends before the rows are replaced, so the new list starts with whole-row
    // selection and closed cells.
    SetEditingMode(false);
    settings::NewBatchFile(context, settings);
    Done();
  });
  connect(page.AddBatchItem, &QPushButton::clicked, this, [this, &context, &settings] {
    settings::AddBatchRow(context, settings);
    Done();
  });
  connect(page.UpdateBatchItem, &QPushButton::clicked, this, [this, &context, &settings] {
    settings::UpdateBatchRow(context, settings);
    Done();
  });
  connect(page.DeleteBatchItem, &QPushButton::clicked, this, [this, &settings] {
    settings::DeleteBatchRow(settings);
    Done();
  });
  connect(page.OpenBatchFile, &QPushButton::clicked, this, [this, &context, &settings] {
    const std::string path = AskOpenPath(QStringLiteral("Open Batch File"));
    if (path.empty()) return;
    WithMonitorPaused([&] { (void)settings::OpenBatchFileCommand(context, settings, settings::BatchSender::BuildOpen, path); });
    Done();
  });
  connect(page.SaveBatchFile, &QPushButton::clicked, this, [this, &context, &settings] {
    // Preparing the save may change the data as well as propose a name, so the window is repainted
    // before the modal dialog covers it. A cancelled dialog skips only the save, and the last
    // repaint still runs.
    const std::string proposed = settings::PrepareBatchSave(context, settings);
    Done();
    const std::string path = AskSavePath(proposed);
    if (!path.empty()) (void)settings::SaveBatchFile(context, settings, path);
    Done();
  });
  // textEdited fires for the user's typing but not for setText, so Repaint can fill these fields
  // without the text being written back to the settings.
  connect(page.DescriptionEdit, &QLineEdit::textEdited, this,
          [&settings](const QString& text) { settings.Batch.DescriptionEdit = Std(text); });
  connect(page.OpenBatchFileEdit, &QLineEdit::textEdited, this,
          [&settings](const QString& text) { settings.Batch.OpenBatchFileEdit = Std(text); });

  TBatchGridView& grid = *page.BuildBatchGrid;
  buildModel_->CellEdited = [&settings] { settings::MarkBatchRowChanged(settings.Batch); };
  grid.RowChosen = [this](int row) { BuildRowChosen(row); };
  // Both numbers are data rows counted from 1. The view reports a drag only while its edit
  // triggers are off, so rows cannot be moved in editing mode.
  grid.RowDragged = [this, &settings](int from, int to) {
    settings::MoveBatchRow(settings, from, to);
    Done();
  };
  // The result tells the view whether the key was used. False in editing mode hands Delete on to
  // the table view's own handling, while true keeps it from going further.
  grid.DeletePressed = [this, &context, &settings] {
    if (settings.Batch.BuildEditingMode) return false;
    (void)settings::BuildGridDeleteKey(context, settings);
    Done();
    return true;
  };
  // The row's options are written back after every key, so what the keys changed is kept.
  grid.KeyReleased = [this, &context, &settings](int key) {
    // The release of Delete follows a press that has already been handled. Without this test the
    // current options would be written into whichever row is selected after the deletion.
    if (key == Qt::Key_Delete || settings.Batch.BuildEditingMode) return;
    // These keys change no option by themselves, so releasing one must not rewrite the row.
    if (key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Tab) return;
    settings::UpdateBatchRow(context, settings);
    Done();
  };
  grid.RightReleased = [this] { SetEditingMode(true); };
  grid.Left = [this] {
    // The test keeps an ordinary loss of focus from replacing the status message with "Ready".
    if (form_.Settings().Batch.BuildEditingMode) SetEditingMode(false);
  };
  grid.DoubleClicked = [this](int row, int column) { BuildDoubleClick(row, column); };
}

// Keeps four things in step: the flag in the settings, the model's editable state, the view's
// selection behaviour and its edit triggers. Typing needs both the model's flag and a trigger, and
// the view also reads the triggers to decide whether a drag may move a row, so changing one alone
// would leave the modes mixed.
void TBatchCommands::SetEditingMode(bool editing) {
  settings::BatchState& batch = form_.Settings().Batch;
  TBatchGridView& grid = *form_.Panes().BatchLists->BuildBatchGrid;
  batch.BuildEditingMode = editing;
  buildModel_->SetEditable(editing);
  grid.setSelectionBehavior(editing ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  grid.setEditTriggers(editing ? QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                                     QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                               : QAbstractItemView::NoEditTriggers);
  form_.StatusMsg(editing ? "Editing batch cells" : "Ready");
}

// Compares the chosen row with the selected one. With row 3 selected, choosing row 5 selects it
// and ends editing mode; clicking row 3 again outside editing mode runs BuildGridRowClicked;
// clicking row 3 in editing mode only repaints, so the user can move between its cells.
void TBatchCommands::BuildRowChosen(int row) {
  engine::SyncContext& context = form_.Context();
  settings::SettingsState& settings = form_.Settings();
  const bool editing = settings.Batch.BuildEditingMode;
  const int before = settings.Batch.Build.Selected;
  if (row != before) {
    settings::SelectBuildRow(context, settings, row);
    // A cell of another row leaves the editing mode.
    if (editing) SetEditingMode(false);
  } else if (!editing) {
    settings::BuildGridRowClicked(context, settings);
  }
  Done();
}

void TBatchCommands::BuildDoubleClick(int row, int column) {
  settings::SettingsState& settings = form_.Settings();
  // Double clicks act only in editing mode and on an existing data row, and the row number column
  // never reacts.
  if (!settings.Batch.BuildEditingMode || !settings.Batch.Build.ValidRow(row) || column == settings::kColRowNumber) {
    return;
  }
  if (column == settings::kColDirection) {
    settings::ToggleDirectionMarker(settings, row);
    Done();
    return;
  }
  // The row number and direction columns are dealt with above and LayOutBatchGrids hides those
  // after the target, so a clicked cell here belongs to the source or the target. The dialog
  // starts in the folder that cell holds now.
  const bool source = column == settings::kColSource;
  QFileDialog dialog(&form_, source ? QStringLiteral("Source Folder Change") : QStringLiteral("Target Folder Change"),
                     Text(settings.Batch.Build.Cell(row, source ? settings::kColSource : settings::kColTarget)));
  dialog.setObjectName(QStringLiteral("FolderChangeDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The dialog gives a folder without a closing separator unless it is a root: "/data/photos"
  // becomes "/data/photos/", while "/" stays as it is.
  std::string folder = Std(dialog.selectedFiles().constFirst());
  // Folders are held with their closing separator, as the panels hold them.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  settings::SetBatchFolderCell(settings, row, column, folder);
  Done();
}

void TBatchCommands::WireRunPane() {
  TRunBatchPane& pane = *form_.Panes().RunBatch;
  engine::SyncContext& context = form_.Context();
  settings::SettingsState& settings = form_.Settings();
  connect(pane.OpenBatchForSync, &QPushButton::clicked, this, [this] { OpenForSync(false); });
  // activated fires only for a choice by the user, also when the same entry is picked again, so
  // Repaint setting the index does not open a file. The index is checked against the settings'
  // list, and the text is taken from there and not from the widget.
  connect(pane.BatchFileLoadList, &QComboBox::activated, this, [this, &settings](int index) {
    if (index < 0 || index >= static_cast<int>(settings.BatchFileLoadList.size())) return;
    settings.BatchFileLoadIndex = index;
    settings.BatchFileLoadText = settings.BatchFileLoadList[static_cast<std::size_t>(index)];
    OpenForSync(true);
  });
  // The filter is what lets the Delete key remove a recent entry; see eventFilter.
  pane.BatchFileLoadList->installEventFilter(this);
  connect(pane.ClearCurrentBatch, &QPushButton::clicked, this, [this, &context, &settings] {
    settings::ClearCurrentBatch(context, settings, fs_, defaultConfigFile_);
    Done();
  });
  connect(pane.EditBatch, &QPushButton::clicked, this, [this, &context, &settings] {
    // The rows are copied for editing while the monitor is paused, and the tab changes after that,
    // so the final repaint shows the page with its new rows.
    WithMonitorPaused([&] { settings::EditBatch(context, settings); });
    form_.SetTabs1AndMenus(2);
    Done();
  });
  pane.BatchSyncGrid->RowChosen = [this, &context, &settings](int row) {
    settings::SelectActiveRow(context, settings, row, true);
    Done();
  };
}

// Serves both the "Open" button and the recent list. The sender keeps naming the control that was
// used, even when an empty recent entry leads to the file dialog.
void TBatchCommands::OpenForSync(bool fromList) {
  engine::SyncContext& context = form_.Context();
  settings::SettingsState& settings = form_.Settings();
  const settings::BatchSender sender =
      fromList ? settings::BatchSender::BatchFileLoadList : settings::BatchSender::PaneOpen;
  std::string path = fromList ? settings.BatchFileLoadText : std::string();
  // The empty entry of the recent list asks for the file as "Open" does.
  if (path.empty()) path = AskOpenPath(QStringLiteral("Open Batch File"));
  if (path.empty()) {
    // A cancelled dialog still repaints, because the recent list's handler has already changed the
    // stored index and text.
    Done();
    return;
  }
  WithMonitorPaused([&] { (void)settings::OpenBatchFileCommand(context, settings, sender, path); });
  Done();
}

// Watches the two grids and the recent list. The layout work leaves its events unconsumed, so the
// widgets still handle them; only a Delete press that removes a recent entry returns true and
// stops there.
bool TBatchCommands::eventFilter(QObject* watched, QEvent* event) {
  const TWindowPanes& panes = form_.Panes();
  if (watched == panes.BatchLists->BuildBatchGrid && event->type() == QEvent::Resize) {
    // The start-up rule over the width the grid has: the window lays its pages out after the
    // grids are made, and a later width (another scale, a smaller screen) gets the same rule.
    LayOutBatchGrids(*panes.BatchLists->BuildBatchGrid, *panes.RunBatch->BatchSyncGrid);
  }
  if (watched == panes.RunBatch->BatchSyncGrid && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
    // The active grid takes the building grid's widths, but a page the window has not shown yet
    // is not laid out: the building page is given the size it will have first.
    QWidget* page = panes.BatchLists;
    // The page needs a parent to take its size from and a layout to apply it. A hidden widget gets
    // its resize event only when it is shown, so the branch above would not run in time and the
    // columns are set here directly. A visible page is already covered by its own resize.
    if (!page->isVisible() && page->parentWidget() != nullptr && page->layout() != nullptr) {
      page->resize(page->parentWidget()->size());
      page->layout()->setGeometry(page->rect());
      LayOutBatchGrids(*panes.BatchLists->BuildBatchGrid, *panes.RunBatch->BatchSyncGrid);
    }
  }
  // With no entry selected the index is negative and the key goes on to the combo box as usual.
  if (watched == panes.RunBatch->BatchFileLoadList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && form_.Settings().BatchFileLoadIndex >= 0) {
    settings::DeleteRecentBatchEntry(form_.Context(), form_.Settings());
    Done();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// The models are refreshed first, because ShowSelectedRow checks the selected row against the
// model's row count and a reset drops the view's current index.
void TBatchCommands::Repaint() {
  settings::SettingsState& settings = form_.Settings();
  const settings::BatchState& batch = settings.Batch;
  const TWindowPanes& panes = form_.Panes();
  buildModel_->Refresh();
  activeModel_->Refresh();
  panes.BatchLists->BuildBatchGrid->ShowSelectedRow(batch.Build.Selected);
  panes.RunBatch->BatchSyncGrid->ShowSelectedRow(batch.Active.Selected);
  // Setting equal text would still move the cursor to the end, which would disturb a user typing
  // in the field while the window repaints.
  const auto show = [](QLineEdit* edit, const std::string& text) {
    if (edit->text() != Text(text)) edit->setText(Text(text));
  };
  show(panes.BatchLists->DescriptionEdit, batch.DescriptionEdit);
  show(panes.BatchLists->OpenBatchFileEdit, batch.OpenBatchFileEdit);

  QComboBox* recent = panes.RunBatch->BatchFileLoadList;
  // Clearing and refilling the box would emit index changes for each step. The blocker holds the
  // signals back until the function returns.
  const QSignalBlocker quiet(recent);
  QStringList items;
  for (const std::string& entry : settings.BatchFileLoadList) items << Text(entry);
  QStringList shown;
  for (int i = 0; i < recent->count(); ++i) shown << recent->itemText(i);
  if (shown != items) {
    recent->clear();
    recent->addItems(items);
  }
  // clear drops the current entry, so the index is set after any refill. A negative index leaves
  // the box without a selection, and the tooltip then falls back to the general text.
  recent->setCurrentIndex(settings.BatchFileLoadIndex);
  recent->setToolTip(settings.BatchFileLoadIndex >= 0 ? recent->currentText()
                                                      : QStringLiteral("Latest batch file name listing"));
}

}  // namespace halvoren::ui
