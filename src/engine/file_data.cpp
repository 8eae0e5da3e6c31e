/*
 * Turns attribute bits into letters and back, gives listed entries their times, and orders two
 * files by age. Both time functions raise a date before 1980 to the same floor, so the packed and
 * the fine time of such an entry agree whichever one the comparison uses.
 */
#include "engine/file_data.h"

#include "platform/dos_time.h"
#include "platform/file_system.h"

namespace halvoren::engine {

std::string AttrLettersOf(std::uint32_t bits) {
  std::string letters;
  if (bits & platform::kAttrArchive) letters += 'a';
  if (bits & platform::kAttrDirectory) letters += 'd';
  if (bits & platform::kAttrVolume) letters += 'v';
  if (bits & platform::kAttrSystem) letters += 's';
  if (bits & platform::kAttrHidden) letters += 'h';
  if (bits & platform::kAttrReadOnly) letters += 'r';
  return letters;
}

std::string TFileData::AttrLetters() const { return AttrLettersOf(AttrBits); }

std::uint32_t AttrMaskOf(const std::string& letters) {
  std::uint32_t mask = 0;
  for (char c : letters) {
    switch (c) {
      case 'a': mask |= platform::kAttrArchive; break;
      case 's': mask |= platform::kAttrSystem; break;
      case 'h': mask |= platform::kAttrHidden; break;
      case 'r': mask |= platform::kAttrReadOnly; break;
      // Any other character is skipped, 'd', 'v' and capitals included: "dr" yields the read-only
      // bit alone.
      default: break;
    }
  }
  return mask;
}

std::uint32_t ListedDosTime(const platform::DirEntry& entry) {
  if (!entry.TimeValid) return 0;
  return platform::DosTimeBelowFloor(entry.DosTime) ? platform::kDosTimeFloor : entry.DosTime;
}

platform::Timestamp ListedWriteTime(const platform::DirEntry& entry) {
  // TimeValid is not tested here; ListFolderFiles drops entries without a valid time before it
  // asks.
  if (!platform::DosTimeBelowFloor(entry.DosTime)) return entry.Modified();
  return {platform::UnixFromDosTime(platform::kDosTimeFloor).value_or(0), 0};
}

std::strong_ordering CompareFileTimes(const TFileData& source, const TFileData& target, std::int64_t step) {
  // Both times are cut to the coarser step first, or a copy on a coarser file system would differ
  // from its source: at one second, 10.2 s and 10.9 s compare equal.
  if (step < platform::kDosTimeStep && source.WriteTime && target.WriteTime) {
    return platform::TruncatedToStep(*source.WriteTime, step) <=> platform::TruncatedToStep(*target.WriteTime, step);
  }
  return source.FileTime <=> target.FileTime;
}

std::string RemoveSpaces(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    // Only the space character goes, tabs stay: "*.txt; *.doc" becomes "*.txt;*.doc".
    if (c != ' ') result += c;
  }
  return result;
}

}  // namespace halvoren::engine
