/*
 * Worker threads share two queues under one mutex. A free thread takes the oldest task of tasks_,
 * and one of later_ only when tasks_ is empty; ending_ lets the threads finish what is queued
 * before the destructor has joined them.
 */
#include "engine/task_pool.h"

#include <algorithm>

namespace halvoren::engine {

TaskPool::TaskPool(int threads) {
  threads = std::max(threads, 1);
  threads_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) {
    threads_.emplace_back([this] {
      for (;;) {
        std::function<void()> task;
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] { return ending_ || !tasks_.empty() || !later_.empty(); });
          std::deque<std::function<void()>>& queue = tasks_.empty() ? later_ : tasks_;
          // An empty queue here means ending_ is set and both queues have run out.
          if (queue.empty()) return;
          task = std::move(queue.front());
          queue.pop_front();
        }
        // Run without the lock, so other threads can take tasks meanwhile; an exception leaving
        // the task would end the program.
        task();
      }
    });
  }
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void TaskPool::Run(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_one();
}

void TaskPool::RunLater(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    later_.push_back(std::move(task));
  }
  changed_.notify_one();
}

}  // namespace halvoren::engine
