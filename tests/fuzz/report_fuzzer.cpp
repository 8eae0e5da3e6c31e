// Report files (.HVR) as the report window loads them: read, loaded into the page the header
// names, and saved again. A saved page must load back with the same lines and header values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_home.h"
#include "confined_file_system.h"
#include "reporting/report_lists.h"

namespace {

using halvoren::fuzz::Expect;
using halvoren::fuzz::FuzzHome;
namespace reporting = halvoren::reporting;

std::vector<std::string> TextsOf(const std::vector<reporting::ReportEntry>& entries) {
  std::vector<std::string> texts;
  for (const reporting::ReportEntry& entry : entries) texts.push_back(reporting::EntryLineText(entry));
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzHome& home = FuzzHome::Get();
  halvoren::fuzz::ClearAfterInput clear;
  home.Write("Added.HVR", data, size);
  halvoren::fuzz::ConfinedFileSystem disk(home.Root());

  const reporting::LoadedReport read = reporting::ReadReportFile(disk, home.Path("Added.HVR"));
  Expect(read.Ok, "an existing report file could not be read");
  Expect(read.Category >= -1 && read.Category < reporting::kReportCategoryCount, "a category out of range");

  // A page with lines, so that the question before replacing it is asked.
  reporting::ReportLists lists;
  for (int category = 0; category < reporting::kReportCategoryCount; ++category) {
    lists.Page(category).Append("earlier line");
  }
  int shown = -1;
  int asked = 0;
  const std::string error = reporting::LoadReportFile(
      lists, disk, home.Path("Added.HVR"), reporting::kMessages,
      [&](const std::string&) {
        ++asked;
        return true;
      },
      &shown);
  Expect(error.empty(), "loading a readable report file failed");
  Expect(asked == 1, "replacing a page with lines was not asked about");
  Expect(shown == (read.Category >= 0 ? read.Category : reporting::kMessages), "the wrong page is shown");
  const reporting::ReportPage& page = lists.Page(shown);
  Expect(page.Lines() == TextsOf(read.Lines), "the page does not hold the file's lines");
  for (std::size_t i = 0; i < page.Size(); ++i) (void)reporting::ReportField(page.Line(i), 1 + static_cast<int>(i % 6));

  // Saved and read back: the same page.
  Expect(reporting::SaveReportFile(disk, home.Path("Saved.HVR"), page, shown, "12/24/2026 08:15:00"),
         "saving the page failed");
  const reporting::LoadedReport again = reporting::ReadReportFile(disk, home.Path("Saved.HVR"));
  Expect(again.Ok, "the saved page could not be read");
  Expect(again.Category == shown, "the saved page names another category");
  Expect(again.ArchiveMarker == page.ArchiveMarker, "the archive marker changed on saving");
  Expect(again.ItemCount == page.ItemCount && again.SizeTotal == page.SizeTotal, "the header numbers changed on saving");
  Expect(TextsOf(again.Lines) == TextsOf(read.Lines), "the lines changed on saving");
  return 0;
}
