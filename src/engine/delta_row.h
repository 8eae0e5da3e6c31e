// The rows of a folder pass's work list (TargetDeltaGrid): one source file that is to be added or
// updated, kept as typed values. Texts exist only where a row is shown or written to the log; a
// table model of the window reads the fields and asks DeltaCellText for what a column shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/file_data.h"
#include "platform/timestamp.h"

namespace halvoren::engine {

// Why a source file is on the work list.
enum class DeltaStatus : unsigned char {
  NoMatch,      // the target has no file of this name: an add
  OlderFile,    // the target's file is older
  Overwrite,    // AlwaysOverWrite: the target's file is not older, yet it is replaced
  EmptyTarget,  // same date, the target's file is empty and the source's is not
};

// "No Match", "Older File", "Overwrite", "Empty Target".
[[nodiscard]] const char* DeltaStatusText(DeltaStatus status);

struct DeltaRow {
  std::string Name;
  // Both end with '/'; the rows of one pass share them.
  SharedText SourceFolder;
  SharedText TargetFolder;
  // The matched target's own name when it differs in letter case from Name; empty otherwise
  // (nearly always, so it takes no room of its own then).
  SharedText TargetName;
  // The full 64-bit size: a file past 2 GiB is copied and counted as what it is.
  std::int64_t Size = 0;
  // The source's modification time as its file system keeps it; none for an archive member.
  ListedTime WriteTime;
  // The source's packed DOS date and time.
  std::uint32_t DosTime = 0;
  // The source's platform::kAttr* bits (read-only, hidden, system, archive).
  std::uint32_t Attributes = 0;
  DeltaStatus Status = DeltaStatus::NoMatch;
  // The listing found no stored bits on the source (see TFileData::NoStoredBits).
  bool NoStoredBits = false;
  // The source holds another name differing only in case: the target must be able to hold both.
  bool CaseSibling = false;

  // The member's compressed size when the source is an archive, else -1; in the room of the
  // time a member has not got, as in its record (a flat folder's first run holds a row per file).
  [[nodiscard]] std::int64_t CompressedSize() const { return WriteTime.Spare(); }
  void SetCompressedSize(std::int64_t size) { WriteTime.SetSpare(size); }
  [[nodiscard]] bool IsAdd() const { return Status == DeltaStatus::NoMatch; }
};

// The columns of the work list as the window shows them, in order.
enum class DeltaColumn : int {
  Name,
  Size,
  Date,
  Time,
  Attributes,
  Status,
  SourceFolder,
  TargetFolder,
  DosTime,
  CompressedSize,
};
inline constexpr int kDeltaColumnCount = 10;

// The text a column shows for a row: the size in bytes, the locale's short date and long time
// of DosTime, the attribute letters, the status text, the folders, DosTime as a number.
[[nodiscard]] std::string DeltaCellText(const DeltaRow& row, DeltaColumn column);

}  // namespace halvoren::engine
