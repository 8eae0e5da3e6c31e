// The program's own archive layer over libzip: one zip archive of plain member names (no paths),
// read and written as the compressed synchronisation needs it. Every change is written to a new
// file that replaces the archive only when it is complete, so a failed or aborted operation
// leaves the old archive whole. Nothing throws; each operation returns a ZipOutcome.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace halvoren::compression {

enum class ZipStatus {
  Ok,
  // The archive file does not exist: a listing is empty, an extraction gives nothing.
  NoArchive,
  // At least one member could not be read with the password and was left out (Ignore).
  WrongPassword,
  Failed,
  Aborted,
};

struct ZipOutcome {
  ZipStatus Status = ZipStatus::Ok;
  // The libzip error (ZIP_ER_*) and errno of a failure, and a text saying what failed.
  int ZipError = 0;
  int SystemError = 0;
  std::string Detail;
  // Members whose names cannot be files of the target folder (empty, "." or ".." as a last name,
  // or the archive itself).
  std::vector<std::string> Refused;
  // Names left out otherwise: not in the archive, no such file, hidden files, wrong password.
  std::vector<std::string> Skipped;
  // Members listed, added, extracted or deleted.
  std::int64_t Processed = 0;

  [[nodiscard]] bool Succeeded() const { return Status == ZipStatus::Ok || Status == ZipStatus::NoArchive; }
};

struct ArchiveMember {
  std::uint64_t Index = 0;
  // As stored; may carry a path written by another tool.
  std::string Name;
  std::int64_t Size = 0;
  std::int64_t CompressedSize = 0;
  // Read-only, hidden, system, archive and directory bits.
  std::uint32_t Attributes = 0;
  // Packed local DOS date-time.
  std::uint32_t DosTime = 0;
  bool Encrypted = false;
  bool Stored = false;
};

// Levels of the deflate method.
enum class CompressionLevel : int { Fastest = 1, Normal = 6, Maximum = 9 };

// The operations report through these as they go; each is optional. They run synchronously
// inside the operation; calling Abort() from any of them ends it at the next block.
struct ArchiveEvents {
  std::function<void(const ArchiveMember& member)> OnListing;
  // A file starts going in as a new member, or replaces the member of its name.
  std::function<void(const std::string& name, std::int64_t size)> OnAdding;
  std::function<void(const std::string& name, std::int64_t size)> OnUpdating;
  std::function<void(const std::string& name, std::int64_t size)> OnExtracting;
  // Percentage of the current member done; 100 once it is complete.
  std::function<void(int percent)> OnStatus;
  std::function<void(const std::string& name)> OnDeleting;
  // A member the password does not open: true leaves it out and goes on, false aborts. Unset,
  // the member is left out.
  std::function<bool(const std::string& name)> OnPwdQuery;
};

struct AddOptions {
  CompressionLevel Level = CompressionLevel::Normal;
  // Empty: no encryption; otherwise AES-256.
  std::string Password;
  // Off: files whose name begins with "." or that carry the hidden bit are left out.
  bool IncludeHidden = true;
};

// Extensions of files that are stored without compression (already compressed archives).
inline constexpr const char* kStoredOnlyExtensions = ".ZIP;.LZH;.ARC;.ARJ;.ZOO";
[[nodiscard]] bool IsStoredOnly(const std::string& fileName);

// The file name a member extracts to: the text after its last '/' or '\'; none when that is
// empty, "." or "..", which can never be a file of the target folder.
[[nodiscard]] std::optional<std::string> MemberFileName(const std::string& memberName);

class ZipArchive {
 public:
  // `fs` reads the files that are added and writes the files that are extracted; libzip itself
  // reads and rewrites the archive at `path`.
  ZipArchive(platform::FileSystem& fs, std::string path);

  [[nodiscard]] const std::string& Path() const { return path_; }
  ArchiveEvents Events;

  // Ends the running operation at its next block with ZipStatus::Aborted.
  void Abort() { aborted_ = true; }

  [[nodiscard]] bool Exists();
  // The number of members; NoArchive when the file is missing.
  [[nodiscard]] ZipOutcome Count(std::int64_t& count);
  // Every member, in archive order, through OnListing.
  [[nodiscard]] ZipOutcome List();
  // Adds the files at `paths` (full paths) under their last names; a member of the same name
  // (letter case ignored) is replaced and keeps its name. The archive file itself is never added.
  // Creates the archive when it does not exist and there is something to add.
  [[nodiscard]] ZipOutcome Add(const std::vector<std::string>& paths, const AddOptions& options);
  // Extracts the named members (all members when `names` is empty) into `folder`, each under its
  // last name only, replacing an existing file of that name and taking the member's time. A name
  // is looked up as the full member name, else as a member's last name.
  [[nodiscard]] ZipOutcome Extract(const std::vector<std::string>& names, const std::string& folder,
                                   const std::string& password);
  // Deletes the named members (looked up as for Extract); deleting the last one removes the file.
  [[nodiscard]] ZipOutcome Delete(const std::vector<std::string>& names);
  // Re-encrypts every member: readable with `oldPassword` before, with `newPassword` after (empty:
  // stored without encryption). A wrong old password gives WrongPassword and changes nothing.
  [[nodiscard]] ZipOutcome ChangePassword(const std::string& oldPassword, const std::string& newPassword);

 private:
  platform::FileSystem& fs_;
  std::string path_;
  bool aborted_ = false;
};

}  // namespace halvoren::compression
