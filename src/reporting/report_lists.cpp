#include "reporting/report_lists.h"

#include <charconv>

#include "platform/text.h"
#include "reporting/escaped_text.h"
#include "reporting/text_layout.h"

namespace halvoren::reporting {

namespace {

constexpr std::array<const char*, kReportCategoryCount> kCaptions = {"Added",     "Updated",  "Excluded",
                                                                     "UnMatched", "Messages", "Deletions"};

bool IsBlankOrControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlankOrControl(text[first])) ++first;
  while (last > first && IsBlankOrControl(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// A size or count text as a number; anything that is not a whole decimal number counts 0.
std::int64_t NumberOf(const std::string& text) {
  const std::string digits = Trimmed(text);
  std::int64_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, error] = std::from_chars(digits.data(), end, value);
  if (error != std::errc() || ptr != end) return 0;
  return value;
}

// Totals wrap instead of overflowing: a page of absurd sizes shows an absurd total, never UB.
std::string Added(const std::string& total, std::int64_t amount) {
  const auto sum = static_cast<std::uint64_t>(NumberOf(total)) + static_cast<std::uint64_t>(amount);
  return std::to_string(static_cast<std::int64_t>(sum));
}

std::string Subtracted(const std::string& total, std::int64_t amount) {
  const auto difference = static_cast<std::uint64_t>(NumberOf(total)) - static_cast<std::uint64_t>(amount);
  return std::to_string(static_cast<std::int64_t>(difference));
}

bool IsCategory(int category) { return category >= 0 && category < kReportCategoryCount; }

// Round half to even of count * 0.5: the middle of the list for folder entries.
std::size_t MiddleOf(std::size_t count) {
  const std::size_t half = count / 2;
  return (count % 2 == 1 && half % 2 == 1) ? half + 1 : half;
}

}  // namespace

const char* ReportCaption(int category) {
  return IsCategory(category) ? kCaptions[static_cast<std::size_t>(category)] : "";
}

ReportLists::ReportLists() = default;

void ReportLists::SetObserver(PageObserver* observer) {
  for (int category = 0; category < kReportCategoryCount; ++category) Page(category).Observe(observer, category);
}

std::string ReportLists::FormatEntryLine(const std::string& name, const std::string& folder,
                                         const std::string& sizeText, const std::string& dateText,
                                         const std::string& reason, int category, bool lowerCase) {
  if (category == kMessages) return EscapeControls(reason);
  std::string line = PadRight(EscapeControls(name), 28) + '\t';
  if (category == kExcluded) line += PadRight(EscapeControls(reason), 18) + '\t';
  line += PadLeft(sizeText, 8) + '\t' + PadLeft(dateText, 20) + '\t' + EscapeControls(folder);
  return lowerCase ? platform::LowerCase(line) : line;
}

void ReportLists::AddReportEntry(ReportEntry entry, int category, const ReportGate& gate) {
  if (!IsCategory(category)) return;
  if (!gate.Accepts(category)) return;

  ReportPage& page = Page(category);
  entry.Category = category;
  if (category == kMessages) {
    const std::string text = EntryLineText(entry);
    if (page.FindNoCase(text) >= 0) return;
    const bool counted = text.empty() || text.front() != '-';
    page.Append(std::move(entry));
    if (counted) page.ItemCount = Added(page.ItemCount, 1);
    return;
  }
  if (category == kUnMatched && entry.Kind == LineKind::Unknown) {
    if (entry.Reason == "UnMatched Folder") entry.Kind = LineKind::Folder;
    if (entry.Reason == "UnMatched Files") entry.Kind = LineKind::File;
  }
  if (category == kUnMatched && gate.UseCompression) {
    // Shown and saved in lower case; the name and folder stay as on disk, since the deletion
    // of the line acts on them.
    entry.LowerCase = true;
    entry.Reason = platform::LowerCase(entry.Reason);
  }

  const std::int64_t size = entry.HasSize ? entry.Size : 0;
  if (category == kUnMatched && !entry.Reason.empty() && (entry.Reason.front() == 'D' || entry.Reason.front() == 'd')) {
    // The item of this very name first: a folder may hold names differing only in case, and
    // lower-cased lines of such names read the same.
    const std::int64_t found = page.FindSameItem(entry);
    if (found >= 0) {
      page.RemoveAt(static_cast<std::size_t>(found));
      page.SizeTotal = Subtracted(page.SizeTotal, size);
    }
  } else {
    const std::size_t count = page.Size();
    std::size_t position = 0;
    if (DateMarksFolder(entry)) {
      position = MiddleOf(count);
    } else if (category == kUnMatched) {
      const std::int64_t wanted = UnmatchedInsertionCounter++;
      const std::int64_t last = static_cast<std::int64_t>(count) - 1;
      const std::int64_t clamped = std::min(wanted, last);
      // -1 (an empty page) means the end of the list.
      position = clamped < 0 ? count : static_cast<std::size_t>(clamped);
    }
    page.Insert(position, std::move(entry));
    page.SizeTotal = Added(page.SizeTotal, size);
  }
  page.ItemCount = std::to_string(page.Size());
}

void ReportLists::AddReportEntry(const std::string& name, const std::string& folder, const std::string& sizeText,
                                 const std::string& dateText, const std::string& reason, int category,
                                 const ReportGate& gate, LineKind kind) {
  if (!IsCategory(category)) return;
  ReportEntry entry;
  entry.Category = category;
  entry.Kind = kind;
  entry.Name = name;
  entry.Folder = folder;
  entry.Reason = reason;
  if (category != kMessages) {
    entry.HasSize = true;
    entry.Size = NumberOf(sizeText);
    entry.Date = dateText.empty() ? DateForm::None : DateForm::Text;
    entry.DateText = dateText;
    // Texts that are no plain number keep the line as it is laid out from them.
    const bool lower = category == kUnMatched && gate.UseCompression;
    const std::string line = FormatEntryLine(name, folder, sizeText, dateText, reason, category, lower);
    if (std::to_string(entry.Size) != sizeText) {
      entry.TextKept = true;
      entry.KeptText = line;
    }
  }
  AddReportEntry(std::move(entry), category, gate);
}

void ReportLists::ClearReport() {
  for (int category = 0; category < kReportCategoryCount; ++category) ClearPage(category);
}

void ReportLists::ClearPage(int category) {
  if (!IsCategory(category)) return;
  ReportPage& page = Page(category);
  page.Clear();
  // Assigned as strings, not literals: g++ 12 gives a false -Wrestrict for the literal form at -O3.
  page.ItemCount = std::string(1, '0');
  page.SizeTotal = std::string(1, '0');
}

std::string ReportField(const std::string& line, int field) {
  if (field < 1) return {};
  std::size_t start = 0;
  for (int i = 1; i < field; ++i) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string::npos) return {};
    start = tab + 1;
  }
  const std::size_t end = line.find('\t', start);
  return Trimmed(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

}  // namespace halvoren::reporting
