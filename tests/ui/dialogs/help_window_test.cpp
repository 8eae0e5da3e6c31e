// The help contexts, the help pages they open, and the help window over the shipped document.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <set>

#include "ui/dialogs/help_window.h"

using namespace halvoren::ui;

namespace {

// Checks the help document in two copies, the source folder and the folder built beside the
// program, against the table that maps contexts to pages. The page tests read the HTML as plain
// text and pick out titles and links with regular expressions, with no browser involved. The
// window tests open THelpWindow on a folder and ask its text browser which page it shows. Both
// folder constants are joined directly to file names, so their values must end in a slash.
const QString kSource = QStringLiteral(HALVOREN_HELP_SOURCE);
const QString kBuilt = QStringLiteral(HALVOREN_HELP_BUILT);

// An unreadable file and an empty one both give an empty string, so a caller that needs the page
// must check for that.
QString ReadPage(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The dot does not match a line break, so a title spread over several lines is not found and comes
// back empty.
QString Title(const QString& page) {
  const auto match = QRegularExpression(QStringLiteral("<title>(.*?)</title>")).match(page);
  return match.hasMatch() ? match.captured(1) : QString();
}

// The local pages a page links to, without their #anchors.
QStringList LinkedPages(const QString& page) {
  QStringList pages;
  // The first group takes no colon, which leaves out links with a scheme, and needs at least one
  // character before any "#", which leaves out links within the page. From "a.html#top" it keeps
  // "a.html". Stylesheet links match too, and repeated links stay in the list.
  auto links = QRegularExpression(QStringLiteral("href=\"([^\"#:]+)(#[^\"]*)?\"")).globalMatch(page);
  while (links.hasNext()) pages << links.next().captured(1);
  return pages;
}

}  // namespace

class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Each context opens the page that speaks of its page or pane of the window.
  void contextsOpenTheirPage_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("caption");
    QTest::newRow("4") << 4 << "Folder Selection";
    QTest::newRow("5") << 5 << "Synchronize";
    QTest::newRow("6") << 6 << "Build Batch Lists";
    QTest::newRow("7") << 7 << "File Options";
    QTest::newRow("8") << 8 << "Reporting";
    QTest::newRow("9") << 9 << "Run Batch Lists";
    QTest::newRow("10") << 10 << "Compression";
    // Contexts 11 to 14 are known to the table but have no page of their own, so they lead to the
    // contents.
    QTest::newRow("11") << 11 << "Contents";
    QTest::newRow("12") << 12 << "Contents";
    QTest::newRow("13") << 13 << "Contents";
    QTest::newRow("14") << 14 << "Contents";
    QTest::newRow("15") << 15 << "Dial-Up Service";
    QTest::newRow("16") << 16 << "Pro Options";
  }
  void contextsOpenTheirPage() {
    QFETCH(int, context);
    QFETCH(QString, caption);
    const QString page = QString::fromStdString(HelpPageFor(context));
    for (const QString& folder : {kSource, kBuilt}) {
      const QString text = ReadPage(folder + page);
      QVERIFY2(!text.isEmpty(), qPrintable(folder + page));
      // Only the start of the title is compared, so a page may add more after its caption.
      QVERIFY2(Title(text).startsWith(caption), qPrintable(page + ": " + Title(text)));
    }
  }

  void topicsAreContextsFourToSixteen() {
    int expected = 4;
    for (const HelpTopic& topic : HelpTopics()) {
      // Counting along with the table checks its order as well as its content: a gap, a repeat or
      // a swapped pair breaks the comparison. After 13 topics, 4 to 16, the counter stands at 17.
      QCOMPARE(topic.Context, expected++);
      QCOMPARE(HelpPageFor(topic.Context), std::string(topic.Page));
    }
    QCOMPARE(expected, 17);
  }

  void otherContextsOpenTheContents() {
    // 3 and 17 lie just outside the table on either side. Any context without an entry falls back
    // to the contents and does not fail.
    for (int context : {0, 1, 3, 17, -1, 1000}) QCOMPARE(HelpPageFor(context), std::string("index.html"));
  }

  void contentsLinksEveryTopicPage() {
    const QStringList linked = LinkedPages(ReadPage(kSource + QStringLiteral("index.html")));
    for (const HelpTopic& topic : HelpTopics())
      QVERIFY2(linked.contains(QString::fromLatin1(topic.Page)), topic.Page);
  }

  // Every page of the document is built beside the program (and so installed by the same
  // list), and every local link of every page leads to one of them.
  void everyPageIsShippedAndEveryLinkResolves() {
    // Stylesheets are listed because the pages link to them, and the link check below looks up
    // every captured name in this list.
    const QStringList pages = QDir(kSource).entryList({QStringLiteral("*.html"), QStringLiteral("*.css")}, QDir::Files);
    // With a wrong or empty folder the loop would have nothing to check and the test would pass,
    // so a minimum number of files is required first.
    QVERIFY(pages.size() > 10);
    for (const QString& page : pages) {
      QVERIFY2(QFileInfo(kBuilt + page).isFile(), qPrintable(page + " is not among the shipped help pages"));
      if (!page.endsWith(QStringLiteral(".html"))) continue;
      for (const QString& link : LinkedPages(ReadPage(kSource + page)))
        QVERIFY2(pages.contains(link), qPrintable(page + " links to a missing " + link));
    }
  }

  void windowOpensThePageOfTheContext() {
    THelpWindow window(kSource.toStdString());
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    QVERIFY(browser != nullptr);
    window.ShowHelp(7);
    QVERIFY(window.isVisible());
    QCOMPARE(browser->source().fileName(), QStringLiteral("pane-file-options.html"));
    QVERIFY(browser->document()->toPlainText().contains(QStringLiteral("File Attributes")));
    window.ShowHelp(13);
    QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
    // Both pages were opened in the same browser, so the reader can go back from the contents to
    // the file options.
    QVERIFY(browser->isBackwardAvailable());
  }

  // The contents, with the page of the window's page or pane one button away; a context without
  // a page of its own gets no button.
  void contentsLeadToThePageOfTheContext() {
    THelpWindow window(kSource.toStdString());
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    auto* page = window.findChild<QPushButton*>(QStringLiteral("PageButton"));
    QVERIFY(page != nullptr);
    const struct {
      int context;
      const char* caption;
      const char* file;
    } cases[] = {{7, "File Options", "pane-file-options.html"}, {6, "Build Batch Lists", "page-build-batch-lists.html"},
                 {0, nullptr, nullptr}, {12, nullptr, nullptr}};
    for (const auto& c : cases) {
      // The first argument chooses the page to open, the second the page offered on the button.
      // One window serves all cases, so the last two also show that a button left from an earlier
      // case is hidden again.
      window.ShowHelp(0, c.context);
      QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
      QCOMPARE(page->isVisible(), c.caption != nullptr);
      if (c.caption == nullptr) continue;
      QVERIFY2(page->text().contains(QString::fromLatin1(c.caption)), qPrintable(page->text()));
      QTest::mouseClick(page, Qt::LeftButton);
      QCOMPARE(browser->source().fileName(), QString::fromLatin1(c.file));
    }
  }

  void windowFindsTheShippedDocument() {
    THelpWindow window;
    // Canonical paths resolve links and dots, so two spellings of the same folder compare as
    // equal.
    QCOMPARE(QFileInfo(QString::fromStdString(window.HelpFolder())).canonicalFilePath(),
             QFileInfo(kBuilt).canonicalFilePath());
  }

  // A folder without the document is not taken as the help folder, yet ShowHelp still works and
  // puts a message where the page would be.
  void windowWithoutADocumentSaysSo() {
    QTemporaryDir empty;
    THelpWindow window(empty.path().toStdString());
    QVERIFY(window.HelpFolder().empty());
    window.ShowHelp(5);
    const QString shown = window.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"))->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("help document was not found")), qPrintable(shown));
  }
};

// The main() made here includes a QApplication, which the window tests need for their widgets.
QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
