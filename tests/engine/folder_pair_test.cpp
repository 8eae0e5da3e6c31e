// Where a pair's files go (names alone), and whether one folder of a pair lies inside the other,
// on a small real tree: that check compares folder identities, so links count as the folders
// they lead to.
#include "engine/folder_pair.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/posix_file_system.h"
#include "support/temp_tree.h"

namespace halvoren::engine {
namespace {

using testing::TempTree;

TEST(RunTargetFolderTest, TheSourcesNameBelowTheTargetUnlessItBearsIt) {
  const struct {
    const char* Source;
    const char* Target;
    bool CreateSubFolder;
    const char* Expected;
  } cases[] = {
      {"/data/Proj", "/backup", false, "/backup"},
      {"/data/Proj", "/backup", true, "/backup/Proj"},
      {"/data/Proj/", "/backup/", true, "/backup/Proj"},
      {"/data/Proj", "/backup/Project", true, "/backup/Project/Proj"},
      // The target already bears the name, in any letter case: the files go there.
      {"/data/Proj", "/backup/proj", true, "/backup/proj"},
      {"/data/Proj", "/backup/PROJ/", true, "/backup/PROJ/"},
      {"/data/Proj", "/backup/proj", false, "/backup/proj"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunTargetFolder(c.Source, c.Target, c.CreateSubFolder), c.Expected)
        << c.Source << " -> " << c.Target << (c.CreateSubFolder ? " with" : " without") << " sub-folder";
    EXPECT_EQ(IntoSubFolder(c.Source, c.Target, c.CreateSubFolder), std::string(c.Expected) != c.Target)
        << c.Source << " -> " << c.Target;
  }
}

constexpr const char* kSame = "the target is the source folder itself";
constexpr const char* kTargetInside = "the target lies inside the source folder";
constexpr const char* kSourceInside = "the source lies inside the target folder";
constexpr const char* kDeletes = "unmatched files would be deleted";
constexpr const char* kMonitor = "the monitor would see every copy as a change";

struct NestingCase {
  const char* Label;
  const char* Source;  // relative to the tree
  const char* Target;
  bool CreateSubFolder;
  bool Deleting;
  bool Monitoring;
  // Parts of the problem; both empty: the pair may run.
  const char* Relation;
  const char* Because;
  // The folder the walk leaves out, relative to the tree; "" for none.
  const char* Excluded;
};

void PrintTo(const NestingCase& c, std::ostream* out) { *out << c.Label; }

class NestingProblemTest : public ::testing::TestWithParam<NestingCase> {
 protected:
  NestingProblemTest() {
    Tree.AddFolder("src/inner");
    Tree.AddFolder("dst/src");
    Tree.AddFolder("apart");
    Tree.AddSymlink("link", Tree.Path("dst"));
    Tree.AddFolder("back/proj/sub/Proj");
  }
  TempTree Tree;
  platform::PosixFileSystem Disk;
};

TEST_P(NestingProblemTest, RefusesWhatDeletionOrTheMonitorForbids) {
  const NestingCase& c = GetParam();
  std::string excluded;
  const std::string problem = NestingProblem(Disk, Tree.Path(c.Source), Tree.Path(c.Target), c.CreateSubFolder,
                                             c.Deleting, c.Monitoring, &excluded);
  if (*c.Relation == '\0') {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find(c.Relation), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.Because), std::string::npos) << problem;
  }
  EXPECT_EQ(excluded, *c.Excluded == '\0' ? "" : Tree.Path(c.Excluded));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NestingProblemTest,
    ::testing::Values(
        NestingCase{"Apart", "src", "apart", false, true, true, "", "", ""},
        NestingCase{"MissingSource", "nowhere", "dst", false, true, true, "", "", ""},
        NestingCase{"SameFolderDeleting", "src", "src", false, true, false, kSame, kDeletes, ""},
        NestingCase{"SameFolderMonitored", "src", "src", false, false, true, kSame, kMonitor, ""},
        NestingCase{"SameFolderCopying", "src", "src", false, false, false, "", "", ""},
        NestingCase{"SourceInsideTargetDeleting", "dst/src", "dst", false, true, false, kSourceInside, kDeletes, ""},
        // Copies into the target never touch the source above them.
        NestingCase{"SourceInsideTargetMonitored", "dst/src", "dst", false, false, true, "", "", ""},
        NestingCase{"SourceInsideTargetCopying", "dst/src", "dst", false, false, false, "", "", ""},
        // With Create Sub-Folder the files go to dst/src: the source itself.
        NestingCase{"SubFolderIsTheSource", "dst/src", "dst", true, true, false, kSame, kDeletes, ""},
        NestingCase{"SubFolderIsTheSourceMonitored", "dst/src", "dst", true, false, true, kSame, kMonitor, ""},
        // The run takes back/proj, the existing folder of the source's name in another case.
        NestingCase{"SubFolderOfOtherCaseHoldsTheSource", "back/proj/sub/Proj", "back", true, true, false, kSourceInside,
                    kDeletes, ""},
        NestingCase{"TargetInsideSourceDeleting", "src", "src/inner", false, true, false, kTargetInside, kDeletes, ""},
        NestingCase{"TargetInsideSourceMonitored", "src", "src/inner", false, false, true, kTargetInside, kMonitor, ""},
        NestingCase{"TargetInsideSourceCopying", "src", "src/inner", false, false, false, "", "", "src/inner/"},
        // A target not created yet counts where it will be.
        NestingCase{"NewTargetInsideSource", "src", "src/new", false, true, false, kTargetInside, kDeletes, ""},
        NestingCase{"NewSubFolderInsideSource", "src", "src/inner", true, false, false, "", "", "src/inner/src/"},
        // "link" leads to dst: link/src is dst/src under another name.
        NestingCase{"SourceThroughALink", "link/src", "dst", false, true, false, kSourceInside, kDeletes, ""},
        NestingCase{"TargetThroughALink", "dst", "link/src", false, true, false, kTargetInside, kDeletes, ""},
        NestingCase{"SameThroughALink", "link", "dst", false, true, false, kSame, kDeletes, ""}),
    [](const ::testing::TestParamInfo<NestingCase>& caseInfo) { return std::string(caseInfo.param.Label); });

}  // namespace
}  // namespace halvoren::engine
