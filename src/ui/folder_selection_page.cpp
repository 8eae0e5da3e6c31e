// The "Folder Selection" page: the place of the source and target folder panels, and the
// picture that leads to the "Synchronize" page.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildFolderSelectionPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("FolderSelectionPage"));
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  for (const char* name : {"SourcePanel", "TargetPanel"}) {
    auto* panel = new QFrame(page);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    const bool source = QLatin1String(name) == QLatin1String("SourcePanel");
    auto* caption = NewLabel(panel, nullptr, source ? QStringLiteral("Source:") : QStringLiteral("Target:"));
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    inner->addWidget(caption);
    auto* folder = NewLabel(panel, source ? "SourceFolderLabel" : "TargetFolderLabel", QString());
    folder->setWordWrap(true);
    folder->setStyleSheet(QStringLiteral("color: navy;"));
    inner->addWidget(folder, 1, Qt::AlignTop);
    layout->addWidget(panel, 1);
    if (source) {
      auto* image = NewButton(page, "Image1", QStringLiteral("\u21c4"));
      image->setToolTip(QStringLiteral("Go to Synchronize screen"));
      image->setFlat(true);
      image->setFixedWidth(image->fontMetrics().horizontalAdvance(QStringLiteral("WWW")));
      layout->addWidget(image);
    }
  }
  return page;
}

}  // namespace halvoren::ui
