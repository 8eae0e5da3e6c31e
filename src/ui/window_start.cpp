#include "ui/window_start.h"

#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "automation/auto_start.h"
#include "compression/compressed_hooks.h"
#include "compression/compressed_sync.h"
#include "engine/context.h"
#include "platform/posix_file_system.h"
#include "platform/program_folder.h"
#include "settings/batch_run.h"
#include "settings/config_file.h"
#include "settings/settings_state.h"
#include "ui/main_sync_form.h"
#include "ui/qt_host.h"

namespace halvoren::ui {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool SocketAnswers(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) {
    ::close(fd);
    return false;
  }
  path.copy(address.sun_path, path.size());
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

std::string AbsoluteFolder(const std::string& argument) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(argument, error);
  std::string text = (error ? std::filesystem::path(argument) : path).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::symlink_status(AbsoluteFolder(path), error));
}

// A test aid: HALVOREN_SCREENSHOTS=DIR writes a picture of every page and pane, and one taken
// during a run, then ends the program.
void TakeScreenshots(TMainSyncForm& form, TQtHost& host, const QString& folder) {
  QDir().mkpath(folder);
  auto grab = [&](const QString& name) {
    QApplication::processEvents();
    form.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
  };
  const char* pageNames[] = {"page-folder-selection", "page-synchronize", "page-build-batch-lists"};
  for (int page = 0; page < 3; ++page) {
    form.SetTabs1AndMenus(page);
    grab(QString::fromLatin1(pageNames[page]));
  }
  form.SetTabs1AndMenus(1);
  form.ShowOptionsButtonClick(true);
  const char* paneNames[] = {"pane-file-options", "pane-compression", "pane-reporting",
                             "pane-run-batch-lists", "pane-dial-up", "pane-pro-options"};
  for (int pane = 0; pane < 6; ++pane) {
    form.SetTabs2AndMenus(pane);
    grab(QString::fromLatin1(paneNames[pane]));
  }
  form.SetTabs2AndMenus(0);
  bool taken = false;
  host.DuringRun = [&] {
    if (taken) return;
    taken = true;
    grab(QStringLiteral("run-in-progress"));
  };
  form.SyncButtonClick();
  host.DuringRun = nullptr;
  grab(QStringLiteral("run-done"));
}

}  // namespace

bool DisplayReachable() {
  const std::string platform = Env("QT_QPA_PLATFORM");
  if (platform == "offscreen" || platform == "minimal") return true;
  const std::string wayland = Env("WAYLAND_DISPLAY");
  if (!wayland.empty()) {
    const std::string path = wayland[0] == '/' ? wayland : Env("XDG_RUNTIME_DIR") + "/" + wayland;
    if (SocketAnswers(path)) return true;
  }
  const std::string display = Env("DISPLAY");
  if (display.empty()) return false;
  // ":N" and "unix:N" are local sockets; a display on another host is taken as reachable.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  return SocketAnswers("/tmp/.X11-unix/X" + number);
}

int WindowStart(const automation::CommandLine& given, int argc, char** argv) {
  const std::string programFolder = platform::ProgramFolder();
  automation::CommandLine line = given;
  automation::MarkOperands(line, IsFolder);
  const automation::StartPlan plan = automation::MakeStartPlan(line, programFolder, IsFolder);
  if (plan.Unattended) return -1;

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Halvoren"));
  platform::PosixFileSystem fs;
  TQtHost host;
  engine::SyncContext context(fs, host, programFolder);
  settings::SettingsState settings;
  settings::ConnectBatchHooks(context, settings);
  const std::string defaultConfig = settings::DefaultConfigFilePath(programFolder);
  settings::LoadStartupSettings(context, settings, fs, defaultConfig);
  compression::ZipComponent zip(context, settings.PassWordName, settings.CompressedExt);
  compression::ConnectCompression(context, zip);
  settings::ReadProConfig(context, settings, fs, defaultConfig, defaultConfig);

  // Folders named on the command line point the panels.
  for (int position = 1; position <= 2 && position <= line.Count(); ++position) {
    const std::string argument = line.Argument(position);
    if (argument.find('/') == std::string::npos || !IsFolder(argument)) continue;
    (position == 1 ? context.SourceFolder : context.TargetFolder) = AbsoluteFolder(argument);
  }

  TMainSyncForm form(context, settings, fs, defaultConfig);
  host.SetForm(&form);
  form.Repaint(engine::Changed::Everything);
  form.show();
  context.StatusMsg("Ready");

  const QString shots = QString::fromLocal8Bit(qgetenv("HALVOREN_SCREENSHOTS"));
  if (!shots.isEmpty()) {
    QTimer::singleShot(300, &form, [&] {
      TakeScreenshots(form, host, shots);
      // Nothing of the pictures' run is kept as the user's settings.
      settings.SaveSettingsOnExit = false;
      form.close();
    });
  }
  const int status = QApplication::exec();
  host.SetForm(nullptr);
  return status;
}

}  // namespace halvoren::ui
