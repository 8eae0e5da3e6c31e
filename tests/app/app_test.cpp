// End-to-end runs of the built Halvoren32 without a display: the target tree, the sync log, the
// summary on standard error and the exit status.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/context.h"
#include "engine/option_entries.h"
#include "support/scripted_host.h"
#include "platform/posix_file_system.h"
#include "settings/batch_file.h"
#include "settings/batch_grid.h"
#include "settings/settings_state.h"
#include "program.h"
#include "support/temp_tree.h"

// Runs the built program as a separate process against a throwaway folder tree and judges it by
// what it leaves behind: target files, logs, standard error and exit status. Tests build a source
// and a target in the shared Tree, put configuration and batch files below home/, then either Run
// to the end or Start, watch, Signal and Wait. The statuses checked are 0 for a clean run, 1 for a
// run with messages, 2 for one stopped by an interrupt or termination signal and 3 for one that
// could not start. Two tables of cases drive the messages and the refused starts, and the last
// fixture stops or kills a run in the middle of a large copy.
extern char** environ;

namespace halvoren {
namespace {

using testing::AsciiUpper;
using testing::HasLineContaining;
using testing::HasLineStartingWith;
using testing::LabelOf;
using testing::HandToUnprivileged;
using testing::LocalTime;
using testing::Program;
using testing::ReadWhole;
using testing::SplitLines;
using testing::TempTree;
using namespace std::chrono_literals;

// 209,715,200 bytes. The interruption tests act once a quarter of this, 52,428,800 bytes, has been
// written, which leaves three quarters of the work in which the signal can land. A much smaller
// file could be finished before the signal is sent.
constexpr std::int64_t kBigFileSize = 200LL * 1024 * 1024;

// GoogleTest builds a new fixture object for each test, so no test sees the folders, logs or
// settings of another. Runs within one test do share them, which the second-run tests depend on.
class AppTest : public ::testing::Test {
 protected:
  // The program is given the path of home before the folder exists; the body creates it, so it is
  // there before any test can start a run.
  AppTest() : program_(Tree.Path("home")) { Tree.AddFolder("home"); }

  // Runs in the tree's root: arguments name folders relative to it, because the random part of
  // a temporary folder's name could hold a switch text such as "-O", which counts as that switch.
  int Run(const std::vector<std::string>& arguments) { return program_.Run(arguments, Tree.Root()); }
  // Returns while the program is still running, so a test can watch or signal it. The exit status
  // then comes from Prog().Wait(), not from this call.
  void Start(const std::vector<std::string>& arguments) { program_.Start(arguments, Tree.Root()); }
  Program& Prog() { return program_; }
  // The last run's log, for failure messages.
  std::string LogText() {
    std::string text;
    for (const std::string& line : program_.LastRunLog()) text += line + "\n";
    return text;
  }

  // The source Proj and the target folder Backup (which receives the sub-folder Proj).
  std::vector<std::string> SyncArguments() { return {"./Proj", "./Backup", "AUTORUN"}; }

  // Every file below the source is in the target with the same bytes and nothing else is there.
  void ExpectTargetEqualsSource(const std::string& sourceRelative, const std::string& targetRelative) {
    // Folders are left out of the comparison because a source folder without files has no
    // counterpart in the target; only the relative file names have to agree.
    std::vector<std::string> sourceFiles, targetFiles;
    for (const std::string& name : Tree.List(sourceRelative)) {
      if (!Tree.IsFolder(sourceRelative + "/" + name)) sourceFiles.push_back(name);
    }
    for (const std::string& name : Tree.List(targetRelative)) {
      if (!Tree.IsFolder(targetRelative + "/" + name)) targetFiles.push_back(name);
    }
    // A non-fatal check, so the contents below are still compared when the name lists differ and
    // one failure shows both kinds of difference.
    EXPECT_EQ(targetFiles, sourceFiles);
    for (const std::string& name : sourceFiles) {
      // Compared inside EXPECT_TRUE on purpose: EXPECT_EQ would print both contents on a mismatch,
      // and one of the files compared this way is 200 MB. The file's name is enough to find the
      // difference.
      EXPECT_TRUE(Tree.Read(targetRelative + "/" + name) == Tree.Read(sourceRelative + "/" + name))
          << name << " differs";
    }
  }

  // Must stay declared before program_. Members are built in declaration order and the constructor
  // passes Tree.Path("home") to program_; in the other order it would use a tree not yet built.
  TempTree Tree;

 private:
  Program program_;
};

// The broad first-run check: names, contents, times, the read-only state, the log and the summary
// all come from one run into an empty target.
TEST_F(AppTest, CopiesTreeIntoSubFolderWithTimesAndReadOnly) {
  // Second 13 is odd, so a copy that kept times in two-second steps would end at 12 or 14 and fail
  // the time comparison below.
  const std::int64_t oddSecond = LocalTime(2021, 3, 4, 10, 11, 13);
  Tree.AddFile("Proj/a.txt", "alpha\n", oddSecond);
  Tree.AddFile("Proj/with space.txt", "blank in the name\n", LocalTime(2022, 1, 2));
  Tree.AddFile("Proj/docs/b.txt", "beta\n", LocalTime(2020, 6, 7, 8, 9, 10));
  // 102,407 bytes: seven more than a whole number of 1024-byte blocks, so the copy has to handle
  // an uneven end two folders down.
  Tree.AddSizedFile("Proj/docs/deeper/c.bin", 100 * 1024 + 7, LocalTime(2019, 5, 5), 3);
  Tree.AddFile("Proj/ro.txt", "read only\n", LocalTime(2023, 8, 9));
  (void)Tree.SetAttributes("Proj/ro.txt", 1);
  Tree.AddFolder("Proj/empty");
  Tree.AddFolder("Backup");

  ASSERT_EQ(Run(SyncArguments()), 0) << Prog().Stderr();

  // Five files and the two folders that hold them. Proj/empty is missing from the list, and the
  // five files are the same five that the log and the summary must count.
  const std::vector<std::string> expected = {"a.txt", "docs", "docs/b.txt", "docs/deeper", "docs/deeper/c.bin",
                                             "ro.txt", "with space.txt"};
  EXPECT_EQ(Tree.List("Backup/Proj"), expected) << "a created folder that stayed empty is removed again";
  ExpectTargetEqualsSource("Proj", "Backup/Proj");
  for (const char* name : {"a.txt", "with space.txt", "docs/b.txt", "docs/deeper/c.bin", "ro.txt"}) {
    const std::int64_t source = Tree.MTime(std::string("Proj/") + name);
    EXPECT_EQ(Tree.MTime(std::string("Backup/Proj/") + name), source) << name << ": the source's own second, odd or even";
  }
  // The mode is read straight from the system, as the check is about the permission bits
  // themselves.
  struct stat st {};
  ASSERT_EQ(stat(Tree.Path("Backup/Proj/ro.txt").c_str(), &st), 0);
  // 0222 covers the write bits of owner, group and others, so all three must be off: 0444 & 0222
  // is 0, while 0644 & 0222 would be 0200.
  EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only is carried";
  ASSERT_EQ(stat(Tree.Path("Backup/Proj/a.txt").c_str(), &st), 0);
  // The counter-check: an ordinary file stays writable, so the result above cannot come from
  // making every copy read-only.
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);

  const std::vector<std::string> log = Prog().LastRunLog();
  EXPECT_TRUE(HasLineStartingWith(log, "Synchronization Started: "));
  EXPECT_TRUE(HasLineStartingWith(log, "Creating Folder: " + Tree.Path("Backup/Proj")));
  // The From and To lines show the folders in capitals, unlike the Creating Folder line above,
  // which keeps the case of the path.
  EXPECT_TRUE(HasLineStartingWith(log, "From: " + AsciiUpper(Tree.Path("Proj"))));
  EXPECT_TRUE(HasLineStartingWith(log, "  To: " + AsciiUpper(Tree.Path("Backup/Proj"))));
  EXPECT_TRUE(HasLineStartingWith(log, "  Added: a.txt"));
  EXPECT_TRUE(HasLineStartingWith(log, "  Added: with space.txt"));
  EXPECT_TRUE(HasLineStartingWith(log, "  Added: c.bin"));
  // The blanks are part of the expected text: five of them and one digit, so the width of the
  // count column is checked along with the number.
  EXPECT_TRUE(HasLineStartingWith(log, "     5 Files added."));
  EXPECT_TRUE(HasLineStartingWith(log, "     0 Files updated."));
  EXPECT_TRUE(HasLineStartingWith(log, "Synchronization Completed: "));

  const std::vector<std::string> err = SplitLines(Prog().Stderr());
  ASSERT_FALSE(err.empty());
  // rfind with start position 0 can match only at index 0, which makes it a test for a prefix. The
  // summary has to be the very first line of standard error.
  EXPECT_EQ(err.front().rfind("Done! 5 added, 0 updated, ", 0), 0u) << err.front();
  EXPECT_FALSE(HasLineContaining(err, "Counting source folders")) << "status texts only go to a terminal";
}

// The window's status line reaches a file only in the test build of the program: the shipped
// program carries no test aid and follows no variable of one.
TEST_F(AppTest, OnlyTheTestBuildWritesTheStatusLineToAFile) {
  Tree.AddFile("Proj/a.txt", "alpha\n", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  // Both programs get the same variables and differ only in the build, so the status file's
  // content can be put down to the build alone. Separate file names keep one round's text from
  // being taken for the other's.
  const struct {
    const char* Executable;
    const char* StatusFile;
    bool Written;
  } cases[] = {{HALVOREN32_PATH, "status-shipped.txt", false}, {HALVOREN32_TEST_BUILD_PATH, "status-test.txt", true}};
  for (const auto& c : cases) {
    const std::string status = Tree.Path(c.StatusFile);
    Prog().Executable = c.Executable;
    // A window drawn off screen: the unattended run goes through the window, as with a display.
    Prog().Env = {"DISPLAY=:0", "QT_QPA_PLATFORM=offscreen", "HALVOREN_STATUS_FILE=" + status};
    // The second round finds the target already up to date; that does not matter here, since a run
    // with nothing to copy also ends in a "Done!" line.
    ASSERT_EQ(Run(SyncArguments()), 0) << c.Executable << "\n" << Prog().Stderr();
    EXPECT_EQ(HasLineContaining(SplitLines(ReadWhole(status)), "Done!"), c.Written) << c.Executable;
  }
}

// The window is a module the start loads only where a display answers: a run from cron or a
// terminal never maps the toolkit, and a program whose module is missing still runs its
// unattended job, saying why it has no window.
TEST_F(AppTest, TheWindowIsLoadedOnlyWithADisplayAndItsAbsenceIsSaid) {
  Tree.AddFile("Proj/a.txt", "alpha\n", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  // The program alone, without the module folder beside its bin/ folder.
  Tree.AddFolder("alone/bin");
  const std::string alone = Tree.Path("alone/bin/Halvoren32");
  {
    // The inner block closes both streams before the copy is used. That flushes the last bytes,
    // and Linux refuses to execute a file that is still open for writing.
    std::ifstream in(HALVOREN32_PATH, std::ios::binary);
    std::ofstream out(alone, std::ios::binary);
    out << in.rdbuf();
  }
  // A file made by a stream has no execute bits, so without this the copy could not be started.
  ASSERT_EQ(chmod(alone.c_str(), 0755), 0);

  // An empty Says means that no complaint about the window may appear. The third case has a
  // display but still expects no toolkit, because the lone copy has no module to load it through.
  const struct {
    const char* Label;
    std::string Executable;
    bool Display;
    bool ToolkitMapped;
    const char* Says;
  } cases[] = {
      {"NoDisplay", HALVOREN32_PATH, false, false, ""},
      {"Display", HALVOREN32_PATH, true, true, ""},
      {"DisplayButNoModule", alone, true, false, "Halvoren32: the window cannot be loaded: "},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // A new name per round, loads-1 to loads-3, so that the search below picks up only the loader
    // output of the current round.
    const std::string debug = Tree.Path("loads-" + std::to_string(++round));
    Prog().Executable = c.Executable;
    // Assigning replaces the variables of the round before, so a DISPLAY set there does not carry
    // over. The LD_DEBUG pair makes the dynamic loader report its library searches to a file.
    Prog().Env = {"LD_DEBUG=libs", "LD_DEBUG_OUTPUT=" + debug};
    if (c.Display) Prog().Env.insert(Prog().Env.end(), {"DISPLAY=:0", "QT_QPA_PLATFORM=offscreen"});
    // Removes the copy of the round before; otherwise the check of a.txt would pass even if this
    // round copied nothing.
    if (Tree.Exists("Backup/Proj")) Tree.Remove("Backup/Proj");
    ASSERT_EQ(Run(SyncArguments()), 0) << Prog().Stderr();
    EXPECT_EQ(Tree.Read("Backup/Proj/a.txt"), "alpha\n");
    // The dynamic loader writes what it loads to the file named, with the process number added.
    std::string loads;
    for (const std::string& name : Tree.List(".")) {
      // The loader adds a dot and the process number, and more than one process may write such a
      // file, so all matches are joined. The dot in the prefix also keeps loads-1 from matching a
      // name like loads-10.
      if (name.rfind("loads-" + std::to_string(round) + ".", 0) == 0) loads += ReadWhole(Tree.Path(name));
    }
    // Guards the checks that follow: with no loader output at all, each test for a library that
    // must be absent would pass without proving anything.
    ASSERT_NE(loads.find("libc.so"), std::string::npos) << "the loader said nothing";
    // Works in both directions: the toolkit must be found in the round with a usable window and
    // must be absent in the other two.
    EXPECT_EQ(loads.find("libQt6Widgets") != std::string::npos, c.ToolkitMapped);
    // Nor are the connection services mapped by a run that neither dials nor mounts a share.
    EXPECT_EQ(loads.find("libnm.so"), std::string::npos);
    // Nor the zip library (and the crypto library it brings) by a run without archives.
    EXPECT_EQ(loads.find("libzip.so"), std::string::npos);
    // Nor ICU by a windowless run over plain ASCII names (the toolkit brings it along).
    if (!c.ToolkitMapped) EXPECT_EQ(loads.find("libicuuc"), std::string::npos);
    const std::string err = Prog().Stderr();
    // Both sides are truth values: the complaint has to appear exactly when the case names one.
    // The next check then compares its wording.
    EXPECT_EQ(err.find("cannot be loaded") != std::string::npos, *c.Says != '\0') << err;
    if (*c.Says != '\0') EXPECT_NE(err.find(c.Says), std::string::npos) << err;
  }

  // Without its module, an interactive start says why it cannot show the window.
  Prog().Executable = alone;
  Prog().Env = {"DISPLAY=:0", "QT_QPA_PLATFORM=offscreen"};
  // With no folders given there is no unattended job to fall back on, so the missing window ends
  // the start with 3, where the same program finished its job with 0 above.
  EXPECT_EQ(Run({}), 3);
  EXPECT_NE(Prog().Stderr().find("the window cannot be loaded; give SOURCE TARGET AUTORUN to run unattended"),
            std::string::npos)
      << Prog().Stderr();
}

// Three runs over one tree: the first copies, the second must find nothing to do, and the third
// must pick up a single changed file.
TEST_F(AppTest, SecondRunChangesNothingAndAChangedSourceIsUpdated) {
  Tree.AddFile("Proj/a.txt", "alpha\n", LocalTime(2021, 3, 4));
  Tree.AddFile("Proj/sub/b.txt", "beta\n", LocalTime(2021, 3, 5));
  Tree.AddFolder("Backup");
  ASSERT_EQ(Run(SyncArguments()), 0) << Prog().Stderr();
  const std::int64_t copiedAt = Tree.MTime("Backup/Proj/sub/b.txt");

  ASSERT_EQ(Run(SyncArguments()), 0) << Prog().Stderr();
  std::vector<std::string> log = Prog().LastRunLog();
  EXPECT_TRUE(HasLineStartingWith(log, "     0 Files added.")) << LogText();
  EXPECT_TRUE(HasLineStartingWith(log, "     0 Files updated.")) << LogText();
  // Backup/Proj is there from the first run, so the second has no folder to create.
  EXPECT_FALSE(HasLineStartingWith(log, "Creating Folder: "));
  EXPECT_EQ(Tree.MTime("Backup/Proj/sub/b.txt"), copiedAt);

  // The new text differs in length and its date, 1 April, is later than the 5 March of the copy.
  // Only this file changes, hence one update and no addition below.
  Tree.AddFile("Proj/sub/b.txt", "beta, second edition\n", LocalTime(2021, 4, 1));
  ASSERT_EQ(Run(SyncArguments()), 0) << Prog().Stderr();
  log = Prog().LastRunLog();
  EXPECT_TRUE(HasLineStartingWith(log, "Updated: b.txt"));
  EXPECT_TRUE(HasLineStartingWith(log, "     1 Files updated."));
  EXPECT_TRUE(HasLineStartingWith(log, "     0 Files added."));
  ExpectTargetEqualsSource("Proj", "Backup/Proj");
}

TEST_F(AppTest, TargetNamedLikeSourceIsUsedAsItIs) {
  Tree.AddFile("Proj/a.txt", "alpha\n", LocalTime(2021, 3, 4));
  // The target's last folder differs from the source's name only in case. It is taken as the
  // sub-folder itself, so no second Proj is made inside it, even though the argument ends in a
  // slash.
  Tree.AddFolder("Backup/proj");
  // Here -X stands where the other tests give AUTORUN, and the run goes ahead unattended in the
  // same way.
  ASSERT_EQ(Run({"./Proj", "./Backup/proj/", "-X"}), 0) << Prog().Stderr();
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"proj", "proj/a.txt"}));
  EXPECT_FALSE(HasLineStartingWith(Prog().LastRunLog(), "Creating Folder: "));
}

TEST_F(AppTest, RelativeFoldersAreTakenFromTheWorkingFolder) {
  Tree.AddFile("Proj/a.txt", "alpha\n", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  // "./Proj/." must still name the sub-folder "Proj", not ".".
  ASSERT_EQ(Run({"./Proj/.", "Backup/", "AUTORUN"}), 0) << Prog().Stderr();
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"Proj", "Proj/a.txt"}));
  // The log shows the full path although both arguments were relative, which proves which folder
  // they were resolved against.
  EXPECT_TRUE(HasLineStartingWith(Prog().LastRunLog(), "Creating Folder: " + Tree.Path("Backup/Proj")));
}

TEST_F(AppTest, OverwriteSwitchReplacesNewerTarget) {
  Tree.AddFile("Proj/a.txt", "source\n", LocalTime(2021, 3, 4));
  // One year newer than the source. The two runs differ in their switches, so the first must leave
  // this text alone and the second must replace it.
  Tree.AddFile("Backup/Proj/a.txt", "newer target\n", LocalTime(2022, 3, 4));

  ASSERT_EQ(Run(SyncArguments()), 0) << Prog().Stderr();
  EXPECT_EQ(Tree.Read("Backup/Proj/a.txt"), "newer target\n") << "without -O a newer target stays\n" << LogText();

  ASSERT_EQ(Run({"./Proj", "./Backup", "AUTORUN", "-O", "-I"}), 0) << Prog().Stderr();
  // The older source text has won, and it counts as an update, not as an addition, because the
  // target file already existed.
  EXPECT_EQ(Tree.Read("Backup/Proj/a.txt"), "source\n");
  EXPECT_TRUE(HasLineStartingWith(Prog().LastRunLog(), "     1 Files updated."));
}

TEST_F(AppTest, CountdownCountsOnStandardErrorAndGoesOn) {
  Tree.AddFile("Proj/a.txt", "alpha\n", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Run({"./Proj", "./Backup", "AUTORUN", "-D2"}), 0) << Prog().Stderr();
  // Only a lower limit is checked. Half a second below the two seconds asked for allows for timing
  // differences, and a slow machine can only make the wait longer.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1500ms) << "the countdown waits";
  EXPECT_TRUE(HasLineContaining(SplitLines(Prog().Stderr()), "begin in 2 seconds")) << Prog().Stderr();
  EXPECT_EQ(Tree.Read("Backup/Proj/a.txt"), "alpha\n");
}

TEST_F(AppTest, CountdownWithoutDigitsStopsTheStart) {
  Tree.AddFile("Proj/a.txt", "alpha\n", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  EXPECT_EQ(Run({"./Proj", "./Backup", "AUTORUN", "-Dabc"}), 3) << Prog().Stderr();
  EXPECT_TRUE(HasLineContaining(SplitLines(Prog().Stderr()), "is not a valid integer value")) << Prog().Stderr();
  // The bad switch is found before any work begins, so not even the sub-folder may have been made.
  EXPECT_FALSE(Tree.Exists("Backup/Proj"));
}

// A batch file of three rows, each with its own include text, made by the batch grid's own
// "&Add" and "&Save" as a user would.
void WriteBatchFile(TempTree& tree, const std::string& path,
                    const std::vector<std::array<std::string, 3>>& rows) {
  // The file is made by the program's own settings code inside the test process; the program under
  // test then reads it in a process of its own.
  engine::ScriptedHost host;
  platform::PosixFileSystem disk;
  engine::SyncContext context(disk, host, tree.Path("home/"));
  settings::SettingsState state;
  context.QuietLevel = 1;
  // Without this, each row would copy into a sub-folder named after its source, and the tests
  // would find out1/one/a.txt instead of out1/a.txt.
  engine::SetOption(context, engine::Option::CreateSubFolder, false);
  // AddBatchRow takes no folders as arguments, so the panels have to be filled before each call.
  for (const auto& row : rows) {
    context.SourcePanel.Folder = row[0];
    context.TargetPanel.Folder = row[1];
    settings::AddBatchRow(context, state);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Grid rows count from 1 while the vector counts from 0: rows[0] belongs in grid row 1.
    const int row = static_cast<int>(i) + 1;
    // Confirms that the row was added where expected before its include text is set. A fatal check
    // needs a void function and leaves only this function; the calling test goes on.
    ASSERT_EQ(state.Batch.Build.Cell(row, settings::kColSource), rows[i][0]);
    state.Batch.Build.SetCell(row, settings::kColInclude, rows[i][2]);
  }
  ASSERT_TRUE(settings::SaveBatchFile(context, state, path));
}

TEST_F(AppTest, BatchFileRunsEveryRowWithItsOwnOptionsAndReportsTheMissingOne) {
  const std::int64_t t = LocalTime(2021, 3, 4);
  Tree.AddFile("one/a.txt", "1", t);
  Tree.AddFile("one/a.doc", "1", t);
  Tree.AddFile("three/c.txt", "3", t);
  Tree.AddFile("three/c.doc", "3", t);
  Tree.AddFolder("out1");
  Tree.AddFolder("out3");
  // The second row has neither a source nor a target folder. It stands in the middle so that the
  // third row shows whether the batch goes on after a failure.
  WriteBatchFile(Tree, Tree.Path("home/NIGHTLY.SNC"),
                 {{Tree.Path("one"), Tree.Path("out1"), "*.txt"},
                  {Tree.Path("missing"), Tree.Path("out2"), "*.*"},
                  {Tree.Path("three"), Tree.Path("out3"), "*.doc"}});
  // The batch file is given by its bare name and found in home, although the run's working folder
  // is the root of the tree. One failed row is enough for status 1.
  EXPECT_EQ(Run({"NIGHTLY.SNC", "AUTORUN"}), 1) << Prog().Stderr();
  // The first row admits only *.txt and the third only *.doc, while both sources hold one of each.
  // A filter carried from one row to the next would put the wrong file into out3.
  EXPECT_EQ(Tree.List("out1"), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(Tree.List("out3"), (std::vector<std::string>{"c.doc"}))
      << ReadWhole(Tree.Path("home/NIGHTLY.SNC")) << LogText();
  // A row whose source is missing must not create its target either.
  EXPECT_FALSE(Tree.Exists("out2"));
  EXPECT_TRUE(HasLineContaining(SplitLines(Prog().Stderr()), "Folder Not Accessible:")) << Prog().Stderr();
  EXPECT_FALSE(Tree.Exists("home/RU35Dav.CFG")) << "an unattended run never saves the settings";
}

TEST_F(AppTest, ConfigurationSwitchLoadsItsSettings) {
  const std::int64_t t = LocalTime(2021, 3, 4);
  Tree.AddFile("Proj/a.txt", "1", t);
  Tree.AddFile("Proj/b.doc", "2", t);
  Tree.AddFolder("Backup");
  // The Compile Date entry is needed: a configuration without one is refused at the start, as a
  // case further down shows. The filter keeps a.txt out, and the sub-folder option puts b.doc
  // directly into Backup.
  Tree.AddFile("home/NIGHT.CFG",
               "[Misc Options]\nCompile Date=April 14, 1997\n[Include Filter List]\n1=*.doc\n"
               "[File Options]\nCreateSubFolderOption=0\n");
  ASSERT_EQ(Run({"./Proj", "./Backup", "AUTORUN", "-C:NIGHT.CFG"}), 0) << Prog().Stderr();
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"b.doc"}));
}

TEST_F(AppTest, CompressionConfigurationSynchronisesIntoTheTargetArchive) {
  const std::int64_t t = LocalTime(2021, 3, 4);
  Tree.AddFile("Proj/a.txt", "alpha", t);
  Tree.AddFile("Proj/sub/b.txt", "beta", t);
  Tree.AddFolder("Backup");
  Tree.AddFile("home/ZIP.CFG",
               "[Misc Options]\nCompile Date=April 14, 1997\n[Compression Options]\nUse Compression=1\n"
               "[File Options]\nCreateSubFolderOption=0\n");
  ASSERT_EQ(Run({"./Proj", "./Backup", "AUTORUN", "-C:ZIP.CFG"}), 0) << Prog().Stderr();
  // Each target folder gets its own archive, named after that folder: Backup.ZIP in Backup and
  // sub.ZIP in sub. No loose copy of a source file may lie beside them.
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"Backup.ZIP", "sub", "sub/sub.ZIP"}));
  auto members = [&](const std::string& archive) {
    // Python's zipfile module reads the archive, so the check does not depend on the program's own
    // zip code. The output is name=content for each member, joined by commas.
    const std::string command = "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                "print(\",\".join(n + \"=\" + z.read(n).decode() for n in z.namelist()))' '" +
                                Tree.Path(archive) + "'";
    std::string output;
    // If the command cannot be started, the output stays empty and the comparison with the
    // expected members fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
      // A line longer than 255 characters arrives in several pieces, which the loop joins again.
      char buffer[256];
      while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
      pclose(pipe);
    }
    return output;
  };
  // The whole output is compared, so a second member would show up after a comma. The line end
  // comes from Python's print.
  EXPECT_EQ(members("Backup/Backup.ZIP"), "a.txt=alpha\n");
  EXPECT_EQ(members("Backup/sub/sub.ZIP"), "b.txt=beta\n");
}

// A source archive the user cannot read is no empty folder: what it once expanded stays.
TEST_F(AppTest, ExpandingASourceArchiveTheUserCannotReadDeletesNothing) {
  const std::int64_t t = LocalTime(2021, 3, 4);
  Tree.AddFile("Plain/a.txt", "alpha", t);
  Tree.AddFile("Plain/b.txt", "beta", t);
  Tree.AddFolder("Proj");
  Tree.AddFolder("Backup");
  // DeleteUnmatched is what gives this test its meaning: if the unreadable archive were taken for
  // an empty folder, a.txt and b.txt would count as unmatched and be deleted.
  const std::string options = "[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\nCreateSubFolderOption=0\n"
                              "DeleteUnmatched=1\nDeleteUnmatchedWarningDelay=0\n[Compression Options]\n"
                              "Use Compression=1\n";
  // The two configurations differ in CompressExpand alone: with 0 the run packs Plain into
  // Proj/Proj.ZIP, with 1 it unpacks that archive into Backup.
  Tree.AddFile("home/PACK.CFG", options + "CompressExpand=0\n");
  Tree.AddFile("home/UNPACK.CFG", options + "CompressExpand=1\n");
  ASSERT_EQ(Run({"./Plain", "./Proj", "AUTORUN", "-C:PACK.CFG"}), 0) << Prog().Stderr();
  ASSERT_EQ(Run({"./Proj", "./Backup", "AUTORUN", "-C:UNPACK.CFG"}), 0) << Prog().Stderr();
  // Fixes the starting point: both files have been expanded, so there is something to lose when
  // the next run cannot read the archive.
  ASSERT_EQ(Tree.List("Backup"), (std::vector<std::string>{"a.txt", "b.txt"}));

  // An empty result means the tree was handed over; any other text is the reason for skipping. The
  // step is needed because permission bits do not keep root from reading a file.
  const std::string handOver = HandToUnprivileged(Tree.Root());
  if (!handOver.empty()) GTEST_SKIP() << handOver;
  Prog().Unprivileged = true;
  ASSERT_EQ(chmod(Tree.Path("Proj/Proj.ZIP").c_str(), 0), 0);
  const int status = Run({"./Proj", "./Backup", "AUTORUN", "-C:UNPACK.CFG"});
  // The permissions are put back before any check, so they are restored whether or not the checks
  // pass.
  chmod(Tree.Path("Proj/Proj.ZIP").c_str(), 0644);
  EXPECT_EQ(status, 1) << Prog().Stderr();
  EXPECT_TRUE(HasLineContaining(SplitLines(Prog().Stderr()), "Zip Error:")) << Prog().Stderr();
  EXPECT_EQ(Tree.List("Backup"), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(Tree.Read("Backup/a.txt"), "alpha");
}

TEST_F(AppTest, MonitorSynchronisesAFileDroppedIntoTheSource) {
  Tree.AddFile("Proj/a.txt", "1", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  Start({"./Proj", "./Backup", "AUTORUN", "-R"});
  // This one limit covers both waits that follow, for the first copy and for the monitor's
  // announcement.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!Tree.Exists("Backup/Proj/a.txt") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(Tree.Exists("Backup/Proj/a.txt")) << Prog().Stderr();
  // The monitor watches from the end of the first run on (after its flush to disk), which it
  // announces; a file dropped before that is the first run's business.
  while (Prog().Stderr().find("staying on") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  // A short margin after the announcement, so that the new file clearly falls in the monitor's
  // time and not in the first run's.
  std::this_thread::sleep_for(200ms);
  Tree.AddFile("Proj/dropped.txt", "new file");
  const auto dropped = std::chrono::steady_clock::now();
  // Waiting up to 30 seconds but accepting only 15 tells two failures apart: a file that never
  // arrives and one that arrives late.
  while (!Tree.Exists("Backup/Proj/dropped.txt") && std::chrono::steady_clock::now() < dropped + 30s) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(Tree.Exists("Backup/Proj/dropped.txt")) << Prog().Stderr();
  EXPECT_LT(std::chrono::steady_clock::now() - dropped, 15s) << "within a few seconds";
  Prog().Signal(SIGTERM);
  // A monitor does not end by itself; the termination signal ends it, and that counts as stopped,
  // not as completed.
  EXPECT_EQ(Prog().Wait(), 2) << Prog().Stderr();
}

TEST_F(AppTest, ScheduleRunsAgainAfterAMinute) {
  Tree.AddFile("Proj/a.txt", "1", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  // A minute of two seconds: the schedule's own timing, shortened by the test build.
  Prog().Executable = HALVOREN32_TEST_BUILD_PATH;
  // With a minute set to two seconds, -S1 asks for a run every two seconds, which keeps the test
  // short.
  Prog().Env.push_back("HALVOREN_MINUTE_SECONDS=2");
  const auto started = std::chrono::steady_clock::now();
  Start({"./Proj", "./Backup", "AUTORUN", "-S1"});
  // Reads the log afresh on each call and counts the finished runs. It uses Log() and not
  // LastRunLog(), because the count has to cover more than the latest run.
  auto runs = [&] {
    std::vector<std::string> lines = Prog().Log();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("Synchronization Completed: ", 0) == 0;
    });
  };
  while (runs() < 2 && std::chrono::steady_clock::now() < started + 60s) std::this_thread::sleep_for(50ms);
  const auto second = std::chrono::steady_clock::now() - started;
  // An exact count is possible because the loop looks every 50 ms, far more often than the two
  // seconds between runs, and so stops well before a third one.
  ASSERT_EQ(runs(), 2) << Prog().Stderr();
  // The second run must not follow at once: one shortened minute of 2000 ms lies between the two,
  // and the limit leaves 200 ms for differences in timing.
  EXPECT_GE(second, 1800ms);
  EXPECT_TRUE(HasLineContaining(SplitLines(Prog().Stderr()), "every 1 minute(s)")) << Prog().Stderr();
  // Each scheduled run says how it went.
  const std::vector<std::string> err = SplitLines(Prog().Stderr());
  EXPECT_GE(std::count_if(err.begin(), err.end(), [](const std::string& l) { return l.rfind("Done! ", 0) == 0; }), 2)
      << Prog().Stderr();
  Prog().Signal(SIGTERM);
  EXPECT_EQ(Prog().Wait(), 2) << Prog().Stderr();
  EXPECT_FALSE(HasLineContaining(SplitLines(Prog().Stderr()), "Are you sure")) << "nobody is asked";
}

TEST_F(AppTest, SwitchTextsInsideFolderNamesCountForNothing) {
  // "my-old-s" holds "-O" and "-S", "sync-x-r" holds "-X" and "-R": names, not switches.
  Tree.AddFile("my-old-s/a.txt", "source\n", LocalTime(2021, 3, 4));
  // The target is the sub-folder named after the source, and its file is a year newer, so a -O
  // read out of "my-old-s" would show as a replaced text.
  Tree.AddFile("sync-x-r/my-old-s/a.txt", "newer target\n", LocalTime(2022, 3, 4));
  // If the -X inside "sync-x-r" counted as a switch, this pair would start unattended and not end
  // with 3.
  EXPECT_EQ(Run({"./my-old-s", "./sync-x-r"}), 3) << "no unattended start without AUTORUN";
  ASSERT_EQ(Run({"./my-old-s", "./sync-x-r", "AUTORUN"}), 0) << Prog().Stderr();
  EXPECT_EQ(Tree.Read("sync-x-r/my-old-s/a.txt"), "newer target\n") << "a newer target is kept without -O";
  EXPECT_FALSE(HasLineContaining(SplitLines(Prog().Stderr()), "counts as")) << Prog().Stderr();
}

TEST_F(AppTest, MonitorWatchesAFolderAgainAfterItWasRemovedAndPutBack) {
  Tree.AddFile("Proj/a.txt", "1", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  Start({"./Proj", "./Backup", "AUTORUN", "-R"});
  // Looks once more after the loop, so a file that appears just as the time runs out still counts.
  auto waitFor = [&](const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!Tree.Exists(path) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return Tree.Exists(path);
  };
  ASSERT_TRUE(waitFor("Backup/Proj/a.txt")) << Prog().Stderr();
  // Gives the monitor time to begin watching, so that the removal happens under its eyes and not
  // during the first run.
  std::this_thread::sleep_for(1s);
  Tree.Remove("Proj");
  const auto gone = std::chrono::steady_clock::now();
  // The message is awaited before the folder is put back; if it returned too soon, the monitor
  // might never notice that it had been gone.
  while (!HasLineContaining(SplitLines(Prog().Stderr()), "Monitored Folder Not Found:") &&
         std::chrono::steady_clock::now() < gone + 10s) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(HasLineContaining(SplitLines(Prog().Stderr()), "Monitored Folder Not Found:")) << Prog().Stderr();
  Tree.AddFolder("Proj");
  std::this_thread::sleep_for(3s);  // the folder is looked for every two seconds
  // Dropped only after the folder has been found again, so the copy depends on the renewed watch.
  Tree.AddFile("Proj/dropped.txt", "after the return");
  EXPECT_TRUE(waitFor("Backup/Proj/dropped.txt")) << Prog().Stderr();
  EXPECT_TRUE(HasLineContaining(SplitLines(Prog().Stderr()), "Monitoring Source Folder Again:")) << Prog().Stderr();
  Prog().Signal(SIGTERM);
  EXPECT_EQ(Prog().Wait(), 2) << Prog().Stderr();
}

TEST_F(AppTest, ReplicationCountsListsAndSavesItsDeletions) {
  const std::int64_t t = LocalTime(2021, 3, 4);
  Tree.AddFile("Proj/keep.txt", "keep", t);
  // 25 files without a source, five more than the summary lists by name, so that the shortened
  // list is reached as well.
  for (int i = 0; i < 25; ++i) Tree.AddFile("Backup/Proj/old" + std::to_string(i) + ".txt", "old", t);
  Tree.AddFile("home/REP.CFG", "[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\nDeleteUnmatched=1\n"
                               "ReplicateFolders=1\nDeleteUnmatchedWarningDelay=0\n");
  ASSERT_EQ(Run({"./Proj", "./Backup", "AUTORUN", "-C:REP.CFG"}), 0) << Prog().Stderr();
  EXPECT_EQ(Tree.List("Backup/Proj"), std::vector<std::string>{"keep.txt"});
  const std::vector<std::string> err = SplitLines(Prog().Stderr());
  EXPECT_TRUE(HasLineStartingWith(err, "Done! 1 added, 0 updated, 25 deleted, ")) << Prog().Stderr();
  // Standard error stops after 20 names: 25 - 20 leaves the 5 announced here. The saved list
  // checked next must hold all 25.
  EXPECT_TRUE(HasLineContaining(err, "... 5 more")) << Prog().Stderr();
  const std::string deletions = ReadWhole(Tree.Path("home/Deletions.HVR"));
  // The ending belongs to the search text: "old1.txt" does not occur in "old11.txt", so each
  // number is really looked for by itself.
  for (int i = 0; i < 25; ++i) EXPECT_NE(deletions.find("old" + std::to_string(i) + ".txt"), std::string::npos) << i;
  EXPECT_TRUE(Tree.Exists("home/Messages.HVR"));
  // The next run replaces them.
  ASSERT_EQ(Run({"./Proj", "./Backup", "AUTORUN", "-C:REP.CFG"}), 0) << Prog().Stderr();
  // The second run has nothing left to delete, so a name from the first run could be here only if
  // the file had been added to instead of replaced.
  EXPECT_EQ(ReadWhole(Tree.Path("home/Deletions.HVR")).find("old0.txt"), std::string::npos);
}

TEST_F(AppTest, PreSyncReportsWhatARunWouldDoAndChangesNothing) {
  const std::int64_t t = LocalTime(2021, 3, 4);
  Tree.AddFile("Proj/new.txt", "new", t);
  Tree.AddFile("Proj/changed.txt", "changed", LocalTime(2022, 3, 4));
  Tree.AddFile("Backup/Proj/changed.txt", "old", t);
  Tree.AddFile("Backup/Proj/unmatched.txt", "x", t);
  // With DeleteUnmatched on, a real run would add new.txt, update changed.txt and delete
  // unmatched.txt, so the report has one case of each kind to leave undone.
  Tree.AddFile("home/REP.CFG", "[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\nDeleteUnmatched=1\n");
  ASSERT_EQ(Run({"./Proj", "./Backup", "PRESYNC", "-C:REP.CFG"}), 0) << Prog().Stderr();
  EXPECT_EQ(Tree.List("Backup/Proj"), (std::vector<std::string>{"changed.txt", "unmatched.txt"}));
  EXPECT_EQ(Tree.Read("Backup/Proj/changed.txt"), "old");
  // The report goes to a log of its own, PreSync.Log, and the log of real runs is not even
  // created.
  EXPECT_FALSE(Tree.Exists("home/Halvoren.Log"));
  const std::vector<std::string> log = SplitLines(ReadWhole(Tree.Path("home/PreSync.Log")));
  EXPECT_TRUE(HasLineStartingWith(log, "Pre-Synchronization Report Completed: ")) << ReadWhole(Tree.Path("home/PreSync.Log"));
  EXPECT_TRUE(HasLineContaining(log, "new.txt"));
  EXPECT_TRUE(HasLineStartingWith(SplitLines(Prog().Stderr()), "Pre-sync report: Done! 1 added, 1 updated")) << Prog().Stderr();
}

TEST_F(AppTest, ALogThatCannotBeWrittenIsSaidAndEndsWithStatusOne) {
  Tree.AddFile("Proj/a.txt", "alpha", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  const std::string handOver = HandToUnprivileged(Tree.Root());
  if (!handOver.empty()) GTEST_SKIP() << handOver;
  Prog().Unprivileged = true;
  // Mode 0555 lets the folder be read and entered but takes away the right to create files in it,
  // which is what stops the log.
  ASSERT_EQ(chmod(Tree.Path("home").c_str(), 0555), 0);
  const int status = Run(SyncArguments());
  chmod(Tree.Path("home").c_str(), 0755);
  EXPECT_EQ(status, 1) << Prog().Stderr();
  EXPECT_TRUE(HasLineContaining(SplitLines(Prog().Stderr()), "the log could not be written: ")) << Prog().Stderr();
  // The missing log changes the exit status but does not hold up the copying.
  EXPECT_EQ(Tree.Read("Backup/Proj/a.txt"), "alpha");
}

// One way to make a run end with messages. Prepare damages the tree in its own manner, and Message
// is the text expected both on standard error and in the log.
struct MessageCase {
  const char* Label;
  // Run as a user whom permission bits stop (the tests may run as root).
  bool Unprivileged;
  void (*Prepare)(TempTree&);
  const char* Message;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failed case;
// without it, it would fall back to a dump of the bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.Label; }

class MessagesTest : public AppTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessagesTest, RunWithMessagesEndsWithStatusOne) {
  const MessageCase& c = GetParam();
  Tree.AddFile("Proj/fine.txt", "fine\n", LocalTime(2021, 3, 4));
  Tree.AddFolder("Backup");
  // Comes before the tree is handed over, so that the files it adds are covered by the handover
  // too.
  c.Prepare(Tree);
  if (c.Unprivileged) {
    const std::string handOver = HandToUnprivileged(Tree.Root());
    if (!handOver.empty()) GTEST_SKIP() << handOver;
    Prog().Unprivileged = true;
  }

  ASSERT_EQ(Run(SyncArguments()), 1) << Prog().Stderr();
  const std::vector<std::string> err = SplitLines(Prog().Stderr());
  ASSERT_FALSE(err.empty());
  // A run with messages opens its summary with "Done: " and not with the "Done! " of a clean run,
  // so the two prefixes cannot be confused.
  EXPECT_EQ(err.front().rfind("Done: There are messages! ", 0), 0u) << err.front();
  EXPECT_TRUE(HasLineContaining(err, c.Message)) << Prog().Stderr();
  EXPECT_TRUE(HasLineContaining(Prog().LastRunLog(), c.Message));
  EXPECT_EQ(Tree.Read("Backup/Proj/fine.txt"), "fine\n") << "the other files are still copied";
}

// The years 1980 and 2107 are the ends of the DOS date format, whose seven-bit year counts from
// 1980: 1980 + 127 = 2107. The two dated cases lie just below and well above that range; the other
// two rest on permissions.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessagesTest,
    ::testing::Values(
        MessageCase{"DatedBefore1980", false,
                    [](TempTree& tree) { tree.AddFile("Proj/old.txt", "old\n", LocalTime(1979, 12, 31)); },
                    "Date stamp is older than 1980!"},
        MessageCase{"DatedAfter2107", false,
                    [](TempTree& tree) { tree.AddFile("Proj/late.txt", "late\n", LocalTime(2200, 1, 1)); },
                    "Date stamp is later than 2107!  Listed as: 2107."},
        MessageCase{"UnreadableSource", true,
                    [](TempTree& tree) {
                      tree.AddFile("Proj/secret.txt", "secret\n", LocalTime(2021, 3, 4));
                      // Mode 0 leaves the file visible in its folder but not open to reading, so
                      // it fails when it is copied, not when it is listed.
                      chmod(tree.Path("Proj/secret.txt").c_str(), 0);
                    },
                    "Could Not Read File:"},
        MessageCase{"FolderWithoutSearchPermission", true,
                    [](TempTree& tree) {
                      tree.AddFile("Proj/locked/inside.txt", "inside\n", LocalTime(2021, 3, 4));
                      // 0644 on a folder keeps the read bit but drops the search bit: the names
                      // inside can be listed, yet the files cannot be reached. The message
                      // therefore names inside.txt and not the folder.
                      chmod(tree.Path("Proj/locked").c_str(), 0644);
                    },
                    "Proj/locked/inside.txt (Permission denied)"}),
    LabelOf<MessageCase>);

TEST_F(AppTest, FileDatedBefore1980GetsFirstDayOf1980) {
  Tree.AddFile("Proj/old.txt", "old\n", LocalTime(1979, 12, 31));
  Tree.AddFolder("Backup");
  ASSERT_EQ(Run(SyncArguments()), 1) << Prog().Stderr();
  // The exception to carrying the source's time: 31 December 1979 is raised to the first moment of
  // 1980, local time, and the run reports it with status 1.
  EXPECT_EQ(Tree.MTime("Backup/Proj/old.txt"), LocalTime(1980, 1, 1, 0, 0, 0));
}

// One start that must be refused. Says is a fragment of the reason expected on standard error.
struct StartFailure {
  const char* Label;
  // "SRC" and "DST" begin paths in the existing source and target folders; "MISSING" names a
  // folder that does not exist.
  std::vector<std::string> Arguments;
  const char* Says;
};

void PrintTo(const StartFailure& c, std::ostream* out) { *out << c.Label; }

class StartFailureTest : public AppTest, public ::testing::WithParamInterface<StartFailure> {};

// All the helper files are made for each case, whichever one it uses, so a case in the table needs
// no preparation of its own.
TEST_P(StartFailureTest, CouldNotStartEndsWithStatusThree) {
  Tree.AddFile("Proj/a.txt", "alpha\n");
  Tree.AddFolder("Backup");
  Tree.AddSymlink("Link", "Proj");
  // The beginning of a batch row with tabs between its cells: number, source and direction sign.
  // The target cell is missing until something is appended.
  const std::string row = std::string("1\t") + Tree.Path("Proj") + "\t>\t";
  Tree.AddFile("home/EMPTY.SNC", "");
  Tree.AddFile("home/DESC.SNC", "Nightly\r\n");
  // A complete row follows the blank line, so the case shows that the program does not search on
  // for a later row once the first is unusable.
  Tree.AddFile("home/BLANK.SNC", "Nightly\r\n\r\n" + row + Tree.Path("Backup") + "\t\r\n");
  Tree.AddFile("home/SHORT.SNC", "Nightly\r\n" + row);
  Tree.AddFile("home/PLAIN.CFG", "[File Options]\nDeleteUnmatched=1\n");
  // Three ways to spoil a size limit: a unit after the number, a negative value, and twenty nines,
  // which exceed the largest signed 64-bit number, 9,223,372,036,854,775,807.
  for (const auto& [name, line] : {std::pair{"MB", "MaxFileSize=10 MB"}, std::pair{"NEG", "MinFileSize=-5"},
                                   std::pair{"HUGE", "MaxFileSize=99999999999999999999"}}) {
    Tree.AddFile(std::string("home/") + name + ".CFG",
                 std::string("[Misc Options]\nCompile Date=April 14, 1997\n[File Options]\n") + line + "\n");
  }
  // A row of 33 cells, most of them empty. Only the number, both folders, the direction sign and
  // the bad limit are filled in, so the limit is the one thing to object to.
  std::vector<std::string> cells(33);
  cells[0] = "1";
  cells[2] = ">";
  cells[1] = Tree.Path("Proj");
  cells[3] = Tree.Path("Backup");
  // Index 15 is the cell the program reads as MaxFileSize; the expected message for this batch
  // file names it so.
  cells[15] = "10 MB";
  std::string sizeRow;
  // The tab is left out only while the row is still empty. This works because the first cell is
  // "1"; from then on an empty cell adds its tab too, giving 32 tabs for 33 cells.
  for (const std::string& cell : cells) sizeRow += (sizeRow.empty() ? "" : "\t") + cell;
  Tree.AddFile("home/SIZE.SNC", "Nightly\r\n" + sizeRow + "\r\n");
  std::vector<std::string> arguments;
  for (const std::string& a : GetParam().Arguments) {
    // Only the placeholder is replaced and the rest is kept: "SRC/a.txt" becomes "./Proj/a.txt". A
    // MISSING word is kept whole below a folder that does not exist, so the message can be
    // searched for it.
    if (a.rfind("SRC", 0) == 0) arguments.push_back("./Proj" + a.substr(3));
    else if (a.rfind("DST", 0) == 0) arguments.push_back("./Backup" + a.substr(3));
    else if (a.rfind("MISSING", 0) == 0) arguments.push_back("./nowhere/" + a);
    else arguments.push_back(a);
  }
  EXPECT_EQ(Run(arguments), 3);
  const std::string err = Prog().Stderr();
  EXPECT_NE(err.find(GetParam().Says), std::string::npos) << err;
  // The reason alone is not enough: a refused start also has to show how the program is called.
  EXPECT_NE(err.find("usage: "), std::string::npos) << err;
  EXPECT_FALSE(Tree.Exists("Backup/Proj"));
  EXPECT_FALSE(Tree.Exists("home/Halvoren.Log")) << "no run was started";
}

// The first two cases ask for a window where none can be shown; the others ask for an unattended
// run with something wrong in its folders, batch file, schedule or configuration. The order of the
// cases has no effect, as each gets a fresh tree.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailureTest,
    ::testing::Values(StartFailure{"NoArguments", {}, "no display"},
                      StartFailure{"InteractiveFolderPair", {"SRC", "DST"}, "no display"},
                      StartFailure{"OnlyAutorun", {"AUTORUN"}, "is not a source folder"},
                      StartFailure{"MissingSource", {"MISSING-src", "DST", "AUTORUN"}, "source folder does not exist"},
                      StartFailure{"MissingTarget", {"SRC", "MISSING-dst", "AUTORUN"}, "MISSING-dst"},
                      StartFailure{"NoTarget", {"SRC", "AUTORUN"}, "is not a target folder"},
                      StartFailure{"TargetIsAFile", {"SRC", "SRC/a.txt", "AUTORUN"}, "target folder is a file"},
                      StartFailure{"SourceIsAFile", {"SRC/a.txt", "DST", "AUTORUN"}, "source folder is a file"},
                      StartFailure{"SourceIsALink", {"./Link", "DST", "AUTORUN"}, "is a symbolic link"},
                      StartFailure{"BatchFile", {"NIGHT.SNC", "AUTORUN"}, "batch file does not exist"},
                      StartFailure{"HiddenAlone", {"-X"}, "argument 1 '-X' is not a source folder"},
                      StartFailure{"HiddenWithoutFolder", {"hello", "-X"}, "argument 1 'hello' is not a source"},
                      StartFailure{"EmptyBatchFile", {"EMPTY.SNC", "AUTORUN"}, "has no usable first row"},
                      StartFailure{"DescriptionOnly", {"DESC.SNC", "AUTORUN"}, "has no usable first row"},
                      StartFailure{"BlankFirstRow", {"BLANK.SNC", "AUTORUN"}, "has no usable first row"},
                      StartFailure{"FewerThanFourCells", {"SHORT.SNC", "-X"}, "has no usable first row"},
                      StartFailure{"ScheduleZero", {"SRC", "DST", "AUTORUN", "-S0"}, "minutes of -S"},
                      StartFailure{"ScheduleNegative", {"SRC", "DST", "AUTORUN", "-S-5"}, "minutes of -S"},
                      StartFailure{"ScheduleFraction", {"SRC", "DST", "AUTORUN", "-S1.5"}, "minutes of -S"},
                      StartFailure{"ScheduleLetters", {"SRC", "DST", "AUTORUN", "-Sabc"}, "minutes of -S"},
                      StartFailure{"ConfigMissing", {"SRC", "DST", "AUTORUN", "-C:NONE.CFG"},
                                   "configuration file does not exist"},
                      StartFailure{"ConfigWithoutCompileDate", {"SRC", "DST", "AUTORUN", "-C:PLAIN.CFG"},
                                   "has no \"Compile Date\""},
                      StartFailure{"SizeLimitWithUnit", {"SRC", "DST", "AUTORUN", "-C:MB.CFG"}, "MaxFileSize '10 MB'"},
                      StartFailure{"SizeLimitNegative", {"SRC", "DST", "PRESYNC", "-C:NEG.CFG"}, "MinFileSize '-5'"},
                      StartFailure{"SizeLimitTooLarge", {"SRC", "DST", "-X", "-C:HUGE.CFG"},
                                   "MaxFileSize '99999999999999999999'"},
                      StartFailure{"SizeLimitInABatchRow", {"SIZE.SNC", "AUTORUN"}, "batch row 1: MaxFileSize '10 MB'"}),
    LabelOf<StartFailure>);

// A source whose copy takes long enough to be caught in the middle: one big file between small
// ones, and a sub-folder that a stopped walk never reaches.
class InterruptedRunTest : public AppTest {
 protected:
  // The later folder is the sign of a stopped walk: if any of it appears in the target after an
  // interrupt, the run went on past the big file.
  void SetUp() override {
    Tree.AddFile("Proj/a_small.txt", "first\n", LocalTime(2021, 3, 4));
    Tree.AddSizedFile("Proj/big.bin", kBigFileSize, LocalTime(2021, 3, 5), 11);
    Tree.AddFile("Proj/z_small.txt", "last\n", LocalTime(2021, 3, 6));
    for (int i = 0; i < 20; ++i) Tree.AddFile("Proj/later/f" + std::to_string(i) + ".txt", "later\n");
    Tree.AddFolder("Backup");
  }

  // Every file present in the target under a source name is complete, and no unfinished copy
  // is left under a target's own name.
  void ExpectNoPartialTargets() {
    for (const std::string& name : Tree.List("Backup/Proj")) {
      const std::string target = "Backup/Proj/" + name;
      // Unfinished copies carry ".hvpart-" in their names and are passed over here, because a
      // killed run may leave one. Whether one may remain is for each test to decide.
      if (Tree.IsFolder(target) || name.find(".hvpart-") != std::string::npos) continue;
      // Fatal, since without a source there is nothing to compare the size and the bytes with.
      ASSERT_TRUE(Tree.Exists("Proj/" + name)) << name << " has no source";
      EXPECT_EQ(Tree.Size(target), Tree.Size("Proj/" + name)) << name << " is incomplete";
      EXPECT_TRUE(Tree.Read(target) == Tree.Read("Proj/" + name)) << name << " differs";
    }
  }
};

TEST_F(InterruptedRunTest, InterruptStopsTheRunAndTheNextRunCompletesIt) {
  Start(SyncArguments());
  // A quarter of the big file is written: the copy is under way. The program is frozen while
  // the signal is sent, so that the signal lands in the middle of the copy on any machine.
  if (!Prog().WaitForWrittenBytes(kBigFileSize / 4) || !Prog().Freeze()) {
    GTEST_SKIP() << "the run ended before it could be interrupted (or /proc/PID/io is unreadable)";
  }
  // The order matters: an interrupt sent to a stopped process stays pending and takes effect once
  // SIGCONT lets it run again. The other way round, the copy could go on and finish first.
  Prog().Signal(SIGINT);
  Prog().Signal(SIGCONT);
  ASSERT_EQ(Prog().Wait(), 2) << Prog().Stderr();

  const std::vector<std::string> err = SplitLines(Prog().Stderr());
  EXPECT_TRUE(HasLineStartingWith(err, "Stopped. ")) << Prog().Stderr();
  const std::vector<std::string> log = Prog().LastRunLog();
  EXPECT_TRUE(HasLineStartingWith(log, "Synchronization Stopped: "));
  EXPECT_FALSE(HasLineStartingWith(log, "Synchronization Completed: "));
  EXPECT_FALSE(Tree.Exists("Backup/Proj/later/f0.txt")) << "the stopped walk visits no further folder";
  ExpectNoPartialTargets();
  // Stricter than the helper above: an interrupted program still has the chance to tidy up, so its
  // unfinished copy must be gone.
  for (const std::string& name : Tree.List("Backup/Proj")) {
    EXPECT_EQ(name.find(".hvpart-"), std::string::npos) << "left behind by a stopped copy: " << name;
  }

  ASSERT_EQ(Run(SyncArguments()), 0) << Prog().Stderr();
  // Folders are compared here as well, which works because no source folder in this fixture is
  // empty.
  EXPECT_EQ(Tree.List("Backup/Proj"), Tree.List("Proj"));
  ExpectTargetEqualsSource("Proj", "Backup/Proj");
}

TEST_F(InterruptedRunTest, KilledRunLeavesNoPartialTargetAndTheNextRunCompletesIt) {
  Start(SyncArguments());
  if (!Prog().WaitForWrittenBytes(kBigFileSize / 4)) {
    GTEST_SKIP() << "the run ended before it could be killed (or /proc/PID/io is unreadable)";
  }
  // SIGKILL cannot be caught, so the program gets no chance to remove anything. What protects the
  // target is only that unfinished data is kept under another name.
  Prog().Signal(SIGKILL);
  // Wait reports death by a signal as 128 plus its number, as a shell does: 128 + 9 = 137.
  ASSERT_EQ(Prog().Wait(), 128 + SIGKILL);
  ExpectNoPartialTargets();

  ASSERT_EQ(Run(SyncArguments()), 0) << Prog().Stderr();
  // The lists can be equal only if this run has also removed whatever the killed one left behind.
  EXPECT_EQ(Tree.List("Backup/Proj"), Tree.List("Proj")) << "no unfinished copy is left behind";
  ExpectTargetEqualsSource("Proj", "Backup/Proj");
}

// A run killed while it rewrites a large archive leaves the file it was writing; the next run
// removes that file and nothing else, not even a file of a like name made after the kill.
TEST_F(InterruptedRunTest, KilledArchiveRewriteLeavesTheUsersFilesAlone) {
  Tree.AddFile("home/ZIP.CFG",
               "[Misc Options]\nCompile Date=April 14, 1997\n[Compression Options]\nUse Compression=1\n"
               "[File Options]\nCreateSubFolderOption=0\n");
  const std::vector<std::string> arguments = {"./Proj", "./Backup", "AUTORUN", "-C:ZIP.CFG"};
  // The big file is kept out of the first run, which leaves a small archive. Moving it back later
  // forces a rewrite long enough to be killed, and renaming keeps its date and needs no copying.
  std::filesystem::rename(Tree.Path("Proj/big.bin"), Tree.Path("big.bin"));
  ASSERT_EQ(Run(arguments), 0) << Prog().Stderr();
  ASSERT_TRUE(Tree.Exists("Backup/Backup.ZIP"));
  // The archive's full content before the kill, as the later check has to prove that not one byte
  // of it changed.
  const std::string before = Tree.Read("Backup/Backup.ZIP");
  std::filesystem::rename(Tree.Path("big.bin"), Tree.Path("Proj/big.bin"));

  Start(arguments);
  if (!Prog().WaitForWrittenBytes(kBigFileSize / 4)) {
    GTEST_SKIP() << "the run ended before it could be killed (or /proc/PID/io is unreadable)";
  }
  Prog().Signal(SIGKILL);
  ASSERT_EQ(Prog().Wait(), 128 + SIGKILL);
  EXPECT_EQ(Tree.Read("Backup/Backup.ZIP"), before) << "the archive is replaced only when complete";
  // Made after the kill and named like the archive, this stands for a file of the user's that a
  // careless clean-up by name would take along.
  Tree.AddFile("Backup/Backup.ZIP.backup", "mine");
  auto archiveLike = [&] {
    std::vector<std::string> names;
    for (const std::string& name : Tree.List("Backup")) {
      if (name.starts_with("Backup.ZIP")) names.push_back(name);
    }
    return names;
  };
  // The archive, the user's file and one leftover. Without the leftover the next run would have
  // nothing to remove, and the checks below would prove nothing.
  ASSERT_EQ(archiveLike().size(), 3u) << "the killed rewrite left its file";

  ASSERT_EQ(Run(arguments), 0) << Prog().Stderr();
  // Of the three names only the leftover is gone, and the check after this one shows that the
  // user's file kept its content too.
  EXPECT_EQ(archiveLike(), (std::vector<std::string>{"Backup.ZIP", "Backup.ZIP.backup"}));
  EXPECT_EQ(Tree.Read("Backup/Backup.ZIP.backup"), "mine");
}

}  // namespace
}  // namespace halvoren
