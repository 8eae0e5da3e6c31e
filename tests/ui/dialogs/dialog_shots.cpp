// Shows every dialog of src/ui/dialogs with sample values and writes a PNG of each into the
// folder given as the argument: dialog_shots OUT_FOLDER. Run it under Xvfb or with
// QT_QPA_PLATFORM=offscreen; the window's screenshot script calls it.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "ui/dialogs/about_box.h"
#include "ui/dialogs/countdown_notice.h"
#include "ui/dialogs/custom_text.h"
#include "ui/dialogs/deletion_warning.h"
#include "ui/dialogs/help_window.h"
#include "ui/dialogs/network_drive_dialogs.h"
#include "ui/dialogs/password_forms.h"
#include "ui/dialogs/replicate_notice.h"

using namespace halvoren::ui;

namespace {

// Runs a local event loop for the given time, so layout, painting and timers are processed, which
// a plain sleep would hold up.
void Settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Shows the widget, lets `prepare` bring it into the wanted state, waits for painting, saves the
// picture and hides the widget again. The same widget can therefore be passed in more than once.
// The result is false only when the file could not be saved.
bool Shoot(QWidget& widget, const QDir& folder, const QString& name, const std::function<void()>& prepare = {}) {
  widget.show();
  if (prepare) prepare();
  Settle(150);
  const QString path = folder.filePath(name + QStringLiteral(".png"));
  // grab() renders the widget itself, not the screen, so other windows cannot cover it and the
  // title bar is not in the picture.
  const bool saved = widget.grab().save(path);
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  widget.hide();
  return saved;
}

// A field name that is not found is skipped silently, so the text is then simply absent from the
// picture.
void Type(QWidget& dialog, const char* field, const QString& text) {
  if (auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(field))) edit->setText(text);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: dialog_shots OUT_FOLDER\n");
    // Exit code 3 means that no picture was tried, 1 that at least one could not be saved, and 0
    // that all were written.
    return 3;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  // mkpath with "." creates the folder itself along with missing parents, and also succeeds when
  // it already exists.
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "could not create %s\n", argv[1]);
    return 3;
  }
  // One hour in milliseconds, against the 150 that Shoot waits, so no tick falls into a picture.
  constexpr int kNoTick = 3600 * 1000;  // the countdowns stand still for the picture
  bool ok = true;

  TFileDelTimer warning(27, 10, true);
  warning.SetTickInterval(kNoTick);
  // &= does not short-circuit: after a failed picture the remaining ones are still taken.
  ok &= Shoot(warning, folder, QStringLiteral("deletion-warning"));
  TFileDelTimer batchWarning(3, 120, false);
  batchWarning.SetTickInterval(kNoTick);
  ok &= Shoot(batchWarning, folder, QStringLiteral("deletion-warning-batch"));

  TReplicateForm replicate(10);
  ok &= Shoot(replicate, folder, QStringLiteral("replicate-notice"));
  TReplicateForm refused(10);
  // The entry is not a number, and accept() is called directly, so the picture shows how the form
  // looks after that attempt.
  ok &= Shoot(refused, folder, QStringLiteral("replicate-notice-refused"), [&] {
    Type(refused, "DeletionDelayEdit", QStringLiteral("ten"));
    refused.accept();
  });

  TCountdownForm countdown(halvoren::automation::kCountdownFirstLine, 30);
  countdown.SetTickInterval(kNoTick);
  ok &= Shoot(countdown, folder, QStringLiteral("countdown-notice"));

  TAboutBox about("Halvoren", "0.1");
  ok &= Shoot(about, folder, QStringLiteral("about"), [&] { about.ShowAbout(); });
  TAboutBox splash("Halvoren", "0.1");
  splash.SetTickInterval(kNoTick);
  // StartCountdown(true) puts the window into its splash state; the long tick set above keeps the
  // splash from closing itself.
  ok &= Shoot(splash, folder, QStringLiteral("about-splash"), [&] { splash.StartCountdown(true); });

  TPassWordCheckForm change;
  ok &= Shoot(change, folder, QStringLiteral("password-change"), [&] {
    Type(change, "OldPassword", QStringLiteral("secret"));
    Type(change, "NewPassword", QStringLiteral("new one"));
  });
  TPasswordDlg prompt([](const std::string&) { return false; });
  ok &= Shoot(prompt, folder, QStringLiteral("password-prompt"),
              [&] { Type(prompt, "Password", QStringLiteral("secret")); });

  // The list has five entries, the second one empty. The last is two adjacent literals that the
  // compiler joins into one.
  TfrmCustomText user({"Company Notes", "", "Backups run every night at 01:00 into /mnt/backup.",
                       "Call the help desk on 4410 when a run reports messages.", "Do not switch the machine off "
                       "while the tray icon shows a run."});
  ok &= Shoot(user, folder, QStringLiteral("user-form"));

  TCountdownForm redial("Retry Dial-Up server will", 60);
  redial.SetTickInterval(kNoTick);
  ok &= Shoot(redial, folder, QStringLiteral("countdown-redial"));

  using halvoren::connections::ShareOutcome;
  // The callback stands in for the real connection: it refuses every logon, so no network is
  // touched.
  TMapNetworkDriveForm map([](const std::string&, const halvoren::connections::ShareLogon&) {
    return halvoren::connections::ShareResult{ShareOutcome::PasswordRefused, ""};
  });
  ok &= Shoot(map, folder, QStringLiteral("map-network-drive"), [&] {
    Type(map, "ServerEdit", QStringLiteral("fileserver"));
    Type(map, "ShareEdit", QStringLiteral("projects"));
    Type(map, "UserNameEdit", QStringLiteral("ann"));
    Type(map, "PasswordEdit", QStringLiteral("secret"));
    Type(map, "DomainEdit", QStringLiteral("OFFICE"));
  });
  // Reuses the form filled in for the picture before, so the order of these two calls matters.
  // accept() then runs with those values.
  ok &= Shoot(map, folder, QStringLiteral("map-network-drive-refused"), [&] { map.accept(); });
  TDisconnectNetworkDriveForm disconnect({"//fileserver/projects", "//nas/photos", "//nas/backup"},
                                         [](const std::string&) { return halvoren::connections::ShareResult{}; });
  ok &= Shoot(disconnect, folder, QStringLiteral("disconnect-network-drive"));
  // The empty list gives the picture of the dialog with nothing to disconnect.
  TDisconnectNetworkDriveForm none({}, [](const std::string&) { return halvoren::connections::ShareResult{}; });
  ok &= Shoot(none, folder, QStringLiteral("disconnect-network-drive-none"));

  THelpWindow help;
  ok &= Shoot(help, folder, QStringLiteral("help-contents"), [&] { help.ShowHelp(0); });
  // The same window is shown again with another number, so this picture also depends on ShowHelp
  // replacing what the first call displayed.
  ok &= Shoot(help, folder, QStringLiteral("help-file-options"), [&] { help.ShowHelp(7); });
  return ok ? 0 : 1;
}
