#include "ui/dialog_calls.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace halvoren::ui {

bool ShowReplicateNoticeDialog(QWidget* owner, int& deletionDelay) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Replicate Notice"),
                  QStringLiteral("Unmatched target files and folders will be deleted after a countdown of %1 "
                                 "seconds.\nContinue?")
                      .arg(deletionDelay),
                  QMessageBox::Ok | QMessageBox::Cancel, owner);
  return box.exec() == QMessageBox::Ok;
}

int ShowDeletionWarningDialog(QWidget* owner, int count, int seconds) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("File/Folder Deletion Warning"),
                  QStringLiteral("%1 unmatched target items are about to be deleted (countdown %2 seconds).")
                      .arg(count)
                      .arg(seconds),
                  QMessageBox::NoButton, owner);
  QPushButton* go = box.addButton(QStringLiteral("&Continue"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(go);
  box.exec();
  return box.clickedButton() == go ? 0 : 1;
}

void ShowAboutWindow(QWidget* owner) {
  QMessageBox::about(owner, QStringLiteral("About Halvoren"),
                     QStringLiteral("Halvoren Version 3.5\nFolder synchronisation."));
}

void ShowHelpWindow(QWidget*) {
  // The help document lies in share/halvoren/help beside bin/, built or installed.
  const QString bin = QCoreApplication::applicationDirPath();
  const QString path = QDir(bin).absoluteFilePath(QStringLiteral("../share/halvoren/help/index.html"));
  if (QFileInfo::exists(path)) QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(path)));
}

}  // namespace halvoren::ui
