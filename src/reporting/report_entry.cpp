/*
 * Builds report entries, formats their columns and turns report-file lines back into entries. The
 * builders store raw values; escaping and padding happen only when EntryLineText puts a line
 * together from the column formatters. ParseReportLine goes the other way: it splits at TABs,
 * trims, unescapes and converts, then formats the result again and compares it with the input.
 * Formatter and parser must therefore change together, or loaded lines fall back to their kept
 * text.
 */
#include "reporting/report_entry.h"

#include <charconv>
#include <utility>
#include <vector>

#include "platform/locale_format.h"
#include "platform/text.h"
#include "reporting/escaped_text.h"
#include "reporting/text_layout.h"

namespace halvoren::reporting {

namespace {

bool IsBlankOrControl(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the <= 0x20 test; the
  // cast keeps UTF-8 text from being trimmed.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

std::string Trimmed(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlankOrControl(text[first])) ++first;
  while (last > first && IsBlankOrControl(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

// The views point into `line` and must not outlive it. There is always at least one field, and a
// trailing TAB adds an empty one: "a\t" gives "a" and "".
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// A loaded date is never turned back into a packed time: anything but the two marks stays text and
// DosTime stays 0.
void ParseDate(ReportEntry& entry, const std::string& text) {
  if (text.empty()) {
    entry.Date = DateForm::None;
  } else if (text == kDashesDateText) {
    entry.Date = DateForm::Dashes;
  } else if (text == kFolderMarkDateText) {
    entry.Date = DateForm::FolderMark;
  } else {
    entry.Date = DateForm::Text;
    entry.DateText = text;
  }
}

void ParseSize(ReportEntry& entry, const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  // The number must fill the whole field: "12 KB" stops at the blank and an overflowing value sets
  // an error, so both leave the entry without a size.
  entry.HasSize = !text.empty() && error == std::errc() && ptr == end;
  entry.Size = entry.HasSize ? value : 0;
}

}  // namespace

ReportEntry FileEntry(std::string name, std::string folder, std::int64_t size, std::uint32_t dosTime,
                      std::string reason, LineKind kind) {
  ReportEntry entry;
  entry.Kind = kind;
  entry.Date = DateForm::Packed;
  entry.HasSize = true;
  entry.DosTime = dosTime;
  entry.Size = size;
  entry.Name = std::move(name);
  entry.Folder = std::move(folder);
  entry.Reason = std::move(reason);
  return entry;
}

ReportEntry MarkedEntry(std::string name, std::string folder, DateForm mark, std::string reason, LineKind kind) {
  // HasSize stays true with size 0, so the size column shows "0" instead of being blank.
  ReportEntry entry = FileEntry(std::move(name), std::move(folder), 0, 0, std::move(reason), kind);
  entry.Date = mark;
  return entry;
}

ReportEntry MessageEntry(std::string text) {
  ReportEntry entry;
  entry.Category = kMessages;
  entry.Reason = std::move(text);
  return entry;
}

std::string EntryNameText(const ReportEntry& entry) { return EscapeControls(entry.Name); }

std::string EntryFolderText(const ReportEntry& entry) { return EscapeControls(entry.Folder); }

std::string EntryReasonText(const ReportEntry& entry) { return EscapeControls(entry.Reason); }

std::string EntrySizeText(const ReportEntry& entry) { return entry.HasSize ? std::to_string(entry.Size) : std::string(); }

std::string EntryDateText(const ReportEntry& entry) {
  switch (entry.Date) {
    case DateForm::None:
      return {};
    case DateForm::Packed:
      return platform::DateTimeText(entry.DosTime);
    case DateForm::DateOnly:
      return platform::ShortDateText(entry.DosTime);
    case DateForm::FolderMark:
      return kFolderMarkDateText;
    case DateForm::Dashes:
      return kDashesDateText;
    case DateForm::Text:
      return entry.DateText;
  }
  return {};
}

std::string EntryLineText(const ReportEntry& entry) {
  if (entry.TextKept) return entry.KeptText;
  if (entry.Category == kMessages) return EntryReasonText(entry);
  // Escaping comes before padding, so the width counts the characters shown and a TAB inside a
  // name cannot pass for a column separator.
  std::string line = PadRight(EntryNameText(entry), 28) + '\t';
  if (entry.Category == kExcluded) line += PadRight(EntryReasonText(entry), 18) + '\t';
  line += PadLeft(EntrySizeText(entry), 8) + '\t' + PadLeft(EntryDateText(entry), 20) + '\t' + EntryFolderText(entry);
  return entry.LowerCase ? platform::LowerCase(line) : line;
}

bool DateMarksFolder(const ReportEntry& entry) {
  switch (entry.Date) {
    case DateForm::FolderMark:
    case DateForm::Dashes:
      return true;
    case DateForm::Text:
      // A search, not a comparison, so a folder mark entered as text counts too:
      // "Folder-------------" contains "---".
      return entry.DateText.find(kDashesDateText) != std::string::npos;
    default:
      return false;
  }
}

ReportEntry ParseReportLine(const std::string& line, int category) {
  ReportEntry entry;
  entry.Category = category;
  if (category == kMessages) {
    entry.Reason = UnescapeControls(line);
  } else {
    const std::vector<std::string_view> fields = SplitTabs(line);
    const bool withReason = category == kExcluded;
    // Name, [reason,] size, date, folder; a line of another shape keeps its text, and its
    // fields are read where they stand.
    auto field = [&](std::size_t index) { return index < fields.size() ? Trimmed(fields[index]) : std::string(); };
    // Index of the size field. Excluded lines have the reason at 1, so size, date and folder are
    // at 2, 3 and 4; elsewhere they are at 1, 2 and 3.
    const std::size_t first = withReason ? 2 : 1;
    entry.Name = UnescapeControls(field(0));
    if (withReason) entry.Reason = UnescapeControls(field(1));
    ParseSize(entry, field(first));
    ParseDate(entry, field(first + 1));
    entry.Folder = UnescapeControls(field(first + 2));
  }
  // TextKept is still false here, so this formats from the fields alone. A size of "007" parses as
  // 7 and comes back as "7", and fields after the folder are dropped; such lines keep their text.
  if (EntryLineText(entry) != line) {
    entry.TextKept = true;
    entry.KeptText = line;
  }
  return entry;
}

}  // namespace halvoren::reporting
