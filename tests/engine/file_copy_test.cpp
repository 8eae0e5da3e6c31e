/*
 * Runs the single-file copy, the file access check and the temporary-name helpers against real
 * folders, then judges them by result code, message and what is left on disk. A fixture supplies a
 * src and a dst folder, a fault-injecting file system and a host that records boxes and hands out
 * queued answers. Since a copy runs wholly inside one call, faults, callbacks and answers have to
 * be in place before it; a stop is pressed from a hook called during it. Table tests build a fresh
 * fixture per case, so counters and armed faults do not carry over. The later kernel-copy tests
 * swap in a context that lets range copies through to the disk, where the earlier ones go through
 * the read and write buffer.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "engine/file_copy.h"
#include "engine/folder_listing.h"
#include "engine/option_entries.h"
#include "engine/run_driver.h"
#include "engine/stop_and_errors.h"
#include "engine_fixture.h"
#include "platform/dos_time.h"
#include "platform/mounts.h"
#include "platform/program_folder.h"
#include "platform/text.h"
#include "reporting/report_lists.h"
#include "support/lock_holder.h"
#include "support/recording_parts.h"

namespace halvoren::engine {
namespace {

using platform::FaultOp;
using platform::kAttrArchive;
using platform::kAttrHidden;
using platform::kAttrReadOnly;
using platform::kAttrSystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::LocalTime;
using testing::LockHolder;

// 2022-05-05 10:00:03 packs to 10:00:02: DOS times have two-second steps.
const std::uint32_t kDosTime = platform::PackDosDateTime({2022, 5, 5, 10, 0, 3});
// The time a target gets from the packed value: DOS stores 3 seconds as 3 / 2 = 1, which reads
// back as 2.
const std::int64_t kDosSeconds = LocalTime(2022, 5, 5, 10, 0, 2);
// Years away from kDosSeconds, so the time alone tells an untouched target from a replaced one.
const std::int64_t kOldTime = LocalTime(2019, 1, 1, 8, 0, 0);

// Not itself a gtest fixture: table tests create one per loop round, and FileCopyTest mixes it
// into ::testing::Test.
struct CopyFixture : testing::EngineFixture {
  CopyFixture() {
    Tree.AddFolder("src");
    Tree.AddFolder("dst");
    // The tests call the copy directly, with no sync run around it, so the state of a running
    // operation is set by hand.
    Ctx().State.OperationActive = true;
  }
  // The request carries kDosTime and no exact time, so targets are expected at kDosSeconds
  // whatever the source's own time is. The size is read from the source while the request is
  // built, so the source has to be added first. An empty targetName leaves the target under the
  // source's name.
  int Copy(const std::string& name, std::uint32_t attributes = kAttrArchive, const std::string& targetName = {}) {
    return CopyOneFile(Ctx(), {.Name = name,
                               .SourceFolder = Tree.Path("src"),
                               .TargetFolder = Tree.Path("dst"),
                               .Attributes = attributes,
                               .DosTime = kDosTime,
                               .Size = Tree.Size("src/" + name),
                               .TargetName = targetName});
  }
  // Failure tests look for this very text and time afterwards to prove that the target was left
  // alone.
  void OldTarget(const std::string& name = "f.txt") { Tree.AddFile("dst/" + name, "the old target", kOldTime); }
  // Has to come before the copy in a test that reads Log() afterwards.
  void OpenLog() { Ctx().WriteLogLine("", reporting::LogKind::OpenSyncLog); }
  std::string Log() const { return Home.Read("Halvoren.Log"); }
  // An empty page gives an empty string, so a message that was not written shows as a failed
  // comparison instead of a call to back() on an empty list.
  std::string LastMessage() const {
    auto lines = Page(reporting::kMessages);
    return lines.empty() ? std::string() : lines.back();
  }
  // A failed lookup gives all bits set. That fails an equality check and also a check that the
  // read-only bit is absent, so a missing target cannot pass for a right one.
  std::uint32_t Attributes(const std::string& relative) {
    auto attributes = Disk.GetAttributes(Tree.Path(relative));
    return attributes ? attributes.Value : 0xFFFFFFFFu;
  }
};

class FileCopyTest : public ::testing::Test, public CopyFixture {};

// Finds out by trying: sets attributes on a file in a throwaway tree. Where this fails, tests that
// depend on stored bits skip those cases or skip altogether.
bool StoredAttributesSupported() {
  testing::TempTree probe;
  probe.AddFile("probe", "");
  return probe.SetAttributes("probe", kAttrArchive);
}

TEST_F(FileCopyTest, NewFileGetsContentsDateAndAttributes) {
  const bool stored = StoredAttributesSupported();
  struct Case {
    std::uint32_t Given;
    std::uint32_t Expected;
    // Set for the cases with no bits at all and with hidden and system, which come out right only
    // where attributes can be stored with the file.
    bool NeedsStoredBits;
  } cases[] = {
      {kAttrArchive, kAttrArchive, false},
      {0, 0, true},
      {kAttrReadOnly | kAttrArchive, kAttrReadOnly | kAttrArchive, false},
      {kAttrHidden | kAttrSystem, kAttrHidden | kAttrSystem, true},
  };
  // 20000 bytes take three buffers of 8192: two full ones and a rest of 3616.
  Tree.AddSizedFile("src/f.bin", 20000, 0, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Given);
    if (c.NeedsStoredBits && !stored) continue;
    // Each case has to create the target anew; without this the second would be an overwrite, and
    // a later one could meet a read-only file.
    Tree.Remove("dst/f.bin");
    EXPECT_EQ(Copy("f.bin", c.Given), kTransferDone);
    EXPECT_EQ(Tree.Read("dst/f.bin"), Tree.Read("src/f.bin"));
    EXPECT_EQ(Tree.MTime("dst/f.bin"), kDosSeconds);
    EXPECT_EQ(Attributes("dst/f.bin"), c.Expected);
    // The exact listing also proves that no temporary file stayed behind.
    EXPECT_THAT(Tree.List("dst"), ElementsAre("f.bin"));
    EXPECT_EQ(Ctx().State.Progress.FileGauge, 100);
  }
  EXPECT_THAT(Host.Boxes, IsEmpty());
  EXPECT_THAT(Page(reporting::kMessages), IsEmpty());
}

// The old target is far longer than the 13 new bytes, so writing over it in place without cutting
// it would leave a tail of x.
TEST_F(FileCopyTest, OverwriteReplacesALongerTarget) {
  Tree.AddFile("dst/f.txt", std::string(30000, 'x'), kOldTime);
  Tree.AddFile("src/f.txt", "short and new");
  EXPECT_EQ(Copy("f.txt"), kTransferDone);
  EXPECT_EQ(Tree.Read("dst/f.txt"), "short and new");
  EXPECT_EQ(Tree.MTime("dst/f.txt"), kDosSeconds);
  EXPECT_THAT(Tree.List("dst"), ElementsAre("f.txt"));
}

// The source differs from the target only in case. A copy that went by the source's name would
// leave a second entry on a case-sensitive file system, which the listing check catches.
TEST_F(FileCopyTest, MatchedTargetKeepsItsOwnLetterCase) {
  OldTarget("README.TXT");
  Tree.AddFile("src/Readme.txt", "new text");
  EXPECT_EQ(Copy("Readme.txt", kAttrArchive, "README.TXT"), kTransferDone);
  EXPECT_THAT(Tree.List("dst"), ElementsAre("README.TXT"));
  EXPECT_EQ(Tree.Read("dst/README.TXT"), "new text");
}

// A read that does not fill the buffer ends the copy; a full one leaves the end unknown and costs
// one more read. So the count is Size / 8192 + 1: 8191 takes one, 8192 takes a full and an empty
// one, 3 * 8192 + 5 takes three full ones and one of 5 bytes.
TEST(FileCopyBuffers, OneReadPerBufferAndAnEmptyReadAfterAFullOne) {
  struct Case {
    std::int64_t Size;
    int Reads;
  } cases[] = {{0, 1}, {1, 1}, {8191, 1}, {8192, 2}, {8193, 2}, {3 * 8192, 4}, {3 * 8192 + 5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    // Built inside the loop so that the call counts below start at zero for every size.
    CopyFixture f;
    f.Tree.AddSizedFile("src/f.bin", c.Size, 0, 3);
    EXPECT_EQ(f.Copy("f.bin"), kTransferDone);
    EXPECT_EQ(f.Faults.Calls(FaultOp::Read), c.Reads);
    EXPECT_EQ(f.Host.ProcessEventsCalls, c.Reads) << "one PollStop per buffer";
    // Holds for the empty file too, where there is no size to work out a percentage from.
    EXPECT_EQ(f.Ctx().State.Progress.FileGauge, 100);
    EXPECT_EQ(f.Tree.Read("dst/f.bin"), f.Tree.Read("src/f.bin"));
    EXPECT_EQ(f.Tree.MTime("dst/f.bin"), kDosSeconds);
  }
}

// Fails the copy at one step after another: reading, writing, creating the temporary file,
// linking, renaming and closing it. Over an old target an unnamed temporary file is first linked
// to a name and then renamed, so either step can fail there. Whatever the step, the target folder
// must look as it did before.
TEST(FileCopyFailures, OldTargetStaysWholeAndNoTempIsLeft) {
  struct Case {
    const char* Name;
    // Called with the fixture's fault file system just before the copy.
    std::function<void(platform::FaultFileSystem&)> Inject;
    const char* Label;  // the message, with the source or the target path
    bool SourcePath;
    bool Named;         // the file system has no unnamed temporary files
    bool OldTarget;
  } cases[] = {
      {"read fails half-way", [](auto& fs) { fs.FailNth(FaultOp::Read, 2, EIO); }, "Could Not Read File:", true,
       false, true},
      {"read fails, named temp", [](auto& fs) { fs.FailNth(FaultOp::Read, 2, EIO); }, "Could Not Read File:",
       true, true, true},
      {"read fails, no old target", [](auto& fs) { fs.FailNth(FaultOp::Read, 2, EIO); }, "Could Not Read File:",
       true, false, false},
      {"disk full", [](auto& fs) { fs.FailWritesAfterBytes(10000, ENOSPC); }, "Could Not Write File:", false,
       false, true},
      {"disk full, named temp", [](auto& fs) { fs.FailWritesAfterBytes(10000, ENOSPC); },
       "Could Not Write File:", false, true, true},
      {"disk full, no old target", [](auto& fs) { fs.FailWritesAfterBytes(10000, ENOSPC); },
       "Could Not Write File:", false, true, false},
      {"write fails", [](auto& fs) { fs.FailNth(FaultOp::Write, 2, EIO); }, "Could Not Write File:", false, false,
       true},
      {"temp cannot be created", [](auto& fs) { fs.FailNth(FaultOp::CreateUnnamed, 1, EACCES); },
       "Could Not Write File:", false, false, true},
      {"named temp cannot be created", [](auto& fs) { fs.FailNth(FaultOp::OpenWrite, 1, EACCES); },
       "Could Not Write File:", false, true, true},
      {"temp cannot be linked", [](auto& fs) { fs.FailNth(FaultOp::Link, 1, EIO); }, "Could Not Write File:",
       false, false, true},
      {"temp cannot be linked, no old target", [](auto& fs) { fs.FailNth(FaultOp::Link, 1, EIO); },
       "Could Not Write File:", false, false, false},
      {"rename fails", [](auto& fs) { fs.FailNth(FaultOp::Rename, 1, EIO); }, "Could Not Write File:", false,
       false, true},
      {"rename fails, named temp", [](auto& fs) { fs.FailNth(FaultOp::Rename, 1, EIO); },
       "Could Not Write File:", false, true, true},
      {"close of named temp fails", [](auto& fs) { fs.FailNth(FaultOp::Close, 1, EIO); },
       "Could Not Write File:", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CopyFixture f;
    // Three buffers long, so a failure at the second read or write, or after 10000 bytes, comes
    // when part of the data is already in the temporary file.
    f.Tree.AddSizedFile("src/f.txt", 20000);
    if (c.OldTarget) f.OldTarget();
    // EOPNOTSUPP on the unnamed file is what sends the copy to a named one. Another error at the
    // same call, such as the EACCES in the table, is no reason to fall back and fails the copy.
    if (c.Named) f.Faults.FailNth(FaultOp::CreateUnnamed, 1, EOPNOTSUPP);
    c.Inject(f.Faults);
    EXPECT_EQ(f.Copy("f.txt"), kTransferFailed);
    if (c.OldTarget) {
      EXPECT_EQ(f.Tree.Read("dst/f.txt"), "the old target");
      EXPECT_EQ(f.Tree.MTime("dst/f.txt"), kOldTime);
      EXPECT_THAT(f.Tree.List("dst"), ElementsAre("f.txt"));
    } else {
      EXPECT_THAT(f.Tree.List("dst"), IsEmpty());
    }
    // A write failure names the target's path even when the step that failed worked on the
    // temporary file; a read failure names the source's.
    const std::string path = f.Tree.Path(c.SourcePath ? "src/f.txt" : "dst/f.txt");
    EXPECT_EQ(f.LastMessage(), MessageLabel(c.Label) + path);
  }
}

TEST_F(FileCopyTest, UnopenableSourceIsReported) {
  OpenLog();
  const std::string path = Tree.Path("src/gone.txt");
  // The request is written out because Copy() would ask for the size of a file that does not
  // exist; the 10 stands for what a listing might have said.
  EXPECT_EQ(CopyOneFile(Ctx(), {.Name = "gone.txt",
                               .SourceFolder = Tree.Path("src"),
                               .TargetFolder = Tree.Path("dst"),
                               .Attributes = kAttrArchive,
                               .DosTime = kDosTime,
                               .Size = 10}),
            kTransferFailed);
  EXPECT_THAT(Log(), HasSubstr("Could Not Read File: " + path));
  EXPECT_EQ(LastMessage(), MessageLabel("Could Not Read File:") + path);
  EXPECT_THAT(Tree.List("dst"), IsEmpty());
}

// On POSIX a rename asks for write permission on the folder, not on the file it replaces. So the
// refusal without CheckReadOnly has to come from the engine's own look at the target, and the
// second round guards that.
TEST(FileCopyReadOnly, ReplacedOnlyWithCheckReadOnly) {
  for (bool checkReadOnly : {true, false}) {
    SCOPED_TRACE(checkReadOnly);
    CopyFixture f;
    f.OpenLog();
    f.OldTarget();
    f.Tree.SetAttributes("dst/f.txt", kAttrReadOnly);
    f.Tree.AddFile("src/f.txt", "new contents");
    f.Ctx().Options.CheckReadOnly = checkReadOnly;
    const std::string path = f.Tree.Path("dst/f.txt");
    if (checkReadOnly) {
      EXPECT_EQ(f.Copy("f.txt"), kTransferDone);
      EXPECT_EQ(f.Tree.Read("dst/f.txt"), "new contents");
      EXPECT_EQ(f.Attributes("dst/f.txt") & kAttrReadOnly, 0u) << "the copy takes the source's attributes";
    } else {
      EXPECT_EQ(f.Copy("f.txt"), kTransferFailed);
      EXPECT_EQ(f.Tree.Read("dst/f.txt"), "the old target");
      EXPECT_THAT(f.Log(), HasSubstr("Could Not Write File: " + path));
      EXPECT_EQ(f.LastMessage(), MessageLabel("Could Not Write File:") + path);
    }
    EXPECT_THAT(f.Tree.List("dst"), ElementsAre("f.txt"));
  }
}

// The source needs four reads. Stop is pressed at the second poll with two buffers copied, so the
// temporary data is incomplete and must go, with or without an old target to keep.
TEST(FileCopyStop, StopBeforeTheEndDiscardsTheCopy) {
  for (bool oldTarget : {true, false}) {
    SCOPED_TRACE(oldTarget);
    CopyFixture f;
    f.Tree.AddSizedFile("src/f.txt", 3 * 8192 + 100);
    if (oldTarget) f.OldTarget();
    // Runs inside the copy's own poll, as a click handled while events are processed would.
    f.Host.OnProcessEvents = [&](int call) {
      if (call == 2) StopButtonClick(f.Ctx());
    };
    // Answers the question that the stop click raises. It is queued first because the question
    // comes up in the middle of Copy().
    f.Host.Answers.push_back(kMrYes);
    EXPECT_EQ(f.Copy("f.txt"), kTransferStopPass);
    // No third buffer is read once the stop is confirmed.
    EXPECT_EQ(f.Faults.Calls(FaultOp::Read), 2);
    if (oldTarget) {
      EXPECT_EQ(f.Tree.Read("dst/f.txt"), "the old target");
      EXPECT_THAT(f.Tree.List("dst"), ElementsAre("f.txt"));
    } else {
      EXPECT_THAT(f.Tree.List("dst"), IsEmpty());
    }
  }
}

// Stop arrives when all bytes are already copied, so the file is kept. With 8192 bytes and a stop
// at the first poll, the buffer was full and the empty read that would show the end has not
// happened yet; the copy still counts as finished, so that decision must not depend on having seen
// a short read.
TEST(FileCopyStop, StopConfirmedDuringTheLastBufferKeepsTheFinishedFile) {
  struct Case {
    std::int64_t Size;
    int StopAt;
  } cases[] = {{100, 1}, {8192 + 100, 2}, {8192, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    CopyFixture f;
    f.Tree.AddSizedFile("src/f.txt", c.Size);
    f.OldTarget();
    f.Host.OnProcessEvents = [&](int call) {
      if (call == c.StopAt) StopButtonClick(f.Ctx());
    };
    f.Host.Answers.push_back(kMrYes);
    EXPECT_EQ(f.Copy("f.txt"), kTransferDone);
    // The question was asked and answered, so the result is not owed to a click that went
    // unnoticed.
    EXPECT_EQ(f.Host.Boxes.size(), 1u);
    EXPECT_EQ(f.Tree.Read("dst/f.txt"), f.Tree.Read("src/f.txt"));
    EXPECT_EQ(f.Tree.MTime("dst/f.txt"), kDosSeconds);
    EXPECT_THAT(f.Tree.List("dst"), ElementsAre("f.txt"));
  }
}

// With a stop already requested the copy returns before it opens the source. The code is still
// kTransferDone, so a caller cannot take that value alone as proof that a file was written.
TEST_F(FileCopyTest, PendingStopTouchesNothing) {
  Tree.AddFile("src/f.txt", "new");
  OldTarget();
  Ctx().State.StopRequest = 1;
  EXPECT_EQ(Copy("f.txt"), kTransferDone);
  EXPECT_EQ(Faults.Calls(FaultOp::OpenRead), 0);
  EXPECT_EQ(Tree.Read("dst/f.txt"), "the old target");
  EXPECT_EQ(Host.ProcessEventsCalls, 0);
  EXPECT_THAT(Host.Boxes, IsEmpty());
}

// Only free space below the file's size refuses the copy: 5000 free for 5000 bytes passes, 4999
// does not, and -1 for an unknown amount skips the check. A refusal with no batch rows left shows
// a plain message; with rows left it asks whether to go on, and the answer picks the result code.
TEST(FileCopySpace, CheckedAgainstTheWholeFileSize) {
  constexpr std::int64_t kSize = 5000;
  struct Case {
    const char* Name;
    std::int64_t FreeSpace;
    bool Ignore;
    bool BatchRowsAfter;
    int Answer;    // 0: no box expected
    int Expected;
  } cases[] = {
      {"unknown free space", -1, false, false, 0, kTransferDone},
      {"just enough", kSize, false, false, 0, kTransferDone},
      {"too small", kSize - 1, false, false, kMrOk, kTransferStopPass},
      {"too small in a batch, go on", kSize - 1, false, true, kMrYes, kTransferLeaveFolder},
      {"too small in a batch, cancel", kSize - 1, false, true, kMrCancel, kTransferStopPass},
      {"ignored", 0, true, false, 0, kTransferDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CopyFixture f;
    f.Tree.AddSizedFile("src/f.txt", kSize);
    // The number is only claimed. The real disk has room, which is why the ignored case can
    // succeed with 0 here.
    f.Ctx().State.TargetFreeSpace = c.FreeSpace;
    f.Ctx().Options.IgnoreTargetSpace = c.Ignore;
    testing::RecordingBatch batch;
    // Decides between the plain message and the question about continuing the batch.
    batch.RowsAfter = c.BatchRowsAfter;
    f.Ctx().Batch = &batch;
    if (c.Answer != 0) f.Host.Answers.push_back(c.Answer);
    EXPECT_EQ(f.Copy("f.txt"), c.Expected);
    if (c.Answer == 0) {
      EXPECT_THAT(f.Host.Boxes, IsEmpty());
      EXPECT_EQ(f.Tree.Read("dst/f.txt"), f.Tree.Read("src/f.txt"));
      // The checks below concern the box and apply only to refused copies.
      continue;
    }
    // The message names the root of the drive that holds the target folder, in upper case, so the
    // expected text is built from the actual mounts and does not depend on where the test tree
    // lies.
    const std::string message = "Target Drive \"" + platform::UpperCase(platform::DriveRoot(f.Tree.Path("dst"), f.Disk.Mounts())) +
                                "\" Does Not Have Enough Available Space!";
    ASSERT_EQ(f.Host.Boxes.size(), 1u);
    EXPECT_EQ(f.Host.Boxes[0].Text, c.BatchRowsAfter ? "Disk full error, drive: " + message +
                                                           "\rDo you want to continue batch processing?"
                                                     : message);
    // The check comes before anything is created, so not even a temporary file may appear.
    EXPECT_THAT(f.Tree.List("dst"), IsEmpty());
  }
}

TEST(FileCopyTemp, FallsBackToANamedTempAndLeavesUsersLookAlikes) {
  // 254 characters, one below the usual limit of 255 bytes for a name. A temporary name made by
  // adding a prefix to it would not fit, so this breaks if temporary names are ever derived from
  // the target's.
  const std::string longName = std::string(250, 'n') + ".txt";
  struct Case {
    const char* Name;
    std::string File;
    bool Named;
    bool OldTarget;
  } cases[] = {
      {"named, new", "f.txt", true, false},
      {"named, over old", "f.txt", true, true},
      {"unnamed, over old", "f.txt", false, true},
      {"unnamed, new", "f.txt", false, false},
      {"named, long name", longName, true, true},
      {"unnamed, long name", longName, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CopyFixture f;
    f.Tree.AddSizedFile("src/" + c.File, 9000);
    if (c.OldTarget) f.OldTarget(c.File);
    // A user's own file that an older naming took for this copy's temporary file.
    const std::string lookAlike = ".hvpart-" + c.File.substr(0, 200);
    // Shares the prefix of real temporary names. A cleanup or a choice of name that went by the
    // prefix alone would destroy it.
    f.Tree.AddFile("dst/" + lookAlike, "the user's own");
    if (c.Named) f.Faults.FailNth(FaultOp::CreateUnnamed, 1, EOPNOTSUPP);
    EXPECT_EQ(f.Copy(c.File), kTransferDone);
    EXPECT_EQ(f.Tree.Read("dst/" + c.File), f.Tree.Read("src/" + c.File));
    EXPECT_EQ(f.Tree.MTime("dst/" + c.File), kDosSeconds);
    // Exactly the target and the user's file: the temporary file is gone and nothing else was
    // taken along.
    EXPECT_THAT(f.Tree.List("dst"), ::testing::UnorderedElementsAre(c.File, lookAlike));
    EXPECT_EQ(f.Tree.Read("dst/" + lookAlike), "the user's own");
  }
}

// Looks into the target folder while the copy is under way, since the named temporary file and its
// mark exist only then.
TEST_F(FileCopyTest, NamedTempIsMarkedUntilItTakesTheTargetsName) {
  Tree.AddSizedFile("src/f.txt", 3 * 8192);
  OldTarget();
  Faults.FailNth(FaultOp::CreateUnnamed, 1, EOPNOTSUPP);
  std::string seenTemp;
  bool markedWhileCopying = false;
  Host.OnProcessEvents = [&](int call) {
    // One look is enough, and at the first buffer the copy is sure to be unfinished: three full
    // buffers and an empty read are four polls.
    if (call != 1) return;
    for (const std::string& name : Tree.List("dst")) {
      if (name == "f.txt") continue;
      seenTemp = name;
      auto mark = Disk.HasPartialMark(Tree.Path("dst/" + name));
      // Where the file system cannot hold the mark, ENOTSUP counts as passed; other errors do not.
      markedWhileCopying = mark ? mark.Value : mark.Error == ENOTSUP;
    }
  };
  EXPECT_EQ(Copy("f.txt"), kTransferDone);
  EXPECT_TRUE(IsCopyTempName(seenTemp)) << seenTemp;
  EXPECT_TRUE(markedWhileCopying);
  EXPECT_THAT(Tree.List("dst"), ElementsAre("f.txt"));
  // The rename carries a file's extended attributes along, so the mark has to be taken off
  // explicitly. A lookup that fails counts as no mark here.
  auto mark = Disk.HasPartialMark(Tree.Path("dst/f.txt"));
  EXPECT_FALSE(mark && mark.Value) << "the finished target carries no mark";
}

TEST(CopyTempNameTest, UniqueFitsANameAndOnlyItsOwnChecksPass) {
  const std::string first = CopyTempName();
  const std::string second = CopyTempName();
  EXPECT_NE(first, second);
  // The prefix .hvpart- has 8 characters, followed by 32 generated ones.
  EXPECT_EQ(first.size(), 8u + 32u);
  EXPECT_TRUE(IsCopyTempName(first));
  EXPECT_TRUE(IsCopyTempName(second));
  std::string tampered = first;
  // Turns a final 0 into 1 and anything else into 0, so the name is sure to change while keeping
  // its length and a digit at the end. Its rejection below shows that the check covers more than
  // the form of the name.
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  // In turn: a user's file with the prefix, a name too short, the altered name, the right length
  // filled with the letter g, and a real name without its leading dot.
  for (const std::string& name : {std::string(".hvpart-notes.txt"), std::string(".hvpart-x"), tampered,
                                  std::string(".hvpart-") + std::string(32, 'g'), first.substr(1)}) {
    EXPECT_FALSE(IsCopyTempName(name)) << name;
  }
}

// Uses lstat, so a link would be judged itself and not what it points to. The mask 07777 keeps the
// set-id and sticky bits, without which a wrongly copied 04000 would go unseen.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(FileCopyTest, TargetsGetTheSourcesPermissionBits) {
  struct Case {
    mode_t Source;
    std::uint32_t Attributes;
    mode_t Expected;
    bool OldTarget;
  } cases[] = {
      {0600, kAttrArchive, 0600, false},           // a private key stays private
      {0755, kAttrArchive, 0755, false},           // execute bits survive
      {0640, kAttrArchive, 0640, true},            // an update takes the source's bits, not the old target's
      {04755, kAttrArchive, 0755, false},          // never the set-id bits
      {0444, kAttrReadOnly | kAttrArchive, 0444, false},
      {0666, kAttrArchive, 0666, false},           // not narrowed by the umask either
  };
  // A mask of 022 would turn a plainly created 0666 into 0644, so the last case passes only if the
  // copy sets the mode itself. The mask belongs to the whole process, hence the restore after the
  // loop.
  const mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Source));
    CopyFixture f;
    f.Tree.AddFile("src/k", "secret");
    ASSERT_EQ(chmod(f.Tree.Path("src/k").c_str(), c.Source), 0);
    if (c.OldTarget) {
      f.Tree.AddFile("dst/k", "old");
      // Differs from the source's 0640 in both the group and the other bits, so a mode kept from
      // the old target would show.
      ASSERT_EQ(chmod(f.Tree.Path("dst/k").c_str(), 0604), 0);
    }
    EXPECT_EQ(CopyOneFile(f.Ctx(), {.Name = "k",
                                  .SourceFolder = f.Tree.Path("src"),
                                  .TargetFolder = f.Tree.Path("dst"),
                                  .Attributes = c.Attributes,
                                  .DosTime = kDosTime,
                                  .Size = 6}),
              kTransferDone);
    EXPECT_EQ(ModeOf(f.Tree.Path("dst/k")), c.Expected);
  }
  umask(mask);
}

TEST_F(FileCopyTest, CreatedFolderModeFollowsTheSourceFolder) {
  Tree.AddFolder("src/private");
  ASSERT_EQ(chmod(Tree.Path("src/private").c_str(), 0750), 0);
  // The panel folder is given with a trailing slash; the mode lookup has to cope with it.
  Ctx().SourcePanel.Folder = Tree.Path("src/private/");
  const std::optional<std::uint32_t> mode = TargetFolderMode(Ctx());
  ASSERT_TRUE(mode);
  // Strict enough to show a difference: creating with 0750 under this mask alone would give 0700.
  // It is put back before the checks that follow.
  const mode_t mask = umask(077);
  ASSERT_TRUE(Faults.CreateFolder(Tree.Path("dst/private"), *mode));
  umask(mask);
  EXPECT_EQ(ModeOf(Tree.Path("dst/private")), 0750u);
}

// The request claims archive alone while the source has other bits stored, and the stored ones
// have to win. The case of 0 shows that they replace the listing's bits: merging the two would
// leave archive set.
TEST_F(FileCopyTest, StoredBitsReachTheTargetWhenTheListingDidNotReadThem) {
  if (!StoredAttributesSupported()) GTEST_SKIP() << "no user xattrs here";
  struct Case {
    std::uint32_t Stored;
  } cases[] = {{kAttrArchive | kAttrSystem}, {kAttrArchive | kAttrHidden}, {0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    CopyFixture f;
    f.Tree.AddFile("src/f.txt", "data");
    ASSERT_TRUE(f.Tree.SetAttributes("src/f.txt", c.Stored));
    // The bits as a listing that skipped the stored bits gives them: archive alone.
    EXPECT_EQ(f.Copy("f.txt", kAttrArchive), kTransferDone);
    EXPECT_EQ(f.Attributes("dst/f.txt"), c.Stored);
  }
}

// A listing that read the stored bits (a box is off) and found none spares the copy reading them
// again; a file that carries some still hands them on. With every box on the listing reads none,
// and every copy reads them.
TEST_F(FileCopyTest, ACopyReadsNoStoredBitsTheListingFoundAbsent) {
  if (!StoredAttributesSupported()) GTEST_SKIP() << "no user xattrs here";
  for (const bool hiddenBoxOff : {true, false}) {
    SCOPED_TRACE(hiddenBoxOff ? "hidden box off" : "every box on");
    CopyFixture f;
    f.Tree.AddFile("src/plain.txt", "plain");
    f.Tree.AddFile("src/system.txt", "system");
    ASSERT_TRUE(f.Tree.SetAttributes("src/system.txt", kAttrArchive | kAttrSystem));
    f.Tree.AddFolder("dst");
    f.Ctx().SourcePanel.Folder = f.Tree.Path("src");
    f.Ctx().TargetPanel.Folder = f.Tree.Path("dst");
    f.Ctx().Options.DisplayMessages = false;
    SetOption(f.Ctx(), Option::CheckHidden, !hiddenBoxOff);
    // A whole sync run instead of a single copy, because what the listing learned about stored
    // bits has to travel from it to the copy. The source folder is created below the target, hence
    // the dst/src paths.
    SyncButtonClick(f.Ctx(), Originator::SyncButton);
    EXPECT_EQ(f.Tree.Read("dst/src/plain.txt"), "plain");
    EXPECT_EQ(f.Attributes("dst/src/system.txt"), kAttrArchive | kAttrSystem);
    // With the hidden box off the listing already knows that plain.txt has none, so only
    // system.txt is read again: 1. With every box on nothing is known, and both files are read: 2.
    EXPECT_EQ(f.Faults.StoredBitsReadsOnHandles(), hiddenBoxOff ? 1 : 2);
  }
}

// One change during the copy leads to a second attempt; a change during that one too ends in
// failure with the old target kept. So there is one retry and no endless chase after a file that
// keeps growing.
TEST_F(FileCopyTest, SourceChangedWhileCopiedIsCopiedAgainOrReported) {
  struct Case {
    const char* Name;
    int Appends;  // copies during which the source grows
    int Expected;
    bool NewTarget;
  } cases[] = {
      {"changed once: copied again", 1, kTransferDone, true},
      {"changed again: reported, old target kept", 2, kTransferFailed, false},
  };
  // A request from a folder listing carries the exact time; one without it the packed time.
  for (bool exact : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(exact ? "exact time" : "packed time");
      CopyFixture f;
      f.OpenLog();
      f.Tree.AddSizedFile("src/f.txt", 4 * 8192, kOldTime);
      f.OldTarget();
      // Taken before the file grows, as a listing would have it, so the request is out of date by
      // the time the copy ends.
      const std::int64_t listedSize = f.Tree.Size("src/f.txt");
      std::optional<platform::Timestamp> listedTime;
      if (exact) listedTime = platform::Timestamp{kOldTime, 0};
      int appended = 0;
      // Finds the first buffer of each attempt. 4 * 8192 bytes plus the 14 added ones take four
      // full reads and a short one, so an attempt has five polls and the attempts begin at calls 1
      // and 6. Changing the file size or the buffer size changes the 5.
      int calls = 0;
      f.Host.OnProcessEvents = [&](int) {
        // The first buffer of each copy: the file grows by a line, as a log being written does.
        if (++calls % 5 != 1 || appended >= c.Appends) return;
        ++appended;
        FILE* file = std::fopen(f.Tree.Path("src/f.txt").c_str(), "a");
        std::fputs("one more line\n", file);
        std::fclose(file);
      };
      EXPECT_EQ(CopyOneFile(f.Ctx(), {.Name = "f.txt",
                                    .SourceFolder = f.Tree.Path("src"),
                                    .TargetFolder = f.Tree.Path("dst"),
                                    .Attributes = kAttrArchive,
                                    .DosTime = kDosTime,
                                    .WriteTime = listedTime,
                                    .Size = listedSize}),
                c.Expected);
      if (c.NewTarget) {
        EXPECT_EQ(f.Tree.Read("dst/f.txt"), f.Tree.Read("src/f.txt"));
        const std::int64_t source = f.Tree.MTime("src/f.txt");
        // Without an exact time in the request the target gets the source's time in two-second
        // steps: the integer division takes 1001 to 1000. With one, the time matches down to the
        // nanoseconds.
        EXPECT_EQ(f.Tree.MTime("dst/f.txt"), exact ? source : source / 2 * 2) << "the time of the bytes it holds";
        if (exact) EXPECT_EQ(f.Tree.MTimeNanoseconds("dst/f.txt"), f.Tree.MTimeNanoseconds("src/f.txt"));
      } else {
        EXPECT_EQ(f.Tree.Read("dst/f.txt"), "the old target");
        EXPECT_EQ(f.Tree.MTime("dst/f.txt"), kOldTime);
        EXPECT_THAT(f.LastMessage(), HasSubstr("changed while it was copied"));
        EXPECT_THAT(f.LastMessage(), HasSubstr(f.Tree.Path("src/f.txt")));
      }
      // Holds after both outcomes: the temporary file of the abandoned first attempt is gone as
      // well.
      EXPECT_THAT(f.Tree.List("dst"), ElementsAre("f.txt"));
    }
  }
}

TEST_F(FileCopyTest, AccessToAFreeFileIsGranted) {
  Tree.AddFile("src/free.txt", "x");
  EXPECT_EQ(CheckFileAccess(Ctx(), Tree.Path("src/free.txt"), 0), kTransferDone);
  EXPECT_THAT(Host.Boxes, IsEmpty());
}

// The log line and the entry on the message page are expected in every case; turning messages off
// only takes away the box and settles the question as Ignore.
TEST(FileAccess, FileLockedByAnotherProgramAsksAbortOrIgnore) {
  struct Case {
    const char* Name;
    bool Display;
    int Answer;  // 0: no box expected
    int Expected;
    const char* Choice;
  } cases[] = {
      {"abort", true, kMrAbort, kTransferStopPass, "Abort"},
      {"ignore", true, kMrIgnore, kTransferIgnored, "Ignore"},
      {"messages off", false, 0, kTransferIgnored, "Ignore"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CopyFixture f;
    f.OpenLog();
    f.Tree.AddFile("src/busy.doc", "in use");
    const std::string path = f.Tree.Path("src/busy.doc");
    LockHolder holder(path);
    // Without a lock in place the check would simply grant access and the case would prove
    // nothing.
    ASSERT_TRUE(holder.Locked());
    f.Ctx().Options.DisplayMessages = c.Display;
    if (c.Answer != 0) f.Host.Answers.push_back(c.Answer);
    EXPECT_EQ(CheckFileAccess(f.Ctx(), path, 0), c.Expected);
    if (c.Answer != 0) {
      ASSERT_EQ(f.Host.Boxes.size(), 1u);
      EXPECT_EQ(f.Host.Boxes[0].Text, MessageLabel("File Access Error:") + path);
      EXPECT_EQ(f.Host.Boxes[0].ButtonSet, Buttons::AbortIgnore);
    } else {
      EXPECT_THAT(f.Host.Boxes, IsEmpty());
    }
    EXPECT_THAT(f.Log(), HasSubstr(std::string("File Access Error: busy.doc - ") + c.Choice + " was selected."));
    EXPECT_EQ(f.LastMessage(), MessageLabel("File Access Error:") + path);
    // The check must hand the user's setting back as it found it.
    EXPECT_EQ(f.Ctx().Options.DisplayMessages, c.Display);
  }
}

TEST(FileAccess, TheProgramsOwnFilesAreAnsweredSilently) {
  // The spellings differ in case on purpose: the comparison with the program's own names must not
  // depend on it.
  const std::string names[] = {"HALVOREN.LOG", "presync.log", platform::UpperCase(platform::ExecutableName())};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    CopyFixture f;
    f.Tree.AddFile("src/" + name, "busy");
    const std::string path = f.Tree.Path("src/" + name);
    LockHolder holder(path);
    ASSERT_TRUE(holder.Locked());
    EXPECT_EQ(CheckFileAccess(f.Ctx(), path, 0), kTransferIgnored);
    EXPECT_THAT(f.Host.Boxes, IsEmpty());
    EXPECT_TRUE(f.Ctx().Options.DisplayMessages) << "switched off for the one question only";
  }
}

}  // namespace
}  // namespace halvoren::engine

namespace halvoren::engine {
namespace {

// Events are handled at most once per interval, the stop flag is read after every buffer.
TEST(CopyPumpTest, StopSetBetweenPumpsEndsTheCopyAtTheNextBuffer) {
  // Gives the same instant on every call, so after the first pump the interval never runs out and
  // no further events are processed.
  class FrozenClock final : public MonotonicClock {
   public:
    std::chrono::steady_clock::time_point Now() const override { return std::chrono::steady_clock::time_point{}; }
  } clock;
  // Declared after the clock and thus destroyed before it, since the context keeps a pointer to
  // that clock.
  CopyFixture f;
  f.Ctx().Pump.Interval = kEventPumpInterval;
  f.Ctx().Pump.Clock = &clock;
  f.Tree.AddSizedFile("src/f.txt", 40 * kCopyBufferSize);
  int reads = 0;
  // The stop is pressed from the read hook because the single event pump comes too early to do it.
  // At the tenth of forty buffers the copy can notice it only by reading the flag itself.
  f.Faults.OnCall([&](platform::FaultOp op, int, const std::string&) {
    if (op == platform::FaultOp::Read && ++reads == 10) StopButtonClick(f.Ctx());
  });
  f.Host.Answers.push_back(kMrYes);
  EXPECT_EQ(f.Copy("f.txt"), kTransferStopPass);
  EXPECT_EQ(reads, 10) << "the stop is seen after the buffer it was set in";
  EXPECT_EQ(f.Host.ProcessEventsCalls, 1) << "no second pump within the interval";
  // Ten buffers were written, yet nothing appears under the target's name.
  EXPECT_FALSE(f.Tree.Exists("dst/f.txt"));
}

}  // namespace
}  // namespace halvoren::engine

namespace halvoren::engine {
namespace {

// The fault wrapper with the kernel copy let through to the disk, so that a test can watch its
// steps, fail one, or press Stop between two.
class KernelCopyFileSystem : public platform::FaultFileSystem {
 public:
  using FaultFileSystem::FaultFileSystem;
  platform::IoValue<std::size_t> CopyRange(platform::FileHandle from, platform::FileHandle to,
                                           std::size_t size) override {
    ++Steps;
    if (OnStep) OnStep(Steps);
    // Steps is counted up first, so the first call is 1 and a FailStep of 0 never matches. The
    // failing call copies no bytes and still counts as a step.
    if (Steps == FailStep) return {0, FailError};
    return Inner().CopyRange(from, to, size);
  }
  // This and the overrides after it go straight to the inner file system, past the fault wrapper's
  // own versions.
  platform::IoValue<platform::DataRegion> NextDataRegion(platform::FileHandle handle, std::int64_t offset) override {
    return Inner().NextDataRegion(handle, offset);
  }
  platform::IoStatus SetSize(platform::FileHandle handle, std::int64_t size) override {
    return Inner().SetSize(handle, size);
  }
  platform::IoStatus SeekTo(platform::FileHandle handle, std::int64_t offset) override {
    return Inner().SeekTo(handle, offset);
  }
  void StartWriteBack(platform::FileHandle handle, std::int64_t offset, std::int64_t length) override {
    // Noted in call order before it is passed on, so a test can check that the stretches follow
    // one another.
    WriteBacks.emplace_back(offset, length);
    Inner().StartWriteBack(handle, offset, length);
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> WriteBacks;
  int Steps = 0;
  int FailStep = 0;
  int FailError = 0;
  std::function<void(int)> OnStep;
};

// The context now works through Kernel, so faults for these tests have to be armed on Kernel; the
// base's Faults no longer sees the copy's calls.
struct KernelCopyFixture : CopyFixture {
  KernelCopyFixture() {
    // Replaces the context that the base constructor made. Kernel is a member and so already built
    // when this body runs.
    Context = std::make_unique<SyncContext>(Kernel, Host, Home.Root(), Time);
    // The flag set by the base constructor went away with the old context.
    Ctx().State.OperationActive = true;
    // With a zero interval each poll also processes events, which the counts of ProcessEvents
    // calls rely on.
    Ctx().Pump.Interval = {};
  }
  // The context (and its open log) works through Kernel: it goes first.
  ~KernelCopyFixture() { Context.reset(); }
  // Destroyed before the base's members, the context among them, which is why the destructor drops
  // the context first.
  KernelCopyFileSystem Kernel{Disk};
};

struct stat StatusOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(KernelCopy, BytesGoInStepsWithTheStopPolledBetweenThem) {
  KernelCopyFixture f;
  // Two whole steps and a rest of 12345 bytes make three steps. Unlike the buffer loop's read
  // counts, the poll count here is simply the number of steps.
  const std::int64_t size = 2 * kKernelCopyStep + 12345;
  f.Tree.AddSizedFile("src/f.bin", size, 0, 5);
  EXPECT_EQ(f.Copy("f.bin"), kTransferDone);
  EXPECT_EQ(f.Kernel.Steps, 3);
  // Both wrappers are added up so that a read through either one would show.
  EXPECT_EQ(f.Faults.Calls(FaultOp::Read) + f.Kernel.Calls(FaultOp::Read), 0) << "no byte through the buffer";
  EXPECT_EQ(f.Host.ProcessEventsCalls, 3) << "one stop check per step";
  EXPECT_EQ(f.Ctx().State.Progress.FileGauge, 100);
  EXPECT_EQ(f.Tree.Read("dst/f.bin"), f.Tree.Read("src/f.bin"));
  EXPECT_EQ(f.Tree.MTime("dst/f.bin"), kDosSeconds);
}

// A large copy's bytes are sent to the disk in stretches as they are written, each stretch once,
// together the whole file; a small file's once it is complete; one between the two is left to
// the kernel and the final flush.
TEST(KernelCopy, WriteBackStartsInStretchesThatCoverTheFileOnce) {
  KernelCopyFixture f;
  const std::int64_t large = 5 * kKernelCopyStep + 777;
  f.Tree.AddSizedFile("src/large.bin", large, 0, 3);
  ASSERT_EQ(f.Copy("large.bin"), kTransferDone);
  std::int64_t covered = 0;
  for (const auto& [offset, length] : f.Kernel.WriteBacks) {
    EXPECT_EQ(offset, covered) << "stretches follow each other";
    EXPECT_GT(length, 0);
    // Bytes arrive a step at a time, so a stretch can pass its nominal length by up to one step
    // before it is sent off.
    EXPECT_LE(length, kWriteBackStretch + kKernelCopyStep);
    covered += length;
  }
  EXPECT_EQ(covered, large);
  // A single stretch would also cover the file, but would mean that nothing was sent until the
  // end.
  EXPECT_GE(f.Kernel.WriteBacks.size(), 2U);
  EXPECT_EQ(f.Tree.Read("dst/large.bin"), f.Tree.Read("src/large.bin"));

  // The same fixture serves all three sizes, so the record is emptied before each further copy.
  f.Kernel.WriteBacks.clear();
  f.Tree.AddFile("src/small.txt", "small");
  ASSERT_EQ(f.Copy("small.txt"), kTransferDone);
  EXPECT_EQ(f.Kernel.WriteBacks, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}})) << "the whole file";

  f.Kernel.WriteBacks.clear();
  f.Tree.AddSizedFile("src/middle.bin", 2 * 1024 * 1024, 0, 4);
  ASSERT_EQ(f.Copy("middle.bin"), kTransferDone);
  EXPECT_TRUE(f.Kernel.WriteBacks.empty());
}

TEST(KernelCopy, AStopBetweenStepsDiscardsTheCopyAndKeepsTheOldTarget) {
  KernelCopyFixture f;
  f.Tree.AddSizedFile("src/f.txt", 3 * kKernelCopyStep);
  f.OldTarget();
  f.Host.OnProcessEvents = [&](int call) {
    if (call == 1) StopButtonClick(f.Ctx());
  };
  f.Host.Answers.push_back(kMrYes);
  EXPECT_EQ(f.Copy("f.txt"), kTransferStopPass);
  // The stop is pressed at the poll of the first step, and neither of the two remaining steps may
  // start.
  EXPECT_EQ(f.Kernel.Steps, 1);
  EXPECT_EQ(f.Tree.Read("dst/f.txt"), "the old target");
  EXPECT_THAT(f.Tree.List("dst"), ElementsAre("f.txt"));
}

// A refused or failed kernel step hands over to the buffer loop where it stood: the bytes are
// whole, and a failure is told as the read or write failure it is.
TEST(KernelCopy, ARefusedStepFallsBackToTheBufferFromWhereItStood) {
  struct Case {
    const char* Name;
    int FailStep;
    int Error;
    std::function<void(platform::FaultFileSystem&)> Inject;
    const char* Label;  // empty: the copy succeeds
  } cases[] = {
      {"other file system at the first step", 1, EXDEV, nullptr, ""},
      {"refused half-way", 2, EOPNOTSUPP, nullptr, ""},
      {"read error half-way", 2, EIO, [](auto& fs) { fs.FailNth(FaultOp::Read, 1, EIO); }, "Could Not Read File:"},
      {"disk full half-way", 2, ENOSPC, [](auto& fs) { fs.FailNth(FaultOp::Write, 1, ENOSPC); },
       "Could Not Write File:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KernelCopyFixture f;
    f.OpenLog();
    // One full step and a rest of 3 * 8192 + 7 bytes, so the kernel copy needs two steps. Refused
    // at the second, the buffer loop has to go on at offset kKernelCopyStep; starting again at 0
    // or skipping ahead would spoil the bytes compared below.
    f.Tree.AddSizedFile("src/f.bin", kKernelCopyStep + 3 * 8192 + 7, 0, 9);
    f.OldTarget("f.bin");
    f.Kernel.FailStep = c.FailStep;
    f.Kernel.FailError = c.Error;
    // The kernel step's own error is not what gets reported. The buffer loop meets the same
    // trouble at its first read or write, and that decides between the two messages.
    if (c.Inject) c.Inject(f.Kernel);
    const int result = f.Copy("f.bin");
    if (*c.Label == '\0') {
      EXPECT_EQ(result, kTransferDone);
      EXPECT_EQ(f.Tree.Read("dst/f.bin"), f.Tree.Read("src/f.bin"));
      EXPECT_EQ(f.Kernel.Steps, c.FailStep) << "no kernel step after the refused one";
    } else {
      EXPECT_EQ(result, kTransferFailed);
      EXPECT_THAT(f.LastMessage(), HasSubstr(c.Label));
      EXPECT_EQ(f.Tree.Read("dst/f.bin"), "the old target");
    }
    EXPECT_THAT(f.Tree.List("dst"), ElementsAre("f.bin"));
  }
}

// Holes at the start, between the data and at the end stay holes; the copy is as long as the
// source and takes no more room than it.
TEST(KernelCopy, ASparseFileStaysSparse) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  struct Case {
    const char* Name;
    std::int64_t Size;
    // An empty list makes a file that is one hole from end to end.
    std::vector<std::int64_t> DataAt;  // 8 KiB of data at each offset
  } cases[] = {
      {"data in the middle", 256 * kMiB, {128 * kMiB}},
      {"data at both ends", 64 * kMiB, {0, 64 * kMiB - 8192}},
      {"only a hole", 32 * kMiB, {}},
      {"data past a step", 64 * kMiB, {kMiB, 20 * kMiB, 40 * kMiB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KernelCopyFixture f;
    const std::string source = f.Tree.Path("src/f.img");
    {
      // Plain system calls are used because writing at chosen offsets leaves holes between the
      // blocks. The ftruncate adds the one at the end, or does nothing where the last block
      // already ends at Size.
      const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      const std::string block(8192, 'x');
      for (std::int64_t at : c.DataAt) ASSERT_EQ(pwrite(fd, block.data(), block.size(), at), 8192);
      ASSERT_EQ(ftruncate(fd, c.Size), 0);
      close(fd);
    }
    EXPECT_EQ(f.Copy("f.img"), kTransferDone);
    const struct stat from = StatusOf(source);
    const struct stat to = StatusOf(f.Tree.Path("dst/f.img"));
    EXPECT_EQ(to.st_size, c.Size);
    // Counts allocated blocks, not length. Writing a hole's zeros out would give the same bytes
    // and the same size, and only this check would notice.
    EXPECT_LE(to.st_blocks, from.st_blocks);
    const int a = open(source.c_str(), O_RDONLY);
    const int b = open(f.Tree.Path("dst/f.img").c_str(), O_RDONLY);
    std::string x(kMiB, '\0');
    std::string y(kMiB, '\0');
    bool same = true;
    // Compares a mebibyte at a time, so that the 256 MiB case does not have to fit in memory, and
    // stops at the first difference. A short read counts as a difference, so a new case needs a
    // size that is a whole number of MiB.
    for (std::int64_t at = 0; at < c.Size && same; at += kMiB) {
      same = pread(a, x.data(), kMiB, at) == kMiB && pread(b, y.data(), kMiB, at) == kMiB && x == y;
    }
    EXPECT_TRUE(same) << "the copy holds the source's bytes, zeros in its holes";
    close(a);
    close(b);
  }
}

}  // namespace
}  // namespace halvoren::engine

namespace halvoren::engine {
namespace {

// A source rewritten between its listing and its copy (a listing may be read a moment ahead)
// is copied as it is, with the time of the bytes it holds.
TEST(FileCopyListedTime, ASourceChangedSinceItsListingCarriesItsOwnTime) {
  CopyFixture f;
  // Both times have even seconds, so neither loses anything to two-second steps and the wrong one
  // cannot pass by rounding.
  const std::int64_t listed = LocalTime(2021, 3, 4, 5, 6, 8);
  const std::int64_t rewritten = LocalTime(2021, 3, 4, 5, 7, 10);
  f.Tree.AddFile("src/f.txt", "listed", listed);
  const platform::Timestamp listedTime{listed, 0};
  // Replaces the file after the listed time was noted. The request below still gives the 6 bytes
  // of the first text, while the disk now holds 15.
  f.Tree.AddFile("src/f.txt", "rewritten since", rewritten);
  CopyRequest request{.Name = "f.txt",
                      .SourceFolder = f.Tree.Path("src"),
                      .TargetFolder = f.Tree.Path("dst"),
                      .Attributes = kAttrArchive,
                      .DosTime = *platform::DosTimeFromUnix(listed),
                      .WriteTime = listedTime,
                      .Size = 6};
  EXPECT_EQ(CopyOneFile(f.Ctx(), request), kTransferDone);
  EXPECT_EQ(f.Tree.Read("dst/f.txt"), "rewritten since");
  EXPECT_EQ(f.Tree.MTime("dst/f.txt"), rewritten);
  // Unchanged since its listing: the listed time, exactly.
  f.Tree.AddFile("src/g.txt", "same", listed);
  // The same request with its listed time unchanged, now for a file that does match it; the size
  // follows the new text of 4 bytes.
  request.Name = "g.txt";
  request.Size = 4;
  EXPECT_EQ(CopyOneFile(f.Ctx(), request), kTransferDone);
  EXPECT_EQ(f.Tree.MTime("dst/g.txt"), listed);
}

}  // namespace
}  // namespace halvoren::engine
