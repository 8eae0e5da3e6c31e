// The expanded report: six lists of one-line entries with their counts, totals and archive
// markers, and the report files (.HVR) they are saved to and loaded from. The window that shows
// them only reads and edits this data.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "reporting/report_entry.h"

namespace halvoren::reporting {

// Page captions in category order.
[[nodiscard]] const char* ReportCaption(int category);

// The values of the program that decide whether an entry is collected.
struct ReportGate {
  bool OperationActive = false;
  bool UseReportForm = true;
  bool ListUnMatchedFiles = false;
  bool UseCompression = false;
  // The pages anybody will read (bit 1 << category): a run without a window keeps only those it
  // writes out, reports or deletes from.
  std::uint32_t KeptPages = ~std::uint32_t{0};

  // Whether an entry of `category` is collected now: messages always, the rest only during an
  // operation with the report form on, the UnMatched page only while it is listed, and only
  // on a page that is kept.
  [[nodiscard]] bool Accepts(int category) const {
    if (category == kMessages) return true;
    if (!(OperationActive && UseReportForm)) return false;
    if (category >= 0 && category < 32 && (KeptPages & (std::uint32_t{1} << category)) == 0) return false;
    return category != kUnMatched || ListUnMatchedFiles;
  }
};

// How the rows of a page changed: rows inserted at [First, First + Count) of the page as it is
// now, rows removed from [First, First + Count) of the page as it was, or anything (the page is
// to be shown again as a whole).
struct PageChange {
  enum class Kind : unsigned char { Inserted, Removed, Reset };
  int Page = -1;
  Kind What = Kind::Reset;
  std::size_t First = 0;
  std::size_t Count = 0;
};

// Whoever shows a page hears of each change of its rows as it is made, when the page already
// holds it; nothing is gathered up for later, so a view of the page is never behind it.
class PageObserver {
 public:
  virtual ~PageObserver() = default;
  virtual void PageChanged(const PageChange& change) = 0;
};

// One page. Lines are kept in an indexed sequence, so that insertion at the top or the middle
// and removal of a matching line stay cheap on pages of 100,000 lines.
class ReportPage {
 public:
  ReportPage();
  ~ReportPage();
  ReportPage(ReportPage&&) noexcept;
  ReportPage& operator=(ReportPage&&) noexcept;

  [[nodiscard]] std::size_t Size() const;
  // Throws std::out_of_range for an index at or past Size().
  [[nodiscard]] const ReportEntry& Entry(std::size_t index) const;
  // The line's text (EntryLineText). Throws std::out_of_range for an index at or past Size().
  [[nodiscard]] std::string Line(std::size_t index) const;
  [[nodiscard]] std::vector<std::string> Lines() const;
  void Insert(std::size_t index, ReportEntry entry);  // index == Size() appends
  void Append(ReportEntry entry);
  // A line of text of no known page (ParseReportLine with category -1).
  void Insert(std::size_t index, const std::string& line, LineKind kind = LineKind::Unknown);
  void Append(const std::string& line, LineKind kind = LineKind::Unknown);
  // Throws std::out_of_range for an index at or past Size().
  [[nodiscard]] LineKind Kind(std::size_t index) const;
  void RemoveAt(std::size_t index);  // an index at or past Size() removes nothing
  // Rows [first, first + count) go at once, told as one change; rows past Size() are not there.
  void RemoveRange(std::size_t first, std::size_t count);
  // Index of the first line equal to `line` without regard to case, or -1.
  [[nodiscard]] std::int64_t FindNoCase(const std::string& line) const;
  // Index of the first line equal to `line` as written; failing that, FindNoCase.
  [[nodiscard]] std::int64_t FindExactFirst(const std::string& line) const;
  // Index of the first line of the same text (case ignored) whose entry names the same item as
  // `entry` (name and folder as written); failing that, FindExactFirst of its text.
  [[nodiscard]] std::int64_t FindSameItem(const ReportEntry& entry) const;
  void Clear();
  void ReplaceEntries(std::vector<ReportEntry> entries);
  void ReplaceAll(const std::vector<std::string>& lines);

  // Selection helpers; they follow the rule of `Selected` below.
  [[nodiscard]] bool IsSelected(std::size_t index) const;
  [[nodiscard]] std::size_t SelectedCount() const;
  void SelectAll();
  void UnselectAll();

  std::string ItemCount = "0";
  std::string SizeTotal = "0";
  bool ArchiveMarker = false;
  // Selection of the window, kept as data so that Copy and Delete work on it. Lines past its end
  // are not selected. An empty vector selects nothing and stays empty while lines come and go
  // (shifting a vector<bool> costs a pass over it per insertion, too slow for a run's 100,000
  // entries); a non-empty one is kept in step by Insert, Append and RemoveAt. Clear, ReplaceAll
  // and UnselectAll empty it.
  std::vector<bool> Selected;

  // Tells `observer` (null: nobody) of every change of the rows from now on, as page `page`.
  void Observe(PageObserver* observer, int page) {
    observer_ = observer;
    page_ = page;
  }

 private:
  struct Impl;
  Impl& Edit();
  void Tell(PageChange::Kind what, std::size_t first, std::size_t count) const;
  std::unique_ptr<Impl> impl_;
  PageObserver* observer_ = nullptr;
  int page_ = -1;
};

class ReportLists {
 public:
  ReportLists();

  // Enters the entry on the page of `category` when the gate accepts it. An UnMatched entry
  // without a kind takes it from its reason; an UnMatched entry of a compressed run shows in
  // lower case (its name and folder are kept as given). The page tells its observer of the row.
  void AddReportEntry(ReportEntry entry, int category, const ReportGate& gate);
  // The same from column texts already formatted (sizes and dates as they are shown); names,
  // folders and reasons are escaped in the line (EscapeControls).
  void AddReportEntry(const std::string& name, const std::string& folder, const std::string& sizeText,
                      const std::string& dateText, const std::string& reason, int category,
                      const ReportGate& gate, LineKind kind = LineKind::Unknown);
  // Empties all six lists and sets all twelve numbers to "0"; keeps the archive markers and the
  // unmatched insertion counter.
  void ClearReport();
  // Empties one page and sets its numbers to "0".
  void ClearPage(int category);
  // Every page tells `observer` (null: nobody) of the changes of its rows from now on.
  void SetObserver(PageObserver* observer);

  [[nodiscard]] ReportPage& Page(int category) { return pages_.at(static_cast<std::size_t>(category)); }
  [[nodiscard]] const ReportPage& Page(int category) const {
    return pages_.at(static_cast<std::size_t>(category));
  }
  [[nodiscard]] bool HasMessages() const { return Page(kMessages).Size() > 0; }

  // Set to 0 whenever the target file list is rebuilt from its folder.
  int UnmatchedInsertionCounter = 0;

  // The line an entry is stored as.
  [[nodiscard]] static std::string FormatEntryLine(const std::string& name, const std::string& folder,
                                                   const std::string& sizeText, const std::string& dateText,
                                                   const std::string& reason, int category, bool lowerCase);

 private:
  std::array<ReportPage, kReportCategoryCount> pages_;
};

// Fields of a line between TABs (1-based), trimmed of blanks and control characters.
[[nodiscard]] std::string ReportField(const std::string& line, int field);

// The report-file header and lines of a page, ready to write (lines end with CR LF).
[[nodiscard]] std::string ReportFileText(const ReportPage& page, int category, const std::string& timeStamp);

// The outcome of reading a report file.
struct LoadedReport {
  bool Ok = false;
  int Category = -1;  // -1 when the header names no page
  bool ArchiveMarker = false;
  std::string ItemCount = "0";
  std::string SizeTotal = "0";
  std::vector<ReportEntry> Lines;
};
// Lines may end with CR LF or LF. An empty first line, or a header field that is missing, leaves
// the defaults above; a file that cannot be opened or read gives Ok = false.
[[nodiscard]] LoadedReport ReadReportFile(platform::FileSystem& fs, const std::string& path);
// Writes the page to `path`; false on any failure (the page is not changed).
[[nodiscard]] bool SaveReportFile(platform::FileSystem& fs, const std::string& path, const ReportPage& page,
                                  int category, const std::string& timeStamp);
// Load into the page the header names (or `currentCategory` when it names none). When that page
// already has lines, `confirmReplace` is asked with "Are you sure you want to replace the " +
// caption + " report listing?"; a No leaves everything as it was (an empty function counts as
// Yes). Returns the error text to show ("File Load Error: " + path + "!") or empty; on an error
// nothing changes. `shownCategory` receives the page to show (the current one on an error).
[[nodiscard]] std::string LoadReportFile(ReportLists& lists, platform::FileSystem& fs, const std::string& path,
                                         int currentCategory,
                                         const std::function<bool(const std::string&)>& confirmReplace,
                                         int* shownCategory = nullptr);
// The proposed file name: the caption without blanks + ".HVR".
[[nodiscard]] std::string ProposedReportFileName(int category);

// Copy: the selected lines (all when none is selected) joined by CR LF; afterwards every line is
// deselected when all were selected.
[[nodiscard]] std::string CopyReportLines(ReportPage& page);
// Print: the three head lines, then every line of the page, as the printed text.
[[nodiscard]] std::vector<std::string> PrintReportLines(const ReportPage& page, int category,
                                                        const std::string& timeStamp,
                                                        const std::string& sizeTotalText);

}  // namespace halvoren::reporting
