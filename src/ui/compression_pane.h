// The "Compression" pane: the compression switch, its direction and speed, the archive
// password and the archive extension.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace halvoren::ui {

class TCompressionPane : public QWidget {
 public:
  explicit TCompressionPane(QWidget* parent);

  QCheckBox* UseCompression = nullptr;
  QGroupBox* CompressExpand = nullptr;
  QRadioButton* CompressTarget = nullptr;
  QRadioButton* ExpandSource = nullptr;
  QGroupBox* CompressionSpeed = nullptr;
  QRadioButton* CompressionSpeedNormal = nullptr;
  QRadioButton* CompressionSpeedMaximum = nullptr;
  QRadioButton* CompressionSpeedFastest = nullptr;
  QGroupBox* PasswordEncrypt = nullptr;
  QLineEdit* PassWordName = nullptr;
  QPushButton* ChgPassWordButton = nullptr;
  QPushButton* SavePassword = nullptr;
  QLabel* CompressedFileExtLabel = nullptr;
  QLineEdit* CompressedFileExt = nullptr;
};

}  // namespace halvoren::ui
