/*
 * Builds the groups of file options and places them in a two-row grid; no signal is connected
 * here. The attributes, dates and misc groups span both rows, while the filters stand above the
 * exclusions in the column that stretches. Two helpers give the date and the size fields their
 * common mask, start text and width. The group boxes are the parents of their controls, and the
 * public members point to the controls for the code that reads and fills them.
 */
#include "ui/file_options_pane.h"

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

#include "ui/widgets.h"

namespace halvoren::ui {

namespace {

// The mask demands digits for month and day and leaves the year's optional, but it checks no
// range: 13/45/99 fits as well as 01/31/99, so a complete field is not yet a valid date.
QLineEdit* DateField(QWidget* parent, const char* name) {
  auto* field = NewEdit(parent, name);
  // Eight characters shown empty as "  /  /  "; exactly the mm/dd/yy that "Today" writes.
  field->setInputMask(QStringLiteral("99/99/00; "));
  // Measured in the field's own font, so the width follows the font instead of cutting the date
  // off.
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00")) + 18);
  return field;
}

// Starts at 0, which the hints define as no limit. The maximum width is measured for ten digits;
// it bounds the display, not the number.
QLineEdit* SizeField(QWidget* parent, const char* name, const QString& hint) {
  auto* field = NewEdit(parent, name, QStringLiteral("0"));
  field->setToolTip(hint);
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
  return field;
}

}  // namespace

TFileOptionsPane::TFileOptionsPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FileOptionsPane"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);

  FileAttrGroup = NewGroup(this, "FileAttrGroup", QStringLiteral("File Attributes"));
  auto* attrLayout = new QVBoxLayout(FileAttrGroup);
  attrLayout->setSpacing(2);
  CheckArchive = NewCheck(FileAttrGroup, "CheckArchive", QStringLiteral("Archive"));
  CheckReadOnly = NewCheck(FileAttrGroup, "CheckReadOnly", QStringLiteral("Read Only"));
  CheckSystem = NewCheck(FileAttrGroup, "CheckSystem", QStringLiteral("System"));
  CheckHidden = NewCheck(FileAttrGroup, "CheckHidden", QStringLiteral("Hidden"));
  for (QCheckBox* box : {CheckArchive, CheckReadOnly, CheckSystem, CheckHidden}) attrLayout->addWidget(box);
  // Takes the height left over; the group spans two rows and would otherwise spread its boxes
  // apart.
  attrLayout->addStretch(1);
  grid->addWidget(FileAttrGroup, 0, 0, 2, 1);

  FileFiltersGroup = NewGroup(this, "FileFiltersGroup", QStringLiteral("File Filters"));
  auto* filterLayout = new QVBoxLayout(FileFiltersGroup);
  IncludeString = NewHistoryBox(FileFiltersGroup, "IncludeString");
  IncludeString->setToolTip(QStringLiteral("Include files with these wildcards"));
  // The history and the text are the settings' (the window repaints them).
  filterLayout->addWidget(IncludeString);
  grid->addWidget(FileFiltersGroup, 0, 1);

  auto* exclusions = NewGroup(this, "ExcludeFilesGroup", QStringLiteral("File Exclusions"));
  ExcludeFilesGroup = exclusions;
  auto* excludeLayout = new QGridLayout(exclusions);
  excludeLayout->setVerticalSpacing(2);
  ExcludeString = NewHistoryBox(exclusions, "ExcludeString");
  ExcludeString->setToolTip(QStringLiteral("Exclude filenames with these strings"));
  excludeLayout->addWidget(ExcludeString, 0, 0, 1, 3);
  excludeLayout->addWidget(NewLabel(exclusions, nullptr, QStringLiteral(">")), 1, 0);
  // The two limits work from opposite ends: by the hints, 1000 here and 10 below leave out files
  // of 1001 and of 9 bytes.
  MaxFileSize = SizeField(exclusions, "MaxFileSize", QStringLiteral("Exclude files > than this number (0=include all)"));
  excludeLayout->addWidget(MaxFileSize, 1, 1);
  excludeLayout->addWidget(NewLabel(exclusions, nullptr, QStringLiteral("bytes")), 1, 2);
  excludeLayout->addWidget(NewLabel(exclusions, nullptr, QStringLiteral("<")), 2, 0);
  MinFileSize = SizeField(exclusions, "MinFileSize", QStringLiteral("Exclude files < than this number (0=include all)"));
  excludeLayout->addWidget(MinFileSize, 2, 1);
  excludeLayout->addWidget(NewLabel(exclusions, nullptr, QStringLiteral("bytes")), 2, 2);
  // The width the box gives goes beyond "bytes", so that ">" and "<" stand by their fields.
  excludeLayout->setColumnStretch(2, 1);
  grid->addWidget(exclusions, 1, 1);

  auto* dates = NewGroup(this, "FileDatesGroup", QStringLiteral("File Dates"));
  FileDatesGroup = dates;
  auto* dateLayout = new QGridLayout(dates);
  dateLayout->setVerticalSpacing(2);
  // Radio buttons with the same parent exclude one another in Qt, so the three date choices must
  // stay children of this group; with another parent, one could be checked beside a second.
  UseDatesFromTo = NewRadio(dates, "UseDatesFromTo", QStringLiteral("From:"));
  dateLayout->addWidget(UseDatesFromTo, 0, 0);
  UseDateFrom = DateField(dates, "UseDateFrom");
  dateLayout->addWidget(UseDateFrom, 0, 1);
  Label12 = NewLabel(dates, "Label12", QStringLiteral("To:"));
  dateLayout->addWidget(Label12, 1, 0, Qt::AlignRight);
  UseDateTo = DateField(dates, "UseDateTo");
  dateLayout->addWidget(UseDateTo, 1, 1);
  TodayFrom = NewButton(dates, "TodayFrom", QStringLiteral("Today"));
  dateLayout->addWidget(TodayFrom, 1, 2);
  UseDatesNoDays = NewRadio(dates, "UseDatesNoDays", QStringLiteral("Today and Past"));
  dateLayout->addWidget(UseDatesNoDays, 2, 0);
  PastDaysCount = NewEdit(dates, "PastDaysCount", QStringLiteral("6"));
  PastDaysCount->setMaximumWidth(PastDaysCount->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
  dateLayout->addWidget(PastDaysCount, 2, 1);
  Label13 = NewLabel(dates, "Label13", QStringLiteral("Days"));
  dateLayout->addWidget(Label13, 2, 2);
  UseDatesAll = NewRadio(dates, "UseDatesAll", QStringLiteral("All"));
  // One choice is checked from the start; otherwise the group would show no date rule until a
  // click.
  UseDatesAll->setChecked(true);
  dateLayout->addWidget(UseDatesAll, 3, 0);
  // A layout of its own lets captions and dates follow one another closely, whatever the widths of
  // the three columns above.
  auto* applied = new QHBoxLayout;
  applied->setSpacing(6);
  applied->addWidget(NewLabel(dates, nullptr, QStringLiteral("From:")));
  // Starts empty and shows a date; the typed ones are in UseDateFrom and UseDateTo.
  DateFromLabel = NewLabel(dates, "DateFromLabel", QString());
  applied->addWidget(DateFromLabel);
  applied->addWidget(NewLabel(dates, nullptr, QStringLiteral("To:")));
  DateToLabel = NewLabel(dates, "DateToLabel", QString());
  applied->addWidget(DateToLabel);
  applied->addStretch(1);
  dateLayout->addLayout(applied, 4, 0, 1, 3);
  grid->addWidget(dates, 0, 2, 2, 1);

  auto* misc = NewGroup(this, "FileMiscGroup", QStringLiteral("Misc File Options"));
  FileMiscGroup = misc;
  auto* miscLayout = new QVBoxLayout(misc);
  miscLayout->setSpacing(2);
  IncludeSubFolderOption = NewCheck(misc, "IncludeSubFolderOption", QStringLiteral("Include Sub-Folders"));
  CreateSubFolder = NewCheck(misc, "CreateSubFolder", QStringLiteral("Create Sub-Folder"));
  AddFilesOption = NewCheck(misc, "AddFilesOption", QStringLiteral("Add Files"));
  UpdateFilesOption = NewCheck(misc, "UpdateFilesOption", QStringLiteral("Update Files"));
  DeleteUnmatched = NewCheck(misc, "DeleteUnmatched", QStringLiteral("Delete Unmatched"));
  ReplicateFolders = NewCheck(misc, "ReplicateFolders", QStringLiteral("Replicate Folders"));
  // The order here is the order on screen. A new option has to be added to this list too, or it
  // stays outside the layout at the group's corner.
  for (QCheckBox* box :
       {IncludeSubFolderOption, CreateSubFolder, AddFilesOption, UpdateFilesOption, DeleteUnmatched, ReplicateFolders}) {
    miscLayout->addWidget(box);
  }
  miscLayout->addStretch(1);
  grid->addWidget(misc, 0, 3, 2, 1);
  // Spare width goes to the wildcards and exclusions, whose texts can be long.
  grid->setColumnStretch(1, 1);
}

}  // namespace halvoren::ui
