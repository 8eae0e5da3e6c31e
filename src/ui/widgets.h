// Small builders shared by the pages and panes: every control gets its control name as its
// objectName, so that the window, the option table and the tests find it by that name.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QString>

class QWidget;
class QCheckBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;
class QGroupBox;

namespace halvoren::ui {

// An editable drop-down box that says when its list is opened (the exclusion box relists the
// panels after a change only when its list was opened).
class THistoryBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override {
    emit popupShown();
    QComboBox::showPopup();
  }
 signals:
  void popupShown();
};

// Set on a label whose tool tip is its whole text, shortened on the label: that tip is shown
// whether hints are or not.
inline constexpr const char* kFullTextProperty = "halvorenFullText";

// `text` fitted into `width` pixels of `metrics` without cutting a character: a path keeps its
// first folder and as many last ones as fit, the folders between becoming "..."
// ("/home/.../photos/2024"); a name, or a path whose last part alone is too long, keeps its
// beginning and end around an inner "...".
[[nodiscard]] QString ShortenedText(const QString& text, const QFontMetrics& metrics, int width, bool path);

// A one-line label that shortens its text to its width, with the whole text as its tool tip.
class TShortLabel : public QLabel {
  Q_OBJECT
 public:
  TShortLabel(const QString& text, bool path, QWidget* parent);
  void SetFullText(const QString& text);
  [[nodiscard]] const QString& FullText() const { return full_; }
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();
  QString full_;
  bool path_;
};

[[nodiscard]] QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption);
[[nodiscard]] QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& caption);
// A label; `name` may be null for a plain caption.
[[nodiscard]] QLabel* NewLabel(QWidget* parent, const char* name, const QString& text);
[[nodiscard]] QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text = {});
// A field the user reads but does not type into: it takes the window's ground and no focus.
void ShowAsReadOnly(QLineEdit* edit);
[[nodiscard]] QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption);
[[nodiscard]] QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& caption);
// An editable drop-down box with a history, ten entries shown at a time.
[[nodiscard]] THistoryBox* NewHistoryBox(QWidget* parent, const char* name);
// A percentage gauge from 0 to 100, red on a dark background.
[[nodiscard]] QProgressBar* NewGauge(QWidget* parent, const char* name);
// A value label of the run display: sunken, right-aligned figures.
[[nodiscard]] QLabel* NewValue(QWidget* parent, const char* name, const QString& text);

}  // namespace halvoren::ui
