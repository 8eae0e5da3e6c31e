// The "Reporting" pane: the sync log and the pre-sync report, what the log includes, the
// report form switches and the log size limit.
#pragma once

#include <QWidget>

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
  QCheckBox* ReportAddedFilesCheck = nullptr;
  QCheckBox* ReportUpdateFilesCheck = nullptr;
  QCheckBox* ReportFileErrorsCheck = nullptr;
  QCheckBox* ReportAppErrorsCheck = nullptr;
  QCheckBox* ReportDirectoryCreationCheck = nullptr;
  QCheckBox* ReportEmptyFoldersCheck = nullptr;
  QCheckBox* ReportFileSizeCheck = nullptr;
  QCheckBox* ReportFileDateCheck = nullptr;
  QCheckBox* ReportFileTimeCheck = nullptr;

  QGroupBox* ReportingGroup = nullptr;
  QCheckBox* UseReportForm = nullptr;
  QCheckBox* ListUnMatchedFiles = nullptr;
  QPushButton* DisplayReportFormButton = nullptr;
};

}  // namespace halvoren::ui
