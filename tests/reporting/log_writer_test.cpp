/*
 * Drives LogWriter through whole runs and checks what ends up on disk. A run is an opening kind,
 * some lines and a closing kind; the tests read the file back and split it at CR LF. The writer
 * works on a fault layer over the real POSIX file system, which counts calls and can make a chosen
 * one fail. Options are shared by reference, so a test can change them after the writer was built
 * and see the names it writes back. A run without lines of its own leaves six lines, three opening
 * and three closing, and the line counts below rest on that.
 */
#include "reporting/log_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fault_file_system.h"
#include "platform/posix_file_system.h"
#include "support/temp_tree.h"

namespace halvoren::reporting {
namespace {

using platform::FaultOp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using testing::TempTree;

const std::string kRule49(49, '=');
const std::string kRule55(55, '=');

// A line that ends in the C-locale time stamp (the time is left out exactly at midnight).
::testing::Matcher<const std::string&> Stamped(const std::string& prefix) {
  // MatchesRegex has to match the whole line, so nothing may follow the stamp. The prefix goes
  // into the pattern unescaped and must hold no regex characters.
  return MatchesRegex(prefix + "[0-9]{2}/[0-9]{2}/[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?");
}

// The lines of a log file; every line must end with CR LF.
std::vector<std::string> LinesOf(const std::string& content) {
  // Splitting "a\r\n\r\n" gives "a" and "", while empty content gives no lines at all.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find("\r\n", start);
    if (end == std::string::npos) {
      // The unfinished tail fails the test but is still returned, so the caller's comparison shows
      // it too.
      ADD_FAILURE() << "line without CR LF at the end: " << content.substr(start);
      lines.push_back(content.substr(start));
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  // The split looks for the CR LF pair, so a lone LF stays inside a line and is caught here.
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  return lines;
}

// The member order matters. The writer is declared last, so it is built after the tree, file
// system and options it uses and destroyed before them; its destructor may still have to close a
// log through fs_.
class LogWriterTest : public ::testing::Test {
 protected:
  std::vector<std::string> Lines(const std::string& name) { return LinesOf(tree_.Read(name)); }
  // Writes one complete run: n plain lines give 3 + n + 3 lines in the file, the first of them at
  // index 3.
  void Run(LogKind open, LogKind close, const std::vector<std::string>& plainLines = {}) {
    log_.WriteLogLine("", open);
    for (const std::string& line : plainLines) log_.WriteLogLine(line, LogKind::PlainLine);
    log_.WriteLogLine("", close);
  }

  TempTree tree_;
  platform::PosixFileSystem real_;
  platform::FaultFileSystem fs_{real_};
  LogOptions options_;
  LogWriter log_{fs_, tree_.Root(), options_};
};

// One row of the bracket table: the kinds that open and close the run, whether it was stopped, and
// the file, rule and stamped texts expected. Stopping a run changes just the closing text.
struct BracketCase {
  LogKind Open;
  LogKind Close;
  bool Stopped;
  const char* File;
  std::string Rule;
  const char* Started;
  const char* Ended;
};

TEST_F(LogWriterTest, RunIsBracketedByOpeningAndClosingLines) {
  const std::vector<BracketCase> cases = {
      {LogKind::OpenSyncLog, LogKind::CloseSyncLog, false, "Halvoren.Log", kRule49, "Synchronization Started: ",
       "Synchronization Completed: "},
      {LogKind::OpenSyncLog, LogKind::CloseSyncLog, true, "Halvoren.Log", kRule49, "Synchronization Started: ",
       "Synchronization Stopped: "},
      {LogKind::OpenPreSyncReport, LogKind::ClosePreSyncReport, false, "PreSync.Log", kRule55,
       "Pre-Synchronization Report Started: ", "Pre-Synchronization Report Completed: "},
      {LogKind::OpenPreSyncReport, LogKind::ClosePreSyncReport, true, "PreSync.Log", kRule55,
       "Pre-Synchronization Report Started: ", "Pre-Synchronization Report Stopped: "},
  };
  // Each case has its own tree and writer, so the file holds a single run and the list of files
  // can be checked exactly.
  for (const BracketCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + (c.Stopped ? " stopped" : " completed"));
    TempTree tree;
    LogOptions options;
    LogWriter log(fs_, tree.Root(), options);
    log.WriteLogLine("", c.Open);
    EXPECT_EQ(log.LogOpen(), 1);
    log.WriteLogLine("From: /SRC/  To: /DST/", LogKind::PlainLine);
    // "  Added: a.txt" has 14 characters and is padded to 15; the size is right-aligned in 9, the
    // date in 9 and the time in 12.
    log.WriteLogLine("  Added: a.txt", LogKind::AddedFileLine, false, {"1234", "01/02/24", "10:11:12"});
    log.WriteLogLine("", c.Close, c.Stopped);
    EXPECT_EQ(log.LogOpen(), 0);
    EXPECT_THAT(LinesOf(tree.Read(c.File)),
                ElementsAre(" ", c.Rule, Stamped(c.Started), "From: /SRC/  To: /DST/",
                            "  Added: a.txt \t\t     1234\t 01/02/24\t    10:11:12", Stamped(c.Ended), c.Rule,
                            " "));
    EXPECT_THAT(tree.List(), ElementsAre(c.File));
  }
}

// Calls the static formatter directly, without a file. The text, padded to 15, is followed by a
// tab, and an enabled column adds another tab and its value. With all three off, "Add: x"
// therefore gives 6 characters, 9 blanks and one tab.
TEST(LogFileLine, ColumnsFollowTheirOptions) {
  struct Case {
    bool Size, Date, Time;
    std::string Text;
    FileLineColumns Columns;
    std::string Expected;
  };
  const FileLineColumns columns{"1234", "01/02/24", "10:11:12"};
  const std::vector<Case> cases = {
      {false, false, false, "Add: x", columns, "Add: x         \t"},
      {true, false, false, "Add: x", columns, "Add: x         \t\t     1234"},
      {false, true, false, "Add: x", columns, "Add: x         \t\t 01/02/24"},
      {false, false, true, "Add: x", columns, "Add: x         \t\t    10:11:12"},
      {true, true, true, "Add: x", columns, "Add: x         \t\t     1234\t 01/02/24\t    10:11:12"},
      // Widths are minimums: nothing is cut.
      {true, false, false, "Updated: a-very-long-name.txt", {"12345678901", "", ""},
       "Updated: a-very-long-name.txt\t\t12345678901"},
      {true, true, true, "", {"", "", ""}, std::string(15, ' ') + "\t\t" + std::string(9, ' ') + "\t" +
                                                std::string(9, ' ') + "\t" + std::string(12, ' ')},
  };
  for (const Case& c : cases) {
    LogOptions options;
    options.ReportFileSizeCheck = c.Size;
    options.ReportFileDateCheck = c.Date;
    options.ReportFileTimeCheck = c.Time;
    EXPECT_EQ(LogWriter::FormatFileLine(c.Text, options, c.Columns), c.Expected)
        << c.Size << c.Date << c.Time << " " << c.Text;
  }
}

// What follows the last dot of the file name gives way to ".Log", so "my.run.txt" becomes
// "my.run.Log". A dot in a folder name does not count: "logs.d/run" gets the ending added. An
// empty name takes the fallback passed as the second argument.
TEST(LogFileName, ExtensionIsForcedToLog) {
  struct Case {
    const char* Name;
    const char* Expected;
  };
  const std::vector<Case> cases = {
      {"", "Halvoren.Log"},       {"Run.txt", "Run.Log"},         {"Run", "Run.Log"},
      {"Run.LOG", "Run.Log"},     {"my.run.txt", "my.run.Log"},   {"logs.d/run", "logs.d/run.Log"},
      {"logs.d/run.x", "logs.d/run.Log"}, {"Run.", "Run.Log"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogWriter::FixLogName(c.Name, "Halvoren.Log"), c.Expected) << c.Name;
}

// Opening a run stores the name it used in the caller's options: "Nightly.txt" turns into
// "Nightly.Log", and the empty name into the default one. Code that reads the option afterwards
// sees the name of the real file.
TEST_F(LogWriterTest, OpenWritesTheFixedNameBack) {
  options_.LogFileName = "Nightly.txt";
  options_.PreReportFileName = "";
  Run(LogKind::OpenSyncLog, LogKind::CloseSyncLog);
  Run(LogKind::OpenPreSyncReport, LogKind::ClosePreSyncReport);
  EXPECT_EQ(options_.LogFileName, "Nightly.Log");
  EXPECT_EQ(options_.PreReportFileName, "PreSync.Log");
  EXPECT_THAT(tree_.List(), ElementsAre("Nightly.Log", "PreSync.Log"));
  EXPECT_EQ(log_.SyncLogPath(), tree_.Path("Nightly.Log"));
}

TEST_F(LogWriterTest, OverwriteStartsAfreshElseTheRunIsAppended) {
  struct Case {
    bool PreSync;
    bool Overwrite;
  };
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << "pre-sync " << c.PreSync << " overwrite " << c.Overwrite);
    const char* file = c.PreSync ? "PreSync.Log" : "Halvoren.Log";
    tree_.AddFile(file, "old line\r\n");
    // Just the option that belongs to the log under test is switched on, so a writer that looked
    // at the other one would append where a fresh file is expected.
    options_.ReportLogOverwrite = !c.PreSync && c.Overwrite;
    options_.ReportPreLogOverwrite = c.PreSync && c.Overwrite;
    const LogKind open = c.PreSync ? LogKind::OpenPreSyncReport : LogKind::OpenSyncLog;
    const LogKind close = c.PreSync ? LogKind::ClosePreSyncReport : LogKind::CloseSyncLog;
    Run(open, close, {"first"});
    Run(open, close, {"second"});
    const std::vector<std::string> lines = Lines(file);
    EXPECT_EQ(lines.front() == "old line", !c.Overwrite);
    // A run with one plain line has 7 lines. With overwrite the second run replaces the first and
    // 7 remain; without it there are 1 + 7 + 7 = 15. Three closing lines follow "second", which
    // puts it fourth from the end.
    EXPECT_EQ(lines.size(), c.Overwrite ? 7u : 15u);
    EXPECT_EQ(lines[lines.size() - 4], "second");
    tree_.Remove(file);
  }
}

TEST_F(LogWriterTest, EachKindIsWrittenOnlyWhenItsOptionIsOn) {
  struct Case {
    int Kind;
    bool LogOptions::*Option;  // nullptr: no option of its own
    std::string Written;       // the line in the open log
  };
  // The columns are passed for every kind, but only kinds 3 and 4 show them in the written line.
  const FileLineColumns columns{"7", "01/02/24", "10:11:12"};
  const std::vector<Case> cases = {
      {3, &LogOptions::ReportAddedFilesCheck, "Add: x         \t\t        7\t 01/02/24\t    10:11:12"},
      {4, &LogOptions::ReportUpdateFilesCheck, "Add: x         \t\t        7\t 01/02/24\t    10:11:12"},
      {5, &LogOptions::ReportFileErrorsCheck, "Add: x"},
      {9, &LogOptions::ReportDirectoryCreationCheck, "Add: x"},
      {10, &LogOptions::ReportAppErrorsCheck, "Add: x"},
      {6, nullptr, "Add: x"},
      {42, nullptr, "Add: x"},  // an unknown kind is a plain line
  };
  for (const Case& c : cases) {
    for (bool on : {true, false}) {
      // A kind without an option has no off state to test.
      if (c.Option == nullptr && !on) continue;
      SCOPED_TRACE(::testing::Message() << "kind " << c.Kind << " option " << on);
      TempTree tree;
      LogOptions options;
      if (c.Option != nullptr) options.*c.Option = on;
      LogWriter log(fs_, tree.Root(), options);
      log.WriteLogLine("", LogKind::OpenSyncLog);
      log.WriteLogLine("Add: x", c.Kind, false, columns);
      log.WriteLogLine("", LogKind::CloseSyncLog);
      const std::vector<std::string> lines = LinesOf(tree.Read("Halvoren.Log"));
      // When the option drops the line, the three opening and three closing lines remain;
      // otherwise there is a seventh line, at index 3.
      ASSERT_EQ(lines.size(), on ? 7u : 6u);
      if (on) {
        EXPECT_EQ(lines[3], c.Written);
      }
    }
  }
}

TEST_F(LogWriterTest, LinesOutsideARunGoNowhere) {
  for (int kind : {2, 3, 4, 5, 6, 8, 9, 42}) log_.WriteLogLine("line", kind);
  EXPECT_THAT(tree_.List(), IsEmpty());
  EXPECT_EQ(fs_.Calls(FaultOp::OpenWrite), 0);
  EXPECT_EQ(log_.LogOpen(), 0);
}

// UseLogFileCheck governs both the sync log and the pre-sync report, so LogOpen is still 0 after
// the report was opened. Application errors bypass it: an entry in the error log is a stamped
// line, the message and an empty line.
TEST_F(LogWriterTest, SwitchedOffLogStillRecordsApplicationErrors) {
  options_.UseLogFileCheck = false;
  log_.WriteLogLine("", LogKind::OpenSyncLog);
  for (int kind : {3, 4, 5, 6, 9}) log_.WriteLogLine("line", kind);
  log_.WriteLogLine("Could not create folder: /t/a", LogKind::AppErrorLine);
  log_.WriteLogLine("", LogKind::CloseSyncLog);
  log_.WriteLogLine("", LogKind::OpenPreSyncReport);
  log_.WriteLogLine("Could not create/goto folder: /t/b", LogKind::AppErrorLine);
  EXPECT_EQ(log_.LogOpen(), 0);
  EXPECT_THAT(tree_.List(), ElementsAre("HVError.LOG"));
  EXPECT_THAT(Lines("HVError.LOG"),
              ElementsAre(Stamped("Error Reported: "), "Could not create folder: /t/a", "",
                          Stamped("Error Reported: "), "Could not create/goto folder: /t/b", ""));
}

TEST_F(LogWriterTest, ApplicationErrorGoesIntoTheOpenLogAndTheErrorLog) {
  log_.WriteLogLine("", LogKind::OpenSyncLog);
  log_.WriteLogLine("Could not create folder: /t/a", LogKind::AppErrorLine);
  // The error log is a file of its own, and writing to it must not end the run in progress.
  EXPECT_EQ(log_.LogOpen(), 1);
  log_.WriteLogLine("", LogKind::CloseSyncLog);
  EXPECT_EQ(Lines("Halvoren.Log")[3], "Could not create folder: /t/a");
  EXPECT_THAT(Lines("HVError.LOG"), ElementsAre(Stamped("Error Reported: "), "Could not create folder: /t/a", ""));
}

// The writer holds one log at a time. The sync log is closed without its completion line, which
// leaves four lines: the three opening ones and "sync line".
TEST_F(LogWriterTest, OpeningWhileOpenClosesTheFirstLog) {
  log_.WriteLogLine("", LogKind::OpenSyncLog);
  log_.WriteLogLine("sync line", LogKind::PlainLine);
  log_.WriteLogLine("", LogKind::OpenPreSyncReport);
  EXPECT_EQ(fs_.Calls(FaultOp::Close), 1);
  log_.WriteLogLine("report line", LogKind::PlainLine);
  log_.WriteLogLine("", LogKind::ClosePreSyncReport);
  EXPECT_THAT(Lines("Halvoren.Log"), ElementsAre(" ", kRule49, Stamped("Synchronization Started: "), "sync line"));
  EXPECT_EQ(Lines("PreSync.Log")[3], "report line");
}

// The inner scope ends the writer while its run is open. The destructor closes the file but writes
// no closing lines, so "last words" stays at the end.
TEST_F(LogWriterTest, DestructorClosesAnOpenLogWithItsLines) {
  {
    LogWriter log(fs_, tree_.Root(), options_);
    log.WriteLogLine("", LogKind::OpenSyncLog);
    log.WriteLogLine("last words", LogKind::PlainLine);
  }
  EXPECT_EQ(fs_.Calls(FaultOp::Close), 1);
  EXPECT_EQ(Lines("Halvoren.Log").back(), "last words");
}

// The comparison is strict: at a limit of 32000 a log of 32001 bytes goes and one of 32000 stays.
// A limit of zero or below switches the deletion off.
TEST_F(LogWriterTest, SizeLimitDeletesOnlyLogsLongerThanIt) {
  struct Case {
    std::int64_t Limit;
    std::int64_t SyncSize;
    std::int64_t PreSize;
    bool SyncKept;
    bool PreKept;
  };
  const std::vector<Case> cases = {
      {32000, 32001, 32000, false, true},
      {32000, 32000, 32001, true, false},
      {0, 32001, 32001, true, true},
      {-1, 32001, 32001, true, true},
      {100, -1, 101, true, false},  // -1: the file does not exist
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "limit " << c.Limit << " sizes " << c.SyncSize << "/" << c.PreSize);
    TempTree tree;
    LogOptions options;
    options.LogFileName = "Sync.Log";
    options.MaxLogFileSize = c.Limit;
    if (c.SyncSize >= 0) tree.AddSizedFile("Sync.Log", c.SyncSize);
    if (c.PreSize >= 0) tree.AddSizedFile("PreSync.Log", c.PreSize);
    // The error log is outside the limit: it survives with 40000 bytes even where the limit is
    // 100.
    tree.AddSizedFile("HVError.LOG", 40000);
    LogWriter log(fs_, tree.Root(), options);
    log.ApplyLogSizeLimit();
    // A log that was not created must still be missing afterwards, so the flag alone does not
    // decide.
    EXPECT_EQ(tree.Exists("Sync.Log"), c.SyncKept && c.SyncSize >= 0);
    EXPECT_EQ(tree.Exists("PreSync.Log"), c.PreKept);
    EXPECT_TRUE(tree.Exists("HVError.LOG"));
  }
}

// The limit measures the file a run writes to, whose name has ".Log" forced on it, never a file
// that only carries the configured name.
TEST_F(LogWriterTest, SizeLimitMeasuresTheFileTheLogIsWrittenTo) {
  struct Case {
    const char* LogFileName;
    const char* PreReportFileName;
    std::vector<std::string> Deleted;
    std::vector<std::string> Kept;
  };
  const std::vector<Case> cases = {
      {"notes.txt", "NIGHT.SNC", {"notes.Log", "NIGHT.Log"}, {"notes.txt", "NIGHT.SNC"}},
      {"Halvoren32", "", {"Halvoren32.Log", "PreSync.Log"}, {"Halvoren32"}},
      {"", "RU35Dav.CFG", {"Halvoren.Log", "RU35Dav.Log"}, {"RU35Dav.CFG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.LogFileName << " / " << c.PreReportFileName);
    TempTree tree;
    // Both groups get 200 bytes against a limit of 100, so a kept file survives because it is not
    // measured, not because it is small.
    for (const auto* names : {&c.Deleted, &c.Kept}) {
      for (const std::string& name : *names) tree.AddSizedFile(name, 200);
    }
    LogOptions options;
    options.LogFileName = c.LogFileName;
    options.PreReportFileName = c.PreReportFileName;
    options.MaxLogFileSize = 100;
    LogWriter log(fs_, tree.Root(), options);
    log.ApplyLogSizeLimit();
    for (const std::string& name : c.Deleted) EXPECT_FALSE(tree.Exists(name)) << name;
    for (const std::string& name : c.Kept) EXPECT_TRUE(tree.Exists(name)) << name;
    // Opening a run writes the forced name back, but applying the limit must leave the option as
    // configured.
    EXPECT_EQ(options.LogFileName, c.LogFileName) << "the load does not rename the log";
  }
}

TEST_F(LogWriterTest, SizeLimitCountsAnUnmeasurableLogAsEmpty) {
  tree_.AddSizedFile("Halvoren.Log", 32001);
  tree_.AddSizedFile("PreSync.Log", 32001);
  // The sync log is measured first and takes the Stat fault, so its length stays unknown. The
  // pre-sync log is measured next and runs into the removal fault. Neither error leaves the call.
  fs_.FailNth(FaultOp::Stat, 1, EACCES);
  fs_.FailNth(FaultOp::RemoveFile, 1, EBUSY);
  EXPECT_NO_THROW(log_.ApplyLogSizeLimit());
  EXPECT_TRUE(tree_.Exists("Halvoren.Log"));  // not measured
  EXPECT_TRUE(tree_.Exists("PreSync.Log"));   // removal refused, result ignored
}

// Failure paths: every I/O error is swallowed, the line is lost, and the run goes on.

TEST_F(LogWriterTest, FailedOpenDropsTheRunAndTheNextRunWorks) {
  fs_.FailNth(FaultOp::OpenWrite, 1, EACCES);
  EXPECT_NO_THROW(log_.WriteLogLine("", LogKind::OpenSyncLog));
  // LogOpen tells the state of the run, not of the handle: it is 1 although no file is behind it,
  // and returns to 0 at the closing kind.
  EXPECT_EQ(log_.LogOpen(), 1);
  EXPECT_NO_THROW(log_.WriteLogLine("lost", LogKind::PlainLine));
  EXPECT_NO_THROW(log_.WriteLogLine("", LogKind::CloseSyncLog));
  EXPECT_EQ(log_.LogOpen(), 0);
  // Without a handle there is nothing to write or close.
  EXPECT_EQ(fs_.Calls(FaultOp::Write), 0);
  EXPECT_EQ(fs_.Calls(FaultOp::Close), 0);
  EXPECT_FALSE(tree_.Exists("Halvoren.Log"));

  Run(LogKind::OpenSyncLog, LogKind::CloseSyncLog, {"kept"});
  const std::vector<std::string> lines = Lines("Halvoren.Log");
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "kept");
}

TEST_F(LogWriterTest, MissingLogFolderLosesEverythingQuietly) {
  // The writer does not create the folder, so neither the report nor the error log can be opened.
  LogWriter log(fs_, tree_.Path("gone/"), options_);
  EXPECT_NO_THROW({
    log.WriteLogLine("", LogKind::OpenPreSyncReport);
    log.WriteLogLine("line", LogKind::PlainLine);
    log.WriteLogLine("error", LogKind::AppErrorLine);
    log.WriteLogLine("", LogKind::ClosePreSyncReport);
    log.ApplyLogSizeLimit();
  });
  EXPECT_EQ(log.LogOpen(), 0);
  EXPECT_THAT(tree_.List(), IsEmpty());
}

TEST_F(LogWriterTest, OneFailedWriteLosesOnlyItsLine) {
  log_.WriteLogLine("", LogKind::OpenSyncLog);
  // Set after the opening lines are written, so that the write of "lost" takes the fault.
  fs_.FailNth(FaultOp::Write, 1, EIO);
  EXPECT_NO_THROW(log_.WriteLogLine("lost", LogKind::PlainLine));
  log_.WriteLogLine("after", LogKind::PlainLine);
  log_.WriteLogLine("", LogKind::CloseSyncLog);
  const std::vector<std::string> lines = Lines("Halvoren.Log");
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "after");
}

TEST_F(LogWriterTest, FullDiskMidRunLosesTheRestAndTheLogIsStillClosed) {
  log_.WriteLogLine("", LogKind::OpenSyncLog);
  log_.WriteLogLine("kept", LogKind::PlainLine);
  // Five more bytes get through, which leaves "this " from the next line. The limit stays in
  // force, so the closing lines are lost too.
  fs_.FailWritesAfterBytes(5, ENOSPC);
  EXPECT_NO_THROW({
    log_.WriteLogLine("this line does not fit", LogKind::PlainLine);
    log_.WriteLogLine("  Added: b.txt", LogKind::AddedFileLine);
    log_.WriteLogLine("", LogKind::CloseSyncLog);
  });
  EXPECT_EQ(log_.LogOpen(), 0);
  EXPECT_EQ(fs_.Calls(FaultOp::Close), 1);
  const std::string content = tree_.Read("Halvoren.Log");
  // "kept" with its CR LF is 6 characters and "this " is 5, hence the last 11.
  EXPECT_EQ(content.substr(content.size() - 11), "kept\r\nthis ");

  // Room again: the next run appends as usual.
  fs_.Clear();
  Run(LogKind::OpenSyncLog, LogKind::CloseSyncLog, {"next run"});
  const std::string after = tree_.Read("Halvoren.Log");
  EXPECT_EQ(after.substr(0, content.size()), content);
  // The torn line has no line end, so the first line of the new run joins onto it. Searching for
  // the text between CR LF pairs does not depend on line positions.
  EXPECT_NE(after.find("\r\nnext run\r\n"), std::string::npos);
}

TEST_F(LogWriterTest, FailedCloseStillEndsTheRun) {
  fs_.FailNth(FaultOp::Close, 1, EIO);
  log_.WriteLogLine("", LogKind::OpenSyncLog);
  log_.WriteLogLine("line", LogKind::PlainLine);
  EXPECT_NO_THROW(log_.WriteLogLine("", LogKind::CloseSyncLog));
  EXPECT_EQ(log_.LogOpen(), 0);
  EXPECT_EQ(Lines("Halvoren.Log").size(), 7u);
  // The handle is given back once only: neither the next open nor a later line touches it.
  log_.WriteLogLine("after the run", LogKind::PlainLine);
  Run(LogKind::OpenSyncLog, LogKind::CloseSyncLog);
  EXPECT_EQ(fs_.Calls(FaultOp::Close), 2);
  // Seven lines of the first run plus six of the empty second one; the line sent between the runs
  // adds none.
  EXPECT_EQ(Lines("Halvoren.Log").size(), 13u);
}

TEST_F(LogWriterTest, ErrorLogThatCannotBeOpenedLosesOnlyThatEntry) {
  log_.WriteLogLine("", LogKind::OpenSyncLog);
  // The sync log is already open, so the next OpenWrite is that of the error log.
  fs_.FailNth(FaultOp::OpenWrite, 1, EACCES);
  EXPECT_NO_THROW(log_.WriteLogLine("first error", LogKind::AppErrorLine));
  EXPECT_FALSE(tree_.Exists("HVError.LOG"));
  EXPECT_EQ(log_.LogOpen(), 1);
  log_.WriteLogLine("run goes on", LogKind::PlainLine);
  log_.WriteLogLine("second error", LogKind::AppErrorLine);
  log_.WriteLogLine("", LogKind::CloseSyncLog);
  const std::vector<std::string> lines = Lines("Halvoren.Log");
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 3, lines.begin() + 6),
              ElementsAre("first error", "run goes on", "second error"));
  EXPECT_THAT(Lines("HVError.LOG"), ElementsAre(Stamped("Error Reported: "), "second error", ""));
}

TEST_F(LogWriterTest, ErrorLogWriteFailureStillClosesIt) {
  options_.UseLogFileCheck = false;
  // One failed write costs the whole entry: neither its stamp nor its empty line may appear ahead
  // of "kept error".
  fs_.FailNth(FaultOp::Write, 1, ENOSPC);
  EXPECT_NO_THROW(log_.WriteLogLine("lost error", LogKind::AppErrorLine));
  EXPECT_EQ(fs_.Calls(FaultOp::Close), 1);
  log_.WriteLogLine("kept error", LogKind::AppErrorLine);
  EXPECT_THAT(Lines("HVError.LOG"), ElementsAre(Stamped("Error Reported: "), "kept error", ""));
}

}  // namespace
}  // namespace halvoren::reporting

namespace halvoren::reporting {
namespace {

// Held lines go out in blocks, in their order, at the last release or the close; unheld lines
// are in the file at once. A failed block write is remembered like a failed line.
TEST_F(LogWriterTest, HeldLinesGoOutInBlocksAndInOrder) {
  log_.WriteLogLine("", LogKind::OpenSyncLog);
  // Taken after the opening lines, so the later differences count the held lines alone.
  const int writesAtOpen = fs_.Calls(FaultOp::Write);
  {
    const LogHold outer(log_);
    log_.WriteLogLine("one", LogKind::PlainLine);
    {
      const LogHold inner(log_);
      // Releasing the inner hold writes nothing, because the outer one still holds the log.
      log_.WriteLogLine("two", LogKind::FolderLine);
    }
    log_.WriteLogLine("three", LogKind::PlainLine);
    EXPECT_EQ(fs_.Calls(FaultOp::Write), writesAtOpen) << "nothing written while held";
  }
  EXPECT_EQ(fs_.Calls(FaultOp::Write), writesAtOpen + 1) << "one block";
  log_.WriteLogLine("four", LogKind::PlainLine);
  // The log is still open here, so "four" must have reached the file without waiting for the
  // close.
  const std::vector<std::string> lines = Lines("Halvoren.Log");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(lines.end() - 4, lines.end()), ElementsAre("one", "two", "three", "four"));

  {
    const LogHold hold(log_);
    log_.WriteLogLine("closed while held", LogKind::PlainLine);
    // Closing has to push out the held lines before it writes the closing lines, or their order in
    // the file would be wrong. The hold itself is released after the log is closed.
    log_.WriteLogLine("", LogKind::CloseSyncLog);
  }
  const std::string content = tree_.Read("Halvoren.Log");
  EXPECT_LT(content.find("closed while held"), content.find("Synchronization Completed"));

  log_.WriteLogLine("", LogKind::OpenSyncLog);
  fs_.FailNth(FaultOp::Write, 1, ENOSPC);
  {
    const LogHold hold(log_);
    log_.WriteLogLine("lost", LogKind::PlainLine);
  }
  // The block fails while the hold is being destroyed, so the caller gets no exception and learns
  // of the loss from the error number kept here.
  EXPECT_EQ(log_.WriteError(), ENOSPC);
}

// A long hold still writes: a block goes out once it is large.
TEST_F(LogWriterTest, ALargeBlockIsWrittenWithoutWaitingForTheRelease) {
  log_.WriteLogLine("", LogKind::OpenSyncLog);
  const LogHold hold(log_);
  const int before = fs_.Calls(FaultOp::Write);
  // A line takes 63 to 66 bytes with its CR LF, about 131,000 bytes in total. The checks allow 1
  // to 9 writes for them, neither one per line nor none before the release.
  for (int i = 0; i < 2000; ++i) log_.WriteLogLine(std::string(60, 'x') + std::to_string(i), LogKind::PlainLine);
  EXPECT_GT(fs_.Calls(FaultOp::Write), before);
  EXPECT_LT(fs_.Calls(FaultOp::Write), before + 10);
}

}  // namespace
}  // namespace halvoren::reporting
