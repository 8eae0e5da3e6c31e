/*
 * Lays out the page in two parts: a seven-column grid showing the progress of a run, and below it
 * a dark panel with totals and commands. The constructor creates the controls, gives the value
 * labels starting texts such as "0", and stores what others need in public members. Nothing is
 * connected here, so updating, showing and enabling the controls is left to the page's users. No
 * tab order is set, so the keyboard focus follows the order of creation.
 */
#include "ui/synchronize_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets.h"

namespace halvoren::ui {

namespace {

// Makes a folder label that does not push the window wider: with the horizontal policy Ignored the
// layout disregards the text's width, so a long path gets whatever room its columns have.
TShortLabel* FolderLabel(QWidget* parent, const char* name) {
  auto* label = new TShortLabel(QString(), true, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setStyleSheet(QStringLiteral("color: navy;"));
  return label;
}

}  // namespace

TSynchronizePage::TSynchronizePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SynchronizePage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(4);

  auto* progress = new QGridLayout;
  progress->setHorizontalSpacing(6);
  progress->setVerticalSpacing(3);
  // Counts the grid rows, so a row can be put in without renumbering those below. The spans of a
  // row have to stay within columns 0 to 6; the first uses 2 + 2 + 3.
  int row = 0;
  SyncOptUseCompression = NewCheck(this, "SyncOptUseCompression", QStringLiteral("Use Compression"));
  progress->addWidget(SyncOptUseCompression, row, 0, 1, 2);
  SyncOptIncludeSub = NewCheck(this, "SyncOptIncludeSub", QStringLiteral("Include Sub-Folders"));
  progress->addWidget(SyncOptIncludeSub, row, 2, 1, 2);
  UseFileDatesLabel = NewLabel(this, "UseFileDatesLabel", QString());
  progress->addWidget(UseFileDatesLabel, row, 4, 1, 3);
  ++row;
  progress->addWidget(NewLabel(this, nullptr, QStringLiteral("Folder Count:")), row, 0);
  PreFolderCount = NewValue(this, "PreFolderCount", QStringLiteral("0"));
  progress->addWidget(PreFolderCount, row, 1);
  FolderGauge = NewGauge(this, "FolderGauge");
  progress->addWidget(FolderGauge, row, 2, 1, 5);
  ++row;
  progress->addWidget(NewLabel(this, nullptr, QStringLiteral("Folder File:")), row, 0);
  CurrentFileNo = NewValue(this, "CurrentFileNo", QStringLiteral("0"));
  progress->addWidget(CurrentFileNo, row, 1);
  auto* of = NewLabel(this, nullptr, QStringLiteral("of"));
  progress->addWidget(of, row, 2);
  DirFileCount = NewValue(this, "DirFileCount", QStringLiteral("0"));
  progress->addWidget(DirFileCount, row, 3);
  DirGauge = NewGauge(this, "DirGauge");
  progress->addWidget(DirGauge, row, 4, 1, 3);
  ++row;

  CurrentFilePanel = new QFrame(this);
  CurrentFilePanel->setObjectName(QStringLiteral("CurrentFilePanel"));
  CurrentFilePanel->setFrameShape(QFrame::StyledPanel);
  auto* fileGrid = new QGridLayout(CurrentFilePanel);
  fileGrid->setContentsMargins(4, 2, 4, 2);
  fileGrid->addWidget(NewLabel(CurrentFilePanel, nullptr, QStringLiteral("File Name:")), 0, 0);
  CurrentFileName = new TShortLabel(QStringLiteral("none"), false, CurrentFilePanel);
  CurrentFileName->setObjectName(QStringLiteral("CurrentFileName"));
  // With the policy Ignored the layout could shrink the label to nothing; this leaves it at least
  // 10 pixels.
  CurrentFileName->setMinimumWidth(10);
  CurrentFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  fileGrid->addWidget(CurrentFileName, 0, 1, 1, 3);
  fileGrid->addWidget(NewLabel(CurrentFilePanel, nullptr, QStringLiteral("File Size:")), 1, 0);
  ActiveFileSize = NewLabel(CurrentFilePanel, "ActiveFileSize", QStringLiteral("0"));
  fileGrid->addWidget(ActiveFileSize, 1, 1);
  CompressionMessage = NewLabel(CurrentFilePanel, "CompressionMessage", QStringLiteral("Compressing"));
  CompressionMessage->setStyleSheet(QStringLiteral("color: #d01010; font-weight: bold;"));
  // While hidden the message takes no room in the layout; the gauge beside it gives way when it
  // appears.
  CompressionMessage->hide();
  fileGrid->addWidget(CompressionMessage, 1, 2);
  FileGauge = NewGauge(CurrentFilePanel, "FileGauge");
  fileGrid->addWidget(FileGauge, 1, 3);
  SkipFileButton = NewButton(CurrentFilePanel, "SkipFileButton", QStringLiteral("Skip File"));
  SkipFileButton->hide();
  SkipFileButton->setEnabled(false);
  fileGrid->setColumnStretch(1, 1);
  // The gauge's column has twice the stretch of the size's, so a wider window mostly widens the
  // gauge.
  fileGrid->setColumnStretch(3, 2);
  progress->addWidget(CurrentFilePanel, row, 0, 1, 7);
  ++row;

  progress->addWidget(NewLabel(this, nullptr, QStringLiteral("Source:")), row, 0);
  SyncSource = FolderLabel(this, "SyncSource");
  progress->addWidget(SyncSource, row, 1, 1, 6);
  ++row;
  progress->addWidget(NewLabel(this, nullptr, QStringLiteral("Target:")), row, 0);
  SyncTarget = FolderLabel(this, "SyncTarget");
  progress->addWidget(SyncTarget, row, 1, 1, 6);
  // Spare width goes to columns 4 and 6, which both gauges cross, so the captions and counts to
  // their left do not spread out.
  progress->setColumnStretch(4, 1);
  progress->setColumnStretch(6, 1);
  outer->addLayout(progress);

  // The black panel at the foot: totals and commands. Its width sets the window's width.
  auto* master = new QFrame(this);
  MasterControlPanel = master;
  // The style sheet below selects by this name; renaming it here alone would lose the panel's
  // colours.
  master->setObjectName(QStringLiteral("MasterControlPanel"));
  master->setAutoFillBackground(true);
  // A frameShape of 6 is QFrame::StyledPanel, so labels framed that way get a darker field with
  // yellow text. The rules for framed labels must stay after the plain ones, because
  // "QLabel:disabled" and the framed rule are equally specific and the later one wins. Only labels
  // are covered; the check boxes get their colours from the palette loop below.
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
  TotalFilesCheckedValue = NewValue(master, "TotalFilesCheckedValue", QStringLiteral("0"));
  totals->addWidget(TotalFilesCheckedValue, 0, 1);
  totals->addWidget(NewLabel(master, nullptr, QStringLiteral("of")), 0, 2);
  TotalFileCount = NewValue(master, "TotalFileCount", QStringLiteral("0"));
  totals->addWidget(TotalFileCount, 0, 3);
  SyncOptAdd = NewCheck(master, "SyncOptAdd", QStringLiteral("Added:"));
  totals->addWidget(SyncOptAdd, 0, 4);
  TotFilesAdded = NewValue(master, "TotFilesAdded", QStringLiteral("0"));
  totals->addWidget(TotFilesAdded, 0, 5);
  totals->addWidget(NewLabel(master, nullptr, QStringLiteral("Elapsed Time:")), 0, 6);
  ElapsedTime = NewValue(master, "ElapsedTime", QStringLiteral("0:00:00"));
  totals->addWidget(ElapsedTime, 0, 7);
  totals->addWidget(NewLabel(master, nullptr, QStringLiteral("Avail. Target Space:")), 1, 0);
  RemainingTargetSpace = NewValue(master, "RemainingTargetSpace", QStringLiteral("0"));
  // Spans columns 1 to 3, the same width as the two counts with "of" above, so a long number has
  // room.
  totals->addWidget(RemainingTargetSpace, 1, 1, 1, 3);
  SyncOptUpdate = NewCheck(master, "SyncOptUpdate", QStringLiteral("Updated:"));
  totals->addWidget(SyncOptUpdate, 1, 4);
  TotFilesUpdated = NewValue(master, "TotFilesUpdated", QStringLiteral("0"));
  totals->addWidget(TotFilesUpdated, 1, 5);
  // One row across all eight columns, so the widths of the commands are not tied to single columns
  // of the totals. The button has the only stretch and takes what the check boxes leave.
  auto* commands = new QHBoxLayout;
  SyncButton = NewButton(master, "SyncButton", QStringLiteral("&Synchronize Source and Target"));
  commands->addWidget(SyncButton, 1);
  SyncOptReplicate = NewCheck(master, "SyncOptReplicate", QStringLiteral("Replicate Folders"));
  commands->addWidget(SyncOptReplicate);
  RunBatchList = NewCheck(master, "RunBatchList", QStringLiteral("Run Batch List"));
  RunBatchList->setToolTip(QStringLiteral("Process all folders in current batch listing"));
  // Starts disabled, and nothing on the page enables it; whoever uses the page has to.
  RunBatchList->setEnabled(false);
  commands->addWidget(RunBatchList);
  totals->addLayout(commands, 2, 0, 1, 8);
  // The check boxes take light captions on the dark panel, but keep a dark mark in a light box:
  // a light mark on white reads as a box that cannot be clicked.
  for (auto* box : {SyncOptAdd, SyncOptUpdate, SyncOptReplicate, RunBatchList}) {
    QPalette palette = box->palette();
    // Active and Inactive are both set, or the captions would change colour when the window loses
    // the focus.
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7a, 0x7a, 0x7a));
    // Base fills the box and Text draws its mark. They are changed for the disabled state only, so
    // an enabled box stays lighter and can be told apart.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x9a, 0x9a, 0x9a));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x20, 0x20, 0x20));
    box->setPalette(palette);
  }
  outer->addWidget(master);
}

}  // namespace halvoren::ui
