/*
 * Keeps pending row numbers, the running row and the monitor threads' notices behind one mutex.
 * Rows enter through Append or OfferChange, leave in order through PopFront, and are never queued
 * twice. The runner brackets a run with SetRunningRow and asks TakeChangedWhileRunning whether the
 * row must run again.
 */
#include "automation/change_queue.h"

#include <algorithm>
#include <utility>

namespace halvoren::automation {

// The caller must hold mutex_; it is not recursive, so locking again here would deadlock.
bool ChangeQueue::AppendLocked(int row) {
  if (row < 0 || row > kMaxRow) return false;
  if (std::find(rows_.begin(), rows_.end(), row) != rows_.end()) return false;
  rows_.push_back(row);
  return true;
}

bool ChangeQueue::Append(int row) {
  std::lock_guard lock(mutex_);
  return AppendLocked(row);
}

bool ChangeQueue::OfferChange(int row) {
  // The running row is tested under the same lock, so a change seen during a row's own run
  // never queues it again.
  std::lock_guard lock(mutex_);
  if (row == running_) {
    changedWhileRunning_ = true;
    return false;
  }
  return AppendLocked(row);
}

bool ChangeQueue::TakeChangedWhileRunning() {
  std::lock_guard lock(mutex_);
  // Reading and clearing happen under one lock, so a change arriving just afterwards sets the mark
  // anew instead of being lost.
  return std::exchange(changedWhileRunning_, false);
}

void ChangeQueue::PostNotice(std::string text) {
  std::lock_guard lock(mutex_);
  notices_.push_back(std::move(text));
}

std::vector<std::string> ChangeQueue::TakeNotices() {
  std::lock_guard lock(mutex_);
  return std::exchange(notices_, {});
}

std::optional<int> ChangeQueue::PopFront() {
  std::lock_guard lock(mutex_);
  if (rows_.empty()) return std::nullopt;
  const int row = rows_.front();
  rows_.erase(rows_.begin());
  return row;
}

bool ChangeQueue::Remove(int row) {
  std::lock_guard lock(mutex_);
  const auto it = std::find(rows_.begin(), rows_.end(), row);
  if (it == rows_.end()) return false;
  rows_.erase(it);
  return true;
}

// Drops the waiting rows only; the running row, its change mark and the posted notices stay.
void ChangeQueue::Clear() {
  std::lock_guard lock(mutex_);
  rows_.clear();
}

bool ChangeQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return rows_.empty();
}

bool ChangeQueue::Contains(int row) const {
  std::lock_guard lock(mutex_);
  return std::find(rows_.begin(), rows_.end(), row) != rows_.end();
}

std::vector<int> ChangeQueue::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

std::vector<std::string> ChangeQueue::Texts() const {
  std::vector<std::string> texts;
  // Rows() returns a copy and releases the lock, so the texts are built from one consistent state
  // without holding up the threads.
  for (int row : Rows()) texts.push_back(std::to_string(row));
  return texts;
}

void ChangeQueue::SetRunningRow(int row) {
  std::lock_guard lock(mutex_);
  running_ = row;
  // Every call clears the mark, also the one that sets -1, so TakeChangedWhileRunning must be
  // asked before the running row is reset.
  changedWhileRunning_ = false;
}

int ChangeQueue::RunningRow() const {
  std::lock_guard lock(mutex_);
  return running_;
}

}  // namespace halvoren::automation
