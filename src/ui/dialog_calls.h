// The dialogs of the window that a run or a menu item needs, called through small functions so
// that their forms can change without the callers.
#pragma once

class QWidget;

namespace halvoren::ui {

// The "Replicate Notice": true for OK; `deletionDelay` keeps its value.
[[nodiscard]] bool ShowReplicateNoticeDialog(QWidget* owner, int& deletionDelay);
// The "File/Folder Deletion Warning": 0 continue, 1 cancel.
[[nodiscard]] int ShowDeletionWarningDialog(QWidget* owner, int count, int seconds);
// The about window.
void ShowAboutWindow(QWidget* owner);
// The help document.
void ShowHelpWindow(QWidget* owner);

}  // namespace halvoren::ui
