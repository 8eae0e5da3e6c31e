// The record of one listed file, and the file lists of the two panels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace halvoren::engine {

struct TFileData {
  std::string FileName;
  // The full 64-bit size: files past 2 GiB must compare and copy as what they are.
  std::int64_t FileSize = 0;
  std::uint32_t FileTime = 0;
  std::string AttrLetters;
  std::int64_t CompressedSize = -1;
  std::string FolderPath;
  std::string ArchiveName;
};

enum class Side : int { Source = 1, Target = 2 };

// A panel's file list: items in the order they were found, each owning its record.
struct FileList {
  std::vector<TFileData> Items;
  void Clear() { Items.clear(); }
};

// Attribute letters in the order a, d, v, s, h, r, and back (a, s, h and r only).
[[nodiscard]] std::string AttrLettersOf(std::uint32_t bits);
[[nodiscard]] std::uint32_t AttrMaskOf(const std::string& letters);

// The text with every blank removed.
[[nodiscard]] std::string RemoveSpaces(const std::string& text);
// The path helpers, under the names the engine has always used.
using platform::AddBackslash;
using platform::LastPathPart;
using platform::ParentWithSlash;
using platform::WithoutTrailingSlash;

}  // namespace halvoren::engine
