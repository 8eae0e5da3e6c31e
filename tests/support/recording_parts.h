// Batch sources, archive sides and stop listeners for tests: they hold plain rows and count
// what the engine asked of them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/archive_side.h"
#include "engine/batch_source.h"
#include "engine/file_copy.h"
#include "engine/stop_listener.h"

namespace halvoren::testing {

// Rows of (source, target); making a row current only selects it and records it.
class RecordingBatch : public engine::BatchSource {
 public:
  RecordingBatch() = default;
  explicit RecordingBatch(std::vector<std::pair<std::string, std::string>> rows) : Rows(std::move(rows)) {}

  [[nodiscard]] int RowCount() const override { return static_cast<int>(Rows.size()); }
  // A row counts only when it exists and both its source and its target are filled in.
  [[nodiscard]] bool IsBatchItem(int row) const override {
    return Valid(row) && !At(row).first.empty() && !At(row).second.empty();
  }
  [[nodiscard]] std::string RowSource(int row) const override { return Valid(row) ? At(row).first : std::string(); }
  [[nodiscard]] std::string RowTarget(int row) const override { return Valid(row) ? At(row).second : std::string(); }
  [[nodiscard]] int SelectedRow() const override { return Selected; }
  // Takes any number unchecked; a row outside the list is still recorded, and RowSource and
  // RowTarget then give empty text for it.
  void SelectRow(int row) override {
    Selected = row;
    SelectedRows.push_back(row);
  }
  // Selects the row too, but records it in Initiated and not in SelectedRows, so a test can tell
  // the two calls apart. It returns 0 for every row.
  int InitiateBatchItem(int row) override {
    Selected = row;
    Initiated.push_back(row);
    return 0;
  }
  // Set by the test; it is not worked out from Rows and Selected.
  [[nodiscard]] bool RowsAfterSelected() const override { return RowsAfter; }
  void MarkSelectedRowChanged() override { ++Marks; }
  void UpdateBatchRunState() override { ++StateUpdates; }

  std::vector<std::pair<std::string, std::string>> Rows;
  int Selected = 1;
  bool RowsAfter = false;
  std::vector<int> SelectedRows;
  std::vector<int> Initiated;
  int Marks = 0;
  int StateUpdates = 0;

 private:
  // Rows are numbered from 1: with 3 rows, 1 to 3 are valid and row 1 is Rows[0].
  [[nodiscard]] bool Valid(int row) const { return row >= 1 && row <= RowCount(); }
  // Does no range check of its own, so callers must ask Valid first.
  [[nodiscard]] const std::pair<std::string, std::string>& At(int row) const {
    return Rows[static_cast<std::size_t>(row - 1)];
  }
};

// Counts both steps of a confirmed stop, appending its name to a shared journal.
class RecordingStopListener : public engine::StopListener {
 public:
  // The journal is not owned and must outlive the listener. Listeners given the same journal show
  // their order across objects: one named "a" adds "a confirmed", then "a shown" when each step is
  // called. A null journal leaves only the counts.
  explicit RecordingStopListener(std::string name = "", std::vector<std::string>* journal = nullptr)
      : name_(std::move(name)), journal_(journal) {}
  void StopConfirmed() override {
    ++Confirmed;
    if (journal_ != nullptr) journal_->push_back(name_ + " confirmed");
  }
  void StopShown() override {
    ++Shown;
    if (journal_ != nullptr) journal_->push_back(name_ + " shown");
  }
  int Confirmed = 0;
  int Shown = 0;

 private:
  std::string name_;
  std::vector<std::string>* journal_;
};

// An archive side that holds nothing and counts its aborts.
class CountingArchive : public engine::ArchiveSide {
 public:
  void ClearFileList() override {}
  void ListArchiveSide(engine::Side) override {}
  void ViewsOff() override {}
  void PrepareFolder(engine::Side) override {}
  // Reports success without looking at its arguments, as do the other transfer calls here.
  int AddFile(const std::string&, const std::string&) override { return engine::kTransferDone; }
  int ExtractFile(const std::string&, const std::string&) override { return engine::kTransferDone; }
  int ProcessFolder(engine::Side) override { return engine::kTransferDone; }
  // No value at all, which differs from an empty list of files.
  std::optional<std::vector<std::string>> StoredFiles() override { return std::nullopt; }
  // Joins without adding a separator, so "x/" gives "x/A.ZIP".
  std::string FolderArchive(const std::string& folder) override { return folder + "A.ZIP"; }
  int DeleteMembers(const std::string&, const std::vector<std::string>&) override { return engine::kTransferDone; }
  void Abort() override { ++Aborts; }
  int Aborts = 0;
};

}  // namespace halvoren::testing
