// Lists a folder of 100,000 files in the source panel of the window as a user's pick does (read
// while the window goes on), at once (as commands do) and as a pick with sorting on, and reports for each the time to
// the first paint that shows rows, the time to the full list, how long the window went without
// handling its events meanwhile, and the memory the list took. Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/context.h"
#include "platform/posix_file_system.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "ui/main_sync_form.h"
#include "ui/panels/folder_panel.h"
#include "ui/panels/folder_panels.h"
#include "ui/qt_host.h"

using namespace halvoren;

namespace {

long KilobytesOf(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  }
  return -1;
}

// The first paint of the list's viewport that has rows to show.
class PaintWatch : public QObject {
 public:
  PaintWatch(QListView* view, QElapsedTimer& clock) : view_(view), clock_(clock) {}
  qint64 FirstRowsPainted = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && FirstRowsPainted < 0 && view_->model()->rowCount() > 0) {
      FirstRowsPainted = clock_.elapsed();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QListView* view_;
  QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string root = (std::filesystem::temp_directory_path() / "halvoren-panel-bench").string();
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/home");
  std::filesystem::create_directories(root + "/big");
  std::filesystem::create_directories(root + "/empty");
  for (int i = 0; i < files; ++i) {
    std::ofstream(root + "/big/file-" + std::to_string(i) + ".dat") << i;
  }
  qputenv("HALVOREN_HOME", QByteArray::fromStdString(root + "/home"));

  QApplication app(argc, argv);
  platform::PosixFileSystem fs;
  ui::TQtHost host;
  engine::SyncContext context(fs, host, root + "/home/");
  settings::SettingsState settings;
  ui::TMainSyncForm form(context, settings, fs, settings::DefaultConfigFilePath(root + "/home/"));
  host.SetForm(&form);
  engine::Registration<engine::PanelRefresher> panels(context.Panels, form.FolderPanels());
  form.show();
  (void)form.FolderPanels().MoveFolderBox(engine::Side::Source, root + "/empty");
  (void)form.FolderPanels().MoveFolderBox(engine::Side::Target, root + "/empty");
  for (int i = 0; i < 20; ++i) QApplication::processEvents();

  QListView* view = form.FolderPanels().Panel(engine::Side::Source).FileList;
  QElapsedTimer clock;
  PaintWatch watch(view, clock);
  view->viewport()->installEventFilter(&watch);
  // A timer that should tick every 10 ms: the longest gap between its ticks is the longest the
  // window kept a user waiting.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  int ticks = 0;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.restart());
    ++ticks;
  });
  // One listing: `pick` lists the folder as a user's pick does (while the window goes on), else
  // at once as the commands do. The window handles its events throughout.
  const auto measure = [&](bool pick, const char* title) {
    (void)form.FolderPanels().MoveFolderBox(engine::Side::Source, root + "/empty");
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    watch.FirstRowsPainted = -1;
    longestGap = 0;
    ticks = 0;
    const long before = KilobytesOf("VmRSS:");
    ticker.start();
    sinceTick.start();
    clock.start();
    if (pick) {
      (void)form.FolderPanels().PickFolder(engine::Side::Source, root + "/big");
    } else {
      (void)form.FolderPanels().MoveFolderBox(engine::Side::Source, root + "/big");
    }
    const qint64 returned = clock.elapsed();
    while ((form.FolderPanels().Listing(engine::Side::Source) || watch.FirstRowsPainted < 0) &&
           clock.elapsed() < 60000) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const qint64 listed = clock.elapsed();
    // The list's own last paint.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ticker.stop();
    const long after = KilobytesOf("VmRSS:");
    std::printf("%s: %d files (%s)\n", title, view->model()->rowCount(), qPrintable(QGuiApplication::platformName()));
    std::printf("  call returned after:        %lld ms\n", static_cast<long long>(returned));
    std::printf("  first paint showing rows:   %lld ms\n", static_cast<long long>(watch.FirstRowsPainted));
    std::printf("  full list in the model:     %lld ms\n", static_cast<long long>(listed));
    std::printf("  longest gap between events: %lld ms (%d ticks of 10 ms)\n", static_cast<long long>(longestGap), ticks);
    std::printf("  memory: %ld KiB before, %ld KiB after (+%ld KiB, %.0f bytes per file)\n", before, after,
                after - before, static_cast<double>(after - before) * 1024.0 / std::max(files, 1));
    return view->model()->rowCount() == files;
  };
  bool whole = measure(true, "listing as read (a user's pick)");
  whole = measure(false, "listing at once (commands)") && whole;
  settings.SortFileLists = true;
  whole = measure(true, "listing as read, sorted by name") && whole;
  settings.SortFileLists = false;
  // The part of it that is the folder read itself (one status call and one stored-attribute
  // read per entry), which hands its entries over all at once.
  clock.restart();
  const auto entries = fs.FindEntries(root + "/big/", "*.*", platform::SearchOptions{});
  std::printf("  of which the folder read:   %lld ms (%zu entries)\n", static_cast<long long>(clock.elapsed()),
              entries.Value.size());
  // Sorting the shown list by name.
  clock.restart();
  form.MenuItem("SortFileLists1")->setChecked(true);
  std::printf("  sorted by name:             %lld ms\n", static_cast<long long>(clock.elapsed()));
  host.SetForm(nullptr);
  std::filesystem::remove_all(root);
  return whole && view->model()->rowCount() == files ? 0 : 1;
}
