/*
 * Carries out the bracketed group commands by writing launcher, directory and menu files.
 * MenuWriter::Execute takes a command apart and passes its argument to the matching method;
 * CreateGroup and ShowGroup set group_, on which the item commands then work. The launchers on
 * disk are the record of the group: GroupLaunchers reads them back by their group and position
 * keys, and WriteMenu rebuilds the menu file from that list after a change. A place freed by
 * ReplaceItem waits in freedPosition_ for the next AddItem.
 */
#include "install/menu_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "install/install_paths.h"

extern char** environ;

namespace halvoren::install {

namespace {

// Written by AddItem and read back by GroupLaunchers. With a changed key, launchers already on
// disk would no longer be found as part of their group.
constexpr const char* kGroupKey = "X-Halvoren-Group";
constexpr const char* kPositionKey = "X-Halvoren-Position";
// The tail of an item that leaves its title, icon and position to the menu.
constexpr const char* kEmptyItemFields = ",,,,";

std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string XdgFolder(const char* variable, const char* belowHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return HomeFolder() + belowHome;
}

bool MakeFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // The answer comes from this check because create_directories returns false for a folder that
  // already exists.
  return std::filesystem::is_directory(path, error);
}

// Writes through a temporary name and a rename, so a reader never sees half a file.
bool WriteFileAtomically(const std::string& path, const std::string& content) {
  // Lies in the same folder as the target, since rename cannot cross file systems. A leftover
  // launcher would end in ".desktop.new", which GroupLaunchers passes over.
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushed before the test so that a failed write, on a full disk for instance, shows in the
    // stream's state. The block closes the file before the rename.
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Lower-case letters and digits; every other run of characters becomes one '-'.
std::string Slug(const std::string& text) {
  // "My  App!" becomes "my-app": the second space adds nothing after a '-', and the trailing '-'
  // is cut. Leading separators are dropped because the slug is still empty then.
  std::string slug;
  for (const char c : Lower(text)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      slug += c;
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "item" : slug;
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative and
// count as control characters.
bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A string value of a desktop entry: '\' is the one character that needs escaping once
// control characters are kept out.
std::string EscapeValue(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Reverses EscapeValue and also reads \s, \n, \t and \r, which the desktop entry format allows.
// Another escaped character stands for itself, which covers the doubled backslash; a single
// backslash at the very end is kept.
std::string UnescapeValue(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      plain += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// Quotes need no escaping because the results are used as element text, not inside attributes.
std::string XmlText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The keys of the [Desktop Entry] group of a launcher.
std::vector<std::pair<std::string, std::string>> ReadEntry(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  bool inEntry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      // Keys of other groups, such as desktop actions with a Name of their own, must not be
      // mistaken for those of the launcher.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    // An empty line has no '=', so the condition is settled before front() would be called on an
    // empty string.
    if (!inEntry || equals == std::string::npos || line.front() == '#') continue;
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::size_t valueStart = equals + 1;
    while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
    keys.emplace_back(key, UnescapeValue(line.substr(valueStart)));
  }
  return keys;
}

// A folder can have its execute bit set as well, hence the test for a regular file.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The item's title, as the menu would make it from the file: its name without the extension,
// the folder's name for an "index" page, led by the group's name when it lacks it.
std::string ItemTitle(const std::filesystem::path& file, const std::string& group) {
  // With the group "Halvoren", ".../help/index.html" gives "help", then "Help", then "Halvoren
  // Help". "Halvoren32" already begins with the group's name and stays as it is.
  std::string title = file.stem().string();
  if (Lower(title) == "index" && file.has_parent_path()) title = file.parent_path().filename().string();
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 'a' + 'A');
  if (Lower(title).rfind(Lower(group), 0) != 0) title = group + " " + title;
  return title;
}

std::string DocumentIcon(const std::filesystem::path& file) {
  const std::string extension = Lower(file.extension().string());
  return extension == ".html" || extension == ".htm" ? "text-html" : "text-x-generic";
}

}  // namespace

MenuFolders UserMenuFolders() {
  const std::string data = WithSlash(XdgFolder("XDG_DATA_HOME", "/.local/share"));
  const std::string config = WithSlash(XdgFolder("XDG_CONFIG_HOME", "/.config"));
  // The values go by the order of the members in MenuFolders; all three are strings, so a swap
  // would still compile.
  return {data + "applications", data + "desktop-directories", config + "menus/applications-merged"};
}

bool RunInstalledTool(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  // The pointers refer to the strings in `arguments`, which outlive the call. The list must end
  // with a null pointer.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sends what the tool prints to /dev/null, so it does not mix with HVInstall's own messages on
  // the terminal.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself. A program that cannot be run may show up here or
  // as exit status 127 of the child; both end in false.
  if (spawned != 0) return false;
  int status = 0;
  // A signal can interrupt the wait, which is then repeated; giving up at once would leave the
  // child unreaped.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ExecArgument(const std::string& argument) {
  static constexpr const char* kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument goes on to the quoting, because unquoted it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(kReserved) == std::string::npos) return argument;
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The order of the layers counts, since a reader undoes the string escapes first and the quoting
// after. The argument /a b/$x is quoted as "/a b/\$x", and its backslash is then doubled, giving
// "/a b/\\$x". A '%' would start a field code, so 50% is written 50%%.
std::string ExecValue(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += ExecArgument(argument);
  }
  std::string value;
  for (const char c : line) {
    if (c == '%') value += '%';
    value += c;
  }
  return EscapeValue(value);
}

MenuWriter::MenuWriter(MenuFolders folders, ToolRunner runner)
    : folders_(std::move(folders)), runner_(std::move(runner)) {}

std::string MenuWriter::MenuFileName(const std::string& group) { return Slug(group) + ".menu"; }

std::string MenuWriter::DirectoryFileName(const std::string& group) { return Slug(group) + ".directory"; }

// Returns false so that a caller can record the reason and leave in one statement.
bool MenuWriter::Fail(std::string text) {
  error_ = std::move(text);
  return false;
}

bool MenuWriter::Execute(const std::string& command) {
  // Cleared first, so that Error() speaks of the latest command and is empty after a success.
  error_.clear();
  std::string text = command;
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  // The first '(' ends the name and the last two characters close the command, so parentheses
  // inside a path survive. In "[CreateGroup(Halvoren)]" the '(' is at 12: the name is the 11
  // characters from 1, the argument the 8 from 13.
  const std::size_t open = text.find('(');
  // These tests keep the lengths below from underflowing: '[' in front puts `open` at 1 or later,
  // and the closing ")]" puts it at size - 3 or earlier.
  if (text.size() < 4 || text.front() != '[' || text.compare(text.size() - 2, 2, ")]") != 0 ||
      open == std::string::npos) {
    return Fail("not a group command: " + text);
  }
  const std::string name = text.substr(1, open - 1);
  const std::string argument = text.substr(open + 1, text.size() - 2 - (open + 1));
  // A line break in a value would begin a new line, and so possibly a new key, in the files
  // written later. EscapeValue relies on this check.
  if (HasControlCharacter(argument)) return Fail("a control character in the command: " + text);
  if (name == "CreateGroup") return CreateGroup(argument);
  if (name == "ShowGroup") return ShowGroup(argument);
  // The two commands above name their group themselves; those below work on group_ and cannot do
  // without it.
  if (group_.empty()) return Fail(name + " before any group was made: " + text);
  if (name == "ReplaceItem") return ReplaceItem(argument);
  if (name == "AddItem") return AddItem(argument);
  return Fail("unknown group command: " + name);
}

bool MenuWriter::CreateGroup(const std::string& group) {
  if (group.empty()) return Fail("a group needs a name");
  group_ = group;
  // A place freed in an earlier group means nothing in this one.
  freedPosition_.reset();
  if (!MakeFolders(folders_.DesktopDirectories)) return Fail("cannot create " + folders_.DesktopDirectories);
  const std::string directory =
      "[Desktop Entry]\n"
      "Type=Directory\n"
      "Version=1.4\n"
      "Name=" + EscapeValue(group) + "\n"
      "Icon=halvoren\n";
  const std::string path = WithSlash(folders_.DesktopDirectories) + DirectoryFileName(group);
  if (!WriteFileAtomically(path, directory)) return Fail("cannot write " + path);
  // Launchers the group already has are not touched, so making it again lists them anew.
  return WriteMenu();
}

bool MenuWriter::ReplaceItem(const std::string& item) {
  // The list is a copy, so files can be removed while it is walked. Finding no match is no
  // failure. If several launchers bear the name, all go, and the highest position is the one
  // remembered, as the list is sorted.
  for (const Launcher& launcher : GroupLaunchers()) {
    if (launcher.Name != item) continue;
    const std::string path = WithSlash(folders_.Applications) + launcher.FileName;
    if (std::remove(path.c_str()) != 0) return Fail("cannot remove " + path);
    freedPosition_ = launcher.Position;
  }
  return WriteMenu();
}

bool MenuWriter::AddItem(const std::string& arguments) {
  std::string commandLine = arguments;
  const std::size_t tail = std::strlen(kEmptyItemFields);
  if (commandLine.size() >= tail && commandLine.compare(commandLine.size() - tail, tail, kEmptyItemFields) == 0) {
    commandLine.resize(commandLine.size() - tail);
  }
  if (commandLine.empty() || commandLine.front() != '/') return Fail("an item needs an absolute file: " + arguments);
  // Resolves ".." by text alone: "/opt/h/bin/../share/halvoren/Readme.txt" becomes
  // "/opt/h/share/halvoren/Readme.txt". The parent folder's name used for an index page is then a
  // real name.
  const std::filesystem::path file = std::filesystem::path(commandLine).lexically_normal();
  if (!file.has_filename()) return Fail("an item needs a file, not a folder: " + commandLine);

  // In the group "Halvoren", ".../help/index.html" gives "halvoren-help.desktop". The same file
  // gives the same name each time, so adding it again overwrites its launcher instead of making a
  // second one.
  const std::string fileName = Slug(group_) + "-" + Slug(Lower(file.stem().string()) == "index"
                                                             ? file.parent_path().filename().string()
                                                             : file.stem().string()) + ".desktop";
  const std::vector<Launcher> launchers = GroupLaunchers();
  // A new item goes behind the last: positions 1, 2 and 3 lead to 4, and an empty group starts at
  // 1.
  int position = 0;
  for (const Launcher& launcher : launchers) position = std::max(position, launcher.Position);
  ++position;
  const auto same = std::find_if(launchers.begin(), launchers.end(),
                                 [&](const Launcher& launcher) { return launcher.FileName == fileName; });
  // A freed place comes first and is used up by this item; failing that, a launcher being
  // rewritten keeps its own position.
  if (freedPosition_) {
    position = *freedPosition_;
    freedPosition_.reset();
  } else if (same != launchers.end()) {
    position = same->Position;
  }

  // A program is started directly, while other files are handed to xdg-open, which picks the
  // user's application for them.
  const bool program = IsExecutableFile(file.string());
  const std::vector<std::string> exec =
      program ? std::vector<std::string>{file.string()} : std::vector<std::string>{"xdg-open", file.string()};
  const std::string launcher =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.4\n"
      "Name=" + EscapeValue(ItemTitle(file, group_)) + "\n"
      "Exec=" + ExecValue(exec) + "\n"
      "Icon=" + (program ? std::string("halvoren") : DocumentIcon(file)) + "\n"
      "Terminal=false\n"
      + kGroupKey + "=" + EscapeValue(group_) + "\n"
      + kPositionKey + "=" + std::to_string(position) + "\n";
  if (!MakeFolders(folders_.Applications)) return Fail("cannot create " + folders_.Applications);
  const std::string path = WithSlash(folders_.Applications) + fileName;
  if (!WriteFileAtomically(path, launcher)) return Fail("cannot write " + path);
  return WriteMenu();
}

bool MenuWriter::ShowGroup(const std::string& group) {
  if (group.empty()) return Fail("a group needs a name");
  // Becomes the current group even without a CreateGroup before it, so later item commands apply
  // to it.
  group_ = group;
  if (!WriteMenu()) return false;
  // Menus that keep a cache learn of the new launchers; without these tools they read the
  // folders themselves, so a missing tool is no failure.
  if (runner_) {
    (void)runner_({"update-desktop-database", "-q", folders_.Applications});
    (void)runner_({"xdg-desktop-menu", "forceupdate", "--mode", "user"});
  }
  return true;
}

// Reads the folder afresh at each call, so the list reflects launchers just written or removed. A
// folder that cannot be opened gives an empty list.
std::vector<MenuWriter::Launcher> MenuWriter::GroupLaunchers() const {
  std::vector<Launcher> launchers;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folders_.Applications.c_str()), closedir);
  if (!dir) return launchers;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    // The length test also rules out a file named just ".desktop".
    if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".desktop") != 0) continue;
    Launcher launcher;
    launcher.FileName = name;
    bool inGroup = false;
    for (const auto& [key, value] : ReadEntry(WithSlash(folders_.Applications) + name)) {
      // The folder is shared with launchers of other applications; those without this key, or with
      // another group's name, are left out.
      if (key == kGroupKey) inGroup = value == group_;
      if (key == "Name") launcher.Name = value;
      if (key == kPositionKey) launcher.Position = std::atoi(value.c_str());
    }
    if (inGroup) launchers.push_back(launcher);
  }
  // readdir promises no order, so equal positions are settled by file name to keep the menu's
  // order steady.
  std::sort(launchers.begin(), launchers.end(), [](const Launcher& a, const Launcher& b) {
    return a.Position != b.Position ? a.Position < b.Position : a.FileName < b.FileName;
  });
  return launchers;
}

bool MenuWriter::WriteMenu() {
  std::string include, layout;
  // Include decides which launchers belong to the submenu and Layout the order they appear in, so
  // both need the same names.
  for (const Launcher& launcher : GroupLaunchers()) {
    include += "      <Filename>" + XmlText(launcher.FileName) + "</Filename>\n";
    layout += "      <Filename>" + XmlText(launcher.FileName) + "</Filename>\n";
  }
  // The outer Name must be that of the desktop's applications menu, for menus merge by name; the
  // inner Menu then appears as a submenu of it.
  const std::string menu =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
      "<Menu>\n"
      "  <Name>Applications</Name>\n"
      "  <Menu>\n"
      "    <Name>" + XmlText(group_) + "</Name>\n"
      "    <Directory>" + XmlText(DirectoryFileName(group_)) + "</Directory>\n"
      "    <Include>\n" + include + "    </Include>\n"
      "    <Layout>\n" + layout + "    </Layout>\n"
      "  </Menu>\n"
      "</Menu>\n";
  if (!MakeFolders(folders_.MergedMenus)) return Fail("cannot create " + folders_.MergedMenus);
  const std::string path = WithSlash(folders_.MergedMenus) + MenuFileName(group_);
  if (!WriteFileAtomically(path, menu)) return Fail("cannot write " + path);
  return true;
}

}  // namespace halvoren::install
