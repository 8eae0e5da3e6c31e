/*
 * Drives the folder panels of a live window with synthetic mouse events and direct widget calls,
 * and saves a picture after each step. One call covers one of two stages: before a run it pictures
 * the file list, the popups and a network root, and after a run the archive list of the target.
 * Each picture is cut from the screen, not rendered from the widgets, so pending events are
 * handled first and each popup is closed before the next step.
 */
#include "ui/panels/panel_screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QMouseEvent>
#include <QTreeWidget>
#include <cstdio>

#include "engine/context.h"
#include "platform/paths.h"
#include "ui/main_sync_form.h"
#include "ui/panels/folder_panel.h"
#include "ui/panels/folder_panels.h"

namespace halvoren::ui {

namespace {

// Handling one event can post others, such as a layout request followed by a paint, so the queue
// is emptied several times before a picture.
void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The window with whatever popup is open over it, cut from the screen.
void GrabScreen(TMainSyncForm& form, const QString& path) {
  Settle();
  QScreen* screen = form.screen();
  // Popups may hang over the right and lower edges, so the cut is larger than the window: a frame
  // of 1000 by 700 gives a picture of 1200 by 820.
  const QRect frame = form.frameGeometry().adjusted(0, 0, 200, 120);
  screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
}

// A press and release of `button` at `at` in the view, as the pointer gives them.
void Click(QAbstractItemView* view, Qt::MouseButton button, QPoint at, bool press) {
  // Mouse events of an item view go to its viewport, and `at` is in the viewport's coordinates.
  QWidget* target = view->viewport();
  const QPointF local(at);
  const QPointF global(target->mapToGlobal(at));
  if (press) {
    QMouseEvent down(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
  }
  // By the release the button is no longer held, hence NoButton as the held state. With `press`
  // false this is the only event sent, as for each right click below.
  QMouseEvent up(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &up);
}

}  // namespace

// With `afterRun` false the function returns before the archive part; with true it skips all the
// popups of the first part.
void TakePanelScreenshots(TMainSyncForm& form, const QString& folder, bool afterRun) {
  TFolderPanels& panels = form.FolderPanels();
  TFolderPanel& source = panels.Panel(engine::Side::Source);
  TFolderPanel& target = panels.Panel(engine::Side::Target);
  form.SetTabs1AndMenus(0);
  const auto file = [&](const char* name) { return folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"); };
  if (!afterRun) {
    GrabScreen(form, file("panels-files"));
    // The file popup over three selected files, and over one.
    QListView* list = source.FileList;
    // The left click comes first, so that the right button's release finds the row under it
    // already chosen.
    const auto rightClick = [](QAbstractItemView* view, QPoint at) {
      Click(view, Qt::LeftButton, at, true);
      Click(view, Qt::RightButton, at, false);
    };
    // Rows 1 to 3 are used below, so at least four rows are needed; a shorter list gets no file
    // popup pictures.
    if (list->model()->rowCount() > 3) {
      const QRect first = list->visualRect(list->model()->index(1, 0));
      rightClick(list, first.center());
      GrabScreen(form, file("panels-popup-file"));
      panels.FilePopUpMenu1->close();
      list->selectionModel()->select(QItemSelection(list->model()->index(1, 0), list->model()->index(3, 0)),
                                     QItemSelectionModel::ClearAndSelect);
      // Only the right release is sent here: a plain left press could reduce the three selected
      // rows to one.
      Click(list, Qt::RightButton, first.center(), false);
      GrabScreen(form, file("panels-popup-file-three"));
      panels.FilePopUpMenu1->close();
    }
    QTreeWidget* tree = source.FolderBox;
    if (QTreeWidgetItem* item = tree->currentItem()) {
      const QPoint at = tree->visualItemRect(item).center();
      Click(tree, Qt::RightButton, at, false);
      GrabScreen(form, file("panels-popup-folder"));
      panels.DirPopUpMenu1->close();
    }
    emit target.DriveBox->customContextMenuRequested(QPoint(10, 10));
    GrabScreen(form, file("panels-popup-drive"));
    panels.DrivePopupMenu1->close();
    // A network root in the drive boxes, with its picture.
    (void)panels.EnsureNetworkRoot("//fileserver/public/backup", engine::Side::Target);
    target.DriveBox->showPopup();
    GrabScreen(form, file("panels-network-root"));
    target.DriveBox->hidePopup();
    Settle();
    return;
  }
  // After the archive run the source's copy in the target holds its archive: the red list of
  // its members.
  engine::SyncContext& context = form.Context();
  const std::string copy = platform::AddBackslash(context.TargetPanel.Folder) +
                           platform::LastPathPart(platform::WithoutTrailingSlash(context.SourcePanel.Folder));
  (void)panels.MoveFolderBox(engine::Side::Target, copy);
  if (target.ViewCompressed->isEnabled()) {
    // A click toggles the button, so one that is already checked is left alone.
    if (!target.ViewCompressed->isChecked()) target.ViewCompressed->click();
    GrabScreen(form, file("panels-archive-red"));
    QListView* list = target.FileList;
    if (list->model()->rowCount() > 0) {
      const QRect first = list->visualRect(list->model()->index(0, 0));
      Click(list, Qt::LeftButton, first.center(), true);
      Click(list, Qt::RightButton, first.center(), false);
      GrabScreen(form, file("panels-popup-archive"));
      panels.FilePopUpMenu1->close();
    }
    // The button is checked by now in either case, so this click switches the archive view off
    // again.
    target.ViewCompressed->click();
  } else {
    std::fprintf(stderr, "no archive in %s: the red list is not pictured\n", copy.c_str());
  }
  Settle();
}

}  // namespace halvoren::ui
