/*
 * Keeps one report window in step with the main window's controls that open and hide it. The
 * button and menu item call Toggle; right clicks and Shift+V reach ShowPage through the event
 * filter, and ShowPage goes on through Toggle when the window is hidden. No flag records whether
 * the window is shown: isHidden() is asked each time, and RepaintToggle derives the caption and
 * check mark from it. Moves and resizes go through the event filter and KeepPlace into the
 * settings, where Place finds them at the next opening.
 */
#include "ui/report/report_toggle.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include "engine/context.h"
#include "reporting/report_entry.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "ui/report/report_form.h"

namespace halvoren::ui {

TReportToggle::TReportToggle(engine::SyncContext& context, settings::SettingsState& settings,
                             platform::FileSystem& fs, const std::string& defaultConfigFile, const Controls& controls)
    : QObject(controls.MainWindow), context_(context), settings_(settings), controls_(controls) {
  setObjectName(QStringLiteral("ReportToggle"));
  settings::ReadReportWindowPosition(settings_, fs, defaultConfigFile);
  window_ = new TReportForm(context_, controls_.MainWindow);
  useReportForm_ = context_.Options.UseReportForm;
  window_->installEventFilter(this);
  // These four may be null and are then not watched; MainWindow, DisplayButton and MenuItem are
  // used unchecked and must be set.
  for (QWidget* watched : {static_cast<QWidget*>(controls_.StatusPanel), static_cast<QWidget*>(controls_.TotFilesAdded),
                           static_cast<QWidget*>(controls_.TotFilesUpdated),
                           static_cast<QWidget*>(controls_.UseLogFileCheck)}) {
    if (watched != nullptr) watched->installEventFilter(this);
  }
  connect(controls_.DisplayButton, &QPushButton::clicked, this, &TReportToggle::Toggle);
  connect(controls_.MenuItem, &QAction::triggered, this, &TReportToggle::Toggle);
  connect(window_, &TReportForm::visibilityChanged, this, &TReportToggle::RepaintToggle);
  connect(window_, &TReportForm::focusMainWindow, this, [this] {
    controls_.MainWindow->raise();
    controls_.MainWindow->activateWindow();
  });
  RepaintToggle();
}

TReportToggle::~TReportToggle() = default;

void TReportToggle::Toggle() {
  // A minimized window does not count as hidden, so Toggle hides it, while ShowPage restores it.
  if (window_->isHidden()) {
    Place();
    window_->show();
    window_->raise();
    window_->activateWindow();
  } else {
    window_->hide();
  }
  RepaintToggle();
}

void TReportToggle::ShowPage(int category) {
  window_->SelectPage(category);
  if (window_->isHidden()) {
    Toggle();
    return;
  }
  if (window_->isMinimized()) window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

void TReportToggle::ShowUnmatchedToDelete() {
  ShowPage(reporting::kUnMatched);
  window_->List(reporting::kUnMatched)->selectAll();
}

void TReportToggle::Repainted(engine::Changed what) {
  if (what == engine::Changed::Counters || what == engine::Changed::Everything) window_->RepaintNumbers();
  if (what != engine::Changed::Options && what != engine::Changed::Everything) return;
  // Compared with the last value seen, so that only a real switch, on or off, hides the window;
  // other option changes leave it open.
  if (context_.Options.UseReportForm == useReportForm_) return;
  useReportForm_ = context_.Options.UseReportForm;
  if (!window_->isHidden()) window_->hide();
  RepaintToggle();
}

void TReportToggle::RepaintToggle() {
  const bool shown = !window_->isHidden();
  controls_.DisplayButton->setText(shown ? QStringLiteral("Hide &Reports") : QStringLiteral("Display &Reports"));
  // setChecked emits toggled and not triggered, so this does not call Toggle again.
  controls_.MenuItem->setChecked(shown);
}

void TReportToggle::Place() {
  QSize size = window_->size();
  // If either stored measure is zero or less, the window keeps its own size.
  if (settings_.ReportWidth > 0 && settings_.ReportHeight > 0) size = QSize(settings_.ReportWidth, settings_.ReportHeight);
  QPoint place(settings_.ReportLeft, settings_.ReportTop);
  // A place kept from a larger screen (or a larger scale factor now) still puts the whole window
  // on the screen it opens on.
  const QScreen* screen = QGuiApplication::screenAt(place + QPoint(20, 20));
  if (screen == nullptr) screen = controls_.MainWindow->screen();
  if (screen != nullptr) {
    const QRect room = screen->availableGeometry();
    size = size.boundedTo(room.size() - QSize(16, 40));
    // The inner max keeps the upper bound from falling below the lower, which std::clamp does not
    // allow. With room of 1920x1040 at 0,0, a stored 2500x1200 shrinks to 1904x1000; the upper
    // bound for x would be 1919 - 1904 - 16 = -1 and becomes 0.
    place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() - size.width() - 16)));
    place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() - size.height() - 40)));
  }
  window_->resize(size);
  window_->move(place);
}

void TReportToggle::KeepPlace() {
  if (window_->isHidden() || window_->isMinimized() || window_->isMaximized()) return;
  // x() and y() count the window frame while width() and height() do not, which matches the move()
  // and resize() in Place.
  settings_.ReportLeft = window_->x();
  settings_.ReportTop = window_->y();
  settings_.ReportWidth = window_->width();
  settings_.ReportHeight = window_->height();
}

bool TReportToggle::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) KeepPlace();
    return false;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton || !context_.Options.UseReportForm) return false;
    int page = -1;
    // Matched by its wording: if the status text is changed elsewhere, this click no longer opens
    // the messages.
    if (watched == controls_.StatusPanel &&
        controls_.StatusPanel->text() == QStringLiteral("Done: There are messages!")) {
      page = reporting::kMessages;
    } else if (watched == controls_.TotFilesAdded && controls_.TotFilesAdded->text() != QStringLiteral("0")) {
      page = reporting::kAdded;
    } else if (watched == controls_.TotFilesUpdated && controls_.TotFilesUpdated->text() != QStringLiteral("0")) {
      page = reporting::kUpdated;
    }
    if (page >= 0) ShowPage(page);
    return false;
  }
  if (watched == controls_.UseLogFileCheck &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held key repeats as further presses and releases; skipping those leaves one release for
    // each stroke.
    if (key->key() != Qt::Key_V || key->isAutoRepeat()) return false;
    const bool shifted = (key->modifiers() & Qt::ShiftModifier) != 0;
    if (event->type() == QEvent::KeyPress) {
      shiftedV_ = shifted;
      return false;
    }
    // Shift let go a moment before V still typed a Shift+V.
    const bool typed = shifted || shiftedV_;
    shiftedV_ = false;
    if (typed) ShowPage(window_->CurrentPage());
  }
  return false;
}

}  // namespace halvoren::ui
