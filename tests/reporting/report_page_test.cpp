/*
 * Checks ReportPage, the list of lines behind one report category, against simpler copies of the
 * same data. One randomized test applies the same edits to a page and to plain vectors and
 * compares lookups and lines after each step; another lets a MirrorObserver rebuild the page from
 * its change notices. Fixed cases cover duplicates, the selection flags that must move with their
 * lines, and a page that was moved from. An edit therefore has to keep four things in step: the
 * lines, the case-insensitive lookup, the selection and the observer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text.h"
#include "reporting/report_lists.h"

namespace halvoren::reporting {
namespace {

using ::testing::ElementsAre;

// `folded` holds the model's lines case-folded, so each find is a plain scan.
std::int64_t ModelFind(const std::vector<std::string>& folded, const std::string& line) {
  // The text sought is folded just as the stored lines were; comparing it unfolded would miss each
  // line that differs in case.
  const std::string key = platform::FoldCase(line);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (folded[i] == key) return static_cast<std::int64_t>(i);
  }
  return -1;
}

// Thousands of random edits against a plain vector: grows the page well past one block, shrinks
// it to a few lines (merging blocks) and grows it again. Few distinct texts in several letter
// cases keep duplicates common, so "first match in list order" is tested on every find.
TEST(ReportPageModel, AgreesWithAPlainVector) {
  // The fixed seed makes a failing step come up again at the same place on the next run of the
  // same build.
  std::mt19937 random(7);
  // The bound is included in the range: pick(size) can give the position just past the last line,
  // which suits an insertion, while picking an existing line takes pick(size - 1) and a list that
  // is not empty.
  auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
  // The stem with \xC3\x84 starts with a two-byte UTF-8 letter, so case folding is exercised
  // beyond ASCII. Five stems with numbers from 0 to 300 give 5 * 301 = 1505 texts before case
  // changes, so a longer page must hold duplicates.
  const std::vector<std::string> stems = {"alpha.txt", "Beta.DOC", "gamma", "\xC3\x84rger.txt", "delta/x"};
  auto text = [&] {
    std::string line = stems[pick(stems.size() - 1)] + std::to_string(pick(300));
    if (pick(2) == 0) line = platform::UpperCase(line);
    return line;
  };

  ReportPage page;
  std::vector<std::string> model;
  std::vector<std::string> folded;
  // A target steers the odds of the edits rather than setting a size to be reached: 4000 steps
  // from an empty page cannot bring 6000 lines. With target 0 the page size is never below it, so
  // removals prevail throughout.
  const std::vector<std::size_t> targets = {6000, 20, 3000, 0, 2500};
  for (std::size_t target : targets) {
    for (int step = 0; step < 4000; ++step) {
      // Below the target 9 steps in 10 insert; at or above it 2 in 10 do and the rest remove.
      const bool grow = model.size() < target ? pick(9) < 9 : pick(9) < 2;
      if (grow) {
        const std::size_t choice = pick(3);
        // A quarter of the insertions go to the front, a quarter to the end and the rest anywhere,
        // so both edges get more edits than chance would give them.
        const std::size_t at = choice == 0 ? 0 : choice == 1 ? model.size() : pick(model.size());
        const std::string line = text();
        // Page, model and folded copy take the same edit at the same index before anything is
        // compared.
        page.Insert(at, line);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), line);
        folded.insert(folded.begin() + static_cast<std::ptrdiff_t>(at), platform::FoldCase(line));
      } else if (!model.empty()) {
        const std::size_t at = pick(model.size() - 1);
        page.RemoveAt(at);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        folded.erase(folded.begin() + static_cast<std::ptrdiff_t>(at));
      }
      // One probe in four is a line known to be present, in lower case; the others are random
      // texts that may be missing, so the -1 answer is checked too.
      const std::string probe = pick(3) == 0 && !model.empty() ? platform::LowerCase(model[pick(model.size() - 1)])
                                                               : text();
      ASSERT_EQ(page.FindNoCase(probe), ModelFind(folded, probe)) << "probe " << probe << " step " << step;
      ASSERT_EQ(page.Size(), model.size());
      if (!model.empty()) {
        const std::size_t at = pick(model.size() - 1);
        ASSERT_EQ(page.Line(at), model[at]) << "line " << at;
      }
    }
    // Comparing all lines at each step would be slow, so the loop samples one line and the full
    // comparison waits until a target is done.
    ASSERT_EQ(page.Lines(), model) << "after growing towards " << target;
  }
  page.RemoveAt(page.Size());  // past the end: nothing
  EXPECT_EQ(page.Lines(), model);
}

// The lookup has to follow the shifting positions. Removing index 1 leaves x, y, SAME, same and
// the first match at 2; inserting sAmE at 0 makes that the first.
TEST(ReportPage, FindNoCaseGivesTheFirstOfDuplicates) {
  ReportPage page;
  page.ReplaceAll({"x", "Same", "y", "SAME", "same"});
  EXPECT_EQ(page.FindNoCase("same"), 1);
  page.RemoveAt(1);
  EXPECT_EQ(page.FindNoCase("same"), 2);
  page.Insert(0, "sAmE");
  EXPECT_EQ(page.FindNoCase("SAME"), 0);
  EXPECT_EQ(page.FindNoCase("missing"), -1);
  page.Clear();
  EXPECT_EQ(page.FindNoCase("same"), -1);
  EXPECT_EQ(page.Size(), 0u);
}

// An empty Selected stands for no selection at all. Once it holds flags there is one per line, and
// an insertion adds a false flag at its position while a removal takes out the flag of its line.
TEST(ReportPage, SelectionFollowsInsertionsAndRemovals) {
  ReportPage page;
  page.ReplaceAll({"a", "b", "c"});
  page.Insert(1, "new");
  EXPECT_TRUE(page.Selected.empty()) << "nothing selected stays cheap";

  // Four flags for the four lines a, new, b, c. A line put in at 0 moves the selected one from 1
  // to 2, and removing that top line brings it back to 1.
  page.Selected = {false, true, false, false};  // "new" selected
  page.Insert(0, "top");
  page.Append("end");
  EXPECT_EQ(page.Selected.size(), page.Size());
  EXPECT_TRUE(page.IsSelected(2));
  page.RemoveAt(0);
  EXPECT_TRUE(page.IsSelected(1));
  EXPECT_EQ(page.Line(1), "new");
  page.RemoveAt(1);
  // The flag goes with its line and does not pass to the one that moves up, and the remaining
  // flags still match the lines in number.
  EXPECT_EQ(page.SelectedCount(), 0u);
  EXPECT_EQ(page.Selected.size(), page.Size());

  page.SelectAll();
  EXPECT_EQ(page.SelectedCount(), page.Size());
  page.ReplaceAll({"only"});
  EXPECT_FALSE(page.IsSelected(0));
}

// A moved-from standard container is merely in a valid but unspecified state; ReportPage promises
// more, namely an empty page with an empty lookup that can be filled again.
TEST(ReportPage, MovedFromPageIsEmptyAndUsable) {
  ReportPage page;
  page.ReplaceAll({"a", "b"});
  page.ItemCount = "2";
  ReportPage moved(std::move(page));
  EXPECT_THAT(moved.Lines(), ElementsAre("a", "b"));
  EXPECT_EQ(moved.ItemCount, "2");
  EXPECT_EQ(page.Size(), 0u);  // NOLINT(bugprone-use-after-move): the page stays usable
  EXPECT_EQ(page.FindNoCase("a"), -1);
  page.Append("c");
  EXPECT_THAT(page.Lines(), ElementsAre("c"));
  EXPECT_THROW((void)page.Line(1), std::out_of_range);
}

// Keeps a copy of a page's lines from the page's notices alone, reading the page only for the
// rows a notice names, as a view of the page does.
class MirrorObserver final : public PageObserver {
 public:
  // Keeps a reference, so the page has to outlive the observer.
  explicit MirrorObserver(const ReportPage& page) : page_(page) {}
  // A notice arrives after the edit is done: the page already has the new size and the inserted
  // rows can be read from it. A failed ASSERT leaves just this method, so the notice is then not
  // counted and the page's edit goes on.
  void PageChanged(const PageChange& change) override {
    ASSERT_EQ(change.Page, 3);
    switch (change.What) {
      case PageChange::Kind::Inserted:
        ASSERT_LE(change.First, Lines.size());
        ASSERT_EQ(Lines.size() + change.Count, page_.Size());
        // Rows go in from the first upwards, so each one lands at its final index.
        for (std::size_t i = 0; i < change.Count; ++i) {
          Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(change.First + i), page_.Line(change.First + i));
        }
        break;
      case PageChange::Kind::Removed:
        // The range is already cut to the lines that existed, and the rows can no longer be read
        // from the page, so positions are all the notice can offer.
        ASSERT_LE(change.First + change.Count, Lines.size());
        ASSERT_GT(change.Count, 0u);
        Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(change.First),
                    Lines.begin() + static_cast<std::ptrdiff_t>(change.First + change.Count));
        break;
      case PageChange::Kind::Reset:
        // A reset names no rows to patch, so the copy is taken anew.
        Lines = page_.Lines();
        break;
    }
    ++Notices;
  }
  std::vector<std::string> Lines;
  int Notices = 0;

 private:
  const ReportPage& page_;
};

// Random insertions, removals of single rows and of ranges (some reaching past the end), clears
// and replacements: the copy kept from the notices is the page at every step, and an edit that
// changes nothing tells nothing.
TEST(ReportPage, NoticesKeepACopyOfThePageInStep) {
  std::mt19937 random(11);
  auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
  ReportPage page;
  MirrorObserver mirror(page);
  // Attached while the page is still empty, so the empty copy starts out equal to it. The 3 is the
  // number that comes back in each notice.
  page.Observe(&mirror, 3);
  for (int step = 0; step < 6000; ++step) {
    const std::size_t size = page.Size();
    const int before = mirror.Notices;
    bool removal = false;
    // Of 20 equally likely values, 14 insert, 3 remove one row and 1 removes a range. Clearing and
    // replacing are further cut to 1 in 21 of their turns, so the page can grow long in between.
    switch (pick(19)) {
      case 0:
        page.RemoveRange(pick(size + 2), pick(600));
        removal = true;
        break;
      case 1:
        if (pick(20) == 0) page.Clear();
        break;
      case 2:
        if (pick(20) == 0) page.ReplaceAll({"r1", "r2", "r3"});
        break;
      case 3:
      case 4:
      case 5:
        page.RemoveAt(pick(size));
        removal = true;
        break;
      default:
        // The step number makes the text unique, so a row copied from the wrong place cannot pass
        // for the right one.
        page.Insert(pick(size), "line " + std::to_string(step));
        break;
    }
    ASSERT_EQ(mirror.Lines.size(), page.Size()) << "step " << step;
    // An unchanged size after a removal means a position past the end or a count of 0, and no
    // notice may have been sent for it.
    if (removal && page.Size() == size) {
      ASSERT_EQ(mirror.Notices, before) << "nothing went, nothing told; step " << step;
    }
    if (step % 500 == 0) {
      ASSERT_EQ(mirror.Lines, page.Lines()) << "step " << step;
    }
  }
  ASSERT_EQ(mirror.Lines, page.Lines());
  // A null observer detaches the mirror, which then misses the next line and stays one behind.
  page.Observe(nullptr, 3);
  page.Append("untold");
  EXPECT_EQ(mirror.Lines.size() + 1, page.Size());
}

// Flags and lines must lose the same range. Removing 2 from index 1 takes b and c, so the flag of
// b goes and that of d moves from index 3 to 1. A range starting at the size, or a count of 0,
// leaves both as they were.
TEST(ReportPage, RemovingARangeKeepsTheSelectionInStep) {
  struct Case {
    std::size_t First;
    std::size_t Count;
    std::vector<std::string> Left;
    std::vector<bool> SelectedLeft;
  };
  const std::vector<Case> cases = {
      {1, 2, {"a", "d", "e"}, {false, true, false}},
      {3, 9, {"a", "b", "c"}, {false, true, false}},  // cut off at the end
      {5, 1, {"a", "b", "c", "d", "e"}, {false, true, false, true, false}},
      {0, 0, {"a", "b", "c", "d", "e"}, {false, true, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.First) + "+" + std::to_string(c.Count));
    ReportPage page;
    page.ReplaceAll({"a", "b", "c", "d", "e"});
    page.Selected = {false, true, false, true, false};
    page.RemoveRange(c.First, c.Count);
    EXPECT_EQ(page.Lines(), c.Left);
    EXPECT_EQ(page.Selected, c.SelectedLeft);
  }
}

}  // namespace
}  // namespace halvoren::reporting
