// The "Folder Selection" page: the place of the source and target folder panels, and the
// picture that leads to the "Synchronize" page.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace halvoren::ui {

class TFolderSelectionPage : public QWidget {
 public:
  explicit TFolderSelectionPage(QWidget* parent);

  QFrame* SourcePanel = nullptr;
  QLabel* SourceFolderLabel = nullptr;
  QPushButton* Image1 = nullptr;
  QFrame* TargetPanel = nullptr;
  QLabel* TargetFolderLabel = nullptr;
};

}  // namespace halvoren::ui
