// A test aid of the screenshots: the folder panels with each of their popups open, a network
// root in the drive box and an archive shown as a red list.
#pragma once

#include <QString>

namespace halvoren::ui {

class TMainSyncForm;

// Pictures of the "Folder Selection" page into `folder`, named "panels-*.png"; the page is
// shown and left as it was found.
void TakePanelScreenshots(TMainSyncForm& form, const QString& folder, bool afterRun);

}  // namespace halvoren::ui
