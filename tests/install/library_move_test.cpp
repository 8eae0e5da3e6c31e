/*
 * Moves libraries from a program folder to a system folder inside a temporary tree and checks what
 * is copied, what is deleted and which texts are shown. The library tests go through
 * MoveLibraries, with either the real file operations or a variant whose copies fail for chosen
 * names. The rule behind them is that a library leaves the program folder only when the system
 * folder holds its content. The last two tests check copying and comparing on their own.
 */
#include "install/library_move.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "support/temp_tree.h"

namespace halvoren::install {
namespace {

using testing::TempTree;

// The real operations, with the copy of chosen names failing.
class FailingCopies : public PosixFileOps {
 public:
  explicit FailingCopies(std::set<std::string> failing) : failing_(std::move(failing)) {}
  // Refuses before anything is written, so an older file at the destination stays as it was. The
  // name is compared with the end of the destination path; the length test comes first because the
  // start position is a subtraction of unsigned sizes and would wrap for a shorter path.
  bool CopyFile(const std::string& from, const std::string& to, bool replace) override {
    for (const std::string& name : failing_) {
      if (to.size() >= name.size() && to.compare(to.size() - name.size(), name.size(), name) == 0) return false;
    }
    return PosixFileOps::CopyFile(from, to, replace);
  }

 private:
  std::set<std::string> failing_;
};

class LibraryMoveTest : public ::testing::Test {
 protected:
  std::string Program() const { return tree_.Path("program/"); }
  std::string System() const { return tree_.Path("system"); }

  MoveSummary Move(FileOps& ops) {
    // Starts the list afresh, so shown_ holds the texts of the latest move only.
    shown_.clear();
    return MoveLibraries(Program(), System(), ops, [this](const std::string& text) { shown_.push_back(text); });
  }

  TempTree tree_;
  PosixFileOps ops_;
  std::vector<std::string> shown_;
};

TEST_F(LibraryMoveTest, AFolderWithoutLibrariesShowsTheTwoTextsAndCopiesNothing) {
  tree_.AddFile("program/Halvoren32", "main");
  tree_.AddFile("program/other.dll", "other");
  const MoveSummary summary = Move(ops_);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Moving Files", "Halvoren Installation Done!"}));
  EXPECT_TRUE(summary.Copied.empty());
  EXPECT_TRUE(summary.Deleted.empty());
  // The system folder is not even created when there is nothing to put into it.
  EXPECT_FALSE(tree_.Exists("system"));
  EXPECT_EQ(tree_.List("program"), (std::vector<std::string>{"Halvoren32", "other.dll"}));
}

TEST_F(LibraryMoveTest, CompressionLibrariesKeepASystemCopyDialUpLibrariesReplaceIt) {
  tree_.AddFile("program/XCDZIP32.DLL", "zip new");
  tree_.AddFile("program/xcdunz32.dll", "unzip new");
  tree_.AddFile("program/RASAPI32.dll", "ras new");
  tree_.AddFile("program/RASCMP32.DLL", "rascmp new");
  tree_.AddFile("program/other.dll", "other");
  tree_.AddFile("program/Halvoren32", "main");
  tree_.AddFile("system/XCDZIP32.DLL", "zip old");
  tree_.AddFile("system/RASAPI32.dll", "ras old");
  // The mode is set on the source to show that the copy takes it over; a newly created file would
  // not normally get 0750.
  chmod(tree_.Path("program/RASCMP32.DLL").c_str(), 0750);

  const MoveSummary summary = Move(ops_);

  // Compression libraries come before dial-up ones. XCDZIP32.DLL is announced although its system
  // copy is kept, so a shown name does not mean that a copy was made.
  EXPECT_EQ(shown_, (std::vector<std::string>{"Moving Files", "XCDZIP32.DLL", "xcdunz32.dll", "RASAPI32.dll",
                                              "RASCMP32.DLL", "Halvoren Installation Done!"}));
  EXPECT_EQ(tree_.Read("system/XCDZIP32.DLL"), "zip old");
  EXPECT_EQ(tree_.Read("system/xcdunz32.dll"), "unzip new");
  EXPECT_EQ(tree_.Read("system/RASAPI32.dll"), "ras new");
  EXPECT_EQ(tree_.Read("system/RASCMP32.DLL"), "rascmp new");
  struct stat st {};
  ASSERT_EQ(stat(tree_.Path("system/RASCMP32.DLL").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  // The kept system copy differs, so the program folder's copy is the only one of its kind and
  // stays; so does a library of neither kind.
  EXPECT_EQ(tree_.List("program"), (std::vector<std::string>{"Halvoren32", "XCDZIP32.DLL", "other.dll"}));
  EXPECT_EQ(tree_.List("system"), (std::vector<std::string>{"RASAPI32.dll", "RASCMP32.DLL", "XCDZIP32.DLL",
                                                            "xcdunz32.dll"}));
  // Four names were shown but three copied: XCDZIP32.DLL already had a system copy and is left
  // out.
  EXPECT_EQ(summary.Copied, (std::vector<std::string>{"xcdunz32.dll", "RASAPI32.dll", "RASCMP32.DLL"}));
}

TEST_F(LibraryMoveTest, ACompressionLibraryAlreadyInPlaceLeavesTheProgramFolder) {
  tree_.AddFile("program/XCDZIP32.DLL", "same bytes");
  tree_.AddFile("system/XCDZIP32.DLL", "same bytes");
  const MoveSummary summary = Move(ops_);
  EXPECT_TRUE(summary.Copied.empty());
  // Nothing had to be copied, yet the file is deleted: the system copy has the same bytes, so the
  // one in the program folder is a mere duplicate. With different bytes it would stay, as in the
  // test before.
  EXPECT_EQ(summary.Deleted, (std::vector<std::string>{"XCDZIP32.DLL"}));
  EXPECT_FALSE(tree_.Exists("program/XCDZIP32.DLL"));
  EXPECT_EQ(tree_.Read("system/XCDZIP32.DLL"), "same bytes");
}

TEST_F(LibraryMoveTest, NothingIsDeletedWhoseCopyFailed) {
  tree_.AddFile("program/XCDZIP32.DLL", "zip");
  tree_.AddFile("program/RASAPI32.dll", "ras");
  tree_.AddFile("program/RASCMP32.dll", "rascmp");
  tree_.AddFile("system/RASAPI32.dll", "ras old");
  // Two cases of failure: XCDZIP32.DLL has no system copy at all, while RASAPI32.dll has an older
  // one that must survive. RASCMP32.dll is not in the set and still moves, so one failed copy does
  // not stop the others.
  FailingCopies ops({"XCDZIP32.DLL", "RASAPI32.dll"});
  const MoveSummary summary = Move(ops);
  EXPECT_EQ(summary.Copied, (std::vector<std::string>{"RASCMP32.dll"}));
  EXPECT_EQ(summary.Deleted, (std::vector<std::string>{"RASCMP32.dll"}));
  EXPECT_EQ(tree_.Read("program/XCDZIP32.DLL"), "zip");
  EXPECT_EQ(tree_.Read("program/RASAPI32.dll"), "ras");
  EXPECT_EQ(tree_.Read("system/RASAPI32.dll"), "ras old");
  // The closing text appears even after failed copies; the summary is what tells the outcomes
  // apart.
  EXPECT_EQ(shown_.back(), "Halvoren Installation Done!");
}

TEST_F(LibraryMoveTest, ASystemFolderThatCannotBeMadeEndsTheMoveQuietly) {
  tree_.AddFile("program/XCDZIP32.DLL", "zip");
  // A plain file occupies the path, so no folder can be made there. No library name is shown,
  // because the move ends before it reaches the first one.
  tree_.AddFile("system", "a file where the folder should be");
  const MoveSummary summary = Move(ops_);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Moving Files", "Halvoren Installation Done!"}));
  EXPECT_TRUE(summary.Copied.empty());
  EXPECT_EQ(tree_.Read("program/XCDZIP32.DLL"), "zip");
}

TEST_F(LibraryMoveTest, AMissingSystemFolderIsCreated) {
  tree_.AddFile("program/RASAPI32.dll", "ras");
  // None of the four levels exists beforehand, so the parents have to be created along with the
  // last folder.
  const std::string nested = tree_.Path("home/.local/lib/halvoren");
  std::vector<std::string> shown;
  (void)MoveLibraries(Program(), nested, ops_, [&](const std::string& text) { shown.push_back(text); });
  EXPECT_EQ(tree_.Read("home/.local/lib/halvoren/RASAPI32.dll"), "ras");
  EXPECT_FALSE(tree_.Exists("program/RASAPI32.dll"));
}

TEST_F(LibraryMoveTest, AnUnwritableSystemFolderKeepsEveryLibrary) {
  // Permission bits do not hold root back, so the copies would succeed and the expectations below
  // would be wrong.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder; the copy seam covers this case";
  tree_.AddFile("program/XCDZIP32.DLL", "zip");
  tree_.AddFile("program/RASAPI32.dll", "ras");
  tree_.AddFolder("system");
  chmod(System().c_str(), 0555);
  const MoveSummary summary = Move(ops_);
  // Write permission comes back before the checks, so that the folder is not left read-only when
  // the tree is taken down.
  chmod(System().c_str(), 0755);
  EXPECT_TRUE(summary.Copied.empty());
  EXPECT_TRUE(summary.Deleted.empty());
  EXPECT_EQ(tree_.List("program"), (std::vector<std::string>{"RASAPI32.dll", "XCDZIP32.DLL"}));
  // An empty folder also shows that a failed copy left no partial file behind.
  EXPECT_TRUE(tree_.List("system").empty());
}

TEST(PosixFileOpsTest, ACopyWithoutReplaceRefusesAnExistingFileAndLeavesNoTemporary) {
  TempTree tree;
  tree.AddFile("a", "new");
  tree.AddFile("b", "old");
  PosixFileOps ops;
  EXPECT_FALSE(ops.CopyFile(tree.Path("a"), tree.Path("b"), false));
  EXPECT_EQ(tree.Read("b"), "old");
  EXPECT_TRUE(ops.CopyFile(tree.Path("a"), tree.Path("b"), true));
  EXPECT_EQ(tree.Read("b"), "new");
  // A folder is no file to copy.
  tree.AddFolder("d");
  EXPECT_FALSE(ops.CopyFile(tree.Path("d"), tree.Path("c"), true));
  // The exact list proves two things: no temporary file remains after the refused and the
  // successful copy, and the failed copy of the folder did not create "c".
  EXPECT_EQ(tree.List(), (std::vector<std::string>{"a", "b", "d"}));
}

TEST(PosixFileOpsTest, SameContent) {
  TempTree tree;
  // "c" has the length of "a" but another last byte, and "d" is a shorter beginning of it, so
  // neither an equal length nor an equal start may pass as equal content.
  tree.AddFile("a", "bytes");
  tree.AddFile("b", "bytes");
  tree.AddFile("c", "bytez");
  tree.AddFile("d", "byte");
  tree.AddSizedFile("big1", 200000, 0, 1);
  tree.AddSizedFile("big2", 200000, 0, 1);
  tree.AddSizedFile("big3", 200000, 0, 2);
  PosixFileOps ops;
  EXPECT_TRUE(ops.SameContent(tree.Path("a"), tree.Path("b")));
  EXPECT_FALSE(ops.SameContent(tree.Path("a"), tree.Path("c")));
  EXPECT_FALSE(ops.SameContent(tree.Path("a"), tree.Path("d")));
  // A file that cannot be read counts as different. For the move this is the cautious answer, as a
  // deletion needs proof of equal content.
  EXPECT_FALSE(ops.SameContent(tree.Path("a"), tree.Path("missing")));
  EXPECT_TRUE(ops.SameContent(tree.Path("big1"), tree.Path("big2")));
  EXPECT_FALSE(ops.SameContent(tree.Path("big1"), tree.Path("big3")));
}

}  // namespace
}  // namespace halvoren::install
