// The window of HVInstall: moves the libraries when it opens, makes the program group on
// request.
#pragma once

#include <QWidget>
#include <string>

#include "install/file_ops.h"
#include "install/menu_writer.h"

class QLabel;
class QPushButton;

namespace halvoren::install {

struct InstallSetup {
  std::string ProgramFolder;  // with its trailing '/'
  std::string SystemFolder;
  MenuFolders Menus;
  ToolRunner Runner;
};

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(InstallSetup setup, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void MoveFiles();
  void Button1Click();
  void Button2Click();
  void ShowProgress(const std::string& text);

  InstallSetup setup_;
  PosixFileOps files_;
  bool moved_ = false;
  QLabel* Label1;
  QPushButton* Button1;
  QPushButton* Button2;
};

}  // namespace halvoren::install
