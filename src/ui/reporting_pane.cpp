// The "Reporting" pane: the sync log and the pre-sync report, what the log includes, the
// report form switches and the log size limit.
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
#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildReportingPane(QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(QStringLiteral("ReportingPane"));
  auto* grid = new QGridLayout(pane);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);

  auto* logs = NewGroup(pane, "LogFileSettings", QStringLiteral("Log Files"));
  auto* logLayout = new QGridLayout(logs);
  logLayout->setVerticalSpacing(3);
  logLayout->addWidget(NewCheck(logs, "UseLogFileCheck", QStringLiteral("Use &Log File")), 0, 0);
  logLayout->addWidget(NewEdit(logs, "LogFileName", QStringLiteral("Halvoren.Log")), 0, 1);
  logLayout->addWidget(NewButton(logs, "ViewLog", QStringLiteral("Vi&ew")), 0, 2);
  logLayout->addWidget(NewCheck(logs, "ReportLogOverwrite", QStringLiteral("Overwrite Log")), 1, 1);
  logLayout->addWidget(NewButton(logs, "PreReportButton", QStringLiteral("&Create Pre-Sync Report")), 2, 0);
  logLayout->addWidget(NewEdit(logs, "PreReportFileName", QStringLiteral("PreSync.Log")), 2, 1);
  logLayout->addWidget(NewButton(logs, "ViewPreLog", QStringLiteral("V&iew")), 2, 2);
  logLayout->addWidget(NewCheck(logs, "ReportPreLogOverwrite", QStringLiteral("Overwrite Report")), 3, 1);
  auto* size = new QGridLayout;
  size->setHorizontalSpacing(6);
  size->addWidget(NewLabel(logs, nullptr, QStringLiteral("Max. Log Size:")), 0, 0);
  auto* max = NewEdit(logs, "MaxLogFileSize", QStringLiteral("32000"));
  max->setMaximumWidth(max->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
  size->addWidget(max, 0, 1);
  size->addWidget(NewLabel(logs, nullptr, QStringLiteral("bytes")), 0, 2);
  size->setColumnStretch(3, 1);
  logLayout->addLayout(size, 4, 0, 1, 3);
  logLayout->setColumnStretch(1, 1);
  grid->addWidget(logs, 0, 0, 2, 1);

  auto* include = NewGroup(pane, "ReportIncludeOptions", QStringLiteral("Include in Log"));
  auto* includeLayout = new QGridLayout(include);
  includeLayout->setVerticalSpacing(2);
  std::vector<const reporting::LogSwitch*> checks;
  for (const reporting::LogSwitch& check : reporting::kLogSwitches) {
    if (check.IncludeCaption != nullptr) checks.push_back(&check);
  }
  // Created in their places' order, which is also the order of the keyboard focus.
  std::sort(checks.begin(), checks.end(),
            [](const auto* a, const auto* b) { return a->IncludePlace < b->IncludePlace; });
  for (const reporting::LogSwitch* check : checks) {
    includeLayout->addWidget(NewCheck(include, check->Control, QString::fromLatin1(check->IncludeCaption)),
                             check->IncludePlace % 5, check->IncludePlace / 5);
  }
  grid->addWidget(include, 0, 1, 2, 1);

  auto* form = NewGroup(pane, "ReportingGroup", QStringLiteral("Reporting"));
  auto* formLayout = new QVBoxLayout(form);
  formLayout->setSpacing(3);
  formLayout->addWidget(NewCheck(form, "UseReportForm", QStringLiteral("&Use Report Form")));
  formLayout->addWidget(NewCheck(form, "ListUnMatchedFiles", QStringLiteral("List UnMatched Files")));
  formLayout->addWidget(NewButton(form, "DisplayReportFormButton", QStringLiteral("Display &Reports")));
  formLayout->addStretch(1);
  grid->addWidget(form, 0, 2, 2, 1);
  grid->setColumnStretch(0, 1);
  return pane;
}

}  // namespace halvoren::ui
