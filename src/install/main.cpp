/*
 * Gathers the folders and the tool runner into one setup, hands it to the window and runs the
 * event loop. Qt needs the QApplication before the first widget is made.
 */
#include <QApplication>

#include "install/install_form.h"
#include "install/install_paths.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("HVInstall");
  QApplication::setDesktopFileName("halvoren");
  halvoren::install::InstallSetup setup;
  setup.ProgramFolder = halvoren::install::OwnProgramFolder();
  setup.SystemFolder = halvoren::install::SystemFolder();
  setup.Menus = halvoren::install::UserMenuFolders();
  setup.Runner = halvoren::install::RunInstalledTool;
  halvoren::install::TForm1 form(std::move(setup));
  form.show();
  return app.exec();
}
