// "Map Network Drive" and "Disconnect Network Drive": the program's own small dialogs over the
// share service. The drive box's popup menu calls MapNetworkDrive or DisconnectNetworkDrive,
// one call each; both refresh the drive list when they close, whatever happened.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "connections/share_service.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halvoren::ui {

// The share the fields name: //server/share, or empty when either is missing or holds a '/'.
[[nodiscard]] std::string ShareOfFields(const std::string& server, const std::string& share);

// Controls by objectName: "ServerEdit", "ShareEdit", "UserNameEdit", "PasswordEdit" (masked),
// "DomainEdit", "MapError" (the last failure, hidden until there is one), "OkButton",
// "CancelButton".
class TMapNetworkDriveForm : public QDialog {
  Q_OBJECT

 public:
  // `connect` mounts the share and answers the outcome; the form stays open on a failure.
  TMapNetworkDriveForm(std::function<connections::ShareResult(const std::string&, const connections::ShareLogon&)> connect,
                       QWidget* parent = nullptr);

  [[nodiscard]] const std::string& Connected() const { return connected_; }

 public slots:
  void accept() override;

 private:
  std::function<connections::ShareResult(const std::string&, const connections::ShareLogon&)> connect_;
  QLineEdit* server_;
  QLineEdit* share_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLineEdit* domain_;
  QLabel* error_;
  QPushButton* ok_;
  std::string connected_;
};

// Controls by objectName: "SharesList" (the connected shares), "DisconnectError", "OkButton"
// (disconnects the selected share), "CancelButton". An empty list says "No network drives are
// connected." and leaves only Cancel.
class TDisconnectNetworkDriveForm : public QDialog {
  Q_OBJECT

 public:
  TDisconnectNetworkDriveForm(const std::vector<std::string>& shares,
                              std::function<connections::ShareResult(const std::string&)> disconnect,
                              QWidget* parent = nullptr);

 public slots:
  void accept() override;

 private:
  std::function<connections::ShareResult(const std::string&)> disconnect_;
  QListWidget* list_;
  QLabel* error_;
  QPushButton* ok_;
};

// Busy cursor, the dialog owned by `owner`, then `refreshDriveList`, then the normal cursor.
void MapNetworkDrive(QWidget* owner, connections::ShareService& shares, const std::function<void()>& refreshDriveList);
void DisconnectNetworkDrive(QWidget* owner, connections::ShareService& shares,
                            const std::function<void()>& refreshDriveList);

}  // namespace halvoren::ui
