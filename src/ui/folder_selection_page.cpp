/*
 * Places the source and target panels side by side with a narrow button between them. Equal
 * stretch gives both panels the same share of the width. Each panel is handed its own list, and
 * the page owns the widgets as their Qt parent.
 */
#include "ui/folder_selection_page.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "ui/panels/folder_panel.h"
#include "ui/widgets.h"

namespace halvoren::ui {

TFolderSelectionPage::TFolderSelectionPage(QWidget* parent, const engine::FileList& sourceList,
                                           const engine::FileList& targetList)
    : QWidget(parent) {
  setObjectName(QStringLiteral("FolderSelectionPage"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  SourcePanel = new TFolderPanel(engine::Side::Source, sourceList, this);
  layout->addWidget(SourcePanel, 1);
  Image1 = NewButton(this, "Image1", QStringLiteral("\u21c4"));
  Image1->setToolTip(QStringLiteral("Go to Synchronize screen"));
  Image1->setFlat(true);
  // The width is fixed from the button's font, so spare width goes to the panels.
  Image1->setFixedWidth(Image1->fontMetrics().horizontalAdvance(QStringLiteral("WWW")));
  layout->addWidget(Image1);
  TargetPanel = new TFolderPanel(engine::Side::Target, targetList, this);
  layout->addWidget(TargetPanel, 1);
}

}  // namespace halvoren::ui
