// The real file system, with every change checked against one folder: a create, write, rename,
// deletion, time or attribute change or flush outside it ends the fuzz target before it happens.
// Reads go anywhere, as the program's own do.
#pragma once

#include <string>

#include "platform/forwarding_file_system.h"
#include "platform/posix_file_system.h"

namespace halvoren::fuzz {

class ConfinedFileSystem : public platform::ForwardingFileSystem {
 public:
  // `root` ends with '/'.
  explicit ConfinedFileSystem(std::string root) : ForwardingFileSystem(disk_), root_(std::move(root)) {}

  // Whether `path`, made absolute and without "." and ".." parts, lies inside the folder.
  [[nodiscard]] bool Inside(const std::string& path) const;

  platform::IoValue<platform::FileHandle> OpenWrite(const std::string& path, bool append) override;
  platform::IoValue<platform::FileHandle> CreateNew(const std::string& path) override;
  platform::IoValue<platform::FileHandle> CreateUnnamed(const std::string& folder) override;
  platform::IoStatus LinkUnnamed(platform::FileHandle handle, const std::string& path) override;
  platform::IoStatus Rename(const std::string& from, const std::string& to) override;
  platform::IoStatus RemoveFile(const std::string& path) override;
  platform::IoStatus CreateFolder(const std::string& path, std::optional<std::uint32_t> mode = std::nullopt,
                        std::optional<platform::Ownership> owner = std::nullopt) override;
  platform::IoStatus RemoveFolder(const std::string& path) override;
  platform::IoStatus SetFileDosTime(const std::string& path, std::uint32_t dosTime) override;
  platform::IoStatus SetAttributes(const std::string& path, std::uint32_t attributes) override;
  platform::IoStatus ClearPartialMark(const std::string& path) override;
  platform::IoStatus FlushFileSystem(const std::string& path) override;
  using ForwardingFileSystem::SetAttributes;
  using ForwardingFileSystem::SetFileDosTime;

 private:
  // Ends the target when a change would reach outside the folder.
  void Change(const char* what, const std::string& path) const;

  // Declared before the base is built from it: members are built after bases, so the base
  // only keeps the reference and never calls through it before this exists.
  platform::PosixFileSystem disk_;
  std::string root_;
};

}  // namespace halvoren::fuzz
