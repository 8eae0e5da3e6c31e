/*
 * Checks the batch-wise folder reader against FindEntries, which serves as the reference: the
 * joined batches must equal the one-shot listing field by field and in the same order. ReadAll
 * drives a reader by calling Next until Done, and ExpectSame compares the entries through the
 * tuples Fields builds. The last tests move readers into a BackgroundFolderRead; one polls it with
 * Take until Finished, the other destroys it before it is through.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/folder_reader.h"
#include "platform/posix_file_system.h"
#include "support/temp_tree.h"

namespace halvoren::platform {
namespace {

using testing::TempTree;

// Every field of an entry, so that two reads can be compared whole.
auto Fields(const DirEntry& e) {
  // A field missing from this tuple is not compared by any test here, so one added to DirEntry
  // belongs in it too.
  return std::make_tuple(e.Name, e.Kind, e.Other, e.Size, e.Attributes, e.StoredAttributesRead,
                         e.StoredAttributesFound, e.ModifiedSeconds, e.ModifiedNanoseconds, e.DosTime, e.TimeValid,
                         e.StatusError, e.Device, e.Mode, e.Owner, e.Group);
}

void ExpectSame(const std::vector<DirEntry>& read, const std::vector<DirEntry>& found) {
  // A fatal check, because the loop indexes both lists and would run past the shorter one. It
  // leaves this helper, not the calling test.
  ASSERT_EQ(read.size(), found.size());
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(Fields(read[i]), Fields(found[i])) << found[i].Name;
}

// Stops at the first error and still returns the entries read before it; error is 0 after a
// complete read.
std::vector<DirEntry> ReadAll(FolderReader& reader, std::size_t batch, int& error) {
  std::vector<DirEntry> all;
  error = 0;
  while (!reader.Done()) {
    IoValue<std::vector<DirEntry>> next = reader.Next(batch);
    // The batch size is an upper limit. The loop ends on Done and not on a short or empty batch.
    EXPECT_LE(next.Value.size(), batch);
    if (!next) {
      error = next.Error;
      break;
    }
    for (DirEntry& entry : next.Value) all.push_back(std::move(entry));
  }
  return all;
}

class FolderReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Multiples of three become .doc and the rest .txt: file-0.doc, file-1.txt, file-2.txt,
    // file-3.doc.
    for (int i = 0; i < 50; ++i) tree_.AddFile("f/file-" + std::to_string(i) + (i % 3 ? ".txt" : ".doc"), "x");
    tree_.AddFile("f/.profile", "p");
    tree_.AddFile("f/marked.txt", "m");
    // The result of the write below is dropped because both sides of a comparison read the same
    // file; where user attributes are not supported, they simply agree on an unmarked one.
    const std::string marked = tree_.Path("f/marked.txt");
    (void)setxattr(marked.c_str(), "user.DOSATTRIB", "0x4", 3, 0);
    tree_.AddFolder("f/sub");
    tree_.AddSymlink("f/link.txt", "file-1.txt");
    tree_.AddFifo("f/pipe");
  }
  TempTree tree_;
  PosixFileSystem fs_;
};

// The reader gives what FindEntries gives, in its order, whatever the batch size and options.
TEST_F(FolderReaderTest, BatchesHoldWhatFindEntriesFinds) {
  struct Case {
    const char* pattern;
    SearchOptions options;
  };
  SearchOptions all;
  all.AcceptAttributes = kAttrFileBits | kAttrDirectory | kAttrHidden | kAttrSystem;
  all.IncludeOtherKinds = true;
  SearchOptions noStored;
  noStored.ReadStoredAttributes = false;
  SearchOptions folders;
  folders.AcceptAttributes = kAttrFileBits | kAttrDirectory;
  folders.DirectoriesOnly = true;
  // "file-1?.txt" takes seven files, 10 to 19 without the .doc files 12, 15 and 18, so a batch
  // size of 7 is filled exactly once and the end falls on a batch border.
  const std::vector<Case> cases = {{"*.*", SearchOptions{}}, {"*.DOC", SearchOptions{}}, {"*.*", all},
                                   {"file-1?.txt", noStored}, {"*.*", folders}};
  for (const Case& c : cases) {
    // One entry at a time, several batches, and a size larger than the whole folder.
    for (const std::size_t batch : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(c.pattern) + " in batches of " + std::to_string(batch));
      const auto found = fs_.FindEntries(tree_.Path("f/"), c.pattern, c.options);
      ASSERT_TRUE(found);
      auto reader = fs_.OpenFolderReader(tree_.Path("f/"), c.pattern, c.options);
      int error = -1;
      const std::vector<DirEntry> read = ReadAll(*reader, batch, error);
      EXPECT_EQ(error, 0);
      ExpectSame(read, found.Value);
      // Once done it stays done.
      EXPECT_TRUE(reader->Next(batch).Value.empty());
    }
  }
}

TEST_F(FolderReaderTest, AFolderThatCannotBeOpenedEndsTheReadWithItsError) {
  // A missing folder, and a plain file used as a folder. Opening the reader yields an object
  // either way; the error comes with the first Next, after which Done is true so that a loop on it
  // ends.
  for (const std::string& folder : {tree_.Path("missing/"), tree_.Path("f/file-0.doc/")}) {
    const auto found = fs_.FindEntries(folder, "*.*", SearchOptions{});
    ASSERT_FALSE(found);
    auto reader = fs_.OpenFolderReader(folder, "*.*", SearchOptions{});
    const IoValue<std::vector<DirEntry>> first = reader->Next(10);
    EXPECT_EQ(first.Error, found.Error) << folder;
    EXPECT_TRUE(first.Value.empty());
    EXPECT_TRUE(reader->Done());
  }
}

// The reader over a read done at once (a file system without a reader of its own).
TEST(ReadFolderReaderTest, HandsOutTheReadInBatchesOrItsError) {
  IoValue<std::vector<DirEntry>> found;
  for (int i = 0; i < 5; ++i) found.Value.push_back(DirEntry{.Name = "n" + std::to_string(i)});
  ReadFolderReader reader(found);
  int error = -1;
  // Five entries in batches of two come as 2, 2 and 1.
  const std::vector<DirEntry> read = ReadAll(reader, 2, error);
  EXPECT_EQ(error, 0);
  ExpectSame(read, found.Value);

  IoValue<std::vector<DirEntry>> failed;
  failed.Error = EACCES;
  ReadFolderReader refused(failed);
  EXPECT_EQ(refused.Next(2).Error, EACCES);
  EXPECT_TRUE(refused.Done());
}

TEST_F(FolderReaderTest, ABackgroundReadHandsOverEveryReaderInTurn) {
  std::vector<std::unique_ptr<FolderReader>> readers;
  readers.push_back(fs_.OpenFolderReader(tree_.Path("f/"), "*.txt", SearchOptions{}));
  // The failing reader stands between two good ones, to show that its error does not keep the next
  // reader from being read.
  readers.push_back(fs_.OpenFolderReader(tree_.Path("missing/"), "*.*", SearchOptions{}));
  readers.push_back(fs_.OpenFolderReader(tree_.Path("f/"), "*.doc", SearchOptions{}));
  BackgroundFolderRead read(std::move(readers), 4);
  std::vector<std::vector<DirEntry>> entries(3);
  std::vector<int> errors(3, 0);
  std::vector<int> lasts(3, 0);
  std::size_t previousReader = 0;
  for (;;) {
    // Asked before Take, not after: a batch that arrived between an empty Take and a later
    // Finished would be lost. Read in this order, a true answer means the Take that follows gets
    // everything left.
    const bool finished = read.Finished();
    for (FolderBatch& batch : read.Take()) {
      // The batch's Reader is the index in the vector passed in. It may not go back, since the
      // readers are worked through one after another.
      EXPECT_GE(batch.Reader, previousReader);
      ASSERT_LT(batch.Reader, 3U);
      previousReader = batch.Reader;
      EXPECT_EQ(lasts[batch.Reader], 0) << "a batch after the last one";
      for (DirEntry& entry : batch.Entries) entries[batch.Reader].push_back(std::move(entry));
      if (batch.Error != 0) errors[batch.Reader] = batch.Error;
      if (batch.Last) ++lasts[batch.Reader];
    }
    if (finished) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Each reader ends with exactly one batch marked Last, the failed one included, so an owner can
  // wait for that mark without treating errors apart.
  EXPECT_EQ(lasts, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(errors, (std::vector<int>{0, ENOENT, 0}));
  ExpectSame(entries[0], fs_.FindEntries(tree_.Path("f/"), "*.txt", SearchOptions{}).Value);
  EXPECT_TRUE(entries[1].empty());
  ExpectSame(entries[2], fs_.FindEntries(tree_.Path("f/"), "*.doc", SearchOptions{}).Value);
}

// An owner that lets go while the thread waits for room in a full queue, or is still reading.
TEST_F(FolderReaderTest, ABackgroundReadLetGoOfMidwayStopsItsThread) {
  for (int i = 0; i < 300; ++i) tree_.AddFile("many/m-" + std::to_string(i), "");
  // With no wait the owner lets go while the thread is starting or reading; 50 ms give it time to
  // fill the queue and block there.
  for (const int waitMs : {0, 50}) {
    std::vector<std::unique_ptr<FolderReader>> readers;
    readers.push_back(fs_.OpenFolderReader(tree_.Path("many/"), "*.*", SearchOptions{}));
    auto read = std::make_unique<BackgroundFolderRead>(std::move(readers), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    EXPECT_FALSE(read->Finished()) << "300 batches do not fit the queue";
    // Nothing has been taken, so the destructor has to wake and end a thread that may be waiting
    // for room. If it did not, the test would hang here.
    read.reset();
  }
}

}  // namespace
}  // namespace halvoren::platform
