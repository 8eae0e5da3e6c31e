/*
 * Runs PosixFileSystem's folder listing against real temporary trees and compares names,
 * attributes, times and error codes with literal expectations. The fixture builds a small tree for
 * a test, and its List helper turns a pattern, an attribute mask and a flag into a FindEntries
 * call on the tree's root; Names and Find make the result comparable whatever order the folder
 * gives. The later tests build trees of their own: thousands of files that take many directory
 * reads, the callback form ForEachEntry on a direct and a forwarding file system, and a network
 * path served from a folder under XDG_RUNTIME_DIR.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_time.h"
#include "platform/forwarding_file_system.h"
#include "platform/posix_file_system.h"
#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using testing::LocalTime;
using testing::ScopedEnv;
using testing::TempTree;

// The directory bit is left out on purpose: a test that wants folders in the result adds
// kAttrDirectory itself.
constexpr std::uint32_t kFileAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// Sorted, because a folder's own order is unspecified. Duplicates are kept, which lets a caller
// look for an entry listed twice by comparing neighbours.
std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& entry : entries) names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  return names;
}

// The match is exact, including case. The result points into the caller's vector, so it holds
// while that vector lives unchanged; an absent name gives null, which has to be checked before
// use.
const DirEntry* Find(const std::vector<DirEntry>& entries, const std::string& name) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const DirEntry& e) { return e.Name == name; });
  return it == entries.end() ? nullptr : &*it;
}

// Writes the bytes as given, so a test can store text that SetAttributes would not produce. The
// length comes from the string, so NUL bytes inside the value are written too, and the flags value
// 0 lets the call create or replace the attribute.
bool StoreRaw(const std::string& path, const std::string& value) {
  return setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
}

// GoogleTest makes a new fixture object for each test, so files a test adds or changes in tree_ do
// not reach the next one.
class FindEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The modification time has an odd second, 31, so that EntryFields can see the packed time
    // round down to 30 while ModifiedSeconds keeps the full value.
    tree_.AddFile("report.doc", "hello", kReportTime);
    tree_.AddFile("Notes.DOC", "n");
    // A name without a dot, to show that "*.*" takes it as well.
    tree_.AddFile("readme", "r");
    tree_.AddFile("a.txt", "a");
    tree_.AddFile("ab.txt", "ab");
    tree_.AddFile(".profile", "p");
    tree_.AddFolder("sub");
    tree_.AddFolder(".git");
    // Both targets exist, one a file and one a folder, so a listing that followed links would
    // report them as those kinds and the tests would notice.
    tree_.AddSymlink("link.doc", "report.doc");
    tree_.AddSymlink("dirlink", "sub");
    tree_.AddFifo("pipe.doc");
  }

  // The defaults ask for files with any of the four file attributes, without folders, links or
  // special files.
  IoValue<std::vector<DirEntry>> List(const std::string& pattern, std::uint32_t accept = kFileAttributes,
                                      bool others = false) {
    SearchOptions options;
    options.AcceptAttributes = accept;
    options.IncludeOtherKinds = others;
    return fs_.FindEntries(tree_.Root(), pattern, options);
  }

  // Built from local calendar fields because EntryFields compares the packed time with the same
  // fields; a fixed UTC value would make the test depend on the machine's time zone.
  const std::int64_t kReportTime = LocalTime(2021, 6, 15, 10, 20, 31);
  TempTree tree_;
  PosixFileSystem fs_;
};

TEST_F(FindEntriesTest, PatternsAndAcceptedAttributes) {
  using Names_ = std::vector<std::string>;
  // The expected lists stand in the byte order std::sort gives: '.' before capitals, capitals
  // before small letters. A new name has to be put in at that place.
  const Names_ allFiles = {".profile", "Notes.DOC", "a.txt", "ab.txt", "readme", "report.doc"};
  struct Case {
    const char* Pattern;
    std::uint32_t Accept;
    Names_ Expected;
  };
  // Matching ignores case, so "*.DOC" takes report.doc and "README" takes readme. "?" stands for
  // exactly one character, which leaves ab.txt out of "?.txt". The link and the pipe also end in
  // .doc but are missing from the "*.DOC" result, since other kinds were not asked for.
  const Case cases[] = {
      {"*", kFileAttributes, allFiles},
      {"*.*", kFileAttributes, allFiles},
      {"*.DOC", kFileAttributes, {"Notes.DOC", "report.doc"}},
      {"?.txt", kFileAttributes, {"a.txt"}},
      {"README", kFileAttributes, {"readme"}},
      {"nothing*", kFileAttributes, {}},
      {"*", kFileAttributes | kAttrDirectory, {".git", ".profile", "Notes.DOC", "a.txt", "ab.txt", "readme",
                                                "report.doc", "sub"}},
      // Without hidden, dot names stay out, folders among them.
      {"*", kAttrReadOnly | kAttrArchive | kAttrDirectory, {"Notes.DOC", "a.txt", "ab.txt", "readme", "report.doc",
                                                             "sub"}},
      // Plain files pass whatever is asked for: read-only and archive are always accepted.
      {"*", 0, {"Notes.DOC", "a.txt", "ab.txt", "readme", "report.doc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Pattern) + " accept " + std::to_string(c.Accept));
    auto found = List(c.Pattern, c.Accept);
    // A pattern that matches nothing is still a successful read with an empty list, as the
    // "nothing*" case requires; an error is kept for a folder that cannot be read.
    ASSERT_TRUE(found) << found.Error;
    EXPECT_EQ(Names(found.Value), c.Expected);
  }
}

TEST_F(FindEntriesTest, EntryFields) {
  tree_.AddFile("locked", "1234567");
  // Mode 0444 removes every write bit, which is what has to turn up as the read-only attribute.
  ASSERT_EQ(chmod(tree_.Path("locked").c_str(), 0444), 0);
  auto found = List("*", kFileAttributes | kAttrDirectory);
  ASSERT_TRUE(found);

  const DirEntry* report = Find(found.Value, "report.doc");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->Kind, EntryKind::File);
  EXPECT_EQ(report->Size, 5);
  EXPECT_EQ(report->ModifiedSeconds, kReportTime);
  // Packed DOS times count seconds in steps of two, so 10:20:31 comes out as 10:20:30.
  EXPECT_EQ(report->DosTime, PackDosDateTime({2021, 6, 15, 10, 20, 30}));
  EXPECT_TRUE(report->TimeValid);
  // A file with no stored attributes counts as archive, and the bits derived from its mode or name
  // are added to that: read-only for "locked", hidden for ".profile".
  EXPECT_EQ(report->Attributes, kAttrArchive);

  const DirEntry* locked = Find(found.Value, "locked");
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->Attributes, kAttrReadOnly | kAttrArchive);

  const DirEntry* profile = Find(found.Value, ".profile");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->Attributes, kAttrHidden | kAttrArchive);

  const DirEntry* sub = Find(found.Value, "sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Kind, EntryKind::Directory);
  // Folders do not get the archive bit that plain files have; a leading dot still makes them
  // hidden, as .git shows below.
  EXPECT_EQ(sub->Attributes, kAttrDirectory);
  const DirEntry* git = Find(found.Value, ".git");
  ASSERT_NE(git, nullptr);
  EXPECT_EQ(git->Attributes, kAttrDirectory | kAttrHidden);
}

// The first listing accepts every attribute and folders and must still leave these entries out;
// the second sets the flag and must report each with its exact kind.
TEST_F(FindEntriesTest, LinksAndSpecialFilesOnlyWhenAskedFor) {
  auto plain = List("*", kFileAttributes | kAttrDirectory);
  ASSERT_TRUE(plain);
  for (const char* name : {"link.doc", "dirlink", "pipe.doc"}) EXPECT_EQ(Find(plain.Value, name), nullptr) << name;

  tree_.AddSocket("socket.doc");
  // Creating a device node usually needs privileges. When it fails, the device case is skipped and
  // the other kinds are still checked.
  const bool device = tree_.AddDevice("null.doc");
  // The mask holds just the directory bit here, so the links and special files come in through the
  // flag and not through their attributes.
  auto all = List("*", kAttrDirectory, true);
  ASSERT_TRUE(all);
  const std::vector<std::pair<const char*, OtherKind>> others = {
      {"link.doc", OtherKind::SymbolicLink},
      {"dirlink", OtherKind::SymbolicLink},
      {"pipe.doc", OtherKind::Fifo},
      {"socket.doc", OtherKind::Socket},
      {"null.doc", OtherKind::Device},
  };
  for (const auto& [name, kind] : others) {
    if (!device && kind == OtherKind::Device) continue;
    const DirEntry* entry = Find(all.Value, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->Kind, EntryKind::Other) << name;
    EXPECT_EQ(entry->Other, kind) << name;
  }
  EXPECT_NE(Find(all.Value, "sub"), nullptr);
  // Other says something for entries of kind Other; for a folder it stays None.
  EXPECT_EQ(Find(all.Value, "sub")->Other, OtherKind::None);
}

// The two failures must stay distinguishable: a path that does not exist gives ENOENT, an existing
// plain file used as a folder gives ENOTDIR. In both cases the list is empty.
TEST_F(FindEntriesTest, MissingFolderGivesAnErrorAndNothing) {
  SearchOptions options;
  auto found = fs_.FindEntries(tree_.Path("missing/"), "*.*", options);
  EXPECT_EQ(found.Error, ENOENT);
  EXPECT_TRUE(found.Value.empty());
  auto notFolder = fs_.FindEntries(tree_.Path("readme"), "*.*", options);
  EXPECT_EQ(notFolder.Error, ENOTDIR);
  EXPECT_TRUE(notFolder.Value.empty());
}

// The packed form starts at 1980 and has an upper end. Times outside are clamped in DosTime alone,
// while ModifiedSeconds keeps the real time and TimeValid stays true, because the time was read
// even if it cannot be packed.
TEST_F(FindEntriesTest, TimesOutsideThePackedRange) {
  tree_.AddFile("old", "", LocalTime(1979, 12, 31, 23, 59, 58));
  tree_.AddFile("late", "", LocalTime(2050, 1, 1, 12, 0, 0));
  tree_.AddFile("beyond", "", LocalTime(2200, 1, 1, 12, 0, 0));
  auto found = List("*");
  ASSERT_TRUE(found);
  for (const char* name : {"old", "late", "beyond"}) {
    const DirEntry* entry = Find(found.Value, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_TRUE(entry->TimeValid) << name;
  }
  // Two seconds before 1980 is already too early and packs to 0, the value DosTimeBelowFloor
  // recognises.
  EXPECT_EQ(Find(found.Value, "old")->DosTime, 0u);
  EXPECT_TRUE(DosTimeBelowFloor(Find(found.Value, "old")->DosTime));
  EXPECT_EQ(Find(found.Value, "late")->DosTime, PackDosDateTime({2050, 1, 1, 12, 0, 0}));
  EXPECT_FALSE(DosTimeBelowFloor(Find(found.Value, "late")->DosTime));
  // The year 2200 lies past the upper end and takes the last packable time, whereas 2050 still
  // fits and is packed exactly.
  EXPECT_EQ(Find(found.Value, "beyond")->DosTime, kDosTimeLast);
  EXPECT_EQ(Find(found.Value, "beyond")->ModifiedSeconds, LocalTime(2200, 1, 1, 12, 0, 0)) << "the real time is kept";
}

TEST_F(FindEntriesTest, StoredAttributes) {
  tree_.AddFile("sys.dat", "s");
  // This first write also probes for support: where the temporary folder's file system refuses
  // user attributes, the test is skipped instead of failing.
  if (!tree_.SetAttributes("sys.dat", kAttrSystem | kAttrArchive)) GTEST_SKIP() << "no user xattrs here";
  struct Case {
    const char* Name;
    // A std::string and not a char pointer, because the samba value has NUL bytes inside and its
    // length must survive as far as setxattr.
    std::string Stored;
    std::uint32_t Attributes;
  };
  // A stored value replaces the default archive bit, so "6" gives system (4) and hidden (2)
  // without archive, and "0x0" gives no bits at all. The directory bit is dropped for a file. Text
  // that is no number, or an empty value, counts as nothing stored and leaves archive. The samba
  // value is 13 bytes long: four characters, the NUL and eight more.
  const Case cases[] = {
      {"hex", "0x24", kAttrSystem | kAttrArchive},
      {"decimal", "6", kAttrSystem | kAttrHidden},
      {"none", "0x0", 0},
      {"directory-bit", "0x10", 0},
      // Samba's record: the same text, NUL-terminated, in front of binary data.
      {"samba", std::string("0x22\0\x04\x00\x04\x00\x00\x00\x11\x22", 13), kAttrHidden | kAttrArchive},
      {"garbage", "zz", kAttrArchive},
      {"empty", "", kAttrArchive},
  };
  for (const Case& c : cases) {
    tree_.AddFile(c.Name, "");
    ASSERT_TRUE(StoreRaw(tree_.Path(c.Name), c.Stored));
  }
  auto found = List("*");
  ASSERT_TRUE(found);
  for (const Case& c : cases) {
    const DirEntry* entry = Find(found.Value, c.Name);
    ASSERT_NE(entry, nullptr) << c.Name;
    EXPECT_EQ(entry->Attributes, c.Attributes) << c.Name;
    // True even for the garbage and empty values: the flag tells that the stored value was looked
    // at, not that it was usable.
    EXPECT_TRUE(entry->StoredAttributesRead);
  }
  ASSERT_NE(Find(found.Value, "sys.dat"), nullptr);
  EXPECT_EQ(Find(found.Value, "sys.dat")->Attributes, kAttrSystem | kAttrArchive);

  // A system file is passed over unless system files are asked for.
  auto withoutSystem = List("*", kAttrReadOnly | kAttrHidden | kAttrArchive);
  ASSERT_TRUE(withoutSystem);
  EXPECT_EQ(Find(withoutSystem.Value, "sys.dat"), nullptr);
  // A file whose stored bits are 0 has nothing the mask could reject, so it stays listed.
  EXPECT_NE(Find(withoutSystem.Value, "none"), nullptr);

  // Without reading the stored bits every file looks like one that has none.
  SearchOptions quick;
  quick.ReadStoredAttributes = false;
  // The same file that was rejected as a system file above is found here, as plain archive, since
  // its system bit was never read.
  auto unread = fs_.FindEntries(tree_.Root(), "sys.dat", quick);
  ASSERT_TRUE(unread);
  ASSERT_EQ(unread.Value.size(), 1u);
  EXPECT_EQ(unread.Value[0].Attributes, kAttrArchive);
  EXPECT_FALSE(unread.Value[0].StoredAttributesRead);
}

TEST_F(FindEntriesTest, StoredBitsOfAFolder) {
  // Just the hidden bit is stored. The directory bit in the last check comes from the entry's
  // kind, and the stored bit decides whether the folder is listed: without hidden in the mask it
  // stays out.
  if (!tree_.SetAttributes("sub", kAttrHidden)) GTEST_SKIP() << "no user xattrs here";
  auto found = List("*", kAttrDirectory);
  ASSERT_TRUE(found);
  EXPECT_EQ(Find(found.Value, "sub"), nullptr);
  auto hidden = List("*", kAttrDirectory | kAttrHidden);
  ASSERT_TRUE(hidden);
  ASSERT_NE(Find(hidden.Value, "sub"), nullptr);
  EXPECT_EQ(Find(hidden.Value, "sub")->Attributes, kAttrDirectory | kAttrHidden);
}

// A folder whose entries fill the directory buffer many times over: each listed once, with its
// status, whatever pattern takes them all.
TEST(FindEntriesLargeFolder, EveryEntryOnceAcrossManyDirectoryReads) {
  TempTree tree;
  tree.AddFolder("big");
  constexpr int kFiles = 3000;
  // With the number and ".dat" a name reaches up to 128 characters, so 3000 of them come to
  // several hundred thousand bytes of names.
  const std::string stem(120, 'n');
  // Each file holds its own number as text, so its size is the number of digits: 1 byte for file
  // 0, 4 bytes for file 2999.
  for (int i = 0; i < kFiles; ++i) tree.AddFile("big/" + stem + std::to_string(i) + ".dat", std::to_string(i));
  tree.AddFolder("big/sub");
  PosixFileSystem fs;
  // The first two patterns take the folder "sub" too; "N*.DAT" takes every file, ignoring case,
  // but not the folder.
  for (const char* pattern : {"*.*", "*", "N*.DAT"}) {
    SCOPED_TRACE(pattern);
    SearchOptions options;
    options.AcceptAttributes = kFileAttributes | kAttrDirectory;
    auto found = fs.FindEntries(tree.Path("big"), pattern, options);
    ASSERT_TRUE(found) << found.Error;
    std::vector<std::string> names = Names(found.Value);
    // The names are sorted, so an entry listed twice would stand beside itself.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "no entry twice";
    const bool folderToo = std::string(pattern) != "N*.DAT";
    // 3001 entries for the first two patterns, 3000 for the third.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kFiles) + (folderToo ? 1 : 0));
    const DirEntry* last = Find(found.Value, stem + std::to_string(kFiles - 1) + ".dat");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Size, static_cast<std::int64_t>(std::to_string(kFiles - 1).size()));
  }
}

// The entries handed on one at a time are FindEntries' own, after a count that holds them all;
// a false answer ends the read, and a folder that cannot be read hands on nothing. The plain form
// (a file system of its own kind) behaves the same.
TEST(ForEachEntryTest, TheSameEntriesAsFindEntriesOneAtATime) {
  TempTree tree;
  tree.AddFolder("big");
  // Odd numbers get .txt and even ones .dat, so "*.TXT" takes 1250 of the 2500 files.
  for (int i = 0; i < 2500; ++i) tree.AddFile("big/f" + std::to_string(i) + (i % 2 ? ".txt" : ".dat"), "x");
  tree.AddFolder("big/sub");
  tree.AddFile("big/.hidden", "h");
  PosixFileSystem posix;
  ForwardingFileSystem plain(posix);  // its ForEachEntry is FileSystem's, over FindEntries
  SearchOptions options;
  // Neither hidden nor directory is accepted, so .hidden and sub must be missing from both forms
  // of the read.
  options.AcceptAttributes = kAttrReadOnly | kAttrArchive;
  // The casts give the braced list one element type; both objects are then used through the
  // FileSystem interface.
  for (FileSystem* fs : {static_cast<FileSystem*>(&posix), static_cast<FileSystem*>(&plain)}) {
    for (const char* pattern : {"*.*", "*.TXT"}) {
      SCOPED_TRACE(pattern);
      auto found = fs->FindEntries(tree.Path("big"), pattern, options);
      ASSERT_TRUE(found);
      std::size_t expected = 0;
      int expectCalls = 0;
      std::vector<DirEntry> taken;
      // The first callback receives the count, the second one entry at a time. The entry callback
      // checks that the count has already arrived.
      const IoStatus read = fs->ForEachEntry(
          tree.Path("big"), pattern, options,
          [&](std::size_t most) {
            ++expectCalls;
            expected = most;
          },
          [&](DirEntry& entry) {
            EXPECT_EQ(expectCalls, 1) << "the count comes first, once";
            taken.push_back(entry);
            return true;
          });
      ASSERT_TRUE(read) << read.Error;
      EXPECT_EQ(Names(taken), Names(found.Value));
      // The count is an upper bound, good for reserving room, and may exceed what the pattern and
      // mask let through.
      EXPECT_GE(expected, taken.size());
      EXPECT_EQ(Find(taken, ".hidden"), nullptr);
    }
    // The tenth call returns false, since 10 < 10 fails, and no eleventh may follow. Stopping
    // early is not an error, so the status stays good.
    int calls = 0;
    EXPECT_TRUE(fs->ForEachEntry(tree.Path("big"), "*.*", options, [](std::size_t) {},
                                 [&](DirEntry&) { return ++calls < 10; }));
    EXPECT_EQ(calls, 10) << "a false answer ends the read";
    // Neither callback may run for a missing folder, not even the one that takes the count.
    bool called = false;
    const IoStatus missing = fs->ForEachEntry(
        tree.Path("gone"), "*.*", options, [&](std::size_t) { called = true; },
        [&](DirEntry&) { return called = true; });
    EXPECT_EQ(missing.Error, ENOENT);
    EXPECT_FALSE(called);
  }
}

// A folder large enough that its status calls are shared out over helper threads: every entry is
// handed on once, in the folder's own order, with its own status; a false answer ends the read in
// the middle of a chunk, and reads side by side each get every entry.
TEST(ForEachEntryTest, ALargeFolderReadSideBySideKeepsTheFoldersOrder) {
  TempTree tree;
  tree.AddFolder("huge");
  constexpr int kFiles = 9000;
  // Sizes run from 0 to 6 in turn, so neighbouring files differ and a status attached to the wrong
  // entry shows up. File f8999, for instance, holds 4 bytes.
  for (int i = 0; i < kFiles; ++i) tree.AddFile("huge/f" + std::to_string(i), std::string(static_cast<std::size_t>(i % 7), 'x'));
  tree.AddFolder("huge/sub");
  // The reference order comes straight from readdir, without the two dot entries. The folder must
  // not change after this, or the orders could differ for reasons unrelated to the reader.
  std::vector<std::string> folderOrder;
  if (DIR* dir = opendir(tree.Path("huge").c_str()); dir != nullptr) {
    while (const dirent* item = readdir(dir)) {
      const std::string name = item->d_name;
      if (name != "." && name != "..") folderOrder.push_back(name);
    }
    closedir(dir);
  }
  PosixFileSystem fs;
  SearchOptions options;
  options.AcceptAttributes = kAttrReadOnly | kAttrArchive | kAttrDirectory;
  // The callback gets a mutable entry, so it can be moved out instead of copied. The check inside
  // is an EXPECT because a fatal assertion returns no value and would not compile in a lambda that
  // returns the list.
  const auto readAll = [&] {
    std::vector<DirEntry> taken;
    const IoStatus read = fs.ForEachEntry(tree.Path("huge"), "*.*", options, [](std::size_t) {}, [&](DirEntry& entry) {
      taken.push_back(std::move(entry));
      return true;
    });
    EXPECT_TRUE(read) << read.Error;
    return taken;
  };
  const std::vector<DirEntry> taken = readAll();
  std::vector<std::string> order;
  for (const DirEntry& entry : taken) order.push_back(entry.Name);
  EXPECT_EQ(order, folderOrder);
  for (const DirEntry& entry : taken) {
    // Handled before the size check: "sub" carries no number, and std::stoi would throw on "ub".
    if (entry.Name == "sub") {
      EXPECT_EQ(entry.Kind, EntryKind::Directory);
      continue;
    }
    ASSERT_EQ(entry.Size, std::stoi(entry.Name.substr(1)) % 7) << entry.Name;
    EXPECT_TRUE(entry.TimeValid) << entry.Name;
  }

  int calls = 0;
  EXPECT_TRUE(fs.ForEachEntry(tree.Path("huge"), "*.*", options, [](std::size_t) {},
                              [&](DirEntry&) { return ++calls < 300; }));
  EXPECT_EQ(calls, 300) << "a false answer ends the read";

  // Sized before the threads start, so the references they hold stay valid. Each thread writes its
  // own element, and the values are read after all threads are joined. The four reads share one
  // PosixFileSystem.
  std::vector<std::size_t> counts(4);
  std::vector<std::thread> readers;
  for (std::size_t& count : counts) readers.emplace_back([&] { count = readAll().size(); });
  for (std::thread& reader : readers) reader.join();
  for (const std::size_t count : counts) EXPECT_EQ(count, static_cast<std::size_t>(kFiles + 1));
}

TEST(NetworkPathTest, ReachedThroughTheShareFolder) {
  TempTree tree;
  // The folder name follows GVFS's scheme for a mounted share, with server and share as key=value
  // pairs.
  tree.AddFile("gvfs/smb-share:server=nas,share=media/film.mkv", "abc");
  // Points the lookup of the gvfs folder at this tree, so the test needs no real network mount.
  ScopedEnv runtime("XDG_RUNTIME_DIR", tree.Root());
  PosixFileSystem fs;
  SearchOptions options;
  // Capitals in the server and share names must still find the folder, whose name is in small
  // letters.
  auto found = fs.FindEntries("//NAS/Media/", "*.*", options);
  ASSERT_TRUE(found) << found.Error;
  EXPECT_EQ(Names(found.Value), std::vector<std::string>{"film.mkv"});
  auto stat = fs.Stat("//nas/media/film.mkv", false);
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat.Value.Name, "film.mkv");
  EXPECT_EQ(stat.Value.Size, 3);
  ASSERT_TRUE(fs.CreateFolder("//nas/media/new"));
  EXPECT_TRUE(tree.IsFolder("gvfs/smb-share:server=nas,share=media/new"));
  // While a share is not mounted its paths do not exist.
  EXPECT_EQ(fs.Stat("//nas/other/film.mkv", false).Error, ENOENT);
  EXPECT_EQ(fs.CreateFolder("//nas/other/new").Error, ENOENT);
  EXPECT_EQ(fs.FindEntries("//nas/other", "*.*", options).Error, ENOENT);
  // Free space has no error code here; -1 says that it could not be determined.
  EXPECT_EQ(fs.FreeSpace("//nas/other"), -1);
}

}  // namespace
}  // namespace halvoren::platform
