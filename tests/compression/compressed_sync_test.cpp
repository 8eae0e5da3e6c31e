/*
 * Drives the compression layer one operation at a time, without a sync run around it. Archive
 * paths are checked as plain text, listings by filling a panel from an archive, and adding or
 * extracting through RunZipOperation. That call takes its inputs from shared state, so
 * ArchiveName, FilesToProcess, ExtractDirectory and the password must be in place before it. Host
 * stands in for the user: its answers and event callback are set up beforehand, and it records the
 * boxes and status texts that are checked afterwards.
 */
#include "compression/compressed_sync.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/file_copy.h"
#include "engine/folder_pass.h"
#include "engine/option_entries.h"
#include "engine/stop_and_errors.h"
#include "zip_fixture.h"

namespace halvoren::compression {
namespace {

using engine::Side;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ReadFile;

class CompressedSyncTest : public ::testing::Test, public testing::ZipFixture {
 protected:
  // Declares a mounted stick in the context alone, so a test can treat that path as a drive root
  // with no such device present.
  CompressedSyncTest() { Ctx().Mounts = {{"/dev/sdz1", "/media/nobody/STICK", "vfat"}}; }

  // Adds the files of src/ named in `names` to `archive` through the layer.
  void MakeArchive(const std::string& archive, const std::vector<std::string>& names, const std::string& password = {}) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(Tree.Path("src/" + name));
    AddOptions options;
    options.Password = password;
    // A failed ASSERT in a helper leaves only the helper; the calling test is marked as failed but
    // carries on.
    ASSERT_EQ(ZipArchive(Disk, archive).Add(paths, options).Status, ZipStatus::Ok);
  }
};

TEST(ArchiveNamingTest, FoldersDriveRootsAndExtensions) {
  const std::vector<platform::MountEntry> mounts = {{"/dev/sdb1", "/media/me/USB", "vfat"}};
  // Run is the name a sync run uses and Command the one the folder commands use. They part only at
  // a root, where Run puts ROOT_ before the name.
  struct Case {
    std::string Folder;
    std::string Ext;
    std::string Run;
    std::string Command;
  };
  // A root is "/", a mount point from the list or a network share itself; the last two need no
  // trailing slash to be recognised, and a trailing slash changes nothing. For "/" no name is
  // left, so Run gives "/ROOT_.ZIP" and Command "/.ZIP".
  const std::vector<Case> cases = {
      {"/back/DOCS", ".ZIP", "/back/DOCS/DOCS.ZIP", "/back/DOCS/DOCS.ZIP"},
      {"/back/DOCS/", ".arc", "/back/DOCS/DOCS.arc", "/back/DOCS/DOCS.arc"},
      {"/", ".ZIP", "/ROOT_.ZIP", "/.ZIP"},
      {"/media/me/USB", ".ZIP", "/media/me/USB/ROOT_USB.ZIP", "/media/me/USB/USB.ZIP"},
      {"/media/me/USB/", ".zip", "/media/me/USB/ROOT_USB.zip", "/media/me/USB/USB.zip"},
      {"//nas/share", ".ZIP", "//nas/share/ROOT_share.ZIP", "//nas/share/share.ZIP"},
      {"//nas/share/docs", ".ZIP", "//nas/share/docs/docs.ZIP", "//nas/share/docs/docs.ZIP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderArchivePath(c.Folder, c.Ext, mounts), c.Run) << c.Folder;
    EXPECT_EQ(CommandArchivePath(c.Folder, c.Ext), c.Command) << c.Folder;
  }

  // A missing dot is added first, then the text is cut to ten characters with the dot included, so
  // both long spellings end as ".LONGEXTEN". Letter case is kept.
  const std::vector<std::pair<std::string, std::string>> extensions = {
      {"ZIP", ".ZIP"}, {"arc", ".arc"}, {".zip", ".zip"}, {".LONGEXTENSION", ".LONGEXTEN"}, {"LONGEXTENSION", ".LONGEXTEN"},
  };
  for (const auto& [text, ext] : extensions) EXPECT_EQ(CompressedExtFrom(text), ext) << text;
}

TEST_F(CompressedSyncTest, FolderArchiveNameTakesTheFolderOfTheSide) {
  Ctx().TargetPanel.Folder = "/media/nobody/STICK";
  CompressedExt = ".arc";
  EXPECT_EQ(FolderArchiveName(Ctx(), *Zip, Side::Target), "/media/nobody/STICK/ROOT_STICK.arc");
  // The source is an ordinary folder, so it gets no ROOT_, but it shares the extension set above.
  EXPECT_EQ(FolderArchiveName(Ctx(), *Zip, Side::Source), Tree.Path("src/src.arc"));
}

TEST_F(CompressedSyncTest, ArchiveMembersGoThroughTheIncludeTextAndTheSelectionRules) {
  Tree.AddFile("src/a.TXT", std::string(3000, 'a'), testing::LocalTime(2020, 1, 2, 3, 4, 6));
  Tree.AddFile("src/b.doc", "bbb");
  Tree.AddFile("src/c.txt", "ccccc", testing::LocalTime(2021, 5, 6, 7, 8, 10));
  // The attributes are set before the archive is made, because the listing below reads them back
  // from the member, not from the file.
  Tree.SetAttributes("src/c.txt", platform::kAttrReadOnly | platform::kAttrArchive);
  Tree.AddFolder("dst");
  const std::string archive = Tree.Path("dst/dst.ZIP");
  MakeArchive(archive, {"a.TXT", "b.doc", "c.txt"});
  engine::SetOption(Ctx(), engine::Option::IncludeString, "*.TXT");

  ListArchive(Ctx(), *Zip, Side::Target);
  EXPECT_EQ(Ctx().Options.IncludeString, "*.TXT;");
  EXPECT_EQ(Ctx().ArchiveName, archive);
  // The pattern matches without regard to case: "*.TXT" also takes c.txt, and only b.doc drops
  // out.
  ASSERT_THAT(Names(Ctx().TargetPanel.List), ElementsAre("a.TXT", "c.txt"));
  const engine::TFileData& c = Ctx().TargetPanel.List.Items[1];
  EXPECT_EQ(c.FileSize, 5);
  EXPECT_GT(c.CompressedSize(), 0);
  EXPECT_EQ(c.FileTime, DosTimeOf(Tree.Path("src/c.txt")));
  EXPECT_EQ(c.AttrLetters(), "ar");
  EXPECT_EQ(c.FolderPath(), Tree.Path("dst/"));
  const ArchivePanel& panel = Zip->Panel(Side::Target);
  EXPECT_TRUE(panel.Red);
  EXPECT_EQ(panel.FileCountText, "2");
  // 3000 + 5 bytes: the sum covers the listed members only, not the 3 bytes of b.doc.
  EXPECT_EQ(Zip->ListedBytes, 3005);
  EXPECT_EQ(panel.FolderSizeText, engine::FormatByteSize(3005));
  EXPECT_THAT(Host.Statuses, Contains("Ready"));

  // The source side of a walk reports what the rules leave out and counts every member.
  Ctx().SourcePanel.Folder = Tree.Path("dst");
  // With this option off, read-only items are left out, which removes c.txt and leaves a.TXT as
  // the only member that passes both rules.
  engine::SetOption(Ctx(), engine::Option::CheckReadOnly, false);
  Ctx().State.OperationActive = true;
  ListArchive(Ctx(), *Zip, Side::Source);
  EXPECT_THAT(Names(Ctx().SourcePanel.List), ElementsAre("a.TXT"));
  // b.doc and c.txt are counted although neither is listed.
  EXPECT_EQ(Ctx().Counters.TotalFileCount, 3);
  EXPECT_THAT(Ctx().Reports.Page(reporting::kExcluded).Lines(), Contains(HasSubstr("Read Only File")));

  // A folder without an archive must empty the panel; otherwise the two members listed earlier
  // would remain.
  Ctx().TargetPanel.Folder = Tree.Path("nothing");
  ListArchive(Ctx(), *Zip, Side::Target);
  EXPECT_THAT(Ctx().TargetPanel.List.Items, IsEmpty());
  EXPECT_EQ(Zip->Panel(Side::Target).FileCountText, "0");
  EXPECT_EQ(Zip->Panel(Side::Target).FolderSizeText, "0");
}

TEST_F(CompressedSyncTest, CompressionSpeedChoosesTheDeflateLevel) {
  Tree.AddFile("src/a.txt", std::string(50000, 'q'));
  Tree.AddFolder("dst");
  // The deflate option bits of the general-purpose flags: 0 normal, 2 maximum, 4 fast.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 2}, {2, 4}};
  for (const auto& [speed, flags] : cases) {
    SCOPED_TRACE(speed);
    engine::SetOption(Ctx(), engine::Option::CompressionSpeed, speed);
    // Each speed gets an archive of its own, so the flags read back cannot be those of a member
    // written at another speed.
    Ctx().ArchiveName = Tree.Path("dst/level" + std::to_string(speed) + ".zip");
    Zip->FilesToProcess = {Tree.Path("src/a.txt")};
    EXPECT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Add), engine::kTransferDone);
    // The operation uses up its file list, which is why the list is filled again on each pass.
    EXPECT_THAT(Zip->FilesToProcess, IsEmpty());
    const auto members = testing::ReadPythonZip(Ctx().ArchiveName);
    EXPECT_EQ(members.at("a.txt").CompressType, 8);
    // The mask 6 keeps just the two deflate option bits, so other flags of the member cannot
    // disturb the comparison. Method 8 above is deflate.
    EXPECT_EQ(members.at("a.txt").FlagBits & 6, flags);
  }
}

TEST_F(CompressedSyncTest, OperationsShowTheirProgress) {
  Tree.AddFile("src/a.txt", std::string(1000, 'a'));
  Tree.AddFile("src/b.txt", std::string(3000, 'b'));
  Tree.AddFolder("dst");
  Ctx().ArchiveName = Tree.Path("dst/dst.ZIP");
  // The gauge is measured against this total: 1000 + 3000 bytes done out of 4000 gives 100.
  Ctx().State.Delta.ComparisonTotal = 4000;
  Zip->FilesToProcess = {Tree.Path("src/a.txt"), Tree.Path("src/b.txt")};
  ASSERT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Add), engine::kTransferDone);
  EXPECT_EQ(Ctx().Counters.CurrentFileNo, 2);
  EXPECT_EQ(Zip->ZipBytesDone, 4000);
  EXPECT_EQ(Ctx().State.Progress.DirGauge, 100);
  EXPECT_EQ(Zip->CompressionMessage, "Writing");
  // After the last file the display moves on to the archive itself, since writing it out is the
  // final stage.
  EXPECT_EQ(Ctx().State.Progress.CurrentFileName, "dst.ZIP");
  EXPECT_FALSE(Zip->CompressionMessageVisible);

  // a.txt is already a member now, so the status says "Updating files" where the first add said
  // "Compressing file".
  Zip->FilesToProcess = {Tree.Path("src/a.txt")};
  ASSERT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Add), engine::kTransferDone);
  // Adding takes full paths of files, extracting takes names of members.
  Zip->FilesToProcess = {"b.txt"};
  Zip->ExtractDirectory = Tree.Path("out");
  Tree.AddFolder("out");
  ASSERT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Extract), engine::kTransferDone);
  EXPECT_EQ(Tree.Read("out/b.txt"), std::string(3000, 'b'));
  for (const char* status : {"Compressing file: a.txt", "Compressing file: b.txt", "Updating files: a.txt",
                             "Expanding file: b.txt"}) {
    EXPECT_THAT(Host.Statuses, Contains(status));
  }
}

TEST_F(CompressedSyncTest, AMemberOfAnotherPasswordIsReportedWithAbortAndIgnore) {
  Tree.AddFile("src/a.txt", "alpha");
  Tree.AddFile("src/b.txt", "beta");
  Tree.AddFolder("dst");
  Tree.AddFolder("out");
  const std::string archive = Tree.Path("dst/dst.ZIP");
  MakeArchive(archive, {"a.txt", "b.txt"}, "right");
  PassWordName = "wrong";

  struct Case {
    int Answer;
    int Result;
    std::size_t Boxes;
    int StopRequest;
  };
  // Ignore goes on to the next member, so both members raise a box and the result is "ignored".
  // Abort ends at the first box and leaves 25 in StopRequest.
  for (const Case& c : {Case{engine::kMrIgnore, engine::kTransferIgnored, 2, 0},
                        Case{engine::kMrAbort, engine::kTransferStopPass, 1, 25}}) {
    SCOPED_TRACE(c.Answer);
    Host.Boxes.clear();
    // Two answers cover the longer case; assigning anew also discards the one Abort leaves unused.
    Host.Answers = {c.Answer, c.Answer};
    Ctx().State.StopRequest = 0;
    Ctx().ArchiveName = archive;
    Zip->ExtractDirectory = Tree.Path("out");
    EXPECT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Extract), c.Result);
    ASSERT_EQ(Host.Boxes.size(), c.Boxes);
    EXPECT_EQ(Host.Boxes[0].Text, "File (a.txt) cannot be accessed.  Password is incorrect!");
    EXPECT_EQ(Host.Boxes[0].ButtonSet, engine::Buttons::AbortIgnore);
    EXPECT_EQ(Ctx().State.StopRequest, c.StopRequest);
    EXPECT_THAT(Tree.List("out"), IsEmpty());
  }
  EXPECT_THAT(Messages(), Contains(HasSubstr("Password is incorrect!")));

  PassWordName = "right";
  // The Abort case left 25 here, which has to be cleared before another operation. Archive and
  // target folder still stand from the loop, and with no files named every member is extracted.
  Ctx().State.StopRequest = 0;
  ASSERT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Extract), engine::kTransferDone);
  EXPECT_THAT(Tree.List("out"), ElementsAre("a.txt", "b.txt"));
}

TEST_F(CompressedSyncTest, AConfirmedStopDuringALargeAddKeepsThePreviousArchive) {
  Tree.AddFile("src/small.txt", "kept as it was");
  // Large enough that the add is still working on this file when events are processed for the
  // twentieth time.
  Tree.AddSizedFile("src/large.bin", 8 * 1024 * 1024, 0, 11);
  Tree.AddFolder("dst");
  const std::string archive = Tree.Path("dst/dst.ZIP");
  MakeArchive(archive, {"small.txt"});
  const std::string before = ReadFile(archive);

  // Stop is pressed part-way through the large file and confirmed.
  Host.Answers = {engine::kMrYes};
  Host.OnProcessEvents = [&](int call) {
    // Raised at exactly one call, so the request is made once and not again after it has been
    // answered.
    if (call == 20) Ctx().State.StopRequest = 1;
  };
  Ctx().ArchiveName = archive;
  Zip->FilesToProcess = {Tree.Path("src/small.txt"), Tree.Path("src/large.bin")};
  EXPECT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Add), engine::kTransferStopPass);
  EXPECT_EQ(ReadFile(archive), before);
  // The unfinished new archive must not stay beside the old one either.
  EXPECT_THAT(Tree.List("dst"), ElementsAre("dst.ZIP"));
  // The stop reaches the walk around the operation.
  EXPECT_EQ(Ctx().State.StopRequest, 25);
  EXPECT_GT(engine::PollStop(Ctx()), 0);
}

TEST_F(CompressedSyncTest, FailuresAreLoggedAndAMissingArchiveIsNoFailure) {
  Tree.AddFile("src/a.txt", "alpha");
  Tree.AddFile("dst/dst.ZIP", "not an archive");
  Ctx().ArchiveName = Tree.Path("dst/dst.ZIP");
  Zip->FilesToProcess = {Tree.Path("src/a.txt")};
  EXPECT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Add), engine::kTransferFailed);
  EXPECT_EQ(Tree.Read("dst/dst.ZIP"), "not an archive");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_THAT(Messages()[0], HasSubstr("compressing"));
  // This failure goes to the message list alone and does not ask the user anything.
  EXPECT_THAT(Host.Boxes, IsEmpty());

  // No src.ZIP exists, so extracting has nothing to do and counts as done. The message count stays
  // at the 1 from the failed add, and no archive is created.
  Ctx().ArchiveName = Tree.Path("src/src.ZIP");
  Zip->ExtractDirectory = Tree.Path("src");
  EXPECT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Extract), engine::kTransferDone);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_THAT(Tree.List("src"), ElementsAre("a.txt"));
}

TEST_F(CompressedSyncTest, ATreeCompressedIntoPerFolderArchivesExpandsIntoAnEmptyTree) {
  // All the times have even seconds, which a ZIP's DOS time can hold exactly, so the final
  // comparison of the trees is not upset by rounding.
  Tree.AddFile("src/top.txt", "top", testing::LocalTime(2018, 4, 5, 6, 7, 8));
  Tree.AddSizedFile("src/docs/manual.pdf", 70000, testing::LocalTime(2010, 10, 10, 10, 10, 10), 4);
  Tree.AddFile("src/docs/old.ARJ", std::string(4000, 'j'), testing::LocalTime(1999, 12, 31, 23, 59, 58));
  Tree.AddFile("src/docs/deep/leaf.txt", "leaf", testing::LocalTime(2024, 2, 29, 12, 0, 0));
  PassWordName = "tree secret";

  // "Compress Target": each source folder into the archive of its own target folder.
  for (const std::string folder : {"", "docs", "docs/deep"}) {
    const std::string source = Tree.Path("src/" + folder);
    const std::string target = Tree.Path("zip/" + folder);
    std::filesystem::create_directories(target);
    // The name comes from the target folder, not the source: the top level goes into zip/zip.ZIP,
    // docs into zip/docs/docs.ZIP.
    Ctx().ArchiveName = FolderArchivePath(target, CompressedExt, Ctx().Mounts);
    // The iterator does not descend, so each archive gets just the files of its own level;
    // subfolders have their turn in a later round. The list starts empty each time because the
    // operation before used it up.
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
      if (entry.is_regular_file()) Zip->FilesToProcess.push_back(entry.path().string());
    }
    ASSERT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Add), engine::kTransferDone) << folder;
  }
  EXPECT_TRUE(Tree.Exists("zip/docs/deep/deep.ZIP"));

  // "Expand Source": each archive's members out into the matching folder of an empty tree.
  for (const std::string folder : {"", "docs", "docs/deep"}) {
    const std::string target = Tree.Path("out/" + folder);
    std::filesystem::create_directories(target);
    // Derived by the same rule as when compressing; any difference would name a missing archive,
    // and extracting from that reports success while writing nothing.
    Ctx().ArchiveName = FolderArchivePath(Tree.Path("zip/" + folder), CompressedExt, Ctx().Mounts);
    Zip->ExtractDirectory = target;
    ASSERT_EQ(RunZipOperation(Ctx(), *Zip, ZipMode::Extract), engine::kTransferDone) << folder;
  }
  // Compares the restored tree with the original as a whole, so a file that is missing, extra or
  // changed at any depth shows up.
  EXPECT_EQ(testing::Snapshot(Disk, Tree.Path("out")), testing::Snapshot(Disk, Tree.Path("src")));
  EXPECT_THAT(Host.Boxes, IsEmpty());
}

}  // namespace
}  // namespace halvoren::compression
