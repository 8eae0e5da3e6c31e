// The hidden "Target Delta" pane: the work list of a folder pass, shown for inspection only.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace halvoren::ui {

class TTargetDeltaPane : public QWidget {
 public:
  explicit TTargetDeltaPane(QWidget* parent);

  QGroupBox* TargetDeltaGroup = nullptr;
  QTableWidget* TargetDeltaGrid = nullptr;
  QLineEdit* AddByteValue = nullptr;
  QLineEdit* UpdateByteValue = nullptr;
  QLineEdit* DeltaCount = nullptr;
  QCheckBox* HScrollBar = nullptr;
  QPushButton* UpdateButton = nullptr;
  QPushButton* ClearDeltaButton = nullptr;
};

}  // namespace halvoren::ui
