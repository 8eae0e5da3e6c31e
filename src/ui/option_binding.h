// The option controls and their options: a click calls the option's entry (the same road a
// batch row, a settings load and a switch take), and a change notice repaints every control
// from the data with its signals blocked, so that a value set by the program never loops back.
#pragma once

#include <QObject>
#include <string>

#include "engine/sync_options.h"

class QLineEdit;

namespace halvoren::ui {

class TMainSyncForm;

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
  void SizeTextChanged(engine::Option option, QLineEdit* field, const QString& text);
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
