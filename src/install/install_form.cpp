#include "install/install_form.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "install/group_commands.h"
#include "install/install_paths.h"
#include "install/library_move.h"

namespace halvoren::install {

namespace {

constexpr int kClientWidth = 371;
constexpr int kClientHeight = 85;

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TForm1::TForm1(InstallSetup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
  setObjectName("Form1");
  setWindowTitle("Halvoren Installation");
  // One fixed size, as a single-border window has: no resizing, no maximising.
  setFixedSize(kClientWidth, kClientHeight);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignCenter);
  // Long file names must not widen a window of fixed size.
  Label1->setMinimumWidth(1);
  Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  Button1 = new QPushButton("Create Program Group/Icon", this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button2 = new QPushButton("Close", this);
  Button2->setObjectName("Button2");
  // Room around the captions, which the style's own hint leaves tight.
  Button1->setMinimumWidth(Button1->sizeHint().width() + 24);
  Button2->setMinimumWidth(std::max(Button2->sizeHint().width() + 24, 96));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addSpacing(12);
  buttons->addWidget(Button2);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 12);
  column->addWidget(Label1, 1);
  column->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (moved_) return;
  moved_ = true;
  // After the window has painted once, so its texts are seen while the files move.
  QTimer::singleShot(0, this, &TForm1::MoveFiles);
}

void TForm1::ShowProgress(const std::string& text) {
  Label1->setText(Text(text));
  Label1->repaint();
}

void TForm1::MoveFiles() {
  (void)MoveLibraries(setup_.ProgramFolder, setup_.SystemFolder, files_,
                      [this](const std::string& text) { ShowProgress(text); });
}

void TForm1::Button1Click() {
  if (access((setup_.ProgramFolder + kMainProgramName).c_str(), F_OK) != 0) {
    QMessageBox box(QMessageBox::Warning, kMainProgramMissingTitle, kMainProgramMissingText, QMessageBox::Ok, this);
    box.setObjectName("ErrorMessage");
    box.exec();
    return;
  }
  MenuWriter writer(setup_.Menus, setup_.Runner);
  for (const std::string& command : BuildGroupCommands(setup_.ProgramFolder, GroupItemsFor(setup_.ProgramFolder))) {
    // The window shows no failure here; the terminal still learns what went wrong.
    if (!writer.Execute(command)) std::fprintf(stderr, "HVInstall: %s\n", writer.Error().c_str());
  }
  Label1->setText(kGroupCreatedText);
}

void TForm1::Button2Click() { QCoreApplication::exit(0); }

}  // namespace halvoren::install
