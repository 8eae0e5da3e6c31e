// A panel's file list as the view shows it: a model over the panel's listed records, never one
// widget item per file, so a folder of a hundred thousand files costs one vector of indices.
#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <utility>
#include <vector>

#include "engine/file_data.h"

namespace halvoren::ui {

// What a drag from the source side carries: the names of the selected files, or a folder.
inline constexpr const char* kSourceFilesMime = "application/x-halvoren-source-files";
inline constexpr const char* kSourceFolderMime = "application/x-halvoren-source-folder";

class TFileListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  TFileListModel(const engine::FileList& list, bool dragSource, QObject* parent);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
  [[nodiscard]] QStringList mimeTypes() const override;
  [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;
  [[nodiscard]] Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

  // The list is about to be refilled: no row is read until Reload, as the records are replaced
  // while the listing lets events be handled.
  void BeginFill();
  // The list is refilled while it shows: rows are added by Grow as records come, in list order.
  void BeginGrowing();
  // Shows the records added to the list since the last call as new rows at the end.
  void Grow();
  // The list is whole: sorted by name while sorting is on, else the rows stay as they grew
  // (the user's selection and scroll position with them).
  void EndGrowing();
  // Shows the list as it is now (sorted by name while sorting is on).
  void Reload();
  // Shows the names of a list the model does not hold on to (the folder a run is walking):
  // they are copied, no record is handed out, and Reload goes back to the panel's own list.
  void ShowCopyOf(const engine::FileList& list);
  [[nodiscard]] bool ShowsCopy() const { return copy_; }
  void SetSorted(bool sorted);
  // Drawn red while the list shows an archive's members.
  void SetRed(bool red);
  [[nodiscard]] bool Red() const { return red_; }
  // The record of a row; null past the end.
  [[nodiscard]] const engine::TFileData* Record(int row) const;

 private:
  const engine::FileList& list_;
  bool dragSource_;
  bool sorted_ = false;
  bool red_ = false;
  bool filling_ = false;
  // Rows are added by Grow until EndGrowing.
  bool growing_ = false;
  std::vector<std::size_t> order_;
  bool copy_ = false;
  std::vector<QString> copied_;
  // While sorting is on, the folded names of the rows grown so far with their indices, kept in
  // order as they grow, so that the end of a listing need not sort.
  std::vector<std::pair<QString, std::size_t>> sortKeys_;
};

}  // namespace halvoren::ui
