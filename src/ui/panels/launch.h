// Opening a file from the panels and the log viewers: a program file is started, anything else
// is shown in the text viewer. Nothing goes through a shell, and nothing is waited for.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace halvoren::platform {
class FileSystem;
}

namespace halvoren::ui {

struct LaunchPlan {
  QString Program;
  QStringList Arguments;
  QString WorkingFolder;
};

// A regular file with an execute permission bit is started itself, in its own folder; anything
// else becomes the one argument of the viewer named by HALVOREN_VIEWER (taken as a program
// name, never as a command line), else of xdg-open.
[[nodiscard]] LaunchPlan PlanLaunch(platform::FileSystem& fs, const std::string& path);
// Starts the plan detached; a program that cannot be started is not reported. Always true.
bool LaunchOrView(platform::FileSystem& fs, const std::string& path);

}  // namespace halvoren::ui
