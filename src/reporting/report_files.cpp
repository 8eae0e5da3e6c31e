/*
 * Saves a report page as a text file and loads it back. The first line is a header of TAB-ended
 * fields: caption (after '>' when the archive marker is set), time stamp, item count and size
 * total; the page's lines follow. ReadReportFile collects everything in a LoadedReport, and
 * LoadReportFile touches the page only once the read has succeeded and any question was answered
 * with Yes. Saving and reading turn exceptions into a failed result.
 */
#include "reporting/report_lists.h"

#include <algorithm>

namespace halvoren::reporting {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// An Added page of 2 items and 300 bytes gives "Added", the time stamp, "2" and "300", each
// followed by a TAB. ReadReportFile takes fields 1, 3 and 4 by position, so the order must not
// change.
std::string HeaderLine(const ReportPage& page, int category, const std::string& timeStamp) {
  return std::string(page.ArchiveMarker ? ">" : "") + ReportCaption(category) + '\t' + timeStamp + '\t' +
         page.ItemCount + '\t' + page.SizeTotal + '\t';
}

// Splits at LF; a CR right before the LF (or at the very end) belongs to the line end.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text ending in LF yields no extra empty line, while empty lines in between are kept:
  // "a\r\n\r\nb" gives "a", "" and "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    // Without end > start, an empty line would look at the character before its own start, or
    // before the text.
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

int CategoryOfCaption(const std::string& caption) {
  for (int category = 0; category < kReportCategoryCount; ++category) {
    if (caption == ReportCaption(category)) return category;
  }
  return -1;
}

bool ReadAll(platform::FileSystem& fs, const std::string& path, std::string& text) {
  auto opened = fs.OpenRead(path);
  if (!opened) return false;
  std::string buffer(kChunk, '\0');
  bool ok = true;
  for (;;) {
    auto got = fs.Read(opened.Value, buffer.data(), buffer.size());
    if (!got) {
      ok = false;
      break;
    }
    // A read of zero bytes is the end of the file. A failed read leaves the part already read in
    // `text`, which counts only when the result is true.
    if (got.Value == 0) break;
    text.append(buffer, 0, got.Value);
  }
  (void)fs.Close(opened.Value);
  return ok;
}

}  // namespace

// Must give the same layout as SaveReportFile, which builds its output separately.
std::string ReportFileText(const ReportPage& page, int category, const std::string& timeStamp) {
  std::string text = HeaderLine(page, category, timeStamp) + "\r\n";
  for (std::size_t i = 0; i < page.Size(); ++i) {
    text += page.Line(i);
    text += "\r\n";
  }
  return text;
}

bool SaveReportFile(platform::FileSystem& fs, const std::string& path, const ReportPage& page, int category,
                    const std::string& timeStamp) {
  try {
    auto opened = fs.OpenWrite(path, false);
    if (!opened) return false;
    bool ok = true;
    // Written in chunks, so a page of 100,000 lines is never held twice in memory.
    std::string pending = HeaderLine(page, category, timeStamp) + "\r\n";
    // Runs one step past the last row, and that step writes what is left. A page of two rows adds
    // lines at 0 and 1 and writes at 2; an empty page still writes its header.
    for (std::size_t i = 0; ok && i <= page.Size(); ++i) {
      if (i < page.Size()) {
        pending += page.Line(i);
        pending += "\r\n";
      }
      if (pending.size() >= kChunk || (i == page.Size() && !pending.empty())) {
        ok = static_cast<bool>(fs.Write(opened.Value, pending.data(), pending.size()));
        pending.clear();
      }
    }
    // The file is closed even after a failed write, and a failed close makes the save fail too.
    const bool closed = static_cast<bool>(fs.Close(opened.Value));
    return ok && closed;
  } catch (...) {
    return false;
  }
}

LoadedReport ReadReportFile(platform::FileSystem& fs, const std::string& path) {
  LoadedReport report;
  try {
    std::string text;
    if (!ReadAll(fs, path, text)) return report;
    std::vector<std::string> lines = SplitLines(text);
    std::string header = lines.empty() ? std::string() : lines.front();
    if (!header.empty()) {
      if (header.front() == '>') {
        report.ArchiveMarker = true;
        // The marker has to go before the caption lookup, which needs an exact match: ">Added"
        // would name no page.
        header.erase(0, 1);
      }
      report.Category = CategoryOfCaption(ReportField(header, 1));
      const std::string count = ReportField(header, 3);
      const std::string total = ReportField(header, 4);
      if (!count.empty()) report.ItemCount = count;
      if (!total.empty()) report.SizeTotal = total;
    }
    // Each line is read once into its entry; a line of no known shape keeps its text.
    report.Lines.reserve(lines.empty() ? 0 : lines.size() - 1);
    // Starts after the header, even an empty one. The category must be known by now, since it
    // decides whether a line has a reason column.
    for (std::size_t i = 1; i < lines.size(); ++i) report.Lines.push_back(ParseReportLine(lines[i], report.Category));
    report.Ok = true;
  } catch (...) {
    // Drops whatever was filled in before the exception, so Ok is false and no partial lines
    // remain.
    report = LoadedReport{};
  }
  return report;
}

std::string LoadReportFile(ReportLists& lists, platform::FileSystem& fs, const std::string& path,
                           int currentCategory, const std::function<bool(const std::string&)>& confirmReplace,
                           int* shownCategory) {
  const std::string loadError = "File Load Error: " + path + "!";
  if (shownCategory != nullptr) *shownCategory = currentCategory;
  LoadedReport report = ReadReportFile(fs, path);
  if (!report.Ok) return loadError;
  const int category = report.Category >= 0 ? report.Category : currentCategory;
  // Catches a current category that is no page when the header names none; Page would throw for
  // it.
  if (category < 0 || category >= kReportCategoryCount) return loadError;
  // Set before the question, so even after a No the caller is given the page the file belongs to.
  if (shownCategory != nullptr) *shownCategory = category;

  ReportPage& page = lists.Page(category);
  // Without anyone to ask (no question given) the file replaces the page.
  if (page.Size() > 0 && confirmReplace &&
      !confirmReplace("Are you sure you want to replace the " + std::string(ReportCaption(category)) +
                      " report listing?")) {
    return {};
  }
  page.ReplaceEntries(std::move(report.Lines));
  // Count and total are taken from the header as text, not worked out from the lines.
  page.ItemCount = report.ItemCount;
  page.SizeTotal = report.SizeTotal;
  page.ArchiveMarker = report.ArchiveMarker;
  return {};
}

std::string ProposedReportFileName(int category) {
  std::string name = ReportCaption(category);
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name + ".HVR";
}

}  // namespace halvoren::reporting
