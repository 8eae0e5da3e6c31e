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

#include "automation/automation_context.h"
#include "automation/monitor.h"
#include "automation/schedule.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "platform/locale_format.h"
#include "settings/batch_run.h"
#include "settings/settings_state.h"
#include "ui/main_sync_form.h"
#include "ui/widgets.h"

namespace halvoren::ui {

namespace {

using engine::Option;

// Log options, held by the log writer's options.
struct LogBool {
  const char* Name;
  bool reporting::LogOptions::*Field;
  // Only marks the batch row beyond the value (the two column switches do not).
  bool Marks;
};
constexpr LogBool kLogBools[] = {
    {"UseLogFileCheck", &reporting::LogOptions::UseLogFileCheck, true},
    {"ReportLogOverwrite", &reporting::LogOptions::ReportLogOverwrite, true},
    {"ReportPreLogOverwrite", &reporting::LogOptions::ReportPreLogOverwrite, true},
    {"ReportAddedFilesCheck", &reporting::LogOptions::ReportAddedFilesCheck, false},
    {"ReportUpdateFilesCheck", &reporting::LogOptions::ReportUpdateFilesCheck, false},
    {"ReportFileErrorsCheck", &reporting::LogOptions::ReportFileErrorsCheck, false},
    {"ReportAppErrorsCheck", &reporting::LogOptions::ReportAppErrorsCheck, false},
    {"ReportDirectoryCreationCheck", &reporting::LogOptions::ReportDirectoryCreationCheck, false},
    {"ReportEmptyFoldersCheck", &reporting::LogOptions::ReportEmptyFoldersCheck, false},
    {"ReportFileSizeCheck", &reporting::LogOptions::ReportFileSizeCheck, false},
    {"ReportFileDateCheck", &reporting::LogOptions::ReportFileDateCheck, false},
    {"ReportFileTimeCheck", &reporting::LogOptions::ReportFileTimeCheck, false},
};

struct LogText {
  const char* Name;
  std::string reporting::LogOptions::*Field;
};
constexpr LogText kLogTexts[] = {
    {"LogFileName", &reporting::LogOptions::LogFileName},
    {"PreReportFileName", &reporting::LogOptions::PreReportFileName},
};

// Values of the settings layer shown by the panes.
struct SettingsBool {
  const char* Name;
  bool settings::SettingsState::*Field;
};
constexpr SettingsBool kSettingsBools[] = {
    {"RunSyncSched", &settings::SettingsState::RunSyncSched},
    {"MonitorSourceDriveCheck", &settings::SettingsState::MonitorSourceDriveCheck},
    {"UseRAS", &settings::SettingsState::UseRAS},
};

struct SettingsText {
  const char* Name;
  std::string settings::SettingsState::*Field;
};
constexpr SettingsText kSettingsTexts[] = {
    {"RunSyncEveryMin", &settings::SettingsState::RunSyncEveryMin},
    {"UserName", &settings::SettingsState::UserName},
    {"PassWord", &settings::SettingsState::PassWord},
    {"PhoneNumber", &settings::SettingsState::PhoneNumber},
    {"CBNumber", &settings::SettingsState::CBNumber},
    {"Domain", &settings::SettingsState::Domain},
    {"DeviceName", &settings::SettingsState::DeviceName},
    {"RedialAttempts", &settings::SettingsState::RedialAttempts},
    {"RedialInterval", &settings::SettingsState::RedialInterval},
    {"PassWordName", &settings::SettingsState::PassWordName},
};

// The fields whose Enter or Delete released relists the panels.
constexpr const char* kRelistingFields[] = {
    "CheckArchive",  "CheckReadOnly", "CheckSystem",    "CheckHidden", "IncludeString",  "ExcludeString",
    "MinFileSize",   "MaxFileSize",   "UseDatesAll",    "UseDatesNoDays", "UseDatesFromTo", "PastDaysCount",
    "UseDateFrom",   "UseDateTo",
};

QString Text(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string Std(const QString& text) { return text.toLocal8Bit().toStdString(); }

void SetChecked(QAbstractButton* button, bool value) {
  if (button == nullptr || button->isChecked() == value) return;
  const QSignalBlocker block(button);
  button->setChecked(value);
}

void SetEditText(QLineEdit* edit, const std::string& value) {
  if (edit == nullptr || edit->text() == Text(value)) return;
  const QSignalBlocker block(edit);
  const int cursor = edit->cursorPosition();
  edit->setText(Text(value));
  edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
}

void SetComboText(QComboBox* box, const std::string& value) {
  if (box == nullptr || box->currentText() == Text(value)) return;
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
  const QString text = box->currentText();
  box->clear();
  box->addItems(wanted);
  box->setEditText(text);
}

// A masked date field holds a date once its six digits are typed.
bool DateComplete(const QString& text) {
  int digits = 0;
  for (QChar c : text) digits += c.isDigit() ? 1 : 0;
  return digits == 6;
}

bool WholeNumber(const std::string& text, long long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && ptr == end;
}

void MarkRow(engine::SyncContext& context) {
  if (context.Batch != nullptr) context.Batch->MarkSelectedRowChanged();
}

}  // namespace

TOptionBinding::TOptionBinding(TMainSyncForm& form) : QObject(&form), form_(form) {}

void TOptionBinding::Connect() {
  engine::SyncContext& context = form_.Context();
  settings::SettingsState& settings = form_.Settings();

  for (Option option : kBoolControls) {
    auto* button = form_.Control<QAbstractButton>(engine::OptionName(option));
    if (button == nullptr) continue;
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    connect(button, &QAbstractButton::toggled, this, [this, option, radio](bool checked) {
      // A radio button reports the one switched off too; only the chosen one is a choice.
      if (radio && !checked) return;
      engine::SyncContext& ctx = form_.Context();
      engine::SetOption(ctx, option, checked);
      if (option == Option::UseCompression || option == Option::SyncOptUseCompression) {
        settings::RunBatchListChanged(ctx, form_.Settings(), settings::BatchRunCaller::Other);
      }
      if (radio) form_.RefreshFileListings();
      form_.Repaint(engine::Changed::Options);
    });
  }

  auto* runBatch = form_.Control<QCheckBox>("RunBatchList");
  connect(runBatch, &QCheckBox::toggled, this, [this](bool checked) {
    settings::SetRunBatchList(form_.Context(), form_.Settings(), checked);
    form_.Repaint(engine::Changed::Options);
  });

  for (const LogBool& entry : kLogBools) {
    auto* box = form_.Control<QCheckBox>(entry.Name);
    connect(box, &QCheckBox::toggled, this, [this, entry](bool checked) {
      form_.Context().LogOptions.*entry.Field = checked;
      if (entry.Marks) MarkRow(form_.Context());
      form_.Repaint(engine::Changed::Options);
    });
  }
  for (const LogText& entry : kLogTexts) {
    auto* edit = form_.Control<QLineEdit>(entry.Name);
    connect(edit, &QLineEdit::textEdited, this, [this, entry](const QString& text) {
      form_.Context().LogOptions.*entry.Field = Std(text);
      MarkRow(form_.Context());
    });
  }
  connect(form_.Control<QLineEdit>("MaxLogFileSize"), &QLineEdit::textEdited, this, [this](const QString& text) {
    long long value = 0;
    if (WholeNumber(Std(text), value)) form_.Context().LogOptions.MaxLogFileSize = value;
  });
  for (const SettingsBool& entry : kSettingsBools) {
    auto* box = form_.Control<QCheckBox>(entry.Name);
    connect(box, &QCheckBox::toggled, this, [this, entry](bool checked) {
      form_.Settings().*entry.Field = checked;
      if (QLatin1String(entry.Name) == QLatin1String("UseRAS")) {
        form_.ApplyControlStates();
        MarkRow(form_.Context());
      }
    });
  }
  for (const SettingsText& entry : kSettingsTexts) {
    auto* edit = form_.Control<QLineEdit>(entry.Name);
    connect(edit, &QLineEdit::textEdited, this,
            [this, entry](const QString& text) { form_.Settings().*entry.Field = Std(text); });
  }
  // The monitor and schedule boxes are the monitor and the schedule: their click handlers start
  // or end the watching threads and arm or stop the schedule timer.
  connect(form_.Control<QCheckBox>("MonitorSourceDriveCheck"), &QCheckBox::toggled, this, [this](bool checked) {
    if (automation::AutomationContext* automation = form_.Automation(); automation != nullptr) {
      automation::SetMonitor(*automation, checked);
    }
  });
  connect(form_.Control<QCheckBox>("RunSyncSched"), &QCheckBox::toggled, this, [this](bool checked) {
    if (automation::AutomationContext* automation = form_.Automation(); automation != nullptr) {
      automation::SetRunSyncSched(*automation, checked);
      form_.Repaint(engine::Changed::Options);
    }
  });
  connect(form_.Control<QLineEdit>("RunSyncEveryMin"), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (automation::AutomationContext* automation = form_.Automation(); automation != nullptr) {
      automation->Schedule.RunSyncEveryMin = Std(text);
    }
  });

  // The direction and the speed are radio groups over one number each.
  const struct {
    const char* Name;
    Option Which;
    int Value;
  } choices[] = {
      {"CompressTarget", Option::CompressExpand, 0},         {"ExpandSource", Option::CompressExpand, 1},
      {"CompressionSpeedNormal", Option::CompressionSpeed, 0}, {"CompressionSpeedMaximum", Option::CompressionSpeed, 1},
      {"CompressionSpeedFastest", Option::CompressionSpeed, 2},
  };
  for (const auto& choice : choices) {
    connect(form_.Control<QRadioButton>(choice.Name), &QRadioButton::toggled, this, [this, choice](bool checked) {
      if (!checked) return;
      engine::SetOption(form_.Context(), choice.Which, choice.Value);
      if (choice.Which == Option::CompressExpand) {
        settings::RunBatchListChanged(form_.Context(), form_.Settings(), settings::BatchRunCaller::Other);
      }
      form_.Repaint(engine::Changed::Options);
    });
  }
  connect(form_.Control<QLineEdit>("CompressedFileExt"), &QLineEdit::textEdited, this, [this](const QString& text) {
    engine::SetOption(form_.Context(), Option::CompressedFileExt, Std(text));
    // The extension as names use it: a leading ".", at most 10 characters.
    std::string ext = Std(text);
    if (ext.empty() || ext[0] != '.') ext = "." + ext;
    form_.Settings().CompressedExt = ext.substr(0, 10);
  });

  auto* include = form_.Control<THistoryBox>("IncludeString");
  connect(include, &QComboBox::editTextChanged, this, [this](const QString& text) {
    engine::SetOption(form_.Context(), Option::IncludeString, Std(text));
  });
  connect(include, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    form_.Settings().IncludeSelected = index;
    // The box also reports an entry as activated when Enter finishes a text equal to it; that
    // Enter relists when it is released.
    if (!enterInInclude_) form_.RefreshFileListings();
  });
  auto* exclude = form_.Control<THistoryBox>("ExcludeString");
  connect(exclude, &THistoryBox::popupShown, this, [this] { excludeDropDownOpened_ = true; });
  connect(exclude, &QComboBox::editTextChanged, this, &TOptionBinding::ExcludeTextChanged);
  connect(exclude, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { form_.Settings().ExcludeSelected = index; });

  connect(form_.Control<QLineEdit>("MinFileSize"), &QLineEdit::textChanged, this,
          [this](const QString& text) { SizeTextChanged(Option::MinFileSize, "MinFileSize", text); });
  connect(form_.Control<QLineEdit>("MaxFileSize"), &QLineEdit::textChanged, this,
          [this](const QString& text) { SizeTextChanged(Option::MaxFileSize, "MaxFileSize", text); });
  connect(form_.Control<QLineEdit>("UseDateFrom"), &QLineEdit::textEdited, this,
          [this](const QString& text) { DateTextChanged(Option::UseDateFrom, text); });
  connect(form_.Control<QLineEdit>("UseDateTo"), &QLineEdit::textEdited, this,
          [this](const QString& text) { DateTextChanged(Option::UseDateTo, text); });
  connect(form_.Control<QLineEdit>("PastDaysCount"), &QLineEdit::textEdited, this, &TOptionBinding::PastDaysChanged);
  connect(form_.Control<QPushButton>("TodayFrom"), &QPushButton::clicked, this, [this] {
    engine::TodayButtonClick(form_.Context());
    form_.Repaint(engine::Changed::Options);
  });

  // An editable box keeps the input focus itself and hands the keys to its line edit directly,
  // past any filter of the line edit: the box is where the keys are seen.
  for (const char* name : kRelistingFields) form_.Control<QWidget>(name)->installEventFilter(this);
  (void)context;
  (void)settings;
}

bool TOptionBinding::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enterOrDelete = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete;
  if (!enterOrDelete) return false;
  const QString name = watched->objectName();
  if (event->type() == QEvent::KeyPress) {
    if (name == QLatin1String("IncludeString") && key != Qt::Key_Delete) {
      // Until the key is released, or at the latest once the box has handled the press.
      enterInInclude_ = true;
      QTimer::singleShot(0, this, [this] { enterInInclude_ = false; });
    }
    if (name == QLatin1String("IncludeString") || name == QLatin1String("ExcludeString")) {
      HistoryKey(name == QLatin1String("IncludeString"), key);
      // Delete has done its work on the history; the line edit must not cut a character from
      // the entry now shown.
      return key == Qt::Key_Delete;
    }
    return false;
  }
  if (name == QLatin1String("IncludeString")) enterInInclude_ = false;
  form_.RefreshFileListings();
  return false;
}

void TOptionBinding::HistoryKey(bool include, int key) {
  settings::SettingsState& settings = form_.Settings();
  std::vector<std::string>& items = include ? settings.IncludeItems : settings.ExcludeItems;
  int& selected = include ? settings.IncludeSelected : settings.ExcludeSelected;
  auto* box = form_.Control<QComboBox>(include ? "IncludeString" : "ExcludeString");
  const std::string text = Std(box->currentText());
  const auto found = std::find(items.begin(), items.end(), text);
  if (key == Qt::Key_Delete) {
    if (found != items.end()) items.erase(found);
    // The first entry is selected and shown; the option follows it.
    selected = items.empty() ? -1 : 0;
    const std::string shown = items.empty() ? std::string() : items.front();
    engine::SetOption(form_.Context(), include ? Option::IncludeString : Option::ExcludeString, shown);
    form_.Repaint(engine::Changed::Options);
    return;
  }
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
  if (excludeDropDownOpened_) form_.RefreshFileListings();
  excludeDropDownOpened_ = false;
}

void TOptionBinding::SizeTextChanged(Option option, const char* name, const QString& text) {
  if (text.isEmpty()) {
    // An emptied field shows "0" again; that change comes back here with the text "0".
    form_.Control<QLineEdit>(name)->setText(QStringLiteral("0"));
    return;
  }
  form_.StatusMsg("Update File Listings");
  engine::SetOption(form_.Context(), option, Std(text));
  form_.StatusMsg("Ready");
}

void TOptionBinding::DateTextChanged(Option option, const QString& text) {
  if (!DateComplete(text)) return;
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
  if (!value.empty() && !WholeNumber(value, days)) {
    QMessageBox::critical(&form_, QStringLiteral("Halvoren"),
                          QStringLiteral("'%1' is not a valid integer value").arg(text));
    return;
  }
  engine::SetOption(form_.Context(), Option::PastDaysCount, value);
  form_.Repaint(engine::Changed::Options);
}

void TOptionBinding::Repaint() {
  const engine::SyncContext& context = form_.Context();
  const engine::SyncOptions& options = context.Options;
  const settings::SettingsState& settings = form_.Settings();
  for (Option option : kBoolControls) {
    SetChecked(form_.Control<QAbstractButton>(engine::OptionName(option)), engine::BoolOption(options, option));
  }
  SetChecked(form_.Control<QCheckBox>("RunBatchList"), options.RunBatchList);
  for (const LogBool& entry : kLogBools) {
    SetChecked(form_.Control<QCheckBox>(entry.Name), context.LogOptions.*entry.Field);
  }
  for (const LogText& entry : kLogTexts) SetEditText(form_.Control<QLineEdit>(entry.Name), context.LogOptions.*entry.Field);
  SetEditText(form_.Control<QLineEdit>("MaxLogFileSize"), std::to_string(context.LogOptions.MaxLogFileSize));
  for (const SettingsBool& entry : kSettingsBools) SetChecked(form_.Control<QCheckBox>(entry.Name), settings.*entry.Field);
  for (const SettingsText& entry : kSettingsTexts) SetEditText(form_.Control<QLineEdit>(entry.Name), settings.*entry.Field);
  // The monitor may also be switched by the start ("-R", an unattended run) or a confirmed stop:
  // the box shows whether it is on.
  if (const automation::AutomationContext* automation = form_.Automation(); automation != nullptr) {
    SetChecked(form_.Control<QCheckBox>("MonitorSourceDriveCheck"), automation->MonitorSourceDriveCheck);
    // The schedule likewise ("-S", an unattended run, a number out of range).
    SetChecked(form_.Control<QCheckBox>("RunSyncSched"), automation->Schedule.RunSyncSched);
    SetEditText(form_.Control<QLineEdit>("RunSyncEveryMin"), automation->Schedule.RunSyncEveryMin);
  }

  const bool expand = options.CompressExpand == engine::CompressDirection::ExpandSource;
  SetChecked(form_.Control<QRadioButton>("CompressTarget"), !expand);
  SetChecked(form_.Control<QRadioButton>("ExpandSource"), expand);
  SetChecked(form_.Control<QRadioButton>("CompressionSpeedNormal"),
             options.CompressionSpeed == engine::CompressionSpeedChoice::Normal);
  SetChecked(form_.Control<QRadioButton>("CompressionSpeedMaximum"),
             options.CompressionSpeed == engine::CompressionSpeedChoice::Maximum);
  SetChecked(form_.Control<QRadioButton>("CompressionSpeedFastest"),
             options.CompressionSpeed == engine::CompressionSpeedChoice::Fastest);
  SetEditText(form_.Control<QLineEdit>("CompressedFileExt"), options.CompressedFileExt);

  SetComboItems(form_.Control<QComboBox>("IncludeString"), settings.IncludeItems);
  SetComboItems(form_.Control<QComboBox>("ExcludeString"), settings.ExcludeItems);
  SetComboText(form_.Control<QComboBox>("IncludeString"), options.IncludeString);
  SetComboText(form_.Control<QComboBox>("ExcludeString"), options.ExcludeString);
  SetEditText(form_.Control<QLineEdit>("MinFileSize"), options.MinFileSize);
  SetEditText(form_.Control<QLineEdit>("MaxFileSize"), options.MaxFileSize);
  SetEditText(form_.Control<QLineEdit>("PastDaysCount"), options.PastDaysCount);
  // A masked field is only repainted with a whole date, so a half-typed one stays as typed.
  auto* from = form_.Control<QLineEdit>("UseDateFrom");
  if (!options.UseDateFrom.empty() || !from->hasFocus()) SetEditText(from, options.UseDateFrom);
  auto* to = form_.Control<QLineEdit>("UseDateTo");
  if (!options.UseDateTo.empty() || !to->hasFocus()) SetEditText(to, options.UseDateTo);

  form_.Control<QLabel>("DateFromLabel")->setText(Text(platform::DateTimeText(options.DateFromLabel)));
  form_.Control<QLabel>("DateToLabel")->setText(Text(platform::DateTimeText(options.DateToLabel)));
  form_.Control<QLabel>("UseFileDatesLabel")->setText(Text(options.UseFileDatesLabel));

  auto* add = form_.Control<QCheckBox>("SyncOptAdd");
  add->setText(Text(context.State.AddCaption));
  form_.Control<QCheckBox>("SyncOptUpdate")->setText(Text(context.State.UpdateCaption));
}

}  // namespace halvoren::ui
