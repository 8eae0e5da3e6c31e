// The record of one listed file, and the file lists of the two panels.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "platform/timestamp.h"

namespace halvoren::platform {
struct DirEntry;
}

namespace halvoren::engine {

// A value held once and shared by every holder: immutable once made.
template <class T>
class SharedValue {
 public:
  SharedValue() = default;
  explicit SharedValue(T value) : block_(new Block{std::move(value)}) {}
  SharedValue(const SharedValue& other) noexcept : block_(other.block_) {
    if (block_ != nullptr) block_->Count.fetch_add(1, std::memory_order_relaxed);
  }
  SharedValue(SharedValue&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedValue& operator=(SharedValue other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~SharedValue() {
    if (block_ != nullptr && block_->Count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
  }
  // Null for a value never given.
  [[nodiscard]] const T* get() const { return block_ != nullptr ? &block_->Value : nullptr; }

 private:
  struct Block {
    T Value;
    std::atomic<std::uint32_t> Count{1};
  };
  Block* block_ = nullptr;
};

// A text held once and shared by every record that names it: the folder of one listing, the
// archive it was read from. A flat folder of many files then keeps its path once, not per file.
class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string text) : text_(std::move(text)) {}         // NOLINT: a text is one
  SharedText(const char* text) : SharedText(std::string(text)) {}  // NOLINT

  [[nodiscard]] const std::string& str() const { return text_.get() != nullptr ? *text_.get() : Empty(); }
  operator const std::string&() const { return str(); }  // NOLINT: read wherever a text is
  [[nodiscard]] bool empty() const { return str().empty(); }
  [[nodiscard]] std::size_t size() const { return str().size(); }
  friend bool operator==(const SharedText& a, const SharedText& b) { return a.str() == b.str(); }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
  friend std::string operator+(const SharedText& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const std::string& a, const SharedText& b) { return a + b.str(); }
  friend std::string operator+(const SharedText& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const char* a, const SharedText& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.str(); }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  SharedValue<std::string> text_;
};

// Where the records of one listing were read: their folder and, in a compressing run, the
// archive. One shared pair per listing, one pointer per record.
class ListingOrigin {
 public:
  ListingOrigin() = default;
  ListingOrigin(SharedText folder, SharedText archive) : texts_(Texts{std::move(folder), std::move(archive)}) {}
  [[nodiscard]] const SharedText& Folder() const { return texts_.get() != nullptr ? texts_.get()->Folder : None(); }
  [[nodiscard]] const SharedText& Archive() const { return texts_.get() != nullptr ? texts_.get()->Archive : None(); }

 private:
  struct Texts {
    SharedText Folder;
    SharedText Archive;
  };
  static const SharedText& None() {
    static const SharedText none;
    return none;
  }
  SharedValue<Texts> texts_;
};

// A modification time that may be absent, in the room of the time itself (an absent time has
// a negative nanosecond part, which no real time has). An absent time's seconds keep one other
// number of its holder's (a record's compressed size), -1 when none was given.
class ListedTime {
 public:
  ListedTime() = default;
  ListedTime(std::optional<platform::Timestamp> time) : time_(time.value_or(kAbsent)) {}  // NOLINT
  explicit operator bool() const { return time_.Nanoseconds >= 0; }
  [[nodiscard]] bool has_value() const { return time_.Nanoseconds >= 0; }
  const platform::Timestamp& operator*() const { return time_; }
  const platform::Timestamp* operator->() const { return &time_; }
  operator std::optional<platform::Timestamp>() const {  // NOLINT
    return has_value() ? std::optional<platform::Timestamp>(time_) : std::nullopt;
  }
  // The number kept beside an absent time; -1 beside a time.
  [[nodiscard]] std::int64_t Spare() const { return has_value() ? -1 : time_.Seconds; }
  // Kept only while the time is absent: a time given later takes the room.
  void SetSpare(std::int64_t value) {
    if (!has_value()) time_.Seconds = value;
  }

 private:
  static constexpr platform::Timestamp kAbsent{-1, -1};
  platform::Timestamp time_ = kAbsent;
};

struct TFileData {
  std::string FileName;
  // The full 64-bit size: files past 2 GiB must compare and copy as what they are.
  std::int64_t FileSize = 0;
  // The modification time as the folder's file system keeps it (the 1980 floor's when the
  // listing used that); none for an archive member, which is compared by FileTime.
  ListedTime WriteTime;
  ListingOrigin Origin;
  // The packed DOS date-time that logs, reports and the work list show.
  std::uint32_t FileTime = 0;
  // The platform::kAttr* bits the file was listed with; AttrLetters() gives them as letters.
  std::uint8_t AttrBits = 0;
  // The listing read the file's stored bits and found none: its copy need not read them again.
  bool NoStoredBits = false;

  [[nodiscard]] const SharedText& FolderPath() const { return Origin.Folder(); }
  [[nodiscard]] const SharedText& ArchiveName() const { return Origin.Archive(); }
  // An archive member's compressed size, -1 for a file on disk. Kept in the room of the time a
  // member has not got: a large folder holds one record per file.
  [[nodiscard]] std::int64_t CompressedSize() const { return WriteTime.Spare(); }
  void SetCompressedSize(std::int64_t size) { WriteTime.SetSpare(size); }
  [[nodiscard]] std::string AttrLetters() const;
};

enum class Side : int { Source = 1, Target = 2 };

// A panel's file list: items in the order they were found, each owning its record.
struct FileList {
  std::vector<TFileData> Items;
  // The folder and archive the records of the last listing share.
  ListingOrigin ListedFrom;
  // The step between the modification times the listed folder's file system keeps.
  std::int64_t TimeStep = platform::kNanosecondStep;
  void Clear() {
    Items.clear();
    ListedFrom = {};
    TimeStep = platform::kNanosecondStep;
  }
};

// The packed date-time a listing gives an entry: the 1980 floor for a time before 1980, 0 for
// an entry without a time.
[[nodiscard]] std::uint32_t ListedDosTime(const platform::DirEntry& entry);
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
