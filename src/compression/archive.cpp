/*
 * Lists, adds to, extracts from and deletes from zip archives through libzip, with file access
 * routed through the program's FileSystem. OpenZip ties a libzip handle to an ArchiveFile, whose
 * callback serves reads and sends a rewrite to a second file that is renamed over the archive.
 * Changes are merely queued until Close; AddSource feeds in new files from inside that call, so
 * events and abort checks happen there. MemberTable decides which member stands for a file name.
 * MemberExtractor has to be opened before it extracts, and a WriteNote lets RemoveLeftovers find
 * what an interrupted rewrite left.
 */
#include "compression/archive.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "compression/zip_library.h"
#include "engine/file_copy.h"
#include "engine/file_data.h"
#include "engine/stop_and_errors.h"
#include "platform/dos_time.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace halvoren::compression {

namespace {

using platform::FileHandle;
using platform::kNoHandle;

// The most bytes taken from a member per read. An open extractor keeps one buffer of this size,
// and the abort flag is looked at between blocks.
constexpr std::size_t kExtractBlock = 64 * 1024;

// Only once ZipReady has answered yes: every use of the library follows opening an archive.
const ZipLibrary& ZipApi() {
  std::string unused;
  return *LoadZipLibrary(unused);
}

// The status record a source callback fills, as libzip's ZIP_SOURCE_GET_ARGS gives it.
zip_stat_t* StatArgs(void* data, zip_uint64_t length, zip_error_t* error) {
  // The callers fill a whole zip_stat_t, so a smaller buffer would be overrun. On null the error
  // is already set and the caller has just to answer -1.
  if (length < sizeof(zip_stat_t)) {
    ZipApi().zip_error_set(error, ZIP_ER_INVAL, 0);
    return nullptr;
  }
  return static_cast<zip_stat_t*>(data);
}

// Has to succeed before the first ZipApi call on a path, because ZipApi dereferences the library
// pointer. On failure the status and detail are filled from the loader's text, as there is no
// libzip error record to take them from.
bool ZipReady(ZipOutcome& outcome, const std::string& what) {
  std::string error;
  if (LoadZipLibrary(error) != nullptr) return true;
  outcome.Status = ZipStatus::Failed;
  outcome.Detail = what + ": " + error;
  return false;
}

// The file type bits of a Unix mode as zip members made on Unix store them.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixDirectory = 0040000;
constexpr std::uint32_t kUnixRegularFile = 0100000;

// Add uses this to keep the archive from becoming a member of itself, and ExtractOne to keep a
// member from replacing the archive it is being read from.
bool SamePath(const std::string& a, const std::string& b) {
  return platform::LexicallyNormal(a) == platform::LexicallyNormal(b);
}

// Records a libzip error in `outcome`; a cancelled operation is an abort, not a failure.
void SetFailure(ZipOutcome& outcome, zip_error_t* error, const std::string& what) {
  outcome.ZipError = ZipApi().zip_error_code_zip(error);
  // The system code is an errno only for errors of the system type. For other types, such as
  // zlib's, the number means something else, so 0 is stored.
  outcome.SystemError = ZipApi().zip_error_system_type(error) == ZIP_ET_SYS ? ZipApi().zip_error_code_system(error) : 0;
  outcome.Status = outcome.ZipError == ZIP_ER_CANCELLED ? ZipStatus::Aborted : ZipStatus::Failed;
  outcome.Detail = what + ": " + ZipApi().zip_error_strerror(error);
}

// Takes the error held by the archive handle itself, so it must be called while the handle still
// exists, before a discard.
void SetFailure(ZipOutcome& outcome, zip_t* archive, const std::string& what) {
  SetFailure(outcome, ZipApi().zip_get_error(archive), what);
}

// Builds a temporary libzip error from the two codes, so that status and text come out in the same
// form as for an error libzip raised. If the library cannot be loaded, ZipReady has already filled
// the outcome and that result stands.
void SetSystemFailure(ZipOutcome& outcome, int zipError, int systemError, const std::string& what) {
  if (!ZipReady(outcome, what)) return;
  zip_error_t error;
  ZipApi().zip_error_init(&error);
  ZipApi().zip_error_set(&error, zipError, systemError);
  SetFailure(outcome, &error, what);
  ZipApi().zip_error_fini(&error);
}

// A name beside the archive for its rewrite: the archive's name, a dot and six letters or digits.
std::string RewriteName(const std::string& archivePath) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mutex mutex;
  static std::mt19937_64 random{std::random_device{}()};
  std::string suffix(6, 'x');
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The array's size includes its closing zero byte, hence the minus one: 62 characters can be
    // drawn. The lock is held because each draw changes the generator, which is shared by all
    // threads.
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  }
  return archivePath + "." + suffix;
}

// The archive file as libzip reads and rewrites it, through the program's file system. A rewrite
// is written to a new file of a name chosen here (RewritePath, known before the rewrite begins),
// which replaces the archive only when it is complete.
class ArchiveFile {
 public:
  // The rewrite name is built from the member path_, not from the parameter, which has been moved
  // from by then. This relies on path_ being declared before rewritePath_, since members are
  // initialized in declaration order.
  ArchiveFile(platform::FileSystem& fs, std::string path)
      : fs_(fs), path_(std::move(path)), rewritePath_(RewriteName(path_)) {
    ZipApi().zip_error_init(&error_);
  }
  // A rewrite that was neither committed nor rolled back is closed and its file removed here. The
  // error record goes last because it belongs to the library and the steps before it need none of
  // its cleanup.
  ~ArchiveFile() {
    CloseRead();
    DiscardWrite();
    ZipApi().zip_error_fini(&error_);
  }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  [[nodiscard]] const std::string& RewritePath() const { return rewritePath_; }
  // The permission bits the rewritten archive gets; unset, those of the archive it replaces.
  std::optional<std::uint32_t> Mode;

  // The C entry point libzip calls. `self` is the pointer OpenZip::Open gave to
  // zip_source_function_create, so the object must stay at its address for as long as the source
  // exists.
  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<ArchiveFile*>(self)->Command(data, length, command);
  }

 private:
  // libzip takes -1 as failure and then fetches the reason with ZIP_SOURCE_ERROR, which answers
  // from the error stored here. A path that returned -1 without setting it would report a stale
  // reason or none.
  zip_int64_t Fail(int zipError, int systemError) {
    ZipApi().zip_error_set(&error_, zipError, systemError);
    return -1;
  }

  void CloseRead() {
    if (read_ != kNoHandle) (void)fs_.Close(read_);
    read_ = kNoHandle;
  }

  // The handle doubles as the sign that a rewrite is under way. CommitWrite clears it, so a
  // rollback or the destructor coming afterwards finds nothing to do.
  void DiscardWrite() {
    if (write_ == kNoHandle) return;
    (void)fs_.Close(write_);
    write_ = kNoHandle;
    (void)fs_.RemoveFile(rewritePath_);
  }

  // Shared by the read and the write side, which pass in their own position and size. libzip works
  // out the new offset from the request in `data` and refuses one outside 0 to `size`; the
  // position changes only when that succeeds.
  zip_int64_t Seek(std::int64_t& position, std::int64_t size, void* data, zip_uint64_t length) {
    const zip_int64_t offset =
        ZipApi().zip_source_seek_compute_offset(static_cast<zip_uint64_t>(position), static_cast<zip_uint64_t>(size), data,
                                       length, &error_);
    if (offset < 0) return -1;
    position = offset;
    return 0;
  }

  // Runs when libzip starts writing during a close. It remembers the entry of the archive about to
  // be replaced, creates the rewrite file and resets the write position. The archive at path_ is
  // not touched until CommitWrite.
  zip_int64_t BeginWrite() {
    // The replaced archive's bits and owner go to the new file before it takes the name.
    keep_.reset();
    if (auto existing = fs_.Stat(path_, false); existing && existing.Value.Kind == platform::EntryKind::File) {
      keep_ = existing.Value;
    }
    auto created = fs_.CreateNew(rewritePath_);
    if (!created) return Fail(ZIP_ER_TMPOPEN, created.Error);
    write_ = created.Value;
    (void)fs_.MarkPartial(write_);
    writePosition_ = 0;
    writeEnd_ = 0;
    return 0;
  }

  // The order of the steps matters. Owner and permissions are set while the file still has its
  // temporary name, the sync comes before the rename so that the name does not pass to unwritten
  // data, and the partial mark is cleared last, under the final name. A failure before the close
  // leaves write_ open for DiscardWrite to clean up; after it, the file is removed here.
  zip_int64_t CommitWrite() {
    // The caller's Mode wins over the bits of the replaced archive. With neither, as for a new
    // archive without a chosen mode, the file is left to its owner alone.
    std::uint32_t mode = 0600;
    if (Mode) {
      mode = *Mode;
    } else if (keep_) {
      mode = keep_->Mode & 07777;
    }
    // The owner is set before the permissions because on Unix a change of owner may clear the
    // set-user and set-group bits. A failure is ignored, and the file then keeps the owner it was
    // created with.
    if (keep_) (void)fs_.SetOwner(write_, keep_->Owner, keep_->Group);
    if (auto set = fs_.SetPermissions(write_, mode); !set) return Fail(ZIP_ER_WRITE, set.Error);
    if (auto synced = fs_.Sync(write_); !synced) return Fail(ZIP_ER_WRITE, synced.Error);
    const platform::IoStatus closed = fs_.Close(write_);
    // Cleared before the result is looked at: the handle counts as used up even if the close
    // failed, and DiscardWrite would otherwise close it a second time.
    write_ = kNoHandle;
    if (!closed) {
      (void)fs_.RemoveFile(rewritePath_);
      return Fail(ZIP_ER_WRITE, closed.Error);
    }
    if (auto renamed = fs_.Rename(rewritePath_, path_); !renamed) {
      (void)fs_.RemoveFile(rewritePath_);
      return Fail(ZIP_ER_RENAME, renamed.Error);
    }
    (void)fs_.ClearPartialMark(path_);
    return 0;
  }

  // Answers libzip's requests for the archive file: a count or 0 on success, -1 after Fail.
  // Reading and writing keep separate handles and positions, because during a rewrite libzip
  // copies unchanged members out of the old archive while it writes the new one.
  zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN: {
        auto opened = fs_.OpenRead(path_);
        if (!opened) return Fail(ZIP_ER_OPEN, opened.Error);
        // The size is asked of the open handle and not of the path, so it belongs to the file
        // being read even if another file takes the path in the meantime. Seek uses it as the
        // limit.
        auto status = fs_.StatHandle(opened.Value, false);
        if (!status) {
          (void)fs_.Close(opened.Value);
          return Fail(ZIP_ER_READ, status.Error);
        }
        read_ = opened.Value;
        readPosition_ = 0;
        readSize_ = status.Value.Size;
        return 0;
      }
      case ZIP_SOURCE_READ: {
        // Reads at an explicit position, which moves on by the bytes really delivered. A short
        // read is passed on as it is, and 0 tells libzip that the end is reached.
        auto got = fs_.ReadAt(read_, data, static_cast<std::size_t>(length), readPosition_);
        if (!got) return Fail(ZIP_ER_READ, got.Error);
        readPosition_ += static_cast<std::int64_t>(got.Value);
        return static_cast<zip_int64_t>(got.Value);
      }
      case ZIP_SOURCE_CLOSE:
        CloseRead();
        return 0;
      case ZIP_SOURCE_SEEK:
        return Seek(readPosition_, readSize_, data, length);
      case ZIP_SOURCE_TELL:
        return readPosition_;
      case ZIP_SOURCE_STAT: {
        auto* st = StatArgs(data, length, &error_);
        if (st == nullptr) return -1;
        auto entry = fs_.Stat(path_, false);
        // libzip takes a read error of ENOENT for an archive still to be created.
        if (!entry) return Fail(ZIP_ER_READ, entry.Error);
        // EISDIR instead of ENOENT, so that a folder or other item at the path is an error and is
        // not taken for an archive still to be created.
        if (entry.Value.Kind != platform::EntryKind::File) return Fail(ZIP_ER_READ, EISDIR);
        ZipApi().zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(entry.Value.Size);
        st->mtime = static_cast<time_t>(entry.Value.ModifiedSeconds);
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      // A file of no bytes is no archive: one cut down to nothing is not read as empty.
      case ZIP_SOURCE_ACCEPT_EMPTY:
        return 0;
      case ZIP_SOURCE_BEGIN_WRITE:
        return BeginWrite();
      case ZIP_SOURCE_WRITE: {
        auto put = fs_.WriteAt(write_, data, static_cast<std::size_t>(length), writePosition_);
        if (!put) return Fail(ZIP_ER_WRITE, put.Error);
        writePosition_ += static_cast<std::int64_t>(length);
        // The end only grows. If 1000 bytes are written and libzip seeks back to 0 to write 30
        // over a header, the position is 30 but the end stays 1000, and a later seek to the end
        // still lands correctly.
        writeEnd_ = std::max(writeEnd_, writePosition_);
        return static_cast<zip_int64_t>(length);
      }
      case ZIP_SOURCE_SEEK_WRITE:
        return Seek(writePosition_, writeEnd_, data, length);
      case ZIP_SOURCE_TELL_WRITE:
        return writePosition_;
      case ZIP_SOURCE_COMMIT_WRITE:
        return CommitWrite();
      case ZIP_SOURCE_ROLLBACK_WRITE:
        DiscardWrite();
        return 0;
      // libzip asks for this instead of a rewrite when a close leaves no members, for instance
      // after the last one was deleted. An archive that is already gone counts as removed.
      case ZIP_SOURCE_REMOVE: {
        auto removed = fs_.RemoveFile(path_);
        if (!removed && removed.Error != ENOENT) return Fail(ZIP_ER_REMOVE, removed.Error);
        return 0;
      }
      case ZIP_SOURCE_ERROR:
        return ZipApi().zip_error_to_data(&error_, data, length);
      // Nothing to release: the object belongs to the OpenZip that made it, not to the libzip
      // source.
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        // libzip treats a command missing from this list as unsupported, and a source without the
        // full set of write commands is opened read-only. A new case in the switch has to be
        // listed here too; the -1 ends the arguments.
        return ZipApi().zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_ACCEPT_EMPTY, ZIP_SOURCE_BEGIN_WRITE,
            ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE,
            ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_REMOVE, -1);
      default:
        return Fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }

  platform::FileSystem& fs_;
  std::string path_;
  std::string rewritePath_;
  zip_error_t error_{};
  FileHandle read_ = kNoHandle;
  std::int64_t readPosition_ = 0;
  // Size of the file at the time it was opened; the limit for seeks on the read side.
  std::int64_t readSize_ = 0;
  // Valid from BeginWrite until CommitWrite closes it or DiscardWrite gives it up; kNoHandle at
  // other times.
  FileHandle write_ = kNoHandle;
  std::int64_t writePosition_ = 0;
  // The furthest byte written so far, which lies beyond writePosition_ after a seek back.
  std::int64_t writeEnd_ = 0;
  // Entry of the archive as it was when the rewrite began. Empty when there was no regular file at
  // the path, in which case no owner or mode is carried over.
  std::optional<platform::DirEntry> keep_;
};

// An open archive that is discarded unless it was closed (written) successfully.
class OpenZip {
 public:
  OpenZip() = default;
  ~OpenZip() {
    if (archive_ != nullptr) ZipApi().zip_discard(archive_);
  }
  OpenZip(const OpenZip&) = delete;
  OpenZip& operator=(const OpenZip&) = delete;

  bool Open(platform::FileSystem& fs, const std::string& path, int flags, ZipOutcome& outcome) {
    // Comes first because the ArchiveFile constructor already calls into the library.
    if (!ZipReady(outcome, "opening " + path)) return false;
    file_ = std::make_unique<ArchiveFile>(fs, path);
    zip_error_t error;
    ZipApi().zip_error_init(&error);
    zip_source_t* source = ZipApi().zip_source_function_create(&ArchiveFile::Callback, file_.get(), &error);
    if (source != nullptr) {
      archive_ = ZipApi().zip_open_from_source(source, flags, &error);
      // The archive takes over the source only when opening succeeds. After a failure it still
      // belongs to this function and has to be freed here.
      if (archive_ == nullptr) ZipApi().zip_source_free(source);
    }
    if (archive_ != nullptr) {
      ZipApi().zip_error_fini(&error);
      return true;
    }
    SetFailure(outcome, &error, "opening " + path);
    // SetFailure marks every error except a cancellation as Failed, so the absent archive gets its
    // own status afterwards.
    if (ZipApi().zip_error_code_zip(&error) == ZIP_ER_NOENT) outcome.Status = ZipStatus::NoArchive;
    ZipApi().zip_error_fini(&error);
    return false;
  }

  // Checks `aborted` between the steps of the rewrite.
  void CancelOn(bool* aborted) {
    // libzip keeps the pointer until the handle is gone, so the flag has to outlive this object. A
    // nonzero answer makes zip_close fail with ZIP_ER_CANCELLED, which SetFailure turns into
    // Aborted.
    ZipApi().zip_register_cancel_callback_with_state(
        archive_, [](zip_t*, void* state) { return *static_cast<bool*>(state) ? 1 : 0; }, nullptr, aborted);
  }

  // Writes the changes through a new file that replaces the archive when complete.
  bool Close(ZipOutcome& outcome, const std::string& path) {
    // zip_close frees the handle only on success, and clearing archive_ then keeps the destructor
    // from discarding freed memory. After a failure the handle is still valid: its error is read
    // here and the destructor discards it.
    if (ZipApi().zip_close(archive_) == 0) {
      archive_ = nullptr;
      return true;
    }
    SetFailure(outcome, archive_, "writing " + path);
    return false;
  }

  [[nodiscard]] zip_t* Get() const { return archive_; }
  [[nodiscard]] ArchiveFile& File() const { return *file_; }

 private:
  // Declared first: libzip calls into it until the archive is discarded.
  std::unique_ptr<ArchiveFile> file_;
  zip_t* archive_ = nullptr;
};

// The permission bits a file keeps as a member.
std::uint32_t MemberMode(const platform::DirEntry& entry) {
  // A mode of 0 is taken as no bits known, and the read-only attribute decides between 0444 and
  // 0644. Otherwise the file type and special bits are cut off, so 0100755 becomes 0755.
  if (entry.Mode != 0) return entry.Mode & 0777;
  return (entry.Attributes & platform::kAttrReadOnly) != 0 ? 0444u : 0644u;
}

// The permission bits of an archive that holds files of `memberModes`, starting from `mode`: a
// class of users (group, others) that may not read one of the files may not read the archive.
std::uint32_t ArchiveModeFor(std::uint32_t mode, const std::vector<std::uint32_t>& memberModes) {
  // Execute and special bits go, and the owner can read and write whatever comes in. With mode
  // 0664 and one member of 0640, the group keeps 0060 but others lose 0006, which leaves 0660. A
  // class loses read and write together.
  mode = (mode & 0666) | 0600;
  for (const std::uint32_t member : memberModes) {
    if ((member & 0040) == 0) mode &= ~std::uint32_t{0060};
    if ((member & 0004) == 0) mode &= ~std::uint32_t{0006};
  }
  return mode;
}

// Merges the two halves of a zip entry's external attributes: the DOS bits in the low byte and,
// for entries made on Unix, the mode in the upper 16 bits. A Unix file of mode 0444 named ".rc"
// with a low byte of 0 comes out read-only, archive and hidden.
std::uint32_t MemberAttributes(zip_uint8_t opsys, zip_uint32_t external, const std::string& name) {
  const std::uint32_t low = external & 0xFFu;
  std::uint32_t bits = low & (platform::kAttrFileBits | platform::kAttrDirectory);
  if (opsys == ZIP_OPSYS_UNIX) {
    const std::uint32_t mode = external >> 16;
    // A mode of 0 means that none was stored. Without this test such a member would look as if it
    // had no write bits and come out read-only.
    if (mode != 0 && (mode & 0222u) == 0) bits |= platform::kAttrReadOnly;
    if ((mode & kUnixTypeMask) == kUnixDirectory) bits |= platform::kAttrDirectory;
  }
  // A member written without DOS bits counts as a file that carries no stored bits.
  if (opsys != ZIP_OPSYS_DOS && low == 0) bits |= platform::kAttrArchive;
  if (!name.empty() && name.back() == '/') bits |= platform::kAttrDirectory;
  const std::optional<std::string> fileName = MemberFileName(name);
  // front() needs no check of its own, since MemberFileName gives no empty names. A folder entry
  // ending in '/' has no file name and so does not become hidden here.
  if (fileName && fileName->front() == '.') bits |= platform::kAttrHidden;
  return bits;
}

// The extended timestamp field (Info-ZIP "UT"): a flags byte, then the modification time in
// seconds since the epoch (UTC) when bit 0 is set. The central directory holds that time alone.
constexpr zip_uint16_t kExtendedTimestamp = 0x5455;

// The flags byte and four bytes of time make 5, the shortest usable length. The time is stored
// lowest byte first: 80 51 01 00 in hexadecimal is 0x15180, or 86400 seconds. None is returned
// when the field is absent, short or without a modification time, and ReadMember falls back to the
// DOS time.
std::optional<std::int64_t> UniversalTime(zip_t* archive, zip_uint64_t index) {
  zip_uint16_t length = 0;
  const zip_uint8_t* field =
      ZipApi().zip_file_extra_field_get_by_id(archive, index, kExtendedTimestamp, 0, &length, ZIP_FL_CENTRAL);
  if (field == nullptr || length < 5 || (field[0] & 1) == 0) return std::nullopt;
  const std::uint32_t seconds = static_cast<std::uint32_t>(field[1]) | (static_cast<std::uint32_t>(field[2]) << 8) |
                                (static_cast<std::uint32_t>(field[3]) << 16) |
                                (static_cast<std::uint32_t>(field[4]) << 24);
  return static_cast<std::int64_t>(seconds);
}

// Gives the member the extended timestamp of `seconds`, in place of any it had.
bool SetUniversalTime(zip_t* archive, zip_uint64_t index, time_t seconds) {
  (void)ZipApi().zip_file_extra_field_delete_by_id(archive, index, kExtendedTimestamp, ZIP_EXTRA_FIELD_ALL,
                                          ZIP_FL_LOCAL | ZIP_FL_CENTRAL);
  // The field holds 32 bits. UniversalTime reads them back as unsigned, so times from 1970 into
  // 2106 survive the round trip.
  const auto value = static_cast<std::uint32_t>(seconds);
  const zip_uint8_t field[5] = {1, static_cast<zip_uint8_t>(value), static_cast<zip_uint8_t>(value >> 8),
                                static_cast<zip_uint8_t>(value >> 16), static_cast<zip_uint8_t>(value >> 24)};
  // ZIP_EXTRA_FIELD_NEW appends a field, which is why an existing one was deleted first; otherwise
  // the member would carry two. Local header and central directory get the same bytes, and
  // UniversalTime reads the central copy.
  return ZipApi().zip_file_extra_field_set(archive, index, kExtendedTimestamp, ZIP_EXTRA_FIELD_NEW, field, sizeof field,
                                  ZIP_FL_LOCAL | ZIP_FL_CENTRAL) == 0;
}

// Fills `member` from what libzip knows of one entry. It fails only when the entry or its name
// cannot be had; a missing encryption method, time field or attribute value leads to a default
// instead.
bool ReadMember(zip_t* archive, zip_uint64_t index, ArchiveMember& member) {
  zip_stat_t st;
  ZipApi().zip_stat_init(&st);
  if (ZipApi().zip_stat_index(archive, index, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0) return false;
  member.Index = index;
  member.Name = st.name;
  member.Size = static_cast<std::int64_t>(st.size);
  member.CompressedSize = static_cast<std::int64_t>(st.comp_size);
  member.Encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
  member.EncryptionMethod = member.Encrypted ? st.encryption_method : ZIP_EM_NONE;
  member.Stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
  // The DOS time of a member is local time of wherever the archive was made; the extended
  // timestamp, when there is one, is the same moment everywhere.
  const std::int64_t modified = UniversalTime(archive, index).value_or(static_cast<std::int64_t>(st.mtime));
  member.DosTime = platform::DosTimeFromUnix(modified).value_or(platform::kDosTimeLast);
  // A time with no DOS form has become kDosTimeLast above, and one below the floor is raised to
  // it, so extraction gets a DOS time to set in either case.
  if (member.DosTime < platform::kDosTimeFloor) member.DosTime = platform::kDosTimeFloor;
  zip_uint8_t opsys = ZIP_OPSYS_DOS;
  zip_uint32_t external = 0;
  if (ZipApi().zip_file_get_external_attributes(archive, index, 0, &opsys, &external) != 0) external = 0;
  member.Attributes = MemberAttributes(opsys, external, member.Name);
  // The permission bits are passed on only for a regular file recorded on Unix: an upper half of
  // 0100640 gives 0640. ExtractOne takes a Mode other than 0 as the sign that the member has bits
  // of its own.
  if (opsys == ZIP_OPSYS_UNIX && ((external >> 16) & kUnixTypeMask) == kUnixRegularFile) member.Mode = (external >> 16) & 0777;
  return true;
}

// Reads the whole directory in archive order, so a member's place in the vector equals its libzip
// index. One unreadable entry fails the whole reading, since a table built from part of the
// members could choose the wrong one of several with the same name.
bool ReadMembers(zip_t* archive, std::vector<ArchiveMember>& members, ZipOutcome& outcome, const std::string& path) {
  const zip_int64_t count = ZipApi().zip_get_num_entries(archive, 0);
  members.clear();
  members.reserve(static_cast<std::size_t>(count < 0 ? 0 : count));
  for (zip_int64_t i = 0; i < count; ++i) {
    ArchiveMember member;
    if (!ReadMember(archive, static_cast<zip_uint64_t>(i), member)) {
      SetFailure(outcome, archive, "reading " + path);
      return false;
    }
    members.push_back(std::move(member));
  }
  return true;
}

// Zip marks a folder by a trailing '/'. MemberFileName also has no answer for such a name, but
// this test is still needed to tell a folder from a name like "..", which can never become a file
// and has to be reported.
bool IsFolderMember(const ArchiveMember& member) { return !member.Name.empty() && member.Name.back() == '/'; }

// Members extracting to the same file name (letter case ignored) stand for one file: the last of
// them in the archive's directory is used, as an unzip that extracts in order and replaces ends
// up with, and as a tool appending a newer copy under the same name means it. The others are
// passed over and named in `duplicates`.
struct MemberTable {
  // Maps the folded file name to a position in the vector given to the constructor. The table
  // keeps no reference to that vector, so callers must pair it with the same, unchanged list.
  std::unordered_map<std::string, std::size_t> ByFoldedName;
  std::vector<bool> Used;

  // The first pass picks the member for each file name, the second collects those passed over. It
  // has to be a separate pass, because whether a member is used is known only when the last one
  // has been seen. A null `duplicates` skips it.
  MemberTable(const std::vector<ArchiveMember>& members, std::vector<std::string>* duplicates) {
    Used.assign(members.size(), false);
    for (std::size_t i = 0; i < members.size(); ++i) {
      const std::optional<std::string> fileName = MemberFileName(members[i].Name);
      if (!fileName || IsFolderMember(members[i])) continue;
      // Assignment and not insertion, so a later member displaces an earlier one. With "a/Log.txt"
      // at 0 and "b/log.txt" at 3 the entry ends as 3, and member 0 is reported as a duplicate.
      ByFoldedName[platform::FoldCase(*fileName)] = i;
    }
    for (const auto& [folded, index] : ByFoldedName) Used[index] = true;
    if (duplicates == nullptr) return;
    for (std::size_t i = 0; i < members.size(); ++i) {
      // Folders and names that give no file are unused as well, but they compete with nothing and
      // are therefore no duplicates.
      if (!Used[i] && MemberFileName(members[i].Name) && !IsFolderMember(members[i])) {
        duplicates->push_back(members[i].Name);
      }
    }
  }

  // The used member a name (a member's full name or the file name it extracts to) stands for.
  [[nodiscard]] std::optional<std::size_t> Find(const std::string& name) const {
    // Folder parts play no role in the search: "x/Log.txt" finds a member stored as "b/log.txt".
    // Callers that need the stored name have to compare it themselves, as Add does in its final
    // check.
    const std::optional<std::string> fileName = MemberFileName(name);
    if (!fileName) return std::nullopt;
    auto found = ByFoldedName.find(platform::FoldCase(*fileName));
    if (found == ByFoldedName.end()) return std::nullopt;
    return found->second;
  }
};

// Computed by hand because the value becomes part of a file name that a later run must arrive at
// again from the same path; std::hash gives no such promise between programs. The product wraps at
// 64 bits.
std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Notes of the rewrites this process has under way; their temporary files are never leftovers.
std::mutex& ActiveNotesMutex() {
  static std::mutex mutex;
  return mutex;
}
// Holds the paths of note files. It is read and changed only with ActiveNotesMutex held, as
// archives may be rewritten in several threads.
std::set<std::string>& ActiveNotes() {
  static std::set<std::string> notes;
  return notes;
}

// The same spelling of an archive path gives the same note in each run, which is how
// RemoveLeftovers finds it. Different paths can share a hash, so the note's text repeats the path.
// The name takes 9 + 16 + 5 characters and a closing zero, 31 of the 40 bytes.
std::string NotePath(const std::string& notesFolder, const std::string& archivePath) {
  char name[40];
  std::snprintf(name, sizeof name, "zipwrite-%016llx.note", static_cast<unsigned long long>(Fnv1a(archivePath)));
  return engine::AddBackslash(notesFolder) + name;
}

// Appends to `text` without clearing it, so the caller passes an empty string. After a failed read
// the text holds what came before the failure, and the answer is false.
bool ReadWholeFile(platform::FileSystem& fs, const std::string& path, std::string& text) {
  auto opened = fs.OpenRead(path);
  if (!opened) return false;
  char buffer[4096];
  bool ok = true;
  for (;;) {
    auto got = fs.Read(opened.Value, buffer, sizeof buffer);
    if (!got) {
      ok = false;
      break;
    }
    if (got.Value == 0) break;
    text.append(buffer, got.Value);
  }
  (void)fs.Close(opened.Value);
  return ok;
}

// One file going into the archive. libzip reads it through this source while it writes the new
// archive, so the events and the abort check run per block of the file.
struct AddSource {
  platform::FileSystem& Fs;
  const ArchiveEvents& Events;
  // Refers to the archive object's own flag, which may change while an event handler runs. It is
  // read again at each step and not copied.
  bool& Aborted;
  std::string Path;
  std::string Name;
  std::int64_t Size = 0;
  time_t MTime = 0;
  // Set when the file takes the place of an existing member; it selects OnUpdating instead of
  // OnAdding.
  bool Replacing = false;

  FileHandle Handle = kNoHandle;
  std::int64_t Done = 0;
  // Of the bytes handed to libzip by the last complete read of the file.
  std::uint32_t Crc = 0;
  // True once a read has met the end of the file. Until then Crc and Done cover only part of it,
  // and Add does not report the file as done.
  bool Complete = false;
  int LastPercent = -1;
  // Not reset on opening, unlike Done and Crc: if libzip opens the source a second time, the file
  // is still announced once.
  bool Announced = false;
  zip_error_t Error{};

  AddSource(platform::FileSystem& fs, const ArchiveEvents& events, bool& aborted)
      : Fs(fs), Events(events), Aborted(aborted) {
    ZipApi().zip_error_init(&Error);
  }
  ~AddSource() {
    CloseFile();
    ZipApi().zip_error_fini(&Error);
  }
  AddSource(const AddSource&) = delete;
  AddSource& operator=(const AddSource&) = delete;

  void CloseFile() {
    if (Handle != kNoHandle) (void)Fs.Close(Handle);
    Handle = kNoHandle;
  }

  zip_int64_t Fail(int zipError, int systemError) {
    ZipApi().zip_error_set(&Error, zipError, systemError);
    return -1;
  }

  // Passes on a percentage only when it differs from the last one, so a large file read in many
  // small blocks causes at most one event per value in a row.
  void Percent(int percent) {
    if (percent == LastPercent) return;
    LastPercent = percent;
    if (Events.OnStatus) Events.OnStatus(percent);
  }

  // Feeds one file to libzip, which calls this from inside zip_close. The event handlers therefore
  // run in the middle of the rewrite, when the archive at its path is still the old one.
  zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN: {
        if (Aborted) return Fail(ZIP_ER_CANCELLED, 0);
        auto opened = Fs.OpenRead(Path);
        if (!opened) return Fail(ZIP_ER_OPEN, opened.Error);
        Handle = opened.Value;
        Done = 0;
        Crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
        Complete = false;
        LastPercent = -1;
        if (!Announced) {
          Announced = true;
          const auto& event = Replacing ? Events.OnUpdating : Events.OnAdding;
          if (event) event(Name, Size);
        }
        return 0;
      }
      case ZIP_SOURCE_READ: {
        if (Aborted) return Fail(ZIP_ER_CANCELLED, 0);
        auto got = Fs.Read(Handle, data, static_cast<std::size_t>(length));
        if (!got) return Fail(ZIP_ER_READ, got.Error);
        Done += static_cast<std::int64_t>(got.Value);
        // Reading 0 bytes is the one sign that the file has really ended. Reaching the size seen
        // earlier is not enough, since the file may have grown since Add looked at it.
        if (got.Value == 0) {
          Complete = true;
        } else {
          Crc = static_cast<std::uint32_t>(crc32(Crc, static_cast<const Bytef*>(data), static_cast<uInt>(got.Value)));
        }
        // Size is the length seen when Add began. Testing Done against it first covers an empty
        // file, which would otherwise divide by 0, and a file that has grown. For 65536 of 200000
        // bytes the result is 32.
        Percent(got.Value == 0 || Done >= Size ? 100 : static_cast<int>(Done * 100 / Size));
        // Asked again because the status handler just called may have set the flag; the block read
        // is then not handed over.
        if (Aborted) return Fail(ZIP_ER_CANCELLED, 0);
        return static_cast<zip_int64_t>(got.Value);
      }
      case ZIP_SOURCE_CLOSE:
        CloseFile();
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = StatArgs(data, length, &Error);
        if (st == nullptr) return -1;
        ZipApi().zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(Size);
        st->mtime = MTime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return ZipApi().zip_error_to_data(&Error, data, length);
      case ZIP_SOURCE_FREE:
        // Closes the file but leaves the object alone: Add owns it and reads its checksum and
        // error after libzip has let go of the source.
        CloseFile();
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        // No seek command is offered, so libzip reads the file from front to back. The running
        // checksum depends on that order.
        return ZipApi().zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        return Fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }

  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<AddSource*>(self)->Command(data, length, command);
  }
};

}  // namespace

// Whether `folder` holds a file of exactly `name` (not merely one differing in letter case).
bool ExactFileExists(platform::FileSystem& fs, const std::string& folder, const std::string& name) {
  platform::SearchOptions search;
  search.ReadStoredAttributes = false;
  auto entries = fs.FindEntries(folder, name, search);
  for (const platform::DirEntry& entry : entries.Value) {
    // The search may match more loosely than byte for byte, so the name is compared once more.
    // MemberNamePlan needs the exact answer to tell one file from another that differs in letter
    // case.
    if (entry.Name == name && entry.Kind == platform::EntryKind::File) return true;
  }
  return false;
}

// Notes a rewrite of the archive in the program's working folder, with the exact name of the
// file it is written to, before that file is made, and drops the note once the rewrite has
// ended either way. A note that outlives its process names the one file that process can have
// left.
class WriteNote {
 public:
  WriteNote(ZipArchive& archive, const std::string& rewritePath) {
    if (archive.notesFolder_.empty()) return;
    platform::FileSystem& fs = archive.fs_;
    (void)fs.CreateFolder(archive.notesFolder_);
    path_ = NotePath(archive.notesFolder_, archive.path_);
    // Both lines end with a newline. RemoveLeftovers counts only finished lines, so a note cut
    // short while being written has fewer than two and is not acted on.
    const std::string text = archive.path_ + "\n" + rewritePath + "\n";
    auto opened = fs.OpenWrite(path_, false);
    if (!opened) {
      path_.clear();
      return;
    }
    const bool written = static_cast<bool>(fs.Write(opened.Value, text.data(), text.size()));
    // A note that could not be written in full is removed, and the rewrite goes ahead without one.
    // fs_ is still null at this point, which tells the destructor that there is nothing to take
    // back.
    if (!fs.Close(opened.Value) || !written) {
      (void)fs.RemoveFile(path_);
      path_.clear();
      return;
    }
    fs_ = &fs;
    std::lock_guard<std::mutex> lock(ActiveNotesMutex());
    ActiveNotes().insert(path_);
  }
  ~WriteNote() {
    if (fs_ == nullptr) return;
    (void)fs_->RemoveFile(path_);
    // The note file goes first and the entry in the set second. As long as the entry stands,
    // RemoveLeftovers in another thread keeps away from this archive's note.
    std::lock_guard<std::mutex> lock(ActiveNotesMutex());
    ActiveNotes().erase(path_);
  }
  WriteNote(const WriteNote&) = delete;
  WriteNote& operator=(const WriteNote&) = delete;

 private:
  platform::FileSystem* fs_ = nullptr;
  std::string path_;
};

// Compares the whole last extension, letter case ignored. The semicolon added on both sides marks
// its end: ".zi" is looked up as ".ZI;" and is not found inside ".ZIP;". For "x.tar.gz" only ".GZ"
// counts, and a name without a dot is compressed.
bool IsStoredOnly(const std::string& fileName) {
  const std::size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = platform::UpperCase(fileName.substr(dot));
  const std::string list = std::string(kStoredOnlyExtensions) + ";";
  return list.find(extension + ";") != std::string::npos;
}

// Cuts at the last slash or backslash, so "../../a.txt" becomes "a.txt" and the folders in a
// member's name have no say in where it is written. Names ending in a separator, "." and ".." give
// none. A returned name is therefore never empty, which several callers rely on.
std::optional<std::string> MemberFileName(const std::string& memberName) {
  const std::size_t cut = memberName.find_last_of("/\\");
  std::string name = cut == std::string::npos ? memberName : memberName.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

// Each member's file name gets a slot under its folded form, still free to be taken once by an
// added file. Add passes only the used members, so there is one name per slot.
MemberNamePlan::MemberNamePlan(const std::vector<std::string>& members,
                               std::function<bool(const std::string&, const std::string&)> exactFileExists)
    : exactFileExists_(std::move(exactFileExists)) {
  for (const std::string& member : members) {
    const std::optional<std::string> fileName = MemberFileName(member);
    if (fileName) slots_[platform::FoldCase(*fileName)] = Slot{*fileName, false, true};
  }
}

// Chooses the name a file gets in the archive. A new name is taken as it is. If the archive holds
// "Readme.txt" and "README.TXT" is added, the member's spelling is kept, unless the folder also
// has a file named exactly "Readme.txt"; then the member is taken as that file's and the new one
// is refused with a reason.
std::optional<std::string> MemberNamePlan::Place(const std::string& folder, const std::string& name,
                                                 std::string& reason) {
  // try_emplace leaves an existing slot as it is, so the Slot given here counts only for a new
  // name. It starts as taken, which is what makes a second file of that name fail below.
  auto [it, fresh] = slots_.try_emplace(platform::FoldCase(name), Slot{name, true, false});
  if (fresh) return name;
  Slot& slot = it->second;
  if (slot.Taken) {
    reason = slot.Name == name ? "the name is given twice"
                               : "the archive takes " + slot.Name + ", a name differing only in letter case";
    return std::nullopt;
  }
  if (slot.Name != name && exactFileExists_ && exactFileExists_(folder, slot.Name)) {
    reason = "the member " + slot.Name + " belongs to the file of that name; an archive cannot hold two names "
             "differing only in letter case";
    return std::nullopt;
  }
  slot.Taken = true;
  return slot.Name;
}

// Without a notes folder WriteNote writes nothing and RemoveLeftovers returns at once.
ZipArchive::ZipArchive(platform::FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

ZipArchive::ZipArchive(platform::FileSystem& fs, std::string path, std::string notesFolder)
    : fs_(fs), path_(std::move(path)), notesFolder_(std::move(notesFolder)) {}

bool ZipArchive::Exists() {
  auto entry = fs_.Stat(path_, false);
  return entry && entry.Value.Kind == platform::EntryKind::File;
}

// Not the opposite of Exists: when the path cannot be examined for another reason, such as denied
// access, both answer false. The operations that ask Missing then go on to open the archive and
// report the actual error.
bool ZipArchive::Missing() {
  auto entry = fs_.Stat(path_, false);
  if (!entry) return entry.Error == ENOENT || entry.Error == ENOTDIR;
  return entry.Value.Kind != platform::EntryKind::File;
}

// Acts on the note for this archive, if there is one and no rewrite in this process owns it. The
// file it names is removed only after the checks below. The note itself goes in the end whether or
// not that file did, so it is considered once.
void ZipArchive::RemoveLeftovers() {
  if (notesFolder_.empty()) return;
  const std::string note = NotePath(notesFolder_, path_);
  {
    std::lock_guard<std::mutex> lock(ActiveNotesMutex());
    if (ActiveNotes().count(note) != 0) return;
  }
  std::string text;
  if (!ReadWholeFile(fs_, note, text)) return;
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t cut; (cut = text.find('\n', begin)) != std::string::npos; begin = cut + 1) {
    lines.push_back(text.substr(begin, cut - begin));
  }
  // A note of another archive whose path gives the same hash, or one cut short, is left alone.
  if (lines.size() < 2 || lines[0] != path_) return;
  // Only the file the note names, beside the archive, and only while it carries the mark of a
  // file still being written (where the file system keeps marks at all).
  const std::string& rewrite = lines[1];
  const std::string folder = platform::ParentPath(path_);
  // For an archive /a/x.zip only a name such as /a/x.zip.Ab3dE9 passes: the same folder, and the
  // archive's own name followed by a dot. A note with other contents cannot make this delete an
  // unrelated file.
  if (platform::ParentPath(rewrite) == folder &&
      platform::FileNamePart(rewrite).starts_with(engine::LastPathPart(path_) + ".")) {
    auto entry = fs_.Stat(rewrite, false);
    if (entry && entry.Value.Kind == platform::EntryKind::File) {
      auto marked = fs_.HasPartialMark(rewrite);
      if ((marked && marked.Value) || marked.Error == ENOTSUP || marked.Error == EOPNOTSUPP) {
        (void)fs_.RemoveFile(rewrite);
      }
    }
  }
  (void)fs_.RemoveFile(note);
}

// Counts the entries of the directory as they are, folders and duplicates included, so the number
// can be higher than the Processed of List. It leaves the abort flag alone.
ZipOutcome ZipArchive::Count(std::int64_t& count) {
  ZipOutcome outcome;
  count = 0;
  if (Missing()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  OpenZip zip;
  if (!zip.Open(fs_, path_, ZIP_RDONLY, outcome)) return outcome;
  count = ZipApi().zip_get_num_entries(zip.Get(), 0);
  if (count < 0) count = 0;
  return outcome;
}

ZipOutcome ZipArchive::List(bool removeLeftovers) {
  aborted_ = false;
  if (removeLeftovers) RemoveLeftovers();
  ZipOutcome outcome;
  if (Missing()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  OpenZip zip;
  if (!zip.Open(fs_, path_, ZIP_RDONLY, outcome)) return outcome;
  std::vector<ArchiveMember> members;
  if (!ReadMembers(zip.Get(), members, outcome, path_)) return outcome;
  const MemberTable table(members, &outcome.Duplicates);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (aborted_) {
      outcome.Status = ZipStatus::Aborted;
      return outcome;
    }
    // Leaves out just the duplicates, which are named in the outcome. Folders and names that can
    // never become files are still listed, though the table does not mark them as used.
    if (!table.Used[i] && MemberFileName(members[i].Name) && !IsFolderMember(members[i])) continue;
    if (Events.OnListing) Events.OnListing(members[i]);
    ++outcome.Processed;
  }
  // The loop looks at the flag before each member, so an abort made in the handler of the last one
  // is noticed only here.
  if (aborted_) outcome.Status = ZipStatus::Aborted;
  return outcome;
}

// Any failure gives an empty list, which a caller cannot tell from an archive without files.
std::vector<std::string> ZipArchive::UsedMemberNames() {
  std::vector<std::string> names;
  if (!Exists()) return names;
  ZipOutcome outcome;
  OpenZip zip;
  if (!zip.Open(fs_, path_, ZIP_RDONLY, outcome)) return names;
  std::vector<ArchiveMember> members;
  if (!ReadMembers(zip.Get(), members, outcome, path_)) return names;
  const MemberTable table(members, nullptr);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (table.Used[i]) names.push_back(members[i].Name);
  }
  return names;
}

// Works in stages: sort out the paths, open the archive and settle the member names, queue one
// source per file, let Close read and write everything, then open the result again to see what
// arrived. A refused file goes to Skipped or Failures and the rest carry on, while a libzip error
// ends the whole addition with the archive as it was.
ZipOutcome ZipArchive::Add(const std::vector<std::string>& paths, const AddOptions& options) {
  aborted_ = false;
  RemoveLeftovers();
  ZipOutcome outcome;

  struct Pending {
    std::string Path;
    std::string Name;
    // Filled in by the name plan. It may differ from Name in letter case when an existing member
    // is replaced.
    std::string MemberName;
    platform::DirEntry Entry;
  };
  std::vector<Pending> pending;
  for (const std::string& path : paths) {
    if (SamePath(path, path_)) {
      outcome.Skipped.push_back(path);
      continue;
    }
    auto entry = fs_.Stat(path, true);
    const std::string name = engine::LastPathPart(path);
    // The order of the tests matters: the entry's value is used only after the Stat has succeeded,
    // and front() only on a name that is not empty.
    if (!entry || entry.Value.Kind != platform::EntryKind::File || name.empty() ||
        (!options.IncludeHidden && ((entry.Value.Attributes & platform::kAttrHidden) || name.front() == '.'))) {
      outcome.Skipped.push_back(path);
      continue;
    }
    pending.push_back({path, name, {}, entry.Value});
  }
  // Returns before the archive is opened, so a call with nothing usable neither creates nor
  // rewrites one.
  if (pending.empty()) return outcome;

  // The sources must outlive the archive handle, which frees them when it closes or discards.
  std::vector<std::unique_ptr<AddSource>> sources;
  OpenZip zip;
  // With ZIP_CREATE an absent archive opens as an empty one. No file appears on disk until Close.
  if (!zip.Open(fs_, path_, ZIP_CREATE, outcome)) return outcome;
  zip_t* archive = zip.Get();
  zip.CancelOn(&aborted_);

  std::vector<ArchiveMember> members;
  if (!ReadMembers(archive, members, outcome, path_)) return outcome;
  const MemberTable table(members, nullptr);
  std::vector<std::string> used;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (table.Used[i]) used.push_back(members[i].Name);
  }
  MemberNamePlan plan(used, [this](const std::string& folder, const std::string& name) {
    return ExactFileExists(fs_, folder, name);
  });
  std::vector<Pending> placed;
  for (Pending& item : pending) {
    std::string reason;
    // The path without its last part, with the separator left on: "/d/a.txt" gives "/d/".
    const std::string folder = item.Path.substr(0, item.Path.size() - item.Name.size());
    if (std::optional<std::string> memberName = plan.Place(folder, item.Name, reason)) {
      item.MemberName = *memberName;
      placed.push_back(std::move(item));
    } else {
      outcome.Failures.push_back({item.Path, reason});
    }
  }
  // The queued state is dropped by the OpenZip destructor, and the refusals stay in Failures.
  if (placed.empty()) return outcome;

  const std::string what = "adding to " + path_;
  for (const Pending& item : placed) {
    auto source = std::make_unique<AddSource>(fs_, Events, aborted_);
    source->Path = item.Path;
    source->Name = item.Name;
    source->Size = item.Entry.Size;
    const std::uint32_t dosTime = item.Entry.DosTime < platform::kDosTimeFloor ? platform::kDosTimeFloor : item.Entry.DosTime;
    // Goes through the DOS form, so the member's DOS time and its extended timestamp name the same
    // moment, in the two-second steps of DOS time. A value that does not convert falls back to the
    // file's own seconds.
    source->MTime = static_cast<time_t>(platform::UnixFromDosTime(dosTime).value_or(item.Entry.ModifiedSeconds));

    zip_source_t* data = ZipApi().zip_source_function(archive, &AddSource::Callback, source.get());
    if (data == nullptr) {
      SetFailure(outcome, archive, what);
      return outcome;
    }
    std::optional<std::size_t> existing = table.Find(item.MemberName);
    zip_uint64_t index = 0;
    if (existing) {
      source->Replacing = true;
      index = members[*existing].Index;
      if (ZipApi().zip_file_replace(archive, index, data, 0) != 0) {
        // libzip takes over a source only when the call succeeds, so it is freed by hand here.
        // Freeing calls back into the AddSource, which `source` still keeps alive.
        ZipApi().zip_source_free(data);
        SetFailure(outcome, archive, what);
        return outcome;
      }
    } else {
      const zip_int64_t added = ZipApi().zip_file_add(archive, item.MemberName.c_str(), data, 0);
      if (added < 0) {
        ZipApi().zip_source_free(data);
        SetFailure(outcome, archive, what);
        return outcome;
      }
      index = static_cast<zip_uint64_t>(added);
    }
    // Moving the pointer does not move the AddSource, so the address libzip holds stays valid. One
    // source is stored per placed file in the same order, and the check at the end pairs the two
    // lists by position.
    sources.push_back(std::move(source));

    const bool stored = IsStoredOnly(item.Name);
    const std::uint32_t bits = item.Entry.Attributes & platform::kAttrFileBits;
    // File type and permission bits make up the upper half of the external attributes: 0100644 is
    // 0x81A4, which gives 0x81A40000 before the DOS bits are added. ReadMember and
    // MemberAttributes take the halves apart again.
    const std::uint32_t mode = kUnixRegularFile | MemberMode(item.Entry);
    // An empty password stands for no encryption. The method is set in that case as well, so a
    // file replacing an encrypted member is written plain.
    const bool encrypt = !options.Password.empty();
    if (ZipApi().zip_set_file_compression(archive, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : static_cast<zip_uint32_t>(options.Level)) != 0 ||
        ZipApi().zip_file_set_mtime(archive, index, sources.back()->MTime, 0) != 0 ||
        !SetUniversalTime(archive, index, sources.back()->MTime) ||
        ZipApi().zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (mode << 16) | bits) != 0 ||
        ZipApi().zip_file_set_encryption(archive, index, encrypt ? ZIP_EM_AES_256 : ZIP_EM_NONE,
                                encrypt ? options.Password.c_str() : nullptr) != 0) {
      SetFailure(outcome, archive, what);
      return outcome;
    }
  }

  // The archive is never more open than the most private file it holds: a new one starts from
  // the bits of the folders its files come from (without execute), an old one from its own.
  std::vector<std::uint32_t> modes;
  for (const Pending& item : placed) modes.push_back(MemberMode(item.Entry));
  std::uint32_t start = 0666;
  if (auto old = fs_.Stat(path_, false); old && old.Value.Kind == platform::EntryKind::File) {
    start = old.Value.Mode;
  } else {
    std::set<std::string> folders;
    for (const Pending& item : placed) folders.insert(item.Path.substr(0, item.Path.size() - item.Name.size()));
    for (const std::string& folder : folders) {
      auto entry = fs_.Stat(engine::WithoutTrailingSlash(folder), false);
      // Keeps the bits that every folder allows: 0666 with folders of 0755 and 0750 leaves 0640. A
      // folder that cannot be examined counts as 0600 and closes the archive to group and others.
      start &= entry ? entry.Value.Mode : 0600u;
    }
  }
  // Has to be set before Close, since CommitWrite picks it up when the rewrite is finished.
  zip.File().Mode = ArchiveModeFor(start, modes);

  {
    // The inner block ends the note as soon as the rewrite is over, before the archive is opened
    // again for the check. The files are read, compressed and written inside the Close below.
    WriteNote note(*this, zip.File().RewritePath());
    if (!zip.Close(outcome, path_)) {
      // A source's own error names the file that could not be read, which the archive's error does
      // not, so it replaces the detail. If several have one, the last is shown.
      for (const auto& source : sources) {
        if (ZipApi().zip_error_code_zip(&source->Error) != ZIP_ER_OK) {
          outcome.Detail = "adding " + source->Path + " to " + path_ + ": " + ZipApi().zip_error_strerror(&source->Error);
        }
      }
      // An abort may surface as some other error, so the flag has the last word on the status.
      if (aborted_) outcome.Status = ZipStatus::Aborted;
      return outcome;
    }
  }
  outcome.Processed = static_cast<std::int64_t>(placed.size());

  // What the written archive holds under each name, against the bytes read from the file.
  OpenZip check;
  ZipOutcome ignored;
  std::vector<ArchiveMember> written;
  // The archive is already written at this point. If it cannot be read back, the addition still
  // stands but no path is reported in Done, so a caller sees these files as unconfirmed.
  if (!check.Open(fs_, path_, ZIP_RDONLY, ignored) || !ReadMembers(check.Get(), written, ignored, path_)) return outcome;
  const MemberTable writtenTable(written, nullptr);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const AddSource& source = *sources[i];
    const std::optional<std::size_t> found = writtenTable.Find(placed[i].MemberName);
    // Find ignores letter case and folders, so the stored name is compared exactly as well. A file
    // whose reading did not reach its end has no checksum to compare and is left out.
    if (!found || written[*found].Name != placed[i].MemberName || !source.Complete) continue;
    zip_stat_t st;
    ZipApi().zip_stat_init(&st);
    if (ZipApi().zip_stat_index(check.Get(), written[*found].Index, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
      continue;
    }
    // AES members may carry no checksum (AE-2); their size and the completed write must do.
    const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    if ((encrypted || st.crc == source.Crc) && static_cast<std::int64_t>(st.size) == source.Done) {
      outcome.Done.push_back(placed[i].Path);
    }
  }
  return outcome;
}

struct MemberExtractor::State {
  OpenZip Zip;
  std::vector<ArchiveMember> Members;
  // Holds positions in Members, so the two are built together and Members is not changed
  // afterwards.
  std::unique_ptr<MemberTable> Table;
  // Allocated without being cleared, since each use reads only the bytes zip_fread has just put
  // there.
  std::unique_ptr<char[]> Buffer = std::make_unique_for_overwrite<char[]>(kExtractBlock);
};

// The folder is put directly in front of file names later on, so it has to end with a separator
// from the start.
MemberExtractor::MemberExtractor(ZipArchive& archive, std::string folder, std::string password)
    : archive_(archive), folder_(engine::AddBackslash(folder)), password_(std::move(password)) {}

// Defined here and not in the class because destroying the state needs the full definition of
// State.
MemberExtractor::~MemberExtractor() = default;

// Drops any earlier state first and stores the new one only when each step has succeeded. After a
// failed Open, AllNames is empty and ExtractOne answers Failed.
ZipOutcome MemberExtractor::Open() {
  archive_.aborted_ = false;
  ZipOutcome outcome;
  state_.reset();
  if (archive_.Missing()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  // An empty folder would read as the root folder.
  if (folder_.empty()) {
    SetSystemFailure(outcome, ZIP_ER_INVAL, 0, "expanding " + archive_.path_ + " into no folder");
    return outcome;
  }
  auto state = std::make_unique<State>();
  if (!state->Zip.Open(archive_.fs_, archive_.path_, ZIP_RDONLY, outcome)) return outcome;
  // Becomes the handle's default password, which zip_fopen_index uses for each encrypted member;
  // ExtractOne passes none itself.
  if (!password_.empty()) ZipApi().zip_set_default_password(state->Zip.Get(), password_.c_str());
  if (!ReadMembers(state->Zip.Get(), state->Members, outcome, archive_.path_)) return outcome;
  state->Table = std::make_unique<MemberTable>(state->Members, &outcome.Duplicates);
  state_ = std::move(state);
  return outcome;
}

std::vector<std::string> MemberExtractor::AllNames() const {
  std::vector<std::string> names;
  if (!state_) return names;
  for (std::size_t i = 0; i < state_->Members.size(); ++i) {
    const ArchiveMember& member = state_->Members[i];
    // Members that can never be files are named too, so that they are reported.
    if (state_->Table->Used[i] || (!MemberFileName(member.Name) && !IsFolderMember(member))) {
      names.push_back(member.Name);
    }
  }
  return names;
}

// Writes one member to a temporary file in the target folder and renames it over the target once
// it is complete, so an existing file stays whole until then. Failures, refusals and skipped names
// are recorded in `outcome`, but its Status is left to the caller, who sees the result.
// `spaceAnswer` is nonzero only together with NoSpace.
MemberResult MemberExtractor::ExtractOne(const std::string& name, ZipOutcome& outcome, int& spaceAnswer) {
  spaceAnswer = 0;
  if (!state_) return MemberResult::Failed;
  const std::string& archivePath = archive_.path_;
  platform::FileSystem& fs = archive_.fs_;
  const std::optional<std::size_t> found = state_->Table->Find(name);
  if (!found) {
    // Find gives none for two different reasons. A name that can never be a file, such as "..", is
    // refused; a proper name that the archive does not hold is merely skipped.
    if (!MemberFileName(name)) {
      outcome.Refused.push_back(name);
      return MemberResult::Refused;
    }
    outcome.Skipped.push_back(name);
    return MemberResult::NotFound;
  }
  const ArchiveMember& member = state_->Members[*found];
  // The dereference needs no check, since the table holds only members that have a file name.
  const std::string fileName = *MemberFileName(member.Name);
  const std::string target = folder_ + fileName;
  if (SamePath(target, archivePath)) {
    outcome.Refused.push_back(member.Name);
    return MemberResult::Refused;
  }
  if (archive_.aborted_) return MemberResult::Aborted;
  // The first failure sets the outcome's error codes, later ones are only added to the list. A
  // system error marks trouble with the output, anything else trouble with the member's data.
  auto failure = [&](const std::string& detail, int systemError = 0) {
    if (outcome.Failures.empty()) {
      outcome.ZipError = systemError != 0 ? ZIP_ER_WRITE : ZIP_ER_INCONS;
      outcome.SystemError = systemError;
    }
    outcome.Failures.push_back({member.Name, detail});
    return MemberResult::Failed;
  };
  // Only a regular file may be replaced. This is found out before any data is unpacked.
  if (auto existing = fs.Stat(target, false); existing && existing.Value.Kind != platform::EntryKind::File) {
    return failure("a folder or other item named " + target + " is in the way");
  }
  if (archive_.Events.OnSpaceCheck) {
    spaceAnswer = archive_.Events.OnSpaceCheck(member, folder_);
    if (spaceAnswer != 0) return MemberResult::NoSpace;
  }
  if (archive_.Events.OnExtracting) archive_.Events.OnExtracting(member.Name, member.Size);
  if (archive_.aborted_) return MemberResult::Aborted;

  zip_t* archive = state_->Zip.Get();
  // libzip 1.7 leaks the member's sources when asked to open one whose encryption it lacks (the
  // strong-encryption flag) while a password is set; such a member is refused before it is opened.
  if (member.Encrypted && ZipApi().zip_encryption_method_supported(member.EncryptionMethod, 0) == 0) {
    return failure("the member is encrypted by a method that cannot be read");
  }
  zip_file_t* file = ZipApi().zip_fopen_index(archive, member.Index, 0);
  if (file == nullptr) {
    const int code = ZipApi().zip_error_code_zip(ZipApi().zip_get_error(archive));
    // A missing or wrong password has its own result, so that the caller can ask about it. No file
    // has been created yet at this point.
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD) return MemberResult::WrongPassword;
    return failure(std::string("reading the member: ") + ZipApi().zip_error_strerror(ZipApi().zip_get_error(archive)));
  }
  // A unique, marked name: only what this program left half-written is ever taken for a leftover.
  const std::string temp = folder_ + engine::CopyTempName();
  FileHandle handle = kNoHandle;
  // The one way out once a temporary file may exist. It works at any stage because `file` and
  // `handle` are reset as soon as they are closed elsewhere, so neither is closed twice.
  auto discard = [&](MemberResult result) {
    if (file != nullptr) ZipApi().zip_fclose(file);
    if (handle != kNoHandle) (void)fs.Close(handle);
    (void)fs.RemoveFile(temp);
    return result;
  };
  // A member with permission bits of its own is written readable by the owner alone until it
  // has them, as a copy is.
  auto opened = member.Mode != 0 ? fs.CreateNew(temp) : fs.OpenWrite(temp, false);
  if (!opened) {
    (void)discard(MemberResult::Failed);
    return failure("writing " + target + ": " + std::strerror(opened.Error), opened.Error);
  }
  handle = opened.Value;
  (void)fs.MarkPartial(handle);
  std::int64_t done = 0;
  int lastPercent = -1;
  auto percent = [&](int value) {
    if (value == lastPercent) return;
    lastPercent = value;
    if (archive_.Events.OnStatus) archive_.Events.OnStatus(value);
  };
  // A size too large for the signed type shows up as negative. It is treated as 0, and the first
  // byte then counts as more than declared.
  const std::int64_t declared = member.Size < 0 ? 0 : member.Size;
  char* buffer = state_->Buffer.get();
  for (;;) {
    if (archive_.aborted_) return discard(MemberResult::Aborted);
    // One byte beyond the declared size is asked for, to tell a member that holds more.
    const std::int64_t room = declared - done + 1;
    // For 100000 declared bytes the first request is 65536, the second 34465, one more than the
    // 34464 left, and the third 1, which is expected to return 0. The request is never 0, so a 0
    // from libzip does mean the end, and reading up to it makes libzip compare the checksum.
    const auto want = static_cast<zip_uint64_t>(room < static_cast<std::int64_t>(kExtractBlock) ? room : kExtractBlock);
    const zip_int64_t got = ZipApi().zip_fread(file, buffer, want);
    if (got < 0) {
      zip_error_t* error = ZipApi().zip_file_get_error(file);
      // Traditional encryption takes a wrong password one time in 256; the checksum tells.
      if (member.Encrypted && ZipApi().zip_error_code_zip(error) == ZIP_ER_CRC) return discard(MemberResult::WrongPassword);
      // Built before the discard, because the error belongs to the member's handle, which the
      // discard closes.
      const std::string detail = std::string("reading the member: ") + ZipApi().zip_error_strerror(error);
      (void)discard(MemberResult::Failed);
      return failure(detail);
    }
    if (got == 0) break;
    if (done + got > declared) {
      (void)discard(MemberResult::Failed);
      return failure("the member holds more than the " + std::to_string(declared) + " bytes it declares");
    }
    auto written = fs.Write(handle, buffer, static_cast<std::size_t>(got));
    if (!written) {
      (void)discard(MemberResult::Failed);
      return failure("writing " + target + ": " + std::strerror(written.Error), written.Error);
    }
    done += got;
    percent(done >= declared || declared <= 0 ? 100 : static_cast<int>(done * 100 / declared));
  }
  // Too many bytes ended the loop above, so a difference here means that the data stopped early.
  if (done != declared) {
    (void)discard(MemberResult::Failed);
    return failure("the member holds " + std::to_string(done) + " of the " + std::to_string(declared) +
                   " bytes it declares");
  }
  // Covers an empty member, for which the loop reports nothing. For others the value equals the
  // last one and is not sent again.
  percent(100);
  if (archive_.aborted_) return discard(MemberResult::Aborted);
  ZipApi().zip_fclose(file);
  file = nullptr;
  // Set after the last write, because writing would move the time on, and while the handle is
  // still open.
  if (auto timed = fs.SetFileDosTime(handle, member.DosTime); !timed) {
    (void)discard(MemberResult::Failed);
    return failure("setting the time of " + target + ": " + std::strerror(timed.Error), timed.Error);
  }
  // A failed attribute change is ignored, as for any copy.
  const std::uint32_t given = member.Attributes & platform::kAttrFileBits;
  // With permission bits of its own the member's read-only state goes into the permissions
  // computed from them and is kept out of the attributes. Otherwise the attributes carry it.
  if (member.Mode != 0) {
    (void)fs.SetNewFileAttributes(handle, given & ~platform::kAttrReadOnly);
    (void)fs.SetPermissions(handle, platform::CopyPermissionBits(member.Mode, given));
  } else {
    (void)fs.SetNewFileAttributes(handle, given);
  }
  auto closed = fs.Close(handle);
  // Reset whether or not the close succeeded, so that the discard below does not close it again.
  handle = kNoHandle;
  if (!closed) {
    (void)discard(MemberResult::Failed);
    return failure("writing " + target + ": " + std::strerror(closed.Error), closed.Error);
  }
  // The step that makes the file visible under its real name. The temporary file lies in the same
  // folder, so this is a plain change of name and not a copy.
  if (auto renamed = fs.Rename(temp, target); !renamed) {
    (void)discard(MemberResult::Failed);
    return failure("replacing " + target + ": " + std::strerror(renamed.Error), renamed.Error);
  }
  (void)fs.ClearPartialMark(target);
  outcome.Done.push_back(member.Name);
  ++outcome.Processed;
  return MemberResult::Written;
}

// Runs the extractor over the given names, or over AllNames when the list is empty. A failed,
// refused or unknown member does not stop the others; an abort, a space answer or a declined
// password question does, and what was written by then stays.
ZipOutcome ZipArchive::Extract(const std::vector<std::string>& names, const std::string& folder,
                               const std::string& password) {
  if (folder.empty()) {
    ZipOutcome outcome;
    SetSystemFailure(outcome, ZIP_ER_INVAL, 0, "expanding " + path_ + " into no folder");
    return outcome;
  }
  MemberExtractor extractor(*this, folder, password);
  ZipOutcome outcome = extractor.Open();
  if (outcome.Status != ZipStatus::Ok) return outcome;
  bool passwordRefused = false;
  std::unordered_set<std::string> asked;
  for (const std::string& name : names.empty() ? extractor.AllNames() : names) {
    if (aborted_) {
      outcome.Status = ZipStatus::Aborted;
      return outcome;
    }
    int spaceAnswer = 0;
    switch (extractor.ExtractOne(name, outcome, spaceAnswer)) {
      case MemberResult::Written:
      case MemberResult::NotFound:
      case MemberResult::Refused:
      case MemberResult::Failed:
        break;
      case MemberResult::WrongPassword:
        // The handler is asked whether to go on, and false ends the operation. With true, or
        // without a handler, this member is skipped and the next is tried with the same password.
        if (Events.OnPwdQuery && !Events.OnPwdQuery(name)) {
          outcome.Status = ZipStatus::Aborted;
          return outcome;
        }
        passwordRefused = true;
        outcome.Skipped.push_back(name);
        break;
      case MemberResult::NoSpace:
        // Only the answer that leaves this folder is reported as NoSpace; the other nonzero ones
        // count as an abort of the whole operation.
        outcome.Status = spaceAnswer == engine::kTransferLeaveFolder ? ZipStatus::NoSpace : ZipStatus::Aborted;
        return outcome;
      case MemberResult::Aborted:
        outcome.Status = ZipStatus::Aborted;
        return outcome;
    }
  }
  // A refused password outranks other failures in the status, though these remain listed in
  // Failures.
  if (passwordRefused) {
    outcome.Status = ZipStatus::WrongPassword;
  } else if (!outcome.Failures.empty()) {
    // The others were written; the operation as a whole did not do all it was asked.
    outcome.Status = ZipStatus::Failed;
    outcome.Detail = outcome.Failures.front().Name + ": " + outcome.Failures.front().Detail;
  }
  return outcome;
}

// Marks the members first and deletes afterwards, so a name given twice is removed once. The
// deletions are queued in libzip, and the archive on disk changes only in the Close at the end.
ZipOutcome ZipArchive::Delete(const std::vector<std::string>& names) {
  aborted_ = false;
  RemoveLeftovers();
  ZipOutcome outcome;
  if (!Exists()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  if (names.empty()) return outcome;
  OpenZip zip;
  if (!zip.Open(fs_, path_, 0, outcome)) return outcome;
  zip_t* archive = zip.Get();
  zip.CancelOn(&aborted_);
  std::vector<ArchiveMember> members;
  if (!ReadMembers(archive, members, outcome, path_)) return outcome;
  const MemberTable table(members, nullptr);
  std::vector<bool> chosen(members.size(), false);
  for (const std::string& name : names) {
    std::optional<std::size_t> found = table.Find(name);
    if (!found) {
      // The table knows only names that give a file, so a folder such as "docs/" is found here by
      // its full stored name.
      for (std::size_t i = 0; i < members.size() && !found; ++i) {
        if (members[i].Name == name) found = i;
      }
    }
    if (!found) {
      outcome.Skipped.push_back(name);
      continue;
    }
    // The members passed over for the same file name go with the one listed.
    const std::optional<std::string> fileName = MemberFileName(members[*found].Name);
    // With "a/Log.txt" at 0 and "b/log.txt" at 3, asking for "log.txt" marks both. If only 3 went,
    // member 0 would become the used one, and the deleted name would reappear in the next listing.
    for (std::size_t i = 0; i < members.size(); ++i) {
      const std::optional<std::string> other = MemberFileName(members[i].Name);
      if (i == *found || (fileName && other && !table.Used[i] && !IsFolderMember(members[i]) &&
                          platform::EqualsNoCase(*other, *fileName))) {
        chosen[i] = true;
      }
    }
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!chosen[i]) continue;
    if (aborted_) break;
    if (Events.OnDeleting) Events.OnDeleting(members[i].Name);
    // Only marks the entry in the open handle. The indexes of the other members stay the same
    // until the close, so the list read earlier remains good throughout the loop.
    if (ZipApi().zip_delete(archive, members[i].Index) != 0) {
      SetFailure(outcome, archive, "deleting " + members[i].Name + " from " + path_);
      return outcome;
    }
    ++outcome.Processed;
  }
  if (aborted_) {
    outcome.Status = ZipStatus::Aborted;
    // The queued deletions are thrown away with the handle, so none of those counted took place.
    outcome.Processed = 0;
    return outcome;
  }
  // Without a deletion there is nothing to write, and the archive keeps its file and time.
  if (outcome.Processed == 0) return outcome;
  WriteNote note(*this, zip.File().RewritePath());
  if (!zip.Close(outcome, path_)) outcome.Processed = 0;
  return outcome;
}

// Gives each entry the new encryption setting and lets Close unpack the data with the old password
// and pack it again. An empty new password removes the encryption. The members are rewritten
// together or not at all, as the archive is replaced only by a complete rewrite.
ZipOutcome ZipArchive::ChangePassword(const std::string& oldPassword, const std::string& newPassword) {
  aborted_ = false;
  RemoveLeftovers();
  ZipOutcome outcome;
  if (!Exists()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  OpenZip zip;
  if (!zip.Open(fs_, path_, 0, outcome)) return outcome;
  zip_t* archive = zip.Get();
  zip.CancelOn(&aborted_);
  // The password for reading the old data; the one for writing is given per entry below.
  if (!oldPassword.empty()) ZipApi().zip_set_default_password(archive, oldPassword.c_str());
  const bool encrypt = !newPassword.empty();
  const zip_int64_t count = ZipApi().zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (ZipApi().zip_file_set_encryption(archive, static_cast<zip_uint64_t>(i), encrypt ? ZIP_EM_AES_256 : ZIP_EM_NONE,
                                encrypt ? newPassword.c_str() : nullptr) != 0) {
      SetFailure(outcome, archive, "changing the password of " + path_);
      return outcome;
    }
  }
  WriteNote note(*this, zip.File().RewritePath());
  if (!zip.Close(outcome, path_)) {
    // The loop above only records the settings and reads no data, so a wrong old password shows up
    // first in the close and is turned into its own status here.
    if (outcome.ZipError == ZIP_ER_WRONGPASSWD || outcome.ZipError == ZIP_ER_NOPASSWD) {
      outcome.Status = ZipStatus::WrongPassword;
    }
    return outcome;
  }
  outcome.Processed = count;
  return outcome;
}

}  // namespace halvoren::compression
