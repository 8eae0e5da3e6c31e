/*
 * Renders a page as one CR LF joined string or as printable lines under a three-line head. Only
 * the copy changes the page, and only its selection.
 */
#include "reporting/report_lists.h"

namespace halvoren::reporting {

std::string CopyReportLines(ReportPage& page) {
  if (page.SelectedCount() == 0) page.SelectAll();
  std::string text;
  // A flag rather than text.empty(), because a first selected line may be empty and still needs
  // the CR LF after it.
  bool first = true;
  for (std::size_t i = 0; i < page.Size(); ++i) {
    if (!page.IsSelected(i)) continue;
    if (!first) text += "\r\n";
    text += page.Line(i);
    first = false;
  }
  // A partial selection survives the copy; a full one, including the one made above, is cleared.
  if (page.SelectedCount() == page.Size()) page.UnselectAll();
  return text;
}

std::vector<std::string> PrintReportLines(const ReportPage& page, int category, const std::string& timeStamp,
                                          const std::string& sizeTotalText) {
  std::vector<std::string> lines;
  lines.reserve(page.Size() + 3);
  lines.push_back("List Name: " + std::string(ReportCaption(category)) + "\t\tReport Printed: " + timeStamp);
  lines.push_back("Total Number of Items: " + page.ItemCount + "\tTotal Size of Files: " + sizeTotalText);
  lines.push_back(std::string(80, '-'));
  for (std::size_t i = 0; i < page.Size(); ++i) lines.push_back(page.Line(i));
  return lines;
}

}  // namespace halvoren::reporting
