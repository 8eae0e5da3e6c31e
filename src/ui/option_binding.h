// The option controls and their options: a click calls the option's entry (the same road a
// batch row, a settings load and a switch take), and a change notice repaints every control
// from the data with its signals blocked, so that a value set by the program never loops back.
#pragma once

#include <QObject>
#include <string>

#include "engine/sync_options.h"

namespace halvoren::ui {

class TMainSyncForm;

// The check boxes and radio buttons that stand for an on/off option of the engine; each
// control's objectName is OptionName(option).
inline constexpr engine::Option kBoolControls[] = {
    engine::Option::CheckArchive,       engine::Option::CheckReadOnly,
    engine::Option::CheckSystem,        engine::Option::CheckHidden,
    engine::Option::UseDatesAll,        engine::Option::UseDatesNoDays,
    engine::Option::UseDatesFromTo,     engine::Option::AddFilesOption,
    engine::Option::UpdateFilesOption,  engine::Option::AlwaysOverWrite,
    engine::Option::IncludeSubFolderOption, engine::Option::CreateSubFolder,
    engine::Option::DeleteUnmatched,    engine::Option::DeleteUnMatchPriorToSync,
    engine::Option::ReplicateFolders,   engine::Option::IgnoreTargetSpace,
    engine::Option::UseCompression,     engine::Option::ListUnMatchedFiles,
    engine::Option::UseReportForm,      engine::Option::SyncOptIncludeSub,
    engine::Option::SyncOptAdd,         engine::Option::SyncOptUpdate,
    engine::Option::SyncOptReplicate,   engine::Option::SyncOptUseCompression,
};

class TOptionBinding : public QObject {
  Q_OBJECT
 public:
  explicit TOptionBinding(TMainSyncForm& form);
  // Connects every option control of the form.
  void Connect();
  // Every option control shows its value.
  void Repaint();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ExcludeTextChanged(const QString& text);
  void SizeTextChanged(engine::Option option, const char* name, const QString& text);
  void DateTextChanged(engine::Option option, const QString& text);
  void PastDaysChanged(const QString& text);
  // Enter or Delete pressed in the include (or else the exclude) box: its history changes.
  void HistoryKey(bool include, int key);

  TMainSyncForm& form_;
  // Enter is being pressed in the include box.
  bool enterInInclude_ = false;
  bool excludeDropDownOpened_ = false;
};

}  // namespace halvoren::ui
