// The "User Form": a list of the lines of Custom1.TXT from the program folder, reached by a
// Help menu item captioned with the file's first line.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

namespace halvoren::ui {

inline constexpr const char* kCustomTextFile = "Custom1.TXT";

// The lines of Custom1.TXT in `programFolder` (with or without a trailing '/'), split at CR LF,
// LF or a lone CR; UTF-8, or Latin-1 for a file that is not valid UTF-8. None when the file is
// missing or cannot be read as a file: the Help menu's custom items then stay hidden.
[[nodiscard]] std::optional<std::vector<std::string>> ReadCustomText(const std::string& programFolder);

// The caption of the custom Help item: the first line, or "User Form" when that line is blank,
// so the item never shows as an empty entry.
[[nodiscard]] std::string CustomMenuCaption(const std::vector<std::string>& lines);

// Caption "User Form", 435 x 300, on top of other windows, centred on the screen. Controls by
// objectName: "ListBox1" (a QListView of the lines), "Panel1" (the foot), "OkButton" ("&Ok",
// default and Escape).
class TfrmCustomText : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCustomText(const std::vector<std::string>& lines, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};

// Shows the form modally with `lines` (as read when the main window was shown).
void ShowUserForm(QWidget* parent, const std::vector<std::string>& lines);

}  // namespace halvoren::ui
