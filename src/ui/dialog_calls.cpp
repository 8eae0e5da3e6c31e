#include "ui/dialog_calls.h"

#include <QPointer>

#include "ui/dialogs/about_box.h"
#include "ui/dialogs/deletion_warning.h"
#include "ui/dialogs/help_window.h"
#include "ui/dialogs/replicate_notice.h"

namespace halvoren::ui {

bool ShowReplicateNoticeDialog(QWidget* owner, int& deletionDelay) {
  return ShowReplicateNotice(owner, deletionDelay) == engine::kMrOk;
}

engine::DeletionWarningResult ShowDeletionWarningDialog(QWidget* owner, int count, int seconds,
                                                        bool manualDeleteEnabled) {
  return ShowDeletionWarning(owner, count, seconds, manualDeleteEnabled);
}

TAboutBox* AboutWindow(QWidget* owner) {
  // One about window for the program's life, as its menu item brings the same one forward. It
  // is owned by the main window and goes with it.
  static QPointer<TAboutBox> about;
  if (about.isNull()) about = new TAboutBox(HALVOREN_PROGRAM_NAME, HALVOREN_VERSION, owner);
  return about.data();
}

void ShowAboutWindow(QWidget* owner) { AboutWindow(owner)->ShowAbout(); }

void ShowHelpWindow(int context) { ShowHelp(context); }

void ShowHelpContents(int context) { ShowHelp(0, context); }

}  // namespace halvoren::ui
