// The "File Options" pane: attributes, include wildcards, exclusions and size limits, the date
// window and the misc file options.
#pragma once

#include <QWidget>

// Forward declarations do for pointers; code that calls one of these widgets has to include its Qt
// header itself.
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace halvoren::ui {

class THistoryBox;

// The constructor sets every member, and Qt's parent chain deletes the widgets with the pane, so
// the pointers are not to be used after it is gone.
class TFileOptionsPane : public QWidget {
 public:
  explicit TFileOptionsPane(QWidget* parent);

  QGroupBox* FileAttrGroup = nullptr;
  QCheckBox* CheckArchive = nullptr;
  QCheckBox* CheckReadOnly = nullptr;
  QCheckBox* CheckSystem = nullptr;
  QCheckBox* CheckHidden = nullptr;

  QGroupBox* FileFiltersGroup = nullptr;
  THistoryBox* IncludeString = nullptr;

  QGroupBox* ExcludeFilesGroup = nullptr;
  THistoryBox* ExcludeString = nullptr;
  // For both sizes 0 stands for no limit.
  QLineEdit* MaxFileSize = nullptr;
  QLineEdit* MinFileSize = nullptr;

  QGroupBox* FileDatesGroup = nullptr;
  // UseDatesFromTo, UseDatesNoDays and UseDatesAll exclude one another; UseDatesAll is checked at
  // the start.
  QRadioButton* UseDatesFromTo = nullptr;
  QLineEdit* UseDateFrom = nullptr;
  QLabel* Label12 = nullptr;
  QLineEdit* UseDateTo = nullptr;
  QPushButton* TodayFrom = nullptr;
  QRadioButton* UseDatesNoDays = nullptr;
  QLineEdit* PastDaysCount = nullptr;
  QLabel* Label13 = nullptr;
  QRadioButton* UseDatesAll = nullptr;
  // Labels for display, empty at first; they take no input.
  QLabel* DateFromLabel = nullptr;
  QLabel* DateToLabel = nullptr;

  QGroupBox* FileMiscGroup = nullptr;
  QCheckBox* IncludeSubFolderOption = nullptr;
  QCheckBox* CreateSubFolder = nullptr;
  QCheckBox* AddFilesOption = nullptr;
  QCheckBox* UpdateFilesOption = nullptr;
  QCheckBox* DeleteUnmatched = nullptr;
  QCheckBox* ReplicateFolders = nullptr;
};

}  // namespace halvoren::ui
