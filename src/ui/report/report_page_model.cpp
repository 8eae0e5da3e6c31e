/*
 * Presents one report category's page to Qt views as a flat, read-only table, reading cell text
 * from the page on demand rather than keeping a copy. The page changes first and the model hears
 * of it afterwards, so the model keeps its own count of the rows the views know. RowsChanged turns
 * a notice into Qt's begin/end calls, or into a full reset when the numbers disagree. While such a
 * change is open, data goes through PageRow, which maps the views' old row numbers onto the
 * already changed page.
 */
#include "ui/report/report_page_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "reporting/report_lists.h"

namespace halvoren::ui {

namespace {

// Column titles in the order of a line's fields.
const std::vector<const char*>& ColumnsOf(int category) {
  static const std::vector<const char*> kFiles = {"Name", "Size", "Date", "Folder"};
  static const std::vector<const char*> kExcluded = {"Name", "Reason", "Size", "Date", "Folder"};
  static const std::vector<const char*> kMessages = {"Message"};
  if (category == reporting::kExcluded) return kExcluded;
  if (category == reporting::kMessages) return kMessages;
  return kFiles;
}

// Must stay in step with ColumnsOf. The -1 for messages matches no column, so nothing there is
// right-aligned.
int SizeColumnOf(int category) {
  if (category == reporting::kMessages) return -1;
  return category == reporting::kExcluded ? 2 : 1;
}

// Qt counts rows in int; a page past that shows its first INT_MAX rows.
int RowsOf(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

QString Text(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

TReportPageModel::TReportPageModel(const reporting::ReportLists& lists, int category, QObject* parent)
    : QAbstractTableModel(parent), lists_(lists), category_(category) {
  setObjectName(QStringLiteral("ReportPageModel%1").arg(category));
  shown_ = RowsOf(Page().Size());
  marker_ = Page().ArchiveMarker;
}

const reporting::ReportPage& TReportPageModel::Page() const { return lists_.Page(category_); }

void TReportPageModel::RowsChanged(const engine::ChangeNotice& notice) {
  const std::size_t size = Page().Size();
  const auto shown = static_cast<std::size_t>(shown_);
  const std::size_t first = notice.First;
  const std::size_t count = notice.Count;
  // A notice that does not lead from the rows the views know to the page as it is (a model made
  // after the change, a change told otherwise) shows the page anew.
  bool fits = false;
  // The row count the views hold plus the notice must give exactly the page's size: 5 shown and 3
  // inserted need a page of 8. The INT_MAX bound keeps the casts below valid.
  if (notice.Rows == engine::RowChange::Inserted) {
    fits = count > 0 && first <= shown && shown + count == size && size <= INT_MAX;
  } else if (notice.Rows == engine::RowChange::Removed) {
    fits = count > 0 && first + count <= shown && shown - count == size;
  }
  if (!fits) {
    Reset();
    return;
  }
  const int from = static_cast<int>(first);
  // Qt takes an inclusive last row: first 2 and count 3 give 2 to 4. A zero count never gets here,
  // as it does not fit.
  const int to = static_cast<int>(first + count - 1);
  // Set before the begin call, because views may read cells during it while still using the old
  // numbering.
  inFlight_ = InFlight{true, notice.Rows, first, count};
  if (notice.Rows == engine::RowChange::Inserted) {
    beginInsertRows(QModelIndex(), from, to);
  } else {
    beginRemoveRows(QModelIndex(), from, to);
  }
  // The new count and numbering must be in place before the end call, when views query the model
  // again.
  shown_ = RowsOf(size);
  inFlight_.Active = false;
  if (notice.Rows == engine::RowChange::Inserted) {
    endInsertRows();
  } else {
    endRemoveRows();
  }
}

void TReportPageModel::Refresh() {
  if (static_cast<std::size_t>(shown_) != Page().Size()) {
    Reset();
    return;
  }
  const bool marker = Page().ArchiveMarker;
  if (marker == marker_) return;
  marker_ = marker;
  // The text is unchanged, so a repaint of the colour is enough. An empty page has no valid corner
  // indexes to report.
  if (shown_ > 0) emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void TReportPageModel::Reset() {
  beginResetModel();
  shown_ = RowsOf(Page().Size());
  marker_ = Page().ArchiveMarker;
  inFlight_.Active = false;
  endResetModel();
}

std::optional<std::size_t> TReportPageModel::PageRow(int row) const {
  if (row < 0 || row >= shown_) return std::nullopt;
  auto at = static_cast<std::size_t>(row);
  // With rows 2 to 4 inserted, old row 2 is now at 5. With rows 2 to 4 removed, old row 5 is now
  // at 2 and old rows 2 to 4 have no line left, so their cells come back empty.
  if (inFlight_.Active && at >= inFlight_.First) {
    if (inFlight_.Rows == engine::RowChange::Inserted) {
      at += inFlight_.Count;
    } else if (at < inFlight_.First + inFlight_.Count) {
      return std::nullopt;
    } else {
      at -= inFlight_.Count;
    }
  }
  // The page may already be shorter than the views' count before its notice arrives.
  if (at >= Page().Size()) return std::nullopt;
  return at;
}

int TReportPageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int TReportPageModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ColumnsOf(category_).size());
}

QVariant TReportPageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.parent().isValid() || index.column() < 0 || index.column() >= columnCount()) {
    return {};
  }
  const std::optional<std::size_t> row = PageRow(index.row());
  if (!row) return {};
  switch (role) {
    case Qt::DisplayRole: {
      const std::string line = Page().Line(*row);
      if (category_ == reporting::kMessages) return Text(line);
      // Fields are asked for from 1, columns count from 0. A message is shown whole, without being
      // split.
      return Text(reporting::ReportField(line, index.column() + 1));
    }
    case Qt::TextAlignmentRole:
      if (index.column() == SizeColumnOf(category_)) return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case Qt::ForegroundRole:
      // A red page lists the members of a compressed folder's archive. The marker is read as it
      // is now: it may change after the rows (a report file loaded), and views paint later.
      if (Page().ArchiveMarker) return QBrush(QColor(Qt::red));
      return {};
    default:
      return {};
  }
}

QVariant TReportPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  const std::vector<const char*>& columns = ColumnsOf(category_);
  if (section < 0 || section >= static_cast<int>(columns.size())) return {};
  return QString::fromLatin1(columns[static_cast<std::size_t>(section)]);
}

}  // namespace halvoren::ui
