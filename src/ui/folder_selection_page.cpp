#include "ui/folder_selection_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets.h"

namespace halvoren::ui {

TFolderSelectionPage::TFolderSelectionPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FolderSelectionPage"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  for (const bool source : {true, false}) {
    auto* panel = new QFrame(this);
    panel->setObjectName(source ? QStringLiteral("SourcePanel") : QStringLiteral("TargetPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    auto* caption = NewLabel(panel, nullptr, source ? QStringLiteral("Source:") : QStringLiteral("Target:"));
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    inner->addWidget(caption);
    auto* folder = NewLabel(panel, source ? "SourceFolderLabel" : "TargetFolderLabel", QString());
    folder->setWordWrap(true);
    folder->setStyleSheet(QStringLiteral("color: navy;"));
    inner->addWidget(folder, 1, Qt::AlignTop);
    layout->addWidget(panel, 1);
    (source ? SourcePanel : TargetPanel) = panel;
    (source ? SourceFolderLabel : TargetFolderLabel) = folder;
    if (source) {
      Image1 = NewButton(this, "Image1", QStringLiteral("\u21c4"));
      Image1->setToolTip(QStringLiteral("Go to Synchronize screen"));
      Image1->setFlat(true);
      Image1->setFixedWidth(Image1->fontMetrics().horizontalAdvance(QStringLiteral("WWW")));
      layout->addWidget(Image1);
    }
  }
}

}  // namespace halvoren::ui
