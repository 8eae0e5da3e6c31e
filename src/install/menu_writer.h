// The program group as a freedesktop menu: a submenu named after the group, merged into the
// applications menu, with one launcher per item. It carries out the group commands
// ("[CreateGroup(...)]", "[ReplaceItem(...)]", "[AddItem(...)]", "[ShowGroup(...)]") one by
// one, in the user's own menu folders.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvoren::install {

struct MenuFolders {
  std::string Applications;        // launchers: $XDG_DATA_HOME/applications
  std::string DesktopDirectories;  // submenu descriptions: $XDG_DATA_HOME/desktop-directories
  std::string MergedMenus;         // $XDG_CONFIG_HOME/menus/applications-merged
};

// The folders of the user's menus from XDG_DATA_HOME and XDG_CONFIG_HOME (their defaults
// below $HOME when unset or not absolute).
[[nodiscard]] MenuFolders UserMenuFolders();

// Starts a program (searched in PATH) with its arguments and waits for it; false when it is
// not installed or fails.
using ToolRunner = std::function<bool(const std::vector<std::string>& arguments)>;
bool RunInstalledTool(const std::vector<std::string>& arguments);

// One argument of an Exec line: as it is when it holds no reserved character, else in double
// quotes with '"', '`', '$' and '\' escaped.
[[nodiscard]] std::string ExecArgument(const std::string& argument);
// The value of an Exec key for the arguments: each argument quoted as needed, '%' doubled,
// and the whole escaped as a string value ('\' written "\\").
[[nodiscard]] std::string ExecValue(const std::vector<std::string>& arguments);

class MenuWriter {
 public:
  MenuWriter(MenuFolders folders, ToolRunner runner);

  // Carries out one command (with or without its CR LF). False when it is refused or a file
  // cannot be written; Error() then says why.
  bool Execute(const std::string& command);
  [[nodiscard]] const std::string& Error() const { return error_; }

  // The file names the writer uses for the group `group`.
  [[nodiscard]] static std::string MenuFileName(const std::string& group);
  [[nodiscard]] static std::string DirectoryFileName(const std::string& group);

 private:
  struct Launcher {
    std::string FileName;
    std::string Name;
    int Position = 0;
  };

  bool CreateGroup(const std::string& group);
  bool ReplaceItem(const std::string& item);
  bool AddItem(const std::string& arguments);
  bool ShowGroup(const std::string& group);

  [[nodiscard]] std::vector<Launcher> GroupLaunchers() const;
  bool WriteMenu();
  bool Fail(std::string text);

  MenuFolders folders_;
  ToolRunner runner_;
  std::string group_;
  // Where the item removed by ReplaceItem stood; the next AddItem takes that place.
  std::optional<int> freedPosition_;
  std::string error_;
};

}  // namespace halvoren::install
