// A value set for the length of an operation and restored when it ends, however it ends: the
// quiet level around a settings load, the error display around one silent question.
#pragma once

#include <utility>

namespace halvoren::engine {

template <class T>
class ScopedValue {
 public:
  // Sets `target` to `value`; the value it held comes back at the end.
  ScopedValue(T& target, T value) : target_(target), restore_(target) { target_ = std::move(value); }
  // Sets `target` to `value`; `after` is what it holds at the end.
  ScopedValue(T& target, T value, T after) : target_(target), restore_(std::move(after)) {
    target_ = std::move(value);
  }
  ~ScopedValue() { target_ = std::move(restore_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& target_;
  T restore_;
};

}  // namespace halvoren::engine
