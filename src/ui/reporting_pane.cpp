/*
 * Builds the pane's three group boxes side by side and leaves their controls in public members,
 * for other code to fill and connect. The constructor does all the work; the pane has no handlers
 * of its own. Which include boxes appear, and where, comes from the table reporting::kLogSwitches.
 * LogSwitchBoxes is indexed like that table, so one index leads to both a switch and its box.
 */
#include "ui/reporting_pane.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "reporting/log_switches.h"
#include "ui/widgets.h"

namespace halvoren::ui {

TReportingPane::TReportingPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ReportingPane"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);

  auto* logs = NewGroup(this, "LogFileSettings", QStringLiteral("Log Files"));
  LogFileSettings = logs;
  auto* logLayout = new QGridLayout(logs);
  logLayout->setVerticalSpacing(3);
  UseLogFileCheck = NewCheck(logs, "UseLogFileCheck", QStringLiteral("Use &Log File"));
  logLayout->addWidget(UseLogFileCheck, 0, 0);
  LogFileName = NewEdit(logs, "LogFileName", QStringLiteral("Halvoren.Log"));
  logLayout->addWidget(LogFileName, 0, 1);
  ViewLog = NewButton(logs, "ViewLog", QStringLiteral("Vi&ew"));
  logLayout->addWidget(ViewLog, 0, 2);
  ReportLogOverwrite = NewCheck(logs, "ReportLogOverwrite", QStringLiteral("Overwrite Log"));
  logLayout->addWidget(ReportLogOverwrite, 1, 1);
  PreReportButton = NewButton(logs, "PreReportButton", QStringLiteral("&Create Pre-Sync Report"));
  logLayout->addWidget(PreReportButton, 2, 0);
  PreReportFileName = NewEdit(logs, "PreReportFileName", QStringLiteral("PreSync.Log"));
  logLayout->addWidget(PreReportFileName, 2, 1);
  ViewPreLog = NewButton(logs, "ViewPreLog", QStringLiteral("V&iew"));
  logLayout->addWidget(ViewPreLog, 2, 2);
  ReportPreLogOverwrite = NewCheck(logs, "ReportPreLogOverwrite", QStringLiteral("Overwrite Report"));
  logLayout->addWidget(ReportPreLogOverwrite, 3, 1);
  // A grid of its own, spanning all three columns, keeps the short size field out of column 1,
  // which stretches for the file names.
  auto* size = new QGridLayout;
  size->setHorizontalSpacing(6);
  size->addWidget(NewLabel(logs, nullptr, QStringLiteral("Max. Log Size:")), 0, 0);
  MaxLogFileSize = NewEdit(logs, "MaxLogFileSize", QStringLiteral("32000"));
  // Wide enough for ten digits in the current font, plus 12 pixels. This limits the width of the
  // field, not the number typed into it.
  MaxLogFileSize->setMaximumWidth(MaxLogFileSize->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
  size->addWidget(MaxLogFileSize, 0, 1);
  size->addWidget(NewLabel(logs, nullptr, QStringLiteral("bytes")), 0, 2);
  size->setColumnStretch(3, 1);
  logLayout->addLayout(size, 4, 0, 1, 3);
  logLayout->setColumnStretch(1, 1);
  grid->addWidget(logs, 0, 0, 2, 1);

  auto* include = NewGroup(this, "ReportIncludeOptions", QStringLiteral("Include in Log"));
  ReportIncludeOptions = include;
  auto* includeLayout = new QGridLayout(include);
  includeLayout->setVerticalSpacing(2);
  // Holds table indices rather than entries, because sorting by place must not lose the slot each
  // box belongs to in LogSwitchBoxes.
  std::vector<std::size_t> checks;
  for (std::size_t i = 0; i < std::size(reporting::kLogSwitches); ++i) {
    if (reporting::kLogSwitches[i].IncludeCaption != nullptr) checks.push_back(i);
  }
  // Created in their places' order, which is also the order of the keyboard focus.
  std::sort(checks.begin(), checks.end(), [](std::size_t a, std::size_t b) {
    return reporting::kLogSwitches[a].IncludePlace < reporting::kLogSwitches[b].IncludePlace;
  });
  for (const std::size_t i : checks) {
    const reporting::LogSwitch& check = reporting::kLogSwitches[i];
    LogSwitchBoxes[i] = NewCheck(include, check.Control, QString::fromLatin1(check.IncludeCaption));
    // Places run down columns of five: place 7 goes to row 2, column 1. Two entries with the same
    // place would share one cell.
    includeLayout->addWidget(LogSwitchBoxes[i], check.IncludePlace % 5, check.IncludePlace / 5);
  }
  grid->addWidget(include, 0, 1, 2, 1);
  // These three boxes stand in the log group, so their slots are filled by hand. A switch with
  // neither a caption in the table nor a line here would keep a null slot.
  LogSwitchBoxes[reporting::LogSwitchIndex(&reporting::LogOptions::UseLogFileCheck)] = UseLogFileCheck;
  LogSwitchBoxes[reporting::LogSwitchIndex(&reporting::LogOptions::ReportLogOverwrite)] = ReportLogOverwrite;
  LogSwitchBoxes[reporting::LogSwitchIndex(&reporting::LogOptions::ReportPreLogOverwrite)] = ReportPreLogOverwrite;

  auto* form = NewGroup(this, "ReportingGroup", QStringLiteral("Reporting"));
  ReportingGroup = form;
  auto* formLayout = new QVBoxLayout(form);
  formLayout->setSpacing(3);
  UseReportForm = NewCheck(form, "UseReportForm", QStringLiteral("&Use Report Form"));
  formLayout->addWidget(UseReportForm);
  ListUnMatchedFiles = NewCheck(form, "ListUnMatchedFiles", QStringLiteral("List UnMatched Files"));
  formLayout->addWidget(ListUnMatchedFiles);
  DisplayReportFormButton = NewButton(form, "DisplayReportFormButton", QStringLiteral("Display &Reports"));
  formLayout->addWidget(DisplayReportFormButton);
  // Takes the spare height, so the controls stay together at the top.
  formLayout->addStretch(1);
  grid->addWidget(form, 0, 2, 2, 1);
  grid->setColumnStretch(0, 1);
}

}  // namespace halvoren::ui
