/*
 * Opens a path in a detached process: PlanLaunch picks the file itself or a viewer, and
 * LaunchOrView starts that plan.
 */
#include "ui/panels/launch.h"

#include <QProcess>
#include <QtGlobal>

#include "platform/file_system.h"
#include "platform/paths.h"

namespace halvoren::ui {

namespace {
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

LaunchPlan PlanLaunch(platform::FileSystem& fs, const std::string& path) {
  const auto entry = fs.Stat(path, false);
  // One execute bit is enough: mode 0744 runs, 0644 goes to the viewer, as do folders and paths
  // whose Stat fails.
  if (entry && entry.Value.Kind == platform::EntryKind::File && (entry.Value.Mode & 0111) != 0) {
    return {Text(path), {}, Text(platform::ParentPath(path))};
  }
  // Taken whole as the program name, so arguments written into the variable are not split off.
  QString viewer = qEnvironmentVariable("HALVOREN_VIEWER");
  if (viewer.isEmpty()) viewer = QStringLiteral("xdg-open");
  return {viewer, {Text(path)}, {}};
}

bool LaunchOrView(platform::FileSystem& fs, const std::string& path) {
  const LaunchPlan plan = PlanLaunch(fs, path);
  (void)QProcess::startDetached(plan.Program, plan.Arguments, plan.WorkingFolder);
  return true;
}

}  // namespace halvoren::ui
