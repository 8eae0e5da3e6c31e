// The few file operations of the library move, behind an interface so that a failure can be
// put in their place.
#pragma once

#include <string>

namespace halvoren::install {

class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates the folder and its parents; true when it exists afterwards.
  virtual bool MakeFolders(const std::string& path) = 0;
  // Copies the regular file `from` to `to` with its permission bits. Without `replace` an
  // existing `to` makes the copy fail. `to` is never left half written.
  virtual bool CopyFile(const std::string& from, const std::string& to, bool replace) = 0;
  // Whether both are regular files with the same bytes.
  virtual bool SameContent(const std::string& a, const std::string& b) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
};

class PosixFileOps : public FileOps {
 public:
  bool MakeFolders(const std::string& path) override;
  bool CopyFile(const std::string& from, const std::string& to, bool replace) override;
  bool SameContent(const std::string& a, const std::string& b) override;
  bool RemoveFile(const std::string& path) override;
};

}  // namespace halvoren::install
