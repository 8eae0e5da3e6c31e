// Whole runs with compression on, through the hooks the program connects: real archives, read
// back with python3's zipfile.
#include "compression/zip_archive_side.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/run_driver.h"
#include "zip_fixture.h"

namespace halvoren::compression {
namespace {

using ::testing::ElementsAre;
using testing::ReadPythonZip;
using Members = std::vector<std::pair<std::string, std::string>>;

// One context serves a whole test: options and panel folders set for one Run() stay set for the
// next, so a test that changes direction must set each of them it depends on.
class CompressedRunTest : public ::testing::Test, public testing::ZipFixture {
 protected:
  void SetUp() override {
    Ctx().Options.DisplayMessages = false;
    Ctx().Options.CreateSubFolder = false;
    Ctx().Options.IncludeSubFolderOption = true;
    Ctx().Options.UseCompression = true;
    Tree.AddFolder("dst");
    // The context gets a bare pointer; ArchiveSide belongs to the fixture, which keeps it alive
    // across the runs.
    Ctx().Archive = ArchiveSide.get();
  }
  void Run() { engine::SyncButtonClick(Ctx(), engine::Originator::SyncButton); }
  // Keeps only names and bytes in a sorted map, so the order of members in the archive does not
  // matter, and two members of one name would show as one.
  std::map<std::string, std::string> Contents(const std::string& archive) {
    std::map<std::string, std::string> contents;
    for (const auto& [name, member] : ReadPythonZip(Tree.Path(archive))) contents[name] = member.Bytes;
    return contents;
  }
  // The seconds are even because a ZIP's DOS time counts in steps of two; an odd second could not
  // come back exactly in the time check after expanding.
  const std::int64_t kT = testing::LocalTime(2023, 1, 2, 3, 4, 6);
};

TEST_F(CompressedRunTest, CompressTargetKeepsOneArchivePerFolderAndAddsOnlyChanges) {
  Tree.AddFile("src/a.txt", "alpha", kT);
  Tree.AddFile("src/sub/b.txt", "beta", kT);
  Run();
  EXPECT_EQ(Ctx().StatusText, "Done!");
  EXPECT_EQ(Contents("dst/dst.ZIP"), (std::map<std::string, std::string>{{"a.txt", "alpha"}}));
  EXPECT_EQ(Contents("dst/sub/sub.ZIP"), (std::map<std::string, std::string>{{"b.txt", "beta"}}));
  EXPECT_FALSE(Tree.Exists("dst/a.txt"));
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 2);
  EXPECT_TRUE(Ctx().Reports.Page(reporting::kAdded).ArchiveMarker);

  // Both size (5 to 14 bytes) and time (a minute later) change, so the file differs by either
  // measure, while c.txt is new to the archive.
  Tree.AddFile("src/a.txt", "alpha, changed", kT + 60);
  Tree.AddFile("src/c.txt", "gamma", kT);
  Run();
  // The counters describe one run: c.txt is the single addition and a.txt the single update. Had
  // they carried over the first run's 2, this would read 3. The unchanged sub/b.txt counts in
  // neither.
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 1);
  EXPECT_EQ(Ctx().Counters.TotFilesUpdated, 1);
  EXPECT_EQ(Contents("dst/dst.ZIP"),
            (std::map<std::string, std::string>{{"a.txt", "alpha, changed"}, {"c.txt", "gamma"}}));

  Run();
  EXPECT_EQ(Ctx().Counters.TotFilesAdded + Ctx().Counters.TotFilesUpdated, 0) << "the archive is up to date";
}

TEST_F(CompressedRunTest, AFolderWhoseArchiveCannotBeWrittenAddsNothingAndSaysSo) {
  Tree.AddFile("src/a.txt", "alpha", kT);
  // These bytes sit exactly where the run looks for the archive of dst, so the file must be
  // neither replaced nor added to.
  Tree.AddFile("dst/dst.ZIP", "not an archive", kT);
  Run();
  EXPECT_EQ(Tree.Read("dst/dst.ZIP"), "not an archive");
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 0);
  EXPECT_EQ(Ctx().Reports.Page(reporting::kAdded).Size(), 0u);
  // The archive is not read, so the folder is left before anything is compressed.
  EXPECT_THAT(Messages(), ::testing::Contains(::testing::AllOf(::testing::HasSubstr("Zip Error:"),
                                                               ::testing::HasSubstr("dst.ZIP"))));
}

TEST_F(CompressedRunTest, ExpandSourceRestoresEachFolderFromItsArchive) {
  // The archives to expand are first made by a compressing run from plain into src. An archive
  // takes the name of the folder it lies in, so this gives src.ZIP and sub.ZIP, the names the
  // second run looks for in its source.
  Tree.AddFile("plain/a.txt", "alpha", kT);
  Tree.AddFile("plain/sub/b.txt", "beta", kT);
  Ctx().SourcePanel.Folder = Tree.Path("plain");
  Ctx().TargetPanel.Folder = Tree.Path("src");
  Tree.AddFolder("src");
  Run();
  // Stops here if the first run made no archives, since the expansion below would then have
  // nothing to prove.
  ASSERT_TRUE(Tree.Exists("src/src.ZIP"));
  ASSERT_TRUE(Tree.Exists("src/sub/sub.ZIP"));

  Ctx().Options.CompressExpand = engine::CompressDirection::ExpandSource;
  Ctx().SourcePanel.Folder = Tree.Path("src");
  Ctx().TargetPanel.Folder = Tree.Path("dst");
  Run();
  EXPECT_EQ(Ctx().StatusText, "Done!");
  EXPECT_EQ(Tree.Read("dst/a.txt"), "alpha");
  EXPECT_EQ(Tree.Read("dst/sub/b.txt"), "beta");
  EXPECT_EQ(Tree.MTime("dst/a.txt"), kT);
  EXPECT_FALSE(Tree.Exists("dst/src.ZIP")) << "the source's archive is never a file to copy";
  // The opposite of a compressing run, which sets this marker on the same page.
  EXPECT_FALSE(Ctx().Reports.Page(reporting::kAdded).ArchiveMarker);
  EXPECT_EQ(Ctx().Counters.TotFilesAdded, 2);
}

TEST_F(CompressedRunTest, UnmatchedDeletionRemovesMembersFromTheArchive) {
  Tree.AddFile("src/a.txt", "alpha", kT);
  Tree.AddFile("src/old.txt", "stale", kT);
  Run();
  // Proves old.txt was really stored, so its absence at the end can only come from the second run.
  ASSERT_EQ(Contents("dst/dst.ZIP").size(), 2u);
  Tree.Remove("src/old.txt");
  Ctx().Options.UseReportForm = true;
  Ctx().Options.ListUnMatchedFiles = true;
  Ctx().Options.DeleteUnmatched = true;
  Ctx().Options.DeletionDelay = 0;
  Run();
  EXPECT_EQ(Contents("dst/dst.ZIP"), (std::map<std::string, std::string>{{"a.txt", "alpha"}}));
}

// The UnMatched lines of a compressed run show in lower case, yet the deletion acts on the items
// themselves: a target "Dst" with a look-alike "dst" beside it, and names differing only in case.
TEST_F(CompressedRunTest, UnmatchedDeletionActsOnTheRealItemsOfTheTarget) {
  struct Case {
    const char* Name;
    engine::CompressDirection Direction;
  };
  const Case cases[] = {
      {"compress target", engine::CompressDirection::CompressTarget},
      {"expand source", engine::CompressDirection::ExpandSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts each case from empty folders, so nothing from the compressing case can satisfy or
    // spoil the expanding one. "dst" and "Dst" are two folders only where the file system tells
    // case apart.
    for (const char* folder : {"src", "dst", "Dst"}) {
      Tree.Remove(folder);
      Tree.AddFolder(folder);
    }
    const Members both = {{"a.txt", "alpha"}, {"old.txt", "stale"}};
    // The look-alike of the target, which no run here may touch.
    testing::WritePythonZip(Tree.Path("dst/dst.ZIP"), both);
    // The look-alike holds the very names that are unmatched in Dst, so a deletion through a
    // lower-cased folder path would find a file here and be noticed.
    Tree.AddFile("dst/SAME.TXT", "look-alike", kT);
    Tree.AddFile("dst/extra.txt", "look-alike", kT);
    // Compressing, the unmatched item is a member: old.txt has no file in src. Expanding, the
    // unmatched items are files: the archive holds only same.txt, so SAME.TXT and extra.txt must
    // go, although SAME.TXT equals the member's name when case is ignored.
    if (c.Direction == engine::CompressDirection::CompressTarget) {
      Tree.AddFile("src/a.txt", "alpha", kT);
      testing::WritePythonZip(Tree.Path("Dst/Dst.ZIP"), both);
    } else {
      testing::WritePythonZip(Tree.Path("src/src.ZIP"), {{"same.txt", "member"}});
      Tree.AddFile("Dst/same.txt", "member", kT);
      Tree.AddFile("Dst/SAME.TXT", "unmatched", kT);
      Tree.AddFile("Dst/extra.txt", "unmatched", kT);
    }
    // Taken before the run, to compare the look-alike archive with itself afterwards.
    const std::map<std::string, std::string> lookAlike = Contents("dst/dst.ZIP");
    Ctx().Options.CompressExpand = c.Direction;
    Ctx().Options.UseReportForm = true;
    Ctx().Options.ListUnMatchedFiles = true;
    Ctx().Options.DeleteUnmatched = true;
    Ctx().Options.DeletionDelay = 0;
    Ctx().SourcePanel.Folder = Tree.Path("src");
    Ctx().TargetPanel.Folder = Tree.Path("Dst");
    Run();

    if (c.Direction == engine::CompressDirection::CompressTarget) {
      EXPECT_EQ(Contents("Dst/Dst.ZIP"), (std::map<std::string, std::string>{{"a.txt", "alpha"}}));
    } else {
      EXPECT_EQ(Tree.List("Dst"), std::vector<std::string>{"same.txt"});
      EXPECT_EQ(Tree.Read("Dst/same.txt"), "member");
    }
    EXPECT_EQ(Contents("dst/dst.ZIP"), lookAlike);
    EXPECT_EQ(Tree.Read("dst/SAME.TXT"), "look-alike");
    EXPECT_EQ(Tree.Read("dst/extra.txt"), "look-alike");
    // A deletion aimed at a wrong path could fail without changing a file; the message would still
    // give it away.
    EXPECT_THAT(Messages(), ::testing::Not(::testing::Contains(::testing::HasSubstr("Cannot Delete"))));
  }
}

// The run lists its archive before the sync log opens; what that listing tells still reaches
// the log, once per run, whether or not the run has anything to transfer.
TEST_F(CompressedRunTest, DuplicateMemberNamesReachTheSyncLogOfEveryRun) {
  struct Case {
    const char* Name;
    engine::CompressDirection Direction;
    const char* Archive;
  };
  const Case cases[] = {
      {"target archive", engine::CompressDirection::CompressTarget, "dst/dst.ZIP"},
      {"source archive", engine::CompressDirection::ExpandSource, "src/src.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree.Remove("src");
    Tree.Remove("dst");
    Tree.AddFolder("dst");
    Tree.AddFile("src/a.txt", "alpha", kT);
    // Drops the log of the previous case, so a message found below comes from this one.
    Home.Remove("Halvoren.Log");
    testing::WritePythonZip(Tree.Path(c.Archive), {{"dup.txt", "older"}, {"dup.txt", "newer"}});
    Ctx().Options.CompressExpand = c.Direction;

    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      Run();
      const std::string log = testing::ReadFile(Home.Path("Halvoren.Log"));
      // The second run's log still holds the first run's text, so the search goes backwards to the
      // last start line and only what follows it is examined.
      const std::size_t start = log.rfind("Synchronization Started: ");
      ASSERT_NE(start, std::string::npos) << log;
      const std::string lastRun = log.substr(start);
      const std::string message = "member passed over, a later one of its name is used: dup.txt";
      const std::size_t first = lastRun.find(message);
      EXPECT_NE(first, std::string::npos) << log;
      // Without a first hit there is nothing to count from: npos + 1 wraps round to 0.
      if (first != std::string::npos) {
        EXPECT_EQ(lastRun.find(message, first + 1), std::string::npos) << log;
      }
      // Exactly one on the second pass too, so the message list must start afresh with each run
      // rather than grow.
      const std::vector<std::string> messages = Messages();
      EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                              [&](const std::string& m) { return m.find(message) != std::string::npos; }),
                1);
    }
  }
}

}  // namespace
}  // namespace halvoren::compression
