#include "ui/main_sync_form.h"

#include "ui/batch/batch_commands.h"
#include "ui/batch/batch_grid_model.h"
#include "ui/tray/tray_icon.h"
#include "ui/dialogs/custom_text.h"
#include "ui/dialogs/help_window.h"
#include "ui/dialogs/password_forms.h"
#include "ui/dialup_commands.h"
#include "ui/panels/folder_panel.h"
#include "ui/panels/folder_panels.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "automation/admin_password.h"
#include "automation/automation_context.h"
#include "automation/monitor.h"
#include "compression/compressed_commands.h"
#include "compression/compressed_sync.h"
#include "engine/context.h"
#include "engine/date_window.h"
#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/control_states.h"
#include "settings/password.h"
#include "settings/settings_state.h"
#include "ui/option_binding.h"
#include "ui/qt_host.h"
#include "ui/window_start.h"
#include "ui/pages.h"
#include "ui/report/report_toggle.h"
#include "ui/widgets.h"

namespace halvoren::ui {

namespace {

const QString kPageCaptions[] = {QStringLiteral("Folder Selection"), QStringLiteral("Synchronize"),
                                 QStringLiteral("Build Batch Lists")};
const QString kPaneCaptions[] = {QStringLiteral("File Options"),    QStringLiteral("Compression"),
                                 QStringLiteral("Reporting"),       QStringLiteral("Run Batch Lists"),
                                 QStringLiteral("Dial-Up Service"), QStringLiteral("Pro Options")};
const char* const kPageItems[] = {"FolderSelections1", "Synchronization1", "BuildBatchList1"};
const char* const kPaneItems[] = {"FileOptions1",   "Compression1",   "ReportingOptions1",
                                  "RunBatchLists1", "DialUpService1", "AdvancedOptions1"};

QString Text(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }
QString Number(std::int64_t value) { return QString::number(value); }

using Widgets = std::initializer_list<QWidget*>;

constexpr const char* kCheckCursorProperty = "halvorenCheckCursor";

}  // namespace

TMainSyncForm::TMainSyncForm(engine::SyncContext& context, settings::SettingsState& settings,
                             platform::FileSystem& fs, std::string defaultConfigFile, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      settings_(settings),
      fs_(fs),
      defaultConfigFile_(std::move(defaultConfigFile)) {
  setObjectName(QStringLiteral("MainSyncForm"));
  // The version of the build, the same that the about box and the package show.
  ShowDefaultTitle();
  QIcon icon;
  icon.addFile(QStringLiteral(":/halvoren/64x64/apps/halvoren.png"));
  icon.addFile(QStringLiteral(":/halvoren/128x128/apps/halvoren.png"));
  setWindowIcon(icon);
  // The dialogs and the help window carry the same picture.
  if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(icon);
  BuildBands();
  folderPanels_ = new TFolderPanels(*this, fs_, *panes_.FolderSelection->SourcePanel, *panes_.FolderSelection->TargetPanel);
  BuildMenus();
  binding_ = new TOptionBinding(*this);
  binding_->Connect();
  batch_ = new TBatchCommands(*this, fs_, defaultConfigFile_);
  WireCommands();
  reportToggle_ = new TReportToggle(
      context_, settings_, fs_, defaultConfigFile_,
      {this, panes_.Reporting->DisplayReportFormButton, MenuItem("DisplayReportingForm1"), statusPanel_,
       panes_.Synchronize->TotFilesAdded, panes_.Synchronize->TotFilesUpdated, panes_.Reporting->UseLogFileCheck});
  // Also installs the window's filter of the whole application: key presses reach the
  // window's text fields first, and the filter sees them on their way.
  WireCursorsAndHints();
  elapsedTimer_.setInterval(1000);
  connect(&elapsedTimer_, &QTimer::timeout, this, &TMainSyncForm::ElapsedTick);
  if (context_.Options.UseFileDatesLabel.empty()) engine::UpdateDateWindow(context_.Options, platform::DosToday(context_.Time));
  ComputeSizes();
  Repaint(engine::Changed::Everything);
  SetTabs1AndMenus(settings_.ShowTopMenu);
  SetTabs2AndMenus(settings_.ShowBottomMenu);
  MenuItem("ExpandOptions1")->setChecked(settings_.ExpandOptionsDisplay);
  ApplyDisplayState();
}

TMainSyncForm::~TMainSyncForm() {
  // The command objects watch the form's controls and call back into the form: they go first, so
  // that no event of a control being destroyed reaches them while the form is half gone.
  delete batch_;
  batch_ = nullptr;
  delete reportToggle_;
  reportToggle_ = nullptr;
  delete dialUpCommands_;
  dialUpCommands_ = nullptr;
  delete binding_;
  binding_ = nullptr;
}

void TMainSyncForm::BuildBands() {
  auto* central = new QWidget(this);
  auto* stack = new QVBoxLayout(central);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  // The pages, panes and their tabs scroll when the screen is smaller than the window; the
  // message bar with Stop and Exit stays below them, on the screen.
  auto* scroll = new QScrollArea(central);
  scroll->setObjectName(QStringLiteral("BandsScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* bandsWidget = new QWidget(scroll);
  auto* bands = new QVBoxLayout(bandsWidget);
  bands->setContentsMargins(0, 0, 0, 0);
  bands->setSpacing(0);
  QWidget* const window = central;
  // The bands below are made inside the scrolled widget.
  central = bandsWidget;

  notebook1_ = new QStackedWidget(central);
  notebook1_->setObjectName(QStringLiteral("Notebook1"));
  panes_.FolderSelection =
      new TFolderSelectionPage(notebook1_, context_.SourcePanel.List, context_.TargetPanel.List);
  panes_.Synchronize = new TSynchronizePage(notebook1_);
  panes_.BatchLists = new TBatchListsPage(notebook1_);
  notebook1_->addWidget(panes_.FolderSelection);
  notebook1_->addWidget(panes_.Synchronize);
  notebook1_->addWidget(panes_.BatchLists);
  bands->addWidget(notebook1_);
  tabSet1_ = new QTabBar(central);
  tabSet1_->setObjectName(QStringLiteral("TabSet1"));
  tabSet1_->setShape(QTabBar::RoundedSouth);
  tabSet1_->setDrawBase(false);
  for (const QString& caption : kPageCaptions) tabSet1_->addTab(caption);
  bands->addWidget(tabSet1_);

  separator_ = new QFrame(central);
  separator_->setObjectName(QStringLiteral("SeparatorPanel"));
  separator_->setFrameShape(QFrame::HLine);
  separator_->setFrameShadow(QFrame::Sunken);
  separator_->setFixedHeight(2);
  bands->addWidget(separator_);
  notebook2_ = new QStackedWidget(central);
  notebook2_->setObjectName(QStringLiteral("Notebook2"));
  // Pane order differs from the tab order on purpose: the tabs choose a pane by its caption.
  const struct {
    QWidget* Pane;
    QString Caption;
  } panes[] = {
      {panes_.FileOptions = new TFileOptionsPane(notebook2_), kPaneCaptions[0]},
      {panes_.Compression = new TCompressionPane(notebook2_), kPaneCaptions[1]},
      {panes_.Reporting = new TReportingPane(notebook2_), kPaneCaptions[2]},
      {panes_.RunBatch = new TRunBatchPane(notebook2_), kPaneCaptions[3]},
      {panes_.DialUp = new TDialUpPane(notebook2_), kPaneCaptions[4]},
      {panes_.ProOptions = new TProOptionsPane(notebook2_), kPaneCaptions[5]},
      {panes_.TargetDelta = new TTargetDeltaPane(notebook2_), QStringLiteral("Target Delta")},
  };
  for (const auto& pane : panes) {
    pane.Pane->setProperty("caption", pane.Caption);
    notebook2_->addWidget(pane.Pane);
  }
  bands->addWidget(notebook2_);
  tabSet2_ = new QTabBar(central);
  tabSet2_->setObjectName(QStringLiteral("TabSet2"));
  tabSet2_->setShape(QTabBar::RoundedSouth);
  tabSet2_->setDrawBase(false);
  for (const QString& caption : kPaneCaptions) tabSet2_->addTab(caption);
  bands->addWidget(tabSet2_);

  scroll->setWidget(bandsWidget);
  central = window;
  stack->addWidget(scroll, 1);
  msgPanel_ = new QFrame(central);
  msgPanel_->setObjectName(QStringLiteral("MsgPanel"));
  msgPanel_->setFrameShape(QFrame::StyledPanel);
  auto* bar = new QHBoxLayout(msgPanel_);
  bar->setContentsMargins(4, 2, 4, 2);
  statusPanel_ = NewLabel(msgPanel_, "StatusPanel", QStringLiteral("Waiting"));
  statusPanel_->setFrameShape(QFrame::Panel);
  statusPanel_->setFrameShadow(QFrame::Sunken);
  statusPanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(statusPanel_, 1);
  stopButton_ = NewButton(msgPanel_, "StopButton", QStringLiteral("&Stop"));
  stopButton_->setEnabled(false);
  bar->addWidget(stopButton_);
  // Its key is its own: Alt+O opens the "&Options" menu.
  showOptionsButton_ = NewButton(msgPanel_, "ShowOptionsButton", QStringLiteral("O&ptions"));
  showOptionsButton_->setCheckable(true);
  showOptionsButton_->setToolTip(QStringLiteral("Display/hide extended options"));
  bar->addWidget(showOptionsButton_);
  closeButton_ = NewButton(msgPanel_, "CloseButton", QStringLiteral("E&xit"));
  closeButton_->setToolTip(QStringLiteral("Exit this application"));
  bar->addWidget(closeButton_);
  stack->addWidget(msgPanel_);
  setCentralWidget(central);
}

void TMainSyncForm::WireCommands() {
  TFolderSelectionPage& folderPage = *panes_.FolderSelection;
  TSynchronizePage& syncPage = *panes_.Synchronize;
  TCompressionPane& zipPane = *panes_.Compression;
  TReportingPane& reportPane = *panes_.Reporting;
  TProOptionsPane& proPane = *panes_.ProOptions;
  connect(tabSet1_, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0) MainTabChanging(index);
  });
  connect(tabSet1_, &QTabBar::currentChanged, this, [this](int index) {
    if (index < 0) return;
    notebook1_->setCurrentIndex(index);
    SetTabs1AndMenus(index);
  });
  connect(tabSet2_, &QTabBar::currentChanged, this, [this](int index) {
    if (index < 0) return;
    const QString caption = tabSet2_->tabText(index);
    for (const HelpTopic& topic : HelpTopics()) {
      if (caption == QString::fromUtf8(topic.Caption)) helpContext_ = topic.Context;
    }
    for (int i = 0; i < notebook2_->count(); ++i) {
      if (notebook2_->widget(i)->property("caption").toString() == caption) notebook2_->setCurrentIndex(i);
    }
    SetTabs2AndMenus(index);
  });
  connect(stopButton_, &QPushButton::clicked, this, &TMainSyncForm::StopButtonClick);
  connect(showOptionsButton_, &QPushButton::clicked, this, [this] {
    // The button's own checked state follows the display, not the click.
    ShowOptionsButtonClick(true);
  });
  connect(closeButton_, &QPushButton::clicked, this, &TMainSyncForm::ExitCommand);
  connect(syncPage.SyncButton, &QPushButton::clicked, this, &TMainSyncForm::SyncButtonClick);
  connect(reportPane.PreReportButton, &QPushButton::clicked, this, &TMainSyncForm::PreReportButtonClick);
  connect(zipPane.ChgPassWordButton, &QPushButton::clicked, this, &TMainSyncForm::ChangeArchivePassword);
  connect(zipPane.SavePassword, &QPushButton::clicked, this, &TMainSyncForm::SaveArchivePassword);
  connect(proPane.SetAdminPW, &QPushButton::clicked, this, &TMainSyncForm::SetAdministrativePassword);
  connect(reportPane.ViewLog, &QPushButton::clicked, folderPanels_, &TFolderPanels::ViewLog);
  connect(reportPane.ViewPreLog, &QPushButton::clicked, folderPanels_, &TFolderPanels::ViewPreLog);
  connect(folderPage.Image1, &QPushButton::clicked, this, [this] {
    MainTabChanging(1);
    SetTabs1AndMenus(1);
  });
}

void TMainSyncForm::ComputeSizes() {
  TSynchronizePage& syncPage = *panes_.Synchronize;
  // The toolkit's own frame and menu bar stand in for the frame allowance; the bands take the
  // room their widest and tallest page or pane asks for.
  int pageHeight = 0;
  int width = 0;
  for (int i = 0; i < notebook1_->count(); ++i) {
    pageHeight = std::max(pageHeight, notebook1_->widget(i)->sizeHint().height());
    width = std::max(width, notebook1_->widget(i)->sizeHint().width());
  }
  int paneHeight = 0;
  for (int i = 0; i < notebook2_->count(); ++i) {
    paneHeight = std::max(paneHeight, notebook2_->widget(i)->sizeHint().height());
    width = std::max(width, notebook2_->widget(i)->sizeHint().width());
  }
  notebook1_->setFixedHeight(pageHeight);
  notebook2_->setFixedHeight(paneHeight);
  const int master = syncPage.MasterControlPanel->sizeHint().width() + 12;
  windowWidth_ = std::max({width, master, tabSet2_->sizeHint().width(), msgPanel_->sizeHint().width()});
  const int menu = menuBar()->sizeHint().height();
  collapsedHeight_ = menu + pageHeight + tabSet1_->sizeHint().height() + msgPanel_->sizeHint().height();
  expandedHeight_ = collapsedHeight_ + separator_->height() + paneHeight + tabSet2_->sizeHint().height();
}

QSize TMainSyncForm::FittedSize(bool expanded) const {
  int width = windowWidth_;
  int height = expanded ? expandedHeight_ : collapsedHeight_;
  QScreen* screen = this->screen();
  if (screen == nullptr) return {width, height};
  // A screen smaller than the window (a small one, or a large scale factor) gets a window of its
  // size: the pages scroll, and every command stays on the screen.
  const QRect room = screen->availableGeometry();
  const int roomWidth = room.width() - (frameGeometry().width() - geometry().width());
  const int roomHeight = room.height() - (frameGeometry().height() - geometry().height());
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // A scroll bar along one edge takes room from the other, which grows by it where it can.
  if (width > roomWidth) height += bar;
  if (height > roomHeight) width += bar;
  return {std::min(width, roomWidth), std::min(height, roomHeight)};
}

int TMainSyncForm::FittedTop(int top, int height, int screenHeight) {
  if (top + height > screenHeight) top = screenHeight - height - 25;
  return std::max(top, 0);
}

void TMainSyncForm::ShowOptionsButtonClick(bool toggle) {
  QAction* expand = MenuItem("ExpandOptions1");
  if (toggle) expand->setChecked(!expand->isChecked());
  settings_.ExpandOptionsDisplay = expand->isChecked();
  ApplyDisplayState();
}

void TMainSyncForm::ApplyDisplayState() {
  const bool expanded = MenuItem("ExpandOptions1")->isChecked();
  for (const char* item : kPaneItems) MenuItem(item)->setEnabled(expanded);
  separator_->setVisible(expanded);
  notebook2_->setVisible(expanded);
  tabSet2_->setVisible(expanded);
  if (tabSet1_->currentIndex() < 0) tabSet1_->setCurrentIndex(0);
  MenuItem("BuildBatchList1")->setEnabled(expanded && pageBeforeRun_ < 0);
  showOptionsButton_->setChecked(expanded);
  const QSize size = FittedSize(expanded);
  const int width = size.width();
  QScreen* screen = this->screen();
  const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
  const int frameWidth = frameGeometry().width() - geometry().width();
  setFixedSize(size);
  if (screen != nullptr) {
    if (expanded) {
      const int screenHeight = screen->geometry().height();
      const int top = FittedTop(geometry().top(), frameGeometry().height(), screenHeight);
      if (top != geometry().top()) move(x(), top);
    }
    // A window reaching past the screen's right edge comes back onto it; one parked beyond
    // the edge on purpose stays there.
    const int outer = width + frameWidth;
    if (pos().x() <= room.right() && pos().x() + outer > room.right() + 1) {
      move(std::max(room.left(), room.right() + 1 - outer), pos().y());
    }
  }
}

void TMainSyncForm::MainTabChanging(int page) {
  if (page >= 0 && page <= 2) helpContext_ = 4 + page;
  if (page == 2 && pageBeforeRun_ < 0) settings::SetRunBatchList(context_, settings_, false);
}

void TMainSyncForm::SetTabs1AndMenus(int page) {
  for (const char* item : kPageItems) MenuItem(item)->setChecked(false);
  if (page < 0 || page > 2 || page >= tabSet1_->count() || !tabSet1_->isTabVisible(page)) page = 0;
  MenuItem(kPageItems[page])->setChecked(true);
  tabSet1_->setCurrentIndex(page);
  notebook1_->setCurrentIndex(page);
  settings_.ShowTopMenu = page;
  ApplyControlStates();
}

void TMainSyncForm::SetTabs2AndMenus(int pane) {
  for (const char* item : kPaneItems) MenuItem(item)->setChecked(false);
  if (pane < 0 || pane > 5) {
    tabSet2_->setCurrentIndex(0);
    return;
  }
  MenuItem(kPaneItems[pane])->setChecked(true);
  tabSet2_->setCurrentIndex(pane);
  settings_.ShowBottomMenu = pane;
}

void TMainSyncForm::SetDialUp(connections::DialUp* dialUp, connections::DialUpService* service,
                              connections::ShareService* shares) {
  shares_ = shares;
  delete dialUpCommands_;
  dialUpCommands_ = nullptr;
  if (dialUp != nullptr && service != nullptr) dialUpCommands_ = new TDialUpCommands(*this, *panes_.DialUp, *dialUp, *service);
}

void TMainSyncForm::StatusMsg(const std::string& text) { context_.StatusMsg(text); }

void TMainSyncForm::ShowStatusText(const std::string& text) {
  if (statusObserver_ != nullptr) statusObserver_->StatusShown(text);
  statusPanel_->setText(Text(text));
  // Shown at once, not at the next idle moment: a run may not return to the loop for a while.
  // A run changes the text several times per folder, and painting and sending each to the
  // display costs more than the folder's work; so a text that follows another within one event
  // pump's interval waits for that pump, which comes at the latest that much later.
  if (!statusPainted_.isValid() || statusPainted_.elapsed() >= TQtHost::kPumpIntervalMs ||
      !(context_.State.RunActive || context_.BusyCount > 0)) {
    statusPanel_->repaint();
    statusPainted_.start();
  } else {
    statusPanel_->update();
  }
}

void TMainSyncForm::SetCursor(bool busy) { context_.SetCursor(busy); }

void TMainSyncForm::StartTimingEvent() {
  TSynchronizePage& syncPage = *panes_.Synchronize;
  elapsedStart_ = QDateTime::currentSecsSinceEpoch();
  StatusMsg("Working.....");
  syncPage.ElapsedTime->setText(QStringLiteral("0:00:00"));
  elapsedTimer_.start();
}

void TMainSyncForm::StopTimingEvent() { elapsedTimer_.stop(); }

void TMainSyncForm::ElapsedTick() {
  TSynchronizePage& syncPage = *panes_.Synchronize;
  const qint64 seconds = std::max<qint64>(0, QDateTime::currentSecsSinceEpoch() - elapsedStart_);
  syncPage.ElapsedTime->setText(QStringLiteral("%1:%2:%3")
                                    .arg(seconds / 3600)
                                    .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                                    .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void TMainSyncForm::LockForRun(bool locked) {
  if (locked) {
    EnableMainControls(false);
    ShowRunTabs(true);
    StartTimingEvent();
  } else {
    EnableMainControls(true);
    ShowRunTabs(false);
    StopTimingEvent();
  }
}

void TMainSyncForm::ShowRunTabs(bool run) {
  // A run shows only "Folder Selection" and "Synchronize": choosing the batch grid's page would
  // switch "Run Batch List" off under the run.
  if (run && context_.State.RunActive && pageBeforeRun_ < 0) {
    pageBeforeRun_ = tabSet1_->currentIndex();
    if (pageBeforeRun_ == 2) {
      helpContext_ = 5;
      SetTabs1AndMenus(1);
    }
    tabSet1_->setTabVisible(2, false);
    MenuItem("BuildBatchList1")->setEnabled(false);
  } else if (!run && pageBeforeRun_ >= 0) {
    const int page = pageBeforeRun_;
    pageBeforeRun_ = -1;
    tabSet1_->setTabVisible(2, true);
    MenuItem("BuildBatchList1")->setEnabled(MenuItem("ExpandOptions1")->isChecked());
    if (page == 2) helpContext_ = 6;
    SetTabs1AndMenus(page);
  }
}

void TMainSyncForm::ShowBusyCursor(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

void TMainSyncForm::WireCursorsAndHints() {
  const TWindowPanes& p = panes_;
  // Controls over which the busy window keeps the plain arrow, so that they stay usable during a
  // run, and those over which the pointer shows whether the window is busy.
  for (QWidget* control : Widgets{showOptionsButton_, closeButton_, stopButton_, tabSet1_, tabSet2_,
                                  p.Synchronize->SkipFileButton, p.Reporting->DisplayReportFormButton}) {
    control->setCursor(Qt::ArrowCursor);
  }
  for (QWidget* control :
       Widgets{msgPanel_, statusPanel_, notebook1_, notebook2_, p.Synchronize->MasterControlPanel,
               p.Synchronize->CurrentFilePanel, p.FileOptions->FileAttrGroup, p.FileOptions->ExcludeFilesGroup,
               p.FileOptions->FileDatesGroup, p.FileOptions->FileMiscGroup, p.Reporting->LogFileSettings,
               p.Reporting->ReportingGroup, p.RunBatch->BatchSyncGrid}) {
    control->setMouseTracking(true);
    control->setProperty(kCheckCursorProperty, true);
  }
  // Tool tips and the hint on the status line are the application's: every window's events pass
  // here first.
  qApp->installEventFilter(this);
}

void TMainSyncForm::CheckCursor(int globalX) {
  TFolderSelectionPage& folderPage = *panes_.FolderSelection;
  if (context_.BusyCount > 0) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
  // The pointer left of the target panel concerns the source panel. Both are taken on the
  // screen, as the two lie in different frames.
  currentPanel_ = globalX < folderPage.TargetPanel->mapToGlobal(QPoint(0, 0)).x() ? 1 : 2;
}

void TMainSyncForm::ShowHint(QWidget* widget) {
  hinted_ = widget;
  statusPanel_->setText(widget->toolTip());
}

bool TMainSyncForm::eventFilter(QObject* watched, QEvent* event) {
  TSynchronizePage& syncPage = *panes_.Synchronize;
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // The shortcuts of the menu items are the window's: a text field does not take them for
      // its own key bindings (Ctrl+A is "&About Halvoren", not select-all).
      const auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->window() == this) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* item : findChildren<QAction*>()) {
          if (!item->shortcut().isEmpty() && item->shortcut() == pressed && item->isEnabled()) {
            // Left unclaimed, the key goes on to the menu item.
            event->ignore();
            return true;
          }
        }
      }
      break;
    }
    case QEvent::ToolTip: {
      // The whole text of a shortened name is no hint: it shows whatever "Show Hints" says. Nor
      // is the tray icon's countdown, which reaches the icon through the toolkit's own window.
      if (!settings_.ShowHint && !watched->property(kFullTextProperty).toBool() &&
          qobject_cast<QSystemTrayIcon*>(watched) == nullptr && !watched->inherits("QSystemTrayIconSys")) {
        return true;
      }
      break;
    }
    case QEvent::Enter: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && settings_.ShowHint && widget->window() == this && !widget->toolTip().isEmpty() &&
          !widget->property(kFullTextProperty).toBool()) {
        ShowHint(widget);
      }
      break;
    }
    case QEvent::Leave: {
      if (watched == hinted_.data()) {
        hinted_ = nullptr;
        statusPanel_->setText(Text(context_.StatusText));
      }
      break;
    }
    case QEvent::MouseMove: {
      for (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget != this;
           widget = widget->parentWidget()) {
        if (widget->property(kCheckCursorProperty).toBool()) {
          CheckCursor(static_cast<int>(static_cast<QMouseEvent*>(event)->globalPosition().x()));
          break;
        }
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      // A right click on the page's compression box turns the direction around.
      auto* mouse = static_cast<QMouseEvent*>(event);
      auto* box = syncPage.SyncOptUseCompression;
      if (watched == box && mouse->button() == Qt::RightButton &&
          ControlEnabled(settings::ControlId::SyncOptUseCompression) && context_.Options.UseCompression) {
        const bool expand = context_.Options.CompressExpand == engine::CompressDirection::ExpandSource;
        engine::SetOption(context_, engine::Option::CompressExpand, expand ? 0 : 1);
        settings::RunBatchListChanged(context_, settings_, settings::BatchRunCaller::Other);
        Repaint(engine::Changed::Options);
        return true;
      }
      break;
    }
    default: break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainSyncForm::EnableMainControls(bool enabled) {
  locked_ = !enabled;
  ApplyControlStates();
}

void TMainSyncForm::ShowDefaultTitle() {
  context_.State.Title = "Halvoren Version " HALVOREN_VERSION;
  setWindowTitle(QString::fromStdString(context_.State.Title));
}

void TMainSyncForm::SetAutomation(automation::AutomationContext* automation) {
  if (automation == automation_) return;
  automation_ = automation;
  delete tray_;
  tray_ = automation != nullptr ? new TTrayIcon(*this, *automation) : nullptr;
}

void TMainSyncForm::Repaint(engine::Changed what) {
  // The run's progress in the title, while the window is minimised without a tray icon.
  if (what == engine::Changed::Title || what == engine::Changed::Everything) {
    const QString title = QString::fromStdString(context_.State.Title);
    if (windowTitle() != title) setWindowTitle(title);
  }
  if (what == engine::Changed::Options || what == engine::Changed::Everything) {
    binding_->Repaint();
    ApplyControlStates();
    RepaintMenus();
    RepaintAutomationLists();
    RepaintRunCommand();
    if (batch_ != nullptr) batch_->Repaint();
  }
  // The panels' lists are shown again after a listing: the panels' own, or during a run those of
  // the pair the walk is on.
  const bool lists = what == engine::Changed::SourceList || what == engine::Changed::TargetList;
  if (what == engine::Changed::Everything || lists) folderPanels_->ShowPanels();
  RepaintProgress();
  if (reportToggle_ != nullptr) reportToggle_->Repainted(what);
}

void TMainSyncForm::SetZip(compression::ZipComponent* zip) {
  zip_ = zip;
  folderPanels_->SetZip(zip);
}

void TMainSyncForm::RepaintMenus() {
  // Menu check marks and the recent folders follow the data, as the controls do.
  const struct {
    const char* Item;
    bool Checked;
  } marks[] = {{"DisplayMessages", context_.Options.DisplayMessages},
               {"ShowHints1", settings_.ShowHint},
               {"EnablePopUpMenus1", settings_.MenuAutoPopup},
               {"SortFileLists1", settings_.SortFileLists},
               {"SaveSettingsOnExit1", settings_.SaveSettingsOnExit}};
  for (const auto& mark : marks) {
    QAction* item = MenuItem(mark.Item);
    const QSignalBlocker quiet(item);
    item->setChecked(mark.Checked);
  }
  for (std::size_t n = 0; n < settings_.RecentFolders.size(); ++n) {
    const QByteArray name = "RecentFolder" + QByteArray::number(static_cast<int>(n + 1));
    QAction* item = MenuItem(name.constData());
    item->setText(Text(settings_.RecentFolders[n]).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setVisible(settings_.RecentFolderVisible[n] && !settings_.RecentFolders[n].empty());
  }
  MenuItem("RecentSeparator")->setVisible(settings_.RecentSeparatorVisible && MenuItem("RecentFolder1")->isVisible());
}

void TMainSyncForm::ReadCustomItems() {
  const std::optional<std::vector<std::string>> lines = ReadCustomText(context_.ProgramFolder);
  customLines_ = lines ? *lines : std::vector<std::string>{};
  QAction* item = MenuItem("CustomItem");
  item->setText(lines ? Text(CustomMenuCaption(*lines)) : QString());
  item->setVisible(lines.has_value());
  MenuItem("CustomSeparator")->setVisible(lines.has_value());
}

void TMainSyncForm::RepaintProgress() {
  TFolderSelectionPage& folderPage = *panes_.FolderSelection;
  TSynchronizePage& syncPage = *panes_.Synchronize;
  const engine::RunCounters& counters = context_.Counters;
  const engine::RunState& state = context_.State;
  syncPage.PreFolderCount->setText(Number(counters.PreFolderCount));
  syncPage.CurrentFileNo->setText(Number(counters.CurrentFileNo));
  const TTargetDeltaPane& deltaPane = *panes_.TargetDelta;
  for (const auto& [field, value] : {std::pair{deltaPane.AddByteValue, counters.AddByteValue},
                                     std::pair{deltaPane.UpdateByteValue, counters.UpdateByteValue},
                                     std::pair{deltaPane.DeltaCount, counters.DeltaCount}}) {
    const QString text = value < 0 ? QStringLiteral("?") : Number(value);
    if (field->text() != text) field->setText(text);
  }
  syncPage.DirFileCount->setText(Number(counters.DirFileCount));
  syncPage.TotalFilesCheckedValue->setText(Number(counters.TotalFilesCheckedValue));
  syncPage.TotalFileCount->setText(Number(counters.TotalFileCount));
  syncPage.TotFilesAdded->setText(Number(counters.TotFilesAdded));
  syncPage.TotFilesUpdated->setText(Number(counters.TotFilesUpdated));
  syncPage.CurrentFileName->SetFullText(Text(state.Progress.CurrentFileName));
  auto* compressing = syncPage.CompressionMessage;
  const bool zipping = zip_ != nullptr && zip_->CompressionMessageVisible;
  if (zipping) compressing->setText(Text(zip_->CompressionMessage.empty() ? "Compressing" : zip_->CompressionMessage));
  if (compressing->isVisibleTo(compressing->parentWidget()) != zipping) compressing->setVisible(zipping);
  syncPage.ActiveFileSize->setText(Text(state.Progress.ActiveFileSize));
  const std::string& space = settings_.Batch.Display.RemainingTargetSpace;
  syncPage.RemainingTargetSpace->setText(
      !space.empty()
          ? Text(space)
          : Text(state.Progress.TargetFreeSpaceText.empty() ? std::string("0") : state.Progress.TargetFreeSpaceText));
  syncPage.FileGauge->setValue(std::clamp(state.Progress.FileGauge, 0, 100));
  syncPage.DirGauge->setValue(std::clamp(state.Progress.DirGauge, 0, 100));
  const std::int64_t max = state.Progress.FolderGaugeMax;
  const int folder = max > 0 ? static_cast<int>(std::clamp<std::int64_t>(state.Progress.FolderGauge * 100 / max, 0, 100)) : 0;
  syncPage.FolderGauge->setValue(folder);
  const QString source = Text(context_.WorkSourceFolder());
  const QString target = Text(context_.WorkTargetFolder());
  syncPage.SyncSource->SetFullText(source);
  syncPage.SyncTarget->SetFullText(target);
  folderPanels_->FollowWalk();
  folderPage.SourcePanel->PathLabel->SetFullText(source);
  folderPage.TargetPanel->PathLabel->SetFullText(target);
  RepaintStopButton();
}

void TMainSyncForm::RepaintRunCommand() {
  TSynchronizePage& syncPage = *panes_.Synchronize;
  TRunBatchPane& batchPane = *panes_.RunBatch;
  // The Synchronize command says what a press does: the batch list, a replica, an archive.
  const settings::RunDisplay& display = settings_.Batch.Display;
  const auto colour = [](settings::Colour c) {
    switch (c) {
      case settings::Colour::Red: return QStringLiteral("color: #d01010;");
      case settings::Colour::Navy: return QStringLiteral("color: navy;");
      case settings::Colour::Black: break;
    }
    return QString();
  };
  const auto paint = [](QWidget* widget, const QString& style) {
    if (widget->styleSheet() != style) widget->setStyleSheet(style);
  };
  syncPage.SyncButton->setText(Text(display.SyncButtonCaption));
  batchPane.CurrentBatchFile->setText(Text(settings_.Batch.CurrentBatchFile));
  auto* compression = syncPage.SyncOptUseCompression;
  compression->setText(Text(display.SyncOptUseCompressionCaption));
  paint(compression, colour(display.SyncOptUseCompressionColour));
  paint(syncPage.SyncSource, colour(display.SyncSourceColour));
  paint(syncPage.SyncTarget, colour(display.SyncTargetColour));
}

void TMainSyncForm::RepaintAutomationLists() {
  if (automation_ == nullptr) return;
  const auto show = [](QListWidget* list, const std::vector<std::string>& lines) {
    bool same = list->count() == static_cast<int>(lines.size());
    for (int n = 0; same && n < list->count(); ++n)
      same = list->item(n)->text() == Text(lines[static_cast<std::size_t>(n)]);
    if (same) return;
    list->clear();
    for (const std::string& line : lines) list->addItem(Text(line));
  };
  show(panes_.ProOptions->ListBox1, automation_->Queue.Texts());
  show(panes_.ProOptions->FolderWatch, automation_->Watch.Folders());
}

void TMainSyncForm::TakeAutomationState() {
  // The monitor and the schedule may have been switched by the start, a confirmed stop or a
  // number out of range; what is saved is their state.
  if (automation_ == nullptr) return;
  settings_.MonitorSourceDriveCheck = automation_->MonitorSourceDriveCheck;
  settings_.RunSyncSched = automation_->Schedule.RunSyncSched;
  settings_.RunSyncEveryMin = automation_->Schedule.RunSyncEveryMin;
  settings_.PoleEvery = automation_->Schedule.PoleEvery;
  settings_.PoleSecs = automation_->Schedule.PoleSecs;
}

namespace {

void KeepShownText(std::vector<std::string>& items, int& selected, const std::string& text, bool keepEmpty) {
  if (text.empty() && !keepEmpty) return;
  const auto found = std::find(items.begin(), items.end(), text);
  if (found != items.end()) {
    selected = static_cast<int>(found - items.begin());
    return;
  }
  items.insert(items.begin(), text);
  selected = 0;
}

}  // namespace

void TMainSyncForm::TakeHistoryTexts() {
  // An empty exclusion text stands for "nothing excluded", which the list keeps too; an empty
  // include text is never stored.
  KeepShownText(settings_.IncludeItems, settings_.IncludeSelected, context_.Options.IncludeString, false);
  KeepShownText(settings_.ExcludeItems, settings_.ExcludeSelected, context_.Options.ExcludeString, true);
}

bool TMainSyncForm::StopAvailable() const { return context_.BusyCount > 0 || context_.State.RunActive; }

void TMainSyncForm::RepaintStopButton() { stopButton_->setEnabled(StopAvailable()); }

void TMainSyncForm::SyncButtonClick() {
  if (context_.BusyCount > 0 || context_.State.RunActive) return;
  engine::SyncButtonClick(context_, engine::Originator::SyncButton);
  Repaint(engine::Changed::Everything);
  CloseAfterRun();
}

void TMainSyncForm::PreReportButtonClick() {
  if (context_.BusyCount > 0 || context_.State.RunActive) return;
  const bool logWas = context_.LogOptions.UseLogFileCheck;
  context_.State.DirDelList.clear();
  context_.LogOptions.UseLogFileCheck = true;
  engine::SyncButtonClick(context_, engine::Originator::PreReportButton);
  context_.LogOptions.UseLogFileCheck = logWas;
  Repaint(engine::Changed::Everything);
  CloseAfterRun();
}

void TMainSyncForm::StopButtonClick() {
  if (automation_ != nullptr) {
    automation::PressStop(*automation_);
  } else {
    engine::StopButtonClick(context_);
  }
}

void TMainSyncForm::PrepareUnattendedRun() {
  MainTabChanging(1);
  SetTabs1AndMenus(1);
  settings_.SaveSettingsOnExit = false;
  MenuItem("ExpandOptions1")->setChecked(false);
  ShowOptionsButtonClick(false);
  RepaintMenus();
}

void TMainSyncForm::ChangeArchivePassword() {
  if (zip_ == nullptr) return;
  const bool changed = compression::ChangePassword(context_, *zip_, [this]() -> std::optional<compression::PasswordChangeAnswer> {
    const std::optional<automation::PasswordChange> answer = AskPasswordChange(this);
    if (!answer) return std::nullopt;
    return compression::PasswordChangeAnswer{answer->Old, answer->New};
  });
  if (!changed) return;
  settings_.SavePasswordEnabled = true;
  Repaint(engine::Changed::Options);
}

void TMainSyncForm::SaveArchivePassword() {
  if (zip_ == nullptr) return;
  const bool saved = compression::SavePassword(context_, *zip_, [this](const std::string& archivePassword) {
    return settings::WritePasswordFile(fs_, context_.ProgramFolder, archivePassword, settings_.AdminPassword);
  });
  if (saved) settings_.SavePasswordEnabled = false;
  Repaint(engine::Changed::Options);
}

void TMainSyncForm::SetAdministrativePassword() {
  (void)automation::SetAdministrativePassword(
      settings_.AdminPassword, settings_.MasterPassword, [this] { return AskPasswordChange(this); },
      [this](const std::string& text) {
        (void)context_.Ui.ShowMessage(text, engine::BoxKind::Information, engine::Buttons::Ok, engine::kMrOk);
      },
      [this] {
        QApplication::processEvents();
        const platform::IoStatus written =
            settings::WritePasswordFile(fs_, context_.ProgramFolder, settings_.PassWordName, settings_.AdminPassword);
        if (!written) {
          (void)context_.Ui.ShowMessage(
              std::string("The password file cannot be written: ") + std::strerror(written.Error),
              engine::BoxKind::Error, engine::Buttons::Ok, engine::kMrOk);
        }
      });
}

void TMainSyncForm::ChooseRecentFolder(int n) {
  if (n < 1 || n > static_cast<int>(settings_.RecentFolders.size())) return;
  std::string source;
  std::string target;
  if (!SplitRecentFolder(settings_.RecentFolders[n - 1], source, target)) return;
  if (!platform::IsFolder(fs_, source)) return;
  context_.SourcePanel.Folder = source;
  if (platform::IsFolder(fs_, target)) context_.TargetPanel.Folder = target;
  RefreshFileListings();
  Repaint(engine::Changed::Everything);
}

void TMainSyncForm::RefreshFileListings() {
  context_.RefreshFileListings();
}

void TMainSyncForm::SwapSourceAndTarget() {
  context_.SourcePanel.List.Clear();
  context_.TargetPanel.List.Clear();
  if (tabSet1_->currentIndex() == 2) {
    settings::BatchGrid& grid = settings_.Batch.Build;
    const int row = grid.Selected;
    if (grid.ValidRow(row)) {
      const std::string source = grid.Cell(row, settings::kColSource);
      grid.SetCell(row, settings::kColSource, grid.Cell(row, settings::kColTarget));
      grid.SetCell(row, settings::kColTarget, source);
    }
  } else {
    std::swap(context_.SourcePanel.Folder, context_.TargetPanel.Folder);
    RefreshFileListings();
  }
  settings::SetRunBatchList(context_, settings_, false);
  Repaint(engine::Changed::Everything);
}

void TMainSyncForm::ExitCommand() {
  if (StopAvailable()) {
    if (engine::AskStopOutsideLoops(context_) <= 0) {
      context_.State.StopRequest = engine::kNoStop;
      Repaint(engine::Changed::Counters);
      return;
    }
    // The run sees the confirmed stop at its next polls, as after Stop, and ends the whole walk
    // with its end steps; the window closes when it has, so that no copy is cut off half-way.
    if (context_.State.RunActive) {
      closeAfterRun_ = true;
      CloseWhenRunEnds();
      return;
    }
  }
  if (!MayClose()) return;
  closeUnasked_ = true;
  close();
}

void TMainSyncForm::CloseWhenRunEnds() {
  // A run the window's own commands started closes the window when it returns; one started by
  // the schedule, the monitor or the automatic start is waited for here.
  if (context_.State.RunActive) {
    QTimer::singleShot(50, this, &TMainSyncForm::CloseWhenRunEnds);
    return;
  }
  CloseAfterRun();
}

void TMainSyncForm::CloseAfterRun() {
  // Once: a close the access guard refused is not asked again.
  if (!closeAfterRun_) return;
  closeAfterRun_ = false;
  close();
}

bool TMainSyncForm::MayClose() { return closeUnasked_ || !AccessGuard || AccessGuard(); }

void TMainSyncForm::CloseWithoutQuestions() {
  closeUnasked_ = true;
  close();
}

void TMainSyncForm::TakeWindowPlace() {
  if (!isVisible() || isMinimized()) return;
  const QPoint place = pos();
  if (settings_.ScreenWidth > 0 && place.x() > settings_.ScreenWidth) return;
  settings_.MainLeft = place.x();
  settings_.MainTop = place.y();
}

void TMainSyncForm::closeEvent(QCloseEvent* event) {
  if (context_.State.RunActive) {
    // Closing by the title bar during a run takes the road of Exit.
    event->ignore();
    if (!closeAfterRun_) ExitCommand();
    return;
  }
  if (!MayClose()) {
    event->ignore();
    return;
  }
  if (!closing_) {
    closing_ = true;
    TakeAutomationState();
    TakeHistoryTexts();
    TakeWindowPlace();
    (void)settings::SaveSettingsOnClose(context_, settings_, fs_, defaultConfigFile_);
  }
  // The last window closed ends the event loop, and with it the program; a window that lives in
  // the tray is hidden, and closing a hidden window ends nothing by itself.
  event->accept();
  if (tray_ != nullptr && tray_->On() && !isVisible()) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TMainSyncForm::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool plain = event->modifiers() == Qt::NoModifier ||
                     (event->modifiers() == Qt::KeypadModifier && key == Qt::Key_Enter);
  if (plain && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    if (StopAvailable() && stopButton_->isVisible()) stopButton_->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TMainSyncForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  ApplyDisplayState();
  ReadCustomItems();
}

void TMainSyncForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const bool minimised = (windowState() & Qt::WindowMinimized) != 0;
  const bool wasMinimised = (change->oldState() & Qt::WindowMinimized) != 0;
  if (minimised && !wasMinimised) {
    restoreGranted_ = false;
    if (tray_ != nullptr) {
      // Hiding the window from here would fight the state change still under way.
      QTimer::singleShot(0, this, [this] {
        if ((windowState() & Qt::WindowMinimized) != 0 && tray_ != nullptr) tray_->FormMinimized();
      });
    } else {
      context_.State.MinimizedToTaskbar = true;
    }
    return;
  }
  if (!wasMinimised || minimised) return;
  const bool granted = std::exchange(restoreGranted_, false);
  // A hidden window has no place on the task bar to be brought back from: unless the tray's
  // "Show" is bringing it back, the state it drops while hidden is the window system's.
  if (!granted && !isVisible()) return;
  // A window brought back from the task bar is asked for the password, as its tray's "Show".
  if (AccessGuard && !granted && !closeUnasked_ && !AccessGuard()) {
    QTimer::singleShot(0, this, [this] { showMinimized(); });
    return;
  }
  if (tray_ != nullptr) {
    tray_->FormRestored();
  } else {
    context_.State.MinimizedToTaskbar = false;
    ShowDefaultTitle();
  }
}

}  // namespace halvoren::ui
