// A few threads that carry out tasks handed to them, in the order they were handed over. A task
// touches nothing of the walk's; the walk waits for what it needs of it. Work that may wait
// (RunLater) is taken only while no other task waits.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace halvoren::engine {

class TaskPool {
 public:
  explicit TaskPool(int threads);
  // Carries out the tasks already handed over, then ends the threads.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void Run(std::function<void()> task);
  void RunLater(std::function<void()> task);
  [[nodiscard]] int Threads() const { return static_cast<int>(threads_.size()); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::deque<std::function<void()>> later_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace halvoren::engine
