// The expanded report window ("Halvoren - Expanded Reporting Screen"): one page per report
// category, each a table view over its page's model, with the page's item count and size total,
// and the commands on the page shown: load, save, print, copy, delete, select, clear, font.
//
// Controls by objectName: "ReportPages" (the tab widget), per page "<Caption>List",
// "<Caption>ItemCount", "<Caption>SizeTotal" (caption without blanks: "AddedList"); the buttons
// "LoadButton", "SaveButton", "PrintButton", "CopyButton", "DeleteButton", "ClearButton",
// "CloseButton"; the menu items "LoadReport1", "SaveReport1", "PrintCurrentList1", "Close1",
// "Copy1", "Delete1", "SelectAll1", "UnSelectAll1", "ClearList1", "Font1", the hidden "FocusOnHV1"
// (Ctrl+S) and the popup "ReportPopup" with "PopCopy", "PopDelete", "PopSelectAll",
// "PopUnSelectAll", "PopClearList".
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reporting/report_entry.h"

class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextDocument;

namespace halvoren::engine {
class SyncContext;
}

namespace halvoren::ui {

class TReportPageModel;

class TReportForm final : public QMainWindow {
  Q_OBJECT
 public:
  TReportForm(engine::SyncContext& context, QWidget* parent = nullptr);
  ~TReportForm() override;

  // The models of the six pages, in category order (null: no views).
  void SetModels(const std::array<TReportPageModel*, reporting::kReportCategoryCount>& models);

  // The page shown (reporting::kAdded ...); selecting one runs the page change.
  [[nodiscard]] int CurrentPage() const;
  void SelectPage(int category);
  // Every line of the page shown selected in its list.
  void SelectAllLines();

  // The font all six lists share.
  [[nodiscard]] const QFont& ListFont() const { return font_; }
  void SetListFont(const QFont& font);

  [[nodiscard]] QTableView* List(int category) const;
  [[nodiscard]] QLabel* ItemCountLabel(int category) const;
  [[nodiscard]] QLabel* SizeTotalLabel(int category) const;

  // The printer of "&Print Current List": the print dialog edits it.
  [[nodiscard]] QPrinter& Printer() { return printer_; }

  // The printed lines laid out as a document in `font`: one line per line, wrapped at the
  // page's width, tabs every eight characters.
  [[nodiscard]] static std::unique_ptr<QTextDocument> PrintDocument(const std::vector<std::string>& lines,
                                                                    const QFont& font);

  // The item counts and size totals shown again from the pages (at once, not waiting for the
  // coalesced repaint).
  void RepaintNumbers();

 signals:
  // The window was shown or hidden (its own close box, Close, the main window's toggle).
  void visibilityChanged(bool shown);
  // "Focus on HV": the main window is to take the input focus.
  void focusMainWindow();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct PageViews {
    QWidget* Page = nullptr;
    QTableView* List = nullptr;
    QLabel* ItemCount = nullptr;
    QLabel* SizeTotal = nullptr;
  };

  void BuildPages();
  void BuildMenus();
  void BuildButtons(QWidget* parent, QBoxLayout* layout);
  void PageChanged(int category);
  void ShowPopup(int category, const QPoint& at);
  void ScheduleNumbers();
  void ApplyRowHeight(QTableView* list) const;

  // Commands; all but Close and Focus do nothing while an operation is active.
  void LoadReport();
  void SaveReport();
  void PrintCurrentList();
  void CopyLines();
  void DeleteLines();
  void UnselectAllLines();
  void ClearList();
  void ChooseFont();
  [[nodiscard]] bool Busy() const;

  // The view's selection handed to the page's data before a command, and back after it.
  void TakeSelection(int category);
  void ShowSelection(int category);

  engine::SyncContext& context_;
  QTabWidget* pages_ = nullptr;
  std::array<PageViews, reporting::kReportCategoryCount> views_{};
  // Guarded: the host may replace a page's model (and delete the old one) at any time.
  std::array<QPointer<TReportPageModel>, reporting::kReportCategoryCount> models_{};
  QMenu* popup_ = nullptr;
  QAction* deleteItem_ = nullptr;
  QAction* popDelete_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QFont font_;
  QPrinter printer_;
  // The counts and totals follow the rows at the next event pump, however many rows came.
  QTimer numbersTimer_;
};

}  // namespace halvoren::ui
