// The report pages' models as the window's host feeds them, on the offscreen platform: each
// model checked by QAbstractItemModelTester and watched by a QTableView.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/event_pump.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"
#include "engine/unmatched.h"
#include "platform/posix_file_system.h"
#include "reporting/report_entry.h"
#include "reporting/report_lists.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "support/temp_tree.h"
#include "ui/main_sync_form.h"
#include "ui/qt_host.h"
#include "ui/report/report_page_model.h"

using namespace halvoren;

namespace {

constexpr std::uint32_t kDosTime = 0x56220000;

// Time for the host that moves only when a test moves it.
class HandClock final : public engine::MonotonicClock {
 public:
  std::chrono::steady_clock::time_point Now() const override { return At; }
  std::chrono::steady_clock::time_point At{std::chrono::hours(1)};
};

// A context whose host keeps a model per report page, one page watched by a table view.
struct Pages {
  halvoren::testing::TempTree tree;
  platform::PosixFileSystem fs;
  HandClock clock;
  ui::TQtHost host{&clock};
  engine::SyncContext context{fs, host, tree.Root()};
  std::unique_ptr<QAbstractItemModelTester> tester;
  QTableView view;

  explicit Pages(int watched) {
    context.Options.DisplayMessages = false;
    context.Options.ListUnMatchedFiles = true;
    host.ShowReports(&context.Reports);
    tester = std::make_unique<QAbstractItemModelTester>(Model(watched),
                                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    view.setModel(Model(watched));
    view.resize(600, 300);
    view.show();
  }
  ~Pages() {
    view.setModel(nullptr);
    tester.reset();
    host.ShowReports(nullptr);
  }
  ui::TReportPageModel* Model(int category) const {
    ui::TReportPageModel* model = host.ReportModel(category);
    if (model == nullptr) qFatal("no model of page %d", category);
    return model;
  }
  // Ten files t/f0 ... t/f9 of 1 to 10 bytes on the UnMatched page, in that order.
  void TenUnmatchedFiles() {
    reporting::ReportPage& page = context.Reports.Page(reporting::kUnMatched);
    for (int i = 0; i < 10; ++i) {
      const std::string name = "f" + std::to_string(i);
      tree.AddSizedFile("t/" + name, i + 1);
      page.Append(reporting::FileEntry(name, tree.Path("t/"), i + 1, kDosTime, "UnMatched Files",
                                       reporting::LineKind::File));
    }
  }
};

// The model shows the page, row by row and field by field, and the view counts its rows.
void ExpectAgreement(const ui::TReportPageModel& model, const QTableView& view, const reporting::ReportPage& page) {
  QCOMPARE(model.rowCount(), static_cast<int>(page.Size()));
  QCOMPARE(view.verticalHeader()->count(), model.rowCount());
  for (int row = 0; row < model.rowCount(); ++row) {
    const std::string line = page.Line(static_cast<std::size_t>(row));
    for (int column = 0; column < model.columnCount(); ++column) {
      const std::string field = model.Category() == reporting::kMessages ? line : reporting::ReportField(line, column + 1);
      QCOMPARE(model.index(row, column).data().toString(), QString::fromLocal8Bit(field.c_str()));
    }
  }
}

// Row counts of the model, the view and the page at each signal of the model.
class CountWatch {
 public:
  CountWatch(const ui::TReportPageModel& model, const QTableView& view, const reporting::ReportPage& page) {
    auto check = [&model, &view, &page, this] {
      ++Signals;
      if (model.rowCount() != static_cast<int>(page.Size()) || view.verticalHeader()->count() != model.rowCount()) {
        ++Disagreements;
      }
    };
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
      connections_.push_back(QObject::connect(&model, signal, check));
    }
    connections_.push_back(QObject::connect(&model, &QAbstractItemModel::modelReset, check));
  }
  ~CountWatch() {
    for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  }
  int Signals = 0;
  int Disagreements = 0;

 private:
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace

class ReportPageModelTest : public QObject {
  Q_OBJECT
 private slots:
  void FollowsTheEntriesOfARun();
  void DeletionRemovesTheRowsItDeleted();
  void ClearingShowsThePageAnew();
  void ArchiveMarkerRepaintsRowsInPlace();
  void BurstOfEntriesReachesTheModelWhileProgressWaits();
};

void ReportPageModelTest::FollowsTheEntriesOfARun() {
  Pages p(reporting::kAdded);
  for (int i = 0; i < 12; ++i) p.tree.AddFile("src/a" + std::to_string(i) + ".txt", std::string(i + 1, 'x'));
  p.tree.AddFile("src/sub/b.txt", "b");
  p.tree.AddFile("dst/src/old.txt", "unmatched");
  p.tree.AddFile("dst/src/sub/gone.txt", "unmatched");
  p.context.SourcePanel.Folder = p.tree.Path("src");
  p.context.TargetPanel.Folder = p.tree.Path("dst");
  // Files the page had from before are thrown out when the run starts.
  p.context.State.OperationActive = true;
  p.context.AddReportEntry(reporting::FileEntry("earlier.txt", "/x/", 1, kDosTime, "Add"), reporting::kAdded);
  p.context.State.OperationActive = false;

  const reporting::ReportPage& added = p.context.Reports.Page(reporting::kAdded);
  const reporting::ReportPage& unmatched = p.context.Reports.Page(reporting::kUnMatched);
  CountWatch addedWatch(*p.Model(reporting::kAdded), p.view, added);
  QTableView unmatchedView;
  unmatchedView.setModel(p.Model(reporting::kUnMatched));
  CountWatch unmatchedWatch(*p.Model(reporting::kUnMatched), unmatchedView, unmatched);
  QAbstractItemModelTester unmatchedTester(p.Model(reporting::kUnMatched),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);

  (void)engine::SyncButtonClick(p.context, engine::Originator::SyncButton);

  QCOMPARE(p.context.Counters.TotFilesAdded, 13);
  QCOMPARE(added.Size(), std::size_t{13});
  QCOMPARE(unmatched.Size(), std::size_t{2});
  QCOMPARE(addedWatch.Signals, 14);  // the reset of the run's start, then each file
  QCOMPARE(addedWatch.Disagreements, 0);
  QVERIFY(unmatchedWatch.Signals >= 3);
  QCOMPARE(unmatchedWatch.Disagreements, 0);
  ExpectAgreement(*p.Model(reporting::kAdded), p.view, added);
  ExpectAgreement(*p.Model(reporting::kUnMatched), unmatchedView, unmatched);
}

void ReportPageModelTest::DeletionRemovesTheRowsItDeleted() {
  Pages p(reporting::kUnMatched);
  p.TenUnmatchedFiles();
  ui::TReportPageModel& model = *p.Model(reporting::kUnMatched);
  reporting::ReportPage& page = p.context.Reports.Page(reporting::kUnMatched);
  ExpectAgreement(model, p.view, page);

  QTableView deletionsView;
  deletionsView.setModel(p.Model(reporting::kDeletions));
  CountWatch watch(model, p.view, page);
  CountWatch deletionsWatch(*p.Model(reporting::kDeletions), deletionsView, p.context.Reports.Page(reporting::kDeletions));
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  page.Selected.assign(page.Size(), false);
  for (std::size_t row : {3, 4, 5}) page.Selected[row] = true;
  engine::DeleteSelectedReportLines(p.context, reporting::kUnMatched, false);

  QCOMPARE(p.tree.List("t"), (std::vector<std::string>{"f0", "f1", "f2", "f6", "f7", "f8", "f9"}));
  QCOMPARE(removed.count(), 1);
  QCOMPARE(removed[0][1].toInt(), 3);
  QCOMPARE(removed[0][2].toInt(), 5);
  QCOMPARE(reset.count(), 0);
  ExpectAgreement(model, p.view, page);
  QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("f6"));
  ExpectAgreement(*p.Model(reporting::kDeletions), deletionsView, p.context.Reports.Page(reporting::kDeletions));
  QCOMPARE(p.Model(reporting::kDeletions)->rowCount(), 3);
  QCOMPARE(deletionsWatch.Signals, 3);
  QCOMPARE(watch.Disagreements + deletionsWatch.Disagreements, 0);
}

void ReportPageModelTest::ClearingShowsThePageAnew() {
  Pages p(reporting::kUnMatched);
  p.TenUnmatchedFiles();
  ui::TReportPageModel& model = *p.Model(reporting::kUnMatched);
  const reporting::ReportPage& page = p.context.Reports.Page(reporting::kUnMatched);
  CountWatch watch(model, p.view, page);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  p.context.Reports.ClearPage(reporting::kUnMatched);  // "Clear List"
  QCOMPARE(reset.count(), 1);
  ExpectAgreement(model, p.view, page);
  QCOMPARE(model.rowCount(), 0);

  p.TenUnmatchedFiles();
  ExpectAgreement(model, p.view, page);
  p.context.ClearReport();  // the start of a run
  QCOMPARE(reset.count(), 2);
  ExpectAgreement(model, p.view, page);
  QCOMPARE(watch.Signals, 12);  // two resets and ten rows
  QCOMPARE(watch.Disagreements, 0);
}

void ReportPageModelTest::ArchiveMarkerRepaintsRowsInPlace() {
  Pages p(reporting::kUnMatched);
  p.TenUnmatchedFiles();
  ui::TReportPageModel& model = *p.Model(reporting::kUnMatched);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QVERIFY(!model.index(0, 0).data(Qt::ForegroundRole).isValid());

  p.context.Reports.Page(reporting::kUnMatched).ArchiveMarker = true;
  p.host.NotifyChanged(engine::Changed::Report);  // what a pass says when it sets the markers
  QCOMPARE(changed.count(), 1);
  QCOMPARE(reset.count(), 0);
  QCOMPARE(model.index(9, 3).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  p.host.NotifyChanged(engine::Changed::Report);
  QCOMPARE(changed.count(), 1);  // nothing more changed
  ExpectAgreement(model, p.view, p.context.Reports.Page(reporting::kUnMatched));

  // A report file of a red page loaded over a black one: its rows show red at once, though the
  // page takes the marker after its lines.
  reporting::ReportPage& page = p.context.Reports.Page(reporting::kUnMatched);
  const std::string file = p.tree.Path("UnMatched.HVR");
  QVERIFY(reporting::SaveReportFile(p.fs, file, page, reporting::kUnMatched, "stamp"));
  page.ArchiveMarker = false;
  p.host.NotifyChanged(engine::Changed::Report);
  QVERIFY(!model.index(0, 0).data(Qt::ForegroundRole).isValid());
  QCOMPARE(reporting::LoadReportFile(p.context.Reports, p.fs, file, reporting::kAdded,
                                     [](const std::string&) { return true; }),
           std::string());
  QCOMPARE(reset.count(), 1);
  QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  ExpectAgreement(model, p.view, page);
}

// Report entries come far faster than anybody reads the counters: all of them reach the page's
// model at once, while the progress display is repainted once for the whole burst (with the
// values of the first notice) and shows the rest when its time has come.
void ReportPageModelTest::BurstOfEntriesReachesTheModelWhileProgressWaits() {
  Pages p(reporting::kAdded);
  p.context.Pump.Clock = &p.clock;
  settings::SettingsState settings;
  settings::SettingsBatchSource grid{p.context, settings};
  p.context.Batch = &grid;
  ui::TMainSyncForm form(p.context, settings, p.fs, settings::DefaultConfigFilePath(p.tree.Root()));
  p.host.SetForm(&form);
  QVERIFY2(p.host.ReportModel(reporting::kAdded) == p.Model(reporting::kAdded), "the same pages, the same models");
  auto* shownAdded = form.findChild<QLabel*>(QStringLiteral("TotFilesAdded"));
  auto* shownUpdated = form.findChild<QLabel*>(QStringLiteral("TotFilesUpdated"));
  QVERIFY(shownAdded != nullptr && shownUpdated != nullptr);

  p.context.State.RunActive = true;
  p.context.State.OperationActive = true;
  p.clock.At += std::chrono::milliseconds(ui::TQtHost::kProgressIntervalMs);
  constexpr int kBurst = 200;
  for (int i = 1; i <= kBurst; ++i) {
    p.context.AddReportEntry(reporting::FileEntry("f" + std::to_string(i), p.tree.Path("s/"), i, kDosTime, "Add"),
                             reporting::kAdded);
    p.context.Counters.TotFilesAdded = i;
    p.host.NotifyChanged(engine::Changed::Counters);
    // Changed after the notice: a second repaint inside the burst would show it.
    p.context.Counters.TotFilesUpdated = i;
    p.context.NoteGaugesChanged();
    (void)engine::PollStop(p.context);
  }
  const reporting::ReportPage& page = p.context.Reports.Page(reporting::kAdded);
  QCOMPARE(page.Size(), std::size_t{kBurst});
  ExpectAgreement(*p.Model(reporting::kAdded), p.view, page);
  QCOMPARE(shownAdded->text(), QStringLiteral("1"));
  QCOMPARE(shownUpdated->text(), QStringLiteral("0"));

  p.clock.At += std::chrono::milliseconds(ui::TQtHost::kProgressIntervalMs);
  (void)engine::PollStop(p.context);
  QCOMPARE(shownAdded->text(), QString::number(kBurst));
  QCOMPARE(shownUpdated->text(), QString::number(kBurst));

  // A box stops the pumping: the display it covers shows what the run waits at.
  p.context.Counters.TotFilesAdded = kBurst + 1;
  p.host.NotifyChanged(engine::Changed::Counters);
  QCOMPARE(shownAdded->text(), QString::number(kBurst));
  QString shownUnderBox;
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    answer.stop();
    shownUnderBox = shownAdded->text();
    box->button(QMessageBox::Ok)->click();
  });
  answer.start();
  QCOMPARE(p.host.ShowMessage("Waiting", engine::BoxKind::Information, engine::Buttons::Ok, engine::kMrOk),
           static_cast<int>(engine::kMrOk));
  QCOMPARE(shownUnderBox, QString::number(kBurst + 1));
  p.context.State.RunActive = false;
  p.context.State.OperationActive = false;
  p.host.SetForm(nullptr);
}

QTEST_MAIN(ReportPageModelTest)
#include "report_page_model_test.moc"
