/*
 * Turns program-group commands into launcher, directory and menu files inside a temporary tree and
 * checks them in three ways: by exact file lists, by parsing Exec values back into arguments, and
 * by the verdict of desktop-file-validate. The fixture points the two XDG variables into the tree
 * before a writer is made, so the files do not land in the user's own menus. CreateGroup builds
 * the commands for a program folder and feeds them in order to one writer, whose calls to outside
 * tools are recorded and not run. The closing tests check the command texts and the folder lookup
 * alone.
 */
#include "install/menu_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "install/group_commands.h"
#include "install/install_paths.h"
#include "support/temp_tree.h"

namespace halvoren::install {
namespace {

using testing::ScopedEnv;
using testing::TempTree;

// Reads an Exec value back the way a desktop reads it: string escapes first, then the field
// codes, then the quoting of the arguments. Empty when the value breaks the rules.
std::optional<std::vector<std::string>> ParseExec(const std::string& value) {
  // First pass: only a doubled backslash and "\s" are accepted here. A dollar sign in a quoted
  // path therefore stands in the file behind two backslashes; this pass leaves one, and the second
  // pass removes it. A literal backslash takes four in the file.
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      unescaped += value[i];
      continue;
    }
    // A backslash at the very end has nothing to escape, so the value is malformed.
    if (++i == value.size()) return std::nullopt;
    const char c = value[i];
    if (c == '\\') unescaped += '\\';
    else if (c == 's') unescaped += ' ';
    else return std::nullopt;
  }
  std::vector<std::string> arguments;
  std::string current;
  // inArgument is kept apart from the text collected so far, because a quoted empty string is an
  // argument even though current stays empty.
  bool inArgument = false, quoted = false;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (c == '%') {
      // Checked before the quoting state, so a percent sign must be doubled inside quotes as well
      // as outside. A folder "100%" has to appear as "100%%".
      if (i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
        current += '%';
        inArgument = true;
        ++i;
        continue;
      }
      return std::nullopt;  // a field code the writer never means
    }
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\') {
        if (++i == unescaped.size()) return std::nullopt;
        const char next = unescaped[i];
        // Within quotes a backslash may stand only before these four characters; before another
        // one the value is rejected, not read literally.
        if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
        current += next;
      } else {
        current += c;
      }
    } else if (c == ' ') {
      // Several spaces in a row do not produce empty arguments.
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else if (c == '"') {
      if (inArgument) return std::nullopt;  // quotes enclose a whole argument
      quoted = inArgument = true;
    } else {
      // Characters that must not appear outside quotes. Refusing them here makes a test fail when
      // the writer forgets to quote a path, even if the plain text would have compared equal.
      static const std::string kReserved = "\t\n'\\><~|&;$*?#()`";
      if (kReserved.find(c) != std::string::npos) return std::nullopt;
      current += c;
      inArgument = true;
    }
  }
  // The end of the text closes the last argument, which has no space after it, but it does not
  // close an open quote.
  if (quoted) return std::nullopt;
  if (inArgument) arguments.push_back(current);
  return arguments;
}

std::string Key(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Searching backwards from position 0 can match only at the start of the line, so "Name" is
    // not found in "GenericName=". The first match wins.
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  // An unreadable file ends here too, since the first read fails.
  return "<missing>";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Moves on by one character, not by the length of the part, so overlapping matches count: "aa"
  // occurs twice in "aaa". The tags counted here cannot overlap.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// desktop-file-validate's verdict and what it said.
std::pair<int, std::string> Validate(const std::string& path) {
  // Single quotes keep the shell from expanding the path, which must not contain an apostrophe
  // itself. The callers pass files below "data/", not the program folders with unusual names. The
  // tool's error output is merged in so that a failed check can print it.
  const std::string command = std::string(DESKTOP_FILE_VALIDATE) + " '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "cannot start desktop-file-validate"};
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code. A process ended by a signal becomes -1 and is
  // not mistaken for success.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class MenuWriterTest : public ::testing::Test {
 protected:
  MenuWriterTest()
      : data_("XDG_DATA_HOME", tree_.Path("data")), config_("XDG_CONFIG_HOME", tree_.Path("config")) {}

  // An installed layout: the programs in bin/, the documents in share/halvoren/.
  std::string Install(const std::string& prefix) {
    tree_.AddFile(prefix + "bin/Halvoren32", "#!/bin/sh\n");
    chmod(tree_.Path(prefix + "bin/Halvoren32").c_str(), 0755);
    tree_.AddFile(prefix + "share/halvoren/help/index.html", "<html></html>");
    tree_.AddFile(prefix + "share/halvoren/Readme.txt", "read me");
    return tree_.Path(prefix + "bin/");
  }

  // Carries out the six commands for `programFolder`; false when any was refused.
  bool CreateGroup(const std::string& programFolder) {
    // The recorder answers true, so the writer carries on as if the tools had run. The same writer
    // takes the whole sequence because later commands depend on the group opened by the first.
    MenuWriter writer(UserMenuFolders(), [this](const std::vector<std::string>& arguments) {
      tools_.push_back(arguments);
      return true;
    });
    bool ok = true;
    for (const std::string& command : BuildGroupCommands(programFolder, GroupItemsFor(programFolder))) {
      if (!writer.Execute(command)) {
        // Reports the refusal and goes on, so one run shows each refused command with its own
        // message.
        ADD_FAILURE() << command << ": " << writer.Error();
        ok = false;
      }
    }
    return ok;
  }

  std::string Launcher(const std::string& name) const { return tree_.Path("data/applications/" + name); }

  void ExpectValid(const std::string& relative) {
    const auto [status, output] = Validate(tree_.Path(relative));
    EXPECT_EQ(status, 0) << relative << ":\n" << output;
  }

  // Must be declared before the two variables: members are initialised in this order, and both
  // take their values from paths in the tree.
  TempTree tree_;
  ScopedEnv data_;
  ScopedEnv config_;
  std::vector<std::vector<std::string>> tools_;
};

TEST_F(MenuWriterTest, TheGroupWithItsThreeItems) {
  const std::string bin = Install("usr/");
  ASSERT_TRUE(CreateGroup(bin));

  // The whole listing is compared, so a leftover temporary file would also fail the test.
  EXPECT_EQ(tree_.List("data"), (std::vector<std::string>{
                                    "applications", "applications/halvoren-halvoren32.desktop",
                                    "applications/halvoren-help.desktop", "applications/halvoren-readme.desktop",
                                    "desktop-directories", "desktop-directories/halvoren.directory"}));
  EXPECT_EQ(tree_.List("config"), (std::vector<std::string>{"menus", "menus/applications-merged",
                                                            "menus/applications-merged/halvoren.menu"}));

  struct Item {
    const char* File;
    const char* Name;
    std::vector<std::string> Exec;
  };
  const std::string share = tree_.Path("usr/share/halvoren/");
  const Item items[] = {
      {"halvoren-halvoren32.desktop", "Halvoren32", {bin + "Halvoren32"}},
      {"halvoren-help.desktop", "Halvoren Help", {"xdg-open", share + "help/index.html"}},
      {"halvoren-readme.desktop", "Halvoren Readme", {"xdg-open", share + "Readme.txt"}},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.File);
    EXPECT_EQ(Key(Launcher(item.File), "Name"), item.Name);
    // A value that breaks the quoting rules parses to an empty optional, which never equals the
    // expected arguments.
    EXPECT_EQ(ParseExec(Key(Launcher(item.File), "Exec")), item.Exec);
    ExpectValid(std::string("data/applications/") + item.File);
  }
  ExpectValid("data/desktop-directories/halvoren.directory");
  EXPECT_EQ(Key(tree_.Path("data/desktop-directories/halvoren.directory"), "Name"), "Halvoren");

  const std::string menu = ReadAll(tree_.Path("config/menus/applications-merged/halvoren.menu"));
  EXPECT_NE(menu.find("<Name>Halvoren</Name>"), std::string::npos);
  EXPECT_NE(menu.find("<Directory>halvoren.directory</Directory>"), std::string::npos);
  // The order of the file names in the menu must follow the order in which the items were added.
  const std::size_t first = menu.find("<Filename>halvoren-halvoren32.desktop</Filename>");
  const std::size_t second = menu.find("<Filename>halvoren-help.desktop</Filename>");
  const std::size_t third = menu.find("<Filename>halvoren-readme.desktop</Filename>");
  EXPECT_TRUE(first < second && second < third) << menu;

  // The menu caches are refreshed once, for the user's own folders.
  ASSERT_EQ(tools_.size(), 2u);
  EXPECT_EQ(tools_[0], (std::vector<std::string>{"update-desktop-database", "-q", tree_.Path("data/applications")}));
  EXPECT_EQ(tools_[1], (std::vector<std::string>{"xdg-desktop-menu", "forceupdate", "--mode", "user"}));
}

TEST_F(MenuWriterTest, PressingTwiceLeavesOneGroupWithThreeItems) {
  const std::string bin = Install("");
  ASSERT_TRUE(CreateGroup(bin));
  const std::string before = ReadAll(tree_.Path("config/menus/applications-merged/halvoren.menu"));
  ASSERT_TRUE(CreateGroup(bin));
  EXPECT_EQ(tree_.List("data/applications").size(), 3u);
  const std::string menu = ReadAll(tree_.Path("config/menus/applications-merged/halvoren.menu"));
  // Two unreadable files would also be equal; the counts below rule that out.
  EXPECT_EQ(menu, before);
  EXPECT_EQ(Count(menu, "<Filename>"), 6u);  // three in the Include, three in the Layout
  // One opening tag for the outer menu and one for the group. A second copy of the group would add
  // another.
  EXPECT_EQ(Count(menu, "<Menu>"), 2u);
}

TEST_F(MenuWriterTest, ReplaceItemRemovesTheOlderItemOfThatNameOnly) {
  // This launcher has the title that ReplaceItem names and also carries the group's own key, so it
  // is the one to go. The two launchers after it differ in one respect each: one lacks the group
  // key, the other has a different title.
  const std::string old =
      "[Desktop Entry]\nType=Application\nName=Halvoren Folder Zezizizadir\nExec=old\n"
      "X-Halvoren-Group=Halvoren\nX-Halvoren-Position=1\n";
  tree_.AddFile("data/applications/halvoren-old.desktop", old);
  // The same title in another program's launcher is none of the group's business.
  tree_.AddFile("data/applications/other.desktop",
                "[Desktop Entry]\nType=Application\nName=Halvoren Folder Zezizizadir\nExec=other\n");
  tree_.AddFile("data/applications/halvoren-later.desktop",
                "[Desktop Entry]\nType=Application\nName=Later\nExec=later\n"
                "X-Halvoren-Group=Halvoren\nX-Halvoren-Position=2\n");
  ASSERT_TRUE(CreateGroup(Install("")));

  EXPECT_FALSE(tree_.Exists("data/applications/halvoren-old.desktop"));
  EXPECT_TRUE(tree_.Exists("data/applications/other.desktop"));
  // The first new item takes the place of the replaced one, ahead of the item that followed it.
  EXPECT_EQ(Key(Launcher("halvoren-halvoren32.desktop"), "X-Halvoren-Position"), "1");
  const std::string menu = ReadAll(tree_.Path("config/menus/applications-merged/halvoren.menu"));
  EXPECT_LT(menu.find("halvoren-halvoren32.desktop"), menu.find("halvoren-later.desktop"));
  EXPECT_LT(menu.find("halvoren-later.desktop"), menu.find("halvoren-help.desktop"));
  EXPECT_EQ(menu.find("other.desktop"), std::string::npos);
}

TEST_F(MenuWriterTest, FoldersWithCharactersThatNeedQuoting) {
  // Each prefix holds something that the string escapes, the percent rule, the quoting or the XML
  // of the menu could spoil; the last has a letter of two UTF-8 bytes.
  const char* prefixes[] = {
      "with space/", "quote\"d/", "100%/", "dollar$HOME/", "back\\slash/", "tick`x`/", "semi;colon&amp/",
      "paren(1)/", "tilde~/", "hash#/", "star*?/", "apostrophe's/", "caf\xc3\xa9/",
  };
  for (const char* prefix : prefixes) {
    SCOPED_TRACE(prefix);
    const std::string bin = Install(prefix);
    ASSERT_TRUE(CreateGroup(bin));
    // The launcher names are the same in every round, so each group overwrites the one before.
    // Comparing with this round's folder therefore also shows that no old value was kept.
    EXPECT_EQ(ParseExec(Key(Launcher("halvoren-halvoren32.desktop"), "Exec")),
              std::vector<std::string>{bin + "Halvoren32"});
    EXPECT_EQ(ParseExec(Key(Launcher("halvoren-readme.desktop"), "Exec")),
              (std::vector<std::string>{"xdg-open", tree_.Path(std::string(prefix) + "share/halvoren/Readme.txt")}));
    for (const char* file : {"halvoren-halvoren32.desktop", "halvoren-help.desktop", "halvoren-readme.desktop"}) {
      ExpectValid(std::string("data/applications/") + file);
    }
  }
}

TEST_F(MenuWriterTest, AProgramFolderOf400Characters) {
  // Two folders, each within the length a single name may have.
  std::string prefix = std::string(200, 'a') + "/";
  const std::size_t root = tree_.Root().size();
  // The remaining length is worked out backwards from 400: root, first folder with its '/', the
  // final '/' and the four characters of "bin/". With a root of 30 characters this gives 400 - 30
  // - 201 - 1 - 4 = 164 times 'b'. The root must be shorter than 194 characters, as the
  // subtraction is unsigned.
  prefix += std::string(400 - root - prefix.size() - 1 - 4, 'b') + "/";
  const std::string bin = Install(prefix);
  ASSERT_EQ(bin.size(), 400u);

  const std::vector<std::string> commands = BuildGroupCommands(bin, GroupItemsFor(bin));
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_EQ(commands[2], "[AddItem(" + bin + "Halvoren32,,,,)]\r\n");
  // The command has 9 + 400 + 18 = 427 characters, so a limit of 256 anywhere on the way would cut
  // into the path itself.
  EXPECT_GT(commands[2].size(), 256u);

  ASSERT_TRUE(CreateGroup(bin));
  EXPECT_EQ(ParseExec(Key(Launcher("halvoren-halvoren32.desktop"), "Exec")),
            std::vector<std::string>{bin + "Halvoren32"});
  EXPECT_EQ(ParseExec(Key(Launcher("halvoren-help.desktop"), "Exec")),
            (std::vector<std::string>{"xdg-open", tree_.Path(prefix + "share/halvoren/help/index.html")}));
  ExpectValid("data/applications/halvoren-halvoren32.desktop");
}

TEST_F(MenuWriterTest, DocumentsBesideTheProgramInAnUnpackedCopy) {
  tree_.AddFile("unpacked/Halvoren32", "");
  chmod(tree_.Path("unpacked/Halvoren32").c_str(), 0755);
  tree_.AddFile("unpacked/help/index.html", "");
  tree_.AddFile("unpacked/Readme.txt", "");
  const GroupItemNames names = GroupItemsFor(tree_.Path("unpacked/"));
  // The names are relative to the program folder. Here the documents lie directly below it,
  // whereas the installed layout keeps them in share/halvoren beside bin.
  EXPECT_EQ(names.Help, "help/index.html");
  EXPECT_EQ(names.Readme, "Readme.txt");
  ASSERT_TRUE(CreateGroup(tree_.Path("unpacked/")));
  EXPECT_EQ(ParseExec(Key(Launcher("halvoren-help.desktop"), "Exec")),
            (std::vector<std::string>{"xdg-open", tree_.Path("unpacked/help/index.html")}));
}

TEST_F(MenuWriterTest, RefusedCommands) {
  struct Case {
    std::vector<std::string> Commands;  // the last one is refused
  };
  // In turn: an item and a replacement before any group exists, a relative path, a path that names
  // a folder, a line break inside a path, a command that is not supported, missing brackets, a
  // missing parenthesis and an empty group name. The line break matters because launcher files are
  // read line by line, and the rest of the path would become a line of its own.
  const Case cases[] = {
      {{"[AddItem(/bin/true,,,,)]\r\n"}},
      {{"[ReplaceItem(x)]\r\n"}},
      {{"[CreateGroup(Halvoren)]\r\n", "[AddItem(relative/Halvoren32,,,,)]\r\n"}},
      {{"[CreateGroup(Halvoren)]\r\n", "[AddItem(/folder/,,,,)]\r\n"}},
      {{"[CreateGroup(Halvoren)]\r\n", "[AddItem(/a\nb,,,,)]\r\n"}},
      {{"[CreateGroup(Halvoren)]\r\n", "[DeleteGroup(Halvoren)]\r\n"}},
      {{"CreateGroup(Halvoren)\r\n"}},
      {{"[CreateGroup(Halvoren]\r\n"}},
      {{"[CreateGroup()]\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Commands.back());
    MenuWriter writer(UserMenuFolders(), nullptr);
    // The commands leading up to the last must succeed; otherwise the refusal could have a
    // different cause from the one under test.
    for (std::size_t i = 0; i + 1 < c.Commands.size(); ++i) ASSERT_TRUE(writer.Execute(c.Commands[i]));
    EXPECT_FALSE(writer.Execute(c.Commands.back()));
    EXPECT_FALSE(writer.Error().empty());
    // Holds after an accepted CreateGroup as well: opening a group does not yet create the
    // launcher folder.
    EXPECT_FALSE(tree_.Exists("data/applications"));
  }
}

TEST_F(MenuWriterTest, AnUnwritableMenuFolderIsAFailure) {
  tree_.AddFile("config/menus", "a file where a folder belongs");
  MenuWriter writer(UserMenuFolders(), nullptr);
  // The very first command has to fail, so the caller learns of the problem before any item is
  // added.
  EXPECT_FALSE(writer.Execute("[CreateGroup(Halvoren)]\r\n"));
  EXPECT_NE(writer.Error().find("applications-merged"), std::string::npos) << writer.Error();
}

TEST(GroupCommandsTest, TheSixCommandsInOrder) {
  GroupItemNames names;
  names.Help = "help/index.html";
  names.Readme = "Readme.txt";
  // The replacement comes before the first item so that this item can take the freed place. File
  // names are appended directly to the folder, which therefore needs its trailing '/'.
  EXPECT_EQ(BuildGroupCommands("/opt/hv/", names),
            (std::vector<std::string>{
                "[CreateGroup(Halvoren)]\r\n",
                "[ReplaceItem(Halvoren Folder Zezizizadir)]\r\n",
                "[AddItem(/opt/hv/Halvoren32,,,,)]\r\n",
                "[AddItem(/opt/hv/help/index.html,,,,)]\r\n",
                "[AddItem(/opt/hv/Readme.txt,,,,)]\r\n",
                "[ShowGroup(Halvoren)]\r\n",
            }));
}

TEST(UserMenuFoldersTest, DefaultsBelowHome) {
  ScopedEnv home("HOME", "/home/someone");
  // Both ways of being unusable are covered: an empty value and a relative path each fall back to
  // the default below HOME.
  ScopedEnv data("XDG_DATA_HOME", "");
  ScopedEnv config("XDG_CONFIG_HOME", "relative/is/ignored");
  const MenuFolders folders = UserMenuFolders();
  EXPECT_EQ(folders.Applications, "/home/someone/.local/share/applications");
  EXPECT_EQ(folders.DesktopDirectories, "/home/someone/.local/share/desktop-directories");
  EXPECT_EQ(folders.MergedMenus, "/home/someone/.config/menus/applications-merged");
}

TEST(SystemFolderTest, VariableOrTheUsersLibraryFolder) {
  ScopedEnv home("HOME", "/home/someone");
  {
    ScopedEnv system("HALVOREN_SYSTEM_DIR", "/srv/hv-system");
    EXPECT_EQ(SystemFolder(), "/srv/hv-system");
  }
  // Set to empty instead of being left alone, so that a value from the environment of the test run
  // cannot decide the result. Empty counts as not set.
  ScopedEnv system("HALVOREN_SYSTEM_DIR", "");
  EXPECT_EQ(SystemFolder(), "/home/someone/.local/lib/halvoren");
}

}  // namespace
}  // namespace halvoren::install
