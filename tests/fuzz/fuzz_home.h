// The program folder of a fuzz target: a fresh folder under $TMPDIR, set as HALVOREN_HOME,
// emptied after every input and removed when the process ends normally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvoren::fuzz {

class FuzzHome {
 public:
  // The one folder of this process, made on first use.
  static FuzzHome& Get();

  // With a trailing '/'.
  [[nodiscard]] const std::string& Root() const { return root_; }
  [[nodiscard]] std::string Path(const std::string& name) const { return root_ + name; }
  // Creates or replaces the file `name` of the folder with the bytes given.
  void Write(const std::string& name, const std::uint8_t* data, std::size_t size) const;
  void Write(const std::string& name, const std::string& bytes) const;
  // Names inside the folder, recursive, sorted ('/'-separated, relative).
  [[nodiscard]] std::vector<std::string> List() const;
  // Removes everything inside the folder.
  void Clear() const;

 private:
  FuzzHome();
  std::string root_;
};

// Empties the folder when the input is done, whichever way the harness leaves.
class ClearAfterInput {
 public:
  ClearAfterInput() = default;
  ~ClearAfterInput() { FuzzHome::Get().Clear(); }
  ClearAfterInput(const ClearAfterInput&) = delete;
  ClearAfterInput& operator=(const ClearAfterInput&) = delete;
};

// A broken expectation of a harness: printed, then abort() so that the fuzzer keeps the input.
[[noreturn]] void Fail(const char* what);
inline void Expect(bool condition, const char* what) {
  if (!condition) Fail(what);
}

}  // namespace halvoren::fuzz
