// The record of one listed file, and the file lists of the two panels.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/timestamp.h"

namespace halvoren::platform {
struct DirEntry;
}

namespace halvoren::engine {

struct TFileData {
  std::string FileName;
  // The full 64-bit size: files past 2 GiB must compare and copy as what they are.
  std::int64_t FileSize = 0;
  // The packed DOS date-time that logs, reports and the work list show.
  std::uint32_t FileTime = 0;
  // The modification time as the folder's file system keeps it (the 1980 floor's when the
  // listing used that); none for an archive member, which is compared by FileTime.
  std::optional<platform::Timestamp> WriteTime;
  std::string AttrLetters;
  std::int64_t CompressedSize = -1;
  std::string FolderPath;
  std::string ArchiveName;
};

enum class Side : int { Source = 1, Target = 2 };

// A panel's file list: items in the order they were found, each owning its record.
struct FileList {
  std::vector<TFileData> Items;
  // The step between the modification times the listed folder's file system keeps.
  std::int64_t TimeStep = platform::kNanosecondStep;
  void Clear() {
    Items.clear();
    TimeStep = platform::kNanosecondStep;
  }
};

// The time a listing gives an entry: its modification time, or the 1980 floor's for a time
// before 1980.
[[nodiscard]] platform::Timestamp ListedWriteTime(const platform::DirEntry& entry);

// Which of two files was written later, as finely as both file systems keep their times: `step`
// is the coarser of the two lists' steps. At the two-second step of FAT, and for an archive
// member, the packed date-times decide.
[[nodiscard]] std::strong_ordering CompareFileTimes(const TFileData& source, const TFileData& target,
                                                    std::int64_t step);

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
