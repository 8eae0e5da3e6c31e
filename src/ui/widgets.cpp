/*
 * Fits long texts into a pixel width and builds controls with their common settings. ShortenedText
 * first drops folders from the middle of a path, then falls back on MiddleShortened, which cuts
 * characters. TShortLabel keeps the whole text in full_ and shortens it afresh at each resize, so
 * a label that grows gets its text back. The builders name each control through Named and leave
 * its deletion to the Qt parent.
 */
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace halvoren::ui {

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
  if (name != nullptr) widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Keeps `head` characters from the front and `tail` from the back, never splitting a pair of
// UTF-16 surrogates.
QString Joined(const QString& text, int head, int tail) {
  // A front part ending in a high surrogate has lost the other half of its pair, so that unit goes
  // too and the result is one shorter.
  if (head > 0 && text.at(head - 1).isHighSurrogate()) --head;
  // The check on tail also keeps at() in range: with a tail of 0 the index would be the text's
  // size.
  if (tail > 0 && text.at(text.size() - tail).isLowSurrogate()) --tail;
  return text.left(head) + QStringLiteral("...") + text.right(tail);
}

QString MiddleShortened(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  // The longest shortening that fits, the front given the odd character.
  for (int keep = static_cast<int>(text.size()) - 1; keep > 0; --keep) {
    const QString candidate = Joined(text, (keep + 1) / 2, keep / 2);
    if (metrics.horizontalAdvance(candidate) <= width) return candidate;
  }
  // The dots are returned even when they are wider than `width`.
  return QStringLiteral("...");
}

}  // namespace

QString ShortenedText(const QString& text, const QFontMetrics& metrics, int width, bool path) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  if (!path) return MiddleShortened(text, metrics, width);
  const bool network = text.startsWith(QStringLiteral("//"));
  const bool absolute = text.startsWith(QLatin1Char('/'));
  // The leading slashes are cut off before the split, which would otherwise yield empty first
  // parts; `lead` puts them back. "//server/share/a" gives server, share and a.
  QStringList parts = text.mid(network ? 2 : absolute ? 1 : 0).split(QLatin1Char('/'));
  // The leading part stays: the first folder, or the server and share of a network path.
  const int leadParts = network ? 2 : 1;
  // At least two parts must follow the lead, or there is no folder between to leave out.
  if (parts.size() > leadParts + 1) {
    const QString lead = (network ? QStringLiteral("//") : absolute ? QStringLiteral("/") : QString()) +
                         parts.mid(0, leadParts).join(QLatin1Char('/'));
    // "/home/u/photos/2024" has four parts, so kept starts at 2 with "/home/.../photos/2024", then
    // 1 gives "/home/.../2024".
    for (int kept = static_cast<int>(parts.size()) - leadParts - 1; kept >= 1; --kept) {
      const QString candidate = lead + QStringLiteral("/.../") + parts.mid(parts.size() - kept).join(QLatin1Char('/'));
      if (metrics.horizontalAdvance(candidate) <= width) return candidate;
    }
    const QString last = parts.last();
    const QString prefix = QStringLiteral(".../");
    const int room = width - metrics.horizontalAdvance(prefix);
    // A path ending in a slash has an empty last part and is shortened as a whole below. So is one
    // with no room for more than the dots after the prefix.
    if (!last.isEmpty() && room > metrics.horizontalAdvance(QStringLiteral("..."))) {
      return prefix + MiddleShortened(last, metrics, room);
    }
  }
  return MiddleShortened(text, metrics, width);
}

TShortLabel::TShortLabel(const QString& text, bool path, QWidget* parent) : QLabel(parent), path_(path) {
  setProperty(kFullTextProperty, true);
  SetFullText(text);
}

void TShortLabel::SetFullText(const QString& text) {
  // QLabel::text() is the shortened text, not full_. While it is empty the fit is done anyway,
  // even for an unchanged text.
  if (text == full_ && !QLabel::text().isEmpty()) return;
  full_ = text;
  Fit();
}

QSize TShortLabel::minimumSizeHint() const {
  // The label takes the room its layout gives it; it never asks for its whole text.
  return {10, QLabel::minimumSizeHint().height()};
}

void TShortLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void TShortLabel::Fit() {
  const QString shown = ShortenedText(full_, fontMetrics(), contentsRect().width(), path_);
  // Setting a text makes QLabel update its geometry, which can lead to another resize, so an
  // unchanged text is not set again.
  if (QLabel::text() != shown) setText(shown);
  // An empty tip means the whole text is visible; the screenshot run relies on this to spot a
  // shortened file name.
  const QString tip = shown != full_ ? full_ : QString();
  if (toolTip() != tip) setToolTip(tip);
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QCheckBox(caption, parent), name);
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QRadioButton(caption, parent), name);
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  return Named(new QLabel(text, parent), name);
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text) {
  return Named(new QLineEdit(text, parent), name);
}

void ShowAsReadOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  QPalette palette = edit->palette();
  // Each colour group takes its own window colour, so the field blends in whether the window is
  // active, inactive or disabled.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
  }
  edit->setPalette(palette);
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = Named(new QPushButton(caption, parent), name);
  // In a dialog, Qt makes push buttons auto-default, and Enter could then press one the user did
  // not mean.
  button->setAutoDefault(false);
  return button;
}

QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QGroupBox(caption, parent), name);
}

THistoryBox* NewHistoryBox(QWidget* parent, const char* name) {
  auto* box = Named(new THistoryBox(parent), name);
  box->setEditable(true);
  box->setMaxVisibleItems(10);
  // The history is kept by the key rules of the window, not by Qt's own insertion on Enter.
  box->setInsertPolicy(QComboBox::NoInsert);
  // The width follows the 14 characters set below and not the longest entry, so a long path in the
  // history does not widen the box.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(14);
  return box;
}

QProgressBar* NewGauge(QWidget* parent, const char* name) {
  auto* gauge = Named(new QProgressBar(parent), name);
  gauge->setRange(0, 100);
  gauge->setValue(0);
  gauge->setTextVisible(true);
  gauge->setAlignment(Qt::AlignCenter);
  gauge->setFormat(QStringLiteral("%p%"));
  gauge->setStyleSheet(QStringLiteral(
      "QProgressBar { background: #1e1e1e; color: white; border: 1px solid #555; border-radius: 2px; }"
      "QProgressBar::chunk { background: #d01010; }"));
  return gauge;
}

QLabel* NewValue(QWidget* parent, const char* name, const QString& text) {
  auto* label = Named(new QLabel(text, parent), name);
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Room for ten digits in the label's own font keeps its minimum width steady as the figures
  // change.
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
  return label;
}

}  // namespace halvoren::ui
