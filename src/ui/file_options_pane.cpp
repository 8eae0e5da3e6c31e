// The "File Options" pane: attributes, include wildcards, exclusions and size limits, the date
// window and the misc file options.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

namespace {

QLineEdit* DateField(QWidget* parent, const char* name) {
  auto* field = NewEdit(parent, name);
  // Eight characters shown empty as "  /  /  "; exactly the mm/dd/yy that "Today" writes.
  field->setInputMask(QStringLiteral("99/99/00; "));
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00")) + 18);
  return field;
}

QLineEdit* SizeField(QWidget* parent, const char* name, const QString& hint) {
  auto* field = NewEdit(parent, name, QStringLiteral("0"));
  field->setToolTip(hint);
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
  return field;
}

}  // namespace

QWidget* BuildFileOptionsPane(QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(QStringLiteral("FileOptionsPane"));
  auto* grid = new QGridLayout(pane);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);

  auto* attributes = NewGroup(pane, "FileAttrGroup", QStringLiteral("File Attributes"));
  auto* attrLayout = new QVBoxLayout(attributes);
  attrLayout->setSpacing(2);
  attrLayout->addWidget(NewCheck(attributes, "CheckArchive", QStringLiteral("Archive")));
  attrLayout->addWidget(NewCheck(attributes, "CheckReadOnly", QStringLiteral("Read Only")));
  attrLayout->addWidget(NewCheck(attributes, "CheckSystem", QStringLiteral("System")));
  attrLayout->addWidget(NewCheck(attributes, "CheckHidden", QStringLiteral("Hidden")));
  attrLayout->addStretch(1);
  grid->addWidget(attributes, 0, 0, 2, 1);

  auto* filters = NewGroup(pane, "FileFiltersGroup", QStringLiteral("File Filters"));
  auto* filterLayout = new QVBoxLayout(filters);
  auto* include = NewHistoryBox(filters, "IncludeString");
  include->setToolTip(QStringLiteral("Include files with these wildcards"));
  // The history and the text are the settings' (the window repaints them).
  filterLayout->addWidget(include);
  grid->addWidget(filters, 0, 1);

  auto* exclusions = NewGroup(pane, "ExcludeFilesGroup", QStringLiteral("File Exclusions"));
  auto* excludeLayout = new QGridLayout(exclusions);
  excludeLayout->setVerticalSpacing(2);
  auto* exclude = NewHistoryBox(exclusions, "ExcludeString");
  exclude->setToolTip(QStringLiteral("Exclude filenames with these strings"));
  excludeLayout->addWidget(exclude, 0, 0, 1, 3);
  excludeLayout->addWidget(NewLabel(exclusions, nullptr, QStringLiteral(">")), 1, 0);
  excludeLayout->addWidget(
      SizeField(exclusions, "MaxFileSize", QStringLiteral("Exclude files > than this number (0=include all)")), 1, 1);
  excludeLayout->addWidget(NewLabel(exclusions, nullptr, QStringLiteral("bytes")), 1, 2);
  excludeLayout->addWidget(NewLabel(exclusions, nullptr, QStringLiteral("<")), 2, 0);
  excludeLayout->addWidget(
      SizeField(exclusions, "MinFileSize", QStringLiteral("Exclude files < than this number (0=include all)")), 2, 1);
  excludeLayout->addWidget(NewLabel(exclusions, nullptr, QStringLiteral("bytes")), 2, 2);
  // The width the box gives goes beyond "bytes", so that ">" and "<" stand by their fields.
  excludeLayout->setColumnStretch(2, 1);
  grid->addWidget(exclusions, 1, 1);

  auto* dates = NewGroup(pane, "FileDatesGroup", QStringLiteral("File Dates"));
  auto* dateLayout = new QGridLayout(dates);
  dateLayout->setVerticalSpacing(2);
  dateLayout->addWidget(NewRadio(dates, "UseDatesFromTo", QStringLiteral("From:")), 0, 0);
  dateLayout->addWidget(DateField(dates, "UseDateFrom"), 0, 1);
  dateLayout->addWidget(NewLabel(dates, "Label12", QStringLiteral("To:")), 1, 0, Qt::AlignRight);
  dateLayout->addWidget(DateField(dates, "UseDateTo"), 1, 1);
  dateLayout->addWidget(NewButton(dates, "TodayFrom", QStringLiteral("Today")), 1, 2);
  dateLayout->addWidget(NewRadio(dates, "UseDatesNoDays", QStringLiteral("Today and Past")), 2, 0);
  auto* days = NewEdit(dates, "PastDaysCount", QStringLiteral("6"));
  days->setMaximumWidth(days->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
  dateLayout->addWidget(days, 2, 1);
  dateLayout->addWidget(NewLabel(dates, "Label13", QStringLiteral("Days")), 2, 2);
  auto* all = NewRadio(dates, "UseDatesAll", QStringLiteral("All"));
  all->setChecked(true);
  dateLayout->addWidget(all, 3, 0);
  auto* applied = new QHBoxLayout;
  applied->setSpacing(6);
  applied->addWidget(NewLabel(dates, nullptr, QStringLiteral("From:")));
  applied->addWidget(NewLabel(dates, "DateFromLabel", QString()));
  applied->addWidget(NewLabel(dates, nullptr, QStringLiteral("To:")));
  applied->addWidget(NewLabel(dates, "DateToLabel", QString()));
  applied->addStretch(1);
  dateLayout->addLayout(applied, 4, 0, 1, 3);
  grid->addWidget(dates, 0, 2, 2, 1);

  auto* misc = NewGroup(pane, "FileMiscGroup", QStringLiteral("Misc File Options"));
  auto* miscLayout = new QVBoxLayout(misc);
  miscLayout->setSpacing(2);
  miscLayout->addWidget(NewCheck(misc, "IncludeSubFolderOption", QStringLiteral("Include Sub-Folders")));
  miscLayout->addWidget(NewCheck(misc, "CreateSubFolder", QStringLiteral("Create Sub-Folder")));
  miscLayout->addWidget(NewCheck(misc, "AddFilesOption", QStringLiteral("Add Files")));
  miscLayout->addWidget(NewCheck(misc, "UpdateFilesOption", QStringLiteral("Update Files")));
  miscLayout->addWidget(NewCheck(misc, "DeleteUnmatched", QStringLiteral("Delete Unmatched")));
  miscLayout->addWidget(NewCheck(misc, "ReplicateFolders", QStringLiteral("Replicate Folders")));
  miscLayout->addStretch(1);
  grid->addWidget(misc, 0, 3, 2, 1);
  grid->setColumnStretch(1, 1);
  return pane;
}

}  // namespace halvoren::ui
