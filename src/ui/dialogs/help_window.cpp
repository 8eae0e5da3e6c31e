/*
 * Shows the HTML help document in a separate window, choosing the page from a numeric help
 * context. The constructor settles the folder once, and an empty folder_ from then on means that
 * there is no document, which the display methods check. The two-argument ShowHelp prepares the
 * button for the current page and then goes through the one-argument form, which loads the page
 * and brings the window forward. The free functions send their calls to a single window created on
 * demand.
 */
#include "ui/dialogs/help_window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <array>

#include "platform/program_folder.h"
#include "ui/dialogs/dialog_parts.h"

namespace halvoren::ui {
namespace {

constexpr const char* kContentsPage = "index.html";

constexpr std::array<HelpTopic, 13> kTopics{{
    {4, "page-folder-selection.html", "Folder Selection"},
    {5, "page-synchronize.html", "Synchronize"},
    {6, "page-build-batch-lists.html", "Build Batch Lists"},
    {7, "pane-file-options.html", "File Options"},
    {8, "pane-reporting.html", "Reporting"},
    {9, "pane-run-batch-lists.html", "Run Batch Lists"},
    {10, "pane-compression.html", "Compression"},
    {11, kContentsPage, "Contents"},
    {12, kContentsPage, "Contents"},
    {13, kContentsPage, "Contents"},
    {14, kContentsPage, "Contents"},
    {15, "pane-dial-up.html", "Dial-Up Service"},
    {16, "pane-pro-options.html", "Pro Options"},
}};

}  // namespace

std::span<const HelpTopic> HelpTopics() { return kTopics; }

// A linear search of the table: 7 gives "pane-file-options.html", while 0 or 99 matches no entry
// and falls through to the contents page.
std::string HelpPageFor(int context) {
  for (const HelpTopic& topic : kTopics)
    if (topic.Context == context) return topic.Page;
  return kContentsPage;
}

// Qt::Window keeps this a top-level window even when a parent is given; without it the widget
// would be embedded in the parent.
THelpWindow::THelpWindow(const std::string& helpFolder, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Halvoren Help"));

  folder_ = helpFolder;
  if (folder_.empty()) {
    const std::string index = platform::ResourcePath(std::string("help/") + kContentsPage);
    // Cutting the 10 characters of "index.html" off the end leaves the folder with its slash, so
    // "/opt/app/help/index.html" becomes "/opt/app/help/".
    if (!index.empty()) folder_ = index.substr(0, index.size() - std::string(kContentsPage).size());
  }
  // File names are appended directly to folder_, so it has to end in a slash.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  if (!folder_.empty() && !QFileInfo(ToQt(folder_ + kContentsPage)).isFile()) folder_.clear();

  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  browser_->setOpenExternalLinks(true);
  if (!folder_.empty()) {
    browser_->setSearchPaths({ToQt(folder_)});
    // The viewer does not load a page's linked style sheet, so the document's own one is made
    // the default of every page it shows.
    QFile style(ToQt(folder_ + "style.css"));
    if (style.open(QIODevice::ReadOnly)) browser_->document()->setDefaultStyleSheet(QString::fromUtf8(style.readAll()));
  }

  auto* back = MakeButton(QStringLiteral("&Back"), "BackButton", this);
  auto* forward = MakeButton(QStringLiteral("&Forward"), "ForwardButton", this);
  auto* contents = MakeButton(QStringLiteral("C&ontents"), "ContentsButton", this);
  auto* close = MakeButton(QStringLiteral("&Close"), "CloseButton", this);
  page_ = MakeButton(QString(), "PageButton", this);
  page_->hide();
  // pageContext_ is read at the click, so the button follows the latest call. Passing it twice
  // opens that page and keeps the button in place.
  connect(page_, &QPushButton::clicked, this, [this] { ShowHelp(pageContext_, pageContext_); });
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(contents, &QPushButton::clicked, this, [this] { ShowHelp(0); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(back);
  buttons->addWidget(forward);
  buttons->addWidget(contents);
  buttons->addWidget(page_);
  buttons->addStretch(1);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);
  resize(760, 620);
}

void THelpWindow::ShowMissing() {
  browser_->setHtml(QStringLiteral("<h2>The help document was not found</h2>"
                                   "<p>Halvoren looks for <code>help/index.html</code> beside the program "
                                   "and in <code>share/halvoren/</code> beside its <code>bin</code> folder "
                                   "(%1).</p><p>Reinstalling the program puts it back.</p>")
                        .arg(ToQt(platform::ExecutableFolder()).toHtmlEscaped()));
}

void THelpWindow::ShowHelp(int context, int pageContext) {
  pageContext_ = pageContext;
  const HelpTopic* topic = nullptr;
  for (const HelpTopic& candidate : kTopics) {
    // Contexts 11 to 14 are in the table but lead to the contents, so they yield no topic and the
    // button stays hidden. The std::string makes this a comparison of text rather than of
    // pointers.
    if (candidate.Context == pageContext && std::string(candidate.Page) != kContentsPage) topic = &candidate;
  }
  if (topic != nullptr) page_->setText(QStringLiteral("Help on \"%1\"").arg(QString::fromUtf8(topic->Caption)));
  page_->setVisible(topic != nullptr && !folder_.empty());
  ShowHelp(context);
}

void THelpWindow::ShowHelp(int context) {
  if (folder_.empty()) {
    ShowMissing();
  } else {
    browser_->setSource(QUrl::fromLocalFile(ToQt(folder_ + HelpPageFor(context))));
  }
  show();
  raise();
  activateWindow();
}

namespace {

THelpWindow* TheHelpWindow() {
  // QPointer becomes null when the window is destroyed, so a later call makes a new one instead of
  // using a dangling pointer.
  static QPointer<THelpWindow> window;
  if (window.isNull()) {
    window = new THelpWindow();
    // The window has no parent to delete it, so it is deleted as the application quits.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
  }
  return window;
}

}  // namespace

void ShowHelp(int context) { TheHelpWindow()->ShowHelp(context); }

void ShowHelp(int context, int pageContext) { TheHelpWindow()->ShowHelp(context, pageContext); }

}  // namespace halvoren::ui
