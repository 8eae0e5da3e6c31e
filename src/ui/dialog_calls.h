// The dialogs of the window that a run or a menu item needs, called through small functions so
// that their forms can change without the callers.
#pragma once

#include "engine/host.h"

class QWidget;

namespace halvoren::ui {

// The "Replicate Notice": true for OK, with the seconds typed in `deletionDelay`.
[[nodiscard]] bool ShowReplicateNoticeDialog(QWidget* owner, int& deletionDelay);
// The "File/Folder Deletion Warning" with its countdown.
[[nodiscard]] engine::DeletionWarningResult ShowDeletionWarningDialog(QWidget* owner, int count, int seconds,
                                                                      bool manualDeleteEnabled);
class TAboutBox;
// The program's one about window (also the start-up splash), made on first use.
[[nodiscard]] TAboutBox* AboutWindow(QWidget* owner);
// The about window, shown without waiting and brought to the front when it is open already.
void ShowAboutWindow(QWidget* owner);
// The help window at the page of `context`.
void ShowHelpWindow(int context);
// The help window at its contents, with the page of `context` one button away.
void ShowHelpContents(int context);

}  // namespace halvoren::ui
