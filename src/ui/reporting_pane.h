// The "Reporting" pane: the sync log and the pre-sync report, what the log includes, the
// report form switches and the log size limit.
#pragma once

#include <QWidget>

#include <array>
#include <iterator>

#include "reporting/log_switches.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace halvoren::ui {

class TReportingPane : public QWidget {
 public:
  explicit TReportingPane(QWidget* parent);

  QGroupBox* LogFileSettings = nullptr;
  QCheckBox* UseLogFileCheck = nullptr;
  QLineEdit* LogFileName = nullptr;
  QPushButton* ViewLog = nullptr;
  QCheckBox* ReportLogOverwrite = nullptr;
  QPushButton* PreReportButton = nullptr;
  QLineEdit* PreReportFileName = nullptr;
  QPushButton* ViewPreLog = nullptr;
  QCheckBox* ReportPreLogOverwrite = nullptr;
  QLineEdit* MaxLogFileSize = nullptr;

  // What the log includes.
  QGroupBox* ReportIncludeOptions = nullptr;
  // The box of each log switch, in the order of reporting::kLogSwitches (the three above too).
  std::array<QCheckBox*, std::size(reporting::kLogSwitches)> LogSwitchBoxes{};

  QGroupBox* ReportingGroup = nullptr;
  QCheckBox* UseReportForm = nullptr;
  QCheckBox* ListUnMatchedFiles = nullptr;
  QPushButton* DisplayReportFormButton = nullptr;
};

}  // namespace halvoren::ui
