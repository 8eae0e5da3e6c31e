#include "ui/dialog_calls.h"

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

void ShowAboutWindow(QWidget* owner) {
  // One about window for the program's life, as its menu item brings the same one forward.
  static TAboutBox* about = nullptr;
  if (about == nullptr) about = new TAboutBox(HALVOREN_PROGRAM_NAME, HALVOREN_VERSION, owner);
  about->ShowAbout();
}

void ShowHelpWindow(int context) { ShowHelp(context); }

}  // namespace halvoren::ui
