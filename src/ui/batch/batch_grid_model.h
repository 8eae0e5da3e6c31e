// The two batch grids as the window shows them: one table model over a settings::BatchGrid (33
// columns, the heading as the view's header, data row n as model row n - 1) and the view that
// shows it, with the column widths and row height the grids are laid out with.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>

namespace halvoren::settings {
struct BatchGrid;
}

namespace halvoren::ui {

// The widths of columns 0 to 3 for a building grid `gridWidth` pixels wide whose column 0 is
// `rowNumberWidth` wide: column 2 two pixels, columns 1 and 3 each round(width x 100 / 201) less
// columns 0 and 2 and 2 pixels (never below 1).
struct BatchColumnWidths {
  int RowNumber = 0;
  int Source = 0;
  int Marker = 0;
  int Target = 0;
};
[[nodiscard]] BatchColumnWidths BatchGridWidths(int gridWidth, int rowNumberWidth);

inline constexpr int kBatchRowHeight = 17;

class TBatchGridModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  TBatchGridModel(settings::BatchGrid& grid, QObject* parent);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Cells can be typed into (the building grid's editing mode); a typed cell calls CellEdited.
  void SetEditable(bool editable) { editable_ = editable; }
  std::function<void()> CellEdited;

  // The grid changed under the model: rows added or removed reset it, else its cells repaint.
  void Refresh();

 private:
  settings::BatchGrid& grid_;
  int shownRows_ = 0;
  bool editable_ = false;
};

// A batch grid's view: rows 17 pixels high, no row header, whole rows selected, and column 0
// holding the row number.
class TBatchGridView final : public QTableView {
  Q_OBJECT
 public:
  TBatchGridView(QWidget* parent, const char* name);

  // Makes the grid's selected row the view's current row (0: none), without a click.
  void ShowSelectedRow(int row);
  // The data row (from 1) the view's current index is on, 0 when none.
  [[nodiscard]] int CurrentDataRow() const;

  // Told when the user picks a row with the mouse or the keys.
  std::function<void(int row)> RowChosen;
  // A key released in the grid, the Delete key pressed, a right button released, a double click.
  std::function<void(int key)> KeyReleased;
  std::function<bool()> DeletePressed;
  std::function<void()> RightReleased;
  std::function<void(int row, int column)> DoubleClicked;
  // A row dragged with the mouse from one row to another; unset, a drag only selects.
  std::function<void(int from, int to)> RowDragged;
  // The focus left the grid.
  std::function<void()> Left;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  bool programSelecting_ = false;
  int pressedRow_ = 0;
};

// The start-up layout of both grids: the building grid's columns by BatchGridWidths over its
// width, columns 4 and on hidden in both (the active grid shows what the building grid shows,
// its column 3 as wide as column 1).
void LayOutBatchGrids(QTableView& build, QTableView& active);

}  // namespace halvoren::ui
