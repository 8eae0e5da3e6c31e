/*
 * Presents an engine file list to a Qt view, one name per row, either live or as a copied set of
 * names. The order_ vector links the two sides: it maps a row to an index in the list, or in the
 * copied names, so sorting never moves a record. A list about to change is hidden by BeginFill and
 * shown again by Reload. A listing that arrives in pieces goes through BeginGrowing, repeated
 * calls of Grow, and EndGrowing, which puts the rows into their final order.
 */
#include "ui/panels/file_list_model.h"

#include <QBrush>
#include <QMimeData>
#include <algorithm>
#include <numeric>

namespace halvoren::ui {

namespace {
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

TFileListModel::TFileListModel(const engine::FileList& list, bool dragSource, QObject* parent)
    : QAbstractListModel(parent), list_(list), dragSource_(dragSource) {}

// A flat list has no children, so a valid parent gets 0; during a fill the view sees no rows at
// all.
int TFileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || filling_ ? 0 : static_cast<int>(order_.size());
}

// Returns null during a fill, for a copy and for a row out of range. The index is checked as well,
// because the list may have shrunk since order_ was built: with order_ {2, 0, 1} and two records
// left, row 0 gives null. The pointer holds only until the list changes.
const engine::TFileData* TFileListModel::Record(int row) const {
  if (filling_ || copy_ || row < 0 || static_cast<std::size_t>(row) >= order_.size()) return nullptr;
  const std::size_t at = order_[static_cast<std::size_t>(row)];
  return at < list_.Items.size() ? &list_.Items[at] : nullptr;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
  if (copy_) {
    const auto row = static_cast<std::size_t>(index.row());
    if (role != Qt::DisplayRole || filling_ || row >= order_.size()) return {};
    // Copied names have no record behind them and answer the display role only, so they take no
    // red colour.
    return copied_[order_[row]];
  }
  const engine::TFileData* record = Record(index.row());
  if (record == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole: return Text(record->FileName);
    case Qt::ForegroundRole:
      if (red_) return QBrush(QColor(0xd0, 0x10, 0x10));
      return {};
    default: return {};
  }
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractListModel::flags(index);
  if (index.isValid() && dragSource_) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

QStringList TFileListModel::mimeTypes() const { return {QString::fromLatin1(kSourceFilesMime)}; }

// The names are joined by line feeds, which the drop splits on. Rows without a record add nothing,
// so a drag from a copy carries no names. The caller takes ownership of the object.
QMimeData* TFileListModel::mimeData(const QModelIndexList& indexes) const {
  QStringList names;
  for (const QModelIndex& index : indexes) {
    if (const engine::TFileData* record = Record(index.row())) names << Text(record->FileName);
  }
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kSourceFilesMime), names.join(QLatin1Char('\n')).toUtf8());
  return mime;
}

// Must come before records are taken out of the list, so that the view stops reading them; a
// repeated call changes nothing.
void TFileListModel::BeginFill() {
  if (filling_) return;
  beginResetModel();
  filling_ = true;
  growing_ = false;
  order_.clear();
  sortKeys_.clear();
  endResetModel();
}

void TFileListModel::BeginGrowing() {
  beginResetModel();
  filling_ = false;
  copy_ = false;
  growing_ = true;
  copied_.clear();
  order_.clear();
  sortKeys_.clear();
  endResetModel();
}

// Appends the records that arrived since the last call, in list order even when sorting is on; the
// sorted keys are only collected on the side.
void TFileListModel::Grow() {
  if (filling_ || copy_ || order_.size() >= list_.Items.size()) return;
  const auto first = static_cast<int>(order_.size());
  // Qt expects the last row inclusively: with 3 rows shown and 5 records, rows 3 to 4 are
  // inserted.
  beginInsertRows({}, first, static_cast<int>(list_.Items.size()) - 1);
  while (order_.size() < list_.Items.size()) order_.push_back(order_.size());
  endInsertRows();
  // Keys are extended only if they cover all earlier rows. After a Reload midway they are gone,
  // and the closing Reload folds every name itself.
  if (sorted_ && sortKeys_.size() == static_cast<std::size_t>(first)) {
    // The new names sorted among themselves, then merged into those before them: stable both,
    // so the order is the one a sort of the whole list gives, and no tick sorts it all.
    for (std::size_t at = sortKeys_.size(); at < list_.Items.size(); ++at) {
      sortKeys_.emplace_back(Text(list_.Items[at].FileName).toCaseFolded(), at);
    }
    const auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Taken after the keys were appended, since growth of the vector would invalidate it.
    const auto middle = sortKeys_.begin() + first;
    std::stable_sort(middle, sortKeys_.end(), byName);
    std::inplace_merge(sortKeys_.begin(), middle, sortKeys_.end(), byName);
  }
}

void TFileListModel::EndGrowing() {
  // The change notices at a listing's end may end it more than once.
  if (!growing_) return;
  growing_ = false;
  // Sorted rows still stand in order of arrival and need the reset; an unsorted listing that is
  // complete avoids it, and the view keeps its selection.
  if (sorted_ || filling_ || copy_ || order_.size() != list_.Items.size()) {
    Reload();
  } else {
    Grow();
  }
}

// Copies the names, so the rows do not depend on the given list afterwards; they keep its order
// even when sorting is on.
void TFileListModel::ShowCopyOf(const engine::FileList& list) {
  beginResetModel();
  filling_ = false;
  copy_ = true;
  growing_ = false;
  copied_.clear();
  sortKeys_.clear();
  copied_.reserve(list.Items.size());
  for (const auto& item : list.Items) copied_.push_back(Text(item.FileName));
  order_.resize(copied_.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  endResetModel();
}

void TFileListModel::Reload() {
  beginResetModel();
  filling_ = false;
  copy_ = false;
  copied_.clear();
  order_.resize(list_.Items.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  if (sorted_) {
    // Names in the order of their letters, letter case aside, whatever the locale; a listing
    // that grew has folded them as they came.
    if (sortKeys_.size() != list_.Items.size()) {
      // Each name beside its index: the sort reads them in place, not scattered over the heap.
      sortKeys_.clear();
      sortKeys_.reserve(list_.Items.size());
      for (std::size_t at = 0; at < list_.Items.size(); ++at) {
        sortKeys_.emplace_back(Text(list_.Items[at].FileName).toCaseFolded(), at);
      }
      std::stable_sort(sortKeys_.begin(), sortKeys_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // For "b", "A", "c" the sorted keys carry the indexes 1, 0, 2, which become the row order.
    for (std::size_t at = 0; at < sortKeys_.size(); ++at) order_[at] = sortKeys_[at].second;
  }
  // Dropped after use, because the size check above could not tell that names had changed while
  // their number stayed the same.
  sortKeys_.clear();
  endResetModel();
}

void TFileListModel::SetSorted(bool sorted) {
  if (sorted_ == sorted) return;
  sorted_ = sorted;
  // During a fill or a copy only the flag is kept, and the next Reload applies it.
  if (!filling_ && !copy_) Reload();
}

void TFileListModel::SetRed(bool red) {
  if (red_ == red) return;
  red_ = red;
  if (!order_.empty()) emit dataChanged(index(0), index(static_cast<int>(order_.size()) - 1), {Qt::ForegroundRole});
}

}  // namespace halvoren::ui
