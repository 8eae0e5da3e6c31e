/*
 * Shows the program's name, version and purpose in one dialog that has two looks: an ordinary
 * window and a frameless start-up splash. StartCountdown picks the look and starts the timer; Tick
 * counts down, hides the window, restores the ordinary look and emits AutoStartDue. ShowAbout
 * brings up the ordinary look at any time. Window flags are changed only in UseSplashLook, which
 * keeps splash_ in step with them.
 */
#include "ui/dialogs/about_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_parts.h"

namespace halvoren::ui {

TAboutBox::TAboutBox(const std::string& programName, const std::string& version, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About %1").arg(ToQt(programName)));

  // The frame gives the window an edge of its own while it is the frameless splash.
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("AboutPanel"));
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Raised);

  auto* icon = new QLabel(panel);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  const int side = 64;
  QPixmap picture(QStringLiteral(":/halvoren/128x128/apps/halvoren.png"));
  // At a ratio of 2.0, a picture 128 pixels wide measures 64 logical pixels, which is the label's
  // fixed side.
  picture.setDevicePixelRatio(2.0);
  icon->setPixmap(picture);
  icon->setFixedSize(side, side);
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  auto* name = new QLabel(ToQt(programName), panel);
  name->setObjectName(QStringLiteral("ProductName"));
  QFont large = name->font();
  large.setBold(true);
  large.setPointSizeF(large.pointSizeF() * 1.6);
  name->setFont(large);
  auto* versionLabel = new QLabel(QStringLiteral("Version %1").arg(ToQt(version)), panel);
  versionLabel->setObjectName(QStringLiteral("Version"));
  auto* comments = MakeParagraph(QStringLiteral("Folder synchronisation: adds the source files a target folder "
                                                "lacks, updates the older ones and writes a sync log of every run."),
                                 "Comments", panel);
  comments->setMinimumWidth(comments->fontMetrics().averageCharWidth() * 40);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(name);
  texts->addWidget(versionLabel);
  texts->addSpacing(6);
  texts->addWidget(comments);
  texts->addStretch(1);

  auto* inside = new QHBoxLayout(panel);
  inside->setContentsMargins(14, 14, 14, 14);
  inside->setSpacing(16);
  inside->addWidget(icon, 0, Qt::AlignTop);
  inside->addLayout(texts, 1);

  ok_ = MakeButton(QStringLiteral("OK"), "OKButton", this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  ApplyDialogSpacing(layout);
  layout->addWidget(panel);
  layout->addLayout(MakeButtonRow({ok_}));
  // The window follows its size hint, so it shrinks when the OK button is hidden for the splash
  // and grows when it returns.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("StartTimer"));
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &TAboutBox::Tick);
}

// Changing the flags of a top-level window makes Qt hide it, so the visibility is noted first and
// a window that was open is shown again. splash_ is set before that, so that a slot called by
// ShownChanged on the way already gets the new value from IsSplash().
void TAboutBox::UseSplashLook(bool splash) {
  if (splash == splash_) return;
  const bool wasVisible = isVisible();
  splash_ = splash;
  setWindowFlags(splash ? Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint : Qt::Dialog);
  ok_->setVisible(!splash);
  if (wasVisible) show();
}

void TAboutBox::ShowAbout() {
  UseSplashLook(false);
  setModal(false);
  show();
  raise();
  activateWindow();
}

// With the splash the count goes 2, 1, 0 and ends at the second tick, about two seconds at the
// default interval. Without it the first tick takes 0 to -1 and ends the wait after about one
// second.
void TAboutBox::StartCountdown(bool splash) {
  count_ = splash ? 2 : 0;
  if (splash) {
    UseSplashLook(true);
    show();
    raise();
  }
  timer_->start();
}

void TAboutBox::SetTickInterval(int milliseconds) { timer_->setInterval(milliseconds); }

// The timer repeats, so it must be stopped for AutoStartDue to come once per countdown. Hiding
// comes before the change of look; otherwise UseSplashLook would find the window visible and show
// it again. The signal goes last, when the window is already out of the way.
void TAboutBox::Tick() {
  --count_;
  if (count_ > 0) return;
  timer_->stop();
  hide();
  UseSplashLook(false);
  emit AutoStartDue();
}

// Emitting from the show and hide events covers every way the window opens or closes, including
// the OK button.
void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  emit ShownChanged(true);
}

void TAboutBox::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  emit ShownChanged(false);
}

}  // namespace halvoren::ui
