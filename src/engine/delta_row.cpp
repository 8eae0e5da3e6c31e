/*
 * Makes the texts of a work-list row on demand, one column at a time, from its typed fields.
 * DeltaCellText leaves the status wording to DeltaStatusText, and the copy code uses the same cell
 * texts for its log columns.
 */
#include "engine/delta_row.h"

#include "engine/file_data.h"
#include "platform/locale_format.h"

namespace halvoren::engine {

const char* DeltaStatusText(DeltaStatus status) {
  switch (status) {
    case DeltaStatus::NoMatch:
      return "No Match";
    case DeltaStatus::OlderFile:
      return "Older File";
    case DeltaStatus::Overwrite:
      return "Overwrite";
    case DeltaStatus::EmptyTarget:
      return "Empty Target";
  }
  // Reached only by a value outside the enum; the switch has no default.
  return "";
}

std::string DeltaCellText(const DeltaRow& row, DeltaColumn column) {
  switch (column) {
    case DeltaColumn::Name:
      return row.Name;
    case DeltaColumn::Size:
      return std::to_string(row.Size);
    case DeltaColumn::Date:
      // Date and time both come from the packed DosTime, not from WriteTime.
      return platform::ShortDateText(row.DosTime);
    case DeltaColumn::Time:
      return platform::LongTimeText(row.DosTime);
    case DeltaColumn::Attributes:
      return AttrLettersOf(row.Attributes);
    case DeltaColumn::Status:
      return DeltaStatusText(row.Status);
    case DeltaColumn::SourceFolder:
      return row.SourceFolder;
    case DeltaColumn::TargetFolder:
      return row.TargetFolder;
    case DeltaColumn::DosTime:
      return std::to_string(row.DosTime);
    case DeltaColumn::CompressedSize:
      return std::to_string(row.CompressedSize());
  }
  return {};
}

}  // namespace halvoren::engine
