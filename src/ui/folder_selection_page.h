// The "Folder Selection" page: the source and target folder panels, and the picture that leads
// to the "Synchronize" page.
#pragma once

#include <QWidget>

#include "engine/file_data.h"

class QPushButton;

namespace halvoren::ui {

class TFolderPanel;

class TFolderSelectionPage : public QWidget {
 public:
  // The panels show the two lists given (the panels' records, which the window's data owns).
  TFolderSelectionPage(QWidget* parent, const engine::FileList& sourceList, const engine::FileList& targetList);

  TFolderPanel* SourcePanel = nullptr;
  QPushButton* Image1 = nullptr;
  TFolderPanel* TargetPanel = nullptr;
};

}  // namespace halvoren::ui
