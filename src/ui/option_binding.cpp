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
#include <charconv>

#include "automation/automation_context.h"
#include "automation/monitor.h"
#include "automation/schedule.h"
#include "engine/context.h"
#include "engine/option_entries.h"
#include "platform/locale_format.h"
#include "reporting/log_switches.h"
#include "settings/batch_run.h"
#include "settings/settings_state.h"
#include "ui/main_sync_form.h"
#include "ui/widgets.h"

namespace halvoren::ui {

namespace {

using engine::Option;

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

  for (const reporting::LogSwitch& entry : reporting::kLogSwitches) {
    auto* box = form_.Control<QCheckBox>(entry.Control);
    connect(box, &QCheckBox::toggled, this, [this, entry](bool checked) {
      form_.Context().LogOptions.*entry.Field = checked;
      if (entry.MarksBatchRow) MarkRow(form_.Context());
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
        form_.EnableDialUpControls(checked);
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
  connect(include, qOverload<int>(&QComboBox::activated), this, [this](int) { form_.RefreshFileListings(); });
  auto* exclude = form_.Control<THistoryBox>("ExcludeString");
  connect(exclude, &THistoryBox::popupShown, this, [this] { excludeDropDownOpened_ = true; });
  connect(exclude, &QComboBox::editTextChanged, this, &TOptionBinding::ExcludeTextChanged);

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

  for (const char* name : kRelistingFields) {
    QWidget* widget = form_.Control<QWidget>(name);
    if (auto* box = qobject_cast<QComboBox*>(widget); box != nullptr && box->lineEdit() != nullptr) {
      box->lineEdit()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
      box->lineEdit()->installEventFilter(this);
    }
    widget->installEventFilter(this);
  }
  (void)context;
  (void)settings;
}

bool TOptionBinding::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enterOrDelete = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete;
  if (!enterOrDelete) return false;
  // The key reaches the box's own line edit first; the box itself is the same field.
  QString name = watched->objectName();
  const bool ofComboEdit = name.endsWith(QStringLiteral("Edit")) && qobject_cast<QLineEdit*>(watched) != nullptr &&
                           qobject_cast<QComboBox*>(watched->parent()) != nullptr;
  if (ofComboEdit) name.chop(4);
  if (event->type() == QEvent::KeyPress) {
    if (ofComboEdit) HistoryKey(name == QStringLiteral("IncludeString") ? "IncludeString" : "ExcludeString", key);
    return false;
  }
  if (!ofComboEdit && qobject_cast<QComboBox*>(watched) != nullptr) return false;
  form_.RefreshFileListings();
  return false;
}

void TOptionBinding::HistoryKey(const char* name, int key) {
  auto* box = form_.Control<QComboBox>(name);
  const QString text = box->currentText();
  const QSignalBlocker block(box);
  if (key == Qt::Key_Delete) {
    const int index = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0) box->removeItem(index);
    if (box->count() > 0) {
      box->setCurrentIndex(0);
    }
    // The text shown is the first entry's now; the option follows it.
    const QString shown = box->count() > 0 ? box->itemText(0) : QString();
    box->setEditText(shown);
    const Option option = QLatin1String(name) == QLatin1String("IncludeString") ? Option::IncludeString
                                                                               : Option::ExcludeString;
    engine::SetOption(form_.Context(), option, Std(shown));
    form_.Repaint(engine::Changed::Options);
    return;
  }
  if (!text.isEmpty() && box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) box->addItem(text);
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
  for (const reporting::LogSwitch& entry : reporting::kLogSwitches) {
    SetChecked(form_.Control<QCheckBox>(entry.Control), context.LogOptions.*entry.Field);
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
    form_.Control<QWidget>("RunSyncEveryMin")
        ->setEnabled(form_.Control<QWidget>("RunSyncSched")->isEnabled() && automation->Schedule.RunSyncEveryMinEnabled);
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
