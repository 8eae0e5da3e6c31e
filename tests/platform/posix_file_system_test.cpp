/*
 * Runs PosixFileSystem and the folder helpers on real files in a temporary tree, then checks the
 * outcome by a second route such as lstat or the tree's own reader. The fixture gives each of its
 * tests a fresh tree and a fresh file system object. The run-root tests build their own objects,
 * because they choose how paths are resolved and control when kept folder handles are dropped.
 * Failures arrive as errno values in Error. Unnamed files and user extended attributes depend on
 * the machine, so they are probed first and lead to a skip or a smaller expectation.
 */
#include "platform/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_time.h"
#include "support/deep_folders.h"
#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using testing::LocalTime;
using testing::TempTree;

// Uses lstat, so the bits of a link would be its own and not its target's. If lstat fails, the
// test is marked failed and the zeroed struct yields 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The umask can only be read by setting it, so a value goes in for a moment and the old one is put
// back. It belongs to the whole process: a file created by another thread between the two calls
// would get 022.
mode_t CurrentUmask() {
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// Tries a real write, since support for user attributes depends on the file system under the path.
// The probe attribute stays on the file. It needs write permission, so call this before the file
// is made read-only.
bool XattrsWork(const std::string& path) {
  return setxattr(path.c_str(), "user.halvoren-probe", "1", 1, 0) == 0;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  std::string ReadAll(FileHandle handle) {
    std::string content;
    // Four bytes force several reads and so test that the position moves on: the 19 characters of
    // "first part and more" need at least five reads, then one that returns 0.
    char buffer[4];
    for (;;) {
      auto got = fs_.Read(handle, buffer, sizeof buffer);
      EXPECT_TRUE(got) << got.Error;
      if (!got || got.Value == 0) break;
      content.append(buffer, got.Value);
    }
    return content;
  }

  // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, and
  // the calling test goes on.
  void WriteFile(const std::string& name, const std::string& content, bool append) {
    auto out = fs_.OpenWrite(tree_.Path(name), append);
    ASSERT_TRUE(out) << out.Error;
    ASSERT_TRUE(fs_.Write(out.Value, content.data(), content.size()));
    ASSERT_TRUE(fs_.Sync(out.Value));
    ASSERT_TRUE(fs_.Close(out.Value));
  }

  // Declared before fs_ so that it is destroyed after it: the file system object goes first, while
  // the tree still stands.
  TempTree tree_;
  PosixFileSystem fs_;
};

TEST_F(PosixFileSystemTest, WriteAppendTruncateAndRead) {
  WriteFile("f", "first part", false);
  // New files ask for 0666 and the umask takes bits away: with 022 the result is 0644.
  EXPECT_EQ(ModeOf(tree_.Path("f")), 0666 & ~CurrentUmask());
  WriteFile("f", " and more", true);
  EXPECT_EQ(tree_.Read("f"), "first part and more");
  auto in = fs_.OpenRead(tree_.Path("f"));
  ASSERT_TRUE(in);
  EXPECT_EQ(ReadAll(in.Value), "first part and more");
  ASSERT_TRUE(fs_.Close(in.Value));
  // Shorter than the old content on purpose. Without truncation the file would read "newst part
  // and more".
  WriteFile("f", "new", false);
  EXPECT_EQ(tree_.Read("f"), "new");
}

TEST_F(PosixFileSystemTest, OpeningRefusesAnythingButRegularFiles) {
  tree_.AddFile("target", "keep");
  tree_.AddSymlink("link", "target");
  tree_.AddFifo("pipe");
  tree_.AddFolder("folder");
  struct Case {
    const char* Name;
    int ReadError;
    int WriteError;
  };
  // A FIFO without a writer must not block the open.
  const Case cases[] = {
      {"link", ELOOP, ELOOP},
      {"pipe", EINVAL, ENXIO},
      {"folder", EISDIR, EISDIR},
      {"missing/file", ENOENT, ENOENT},
  };
  // The two errors for the pipe differ because the kernel treats the directions differently. A
  // non-blocking open for reading succeeds without a writer, so the refusal has to come from a
  // look at the file type; one for writing without a reader fails by itself with ENXIO.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(fs_.OpenRead(tree_.Path(c.Name)).Error, c.ReadError);
    EXPECT_EQ(fs_.OpenWrite(tree_.Path(c.Name), false).Error, c.WriteError);
    EXPECT_EQ(fs_.OpenWrite(tree_.Path(c.Name), true).Error, c.WriteError);
  }
  // An open for writing that followed the link would have emptied the target before any error
  // could be reported.
  EXPECT_EQ(tree_.Read("target"), "keep");
}

TEST_F(PosixFileSystemTest, StatDoesNotFollowLinks) {
  // The second is even because DOS times count seconds in steps of two; an odd one would not match
  // the packed value below.
  tree_.AddFile("target", "12345", testing::LocalTime(2020, 1, 2, 3, 4, 6));
  tree_.AddSymlink("link", "target");
  tree_.AddFifo("pipe");
  tree_.AddFolder("folder");
  auto file = fs_.Stat(tree_.Path("target"), true);
  ASSERT_TRUE(file);
  EXPECT_EQ(file.Value.Name, "target");
  EXPECT_EQ(file.Value.Kind, EntryKind::File);
  EXPECT_EQ(file.Value.Size, 5);
  EXPECT_EQ(file.Value.DosTime, PackDosDateTime({2020, 1, 2, 3, 4, 6}));
  // The trailing slash must not end up in the name or leave it empty.
  auto folder = fs_.Stat(tree_.Path("folder/"), false);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder.Value.Name, "folder");
  EXPECT_EQ(folder.Value.Kind, EntryKind::Directory);
  EXPECT_EQ(fs_.Stat(tree_.Path("link"), false).Error, ELOOP);
  EXPECT_EQ(fs_.Stat(tree_.Path("pipe"), false).Error, EINVAL);
  EXPECT_EQ(fs_.Stat(tree_.Path("missing"), false).Error, ENOENT);
}

TEST_F(PosixFileSystemTest, RenameRemoveAndFolders) {
  tree_.AddFile("a", "A");
  ASSERT_TRUE(fs_.Rename(tree_.Path("a"), tree_.Path("b")));
  EXPECT_FALSE(tree_.Exists("a"));
  EXPECT_EQ(tree_.Read("b"), "A");
  // The first rename has already taken "a" away, so the source is missing now.
  EXPECT_EQ(fs_.Rename(tree_.Path("a"), tree_.Path("c")).Error, ENOENT);

  // Removing a link removes the link, never what it points to.
  tree_.AddSymlink("link", "b");
  ASSERT_TRUE(fs_.RemoveFile(tree_.Path("link")));
  EXPECT_FALSE(tree_.Exists("link"));
  EXPECT_TRUE(tree_.Exists("b"));
  ASSERT_TRUE(fs_.RemoveFile(tree_.Path("b")));
  EXPECT_EQ(fs_.RemoveFile(tree_.Path("b")).Error, ENOENT);

  ASSERT_TRUE(fs_.CreateFolder(tree_.Path("d")));
  EXPECT_EQ(fs_.CreateFolder(tree_.Path("d")).Error, EEXIST);
  // Only the last folder of a path is created; a missing parent is an error.
  EXPECT_EQ(fs_.CreateFolder(tree_.Path("x/y")).Error, ENOENT);
  tree_.AddFile("d/inner", "");
  EXPECT_EQ(fs_.RemoveFolder(tree_.Path("d")).Error, ENOTEMPTY);
  tree_.Remove("d/inner");
  ASSERT_TRUE(fs_.RemoveFolder(tree_.Path("d")));
  EXPECT_FALSE(tree_.Exists("d"));
}

TEST_F(PosixFileSystemTest, UnnamedFileGetsItsNameOnlyWhenLinked) {
  auto unnamed = fs_.CreateUnnamed(tree_.Root());
  // EOPNOTSUPP comes from a file system without O_TMPFILE. EISDIR comes from a kernel that does
  // not know the flag and sees only an attempt to open a folder for writing.
  if (!unnamed && (unnamed.Error == EOPNOTSUPP || unnamed.Error == EISDIR)) {
    GTEST_SKIP() << "no O_TMPFILE on this file system";
  }
  ASSERT_TRUE(unnamed) << unnamed.Error;
  ASSERT_TRUE(fs_.Write(unnamed.Value, "payload", 7));
  // The data is written, yet the folder must still look empty, so nobody can come across a
  // half-written file.
  EXPECT_TRUE(tree_.List().empty());
  ASSERT_TRUE(fs_.LinkUnnamed(unnamed.Value, tree_.Path("final")));
  tree_.AddFile("taken", "old");
  // Linking never replaces an existing file. The same handle already has the name "final", and the
  // failed second link must leave both files as they are.
  EXPECT_EQ(fs_.LinkUnnamed(unnamed.Value, tree_.Path("taken")).Error, EEXIST);
  ASSERT_TRUE(fs_.Close(unnamed.Value));
  EXPECT_EQ(tree_.Read("final"), "payload");
  EXPECT_EQ(tree_.Read("taken"), "old");
  // Private until its writer gives it its final bits, whatever the umask.
  EXPECT_EQ(ModeOf(tree_.Path("final")), 0600u);
}

TEST_F(PosixFileSystemTest, ReadOnlyRoundTrip) {
  tree_.AddFile("f", "x");
  // Sets the mode outright so that the umask has no say in the numbers below. The group's write
  // bit is there to show what is lost: 0664 becomes 0444.
  ASSERT_EQ(chmod(tree_.Path("f").c_str(), 0664), 0);
  ASSERT_TRUE(fs_.SetAttributes(tree_.Path("f"), kAttrReadOnly | kAttrArchive));
  EXPECT_EQ(ModeOf(tree_.Path("f")), 0444);
  auto attributes = fs_.GetAttributes(tree_.Path("f"));
  ASSERT_TRUE(attributes);
  EXPECT_NE(attributes.Value & kAttrReadOnly, 0u);
  // Clearing read-only gives back the owner's write bit only.
  ASSERT_TRUE(fs_.SetAttributes(tree_.Path("f"), kAttrArchive));
  // 0444 plus the owner's 0200 gives 0644. The group's bit from the original 0664 is not
  // remembered.
  EXPECT_EQ(ModeOf(tree_.Path("f")), 0644);
  EXPECT_EQ(fs_.GetAttributes(tree_.Path("f")).Value & kAttrReadOnly, 0u);

  tree_.AddFolder("folder");
  ASSERT_EQ(chmod(tree_.Path("folder").c_str(), 0755), 0);
  ASSERT_TRUE(fs_.SetAttributes(tree_.Path("folder"), kAttrReadOnly));
  EXPECT_EQ(ModeOf(tree_.Path("folder")), 0555);
  // The directory bit is reported although it was never passed to SetAttributes.
  EXPECT_EQ(fs_.GetAttributes(tree_.Path("folder")).Value, kAttrReadOnly | kAttrDirectory);
}

TEST_F(PosixFileSystemTest, StoredBitsRoundTrip) {
  tree_.AddFile("f", "x");
  if (!XattrsWork(tree_.Path("f"))) GTEST_SKIP() << "no user xattrs here";
  struct Case {
    std::uint32_t Set;
    std::uint32_t Read;
  };
  // The rows run in order on one file, so each must replace what the row before stored; {0, 0}
  // proves that hidden is really cleared. The last row starts from a file without write bits,
  // where the kernel refuses user attributes to an ordinary owner until write permission is back.
  const Case cases[] = {
      {kAttrSystem | kAttrArchive, kAttrSystem | kAttrArchive},
      {kAttrHidden, kAttrHidden},
      {0, 0},
      {kAttrReadOnly | kAttrSystem, kAttrReadOnly | kAttrSystem},
      {kAttrArchive, kAttrArchive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Set);
    ASSERT_TRUE(fs_.SetAttributes(tree_.Path("f"), c.Set));
    EXPECT_EQ(fs_.GetAttributes(tree_.Path("f")).Value, c.Read);
  }
  // A leading dot stays hidden whatever is stored.
  tree_.AddFile(".dot", "");
  ASSERT_TRUE(fs_.SetAttributes(tree_.Path(".dot"), kAttrArchive));
  EXPECT_EQ(fs_.GetAttributes(tree_.Path(".dot")).Value, kAttrHidden | kAttrArchive);
}

TEST_F(PosixFileSystemTest, AttributesThroughAHandle) {
  auto out = fs_.OpenWrite(tree_.Path("f"), false);
  ASSERT_TRUE(out);
  // Probed before SetAttributes takes the write bits away; afterwards the probe could fail for
  // that reason alone.
  const bool stored = XattrsWork(tree_.Path("f"));
  ASSERT_TRUE(fs_.SetAttributes(out.Value, kAttrReadOnly | kAttrSystem | kAttrArchive));
  ASSERT_TRUE(fs_.Close(out.Value));
  // Looks at the write bits only, since the read bits depend on the umask.
  EXPECT_EQ(ModeOf(tree_.Path("f")) & 0222, 0u);
  // The system bit needs an extended attribute and is lost without one. Read-only lives in the
  // mode, and archive is expected in either case.
  const std::uint32_t expected = stored ? kAttrReadOnly | kAttrSystem | kAttrArchive : kAttrReadOnly | kAttrArchive;
  EXPECT_EQ(fs_.GetAttributes(tree_.Path("f")).Value, expected);
}

TEST_F(PosixFileSystemTest, AttributeChangesNeverFollowLinks) {
  tree_.AddFile("target", "x");
  ASSERT_EQ(chmod(tree_.Path("target").c_str(), 0644), 0);
  tree_.AddSymlink("link", "target");
  EXPECT_EQ(fs_.SetAttributes(tree_.Path("link"), kAttrReadOnly).Error, ELOOP);
  EXPECT_EQ(fs_.GetAttributes(tree_.Path("link")).Error, ELOOP);
  // The error alone would not prove it: the target's mode must be untouched as well.
  EXPECT_EQ(ModeOf(tree_.Path("target")), 0644);
  EXPECT_EQ(fs_.SetAttributes(tree_.Path("missing"), kAttrReadOnly).Error, ENOENT);
}

TEST_F(PosixFileSystemTest, FileDosTimeRoundTrip) {
  tree_.AddFile("f", "x");
  const std::uint32_t packed = PackDosDateTime({2019, 7, 1, 13, 14, 16});
  ASSERT_TRUE(fs_.SetFileDosTime(tree_.Path("f"), packed));
  auto stat = fs_.Stat(tree_.Path("f"), false);
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat.Value.DosTime, packed);
  EXPECT_EQ(stat.Value.ModifiedSeconds, *UnixFromDosTime(packed));
  struct stat st {};
  ASSERT_EQ(lstat(tree_.Path("f").c_str(), &st), 0);
  // Setting the time moves the access time along with the modification time.
  EXPECT_EQ(st.st_atim.tv_sec, st.st_mtim.tv_sec);

  auto out = fs_.OpenWrite(tree_.Path("g"), false);
  ASSERT_TRUE(out);
  const std::uint32_t other = PackDosDateTime({1995, 12, 24, 18, 0, 0});
  ASSERT_TRUE(fs_.SetFileDosTime(out.Value, other));
  ASSERT_TRUE(fs_.Close(out.Value));
  EXPECT_EQ(fs_.Stat(tree_.Path("g"), false).Value.DosTime, other);

  // February 30 can be packed into the bit fields but names no real day. It must be refused, and
  // the time set earlier must survive.
  const std::uint32_t impossible = PackDosDateTime({2019, 2, 30, 0, 0, 0});
  EXPECT_EQ(fs_.SetFileDosTime(tree_.Path("f"), impossible).Error, EINVAL);
  EXPECT_EQ(fs_.Stat(tree_.Path("f"), false).Value.DosTime, packed);
}

TEST_F(PosixFileSystemTest, ExactFileTimeRoundTrip) {
  auto out = fs_.OpenWrite(tree_.Path("f"), false);
  ASSERT_TRUE(out);
  // A DOS time could hold neither the odd second nor the nanoseconds, so a detour through one
  // would show up here.
  const Timestamp exact{LocalTime(2021, 3, 4, 10, 11, 13), 123'456'789};
  ASSERT_TRUE(fs_.SetFileTime(out.Value, exact));
  ASSERT_TRUE(fs_.Close(out.Value));
  auto stat = fs_.Stat(tree_.Path("f"), false);
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat.Value.Modified(), exact);
  struct stat st {};
  ASSERT_EQ(lstat(tree_.Path("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, exact.Seconds);
  EXPECT_EQ(st.st_atim.tv_nsec, exact.Nanoseconds);
}

TEST_F(PosixFileSystemTest, TimeStepOfAFolder) {
  // The temporary folders of the tests lie on a file system that keeps nanoseconds.
  EXPECT_EQ(fs_.TimeStep(tree_.Root()), kNanosecondStep);
  EXPECT_EQ(fs_.TimeStep(tree_.Path("missing")), kNanosecondStep) << "what cannot be told is taken as fine";
}

// Rounds down to a multiple of the step, which is given in nanoseconds: with 10'000'000, a
// fraction of 123'456'789 becomes 120'000'000. Steps above one second reach into the seconds, so
// 1001 becomes 1000 with the DOS step. Before 1970 the result still goes towards the past: -3 s
// plus half a second is -2.5 s and becomes -4, not -2.
TEST(TimestampTest, TruncatedToStep) {
  struct Case {
    Timestamp Time;
    std::int64_t Step;
    Timestamp Expected;
  } cases[] = {
      {{1001, 123'456'789}, kNanosecondStep, {1001, 123'456'789}},
      {{1001, 123'456'789}, 100, {1001, 123'456'700}},
      {{1001, 123'456'789}, 10'000'000, {1001, 120'000'000}},
      {{1001, 123'456'789}, 1'000'000'000, {1001, 0}},
      {{1001, 123'456'789}, kDosTimeStep, {1000, 0}},
      {{1000, 999'999'999}, kDosTimeStep, {1000, 0}},
      {{-3, 500'000'000}, kDosTimeStep, {-4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step);
    EXPECT_EQ(TruncatedToStep(c.Time, c.Step), c.Expected);
  }
}

TEST_F(PosixFileSystemTest, FreeSpaceOfAFolderOrItsNearestParent) {
  const std::int64_t here = fs_.FreeSpace(tree_.Root());
  EXPECT_GE(here, 0);
  // None of these folders exist, so the answer has to come from the nearest parent that does. Only
  // the sign is checked, because free space can change between two calls.
  EXPECT_GE(fs_.FreeSpace(tree_.Path("missing/deeper/file")), 0);
  EXPECT_EQ(fs_.FreeSpace(""), -1);
}

// Both ways of resolving a path, the single openat2 call and the walk folder by folder, must give
// the same answers, so the whole scene is rebuilt for each.
TEST(PosixRunRootsTest, BelowARootNoLinkIsFollowedAndTheRootItselfMayBeOne) {
  for (bool oneCall : {true, false}) {
    SCOPED_TRACE(oneCall ? "openat2" : "folder by folder");
    TempTree tree;
    tree.AddFile("real/dst/a/f", "inside");
    tree.AddFile("outside/f", "outside");
    // The user's target reached through a link of its own path, as /home may be.
    tree.AddSymlink("chosen", tree.Path("real"));
    PosixFileSystem fs(PosixFileSystem::Options{oneCall});
    fs.SetRunRoots({tree.Path("chosen/dst")});
    ASSERT_TRUE(fs.Stat(tree.Path("chosen/dst/a/f"), false));
    auto written = fs.OpenWrite(tree.Path("chosen/dst/a/new"), false);
    ASSERT_TRUE(written) << written.Error;
    ASSERT_TRUE(fs.Close(written.Value));

    // Swaps the folder for a link to the outside after it has been used, as another program could
    // do in the middle of a run.
    ASSERT_EQ(std::rename(tree.Path("real/dst/a").c_str(), tree.Path("real/dst/a.moved").c_str()), 0);
    tree.AddSymlink("real/dst/a", tree.Path("outside"));
    // A kept handle still leads to the folder itself, wherever it went; freshly resolved, the
    // link is refused.
    auto kept = fs.Stat(tree.Path("chosen/dst/a/new"), false);
    EXPECT_TRUE(kept) << kept.Error;
    // Setting the roots again, even to the same value, drops the kept folder handles, so the next
    // call meets the link.
    fs.SetRunRoots({tree.Path("chosen/dst")});
    // "f" exists behind the link too, so following it would succeed; failure here means the link
    // itself was refused.
    EXPECT_FALSE(fs.Stat(tree.Path("chosen/dst/a/f"), false));
    EXPECT_FALSE(fs.OpenWrite(tree.Path("chosen/dst/a/f"), false));
    EXPECT_FALSE(fs.RemoveFile(tree.Path("chosen/dst/a/f")));
    EXPECT_FALSE(fs.FindEntries(tree.Path("chosen/dst/a/"), "*.*", SearchOptions{}));
    // The source is a real file below the root. Only the destination passes through the link, so
    // both paths must be checked.
    EXPECT_NE(fs.Rename(tree.Path("chosen/dst/a.moved/f"), tree.Path("chosen/dst/a/g")).Error, 0);
    // Going up out of the root is refused as such. A plain lookup would give ENOENT, because there
    // is no "outside" beside the real "dst".
    EXPECT_EQ(fs.Stat(tree.Path("chosen/dst/../outside/f"), false).Error, EXDEV);
    EXPECT_EQ(tree.Read("outside/f"), "outside");
    EXPECT_EQ(tree.List("outside"), (std::vector<std::string>{"f"}));

    // Outside every root the old meaning stays: links along the path are followed.
    fs.SetRunRoots({});
    EXPECT_TRUE(fs.Stat(tree.Path("chosen/dst/a/f"), false));
  }
}

// The kernel takes no path of PATH_MAX bytes or more in one call, so a path twice that long has to
// be resolved in pieces, whichever way is chosen.
TEST(PosixRunRootsTest, PathsLongerThanPathMaxBelowARoot) {
  for (bool oneCall : {true, false}) {
    SCOPED_TRACE(oneCall ? "openat2" : "folder by folder");
    TempTree tree;
    tree.AddFolder("dst");
    testing::DeepFolders deep(tree.Path("dst"), testing::DeepFolders::ChainOfLength(tree.Path("dst"), 2 * PATH_MAX));
    deep.AddFile("inner/f", "deep", 0);
    ASSERT_GT(deep.Path("inner/f").size(), static_cast<std::size_t>(2 * PATH_MAX));
    // A fresh file system has no folder handles kept: each path is resolved from the root.
    PosixFileSystem fs(PosixFileSystem::Options{oneCall});
    fs.SetRunRoots({tree.Path("dst")});
    auto found = fs.Stat(deep.Path("inner/f"), false);
    ASSERT_TRUE(found) << found.Error;
    EXPECT_EQ(found.Value.Size, 4);
    // A second object, so that the listing cannot profit from handles kept by the Stat above.
    PosixFileSystem fresh(PosixFileSystem::Options{oneCall});
    fresh.SetRunRoots({tree.Path("dst")});
    auto listed = fresh.FindEntries(deep.Path("inner/"), "*.*", SearchOptions{});
    ASSERT_TRUE(listed) << listed.Error;
    ASSERT_EQ(listed.Value.size(), 1u);
    EXPECT_EQ(listed.Value[0].Name, "f");
    auto created = fs.CreateFolder(deep.Path("inner/made"));
    EXPECT_TRUE(created) << created.Error;
    EXPECT_TRUE(deep.IsFolder("inner/made"));
    // The flush comes after the run has given up its roots.
    fs.SetRunRoots({});
    auto flushed = fs.FlushFileSystem(deep.Path("inner"));
    EXPECT_TRUE(flushed) << flushed.Error;
  }
}

// A link to a folder does not count as one, while a trailing slash makes no difference.
TEST(FolderQueryTest, OnlyARealFolderIsAFolder) {
  TempTree tree;
  PosixFileSystem fs;
  tree.AddFolder("dir");
  tree.AddFile("file", "x");
  tree.AddSymlink("link", tree.Path("dir"));
  const struct {
    std::string Path;
    bool Folder;
  } cases[] = {
      {tree.Path("dir"), true}, {tree.Path("dir/"), true}, {tree.Path("file"), false},
      {tree.Path("link"), false}, {tree.Path("missing"), false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFolder(fs, c.Path), c.Folder) << c.Path;
}

TEST(FolderQueryTest, SubFolderNamesLeaveOutFilesLinksAndHiddenFoldersUnlessAsked) {
  TempTree tree;
  PosixFileSystem fs;
  tree.AddFolder("top/Plain");
  tree.AddFolder("top/.hidden");
  // One level further down, to show that the listing does not descend.
  tree.AddFolder("top/Plain/below");
  tree.AddFile("top/file", "x");
  tree.AddSymlink("top/link", tree.Path("top/Plain"));
  // The order of a folder listing is not fixed, so names are sorted before they are compared.
  auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  auto plain = SubFolderNames(fs, tree.Path("top/"), false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(sorted(plain.Value), (std::vector<std::string>{"Plain"}));
  auto all = SubFolderNames(fs, tree.Path("top/"), true);
  ASSERT_TRUE(all);
  EXPECT_EQ(sorted(all.Value), (std::vector<std::string>{".hidden", "Plain"}));
  auto missing = SubFolderNames(fs, tree.Path("gone/"), true);
  // A folder that cannot be read must be told apart from one without subfolders, though both give
  // an empty list.
  EXPECT_FALSE(missing);
  EXPECT_TRUE(missing.Value.empty());
}

}  // namespace
}  // namespace halvoren::platform
