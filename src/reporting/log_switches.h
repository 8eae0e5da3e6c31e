// The twelve on/off log options: the field, the window's check box, the configuration key and
// its default, in the order the configuration file holds them.
#pragma once

#include <cstddef>
#include <iterator>

#include "reporting/log_writer.h"

namespace halvoren::reporting {

struct LogSwitch {
  bool LogOptions::*Field;
  // Name of the check box that shows it.
  const char* Control;
  // Key in the configuration file's "Report Options", and its value when the key is missing.
  const char* Key;
  bool Default;
  // A change marks the batch row as changed (what the log includes is not kept per row).
  bool MarksBatchRow;
  // Caption and place in the "Include in Log" group; no caption for the switches shown with the
  // log files.
  const char* IncludeCaption;
  int IncludePlace;
};

inline constexpr LogSwitch kLogSwitches[] = {
    {&LogOptions::UseLogFileCheck, "UseLogFileCheck", "UseLogFile", true, true, nullptr, -1},
    {&LogOptions::ReportLogOverwrite, "ReportLogOverwrite", "ReportLogOverwrite", false, true, nullptr, -1},
    {&LogOptions::ReportPreLogOverwrite, "ReportPreLogOverwrite", "ReportPreLogOverwrite", false, true, nullptr, -1},
    {&LogOptions::ReportEmptyFoldersCheck, "ReportEmptyFoldersCheck", "ReportEmptyFolders", true, false,
     "Empty Folders", 5},
    {&LogOptions::ReportUpdateFilesCheck, "ReportUpdateFilesCheck", "ReportUpdateFiles", true, false,
     "Updated Files", 1},
    {&LogOptions::ReportAddedFilesCheck, "ReportAddedFilesCheck", "ReportAddedFiles", true, false, "Added Files", 0},
    {&LogOptions::ReportFileDateCheck, "ReportFileDateCheck", "ReportFileDate", true, false, "File Date", 7},
    {&LogOptions::ReportFileTimeCheck, "ReportFileTimeCheck", "ReportFileTime", true, false, "File Time", 8},
    {&LogOptions::ReportFileSizeCheck, "ReportFileSizeCheck", "ReportFileSize", true, false, "File Size", 6},
    {&LogOptions::ReportFileErrorsCheck, "ReportFileErrorsCheck", "ReportFileErrors", true, false, "File Errors", 2},
    {&LogOptions::ReportAppErrorsCheck, "ReportAppErrorsCheck", "ReportAppErrors", true, false,
     "Application Errors", 3},
    {&LogOptions::ReportDirectoryCreationCheck, "ReportDirectoryCreationCheck", "ReportDirCreation", true, false,
     "Folder Creation", 4},
};

// The place of a switch in kLogSwitches.
constexpr std::size_t LogSwitchIndex(bool LogOptions::*field) {
  for (std::size_t i = 0; i < std::size(kLogSwitches); ++i) {
    if (kLogSwitches[i].Field == field) return i;
  }
  return std::size(kLogSwitches);
}

}  // namespace halvoren::reporting
