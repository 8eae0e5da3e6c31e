/*
 * Runs ZipArchive on real files in a temporary tree and checks the archives both through the class
 * itself and through outside readers, unzip and Python's zipfile. A typical test builds sources in
 * Tree, adds them to an archive, then extracts, lists, deletes or re-encrypts and compares status,
 * events and what is left on disk. Disk is the ordinary file layer; Faults stands in where a read
 * or write has to fail at a chosen point. Event callbacks capture locals by reference, so they
 * have to be set again or cleared before those locals go and the archive is used further.
 */
#include "compression/archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "platform/dos_time.h"
#include "zip_fixture.h"

namespace halvoren::compression {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testing::ReadFile;

// Tree, Disk and Faults come from ZipFixture. Tests put their sources under src/ and their output
// elsewhere, so that src/ can be compared as a whole with what was extracted.
class ArchiveTest : public ::testing::Test, public testing::ZipFixture {
 protected:
  // Three files of different sizes and times in src/, one of them read-only.
  std::vector<std::string> AddSourceFiles() {
    // 13 + 5000 = 5013 bytes. The second 31 is odd, which a DOS time, counting in steps of two
    // seconds, cannot hold as it is.
    Tree.AddFile("src/letter.txt", "Dear reader,\n" + std::string(5000, 'x'), testing::LocalTime(2019, 7, 1, 9, 15, 31));
    // The last even second of February in a year without a leap day: rounding up by one step would
    // carry into the next day, month and hour at once.
    Tree.AddSizedFile("src/data.bin", 300000, testing::LocalTime(2003, 2, 28, 23, 59, 58), 7);
    // A member with no data at all, dated near the start of the DOS range, which begins in 1980.
    Tree.AddFile("src/empty.log", "", testing::LocalTime(1985, 1, 1, 0, 0, 0));
    Tree.SetAttributes("src/data.bin", platform::kAttrReadOnly | platform::kAttrArchive);
    // The order matters: the listing test expects data.bin as member 1 and empty.log as member 2.
    return {Tree.Path("src/letter.txt"), Tree.Path("src/data.bin"), Tree.Path("src/empty.log")};
  }
};

// Goes the full way round twice, once in the clear and once encrypted. Both rounds have to give
// the same snapshot as the source folder.
TEST_F(ArchiveTest, FilesComeBackWithTheirBytesTimesAndReadOnlyBit) {
  const std::vector<std::string> files = AddSourceFiles();
  for (const std::string password : {"", "s3cret pass"}) {
    SCOPED_TRACE("password '" + password + "'");
    testing::TempTree out;
    // The archive object is made before its folder exists. Only Add needs the folder, because that
    // is when the file is written.
    ZipArchive archive(Disk, Tree.Path("dst/DST.ZIP"));
    Tree.AddFolder("dst");
    AddOptions options;
    options.Password = password;
    const ZipOutcome added = archive.Add(files, options);
    ASSERT_EQ(added.Status, ZipStatus::Ok) << added.Detail;
    EXPECT_EQ(added.Processed, 3);

    // An empty name list asks for every member, as the snapshot comparison below bears out.
    const ZipOutcome extracted = archive.Extract({}, out.Root(), password);
    ASSERT_EQ(extracted.Status, ZipStatus::Ok) << extracted.Detail;
    EXPECT_EQ(testing::Snapshot(Disk, out.Root()), testing::Snapshot(Disk, Tree.Path("src")));
    // Masks out the read-only bit alone, so other attribute bits do not decide the result.
    // letter.txt is the counterpart that must come back writable.
    EXPECT_EQ(Disk.GetAttributes(out.Path("data.bin")).Value & platform::kAttrReadOnly, platform::kAttrReadOnly);
    EXPECT_EQ(Disk.GetAttributes(out.Path("letter.txt")).Value & platform::kAttrReadOnly, 0u);
    // Without this the second round would find the first round's archive and update its members
    // instead of adding three to a new one.
    Tree.Remove("dst");
  }
}

TEST_F(ArchiveTest, ListingGivesSizesTimesAndAttributes) {
  Tree.AddFolder("dst");
  ZipArchive archive(Disk, Tree.Path("dst/DST.ZIP"));
  ASSERT_EQ(archive.Add(AddSourceFiles(), {}).Status, ZipStatus::Ok);
  std::int64_t count = 0;
  ASSERT_EQ(archive.Count(count).Status, ZipStatus::Ok);
  EXPECT_EQ(count, 3);

  std::vector<ArchiveMember> members;
  // The listing hands over one member per call, in archive order; they are copied here because the
  // checks run after List has returned.
  archive.Events.OnListing = [&](const ArchiveMember& member) { members.push_back(member); };
  ASSERT_EQ(archive.List().Status, ZipStatus::Ok);
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[1].Name, "data.bin");
  EXPECT_EQ(members[1].Size, 300000);
  EXPECT_GT(members[1].CompressedSize, 0);
  EXPECT_EQ(members[1].DosTime, DosTimeOf(Tree.Path("src/data.bin")));
  EXPECT_EQ(members[1].Attributes, platform::kAttrReadOnly | platform::kAttrArchive);
  EXPECT_EQ(members[2].Size, 0);
  EXPECT_FALSE(members[0].Encrypted);
}

// The 20000 equal bytes in each file would deflate to very little, so a stored member can only be
// due to its extension. old.ARJ in capitals shows that the extension is matched without regard to
// case.
TEST_F(ArchiveTest, StandardToolsReadTheArchiveAndSeeStoredOnlyExtensionsStored) {
  Tree.AddFile("src/notes.txt", std::string(20000, 'n'));
  Tree.AddFile("src/old.ARJ", std::string(20000, 'a'));
  Tree.AddFile("src/inner.zip", std::string(20000, 'z'));
  Tree.AddFile("src/tools.lzh", std::string(20000, 'l'));
  Tree.AddFolder("dst");
  const std::string path = Tree.Path("dst/DST.ZIP");
  ZipArchive archive(Disk, path);
  ASSERT_EQ(archive.Add({Tree.Path("src/notes.txt"), Tree.Path("src/old.ARJ"), Tree.Path("src/inner.zip"),
                         Tree.Path("src/tools.lzh")},
                        {})
                .Status,
            ZipStatus::Ok);

  const auto members = testing::ReadPythonZip(path);
  ASSERT_EQ(members.size(), 4u);
  // In the ZIP format, method 8 is deflate and 0 is stored.
  EXPECT_EQ(members.at("notes.txt").CompressType, 8);
  EXPECT_EQ(members.at("old.ARJ").CompressType, 0);
  EXPECT_EQ(members.at("inner.zip").CompressType, 0);
  EXPECT_EQ(members.at("tools.lzh").CompressType, 0);
  EXPECT_EQ(members.at("old.ARJ").Bytes, std::string(20000, 'a'));

  // unzip -t unpacks each member in memory and checks its CRC; exit status 0 means it found no
  // error.
  const testing::CommandResult test = testing::Run("unzip -tq " + testing::ShellQuoted(path));
  EXPECT_EQ(test.Status, 0) << test.Output;
}

// ZIP encryption covers the contents of members and not their names, so unzip can list the archive
// without a password.
TEST_F(ArchiveTest, EncryptedArchiveListsWithUnzipButOpensOnlyWithItsPassword) {
  Tree.AddFile("src/secret.txt", "the plans");
  Tree.AddFile("src/other.txt", "more plans");
  Tree.AddFolder("dst");
  const std::string path = Tree.Path("dst/DST.ZIP");
  ZipArchive archive(Disk, path);
  AddOptions options;
  options.Password = "right";
  ASSERT_EQ(archive.Add({Tree.Path("src/secret.txt"), Tree.Path("src/other.txt")}, options).Status, ZipStatus::Ok);

  const testing::CommandResult listing = testing::Run("unzip -l " + testing::ShellQuoted(path));
  EXPECT_EQ(listing.Status, 0) << listing.Output;
  EXPECT_THAT(listing.Output, ::testing::HasSubstr("secret.txt"));
  EXPECT_THAT(ReadFile(path), ::testing::Not(::testing::HasSubstr("the plans")));

  testing::TempTree out;
  for (const std::string wrong : {"", "wrong"}) {
    SCOPED_TRACE("password '" + wrong + "'");
    std::vector<std::string> asked;
    // Called when a member does not open with the given password. Returning true goes on to the
    // next member, so both names are asked for once and the outcome is still WrongPassword. The
    // callback refers to this round's list, so each round sets it anew.
    archive.Events.OnPwdQuery = [&](const std::string& name) {
      asked.push_back(name);
      return true;
    };
    const ZipOutcome outcome = archive.Extract({}, out.Root(), wrong);
    EXPECT_EQ(outcome.Status, ZipStatus::WrongPassword);
    EXPECT_THAT(asked, ElementsAre("secret.txt", "other.txt"));
    // A wrong password must not leave empty or half-written files behind.
    EXPECT_THAT(out.List(), IsEmpty());
  }

  // Returning false from the query ends the whole extraction, which is reported as Aborted and not
  // as WrongPassword.
  archive.Events.OnPwdQuery = [](const std::string&) { return false; };
  EXPECT_EQ(archive.Extract({}, out.Root(), "wrong").Status, ZipStatus::Aborted);

  archive.Events.OnPwdQuery = nullptr;
  ASSERT_EQ(archive.Extract({"secret.txt"}, out.Root(), "right").Status, ZipStatus::Ok);
  EXPECT_EQ(out.Read("secret.txt"), "the plans");
  // Only the named member is there, which also shows that the three refused extractions before
  // wrote nothing into this folder.
  EXPECT_THAT(out.List(), ElementsAre("secret.txt"));
}

// Extraction uses just the last part of a stored name, with both slash and backslash as
// separators. So "../escape.txt" becomes out/inner/escape.txt and "win\\dos.txt" becomes
// out/inner/dos.txt. The target lies two levels deep so that a file written one level up would
// land in out/ and show in Tree.List.
TEST_F(ArchiveTest, MembersWithPathsExtractUnderTheirLastNameInsideTheFolder) {
  Tree.AddFolder("out/inner");
  const std::string path = Tree.Path("foreign.zip");
  testing::WritePythonZip(path, {{"../escape.txt", "up"},
                                 {"/etc/absolute.txt", "abs"},
                                 {"a/b/nested.txt", "deep"},
                                 {"win\\dos.txt", "dos"},
                                 {"folder/", ""},
                                 {"sub/..", "dots"},
                                 {".", "dot"}});
  ZipArchive archive(Disk, path);
  const ZipOutcome outcome = archive.Extract({}, Tree.Path("out/inner"), "");

  EXPECT_EQ(outcome.Status, ZipStatus::Ok) << outcome.Detail;
  // Names whose last part is "." or ".." are reported as refused while the outcome stays Ok. The
  // folder entry "folder/" is passed over: it is neither refused nor created.
  EXPECT_THAT(outcome.Refused, UnorderedElementsAre("sub/..", "."));
  EXPECT_THAT(Tree.List(), UnorderedElementsAre("foreign.zip", "out", "out/inner", "out/inner/absolute.txt",
                                                "out/inner/dos.txt", "out/inner/escape.txt", "out/inner/nested.txt"));
  EXPECT_EQ(Tree.Read("out/inner/nested.txt"), "deep");
  // The date and time expected for the members of the Python archive. The second, 8, is even, so
  // the DOS field holds it exactly, as 4 steps of two.
  EXPECT_EQ(DosTimeOf(Tree.Path("out/inner/nested.txt")),
            platform::PackDosDateTime({2021, 3, 4, 5, 6, 8}));

  // A member asked for by its last name is found under its stored path.
  Tree.Remove("out/inner/nested.txt");
  ASSERT_EQ(archive.Extract({"nested.txt"}, Tree.Path("out/inner"), "").Status, ZipStatus::Ok);
  EXPECT_TRUE(Tree.Exists("out/inner/nested.txt"));
}

// Extracts over an existing read-only file, once with the disk running full and once without a
// fault. The old file has to survive the failure whole and be replaced entirely on success.
TEST_F(ArchiveTest, ExtractionReplacesAFileOnlyWhenTheNewOneIsComplete) {
  Tree.AddFile("src/report.txt", std::string(200000, 'N'), testing::LocalTime(2022, 6, 1));
  Tree.AddFolder("dst");
  ZipArchive archive(Faults, Tree.Path("dst/DST.ZIP"));
  ASSERT_EQ(archive.Add({Tree.Path("src/report.txt")}, {}).Status, ZipStatus::Ok);

  struct Case {
    const char* Name;
    bool DiskFull;
  };
  for (const Case& c : {Case{"disk full", true}, Case{"written", false}}) {
    SCOPED_TRACE(c.Name);
    Tree.AddFile("out/report.txt", "old contents", testing::LocalTime(2000, 1, 1));
    // The read-only bit on the old file must not stop the replacement in the second case.
    Tree.SetAttributes("out/report.txt", platform::kAttrReadOnly | platform::kAttrArchive);
    // Forgets the fault of the round before; otherwise the "written" case would fail as well.
    Faults.Clear();
    // The member has 200000 bytes, so writing stops about halfway, after data has already reached
    // the disk. The fault is set after Add, which writes through the same layer and would hit it
    // first.
    if (c.DiskFull) Faults.FailWritesAfterBytes(100000, ENOSPC);
    const ZipOutcome outcome = archive.Extract({"report.txt"}, Tree.Path("out"), "");
    // Holds for both cases: whatever is written on the way must not remain beside the file.
    EXPECT_THAT(Tree.List("out"), ElementsAre("report.txt"));
    if (c.DiskFull) {
      EXPECT_EQ(outcome.Status, ZipStatus::Failed);
      EXPECT_EQ(outcome.SystemError, ENOSPC);
      EXPECT_EQ(Tree.Read("out/report.txt"), "old contents");
    } else {
      EXPECT_EQ(outcome.Status, ZipStatus::Ok) << outcome.Detail;
      EXPECT_EQ(Tree.Read("out/report.txt"), std::string(200000, 'N'));
      EXPECT_EQ(DosTimeOf(Tree.Path("out/report.txt")), DosTimeOf(Tree.Path("src/report.txt")));
    }
    Tree.Remove("out");
  }
}

// Interrupts an Add that replaces one member and adds a large one. Afterwards the archive must be
// the same byte for byte, with no other file next to it.
TEST_F(ArchiveTest, AFailedOrAbortedAddLeavesTheOldArchiveWhole) {
  Tree.AddFile("src/first.txt", "first version");
  // 4 MiB give the Add enough steps to be stopped in the middle, by progress or by a read error.
  Tree.AddSizedFile("src/big.bin", 4 * 1024 * 1024, 0, 3);
  Tree.AddFolder("dst");
  const std::string path = Tree.Path("dst/DST.ZIP");
  ZipArchive archive(Faults, path);
  ASSERT_EQ(archive.Add({Tree.Path("src/first.txt")}, {}).Status, ZipStatus::Ok);
  const std::string before = ReadFile(path);

  struct Case {
    const char* Name;
    bool Abort;
    ZipStatus Expected;
  };
  for (const Case& c : {Case{"abort at 30 %", true, ZipStatus::Aborted}, Case{"read error", false, ZipStatus::Failed}}) {
    SCOPED_TRACE(c.Name);
    Faults.Clear();
    // The twentieth read fails, not the first, so the Add is already under way when the error
    // comes.
    if (!c.Abort) Faults.FailNth(platform::FaultOp::Read, 20, EIO);
    bool big = false;
    // Notes whether big.bin is the file being added, so that progress reported for first.txt
    // cannot set off the abort.
    archive.Events.OnAdding = [&](const std::string& name, std::int64_t) { big = name == "big.bin"; };
    archive.Events.OnStatus = [&](int percent) {
      // Abort is called from inside the callback, while Add is still running; Add then winds up
      // and returns Aborted.
      if (c.Abort && big && percent >= 30) archive.Abort();
    };
    // The new content makes the comparison tell: had the replaced first.txt reached the archive,
    // its bytes would differ from those read before.
    Tree.AddFile("src/first.txt", "second version");
    const ZipOutcome outcome = archive.Add({Tree.Path("src/first.txt"), Tree.Path("src/big.bin")}, {});
    EXPECT_EQ(outcome.Status, c.Expected);
    // An abort is no system error, so the code stays 0; the read error passes its EIO through.
    EXPECT_EQ(outcome.SystemError, c.Abort ? 0 : EIO);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_THAT(Tree.List("dst"), ElementsAre("DST.ZIP"));
  }
}

TEST_F(ArchiveTest, AddingReplacesTheMemberOfTheSameNameAndNeverTheArchiveItself) {
  Tree.AddFile("src/a.txt", "one");
  Tree.AddFile("src/b.txt", "bee");
  Tree.AddFile("src/.hidden", "h");
  Tree.AddFile("again/A.TXT", "two");
  Tree.AddFolder("dst");
  // The archive lies among its own sources, as it does when a folder is compressed into itself.
  const std::string path = Tree.Path("src/SRC.ZIP");
  ZipArchive archive(Disk, path);
  ASSERT_EQ(archive.Add({Tree.Path("src/a.txt")}, {}).Status, ZipStatus::Ok);

  std::vector<std::string> events;
  // The callbacks are set after the first Add, so the list holds the events of the second alone.
  archive.Events.OnAdding = [&](const std::string& name, std::int64_t) { events.push_back("add " + name); };
  archive.Events.OnUpdating = [&](const std::string& name, std::int64_t) { events.push_back("update " + name); };
  AddOptions noHidden;
  noHidden.IncludeHidden = false;
  // Five paths with five fates: A.TXT replaces a.txt, b.txt is new, the archive itself is left
  // out, .hidden falls to the option, and src/none does not exist. The last three are skipped
  // without spoiling the Ok status.
  const ZipOutcome outcome = archive.Add(
      {Tree.Path("again/A.TXT"), Tree.Path("src/b.txt"), path, Tree.Path("src/.hidden"), Tree.Path("src/none")},
      noHidden);
  ASSERT_EQ(outcome.Status, ZipStatus::Ok) << outcome.Detail;
  EXPECT_THAT(events, ElementsAre("update A.TXT", "add b.txt"));
  EXPECT_THAT(outcome.Skipped, ElementsAre(path, Tree.Path("src/.hidden"), Tree.Path("src/none")));
  // The event gave the name as A.TXT, but the member keeps its old spelling a.txt while its
  // content becomes "two".
  EXPECT_THAT(testing::MemberNames(Disk, path), ElementsAre("a.txt", "b.txt"));

  testing::TempTree out;
  ASSERT_EQ(archive.Extract({"a.txt"}, out.Root(), "").Status, ZipStatus::Ok);
  EXPECT_EQ(out.Read("a.txt"), "two");
}

TEST_F(ArchiveTest, DeletingNamedMembersAndTheLastOneRemovesTheFile) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) Tree.AddFile(std::string("src/") + name, name);
  const std::string path = Tree.Path("dst.zip");
  ZipArchive archive(Disk, path);
  ASSERT_EQ(archive.Add({Tree.Path("src/a.txt"), Tree.Path("src/b.txt"), Tree.Path("src/c.txt")}, {}).Status,
            ZipStatus::Ok);
  std::vector<std::string> deleted;
  archive.Events.OnDeleting = [&](const std::string& name) { deleted.push_back(name); };

  // Names match without regard to case. B.TXT means the member already taken by b.txt, so it is
  // neither deleted twice nor reported as skipped; only missing.txt is.
  ZipOutcome outcome = archive.Delete({"b.txt", "missing.txt", "B.TXT"});
  EXPECT_EQ(outcome.Status, ZipStatus::Ok);
  EXPECT_THAT(outcome.Skipped, ElementsAre("missing.txt"));
  EXPECT_THAT(deleted, ElementsAre("b.txt"));
  EXPECT_THAT(testing::MemberNames(Disk, path), ElementsAre("a.txt", "c.txt"));

  // Removing the last members removes the file too, so no empty archive stays behind.
  ASSERT_EQ(archive.Delete({"a.txt", "c.txt"}).Status, ZipStatus::Ok);
  EXPECT_FALSE(Tree.Exists("dst.zip"));
}

// Goes through a wrong old password, a change, and a change to no password. The wrong one has to
// leave the file as it was, byte for byte.
TEST_F(ArchiveTest, ChangingThePasswordReencryptsEveryMember) {
  Tree.AddFile("src/a.txt", "alpha");
  Tree.AddFile("src/b.txt", "beta");
  const std::string path = Tree.Path("dst.zip");
  ZipArchive archive(Disk, path);
  AddOptions options;
  options.Password = "old";
  ASSERT_EQ(archive.Add({Tree.Path("src/a.txt"), Tree.Path("src/b.txt")}, options).Status, ZipStatus::Ok);
  const std::string before = ReadFile(path);

  EXPECT_EQ(archive.ChangePassword("guess", "new").Status, ZipStatus::WrongPassword);
  EXPECT_EQ(ReadFile(path), before);

  ASSERT_EQ(archive.ChangePassword("old", "new").Status, ZipStatus::Ok);
  testing::TempTree out;
  // After the change the old password no longer opens the members, so they have really been
  // encrypted again.
  EXPECT_EQ(archive.Extract({}, out.Root(), "old").Status, ZipStatus::WrongPassword);
  ASSERT_EQ(archive.Extract({}, out.Root(), "new").Status, ZipStatus::Ok);
  EXPECT_EQ(out.Read("b.txt"), "beta");

  // No new password stores the members in the clear, readable by any tool.
  ASSERT_EQ(archive.ChangePassword("new", "").Status, ZipStatus::Ok);
  EXPECT_EQ(testing::ReadPythonZip(path).at("a.txt").Bytes, "alpha");
}

TEST_F(ArchiveTest, MissingAndForeignFilesAreNoArchives) {
  Tree.AddFile("src/a.txt", "alpha");
  ZipArchive missing(Disk, Tree.Path("none.zip"));
  // Starts at -1 so that the 0 below proves Count sets the value even when there is no archive.
  std::int64_t count = -1;
  EXPECT_EQ(missing.Count(count).Status, ZipStatus::NoArchive);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(missing.List().Status, ZipStatus::NoArchive);
  EXPECT_EQ(missing.Extract({}, Tree.Path("src"), "").Status, ZipStatus::NoArchive);
  EXPECT_EQ(missing.Delete({"a.txt"}).Status, ZipStatus::NoArchive);
  // Adding nothing where no archive exists succeeds and creates no file.
  EXPECT_EQ(missing.Add({}, {}).Status, ZipStatus::Ok);
  EXPECT_FALSE(Tree.Exists("none.zip"));

  Tree.AddFile("text.zip", "this is no archive");
  ZipArchive text(Disk, Tree.Path("text.zip"));
  // A file that is there but is no archive gives Failed, not NoArchive, and is not overwritten.
  const ZipOutcome outcome = text.Add({Tree.Path("src/a.txt")}, {});
  EXPECT_EQ(outcome.Status, ZipStatus::Failed);
  EXPECT_FALSE(outcome.Detail.empty());
  EXPECT_EQ(Tree.Read("text.zip"), "this is no archive");
}

// Takes what follows the last slash or backslash. An empty rest, "." and ".." give no name, so
// "folder/" and "a\\." yield nullopt, while ".profile" is an ordinary name.
TEST(MemberFileNameTest, TakesTheLastNameAndRefusesNamesThatAreNoFiles) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"plain.txt", "plain.txt"}, {"../../x", "x"},  {"/etc/passwd", "passwd"}, {"a/b", "b"},
      {"dos\\path.txt", "path.txt"}, {"folder/", std::nullopt}, {"", std::nullopt}, {"..", std::nullopt},
      {"a/..", std::nullopt},        {"a\\.", std::nullopt},    {".profile", ".profile"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(MemberFileName(name), expected) << name;
}

std::uint32_t ModeOf(const std::string& path) {
  // The mask keeps the nine read, write and execute bits and drops set-user, set-group and sticky.
  return static_cast<std::uint32_t>(std::filesystem::status(path).permissions()) & 0777;
}

// The permission bits of each member as python3's zipfile reads them from the Unix attributes.
std::map<std::string, std::uint32_t> MemberModes(const std::string& archive) {
  // Unix systems keep the file mode in the upper 16 bits of a member's external attributes. Python
  // prints it in decimal, 0600 as 384, which the stream below reads back. The newline after the
  // import is needed because a for statement cannot follow a semicolon. Names are split at white
  // space, so they must hold none.
  const testing::CommandResult result = testing::Run(
      "python3 -c 'import sys, zipfile\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): "
      "print(i.filename, (i.external_attr >> 16) & 0o777)' " + testing::ShellQuoted(archive));
  std::map<std::string, std::uint32_t> modes;
  std::istringstream lines(result.Output);
  std::string name;
  std::uint32_t mode = 0;
  while (lines >> name >> mode) modes[name] = mode;
  return modes;
}

// An archive is readable by no one who may not read every file it holds, its members keep the
// bits of their files, and expanding gives each file its bits back.
TEST_F(ArchiveTest, ArchivesKeepPrivateFilesPrivate) {
  struct Case {
    const char* Name;
    std::uint32_t FolderMode;
    std::map<std::string, std::uint32_t> Files;
    // The mode of an archive made beforehand of one file open to all; 0: no archive yet.
    std::uint32_t OldArchiveMode;
    // The mode the archive must have after the Add. It is not simply the bits common to all files:
    // 0644 and 0444 share 0444, yet the owner keeps write access and the archive gets 0644. With
    // 0644 and 0600 the group and others lose reading, which leaves 0600.
    std::uint32_t ArchiveMode;
  };
  const Case cases[] = {
      {"a private file in an open folder", 0755, {{"a.txt", 0644}, {"secret.txt", 0600}}, 0, 0600},
      {"a folder open to its group", 0750, {{"a.txt", 0640}}, 0, 0640},
      {"files open to all", 0755, {{"a.txt", 0644}, {"ro.txt", 0444}}, 0, 0644},
      {"a private file added to an open archive", 0755, {{"secret.txt", 0600}}, 0644, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Tree.Remove("src");
    Tree.Remove("dst");
    Tree.Remove("out");
    Tree.AddFolder("dst");
    Tree.AddFolder("out");
    const std::string path = Tree.Path("dst/DST.ZIP");
    ZipArchive archive(Disk, path);
    if (c.OldArchiveMode != 0) {
      Tree.AddFile("src/open.txt", "open");
      // Set explicitly, so the mode does not depend on the umask of the test run.
      std::filesystem::permissions(Tree.Path("src/open.txt"), std::filesystem::perms(0644));
      ASSERT_EQ(archive.Add({Tree.Path("src/open.txt")}, {}).Status, ZipStatus::Ok);
      // Forces the starting mode after the Add has chosen its own, so the case begins with an
      // archive open to all.
      std::filesystem::permissions(path, std::filesystem::perms(c.OldArchiveMode));
      Tree.Remove("src/open.txt");
    }
    std::vector<std::string> paths;
    for (const auto& [name, mode] : c.Files) {
      Tree.AddFile("src/" + name, name);
      std::filesystem::permissions(Tree.Path("src/" + name), std::filesystem::perms(mode));
      paths.push_back(Tree.Path("src/" + name));
    }
    // The folder mode is set last, once its files are in place, and before the Add that has to
    // take it into account.
    std::filesystem::permissions(Tree.Path("src"), std::filesystem::perms(c.FolderMode));
    ASSERT_EQ(archive.Add(paths, {}).Status, ZipStatus::Ok);
    EXPECT_EQ(ModeOf(path), c.ArchiveMode);

    const std::map<std::string, std::uint32_t> members = MemberModes(path);
    // A member that is absent counts as mode 0, which fails the comparison instead of throwing.
    for (const auto& [name, mode] : c.Files) EXPECT_EQ(members.count(name) ? members.at(name) : 0u, mode) << name;
    ASSERT_EQ(archive.Extract({}, Tree.Path("out"), "").Status, ZipStatus::Ok);
    for (const auto& [name, mode] : c.Files) EXPECT_EQ(ModeOf(Tree.Path("out/" + name)), mode) << name;
    std::filesystem::permissions(Tree.Path("src"), std::filesystem::perms(0755));
  }
}

// Member times are the same moment wherever the archive is read, whatever zone it was made in.
TEST_F(ArchiveTest, MemberTimesHoldAcrossTimeZones) {
  // Restores the time zone when the test ends, also when an ASSERT returns early. It keeps a copy
  // of the old value because setenv may invalidate the pointer getenv gave.
  struct ZoneBack {
    std::string Saved;
    bool Had = false;
    ZoneBack() {
      if (const char* zone = std::getenv("TZ")) {
        Saved = zone;
        Had = true;
      }
    }
    ~ZoneBack() {
      // A TZ that was not set is removed again, since an empty TZ does not mean the same as none.
      // tzset then makes the C library take over the change.
      if (Had) setenv("TZ", Saved.c_str(), 1);
      else unsetenv("TZ");
      tzset();
    }
    static void Use(const char* zone) {
      setenv("TZ", zone, 1);
      tzset();
    }
  } back;
  const std::int64_t moment = 1700000000;  // an even second
  ZoneBack::Use("UTC0");
  Tree.AddFile("src/a.txt", "alpha", moment);
  Tree.AddFolder("dst");
  const std::string path = Tree.Path("dst/DST.ZIP");
  ASSERT_EQ(ZipArchive(Disk, path).Add({Tree.Path("src/a.txt")}, {}).Status, ZipStatus::Ok);

  // POSIX counts offsets westward, so EET-2 is two hours ahead of UTC. The moment is 22:13:20 on
  // 14 November 2023 in UTC and 00:13:20 on the 15th here. A bare DOS time of 22:13:20 read in
  // this zone would be two hours too early.
  ZoneBack::Use("EET-2");
  ZipArchive archive(Disk, path);
  std::uint32_t listed = 0;
  archive.Events.OnListing = [&](const ArchiveMember& member) { listed = member.DosTime; };
  ASSERT_EQ(archive.List().Status, ZipStatus::Ok);
  EXPECT_EQ(listed, DosTimeOf(Tree.Path("src/a.txt"))) << "an edit two hours later would pass unseen";
  Tree.AddFolder("out");
  ASSERT_EQ(archive.Extract({}, Tree.Path("out"), "").Status, ZipStatus::Ok);
  // Compares in seconds since the epoch, so the zone in force has no part in the result.
  EXPECT_EQ(Tree.MTime("out/a.txt"), moment);
}

}  // namespace
}  // namespace halvoren::compression
