// Times the report page operations a run of 100,000 files performs: entries at the top (Added),
// folder entries into the middle (UnMatched) and unmatched files placed by the insertion counter
// and then removed again by matching requests. Prints the median of five runs in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "reporting/report_lists.h"

namespace {

using halvoren::reporting::ReportGate;
using halvoren::reporting::ReportLists;
namespace reporting = halvoren::reporting;

constexpr int kEntries = 100000;
constexpr int kRuns = 5;

template <class Work>
double Milliseconds(Work&& work) {
  // The steady clock does not follow changes of the system time, so the difference of two readings
  // is a true duration. Whatever the work returns is dropped.
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

// Takes its own copy, so sorting leaves the caller's order of runs alone. Five values give index
// 2, the middle one; an even count would give the upper of the two middle values. The list must
// not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Ends the process with status 1 when a check fails, in release builds too, where an assert would
// vanish. That way no timing is printed for work that was not done in full.
void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "report_bench: %s\n", what);
  std::exit(1);
}

}  // namespace

int main() {
  std::vector<std::string> names;
  std::vector<std::string> sizes;
  names.reserve(kEntries);
  sizes.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    // Counting from 1000000 keeps the names equally long, file1000000.dat to file1099999.dat, and
    // no two are alike.
    names.push_back("file" + std::to_string(1000000 + i) + ".dat");
    // Sizes run from 1000 to 50999 and then repeat: entries 0 and 50000 both get "1000".
    sizes.push_back(std::to_string(1000 + i % 50000));
  }
  std::vector<int> removalOrder(kEntries);
  for (int i = 0; i < kEntries; ++i) removalOrder[static_cast<std::size_t>(i)] = i;
  // The fixed seed gives the same shuffled order on each start with the same standard library, so
  // results can be compared.
  std::shuffle(removalOrder.begin(), removalOrder.end(), std::mt19937(20240601));

  ReportGate gate;
  gate.OperationActive = true;
  gate.UseReportForm = true;
  gate.ListUnMatchedFiles = true;
  const std::string date = "06/01/24 12:34:56";

  std::vector<double> top;
  std::vector<double> middle;
  std::vector<double> unmatchedAdd;
  std::vector<double> unmatchedRemove;
  for (int run = 0; run < kRuns; ++run) {
    {
      // Each block starts with fresh lists, so no page grows from one run to the next. They are
      // built and destroyed outside the timed call.
      ReportLists lists;
      top.push_back(Milliseconds([&] {
        for (int i = 0; i < kEntries; ++i) {
          const auto at = static_cast<std::size_t>(i);
          lists.AddReportEntry(names[at], "/data/source/", sizes[at], date, "Add", reporting::kAdded, gate);
        }
      }));
      Expect(lists.Page(reporting::kAdded).Size() == kEntries, "added entries missing");
    }
    {
      ReportLists lists;
      middle.push_back(Milliseconds([&] {
        for (int i = 0; i < kEntries; ++i) {
          lists.AddReportEntry(names[static_cast<std::size_t>(i)], "/data/target/", "0", "Folder-------------",
                               "UnMatched Folder", reporting::kUnMatched, gate);
        }
      }));
      Expect(lists.Page(reporting::kUnMatched).Size() == kEntries, "folder entries missing");
    }
    {
      ReportLists lists;
      lists.UnmatchedInsertionCounter = 0;
      unmatchedAdd.push_back(Milliseconds([&] {
        for (int i = 0; i < kEntries; ++i) {
          const auto at = static_cast<std::size_t>(i);
          lists.AddReportEntry(names[at], "/data/target/", sizes[at], date, "UnMatched Files", reporting::kUnMatched,
                               gate);
        }
      }));
      Expect(lists.Page(reporting::kUnMatched).Size() == kEntries, "unmatched entries missing");
      // Works on the page just filled, so it must follow the timed adding. Each request repeats
      // the name, folder, size and date of an entry added above; only the action text differs.
      unmatchedRemove.push_back(Milliseconds([&] {
        for (int i : removalOrder) {
          const auto at = static_cast<std::size_t>(i);
          lists.AddReportEntry(names[at], "/data/target/", sizes[at], date, "Delete UnMatched Files",
                               reporting::kUnMatched, gate);
        }
      }));
      Expect(lists.Page(reporting::kUnMatched).Size() == 0, "unmatched entries left over");
      // An empty page is not enough: the size total must also have come down again with the
      // entries.
      Expect(lists.Page(reporting::kUnMatched).SizeTotal == "0", "unmatched total not back to 0");
    }
  }

  std::printf("report_bench: %d entries per page, median of %d runs\n", kEntries, kRuns);
  std::printf("  %-44s %9.1f ms\n", "Added entries at the top", Median(top));
  std::printf("  %-44s %9.1f ms\n", "UnMatched folder entries into the middle", Median(middle));
  std::printf("  %-44s %9.1f ms\n", "UnMatched files by the insertion counter", Median(unmatchedAdd));
  std::printf("  %-44s %9.1f ms\n", "Removal of them all, shuffled requests", Median(unmatchedRemove));
  return 0;
}
