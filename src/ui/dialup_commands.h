// The commands of the "Dial-Up Service" pane, wired to the dial-up controller: the switch, the
// connection list, "Configure", "Connect Now", "Disconnect", the phone-number and user-name
// rules, and the dial-up log with its last line in the status line.
#pragma once

#include <QObject>
#include <string>

namespace halvoren::connections {
class DialUp;
class DialUpService;
}  // namespace halvoren::connections

namespace halvoren::ui {

class TDialUpPane;
class TMainSyncForm;

// The desktop's connection editor, when one is installed: its path, else empty.
[[nodiscard]] std::string ConnectionEditorPath();

class TDialUpCommands : public QObject {
  Q_OBJECT

 public:
  TDialUpCommands(TMainSyncForm& form, TDialUpPane& pane, connections::DialUp& dialUp,
                  connections::DialUpService& service);
  ~TDialUpCommands() override;

  // The pane from the controller's data: the log, the connection list, the device field.
  void Repaint();
  // The two buttons the dial-up events set beside the enabling rule; after the rule is applied.
  void ApplyButtons();

  void ConfigPhonBkButtonClick();

 private:
  TMainSyncForm& form_;
  TDialUpPane& pane_;
  connections::DialUp& dialUp_;
  connections::DialUpService& service_;
};

}  // namespace halvoren::ui
