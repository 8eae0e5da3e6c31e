// Writes pictures of the report window into the folder given as its argument (for the screenshot
// script): every page after a run that fills all six, the popup over a selection, the red pages
// of a run into archives, the printed pages as the printer gets them (PNG), and the same print
// as a PDF ("report-print.pdf").
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <memory>

#include "compression/compressed_sync.h"
#include "compression/zip_archive_side.h"
#include "engine/context.h"
#include "engine/folder_pass.h"
#include "engine/option_entries.h"
#include "engine/unmatched.h"
#include "platform/locale_format.h"
#include "platform/posix_file_system.h"
#include "reporting/report_lists.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "support/temp_tree.h"
#include "ui/compression_pane.h"
#include "ui/main_sync_form.h"
#include "ui/pages.h"
#include "ui/qt_host.h"
#include "ui/report/report_form.h"
#include "ui/report/report_toggle.h"

using namespace halvoren;

namespace {

std::int64_t Days(int year, int month, int day) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = 10;
  when.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&when));
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The window as the screen shows it, popups over it included.
void GrabScreen(QWidget& window, const QString& path) {
  Settle();
  const QRect frame = window.frameGeometry();
  window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: report_shots FOLDER\n");
    return 2;
  }
  platform::LoadLocaleFormats();
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem fs;
  ui::TQtHost host;
  engine::SyncContext context{fs, host, tree.Root()};
  settings::SettingsState settings;
  compression::ZipComponent zip(context, settings.PassWordName, settings.CompressedExt);
  compression::ZipArchiveSide side(context, zip);
  engine::Registration<engine::ArchiveSide> archive(context.Archive, side);
  auto form = std::make_unique<ui::TMainSyncForm>(context, settings, fs, settings::DefaultConfigFilePath(tree.Root()));
  host.SetForm(form.get());
  form->SetZip(&zip);
  context.Options.DisplayMessages = false;

  // A source and an older target that give every page something to show.
  const std::int64_t spring = Days(2024, 4, 2);
  tree.AddFile("Garden/letters/Letter to the allotment society.txt", std::string(2400, 'l'), spring);
  tree.AddFile("Garden/letters/reply.txt", std::string(900, 'r'), spring);
  tree.AddFile("Garden/notes/shopping.txt", std::string(310, 's'), spring);
  tree.AddFile("Garden/notes/2024/garden-plan.txt", std::string(5120, 'g'), spring);
  tree.AddFile("Garden/notes/scratch.tmp", std::string(64, 't'), spring);
  tree.AddFile("Garden/photos/index.csv", std::string(18000, 'c'), spring);
  tree.AddFile("Backup/Garden/notes/shopping.txt", std::string(120, 's'), Days(2023, 11, 5));
  tree.AddFile("Backup/Garden/letters/reply.txt", std::string(850, 'r'), spring);
  tree.AddFile("Backup/Garden/notes/leftover.txt", std::string(77, 'x'), Days(2022, 1, 9));
  tree.AddFile("Backup/Garden/notes/draft.txt", std::string(4096, 'd'), Days(2022, 1, 9));
  tree.AddFile("Backup/Garden/old seeds/2019.txt", std::string(1200, 'o'), Days(2019, 3, 1));
  engine::SetOption(context, engine::Option::ListUnMatchedFiles, true);
  engine::SetOption(context, engine::Option::ExcludeString, ".tmp");
  context.SourcePanel.Folder = tree.Path("Garden");
  context.TargetPanel.Folder = tree.Path("Backup");
  form->Repaint(engine::Changed::Everything);
  form->move(0, 0);
  form->show();
  Settle();
  form->SyncButtonClick();

  ui::TReportToggle& toggle = form->Reports();
  ui::TReportForm& report = toggle.Window();
  // One unmatched file deleted from its page gives the Deletions page its line.
  toggle.ShowPage(reporting::kUnMatched);
  reporting::ReportPage& unmatched = context.Reports.Page(reporting::kUnMatched);
  for (std::size_t i = 0; i < unmatched.Size(); ++i) {
    if (unmatched.Line(i).find("leftover") != std::string::npos) {
      unmatched.Selected.assign(unmatched.Size(), false);
      unmatched.Selected[i] = true;
    }
  }
  engine::DeleteSelectedReportLines(context, reporting::kUnMatched, false);

  // The window opens where the settings keep it, as large as the screen lets it be.
  report.hide();
  settings.ReportLeft = 40;
  settings.ReportTop = 60;
  settings.ReportWidth = 960;
  settings.ReportHeight = 420;
  const char* names[] = {"added", "updated", "excluded", "unmatched", "messages", "deletions"};
  for (int page = 0; page < reporting::kReportCategoryCount; ++page) {
    toggle.ShowPage(page);
    GrabScreen(report, out + QStringLiteral("/report-%1.png").arg(QString::fromLatin1(names[page])));
  }

  // The popup over two selected lines.
  toggle.ShowPage(reporting::kAdded);
  QTableView* list = report.List(reporting::kAdded);
  list->selectRow(0);
  list->selectionModel()->select(list->model()->index(2, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  auto* popup = report.findChild<QMenu*>(QStringLiteral("ReportPopup"));
  const QRect second = list->visualRect(list->model()->index(2, 0));
  popup->popup(list->viewport()->mapToGlobal(second.center() + QPoint(40, 0)));
  GrabScreen(report, out + QStringLiteral("/report-popup.png"));
  popup->hide();
  list->clearSelection();

  // The print of the Added page: the pages as the printer gets them, and the PDF.
  const reporting::ReportPage& added = context.Reports.Page(reporting::kAdded);
  const std::vector<std::string> lines = reporting::PrintReportLines(
      added, reporting::kAdded, platform::TimeStampNow(),
      engine::FormatByteSize(std::strtoll(added.SizeTotal.c_str(), nullptr, 10)));
  {
    const std::unique_ptr<QTextDocument> document = ui::TReportForm::PrintDocument(lines, report.ListFont());
    const QSizeF a4(794, 1123);  // A4 at 96 dots per inch
    document->setPageSize(a4);
    document->setDocumentMargin(48);
    QImage image(a4.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document->drawContents(&painter, QRectF(QPointF(0, 0), a4));
    painter.end();
    image.save(out + QStringLiteral("/report-print-page1.png"));
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(out + QStringLiteral("/report-print.pdf"));
  ui::TReportForm::PrintDocument(lines, report.ListFont())->print(&printer);

  // The same folders into archives: the Added, Updated and UnMatched pages list members, in red.
  form->Panes().Compression->UseCompression->click();
  tree.AddFile("Backup/Garden/notes/stray.txt", std::string(55, 'y'), Days(2022, 1, 9));
  form->SyncButtonClick();
  form->Panes().Compression->UseCompression->click();
  toggle.ShowPage(reporting::kAdded);
  GrabScreen(report, out + QStringLiteral("/report-added-archive.png"));
  toggle.ShowPage(reporting::kUnMatched);
  GrabScreen(report, out + QStringLiteral("/report-unmatched-archive.png"));

  report.hide();
  host.SetForm(nullptr);
  form.reset();
  return 0;
}
