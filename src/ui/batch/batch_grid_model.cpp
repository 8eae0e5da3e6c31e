/*
 * Shows a settings::BatchGrid in a table view and turns mouse, key and focus events into
 * callbacks. The model reads cells straight from the grid but keeps its own row count, so the
 * owner must call Refresh after changing the data and then ShowSelectedRow to restore the
 * selection. Rows count from 1 in the data and in the callbacks, and from 0 in Qt's indexes; the
 * conversion happens here. Selections made by the program are marked so that they are not reported
 * as the user's choice.
 */
#include "ui/batch/batch_grid_model.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>

#include "settings/settings_state.h"

namespace halvoren::ui {

// Works out equal folder columns from the grid's width. For a grid of 603 pixels and a row number
// column of 36, half is 603 x 100 / 201 = 300 and each folder column gets 300 - 36 - 2 - 2 = 260.
// A grid without a width yet would give a negative result, so the floor of 1 applies.
BatchColumnWidths BatchGridWidths(int gridWidth, int rowNumberWidth) {
  BatchColumnWidths widths;
  widths.RowNumber = rowNumberWidth;
  widths.Marker = 2;
  const int half = static_cast<int>(std::lround(static_cast<double>(gridWidth) * 100.0 / 201.0));
  widths.Source = std::max(1, half - widths.RowNumber - widths.Marker - 2);
  widths.Target = widths.Source;
  return widths;
}

TBatchGridModel::TBatchGridModel(settings::BatchGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), shownRows_(grid.DataRows()) {}

// Returns the remembered count and not the grid's own, so the view sees a new number of rows only
// through the reset in Refresh.
int TBatchGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int TBatchGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : settings::kBatchColumnCount;
}

QVariant TBatchGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const int row = index.row() + 1;
  // The grid may have lost rows since the last Refresh, so an index the view still holds can point
  // past its end; such a cell reads as empty.
  if (!grid_.ValidRow(row)) return {};
  return QString::fromStdString(grid_.Cell(row, index.column()));
}

QVariant TBatchGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section == settings::kColSource) return QStringLiteral("Source Folder");
  if (section == settings::kColTarget) return QStringLiteral("Target Folder");
  // The base class would number these sections; an empty string leaves their headings blank.
  return QString();
}

Qt::ItemFlags TBatchGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // The row number and the direction marker are the grid's own, never typed.
  if (editable_ && index.column() != settings::kColRowNumber && index.column() != settings::kColDirection) {
    flags |= Qt::ItemIsEditable;
  }
  return flags;
}

bool TBatchGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !editable_) return false;
  const int row = index.row() + 1;
  if (!grid_.ValidRow(row)) return false;
  const std::string text = value.toString().toStdString();
  // Confirming a cell without changing it counts as success but does not call CellEdited, so the
  // row is not marked as changed.
  if (grid_.Cell(row, index.column()) == text) return true;
  grid_.SetCell(row, index.column(), text);
  emit dataChanged(index, index);
  if (CellEdited) CellEdited();
  return true;
}

void TBatchGridModel::Refresh() {
  // A different row count needs a full reset, which also drops the view's selection. With an equal
  // count, even if every row was replaced, the cells are only announced as changed and the
  // selection stays. An empty grid has no valid index to announce, so nothing is sent.
  if (grid_.DataRows() != shownRows_) {
    beginResetModel();
    shownRows_ = grid_.DataRows();
    endResetModel();
    return;
  }
  if (shownRows_ > 0) emit dataChanged(index(0, 0), index(shownRows_ - 1, columnCount() - 1));
}

TBatchGridView::TBatchGridView(QWidget* parent, const char* name) : QTableView(parent) {
  setObjectName(QString::fromLatin1(name));
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kBatchRowHeight);
  horizontalHeader()->setHighlightSections(false);
  // Lowers the smallest section the header allows, so that the two-pixel marker column fits.
  horizontalHeader()->setMinimumSectionSize(1);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
}

void TBatchGridView::ShowSelectedRow(int row) {
  if (model() == nullptr) return;
  // currentChanged runs inside setCurrentIndex and checks this flag. Without it a repaint would be
  // reported through RowChosen as if the user had picked the row.
  programSelecting_ = true;
  if (row >= 1 && row <= model()->rowCount()) {
    // Keeps the current column, so a repaint does not move the user to another cell of the same
    // row.
    const int column = currentIndex().isValid() ? currentIndex().column() : settings::kColSource;
    setCurrentIndex(model()->index(row - 1, column));
  } else {
    clearSelection();
    setCurrentIndex({});
  }
  programSelecting_ = false;
}

int TBatchGridView::CurrentDataRow() const { return currentIndex().isValid() ? currentIndex().row() + 1 : 0; }

void TBatchGridView::keyPressEvent(QKeyEvent* event) {
  // While a cell editor is open, Delete is not offered to the callback. A callback that returns
  // false also leaves the key to the table view.
  if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState && DeletePressed &&
      DeletePressed()) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TBatchGridView::keyReleaseEvent(QKeyEvent* event) {
  QTableView::keyReleaseEvent(event);
  // A held key sends repeated releases; only the final one is reported.
  if (!event->isAutoRepeat() && KeyReleased) KeyReleased(event->key());
}

void TBatchGridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  pressedRow_ = event->button() == Qt::LeftButton && at.isValid() ? at.row() + 1 : 0;
  QTableView::mousePressEvent(event);
}

// Compares the row under the pointer with the row of the press. Pressing on row 2 and releasing on
// row 5 calls RowDragged(2, 5); releasing on row 2 calls RowChosen(2). Without a RowDragged
// callback, or with edit triggers on, the drag counts as choosing row 5. A left release outside
// the rows reports nothing.
void TBatchGridView::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  if (event->button() == Qt::RightButton) {
    if (RightReleased) RightReleased();
    return;
  }
  const QModelIndex at = indexAt(event->position().toPoint());
  const int from = pressedRow_;
  // Cleared before the callbacks run, so a finished press cannot be taken for the start of a later
  // drag.
  pressedRow_ = 0;
  if (event->button() != Qt::LeftButton || !at.isValid()) return;
  if (RowDragged && from > 0 && from != at.row() + 1 && editTriggers() == QAbstractItemView::NoEditTriggers) {
    RowDragged(from, at.row() + 1);
    return;
  }
  // A click counts also on the row already selected.
  if (RowChosen) RowChosen(at.row() + 1);
}

void TBatchGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  if (at.isValid() && event->button() == Qt::LeftButton && DoubleClicked) {
    DoubleClicked(at.row() + 1, at.column());
    event->accept();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void TBatchGridView::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  // A cell editor taking the focus is still the grid.
  if (Left && event->reason() != Qt::PopupFocusReason && !isAncestorOf(QApplication::focusWidget())) Left();
}

void TBatchGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The mouse is answered when its button comes up; the keys move the row at once.
  if (programSelecting_ || !current.isValid() || QApplication::mouseButtons() != Qt::NoButton) return;
  // Moving sideways within a row changes the cell but not the row, so it is not a new choice.
  if (previous.isValid() && previous.row() == current.row()) return;
  if (RowChosen) RowChosen(current.row() + 1);
}

void LayOutBatchGrids(QTableView& build, QTableView& active) {
  // Column 0 of the building grid is an input here and must have its width beforehand. It is
  // written back unchanged, so repeated calls give the same layout.
  const BatchColumnWidths widths = BatchGridWidths(build.width(), build.columnWidth(settings::kColRowNumber));
  for (QTableView* grid : {&build, &active}) {
    grid->setColumnWidth(settings::kColRowNumber, widths.RowNumber);
    grid->setColumnWidth(settings::kColSource, widths.Source);
    grid->setColumnWidth(settings::kColDirection, widths.Marker);
    grid->setColumnWidth(settings::kColTarget, widths.Target);
    for (int column = settings::kColAttributes; column < settings::kBatchColumnCount; ++column) {
      grid->setColumnHidden(column, true);
    }
  }
}

}  // namespace halvoren::ui
