#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/folder_listing.h"
#include "engine/listing_read_ahead.h"
#include "engine/tree_read_ahead.h"
#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"
#include "engine_fixture.h"
#include "platform/posix_file_system.h"
#include "reporting/report_lists.h"

namespace halvoren::engine {
namespace {

using testing::LocalTime;
using testing::TempTree;

std::vector<std::string> SortedNames(const std::vector<platform::DirEntry>& entries) {
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : entries) names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  return names;
}

ListingRequest Request(const TempTree& tree, const std::string& folder) {
  return ListingRequest{tree.Path(folder) + "/", "*.*", platform::SearchOptions{}};
}

// Listings come back as FindEntries gives them, position by position; anything not asked for,
// asked twice or failed is left to the walk.
TEST(ListingReadAheadTest, TakesEachListingOnceInQueueOrder) {
  TempTree tree;
  for (int i = 0; i < 20; ++i) {
    for (int f = 0; f < 5; ++f) tree.AddFile("s" + std::to_string(i) + "/f" + std::to_string(f), "x");
    tree.AddFile("t" + std::to_string(i) + "/g", "y");
  }
  platform::PosixFileSystem fs;
  std::vector<std::array<ListingRequest, 2>> queue;
  for (int i = 0; i < 20; ++i) {
    queue.push_back({Request(tree, "s" + std::to_string(i)), Request(tree, "t" + std::to_string(i))});
  }
  queue[7][1] = Request(tree, "missing");
  ListingReadAhead ahead(fs, queue, 4, 3);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    if (i == 12) continue;  // passed over by the walk
    ahead.Reach(static_cast<std::size_t>(i));
    auto source = ahead.Take(0, queue[static_cast<std::size_t>(i)][0]);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(SortedNames(source->Entries), SortedNames(fs.FindEntries(queue[i][0].Folder, "*.*", {}).Value));
    EXPECT_FALSE(ahead.Take(0, queue[static_cast<std::size_t>(i)][0]).has_value()) << "only once";
    if (i == 7) {
      EXPECT_FALSE(ahead.Take(1, queue[7][1]).has_value()) << "a failed read is the walk's to repeat";
      continue;
    }
    ListingRequest other = queue[static_cast<std::size_t>(i)][1];
    other.Search.IncludeOtherKinds = true;
    EXPECT_FALSE(ahead.Take(1, other).has_value()) << "another search is read by the walk";
  }
  ahead.Reach(19);
  ahead.Stop();
  EXPECT_FALSE(ahead.Take(1, queue[19][1]).has_value()) << "nothing after a stop";
}

// What a run leaves behind, with the temporary folder's name and the clock taken out.
struct RunRecord {
  std::vector<std::string> Target;
  std::string Log;
  std::vector<std::vector<std::string>> Pages;
  std::vector<std::int64_t> Counts;
  friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

std::string Neutral(std::string text, const std::string& root) {
  for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) text.replace(at, root.size(), "ROOT/");
  std::string upper = root;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::size_t at = text.find(upper); at != std::string::npos; at = text.find(upper, at)) text.replace(at, upper.size(), "ROOT/");
  static const std::regex stamp("[0-9]{2}/[0-9]{2}/[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?");
  return std::regex_replace(text, stamp, "STAMP");
}

std::size_t OpenDescriptors() {
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator fd("/proc/self/fd", error), end; !error && fd != end; fd.increment(error)) ++count;
  return count;
}

struct OrderRun : testing::EngineFixture {
  explicit OrderRun(int threads, int copies = 1) {
    // Straight on the disk: the read-ahead's threads share it with the walk.
    Context = std::make_unique<SyncContext>(Disk, Host, Home.Root(), Time);
    Ctx().SourcePanel.Folder = Tree.Path("Proj");
    Ctx().TargetPanel.Folder = Tree.Path("Backup");
    Ctx().Options.DisplayMessages = false;
    Ctx().State.ReadAheadThreads = threads;
    Ctx().State.CopiesInFlight = copies;
    const std::int64_t t = LocalTime(2023, 1, 2, 3, 4, 6);
    for (int a = 0; a < 6; ++a) {
      for (int b = 0; b < 4; ++b) {
        const std::string folder = "Proj/a" + std::to_string(a) + "/b" + std::to_string(b);
        for (int f = 0; f < 6; ++f) Tree.AddFile(folder + "/f" + std::to_string(f) + ".txt", std::string(f * 100, 'x'), t);
      }
      Tree.AddFile("Proj/a" + std::to_string(a) + "/top.txt", "top", t);
    }
    Tree.AddFile("Proj/root.txt", "root", t);
    Tree.AddSymlink("Proj/a1/link", "../root.txt");
    Tree.AddFile("Proj/a2/.hidden", "h", t);
    // A target partly there: older, newer, of another size at the same time, unmatched.
    Tree.AddFile("Backup/Proj/a0/b0/f1.txt", "old", t - 3600);
    Tree.AddFile("Backup/Proj/a0/b1/f2.txt", "newer", t + 3600);
    Tree.AddFile("Backup/Proj/a3/top.txt", "other size", t);
    Tree.AddFile("Backup/Proj/a4/stray.txt", "stray", t);
    Tree.AddFile("Backup/Proj/a5/b3/stray2.txt", "stray", t);
    // Refused in the middle of a folder: a folder stands where the copy would go.
    Tree.AddFile("Backup/Proj/a2/b2/f4.txt/inside", "protected", t);
    // Large enough to be copied in several kernel steps while the smaller ones go past it.
    Tree.AddSizedFile("Proj/a4/b1/big.bin", 9 * 1024 * 1024, t, 4);
    // More large files than go side by side at once, among small ones.
    for (int f = 0; f < 6; ++f) {
      Tree.AddSizedFile("Proj/a5/b0/large" + std::to_string(f) + ".bin", 1024 * 1024 + (f + 1) * 4096, t, 10 + f);
    }
  }
  RunRecord Record() {
    RunRecord record;
    for (const std::string& path : Tree.List("Backup")) {
      std::string line = path;
      struct stat st {};
      if (lstat(Tree.Path("Backup/" + path).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        line += " " + Tree.Read("Backup/" + path) + " " + std::to_string(Tree.MTime("Backup/" + path));
      }
      record.Target.push_back(line);
    }
    record.Log = Neutral(Home.Read("Halvoren.Log"), Tree.Root());
    for (int category = 0; category < reporting::kReportCategoryCount; ++category) {
      std::vector<std::string> lines;
      for (const std::string& line : Page(category)) lines.push_back(Neutral(line, Tree.Root()));
      record.Pages.push_back(lines);
    }
    const RunCounters& c = Ctx().Counters;
    record.Counts = {c.TotFilesAdded, c.TotFilesUpdated, c.TotItemsDeleted, c.TotalFilesCheckedValue, c.BytesCopied};
    return record;
  }
};

// The sub-folder names read ahead are those the queue would read itself, for the source and the
// target folders it pairs (a target partner differing in case included); an excluded folder and
// one outside the tree are not read ahead; with room for only a few names the rest still come,
// read next when asked for.
TEST(FolderTreeReadAheadTest, GivesTheNamesTheQueueWouldRead) {
  TempTree tree;
  for (const char* folder : {"src/a/x", "src/a/y/deep", "src/b", "src/skip/inner", "src/.hid/in", "dst/src/A/x",
                             "dst/src/b/old"}) {
    tree.AddFolder(folder);
  }
  tree.AddFile("src/a/file.txt", "f");
  platform::PosixFileSystem fs;
  const std::string skip = tree.Path("src/skip/");
  for (const std::size_t most : {std::size_t{4096}, std::size_t{2}}) {
    SCOPED_TRACE(most);
    FolderTreeReadAhead ahead(fs, tree.Path("src"), tree.Path("dst/src"), {skip}, 4, most);
    auto sorted = [](std::vector<std::string> v) {
      std::sort(v.begin(), v.end());
      return v;
    };
    // Asked as the queue asks: depth first in the order the folder gives its names, the source's
    // names before the target's, each checked against a read of its own.
    int asked = 0;
    std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& source,
                                                                           const std::string& target) {
      std::vector<std::string> sourceNames;
      for (const bool hiddenToo : {false, true}) {
        const std::string& folder = hiddenToo ? target : source;
        SCOPED_TRACE(folder);
        auto names = ahead.Take(folder, hiddenToo);
        ASSERT_TRUE(names.has_value()) << "read ahead";
        ++asked;
        auto expected = platform::SubFolderNames(fs, folder, hiddenToo);
        EXPECT_EQ(names->Error, expected.Error);
        EXPECT_EQ(sorted(names->Value), sorted(expected.Value));
        EXPECT_FALSE(ahead.Take(folder, hiddenToo).has_value()) << "given once";
        if (!hiddenToo) sourceNames = names->Value;
      }
      for (const std::string& name : sourceNames) {
        if (source + name + "/" == skip) continue;
        std::string targetName = name == "a" ? "A" : name;
        walk(source + name + "/", target + targetName + "/");
      }
    };
    walk(tree.Path("src/"), tree.Path("dst/src/"));
    EXPECT_EQ(asked, 12) << "six pairs";
    EXPECT_FALSE(ahead.Take(skip, false).has_value()) << "an excluded folder is not read";
    EXPECT_FALSE(ahead.Take(tree.Path("elsewhere/"), false).has_value());
  }
}

// The same tree synchronised with the walk reading every folder itself and with listings read
// ahead, copying one file after another and several side by side, leaves the same target, log,
// report pages and counts, with and without deletions.
TEST(ReadAheadOrderTest, ARunReadsTheSameWithAndWithoutReadAhead) {
  struct Mode {
    int Threads;
    int Copies;
  };
  // 32 in flight hands the rows to the threads in groups.
  const Mode modes[] = {{8, 1}, {0, 8}, {8, 8}, {8, 32}};
  const std::vector<std::function<void(SyncContext&)>> setups = {
      [](SyncContext&) {},
      [](SyncContext& context) {
        SetOption(context, Option::DeleteUnmatched, true);
        SetOption(context, Option::DeletionDelay, 0);
      },
      [](SyncContext& context) { SetOption(context, Option::AlwaysOverWrite, true); },
  };
  for (std::size_t s = 0; s < setups.size(); ++s) {
   for (const Mode& mode : modes) {
    SCOPED_TRACE(::testing::Message() << "setup " << s << ", threads " << mode.Threads << ", copies " << mode.Copies);
    OrderRun sequential(0);
    OrderRun ahead(mode.Threads, mode.Copies);
    setups[s](sequential.Ctx());
    setups[s](ahead.Ctx());
    const std::size_t descriptors = OpenDescriptors();
    SyncButtonClick(sequential.Ctx(), Originator::SyncButton);
    SyncButtonClick(ahead.Ctx(), Originator::SyncButton);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a copy left its files open";
    const RunRecord one = sequential.Record();
    const RunRecord two = ahead.Record();
    const auto& messages = one.Pages[reporting::kMessages];
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& line) { return line.find("f4.txt") != std::string::npos; }))
        << "the folder in the copy's way is a failure in the middle of its folder";
    EXPECT_EQ(one.Target, two.Target);
    EXPECT_EQ(one.Log, two.Log);
    EXPECT_EQ(one.Pages, two.Pages);
    EXPECT_EQ(one.Counts, two.Counts);
    EXPECT_GT(one.Counts[0], 100) << "the run copied the tree";
    EXPECT_EQ(ahead.Ctx().State.ReadAhead, nullptr) << "the walk let its read-ahead go";
    // And the second run, which finds everything in place (and, always overwriting, replaces
    // every file, whose old files it frees only at the close of the copies), reads alike too.
    SyncButtonClick(sequential.Ctx(), Originator::SyncButton);
    SyncButtonClick(ahead.Ctx(), Originator::SyncButton);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a replaced file was left open";
    EXPECT_EQ(sequential.Record(), ahead.Record());
    EXPECT_EQ(ahead.Ctx().State.CopyPool, nullptr);
   }
  }
}

// A stop ends the walk, its read-ahead and the copies in flight; every file under a target name
// is whole, what was copied is what the log and the counts say (copies published ahead of the
// walk included), and nothing is deleted. Stops at several moments, early and late in folders.
TEST(ReadAheadOrderTest, AStopEndsTheReadAheadWithTheWalk) {
  // Stopped after a number of counted copies, with the walk held up there for a moment (a
  // window repainting), so that the copy threads publish ahead of it.
  for (const int stopAfter : {1, 5, 40, 100}) {
    SCOPED_TRACE(stopAfter);
    OrderRun run(8, 8);
    SetOption(run.Ctx(), Option::DeleteUnmatched, true);
    SetOption(run.Ctx(), Option::DeletionDelay, 0);
    int counted = 0;
    run.Host.OnNotice = [&](const ChangeNotice& notice) {
      if (notice.What != Changed::Counters || run.Ctx().State.StopRequest > kNoStop || ++counted != stopAfter) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      StopButtonClick(run.Ctx());
    };
    run.Host.Answers.push_back(kMrYes);
    SyncButtonClick(run.Ctx(), Originator::SyncButton);
    EXPECT_TRUE(run.Ctx().State.RunStopped);
    EXPECT_EQ(run.Ctx().State.ReadAhead, nullptr);
    EXPECT_TRUE(run.Tree.Exists("Backup/Proj/a4/stray.txt"));
    EXPECT_LT(run.Ctx().Counters.TotFilesAdded, 140);
    const std::string log = run.Home.Read("Halvoren.Log");
    const auto lines = [&](const std::string& caption) {
      std::int64_t count = 0;
      for (std::size_t at = log.find(caption); at != std::string::npos; at = log.find(caption, at + 1)) ++count;
      return count;
    };
    std::int64_t whole = 0;
    for (const std::string& path : run.Tree.List("Backup/Proj")) {
      struct stat st {};
      if (lstat(run.Tree.Path("Backup/Proj/" + path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      const std::string copy = run.Tree.Read("Backup/Proj/" + path);
      if (run.Tree.Exists("Proj/" + path) && copy == run.Tree.Read("Proj/" + path)) {
        ++whole;
      } else {
        EXPECT_TRUE(copy == "old" || copy == "newer" || copy == "other size" || copy == "stray" || copy == "protected")
            << path << " holds neither its old bytes nor its source's";
      }
    }
    const RunCounters& counts = run.Ctx().Counters;
    EXPECT_GT(whole, 0);
    EXPECT_EQ(whole, counts.TotFilesAdded + counts.TotFilesUpdated) << "every whole copy is counted, once";
    EXPECT_EQ(lines("  Added: "), counts.TotFilesAdded) << log;
    EXPECT_EQ(lines("Updated: "), counts.TotFilesUpdated) << log;
  }
}

}  // namespace
}  // namespace halvoren::engine
