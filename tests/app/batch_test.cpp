// End-to-end batch runs of the built Halvoren32 without a display: many rows, rows that are
// refused or half filled, rows without option columns, and a configuration named with "-C".
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "program.h"
#include "support/temp_tree.h"

namespace halvoren {
namespace {

using testing::HasLineContaining;
using testing::LocalTime;
using testing::Program;
using testing::ReadWhole;
using testing::SplitLines;
using testing::TempTree;

// Every file: selected, all dates, sub-folders, add and update, no sub-folder named like the
// source, the default log; column 27 says whether unmatched items are deleted.
std::map<int, std::string> RowOptions(bool deletes) {
  return {{4, "39"},  {5, "3"},   {9, "-1"},  {10, "0"},           {11, "-1"}, {12, "-1"}, {13, "*.*"},
          {15, "0"},  {16, "0"},  {17, "0"},  {19, "-1"},          {20, "0"},  {22, "Halvoren.Log"},
          {23, "0"},  {25, "0"},  {26, "0"},  {27, deletes ? "-1" : "0"}, {28, "0"}, {29, "0"}};
}

// One line of a batch file: 33 cells, each followed by a tab.
std::string BatchLine(int row, const std::string& source, const std::string& target,
                      const std::map<int, std::string>& options) {
  std::map<int, std::string> cells = options;
  cells[0] = std::to_string(row);
  cells[1] = source;
  cells[2] = ">";
  cells[3] = target;
  std::string line;
  for (int column = 0; column <= 32; ++column) line += (cells.count(column) != 0 ? cells[column] : "") + "\t";
  return line + "\r\n";
}

class BatchAppTest : public ::testing::Test {
 protected:
  BatchAppTest() : program_(Tree.Path("home")) {
    // The settings every row starts from: no sub-folder named like the source, no countdown.
    Tree.AddFile("home/RU35Dav.CFG",
                 "[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\nCreateSubFolderOption=0\n"
                 "DeleteUnmatchedWarningDelay=0\n");
  }

  // A source with a file and a sub-folder, and its target with a file and a folder of its own.
  void AddPair(const std::string& name) {
    Tree.AddFile("src/" + name + "/a.txt", "a " + name, kTime);
    Tree.AddFile("src/" + name + "/sub/b.txt", "b " + name, kTime);
    Tree.AddFile("tgt/" + name + "/extra.txt", "only in the target", kTime);
    Tree.AddFile("tgt/" + name + "/old/x.txt", "only in the target", kTime);
  }
  std::vector<std::string> Synchronised() const { return {"a.txt", "sub", "sub/b.txt"}; }
  std::vector<std::string> SynchronisedAndKept() const {
    return {"a.txt", "extra.txt", "old", "old/x.txt", "sub", "sub/b.txt"};
  }
  void WriteBatch(const std::string& name, const std::vector<std::string>& lines) {
    std::string text = "Batch Directory Synchronization\r\n";
    for (const std::string& line : lines) text += line;
    Tree.AddFile("home/" + name, text);
  }
  int Run(const std::vector<std::string>& arguments, const std::string& folder) {
    return program_.Run(arguments, folder);
  }
  std::string Stderr() const { return program_.Stderr(); }

  TempTree Tree;
  const std::int64_t kTime = LocalTime(2021, 3, 4);

 private:
  Program program_;
};

TEST_F(BatchAppTest, EveryRowDeletesItsOwnUnmatchedItemsAndNoOthers) {
  constexpr int kPairs = 24;
  std::vector<std::string> lines;
  auto add = [&](const std::string& source, const std::string& target, const std::map<int, std::string>& options) {
    lines.push_back(BatchLine(static_cast<int>(lines.size()) + 1, source, target, options));
  };
  for (int pair = 0; pair < kPairs; ++pair) {
    const std::string name = "p" + std::to_string(pair);
    AddPair(name);
    const bool deletes = pair % 2 == 0;
    for (int copy = 0; copy < 2; ++copy) {
      // A row without option columns runs with the settings the run started with, which delete
      // nothing.
      const bool bare = !deletes && pair % 4 == 1 && copy == 0;
      add(Tree.Path("src/" + name), Tree.Path("tgt/" + name), bare ? std::map<int, std::string>{} : RowOptions(deletes));
    }
    // Half-filled rows right after deleting rows: a target without a source, a source without a target.
    if (pair == 0) add("", Tree.Path("tgt/p3"), RowOptions(true));
    if (pair == 8) add(Tree.Path("src/p9"), "", RowOptions(true));
  }
  ASSERT_EQ(lines.size(), 50u);
  WriteBatch("NIGHTLY.SNC", lines);

  EXPECT_EQ(Run({"NIGHTLY.SNC", "AUTORUN"}, Tree.Root()), 1) << Stderr();
  for (int pair = 0; pair < kPairs; ++pair) {
    const std::string name = "p" + std::to_string(pair);
    SCOPED_TRACE(name);
    EXPECT_EQ(Tree.List("tgt/" + name), pair % 2 == 0 ? Synchronised() : SynchronisedAndKept());
  }
  const std::vector<std::string> err = SplitLines(Stderr());
  EXPECT_FALSE(HasLineContaining(err, "Cannot Delete File")) << Stderr();
  EXPECT_TRUE(HasLineContaining(err, "row 3: no source folder is set")) << Stderr();
  EXPECT_TRUE(HasLineContaining(err, "row 20: no target folder is set")) << Stderr();
}

// Run from a working folder that holds a folder named like the queue's row marker, as a
// scheduled job started in the home folder may be.
TEST_F(BatchAppTest, ARowThatCannotBeReachedDeletesNothingAnywhere) {
  struct Case {
    const char* Label;
    std::vector<std::string> Rows;  // pair names; "missing" has no source
  };
  const Case cases[] = {
      {"between two rows", {"p1", "missing", "p2"}},
      {"as the first row", {"missing", "p1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    Tree.Remove("src");
    Tree.Remove("tgt");
    Tree.Remove("work");
    Tree.AddFile("work/Next/keep/kept.txt", "mine", kTime);
    Tree.AddFile("work/Next/top.txt", "mine", kTime);
    std::vector<std::string> lines;
    for (const std::string& name : c.Rows) {
      if (name != "missing") AddPair(name);
      lines.push_back(BatchLine(static_cast<int>(lines.size()) + 1, Tree.Path("src/" + name), Tree.Path("tgt/" + name),
                                RowOptions(true)));
    }
    WriteBatch("NIGHTLY.SNC", lines);
    EXPECT_EQ(Run({"NIGHTLY.SNC", "AUTORUN"}, Tree.Path("work")), 1) << Stderr();
    EXPECT_EQ(Tree.List("work"), (std::vector<std::string>{"Next", "Next/keep", "Next/keep/kept.txt", "Next/top.txt"}))
        << Stderr();
    for (const std::string& name : c.Rows) {
      if (name != "missing") {
        EXPECT_EQ(Tree.List("tgt/" + name), Synchronised()) << name;
      }
    }
    EXPECT_FALSE(Tree.Exists("tgt/missing"));
    EXPECT_TRUE(HasLineContaining(SplitLines(Stderr()), "Folder Not Accessible:")) << Stderr();
  }
}

// The configuration lists another batch file as its most recent one; the batch file of the
// command line is what is checked and what runs.
TEST_F(BatchAppTest, TheBatchFileOfTheCommandLineRunsWithTheConfigurationOfTheCommandLine) {
  struct Case {
    const char* Label;
    bool CommandLineRowUnsafe;  // the command line's row would delete inside its own source
    int Status;
  };
  const Case cases[] = {
      {"a safe row", false, 0},
      {"a row the check refuses", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    Tree.Remove("src");
    Tree.Remove("tgt");
    AddPair("a");
    AddPair("b");
    const std::string target = c.CommandLineRowUnsafe ? Tree.Path("src/a/sub") : Tree.Path("tgt/a");
    WriteBatch("A.SNC", {BatchLine(1, Tree.Path("src/a"), target, RowOptions(c.CommandLineRowUnsafe))});
    WriteBatch("B.SNC", {BatchLine(1, Tree.Path("src/b"), Tree.Path("tgt/b"), RowOptions(false))});
    Tree.AddFile("home/night.CFG", "[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\n"
                                   "CreateSubFolderOption=0\n[Batch File List]\n0=" + Tree.Path("home/B.SNC") + "\n");
    EXPECT_EQ(Run({"A.SNC", "AUTORUN", "-C:night.CFG"}, Tree.Root()), c.Status) << Stderr();
    EXPECT_EQ(Tree.List("tgt/b"), (std::vector<std::string>{"extra.txt", "old", "old/x.txt"})) << Stderr();
    if (c.CommandLineRowUnsafe) {
      EXPECT_TRUE(HasLineContaining(SplitLines(Stderr()), "batch row 1")) << Stderr();
      EXPECT_EQ(Tree.List("src/a"), (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"}));
    } else {
      EXPECT_EQ(Tree.List("tgt/a"), SynchronisedAndKept()) << Stderr();
    }
  }
}

// A row without option cells runs with the options every row starts from; the check before
// the start must judge it by those too, not take the empty cells for "no deletion".
TEST_F(BatchAppTest, ARowWithoutOptionCellsIsCheckedWithTheOptionsItRunsWith) {
  AddPair("a");
  Tree.AddFile("home/RU35Dav.CFG",
               "[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\nCreateSubFolderOption=0\n"
               "DeleteUnmatched=1\nDeleteUnmatchedWarningDelay=0\n");
  WriteBatch("A.SNC", {BatchLine(1, Tree.Path("src/a"), Tree.Path("src/a/sub"), {})});
  EXPECT_EQ(Run({"A.SNC", "AUTORUN"}, Tree.Root()), 3) << Stderr();
  EXPECT_TRUE(HasLineContaining(SplitLines(Stderr()), "could not start: batch row 1")) << Stderr();
  EXPECT_EQ(Tree.List("src/a"), (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"}));
}

}  // namespace
}  // namespace halvoren
