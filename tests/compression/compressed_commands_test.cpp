/*
 * Runs the commands that compress, consolidate, expand and re-encrypt the folder of a panel on a
 * real temporary tree. The user is scripted: Host.Answers holds the buttons to press and has to be
 * filled before a command asks, while Host.Boxes and Host.Statuses record what was shown. The
 * commands share the context Ctx() and Zip, whose panel state tells whether the folder or its
 * archive is on view. A folder's archive lies inside it and bears its name, as in box/sub/sub.ZIP.
 */
#include "compression/compressed_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <filesystem>

#include "engine/option_entries.h"
#include "zip_fixture.h"
#include "support/recording_parts.h"

namespace halvoren::compression {
namespace {

using engine::Side;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Points the target panel at box in the temporary tree, where the commands do their work.
class CompressedCommandsTest : public ::testing::Test, public testing::ZipFixture {
 protected:
  CompressedCommandsTest() {
    Ctx().Mounts = {{"/dev/sdz1", "/media/nobody/STICK", "vfat"}};
    Ctx().TargetPanel.Folder = Tree.Path("box");
  }

  // The panel's "Delete File" as a consolidation runs it.
  DeleteListedFiles Remove = [this](Side, const std::string& folder, const std::vector<std::string>& names) {
    // The folder arrives with its closing separator, so the name is simply appended. A failed
    // removal is ignored here and shows in the test's listing of the tree.
    for (const std::string& name : names) (void)Disk.RemoveFile(folder + name);
  };

  // An archive at `archive` holding `files` (name, content), written through the layer.
  void MakeArchive(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& files) {
    std::filesystem::create_directories(std::filesystem::path(archive).parent_path());
    // The staging tree lasts only until the archive is written, so the sources never appear in the
    // tree under test.
    testing::TempTree staging;
    std::vector<std::string> paths;
    for (const auto& [name, content] : files) {
      staging.AddFile(name, content);
      paths.push_back(staging.Path(name));
    }
    // An ASSERT in a helper leaves only the helper: the calling test goes on after a failure here.
    ASSERT_EQ(ZipArchive(Disk, archive).Add(paths, {}).Status, ZipStatus::Ok);
  }
};

// Consolidating moves the files of each folder into that folder's own archive; expanding must
// restore the snapshot taken before. The hidden file, with CheckHidden off, stays where it is, and
// the empty folder gets no archive.
TEST_F(CompressedCommandsTest, ConsolidatingATreeLeavesOnlyArchivesAndExpandingGivesItBack) {
  Tree.AddFile("box/a.txt", "alpha", testing::LocalTime(2017, 8, 9, 10, 11, 12));
  Tree.AddFile("box/b.ARJ", std::string(9000, 'j'), testing::LocalTime(2001, 1, 1, 1, 1, 2));
  Tree.AddFile("box/.hidden", "not shown");
  Tree.AddFile("box/sub/c.txt", "gamma", testing::LocalTime(2023, 3, 3, 3, 3, 4));
  Tree.AddSizedFile("box/sub/deeper/d.bin", 150000, testing::LocalTime(1995, 6, 7, 8, 9, 10), 5);
  Tree.AddFolder("box/empty");
  engine::SetOption(Ctx(), engine::Option::CheckHidden, false);
  PassWordName = "tree";
  const auto before = testing::Snapshot(Disk, Tree.Path("box"));

  // One Yes covers the whole tree: the walk through the sub-folders asks nothing more.
  Host.Answers = {engine::kMrYes};
  ConsolidateFileList(Ctx(), *Zip, Side::Target, Remove);
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_EQ(Host.Boxes[0].Text,
            "Are you sure you want to Consolidate " + Tree.Path("box") + " and all of the sub-folders?");
  EXPECT_THAT(Tree.List("box"), UnorderedElementsAre(".hidden", "box.ZIP", "empty", "sub", "sub/sub.ZIP", "sub/deeper",
                                                     "sub/deeper/deeper.ZIP"));
  EXPECT_THAT(testing::MemberNames(Disk, Tree.Path("box/box.ZIP")), UnorderedElementsAre("a.txt", "b.ARJ"));
  // The panel is back at its folder and shows the archive.
  EXPECT_EQ(Ctx().TargetPanel.Folder, Tree.Path("box"));
  EXPECT_TRUE(Zip->Panel(Side::Target).ViewCompressed);
  EXPECT_TRUE(Zip->Panel(Side::Target).Red);
  // The files are gone from the folder by now, so these names can only come from the archive.
  EXPECT_THAT(Names(Ctx().TargetPanel.List), UnorderedElementsAre("a.txt", "b.ARJ"));
  EXPECT_FALSE(Host.ControlsLocked);

  Host.Answers = {engine::kMrYes};
  ExpandCompressedFolder(Ctx(), *Zip, Side::Target);
  // Leaves out .ZIP files, because expanding keeps the archives beside the restored files.
  EXPECT_EQ(testing::Snapshot(Disk, Tree.Path("box"), ".ZIP"), before);
  EXPECT_TRUE(Tree.Exists("box/sub/deeper/deeper.ZIP"));
  EXPECT_FALSE(Zip->Panel(Side::Target).ViewCompressed);
  EXPECT_THAT(Names(Ctx().TargetPanel.List), Contains("a.txt"));
  EXPECT_THAT(Messages(), IsEmpty());
}

// Compresses the same folder twice. In the second round box.ZIP already lies among the files to
// add and must not become a member of itself.
TEST_F(CompressedCommandsTest, CompressingAgainNeverAddsTheArchiveToItself) {
  Tree.AddFile("box/a.txt", "alpha");
  Tree.AddFile("box/sub/s.txt", "sub");
  engine::SetOption(Ctx(), engine::Option::IncludeSubFolderOption, false);

  // With the sub-folder option off the question names the folder alone, and No leaves it without
  // an archive.
  Host.Answers = {engine::kMrNo};
  CompressFileList(Ctx(), *Zip, Side::Target);
  EXPECT_EQ(Host.Boxes.back().Text, "Are you sure you want to Compress " + Tree.Path("box") + "?");
  EXPECT_FALSE(Tree.Exists("box/box.ZIP"));

  Tree.AddFile("box/b.txt", "beta");
  for (int round = 0; round < 2; ++round) {
    Host.Answers = {engine::kMrYes};
    CompressFileList(Ctx(), *Zip, Side::Target);
  }
  EXPECT_THAT(testing::MemberNames(Disk, Tree.Path("box/box.ZIP")), UnorderedElementsAre("a.txt", "b.txt"));
  EXPECT_FALSE(Tree.Exists("box/sub/sub.ZIP"));
  // Compressing, unlike consolidating, keeps the original files.
  EXPECT_TRUE(Tree.Exists("box/a.txt"));

  // Passing false shows the folder with the archive as one of its files; true shows the members of
  // the archive instead.
  ViewCompressed(Ctx(), *Zip, Side::Target, false);
  EXPECT_FALSE(Zip->Panel(Side::Target).Red);
  EXPECT_THAT(Names(Ctx().TargetPanel.List), UnorderedElementsAre("a.txt", "b.txt", "box.ZIP"));
  ViewCompressed(Ctx(), *Zip, Side::Target, true);
  EXPECT_THAT(Names(Ctx().TargetPanel.List), UnorderedElementsAre("a.txt", "b.txt"));
}

TEST_F(CompressedCommandsTest, ConsolidatingKeepsTheFilesWhenTheArchiveCannotTakeThem) {
  Tree.AddFile("box/a.txt", "alpha");
  // A text file sits where the archive belongs, so opening it fails. The files may be deleted only
  // after they have been archived, so the delete callback must not run.
  Tree.AddFile("box/box.ZIP", "a text file in the archive's place");
  engine::SetOption(Ctx(), engine::Option::IncludeSubFolderOption, false);
  bool deleted = false;
  Host.Answers = {engine::kMrYes};
  ConsolidateFileList(Ctx(), *Zip, Side::Target,
                      [&](Side, const std::string&, const std::vector<std::string>&) { deleted = true; });
  EXPECT_FALSE(deleted);
  EXPECT_EQ(Tree.Read("box/a.txt"), "alpha");
  EXPECT_THAT(Messages(), Contains(::testing::HasSubstr("compressing, opening " + Tree.Path("box/box.ZIP"))));
}

TEST_F(CompressedCommandsTest, AStopDuringTheWalkEndsItAndPutsThePanelBack) {
  Tree.AddFile("box/a.txt", "alpha");
  Tree.AddFile("box/sub/s.txt", "sub");
  bool pressed = false;
  Host.OnProcessEvents = [&](int) {
    // Raises the stop once, as soon as a file is being compressed. Without `pressed`, a later call
    // could raise it again while the status still reads the same, and StopRequest might not end at
    // 0.
    if (!pressed && !Host.Statuses.empty() && Host.Statuses.back().starts_with("Compressing file: ")) {
      pressed = true;
      Ctx().State.StopRequest = 1;
    }
  };
  Host.Answers = {engine::kMrYes, engine::kMrYes};
  ConsolidateFileList(Ctx(), *Zip, Side::Target, Remove);
  EXPECT_TRUE(pressed);
  // The stop leaves no archive behind, neither in box nor in sub, and no file is deleted.
  EXPECT_THAT(Tree.List("box"), ElementsAre("a.txt", "sub", "sub/s.txt"));
  EXPECT_EQ(Ctx().TargetPanel.Folder, Tree.Path("box"));
  EXPECT_EQ(Ctx().State.StopRequest, 0);
  EXPECT_FALSE(Host.ControlsLocked);
}

// With sub-folders off only box is expanded, and with them on box/sub as well. The folder without
// an archive is passed over with no message.
TEST_F(CompressedCommandsTest, ExpandingTouchesOnlyTheFoldersAskedForAndMissingArchivesGiveNothing) {
  MakeArchive(Tree.Path("box/box.ZIP"), {{"a.txt", "alpha"}});
  MakeArchive(Tree.Path("box/sub/sub.ZIP"), {{"s.txt", "sub"}});
  Tree.AddFile("box/none/keep.txt", "untouched");

  engine::SetOption(Ctx(), engine::Option::IncludeSubFolderOption, false);
  Host.Answers = {engine::kMrYes};
  ExpandCompressedFolder(Ctx(), *Zip, Side::Target);
  EXPECT_EQ(Host.Boxes.back().Text, "Are you sure you want to Expand the compressed folder: " + Tree.Path("box") + "?");
  EXPECT_EQ(Tree.Read("box/a.txt"), "alpha");
  EXPECT_FALSE(Tree.Exists("box/sub/s.txt"));

  engine::SetOption(Ctx(), engine::Option::IncludeSubFolderOption, true);
  Host.Answers = {engine::kMrYes};
  ExpandCompressedFolder(Ctx(), *Zip, Side::Target);
  EXPECT_EQ(Tree.Read("box/sub/s.txt"), "sub");
  EXPECT_THAT(Tree.List("box/none"), ElementsAre("keep.txt"));
  EXPECT_THAT(Messages(), IsEmpty());
  // One question for each of the two commands: the second writes over the a.txt already expanded
  // without asking.
  EXPECT_EQ(Host.Boxes.size(), 2u);
}

TEST_F(CompressedCommandsTest, ChangePasswordWantsTheOldOneAndReencryptsTheArchives) {
  Tree.AddFile("src/a.txt", "alpha");
  const std::string archive = Tree.Path("box/box.ZIP");
  Tree.AddFolder("box");
  AddOptions options;
  options.Password = "first";
  ASSERT_EQ(ZipArchive(Disk, archive).Add({Tree.Path("src/a.txt")}, options).Status, ZipStatus::Ok);
  PassWordName = "first";
  testing::RecordingBatch batch;
  Ctx().Batch = &batch;
  const int& marked = batch.Marks;

  std::deque<std::optional<PasswordChangeAnswer>> answers = {std::nullopt};
  // Stands in for the password dialog, giving one prepared answer per call; nullopt is a cancelled
  // dialog. It takes the front without a test, so the queue must hold an answer for every time the
  // command asks.
  auto ask = [&] {
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  };
  // Cancelling returns false and leaves the password in use as it was.
  EXPECT_FALSE(ChangePassword(Ctx(), *Zip, ask, {archive}));
  EXPECT_EQ(PassWordName, "first");

  // The old password is compared with regard to case: "First" brings up the message and a second
  // dialog, and "first" is then accepted.
  answers = {PasswordChangeAnswer{"First", "second"}, PasswordChangeAnswer{"first", "second"}};
  // An archive in the list that does not exist is no obstacle: the change succeeds, with no
  // message about it.
  EXPECT_TRUE(ChangePassword(Ctx(), *Zip, ask, {archive, Tree.Path("missing.zip")}));
  EXPECT_EQ(PassWordName, "second");
  EXPECT_EQ(marked, 1);
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_EQ(Host.Boxes[0].Text, "Sorry, I do not recognize that Old Password.\nPlease try again.");
  testing::TempTree out;
  EXPECT_EQ(ZipArchive(Disk, archive).Extract({}, out.Root(), "first").Status, ZipStatus::WrongPassword);
  EXPECT_EQ(ZipArchive(Disk, archive).Extract({}, out.Root(), "second").Status, ZipStatus::Ok);
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(CompressedCommandsTest, SavePasswordHandsThePasswordToTheWriterAndShowsAFailure) {
  PassWordName = "kept";
  std::string written;
  // The writer gets the current password, and a default IoStatus counts as success, so no box
  // appears.
  EXPECT_TRUE(SavePassword(Ctx(), *Zip, [&](const std::string& password) {
    written = password;
    return platform::IoStatus{};
  }));
  EXPECT_EQ(written, "kept");
  EXPECT_THAT(Host.Boxes, IsEmpty());

  // An error from the writer makes the command return false and show a single error box.
  EXPECT_FALSE(SavePassword(Ctx(), *Zip, [](const std::string&) { return platform::IoStatus{EACCES}; }));
  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_EQ(Host.Boxes[0].Kind, engine::BoxKind::Error);
}

}  // namespace
}  // namespace halvoren::compression
