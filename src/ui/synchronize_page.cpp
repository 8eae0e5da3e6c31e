// The "Synchronize" page: the progress display of a run, the twin options and the commands.
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

QWidget* BuildSynchronizePage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("SynchronizePage"));
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(4);

  auto* progress = new QGridLayout;
  progress->setHorizontalSpacing(6);
  progress->setVerticalSpacing(3);
  int row = 0;
  progress->addWidget(NewCheck(page, "SyncOptUseCompression", QStringLiteral("Use Compression")), row, 0, 1, 2);
  progress->addWidget(NewCheck(page, "SyncOptIncludeSub", QStringLiteral("Include Sub-Folders")), row, 2, 1, 2);
  progress->addWidget(NewLabel(page, "UseFileDatesLabel", QString()), row, 4, 1, 3);
  ++row;
  progress->addWidget(NewLabel(page, nullptr, QStringLiteral("Folder Count:")), row, 0);
  progress->addWidget(NewValue(page, "PreFolderCount", QStringLiteral("0")), row, 1);
  progress->addWidget(NewGauge(page, "FolderGauge"), row, 2, 1, 5);
  ++row;
  progress->addWidget(NewLabel(page, nullptr, QStringLiteral("Folder File:")), row, 0);
  progress->addWidget(NewValue(page, "CurrentFileNo", QStringLiteral("0")), row, 1);
  auto* of = NewLabel(page, nullptr, QStringLiteral("of"));
  progress->addWidget(of, row, 2);
  progress->addWidget(NewValue(page, "DirFileCount", QStringLiteral("0")), row, 3);
  progress->addWidget(NewGauge(page, "DirGauge"), row, 4, 1, 3);
  ++row;

  auto* filePanel = new QFrame(page);
  filePanel->setObjectName(QStringLiteral("CurrentFilePanel"));
  filePanel->setFrameShape(QFrame::StyledPanel);
  auto* fileGrid = new QGridLayout(filePanel);
  fileGrid->setContentsMargins(4, 2, 4, 2);
  fileGrid->addWidget(NewLabel(filePanel, nullptr, QStringLiteral("File Name:")), 0, 0);
  auto* name = new TShortLabel(QStringLiteral("none"), false, filePanel);
  name->setObjectName(QStringLiteral("CurrentFileName"));
  name->setMinimumWidth(10);
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  fileGrid->addWidget(name, 0, 1, 1, 3);
  fileGrid->addWidget(NewLabel(filePanel, nullptr, QStringLiteral("File Size:")), 1, 0);
  fileGrid->addWidget(NewLabel(filePanel, "ActiveFileSize", QStringLiteral("0")), 1, 1);
  auto* compressing = NewLabel(filePanel, "CompressionMessage", QStringLiteral("Compressing"));
  compressing->setStyleSheet(QStringLiteral("color: #d01010; font-weight: bold;"));
  compressing->hide();
  fileGrid->addWidget(compressing, 1, 2);
  fileGrid->addWidget(NewGauge(filePanel, "FileGauge"), 1, 3);
  auto* skip = NewButton(filePanel, "SkipFileButton", QStringLiteral("Skip File"));
  skip->hide();
  skip->setEnabled(false);
  fileGrid->setColumnStretch(1, 1);
  fileGrid->setColumnStretch(3, 2);
  progress->addWidget(filePanel, row, 0, 1, 7);
  ++row;

  progress->addWidget(NewLabel(page, nullptr, QStringLiteral("Source:")), row, 0);
  auto* source = new TShortLabel(QString(), true, page);
  source->setObjectName(QStringLiteral("SyncSource"));
  source->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  source->setStyleSheet(QStringLiteral("color: navy;"));
  progress->addWidget(source, row, 1, 1, 6);
  ++row;
  progress->addWidget(NewLabel(page, nullptr, QStringLiteral("Target:")), row, 0);
  auto* target = new TShortLabel(QString(), true, page);
  target->setObjectName(QStringLiteral("SyncTarget"));
  target->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  target->setStyleSheet(QStringLiteral("color: navy;"));
  progress->addWidget(target, row, 1, 1, 6);
  progress->setColumnStretch(4, 1);
  progress->setColumnStretch(6, 1);
  outer->addLayout(progress);

  // The black panel at the foot: totals and commands. Its width sets the window's width.
  auto* master = new QFrame(page);
  master->setObjectName(QStringLiteral("MasterControlPanel"));
  master->setAutoFillBackground(true);
  master->setStyleSheet(QStringLiteral(
      "#MasterControlPanel { background: #101010; border-radius: 3px; }"
      "#MasterControlPanel QLabel { color: #f0f0f0; }"
      "#MasterControlPanel QLabel:disabled { color: #7a7a7a; }"
      "#MasterControlPanel QLabel[frameShape=\"6\"] { background: #2a2a2a; color: #ffd040; }"
      "#MasterControlPanel QLabel[frameShape=\"6\"]:disabled { background: #1c1c1c; color: #7a6a30; }"));
  auto* totals = new QGridLayout(master);
  totals->setContentsMargins(8, 6, 8, 6);
  totals->setHorizontalSpacing(6);
  totals->setVerticalSpacing(3);
  totals->addWidget(NewLabel(master, nullptr, QStringLiteral("Files Included:")), 0, 0);
  totals->addWidget(NewValue(master, "TotalFilesCheckedValue", QStringLiteral("0")), 0, 1);
  totals->addWidget(NewLabel(master, nullptr, QStringLiteral("of")), 0, 2);
  totals->addWidget(NewValue(master, "TotalFileCount", QStringLiteral("0")), 0, 3);
  totals->addWidget(NewCheck(master, "SyncOptAdd", QStringLiteral("Added:")), 0, 4);
  totals->addWidget(NewValue(master, "TotFilesAdded", QStringLiteral("0")), 0, 5);
  totals->addWidget(NewLabel(master, nullptr, QStringLiteral("Elapsed Time:")), 0, 6);
  totals->addWidget(NewValue(master, "ElapsedTime", QStringLiteral("0:00:00")), 0, 7);
  totals->addWidget(NewLabel(master, nullptr, QStringLiteral("Avail. Target Space:")), 1, 0);
  totals->addWidget(NewValue(master, "RemainingTargetSpace", QStringLiteral("0")), 1, 1, 1, 3);
  totals->addWidget(NewCheck(master, "SyncOptUpdate", QStringLiteral("Updated:")), 1, 4);
  totals->addWidget(NewValue(master, "TotFilesUpdated", QStringLiteral("0")), 1, 5);
  auto* commands = new QHBoxLayout;
  auto* sync = NewButton(master, "SyncButton", QStringLiteral("&Synchronize Source and Target"));
  commands->addWidget(sync, 1);
  commands->addWidget(NewCheck(master, "SyncOptReplicate", QStringLiteral("Replicate Folders")));
  auto* batch = NewCheck(master, "RunBatchList", QStringLiteral("Run Batch List"));
  batch->setToolTip(QStringLiteral("Process all folders in current batch listing"));
  batch->setEnabled(false);
  commands->addWidget(batch);
  totals->addLayout(commands, 2, 0, 1, 8);
  // The check boxes take light captions on the dark panel, but keep a dark mark in a light box:
  // a light mark on white reads as a box that cannot be clicked.
  for (auto* box : master->findChildren<QCheckBox*>()) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7a, 0x7a, 0x7a));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x9a, 0x9a, 0x9a));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x20, 0x20, 0x20));
    box->setPalette(palette);
  }
  outer->addWidget(master);
  return page;
}

}  // namespace halvoren::ui
