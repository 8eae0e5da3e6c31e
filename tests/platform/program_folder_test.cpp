/*
 * Checks where the program keeps its own files and finds its resources. ProgramFolder takes
 * HALVOREN_HOME first, then the executable's folder if it is writable, and otherwise a folder
 * under XDG_DATA_HOME. The tests steer this through scoped environment variables that point into
 * temporary trees.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using testing::ScopedEnv;
using testing::TempTree;

TEST(ProgramFolderTest, HomeVariableIsCreatedWithItsParents) {
  TempTree tree;
  for (const std::string& given : {tree.Path("a/b"), tree.Path("c/d/")}) {
    SCOPED_TRACE(given);
    ScopedEnv home("HALVOREN_HOME", given);
    // The result ends in one slash whether or not the variable did: "a/b" becomes "a/b/", and
    // "c/d/" stays.
    const std::string expected = given.back() == '/' ? given : given + "/";
    EXPECT_EQ(ProgramFolder(), expected);
    // Cuts off the root, because the tree takes paths relative to itself.
    EXPECT_TRUE(tree.IsFolder(expected.substr(tree.Root().size())));
    EXPECT_EQ(TempFolder(), expected + "HVTEMP00/");
    EXPECT_TRUE(tree.IsFolder(expected.substr(tree.Root().size()) + "HVTEMP00"));
  }
}

TEST(ProgramFolderTest, InstalledFoldersAreNeverProgramFolders) {
  // Whole path components count: "/usr" matches without a slash, but "/usrdata/bin/" does not.
  const struct {
    const char* Folder;
    bool System;
  } cases[] = {
      {"/usr/bin/", true},         {"/usr/local/bin", true}, {"/bin/", true},
      {"/opt/halvoren/bin/", true}, {"/home/me/halvoren/", false}, {"/usr", true},
      {"/work/build/bin/", false}, {"/usrdata/bin/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Folder);
    EXPECT_EQ(IsSystemProgramFolder(c.Folder), c.System);
  }
}

TEST(ProgramFolderTest, WithoutHomeVariable) {
  TempTree tree;
  ScopedEnv home("HALVOREN_HOME", "");
  // Keeps the fallback case from creating folders in the real data folder of whoever runs the
  // tests.
  ScopedEnv data("XDG_DATA_HOME", tree.Path("data"));
  const std::string executable = ExecutableFolder();
  ASSERT_FALSE(executable.empty());
  EXPECT_EQ(executable.back(), '/');
  // Which case applies depends on who runs the tests: the build tree's owner, or another user.
  if (access(executable.c_str(), W_OK) == 0) {
    EXPECT_EQ(ProgramFolder(), executable);
  } else {
    EXPECT_EQ(ProgramFolder(), tree.Path("data/Halvoren/"));
    EXPECT_TRUE(tree.IsFolder("data/Halvoren"));
  }
}

TEST(ProgramFolderTest, ResourcesBesideTheExecutableOrInTheInstalledShareFolder) {
  TempTree tree;
  tree.AddFile("usr/bin/Halvoren32", "");
  tree.AddFile("usr/share/halvoren/help/index.html", "installed");
  tree.AddFile("usr/share/halvoren/Readme.txt", "installed");
  tree.AddFile("usr/bin/Readme.txt", "beside");
  tree.AddFolder("usr/share/halvoren/folder-only");
  const std::string bin = tree.Path("usr/bin");
  struct Case {
    const char* Name;
    std::string Expected;
  };
  // Readme.txt exists in both places and the one beside the executable wins. A folder is no
  // resource, so "folder-only" gives an empty path, just like a missing name.
  const Case cases[] = {
      {"help/index.html", tree.Path("usr/share/halvoren/help/index.html")},
      {"Readme.txt", tree.Path("usr/bin/Readme.txt")},
      {"halvoren.svg", ""},
      {"folder-only", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResourcePathIn(bin, c.Name), c.Expected) << c.Name;
}

// This is the test binary's own name, so renaming that build target breaks the test.
TEST(ProgramFolderTest, ExecutableName) { EXPECT_EQ(ExecutableName(), "platform_tests"); }

}  // namespace
}  // namespace halvoren::platform
