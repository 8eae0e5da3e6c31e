// A small folder tree in a fresh temporary folder, with given names, contents, times and
// attributes; removed again when the test ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvoren::testing {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The root with a trailing '/'.
  [[nodiscard]] const std::string& Root() const { return root_; }
  [[nodiscard]] std::string Path(const std::string& relative) const { return root_ + relative; }

  // Creates the file (and its folders) with `content`; `mtime` in epoch seconds when not 0.
  void AddFile(const std::string& relative, const std::string& content, std::int64_t mtime = 0);
  // A file of `size` bytes of a repeating pattern seeded by `seed`.
  void AddSizedFile(const std::string& relative, std::int64_t size, std::int64_t mtime = 0, int seed = 0);
  void AddFolder(const std::string& relative);
  void AddSymlink(const std::string& relative, const std::string& target);
  void AddFifo(const std::string& relative);
  // A listening-less Unix socket bound at the path.
  void AddSocket(const std::string& relative);
  // The character device 1,3 (null); false where making devices is refused (not root).
  bool AddDevice(const std::string& relative);
  // Stores DOS attribute bits: read-only through the permission bits, the others in
  // user.DOSATTRIB. Returns false when the file system cannot store them.
  bool SetAttributes(const std::string& relative, std::uint32_t attributes);
  void SetMTime(const std::string& relative, std::int64_t mtime);
  // Seconds and nanoseconds, as exactly as the file system keeps them.
  void SetMTime(const std::string& relative, std::int64_t seconds, std::int64_t nanoseconds);
  void Remove(const std::string& relative);

  [[nodiscard]] bool Exists(const std::string& relative) const;
  [[nodiscard]] bool IsFolder(const std::string& relative) const;
  [[nodiscard]] std::string Read(const std::string& relative) const;
  [[nodiscard]] std::int64_t MTime(const std::string& relative) const;
  // The nanoseconds of the modification time; -1 when the file is missing.
  [[nodiscard]] std::int64_t MTimeNanoseconds(const std::string& relative) const;
  [[nodiscard]] std::int64_t Size(const std::string& relative) const;
  // Names below `relative` (files and folders, recursive, '/'-separated, sorted).
  [[nodiscard]] std::vector<std::string> List(const std::string& relative = "") const;

 private:
  std::string root_;
};

// Epoch seconds of now.
[[nodiscard]] std::int64_t CurrentSeconds();
// Epoch seconds of a local date and time.
[[nodiscard]] std::int64_t LocalTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace halvoren::testing
