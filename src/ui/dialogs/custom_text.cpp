/*
 * Reads an optional text file from the program folder and shows its lines in a modal list. The
 * lines from ReadCustomText serve both CustomMenuCaption, which takes the menu caption from the
 * first one, and ShowUserForm, which displays them. The functions share no state, so the caller
 * keeps the lines between the calls.
 */
#include "ui/dialogs/custom_text.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStringConverter>
#include <QStringListModel>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_parts.h"

namespace halvoren::ui {

// An empty file gives an empty list, which is a different result from none: none means that there
// was no file to read.
std::optional<std::vector<std::string>> ReadCustomText(const std::string& programFolder) {
  QString path = ToQt(programFolder);
  if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
  path += QString::fromLatin1(kCustomTextFile);
  if (!QFileInfo(path).isFile()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;

  auto decode = QStringDecoder(QStringDecoder::Utf8);
  QString text = decode(bytes);
  // One invalid UTF-8 sequence makes the whole file be decoded again as Latin-1, where each byte
  // stands for one character and decoding cannot fail.
  if (decode.hasError()) text = QString::fromLatin1(bytes);
  // A byte order mark left in place would become part of the first line, and so of the menu
  // caption.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

  std::vector<std::string> lines;
  qsizetype start = 0;
  // A CR followed by LF counts as one break, while two breaks in a row keep the blank line between
  // them: "a", CR LF, LF, "b" gives "a", "" and "b".
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    lines.push_back(FromQt(text.mid(start, i - start)));
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  // Keeps a last line that has no break after it. A break at the very end adds no blank line, so
  // "a" and LF gives one line.
  if (start < text.size()) lines.push_back(FromQt(text.mid(start)));
  return lines;
}

std::string CustomMenuCaption(const std::vector<std::string>& lines) {
  // The empty test must come first, as front() is undefined on an empty vector.
  if (lines.empty() || lines.front().find_first_not_of(" \t") == std::string::npos) return "User Form";
  return lines.front();
}

TfrmCustomText::TfrmCustomText(const std::vector<std::string>& lines, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmCustomText"));
  setWindowTitle(QStringLiteral("User Form"));
  setModal(true);
  resize(435, 300);

  QStringList shown;
  shown.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) shown.append(ToQt(line));
  auto* list = new QListView(this);
  list->setObjectName(QStringLiteral("ListBox1"));
  // setModel() does not take ownership; the list is made the model's parent so that both are
  // deleted together.
  list->setModel(new QStringListModel(shown, list));
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setUniformItemSizes(true);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* ok = MakeButton(QStringLiteral("&Ok"), "OkButton", panel);
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* foot = MakeButtonRow({ok});
  foot->setContentsMargins(0, 0, 0, 0);
  panel->setLayout(foot);

  auto* layout = new QVBoxLayout(this);
  ApplyDialogSpacing(layout);
  layout->addWidget(list, 1);
  layout->addWidget(panel);
}

void TfrmCustomText::showEvent(QShowEvent* event) {
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    QRect place = frameGeometry();
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
  }
  QDialog::showEvent(event);
}

void ShowUserForm(QWidget* parent, const std::vector<std::string>& lines) {
  TfrmCustomText form(lines, parent);
  form.exec();
}

}  // namespace halvoren::ui
