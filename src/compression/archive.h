// The program's own archive layer over libzip: one zip archive of plain member names (no paths),
// read and written as the compressed synchronisation needs it. Every change is written to a new
// file that replaces the archive only when it is complete, so a failed or aborted operation
// leaves the old archive whole. Nothing throws; each operation returns a ZipOutcome.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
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
  // An extraction ended because the target had no room, with the answer to leave the folder.
  NoSpace,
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
  // Members passed over because another member extracts to the same file name (letter case
  // ignored): only the last one of a name in the archive's directory is used.
  std::vector<std::string> Duplicates;
  // Members that could not be written, or files that could not go in, each with the reason; the
  // operation went on with the others.
  struct Problem {
    std::string Name;
    std::string Detail;
  };
  std::vector<Problem> Failures;
  // Extract: the members written. Add: the paths whose bytes the archive was seen to hold after it
  // was written (the only files a consolidation may delete).
  std::vector<std::string> Done;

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
  // Packed local DOS date-time: of the extended timestamp when the member has one, else of its
  // DOS time.
  std::uint32_t DosTime = 0;
  // Permission bits (rwx) of a member written with Unix attributes; 0 when it has none.
  std::uint32_t Mode = 0;
  bool Encrypted = false;
  // The libzip encryption method (ZIP_EM_*); ZIP_EM_UNKNOWN for one libzip cannot name.
  std::uint16_t EncryptionMethod = 0;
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
  // Before a member is extracted: 0 when the target has room for its declared size, otherwise
  // the transfer result that ends the extraction (3 leave the folder, 4 stop). Unset: no check.
  std::function<int(const ArchiveMember& member, const std::string& folder)> OnSpaceCheck;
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

// Where each file going into an archive goes: to the member of its exact name first, to a member
// differing only in letter case only when it has no exact partner and that member is not the
// partner of another file (one of its exact name in the same folder), else to a new member. An
// archive cannot hold two names differing only in case, so a second such name is refused.
class MemberNamePlan {
 public:
  // `members`: the names the archive holds (one per name, letter case ignored). `exactFileExists`
  // tells whether the folder of a file holds a file of exactly the given name.
  MemberNamePlan(const std::vector<std::string>& members,
                 std::function<bool(const std::string& folder, const std::string& name)> exactFileExists);
  // The member name the file `folder` + `name` is stored under, or none with `reason` set.
  std::optional<std::string> Place(const std::string& folder, const std::string& name, std::string& reason);

 private:
  struct Slot {
    std::string Name;
    bool Taken = false;
    bool Existing = false;
  };
  std::unordered_map<std::string, Slot> slots_;
  std::function<bool(const std::string&, const std::string&)> exactFileExists_;
};

// The file name a member extracts to: the text after its last '/' or '\'; none when that is
// empty, "." or "..", which can never be a file of the target folder.
[[nodiscard]] std::optional<std::string> MemberFileName(const std::string& memberName);

class ZipArchive {
 public:
  // `fs` reads the files that are added and writes the files that are extracted; libzip itself
  // reads and rewrites the archive at `path`.
  ZipArchive(platform::FileSystem& fs, std::string path);
  // With `notesFolder` (the program's working folder), every rewrite of the archive notes itself
  // there first, so that a temporary file a kill leaves behind can be recognised as the
  // program's own and removed by the next operation on the archive (RemoveLeftovers).
  ZipArchive(platform::FileSystem& fs, std::string path, std::string notesFolder);

  [[nodiscard]] const std::string& Path() const { return path_; }
  ArchiveEvents Events;

  // Ends the running operation at its next block with ZipStatus::Aborted.
  void Abort() { aborted_ = true; }

  [[nodiscard]] bool Exists();
  // True only when no archive file is there (nothing of that name, or a folder of that name); an
  // archive that cannot even be looked at is not missing.
  [[nodiscard]] bool Missing();
  // The number of members; NoArchive when the file is missing.
  [[nodiscard]] ZipOutcome Count(std::int64_t& count);
  // Every member, in archive order, through OnListing; of members extracting to the same file name
  // only the one used (see Duplicates) is listed. `removeLeftovers` off leaves the folder as it
  // is (a listing that must change nothing).
  [[nodiscard]] ZipOutcome List(bool removeLeftovers = true);
  // The names of the members List would give; empty when the archive cannot be read.
  [[nodiscard]] std::vector<std::string> UsedMemberNames();
  // Adds the files at `paths` (full paths) under their last names, with their permission bits and
  // an extended timestamp, placed by MemberNamePlan: a
  // matched member is replaced and keeps its name; a refused name is a failure and stays out. The
  // archive file itself is never added. Creates the archive when it does not exist and there is
  // something to add. The archive is readable by no one who may not read every file it takes.
  [[nodiscard]] ZipOutcome Add(const std::vector<std::string>& paths, const AddOptions& options);
  // Extracts the named members (all members when `names` is empty) into `folder`, each under its
  // last name only, replacing an existing file of that name and taking the member's time. A name
  // is looked up as the full member name, else as a member's last name. Each member is written or
  // reported on its own; no member is written past its declared size.
  [[nodiscard]] ZipOutcome Extract(const std::vector<std::string>& names, const std::string& folder,
                                   const std::string& password);
  // Deletes the named members (looked up as for Extract, with the members passed over for the same
  // file name); deleting the last one removes the file.
  [[nodiscard]] ZipOutcome Delete(const std::vector<std::string>& names);
  // Removes what an operation on this archive cut short by a kill left in the archive's folder:
  // the file a rewrite was being written to, known only through the note written before it was made.
  void RemoveLeftovers();

  // Re-encrypts every member: readable with `oldPassword` before, with `newPassword` after (empty:
  // stored without encryption). A wrong old password gives WrongPassword and changes nothing.
  [[nodiscard]] ZipOutcome ChangePassword(const std::string& oldPassword, const std::string& newPassword);

 private:
  platform::FileSystem& fs_;
  std::string path_;
  std::string notesFolder_;
  bool aborted_ = false;

  friend class MemberExtractor;
  friend class WriteNote;
};

enum class MemberResult { Written, NotFound, Refused, Failed, WrongPassword, NoSpace, Aborted };

// Extracts members one at a time from an archive kept open between them.
class MemberExtractor {
 public:
  MemberExtractor(ZipArchive& archive, std::string folder, std::string password);
  ~MemberExtractor();
  MemberExtractor(const MemberExtractor&) = delete;
  MemberExtractor& operator=(const MemberExtractor&) = delete;

  // Opens the archive and reads its directory; outcome.Duplicates names the members passed over.
  [[nodiscard]] ZipOutcome Open();
  // The names that extract every used member.
  [[nodiscard]] std::vector<std::string> AllNames() const;
  // Extracts the member `name` stands for (as in ZipArchive::Extract). Problems go into `outcome`:
  // Failures, Refused or Skipped. NoSpace carries the OnSpaceCheck answer in `spaceAnswer`.
  MemberResult ExtractOne(const std::string& name, ZipOutcome& outcome, int& spaceAnswer);

 private:
  struct State;
  ZipArchive& archive_;
  std::string folder_;
  std::string password_;
  std::unique_ptr<State> state_;
};

// Whether `folder` holds a file of exactly `name` (not merely one differing in letter case).
[[nodiscard]] bool ExactFileExists(platform::FileSystem& fs, const std::string& folder, const std::string& name);

}  // namespace halvoren::compression
