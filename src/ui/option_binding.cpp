/*
 * Joins the controls of the window's pages and option panes to the engine's options, the log
 * options and the settings state, in both directions. Connect hooks the controls' signals, so that
 * a user's edit is stored and, where it can change other controls, followed by the form's Repaint.
 * Repaint here copies the data back into the controls, with signals blocked where a setter could
 * otherwise report the copy as an edit. The constexpr tables pair a control with its option or
 * field, and the same rows serve both directions. Enter and Delete in the file filter fields come
 * through the event filter, which keeps the include and exclude histories and relists the folder
 * panels.
 */
#include "ui/option_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <span>

#include "automation/automation_context.h"
#include "automation/monitor.h"
#include "automation/schedule.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "platform/locale_format.h"
#include "reporting/log_switches.h"
#include "settings/batch_run.h"
#include "settings/option_keys.h"
#include "settings/settings_state.h"
#include "ui/main_sync_form.h"
#include "ui/pages.h"
#include "ui/widgets.h"

namespace halvoren::ui {

namespace {

using engine::Option;

// Left undefined on purpose: an argument that is not a pointer to a member holding a pointer fails
// to compile here.
template <typename M>
struct MemberOf;
// Takes the member pointer's type apart: for `QCheckBox* TFileOptionsPane::*`, Owner is
// TFileOptionsPane.
template <typename Pane, typename T>
struct MemberOf<T* Pane::*> {
  using Owner = Pane;
};

// The control that `Member` of its page or pane holds, as a `Kind`: a table names a control by
// its member, so that the compiler checks that it exists.
template <typename Kind, auto Member>
Kind* ControlAt(const TWindowPanes& panes) {
  // Get finds the pane by its type, and `.*Member` reads the control's pointer from it. The return
  // converts implicitly to Kind*, so a table row asking for the wrong kind of control does not
  // compile.
  return panes.Get<typename MemberOf<decltype(Member)>::Owner>().*Member;
}
// A plain function pointer, so the tables can be constexpr although the widgets exist only at run
// time; the control is looked up at each call.
template <typename Kind>
using ControlOf = Kind* (*)(const TWindowPanes&);
// Check boxes and radio buttons are both handed out as their common base, which has all that the
// on/off code needs: isChecked, setChecked and toggled.
template <auto Member>
constexpr ControlOf<QAbstractButton> kButton = &ControlAt<QAbstractButton, Member>;
template <auto Member>
constexpr ControlOf<QCheckBox> kCheck = &ControlAt<QCheckBox, Member>;
template <auto Member>
constexpr ControlOf<QLineEdit> kEdit = &ControlAt<QLineEdit, Member>;
template <auto Member>
constexpr ControlOf<QWidget> kWidget = &ControlAt<QWidget, Member>;

// The check boxes and radio buttons that stand for an on/off option of the engine and have no
// key of their own in the settings tables (settings/option_keys.h), which name the others.
struct BoolControl {
  Option Which;
  ControlOf<QAbstractButton> Button;
};
// An option belongs either here or in the settings tables, not in both: ForEachBoolControl visits
// both sources, and Connect would then hook the control twice.
constexpr BoolControl kBoolControls[] = {
    {Option::UseDatesAll, kButton<&TFileOptionsPane::UseDatesAll>},
    {Option::UseDatesNoDays, kButton<&TFileOptionsPane::UseDatesNoDays>},
    {Option::UseDatesFromTo, kButton<&TFileOptionsPane::UseDatesFromTo>},
    {Option::AlwaysOverWrite, kButton<&TProOptionsPane::AlwaysOverWrite>},
    {Option::DeleteUnmatched, kButton<&TFileOptionsPane::DeleteUnmatched>},
    {Option::ReplicateFolders, kButton<&TFileOptionsPane::ReplicateFolders>},
    {Option::UseCompression, kButton<&TCompressionPane::UseCompression>},
    {Option::SyncOptIncludeSub, kButton<&TSynchronizePage::SyncOptIncludeSub>},
    {Option::SyncOptAdd, kButton<&TSynchronizePage::SyncOptAdd>},
    {Option::SyncOptUpdate, kButton<&TSynchronizePage::SyncOptUpdate>},
    {Option::SyncOptReplicate, kButton<&TSynchronizePage::SyncOptReplicate>},
    {Option::SyncOptUseCompression, kButton<&TSynchronizePage::SyncOptUseCompression>},
};

// Calls `visit(option, button)` for every on/off option control: those the settings tables name,
// then the rest.
template <typename Visit>
void ForEachBoolControl(const TWindowPanes& panes, Visit visit) {
  for (std::span<const settings::OptionFlagKey> table : settings::kOptionFlagTables) {
    for (const settings::OptionFlagKey& key : table) {
      // The cast gives null for a widget that is no button; SetChecked passes over a null.
      visit(key.Id, qobject_cast<QAbstractButton*>(WidgetOf(panes, key.Control)));
    }
  }
  for (const BoolControl& control : kBoolControls) visit(control.Which, control.Button(panes));
}

// The member pointer lets one row be written when the field is edited and read when it is
// repainted. MaxLogFileSize is a number and therefore handled apart.
struct LogText {
  ControlOf<QLineEdit> Edit;
  std::string reporting::LogOptions::*Field;
};
constexpr LogText kLogTexts[] = {
    {kEdit<&TReportingPane::LogFileName>, &reporting::LogOptions::LogFileName},
    {kEdit<&TReportingPane::PreReportFileName>, &reporting::LogOptions::PreReportFileName},
};

// Values of the settings layer shown by the panes.
struct SettingsBool {
  ControlOf<QCheckBox> Box;
  bool settings::SettingsState::*Field;
};
// The schedule and monitor boxes get a second handler in Connect, which passes the switch on to
// the automation, and a second painting in Repaint.
constexpr SettingsBool kSettingsBools[] = {
    {kCheck<&TProOptionsPane::RunSyncSched>, &settings::SettingsState::RunSyncSched},
    {kCheck<&TProOptionsPane::MonitorSourceDriveCheck>, &settings::SettingsState::MonitorSourceDriveCheck},
    {kCheck<&TDialUpPane::UseRAS>, &settings::SettingsState::UseRAS},
};

struct SettingsText {
  ControlOf<QLineEdit> Edit;
  std::string settings::SettingsState::*Field;
};
// These go into the settings exactly as typed; numbers such as RedialAttempts stay text and are
// not checked here.
constexpr SettingsText kSettingsTexts[] = {
    {kEdit<&TProOptionsPane::RunSyncEveryMin>, &settings::SettingsState::RunSyncEveryMin},
    {kEdit<&TDialUpPane::UserName>, &settings::SettingsState::UserName},
    {kEdit<&TDialUpPane::PassWord>, &settings::SettingsState::PassWord},
    {kEdit<&TDialUpPane::PhoneNumber>, &settings::SettingsState::PhoneNumber},
    {kEdit<&TDialUpPane::CBNumber>, &settings::SettingsState::CBNumber},
    {kEdit<&TDialUpPane::Domain>, &settings::SettingsState::Domain},
    {kEdit<&TDialUpPane::DeviceName>, &settings::SettingsState::DeviceName},
    {kEdit<&TDialUpPane::RedialAttempts>, &settings::SettingsState::RedialAttempts},
    {kEdit<&TDialUpPane::RedialInterval>, &settings::SettingsState::RedialInterval},
    {kEdit<&TCompressionPane::PassWordName>, &settings::SettingsState::PassWordName},
};

// The fields whose Enter or Delete released relists the panels.
constexpr ControlOf<QWidget> kRelistingFields[] = {
    kWidget<&TFileOptionsPane::CheckArchive>,   kWidget<&TFileOptionsPane::CheckReadOnly>,
    kWidget<&TFileOptionsPane::CheckSystem>,    kWidget<&TFileOptionsPane::CheckHidden>,
    kWidget<&TFileOptionsPane::IncludeString>,  kWidget<&TFileOptionsPane::ExcludeString>,
    kWidget<&TFileOptionsPane::MinFileSize>,    kWidget<&TFileOptionsPane::MaxFileSize>,
    kWidget<&TFileOptionsPane::UseDatesAll>,    kWidget<&TFileOptionsPane::UseDatesNoDays>,
    kWidget<&TFileOptionsPane::UseDatesFromTo>, kWidget<&TFileOptionsPane::PastDaysCount>,
    kWidget<&TFileOptionsPane::UseDateFrom>,    kWidget<&TFileOptionsPane::UseDateTo>,
};

// The data holds text in the local 8-bit encoding, the controls hold Unicode; these two functions
// are the crossing points. Reading through c_str() ends at the first zero byte.
QString Text(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string Std(const QString& text) { return text.toLocal8Bit().toStdString(); }

void SetChecked(QAbstractButton* button, bool value) {
  if (button == nullptr || button->isChecked() == value) return;
  // Only this button is silenced. Checking a radio button switches its neighbour off, and the
  // neighbour still reports that; the handlers in Connect ignore a radio button going off, so
  // nothing is stored.
  const QSignalBlocker block(button);
  button->setChecked(value);
}

void SetEditText(QLineEdit* edit, const std::string& value) {
  if (edit == nullptr || edit->text() == Text(value)) return;
  // Needed for the fields wired to textChanged, the two file sizes: without it a repaint would
  // come back through SizeTextChanged.
  const QSignalBlocker block(edit);
  const int cursor = edit->cursorPosition();
  edit->setText(Text(value));
  // setText puts the cursor at the end, so the old position is restored, cut to the new length: a
  // cursor at 5 goes to 1 when the new text is "0".
  edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
}

void SetComboText(QComboBox* box, const std::string& value) {
  if (box == nullptr || box->currentText() == Text(value)) return;
  // Unblocked, the new text would be reported as an edit, and for the exclude box
  // ExcludeTextChanged would run again.
  const QSignalBlocker block(box);
  box->setEditText(Text(value));
}

// The drop-down list of a history box shows the history the settings hold.
void SetComboItems(QComboBox* box, const std::vector<std::string>& items) {
  if (box == nullptr) return;
  QStringList wanted;
  for (const std::string& item : items) wanted << Text(item);
  QStringList shown;
  for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
  if (wanted == shown) return;
  const QSignalBlocker block(box);
  // Clearing and refilling the list changes the text of an editable box, so the text is kept and
  // put back; the list alone is replaced.
  const QString text = box->currentText();
  box->clear();
  box->addItems(wanted);
  box->setEditText(text);
}

// A masked date field holds a date once its six digits are typed.
bool DateComplete(const QString& text) {
  // Separators and blanks do not count, wherever they stand: "12/31/9" has five digits and is
  // incomplete, "12/31/99" has six.
  int digits = 0;
  for (QChar c : text) digits += c.isDigit() ? 1 : 0;
  return digits == 6;
}

// True only when the whole text is one number in range. "12" passes; "12a" stops at the "a" and
// fails, as do an empty text, a leading blank or "+", and a number too large for long long. On
// failure to parse a number, `value` keeps what it had.
bool WholeNumber(const std::string& text, long long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && ptr == end;
}

// For handlers that write a field directly instead of going through engine::SetOption. Without a
// batch there is no row to mark.
void MarkRow(engine::SyncContext& context) {
  if (context.Batch != nullptr) context.Batch->MarkSelectedRowChanged();
}

}  // namespace

// The form is the QObject parent and deletes the binding with its other children. Nothing is
// hooked up until Connect runs.
TOptionBinding::TOptionBinding(TMainSyncForm& form) : QObject(&form), form_(form) {}

// To be called once, when the panes hold their controls: a second call would add every handler
// again, and each edit would then be handled twice.
void TOptionBinding::Connect() {
  const TWindowPanes& panes = form_.Panes();
  const TFileOptionsPane& filePane = *panes.FileOptions;
  const TCompressionPane& zipPane = *panes.Compression;
  const TProOptionsPane& proPane = *panes.ProOptions;

  ForEachBoolControl(panes, [this](const Option option, QAbstractButton* button) {
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    connect(button, &QAbstractButton::toggled, this, [this, option, radio](bool checked) {
      // A radio button reports the one switched off too; only the chosen one is a choice.
      if (radio && !checked) return;
      engine::SyncContext& ctx = form_.Context();
      // The option is stored first, so the batch run check, the relisting and the repaint below
      // all work with the new value.
      engine::SetOption(ctx, option, checked);
      if (option == Option::UseCompression || option == Option::SyncOptUseCompression) {
        settings::RunBatchListChanged(ctx, form_.Settings(), settings::BatchRunCaller::Other);
      }
      if (radio) form_.RefreshFileListings();
      // One option can change what other controls should show, so the controls are drawn again
      // from the data rather than adjusted one by one.
      form_.Repaint(engine::Changed::Options);
    });
  });

  connect(panes.Synchronize->RunBatchList, &QCheckBox::toggled, this, [this](bool checked) {
    settings::SetRunBatchList(form_.Context(), form_.Settings(), checked);
    form_.Repaint(engine::Changed::Options);
  });

  for (std::size_t i = 0; i < std::size(reporting::kLogSwitches); ++i) {
    // Box i belongs to switch i, here and in Repaint, so the pane must build its boxes in the
    // order of kLogSwitches. The lambda captures a copy of the entry.
    const reporting::LogSwitch& entry = reporting::kLogSwitches[i];
    connect(panes.Reporting->LogSwitchBoxes[i], &QCheckBox::toggled, this, [this, entry](bool checked) {
      form_.Context().LogOptions.*entry.Field = checked;
      if (entry.MarksBatchRow) MarkRow(form_.Context());
      form_.Repaint(engine::Changed::Options);
    });
  }
  for (const LogText& entry : kLogTexts) {
    // textEdited reports the user's typing but not setText, so a repaint cannot come back through
    // this handler.
    connect(entry.Edit(panes), &QLineEdit::textEdited, this, [this, entry](const QString& text) {
      form_.Context().LogOptions.*entry.Field = Std(text);
      MarkRow(form_.Context());
    });
  }
  connect(panes.Reporting->MaxLogFileSize, &QLineEdit::textEdited, this, [this](const QString& text) {
    long long value = 0;
    // A text that is no whole number leaves the last good one in place: typing "12x" stores 1,
    // then 12, then nothing more, and the next repaint shows "12" again.
    if (WholeNumber(Std(text), value)) form_.Context().LogOptions.MaxLogFileSize = value;
  });
  for (const SettingsBool& entry : kSettingsBools) {
    QCheckBox* box = entry.Box(panes);
    const bool dialUp = box == panes.DialUp->UseRAS;
    connect(box, &QCheckBox::toggled, this, [this, entry, dialUp](bool checked) {
      form_.Settings().*entry.Field = checked;
      // The dial-up switch also affects which controls are enabled, and it belongs to the batch
      // row. The field is set before ApplyControlStates, which goes by the data.
      if (dialUp) {
        form_.ApplyControlStates();
        MarkRow(form_.Context());
      }
    });
  }
  for (const SettingsText& entry : kSettingsTexts) {
    connect(entry.Edit(panes), &QLineEdit::textEdited, this,
            [this, entry](const QString& text) { form_.Settings().*entry.Field = Std(text); });
  }
  // The monitor and schedule boxes are the monitor and the schedule: their click handlers start
  // or end the watching threads and arm or stop the schedule timer.
  connect(proPane.MonitorSourceDriveCheck, &QCheckBox::toggled, this, [this](bool checked) {
    // Slots run in the order they were connected, so the settings field already has the new value
    // here. Without automation that field is all that changes.
    if (automation::AutomationContext* automation = form_.Automation(); automation != nullptr) {
      automation::SetMonitor(*automation, checked);
    }
  });
  connect(proPane.RunSyncSched, &QCheckBox::toggled, this, [this](bool checked) {
    if (automation::AutomationContext* automation = form_.Automation(); automation != nullptr) {
      automation::SetRunSyncSched(*automation, checked);
      // The schedule need not end up as the box was clicked, for instance with a number out of
      // range; the repaint shows what it really is.
      form_.Repaint(engine::Changed::Options);
    }
  });
  connect(proPane.RunSyncEveryMin, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (automation::AutomationContext* automation = form_.Automation(); automation != nullptr) {
      // The same typing also goes to the settings through kSettingsTexts. The schedule needs its
      // own copy because Repaint shows that one last: without this line the next repaint would put
      // the old number back.
      automation->Schedule.RunSyncEveryMin = Std(text);
    }
  });

  // The direction and the speed are radio groups over one number each.
  const struct {
    QRadioButton* Button;
    Option Which;
    // These numbers must agree with the enumerators that Repaint compares, such as 1 with
    // ExpandSource.
    int Value;
  } choices[] = {
      {zipPane.CompressTarget, Option::CompressExpand, 0},
      {zipPane.ExpandSource, Option::CompressExpand, 1},
      {zipPane.CompressionSpeedNormal, Option::CompressionSpeed, 0},
      {zipPane.CompressionSpeedMaximum, Option::CompressionSpeed, 1},
      {zipPane.CompressionSpeedFastest, Option::CompressionSpeed, 2},
  };
  for (const auto& choice : choices) {
    connect(choice.Button, &QRadioButton::toggled, this, [this, choice](bool checked) {
      // Choosing ExpandSource makes CompressTarget report false as well; only the button switched
      // on stores its value, here 1.
      if (!checked) return;
      engine::SetOption(form_.Context(), choice.Which, choice.Value);
      if (choice.Which == Option::CompressExpand) {
        settings::RunBatchListChanged(form_.Context(), form_.Settings(), settings::BatchRunCaller::Other);
      }
      form_.Repaint(engine::Changed::Options);
    });
  }
  connect(zipPane.CompressedFileExt, &QLineEdit::textEdited, this, [this](const QString& text) {
    engine::SetOption(form_.Context(), Option::CompressedFileExt, Std(text));
    // The extension as names use it: a leading ".", at most 10 characters.
    std::string ext = Std(text);
    // "zip" becomes ".zip", ".zip" stays, and an empty field gives "." alone. The cut below counts
    // the dot: "archivefile" ends as ".archivefi". The option itself is given the text as typed.
    if (ext.empty() || ext[0] != '.') ext = "." + ext;
    form_.Settings().CompressedExt = ext.substr(0, 10);
  });

  THistoryBox* include = filePane.IncludeString;
  connect(include, &QComboBox::editTextChanged, this, [this](const QString& text) {
    engine::SetOption(form_.Context(), Option::IncludeString, Std(text));
  });
  connect(include, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    // The index also fits settings.IncludeItems, because SetComboItems lists the entries in that
    // order.
    form_.Settings().IncludeSelected = index;
    // The box also reports an entry as activated when Enter finishes a text equal to it; that
    // Enter relists when it is released.
    if (!enterInInclude_) form_.RefreshFileListings();
  });
  THistoryBox* exclude = filePane.ExcludeString;
  // Marks the next text change as one that relists the panels at once; plain typing waits for
  // Enter or Delete to be released. ExcludeTextChanged clears the mark.
  connect(exclude, &THistoryBox::popupShown, this, [this] { excludeDropDownOpened_ = true; });
  connect(exclude, &QComboBox::editTextChanged, this, &TOptionBinding::ExcludeTextChanged);
  connect(exclude, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { form_.Settings().ExcludeSelected = index; });

  for (const auto& size :
       {std::pair{filePane.MinFileSize, Option::MinFileSize}, std::pair{filePane.MaxFileSize, Option::MaxFileSize}}) {
    QLineEdit* field = size.first;
    const Option option = size.second;
    // textChanged, unlike textEdited, also reports the "0" that SizeTextChanged puts into an
    // emptied field, and so that "0" gets stored.
    connect(field, &QLineEdit::textChanged, this,
            [this, field, option](const QString& text) { SizeTextChanged(option, field, text); });
  }
  connect(filePane.UseDateFrom, &QLineEdit::textEdited, this,
          [this](const QString& text) { DateTextChanged(Option::UseDateFrom, text); });
  connect(filePane.UseDateTo, &QLineEdit::textEdited, this,
          [this](const QString& text) { DateTextChanged(Option::UseDateTo, text); });
  connect(filePane.PastDaysCount, &QLineEdit::textEdited, this, &TOptionBinding::PastDaysChanged);
  connect(filePane.TodayFrom, &QPushButton::clicked, this, [this] {
    engine::TodayButtonClick(form_.Context());
    form_.Repaint(engine::Changed::Options);
  });

  // An editable box keeps the input focus itself and hands the keys to its line edit directly,
  // past any filter of the line edit: the box is where the keys are seen.
  for (ControlOf<QWidget> field : kRelistingFields) field(panes)->installEventFilter(this);
}

// A press works on the history, the release relists the panels, so the listing sees the option as
// the press left it. True, which swallows the key, is returned only for Delete pressed in a
// history box.
bool TOptionBinding::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enterOrDelete = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete;
  if (!enterOrDelete) return false;
  const TFileOptionsPane& filePane = *form_.Panes().FileOptions;
  const bool inInclude = watched == filePane.IncludeString;
  if (event->type() == QEvent::KeyPress) {
    if (inInclude && key != Qt::Key_Delete) {
      // Until the key is released, or at the latest once the box has handled the press.
      enterInInclude_ = true;
      // A release can go to another widget if the focus moves meanwhile; the zero timer clears the
      // flag then too, so a later choice from the list still relists.
      QTimer::singleShot(0, this, [this] { enterInInclude_ = false; });
    }
    if (inInclude || watched == filePane.ExcludeString) {
      HistoryKey(inInclude, key);
      // Delete has done its work on the history; the line edit must not cut a character from
      // the entry now shown.
      return key == Qt::Key_Delete;
    }
    return false;
  }
  if (inInclude) enterInInclude_ = false;
  form_.RefreshFileListings();
  return false;
}

// Delete removes the shown text from the history, Enter adds it. With "*.txt" and "*.doc" listed
// and "*.txt" shown, Delete leaves "*.doc", selects index 0 and makes it the option.
void TOptionBinding::HistoryKey(bool include, int key) {
  settings::SettingsState& settings = form_.Settings();
  std::vector<std::string>& items = include ? settings.IncludeItems : settings.ExcludeItems;
  int& selected = include ? settings.IncludeSelected : settings.ExcludeSelected;
  const TFileOptionsPane& filePane = *form_.Panes().FileOptions;
  QComboBox* box = include ? filePane.IncludeString : filePane.ExcludeString;
  const std::string text = Std(box->currentText());
  // The comparison is exact, so texts differing only in case are separate entries.
  const auto found = std::find(items.begin(), items.end(), text);
  if (key == Qt::Key_Delete) {
    // A text that was never in the history removes nothing, but the first entry still takes its
    // place.
    if (found != items.end()) items.erase(found);
    // The first entry is selected and shown; the option follows it.
    selected = items.empty() ? -1 : 0;
    const std::string shown = items.empty() ? std::string() : items.front();
    // Must come before the repaint, which draws the box's text from the option: otherwise the
    // deleted text would stay on show.
    engine::SetOption(form_.Context(), include ? Option::IncludeString : Option::ExcludeString, shown);
    form_.Repaint(engine::Changed::Options);
    return;
  }
  // Keeps the history free of empty and duplicate entries. A new one goes to the end, and the
  // selected index is left as it is.
  if (text.empty() || found != items.end()) return;
  items.push_back(text);
  form_.Repaint(engine::Changed::Options);
}

void TOptionBinding::ExcludeTextChanged(const QString& text) {
  engine::SyncContext& context = form_.Context();
  // UpdateExcludeList: the status says so while the list is rebuilt.
  form_.StatusMsg("Update File Listings");
  engine::SetOption(context, Option::ExcludeString, Std(text));
  if (!QString(text).remove(QLatin1Char(' ')).isEmpty()) form_.StatusMsg("Ready");
  // Relists only after the option has been set, since the listing is filtered by it.
  if (excludeDropDownOpened_) form_.RefreshFileListings();
  excludeDropDownOpened_ = false;
}

// The size is passed on as text, without a number check here. An empty text is never passed: the
// nested call made by setText stores "0" before the outer call returns.
void TOptionBinding::SizeTextChanged(Option option, QLineEdit* field, const QString& text) {
  if (text.isEmpty()) {
    // An emptied field shows "0" again; that change comes back here with the text "0".
    field->setText(QStringLiteral("0"));
    return;
  }
  form_.StatusMsg("Update File Listings");
  engine::SetOption(form_.Context(), option, Std(text));
  form_.StatusMsg("Ready");
}

void TOptionBinding::DateTextChanged(Option option, const QString& text) {
  // Until the sixth digit is typed nothing is stored and no message appears.
  if (!DateComplete(text)) return;
  // Zero stands for a text that is no date. The option then keeps its earlier value, and the field
  // keeps the typed text for correction.
  if (engine::ParseTypedDate(Std(text)) == 0) {
    QMessageBox::critical(&form_, QStringLiteral("Halvoren"), QStringLiteral("'%1' is not a valid date").arg(text));
    return;
  }
  engine::SetOption(form_.Context(), option, Std(text));
  form_.Repaint(engine::Changed::Options);
}

void TOptionBinding::PastDaysChanged(const QString& text) {
  long long days = 0;
  const std::string value = Std(text);
  // The number is parsed only to check it; the option gets the text. An empty field is accepted
  // and stored as empty, while "7x" brings the message and leaves the "7" stored before it.
  if (!value.empty() && !WholeNumber(value, days)) {
    QMessageBox::critical(&form_, QStringLiteral("Halvoren"),
                          QStringLiteral("'%1' is not a valid integer value").arg(text));
    return;
  }
  engine::SetOption(form_.Context(), Option::PastDaysCount, value);
  form_.Repaint(engine::Changed::Options);
}

// Runs after edits too, while the user may still be typing, so the setters leave a control alone
// when it already shows the value. The order matters where a control is painted twice: the later
// value is the one that stays.
void TOptionBinding::Repaint() {
  const engine::SyncContext& context = form_.Context();
  const engine::SyncOptions& options = context.Options;
  const settings::SettingsState& settings = form_.Settings();
  const TWindowPanes& panes = form_.Panes();
  const TSynchronizePage& syncPage = *panes.Synchronize;
  const TFileOptionsPane& filePane = *panes.FileOptions;
  const TCompressionPane& zipPane = *panes.Compression;
  const TProOptionsPane& proPane = *panes.ProOptions;
  ForEachBoolControl(panes, [&options](const Option option, QAbstractButton* button) {
    SetChecked(button, engine::BoolOption(options, option));
  });
  SetChecked(syncPage.RunBatchList, options.RunBatchList);
  for (std::size_t i = 0; i < std::size(reporting::kLogSwitches); ++i) {
    SetChecked(panes.Reporting->LogSwitchBoxes[i], context.LogOptions.*reporting::kLogSwitches[i].Field);
  }
  for (const LogText& entry : kLogTexts) SetEditText(entry.Edit(panes), context.LogOptions.*entry.Field);
  SetEditText(panes.Reporting->MaxLogFileSize, std::to_string(context.LogOptions.MaxLogFileSize));
  for (const SettingsBool& entry : kSettingsBools) SetChecked(entry.Box(panes), settings.*entry.Field);
  for (const SettingsText& entry : kSettingsTexts) SetEditText(entry.Edit(panes), settings.*entry.Field);
  // The monitor may also be switched by the start ("-R", an unattended run) or a confirmed stop:
  // the box shows whether it is on.
  if (const automation::AutomationContext* automation = form_.Automation(); automation != nullptr) {
    // Comes after the loops over the settings tables, so that with automation present its live
    // state wins over the stored setting.
    SetChecked(proPane.MonitorSourceDriveCheck, automation->MonitorSourceDriveCheck);
    // The schedule likewise ("-S", an unattended run, a number out of range).
    SetChecked(proPane.RunSyncSched, automation->Schedule.RunSyncSched);
    SetEditText(proPane.RunSyncEveryMin, automation->Schedule.RunSyncEveryMin);
  }

  const bool expand = options.CompressExpand == engine::CompressDirection::ExpandSource;
  // Qt does not let the checked button of an exclusive group be unchecked directly; it goes off
  // when its neighbour is switched on. Setting each button to its own value therefore works in
  // either order.
  SetChecked(zipPane.CompressTarget, !expand);
  SetChecked(zipPane.ExpandSource, expand);
  SetChecked(zipPane.CompressionSpeedNormal, options.CompressionSpeed == engine::CompressionSpeedChoice::Normal);
  SetChecked(zipPane.CompressionSpeedMaximum, options.CompressionSpeed == engine::CompressionSpeedChoice::Maximum);
  SetChecked(zipPane.CompressionSpeedFastest, options.CompressionSpeed == engine::CompressionSpeedChoice::Fastest);
  SetEditText(zipPane.CompressedFileExt, options.CompressedFileExt);

  // The lists go first: refilling one keeps the old text, and the calls after it then bring in the
  // option's text.
  SetComboItems(filePane.IncludeString, settings.IncludeItems);
  SetComboItems(filePane.ExcludeString, settings.ExcludeItems);
  SetComboText(filePane.IncludeString, options.IncludeString);
  SetComboText(filePane.ExcludeString, options.ExcludeString);
  SetEditText(filePane.MinFileSize, options.MinFileSize);
  SetEditText(filePane.MaxFileSize, options.MaxFileSize);
  SetEditText(filePane.PastDaysCount, options.PastDaysCount);
  // A masked field is only repainted with a whole date, so a half-typed one stays as typed.
  QLineEdit* from = filePane.UseDateFrom;
  // With no date stored, a field that has the focus is left alone, so typing is not wiped by a
  // repaint; once the focus is elsewhere, the field is emptied to match the option.
  if (!options.UseDateFrom.empty() || !from->hasFocus()) SetEditText(from, options.UseDateFrom);
  QLineEdit* to = filePane.UseDateTo;
  if (!options.UseDateTo.empty() || !to->hasFocus()) SetEditText(to, options.UseDateTo);

  filePane.DateFromLabel->setText(Text(platform::DateTimeText(options.DateFromLabel)));
  filePane.DateToLabel->setText(Text(platform::DateTimeText(options.DateToLabel)));
  syncPage.UseFileDatesLabel->setText(Text(options.UseFileDatesLabel));

  // The captions of these two boxes are data as well: the engine's state supplies their wording,
  // so they are set again with each repaint.
  syncPage.SyncOptAdd->setText(Text(context.State.AddCaption));
  syncPage.SyncOptUpdate->setText(Text(context.State.UpdateCaption));
}

}  // namespace halvoren::ui
