// A chain of folders below an existing folder, made and read one folder handle at a time, so
// that its paths may grow past PATH_MAX (where no call taking a whole path reaches them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvoren::testing {

class DeepFolders {
 public:
  // The chain `chain` (folder names, outermost first) below the existing folder `top`.
  DeepFolders(std::string top, std::vector<std::string> chain);
  // Empties `top`: whole-path cleanups fail down here.
  ~DeepFolders();
  DeepFolders(const DeepFolders&) = delete;
  DeepFolders& operator=(const DeepFolders&) = delete;

  // Names of 200 characters and one shorter, so that `top` + the chain + '/' is `length` bytes.
  [[nodiscard]] static std::vector<std::string> ChainOfLength(const std::string& top, std::size_t length);

  // The whole path of `relative` (names joined by '/') below the end of the chain; the chain
  // itself for an empty text.
  [[nodiscard]] std::string Path(const std::string& relative) const;

  void AddFolder(const std::string& relative);
  void AddFile(const std::string& relative, const std::string& content, std::int64_t mtime);
  [[nodiscard]] bool IsFolder(const std::string& relative) const;
  // The content of a file, or "(missing)".
  [[nodiscard]] std::string Read(const std::string& relative) const;

 private:
  // The folder `relative` below the chain, made on the way when `create` is set; -1 when missing.
  [[nodiscard]] int Open(const std::string& relative, bool create) const;

  std::string top_;
  std::vector<std::string> chain_;
};

}  // namespace halvoren::testing
