// Times the report window over pages of 100,000 entries:
//   - a pre-sync report run over 100,000 source files (each one an "Added" entry) with the report
//     window shown on its "Added" page, against the same run with the window hidden;
//   - a report file of 100,000 lines loaded into a page and shown (load, model reset, first paint);
//   - scrolling that page: one repaint per page-down step, over the whole list;
//   - the memory the 100,000 entries and their view take.
// Run it from a Release build: QT_QPA_PLATFORM=offscreen build/bin/report_window_bench
// (BENCH_ENTRIES changes the count). Prints medians of three runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/option_entries.h"
#include "platform/posix_file_system.h"
#include "reporting/report_lists.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "support/temp_tree.h"
#include "ui/main_sync_form.h"
#include "ui/qt_host.h"
#include "ui/report/report_form.h"
#include "ui/report/report_toggle.h"

using namespace halvoren;

namespace {

constexpr int kRuns = 3;

// Sorts a copy; the three runs give index 1, the middle value. The list must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Resident memory of the process in KiB.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  // Reads the file word by word, so the number is simply the next word after the key: "VmRSS:
  // 51200 kB" gives 51200.
  for (std::string key; status >> key;) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  // Without a readable status file both readings are 0, and the memory lines then print a
  // difference of 0.
  return 0;
}

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "report_window_bench: %s\n", what);
  std::exit(1);
}

// One complete program window with its own engine state, built anew for each run so that nothing
// carries over. The order of the members matters: the context is built from the file system and
// the host, and the form from all of them, so each must be declared after what it is built from.
struct Window {
  platform::PosixFileSystem fs;
  ui::TQtHost host;
  engine::SyncContext context;
  settings::SettingsState settings;
  std::unique_ptr<ui::TMainSyncForm> form;

  explicit Window(const std::string& home) : context(fs, host, home) {
    context.Options.DisplayMessages = false;
    form = std::make_unique<ui::TMainSyncForm>(context, settings, fs, settings::DefaultConfigFilePath(home));
    host.SetForm(form.get());
  }
  ~Window() {
    // The host gets its pointer cleared before the form is destroyed, so it is never left pointing
    // to a dead form.
    host.SetForm(nullptr);
    form.reset();
  }
  ui::TReportForm& Report() const { return form->Reports().Window(); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int entries = std::getenv("BENCH_ENTRIES") != nullptr ? std::atoi(std::getenv("BENCH_ENTRIES")) : 100000;
  halvoren::testing::TempTree tree;
  // The source: `entries` empty files in folders of 1,000.
  for (int i = 0; i < entries; ++i) {
    // Entry 1500 becomes source/d1/file1001500.dat. The names have equal length up to 9,000,000
    // entries, and no two are alike.
    tree.AddFile("source/d" + std::to_string(i / 1000) + "/file" + std::to_string(1000000 + i) + ".dat", "");
  }
  tree.AddFolder("target");
  tree.AddFolder("home");

  std::vector<double> shown;
  std::vector<double> hidden;
  long memoryBefore = 0;
  long memoryAfter = 0;
  // Six passes, even ones with the report window shown and odd ones with it hidden, so each case
  // gets three. Alternating them spreads a slow drift of the machine over both medians.
  for (int run = 0; run < kRuns * 2; ++run) {
    const bool open = run % 2 == 0;
    Window w(tree.Path("home/"));
    w.context.SourcePanel.Folder = tree.Path("source");
    w.context.TargetPanel.Folder = tree.Path("target");
    w.form->Repaint(engine::Changed::Everything);
    w.form->show();
    if (open) {
      w.form->Reports().ShowPage(reporting::kAdded);
      w.Report().resize(900, 500);
    }
    QApplication::processEvents();
    // Memory is read in the first pass only, since later passes can reuse memory the process
    // already holds and would show too little growth. The window is already up and painted, so its
    // own cost is not counted.
    if (run == 0) memoryBefore = ResidentKiB();
    QElapsedTimer timer;
    timer.start();
    w.form->PreReportButtonClick();
    // Still inside the timing, so that paints and other events the run has queued count towards
    // it.
    QApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    Expect(w.context.Reports.Page(reporting::kAdded).Size() == static_cast<std::size_t>(entries),
           "the run did not list every file");
    // Only a shown window is checked: its model must have caught up with all entries by the time
    // the clock is read.
    Expect(!open || w.Report().List(reporting::kAdded)->model()->rowCount() == entries, "the view is behind");
    if (run == 0) memoryAfter = ResidentKiB();
    (open ? shown : hidden).push_back(ms);
  }

  // A report file of the same entries, loaded into a page and shown.
  std::vector<double> load;
  std::vector<double> scroll;
  long loadBefore = 0;
  long loadAfter = 0;
  const std::string file = tree.Path("home/Added.HVR");
  {
    Window w(tree.Path("home/"));
    // The page is filled without a run, so the active state is set by hand while the entries go in
    // and taken back before the page is saved.
    w.context.State.OperationActive = true;
    for (int i = 0; i < entries; ++i) {
      w.context.AddReportEntry(reporting::FileEntry("file" + std::to_string(1000000 + i) + ".dat",
                                                    tree.Path("source/d" + std::to_string(i / 1000) + "/"), i,
                                                    0x56220000, "Add"),
                               reporting::kAdded);
    }
    w.context.State.OperationActive = false;
    Expect(reporting::SaveReportFile(w.fs, file, w.context.Reports.Page(reporting::kAdded), reporting::kAdded,
                                     "01/01/26 10:00:00"),
           "the report file was not written");
  }
  for (int run = 0; run < kRuns; ++run) {
    Window w(tree.Path("home/"));
    w.form->show();
    // The window opens on Deletions and the load below also names Deletions, but the file was
    // saved from Added. The load reports through shownPage which page to show, and the checks
    // afterwards expect the entries on Added.
    w.form->Reports().ShowPage(reporting::kDeletions);
    w.Report().resize(900, 500);
    QApplication::processEvents();
    if (run == 0) loadBefore = ResidentKiB();
    QElapsedTimer timer;
    timer.start();
    int shownPage = -1;
    Expect(reporting::LoadReportFile(w.context.Reports, w.fs, file, reporting::kDeletions, {}, &shownPage).empty(),
           "the report file did not load");
    w.form->Reports().ShowPage(shownPage);
    // repaint() paints before it returns, where update() would only queue the paint, so the first
    // paint is sure to fall inside the timing.
    w.Report().List(shownPage)->viewport()->repaint();
    QApplication::processEvents();
    load.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (run == 0) loadAfter = ResidentKiB();
    Expect(w.Report().List(reporting::kAdded)->model()->rowCount() == entries, "the loaded page is not shown");

    // Page-down steps over the whole list, one repaint each.
    QTableView* list = w.Report().List(reporting::kAdded);
    QScrollBar* bar = list->verticalScrollBar();
    // A page step of 0 would keep the loop below from ever advancing, so the step is at least 1.
    const int step = std::max(1, bar->pageStep());
    int repaints = 0;
    timer.restart();
    // Each step jumps 50 pages, which keeps the number of repaints small on a long list. With a
    // page step of 16 the bar moves by 800, and a maximum of 99984 gives 125 repaints.
    for (int value = 0; value <= bar->maximum(); value += step * 50) {
      bar->setValue(value);
      list->viewport()->repaint();
      ++repaints;
    }
    // The mean time of one repaint in this run; the median is then taken over the runs. Position 0
    // is always painted, so the divisor is at least 1.
    scroll.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6 / repaints);
  }

  const double open = Median(shown);
  const double closed = Median(hidden);
  std::printf("report_window_bench: %d entries, median of %d runs (%s)\n", entries, kRuns,
              qPrintable(QApplication::platformName()));
  std::printf("  %-58s %9.1f ms\n", "pre-sync run, report window shown on its page", open);
  std::printf("  %-58s %9.1f ms\n", "the same run, report window hidden", closed);
  // Milliseconds times 1000 are microseconds: 250 ms shown against 200 ms hidden over 100,000
  // entries is 0.50 us each, and 25 % in the line below.
  std::printf("  %-58s %9.2f us\n", "cost of the shown window per entry", (open - closed) * 1000.0 / entries);
  std::printf("  %-58s %9.1f %%\n", "run time with the window shown, over hidden", 100.0 * (open - closed) / closed);
  std::printf("  %-58s %9.1f ms\n", "report file loaded into a page and painted", Median(load));
  std::printf("  %-58s %9.2f ms\n", "one scroll step and repaint of that page", Median(scroll));
  std::printf("  %-58s %9.1f MiB\n", "memory taken by the run (listings, entries, window shown)",
              static_cast<double>(memoryAfter - memoryBefore) / 1024.0);
  std::printf("  %-58s %9.1f MiB\n", "memory taken by the loaded page and its view", static_cast<double>(loadAfter - loadBefore) / 1024.0);
  return 0;
}
