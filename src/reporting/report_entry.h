// One entry of a report page as typed values. The text of a line (the report page, Copy, Print,
// the .HVR file) is made from these fields by the column formatters below, so the window's table
// models read the fields and show the same texts. A line loaded from a report file is parsed
// once; where its text does not come back exactly from its fields, the text is kept (TextKept)
// and written back as it was loaded.
#pragma once

#include <cstdint>
#include <string>

namespace halvoren::reporting {

enum ReportCategory : int {
  kAdded = 0,
  kUpdated = 1,
  kExcluded = 2,
  kUnMatched = 3,
  kMessages = 4,
  kDeletions = 5,
};
inline constexpr int kReportCategoryCount = 6;

// What a line stands for, as the code that entered it knew it; lines loaded from a report file
// carry no kind.
enum class LineKind : unsigned char { Unknown, File, Folder, Other };

// The date column of an entry.
enum class DateForm : unsigned char {
  None,        // no date (messages)
  Packed,      // DosTime, shown as the locale's date and time
  DateOnly,    // DosTime, shown as the locale's short date
  FolderMark,  // a folder on the UnMatched page: "Folder-------------"
  Dashes,      // a deleted folder: "---"
  Text,        // DateText as loaded or entered
};

inline constexpr const char* kFolderMarkDateText = "Folder-------------";
inline constexpr const char* kDashesDateText = "---";

struct ReportEntry {
  // The page the entry's line is laid out for; -1 for lines of no known page (laid out like
  // the file pages).
  int Category = -1;
  LineKind Kind = LineKind::Unknown;
  DateForm Date = DateForm::None;
  // The whole line shows in lower case (UnMatched lines of a compressed run); Reason is lower
  // case already, Name and Folder keep the item's path as it is on disk.
  bool LowerCase = false;
  // Whether the size column holds a number (messages and some loaded lines have none).
  bool HasSize = false;
  std::uint32_t DosTime = 0;
  std::int64_t Size = 0;
  // As the file system gives them: control characters are escaped only in the text.
  std::string Name;
  std::string Folder;
  // What was done or found ("Add", "File Deleted", "UnMatched Folder", an exclusion reason); on
  // the Messages page the message itself.
  std::string Reason;
  // The date of DateForm::Text.
  std::string DateText;
  // A loaded line whose fields do not give its text back keeps the text, written as it stands.
  bool TextKept = false;
  std::string KeptText;
};

// A file (or other item) with its size and packed date.
[[nodiscard]] ReportEntry FileEntry(std::string name, std::string folder, std::int64_t size, std::uint32_t dosTime,
                                    std::string reason, LineKind kind = LineKind::Unknown);
// An item whose date column holds a mark (FolderMark, Dashes) instead of a date; its size is 0.
[[nodiscard]] ReportEntry MarkedEntry(std::string name, std::string folder, DateForm mark, std::string reason,
                                      LineKind kind = LineKind::Unknown);
[[nodiscard]] ReportEntry MessageEntry(std::string text);

// The column texts of an entry, as every line, log and file shows them.
[[nodiscard]] std::string EntryNameText(const ReportEntry& entry);
[[nodiscard]] std::string EntryFolderText(const ReportEntry& entry);
[[nodiscard]] std::string EntryReasonText(const ReportEntry& entry);
// The size in bytes; empty without one.
[[nodiscard]] std::string EntrySizeText(const ReportEntry& entry);
[[nodiscard]] std::string EntryDateText(const ReportEntry& entry);
// The whole line: the kept text when there is one.
[[nodiscard]] std::string EntryLineText(const ReportEntry& entry);

// True for an entry of a folder's mark ("---" in its date): such lines go to the middle of a page.
[[nodiscard]] bool DateMarksFolder(const ReportEntry& entry);

// A line of a report file of `category` (-1: no known page) as an entry; EntryLineText of the
// result is the line itself, whatever it holds.
[[nodiscard]] ReportEntry ParseReportLine(const std::string& line, int category);

}  // namespace halvoren::reporting
