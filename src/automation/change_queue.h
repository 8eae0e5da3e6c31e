// The queue of pending automatic runs: batch row numbers, 0 for the folder pair of the panels.
// The monitor threads offer rows to it; the program's thread takes them out at its ticks.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace halvoren::automation {

class ChangeQueue {
 public:
  // Rows 0 to 999: the queue's entries are at most three digits.
  static constexpr int kMaxRow = 999;

  // Appends `row` unless it is queued already or out of range; true when it was appended.
  bool Append(int row);
  // A change seen by a monitor thread: appended like Append, but not for the row being run; a
  // change of that row is remembered instead, so the row runs once more after its run.
  bool OfferChange(int row);
  // Whether a change of the running row arrived since it was set running; clears the mark.
  [[nodiscard]] bool TakeChangedWhileRunning();

  // Texts a monitor thread has for the user (a watched folder gone or back), handed to the
  // program's thread, which shows them; taken in the order posted.
  void PostNotice(std::string text);
  [[nodiscard]] std::vector<std::string> TakeNotices();
  // Takes the first entry out.
  [[nodiscard]] std::optional<int> PopFront();
  // Removes `row`; true when it was queued.
  bool Remove(int row);
  void Clear();

  [[nodiscard]] bool Empty() const;
  [[nodiscard]] bool Contains(int row) const;
  [[nodiscard]] std::vector<int> Rows() const;
  // The entries as the "Que" list shows them, one decimal text per row.
  [[nodiscard]] std::vector<std::string> Texts() const;

  // RunningQueuedRow: the row being run from the queue, -1 when none.
  void SetRunningRow(int row);
  [[nodiscard]] int RunningRow() const;

 private:
  bool AppendLocked(int row);

  mutable std::mutex mutex_;
  std::vector<int> rows_;
  int running_ = -1;
  bool changedWhileRunning_ = false;
  std::vector<std::string> notices_;
};

}  // namespace halvoren::automation
