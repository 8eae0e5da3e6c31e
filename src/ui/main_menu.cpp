// The main menu of the window: every item named after its control name.
#include <QAction>
#include <QLabel>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <string_view>

#include "engine/context.h"
#include "engine/option_entries.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "ui/dialog_calls.h"
#include "ui/dialogs/custom_text.h"
#include "ui/main_sync_form.h"
#include "ui/window_start.h"
#include "ui/panels/folder_panels.h"

namespace halvoren::ui {

namespace {

// The settings files' dialogs: they open in the program folder, a saved name gets ".CFG" when it
// has no extension, and saving over a file is not asked about.
QString AskSettingsFile(QWidget* parent, bool save, const QString& folder) {
  QFileDialog dialog(parent, save ? QStringLiteral("Save Settings") : QStringLiteral("Load Settings"), folder);
  dialog.setNameFilters({QStringLiteral("Configuration files (*.CFG)"), QStringLiteral("Text files (*.TXT)"),
                         QStringLiteral("All files (*.*)")});
  // Qt appends the suffix to a name typed without one: "backup" becomes "backup.CFG", while
  // "backup.txt" stays as it is.
  dialog.setDefaultSuffix(QStringLiteral("CFG"));
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  // Cancel and an empty selection both give an empty string, which the two callers take as the
  // sign to do nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

// The menu owns the action. The object name is the key under which BuildMenus later files it for
// MenuItem, so it has to be unique across the menus.
QAction* Item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {}) {
  auto* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

// The start state is set before the caller connects a handler, so setting it does not run the
// handler.
QAction* Switch(QMenu* menu, const char* name, const QString& caption, bool checked) {
  QAction* action = Item(menu, name, caption);
  action->setCheckable(true);
  action->setChecked(checked);
  return action;
}

}  // namespace

// Creates the four menus, connects their commands and at the end files the named items in
// menuItems_. The option switches copy their start state from context_ and settings_, so both have
// to be filled before this runs. The handlers capture this and read the members when they are
// triggered.
void TMainSyncForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  connect(Item(file, "LoadDefaultSettings1", QStringLiteral("&Load Default Settings")), &QAction::triggered, this, [this] {
    settings::LoadDefaultSettingsCommand(context_, settings_, fs_, defaultConfigFile_);
    // The schedule's boxes are the schedule: a loaded one is armed, or its number refused.
    if (automation_ != nullptr) ApplyLoadedSchedule(*automation_, settings_);
    Repaint(engine::Changed::Everything);
  });
  connect(Item(file, "SaveDefaultSettings1", QStringLiteral("&Save Default Settings")), &QAction::triggered, this,
          [this] {
            // The history texts and the window's place are taken before the write, since
            // WriteConfigFile is given the settings and not the widgets.
            TakeHistoryTexts();
            TakeWindowPlace();
            (void)settings::WriteConfigFile(context_, settings_, fs_, defaultConfigFile_);
            Repaint(engine::Changed::Options);
          });
  file->addSeparator();
  connect(Item(file, "LoadSettings1", QStringLiteral("Load Settings")), &QAction::triggered, this, [this] {
    // ProgramFolder is decoded from the local 8-bit encoding, and the chosen path goes back
    // through the same encoding for the settings code.
    const QString path = AskSettingsFile(this, false, QString::fromLocal8Bit(context_.ProgramFolder.c_str()));
    if (path.isEmpty()) return;
    (void)settings::LoadSettingsCommand(context_, settings_, fs_, path.toLocal8Bit().toStdString(), defaultConfigFile_);
    // Comes after the load, whose settings it is given, and before the repaint, which then shows
    // the outcome. Without an automation object the step is left out.
    if (automation_ != nullptr) ApplyLoadedSchedule(*automation_, settings_);
    Repaint(engine::Changed::Everything);
  });
  connect(Item(file, "SaveSettings1", QStringLiteral("Save Settings")), &QAction::triggered, this, [this] {
    const QString path = AskSettingsFile(this, true, QString::fromLocal8Bit(context_.ProgramFolder.c_str()));
    if (path.isEmpty()) return;
    TakeAutomationState();
    TakeHistoryTexts();
    TakeWindowPlace();
    (void)settings::WriteConfigFile(context_, settings_, fs_, path.toLocal8Bit().toStdString());
    Repaint(engine::Changed::Options);
  });
  QAction* verify = Item(file, "VerifyCompressedFile1", QStringLiteral("&Verify Compressed File"));
  verify->setVisible(false);
  file->addSeparator();
  connect(Item(file, "Exit1", QStringLiteral("E&xit")), &QAction::triggered, this, &TMainSyncForm::ExitCommand);
  QAction* recentSeparator = file->addSeparator();
  recentSeparator->setObjectName(QStringLiteral("RecentSeparator"));
  recentSeparator->setVisible(false);
  // Four hidden entries without captions are made up front, RecentFolder1 to RecentFolder4, to be
  // found by name. The number is captured by value, so the third entry calls ChooseRecentFolder(3)
  // long after the loop has ended.
  for (int i = 1; i <= 4; ++i) {
    const QByteArray name = "RecentFolder" + QByteArray::number(i);
    QAction* recent = Item(file, name.constData(), QString());
    recent->setVisible(false);
    connect(recent, &QAction::triggered, this, [this, i] { ChooseRecentFolder(i); });
  }

  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("View1"));
  // The place in these arrays is the page number given to the handlers: "Synchronization1" is 1.
  // Names, captions and page numbers have to change together.
  const char* pages[] = {"FolderSelections1", "Synchronization1", "BuildBatchList1"};
  const QString pageCaptions[] = {QStringLiteral("F&older Selections"), QStringLiteral("&Synchronization"),
                                  QStringLiteral("&Build Batch List")};
  for (int i = 0; i < 3; ++i) {
    QAction* action = Item(view, pages[i], pageCaptions[i]);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, i] {
      MainTabChanging(i);
      SetTabs1AndMenus(i);
    });
  }
  view->addSeparator();
  QAction* expand = Switch(view, "ExpandOptions1", QStringLiteral("&Expand Options"), false);
  expand->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  // Clicked while off, the item turns itself on and the handler turns it off again, so
  // ShowOptionsButtonClick starts from the state before the click. setChecked emits toggled but
  // not triggered, so the handler does not call itself.
  connect(expand, &QAction::triggered, this, [this] {
    // The item checks itself on a click; the toggle below is the display's own.
    MenuItem("ExpandOptions1")->setChecked(!MenuItem("ExpandOptions1")->isChecked());
    ShowOptionsButtonClick(true);
  });
  view->addSeparator();
  const char* panes[] = {"FileOptions1",    "Compression1",   "ReportingOptions1",
                         "RunBatchLists1",  "DialUpService1", "AdvancedOptions1"};
  const QString paneCaptions[] = {QStringLiteral("&File Options"),    QStringLiteral("&Compression"),
                                  QStringLiteral("&Reporting Options"), QStringLiteral("R&un Batch Lists"),
                                  QStringLiteral("&Dial-Up Service"), QStringLiteral("&Advanced Options")};
  // As with the pages, the index is the number passed on: "DialUpService1" is 4.
  for (int i = 0; i < 6; ++i) {
    QAction* action = Item(view, panes[i], paneCaptions[i]);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, i] { SetTabs2AndMenus(i); });
  }
  view->addSeparator();
  QAction* reportForm = Switch(view, "DisplayReportingForm1", QStringLiteral("Dis&play Reporting Form"), false);
  reportForm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));

  QMenu* options = bar->addMenu(QStringLiteral("&Options"));
  options->setObjectName(QStringLiteral("Options1"));
  // Ctrl+E belongs to "&Expand Options", the first item in menu order that carries it; this
  // item only shows the key, so Qt sees no two actions fighting over it.
  QAction* messages = Switch(options, "DisplayMessages", QStringLiteral("&Display Errors During Operation\tCtrl+E"),
                             context_.Options.DisplayMessages);
  // toggled, unlike triggered, also comes when code calls setChecked, so the option follows the
  // check mark however it was changed. The other switches of this menu rely on the same.
  connect(messages, &QAction::toggled, this, [this](bool on) {
    engine::SetOption(context_, engine::Option::DisplayMessages, on);
  });
  QAction* hints = Switch(options, "ShowHints1", QStringLiteral("Show &Hints"), settings_.ShowHint);
  connect(hints, &QAction::toggled, this, [this](bool on) {
    settings_.ShowHint = on;
    if (!on) {
      // The hint goes; the status line shows its own text again.
      hinted_ = nullptr;
      statusPanel_->setText(QString::fromLocal8Bit(context_.StatusText.c_str()));
      StatusMsg("Ready");
    }
  });
  QAction* popups = Switch(options, "EnablePopUpMenus1", QStringLiteral("Enable PopUp &Menus"), settings_.MenuAutoPopup);
  connect(popups, &QAction::toggled, this, [this](bool on) { settings_.MenuAutoPopup = on; });
  QAction* sort = Switch(options, "SortFileLists1", QStringLiteral("Sort &File Lists"), settings_.SortFileLists);
  connect(sort, &QAction::toggled, this, [this](bool on) {
    // Stored before the panels are shown again, so that the new sorting is already set by then.
    settings_.SortFileLists = on;
    folderPanels_->ShowPanels();
  });
  QAction* save = Switch(options, "SaveSettingsOnExit1", QStringLiteral("&Save Settings On Exit"),
                         settings_.SaveSettingsOnExit);
  connect(save, &QAction::toggled, this, [this](bool on) { settings_.SaveSettingsOnExit = on; });
  options->addSeparator();
  // Ctrl+S swaps the two sides here; the save items carry no shortcut.
  connect(Item(options, "SwapSourceandTarget1", QStringLiteral("S&wap Source and Target"),
               QKeySequence(Qt::CTRL | Qt::Key_S)),
          &QAction::triggered, this, &TMainSyncForm::SwapSourceAndTarget);

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("Help1"));
  connect(Item(help, "HalvorenHelp1", QStringLiteral("Halvoren &Help"), QKeySequence(Qt::Key_F1)), &QAction::triggered,
          this, [this] { ShowHelpContents(HelpContext()); });
  connect(Item(help, "AboutHalvoren1", QStringLiteral("&About Halvoren"), QKeySequence(Qt::CTRL | Qt::Key_A)),
          &QAction::triggered, this, [this] { ShowAboutWindow(this); });
  QAction* customSeparator = help->addSeparator();
  customSeparator->setObjectName(QStringLiteral("CustomSeparator"));
  customSeparator->setVisible(false);
  // Hidden and without a caption at first. customLines_ is read at the click, so lines set after
  // the menus were built are the ones shown.
  QAction* custom = Item(help, "CustomItem", QString());
  custom->setVisible(false);
  connect(custom, &QAction::triggered, this, [this] { ShowUserForm(this, customLines_); });
  // Runs last, because an action added to a menu later would not get into the map. Nameless
  // separators are skipped; "RecentSeparator" and "CustomSeparator" have names, so they can be
  // looked up and shown with their items. emplace keeps the first entry if two share a name.
  for (QMenu* menu : {file, view, options, help}) {
    for (QAction* item : menu->actions()) {
      if (!item->objectName().isEmpty()) menuItems_.emplace(item->objectName().toStdString(), item);
    }
  }
}

// Looks up by string_view, without building a std::string. An unknown name gives null; the "Expand
// Options" handler relies on its item being there, so a renamed item has to be renamed at its
// lookups too.
QAction* TMainSyncForm::MenuItem(const char* name) const {
  const auto found = menuItems_.find(std::string_view(name));
  return found != menuItems_.end() ? found->second : nullptr;
}

}  // namespace halvoren::ui
