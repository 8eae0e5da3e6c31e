// What the engine needs of the active batch list. The settings layer implements it over its
// batch grid; a context without one (SyncContext::Batch is null) has no batch run.
#pragma once

#include <string>

namespace halvoren::engine {

class BatchSource {
 public:
  virtual ~BatchSource() = default;

  // The last row number of the active list (rows count from 1); 0 without a list.
  [[nodiscard]] virtual int RowCount() const = 0;
  // True when the row's source and target cells are both filled.
  [[nodiscard]] virtual bool IsBatchItem(int row) const = 0;
  // The row's source and target cells.
  [[nodiscard]] virtual std::string RowSource(int row) const = 0;
  [[nodiscard]] virtual std::string RowTarget(int row) const = 0;
  // The selected row of the active list.
  [[nodiscard]] virtual int SelectedRow() const = 0;
  // Selects the row (selection only; its settings are not loaded).
  virtual void SelectRow(int row) = 0;
  // Makes the row current: loads its settings and points the panels at its folders. -1 the row
  // is not usable, 0 done, 1 a folder cannot be reached.
  virtual int InitiateBatchItem(int row) = 0;
  // True during a batch run with rows after the selected one.
  [[nodiscard]] virtual bool RowsAfterSelected() const = 0;
  // An option changed while the selected row was shown: the row is marked as changed.
  virtual void MarkSelectedRowChanged() = 0;
  // An option change asks for the batch-run state (caption, enabled controls) to be evaluated again.
  virtual void UpdateBatchRunState() = 0;
};

}  // namespace halvoren::engine
