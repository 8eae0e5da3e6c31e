// One page of the expanded report as a table: the page's typed entries, read where they are, one
// column per field of its lines. The page tells of its rows as they change (the page holds the
// change already), and the model hands that on to its views as rows inserted, removed or reset.
#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <optional>

#include "engine/host.h"

namespace halvoren::reporting {
class ReportLists;
class ReportPage;
}  // namespace halvoren::reporting

namespace halvoren::ui {

class TReportPageModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `category` is the page of `lists` shown (reporting::kAdded ...); `lists` outlives the model.
  TReportPageModel(const reporting::ReportLists& lists, int category, QObject* parent = nullptr);

  [[nodiscard]] int Category() const { return category_; }

  // The page's rows changed as the notice says.
  void RowsChanged(const engine::ChangeNotice& notice);
  // The page may look different as a whole (its archive marker): shown again; rows the views
  // know stay where they are as long as the page still has as many.
  void Refresh();

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role = Qt::DisplayRole) const override;

 private:
  [[nodiscard]] const reporting::ReportPage& Page() const;
  // The page's row behind row `row` of the views: while a change is handed on, the views still
  // count the rows as they were. None for a row that went.
  [[nodiscard]] std::optional<std::size_t> PageRow(int row) const;
  void Reset();

  const reporting::ReportLists& lists_;
  int category_;
  // The rows the views know of.
  int shown_ = 0;
  // The archive marker the views last heard of.
  bool marker_ = false;
  // The change being handed on, between its begin and its end.
  struct InFlight {
    bool Active = false;
    engine::RowChange Rows = engine::RowChange::Reset;
    std::size_t First = 0;
    std::size_t Count = 0;
  } inFlight_;
};

}  // namespace halvoren::ui
