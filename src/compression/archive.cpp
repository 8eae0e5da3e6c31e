#include "compression/archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <memory>
#include <unordered_map>

#include "engine/file_copy.h"
#include "engine/file_data.h"
#include "engine/stop_and_errors.h"
#include "platform/dos_time.h"
#include "platform/text.h"

namespace halvoren::compression {

namespace {

using platform::FileHandle;
using platform::kNoHandle;

constexpr std::uint32_t kMemberAttributes =
    platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem | platform::kAttrArchive;
constexpr std::size_t kExtractBlock = 64 * 1024;

bool SamePath(const std::string& a, const std::string& b) {
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// Records a libzip error in `outcome`; a cancelled operation is an abort, not a failure.
void SetFailure(ZipOutcome& outcome, zip_error_t* error, const std::string& what) {
  outcome.ZipError = zip_error_code_zip(error);
  outcome.SystemError = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
  outcome.Status = outcome.ZipError == ZIP_ER_CANCELLED ? ZipStatus::Aborted : ZipStatus::Failed;
  outcome.Detail = what + ": " + zip_error_strerror(error);
}

void SetFailure(ZipOutcome& outcome, zip_t* archive, const std::string& what) {
  SetFailure(outcome, zip_get_error(archive), what);
}

void SetSystemFailure(ZipOutcome& outcome, int zipError, int systemError, const std::string& what) {
  zip_error_t error;
  zip_error_init(&error);
  zip_error_set(&error, zipError, systemError);
  SetFailure(outcome, &error, what);
  zip_error_fini(&error);
}

// An open archive that is discarded unless it was closed (written) successfully.
class OpenZip {
 public:
  OpenZip() = default;
  ~OpenZip() {
    if (archive_ != nullptr) zip_discard(archive_);
  }
  OpenZip(const OpenZip&) = delete;
  OpenZip& operator=(const OpenZip&) = delete;

  bool Open(const std::string& path, int flags, ZipOutcome& outcome) {
    int code = 0;
    archive_ = zip_open(path.c_str(), flags, &code);
    if (archive_ != nullptr) return true;
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    SetFailure(outcome, &error, "opening " + path);
    if (code == ZIP_ER_NOENT) outcome.Status = ZipStatus::NoArchive;
    zip_error_fini(&error);
    return false;
  }

  // Checks `aborted` between the steps of the rewrite.
  void CancelOn(bool* aborted) {
    zip_register_cancel_callback_with_state(
        archive_, [](zip_t*, void* state) { return *static_cast<bool*>(state) ? 1 : 0; }, nullptr, aborted);
  }

  // Writes the changes through a temporary file that replaces the archive when complete.
  bool Close(ZipOutcome& outcome, const std::string& path) {
    if (zip_close(archive_) == 0) {
      archive_ = nullptr;
      return true;
    }
    SetFailure(outcome, archive_, "writing " + path);
    return false;
  }

  [[nodiscard]] zip_t* Get() const { return archive_; }

 private:
  zip_t* archive_ = nullptr;
};

std::uint32_t MemberAttributes(zip_uint8_t opsys, zip_uint32_t external, const std::string& name) {
  const std::uint32_t low = external & 0xFFu;
  std::uint32_t bits = low & (kMemberAttributes | platform::kAttrDirectory);
  if (opsys == ZIP_OPSYS_UNIX) {
    const std::uint32_t mode = external >> 16;
    if (mode != 0 && (mode & 0222u) == 0) bits |= platform::kAttrReadOnly;
    if (S_ISDIR(mode)) bits |= platform::kAttrDirectory;
  }
  // A member written without DOS bits counts as a file that carries no stored bits.
  if (opsys != ZIP_OPSYS_DOS && low == 0) bits |= platform::kAttrArchive;
  if (!name.empty() && name.back() == '/') bits |= platform::kAttrDirectory;
  const std::optional<std::string> fileName = MemberFileName(name);
  if (fileName && fileName->front() == '.') bits |= platform::kAttrHidden;
  return bits;
}

bool ReadMember(zip_t* archive, zip_uint64_t index, ArchiveMember& member) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, index, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0) return false;
  member.Index = index;
  member.Name = st.name;
  member.Size = static_cast<std::int64_t>(st.size);
  member.CompressedSize = static_cast<std::int64_t>(st.comp_size);
  member.Encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
  member.Stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
  member.DosTime = platform::DosTimeFromUnix(static_cast<std::int64_t>(st.mtime)).value_or(platform::kDosTimeLast);
  if (member.DosTime < platform::kDosTimeFloor) member.DosTime = platform::kDosTimeFloor;
  zip_uint8_t opsys = ZIP_OPSYS_DOS;
  zip_uint32_t external = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &external) != 0) external = 0;
  member.Attributes = MemberAttributes(opsys, external, member.Name);
  return true;
}

bool ReadMembers(zip_t* archive, std::vector<ArchiveMember>& members, ZipOutcome& outcome, const std::string& path) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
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

bool IsFolderMember(const ArchiveMember& member) { return !member.Name.empty() && member.Name.back() == '/'; }

// The members `names` stand for, each once, in the order asked; names without a member are
// recorded as skipped. Empty `names`: every member that is not a folder.
std::vector<const ArchiveMember*> SelectMembers(const std::vector<ArchiveMember>& members,
                                                const std::vector<std::string>& names, ZipOutcome& outcome) {
  std::vector<const ArchiveMember*> selected;
  if (names.empty()) {
    for (const ArchiveMember& member : members) {
      if (!IsFolderMember(member)) selected.push_back(&member);
    }
    return selected;
  }
  std::vector<bool> taken(members.size(), false);
  auto take = [&](std::size_t i) {
    if (!taken[i]) selected.push_back(&members[i]);
    taken[i] = true;
  };
  for (const std::string& name : names) {
    std::size_t found = members.size();
    for (std::size_t i = 0; i < members.size() && found == members.size(); ++i) {
      if (members[i].Name == name) found = i;
    }
    for (std::size_t i = 0; i < members.size() && found == members.size(); ++i) {
      if (MemberFileName(members[i].Name) == name) found = i;
    }
    for (std::size_t i = 0; i < members.size() && found == members.size(); ++i) {
      const std::optional<std::string> fileName = MemberFileName(members[i].Name);
      if (fileName && platform::EqualsNoCase(*fileName, name)) found = i;
    }
    if (found == members.size()) {
      outcome.Skipped.push_back(name);
    } else {
      take(found);
    }
  }
  return selected;
}

// One file going into the archive. libzip reads it through this source while it writes the new
// archive, so the events and the abort check run per block of the file.
struct AddSource {
  platform::FileSystem& Fs;
  const ArchiveEvents& Events;
  bool& Aborted;
  std::string Path;
  std::string Name;
  std::int64_t Size = 0;
  time_t MTime = 0;
  bool Replacing = false;

  FileHandle Handle = kNoHandle;
  std::int64_t Done = 0;
  int LastPercent = -1;
  bool Announced = false;
  zip_error_t Error{};

  AddSource(platform::FileSystem& fs, const ArchiveEvents& events, bool& aborted)
      : Fs(fs), Events(events), Aborted(aborted) {
    zip_error_init(&Error);
  }
  ~AddSource() {
    CloseFile();
    zip_error_fini(&Error);
  }
  AddSource(const AddSource&) = delete;
  AddSource& operator=(const AddSource&) = delete;

  void CloseFile() {
    if (Handle != kNoHandle) (void)Fs.Close(Handle);
    Handle = kNoHandle;
  }

  zip_int64_t Fail(int zipError, int systemError) {
    zip_error_set(&Error, zipError, systemError);
    return -1;
  }

  void Percent(int percent) {
    if (percent == LastPercent) return;
    LastPercent = percent;
    if (Events.OnStatus) Events.OnStatus(percent);
  }

  zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN: {
        if (Aborted) return Fail(ZIP_ER_CANCELLED, 0);
        auto opened = Fs.OpenRead(Path);
        if (!opened) return Fail(ZIP_ER_OPEN, opened.Error);
        Handle = opened.Value;
        Done = 0;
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
        Percent(got.Value == 0 || Done >= Size ? 100 : static_cast<int>(Done * 100 / Size));
        if (Aborted) return Fail(ZIP_ER_CANCELLED, 0);
        return static_cast<zip_int64_t>(got.Value);
      }
      case ZIP_SOURCE_CLOSE:
        CloseFile();
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &Error);
        if (st == nullptr) return -1;
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(Size);
        st->mtime = MTime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&Error, data, length);
      case ZIP_SOURCE_FREE:
        CloseFile();
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        return Fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }

  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<AddSource*>(self)->Command(data, length, command);
  }
};

enum class ExtractResult { Done, WrongPassword, Failed, Aborted };

}  // namespace

bool IsStoredOnly(const std::string& fileName) {
  const std::size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = platform::UpperCase(fileName.substr(dot));
  const std::string list = std::string(kStoredOnlyExtensions) + ";";
  return list.find(extension + ";") != std::string::npos;
}

std::optional<std::string> MemberFileName(const std::string& memberName) {
  const std::size_t cut = memberName.find_last_of("/\\");
  std::string name = cut == std::string::npos ? memberName : memberName.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

ZipArchive::ZipArchive(platform::FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

bool ZipArchive::Exists() {
  auto entry = fs_.Stat(path_, false);
  return entry && entry.Value.Kind == platform::EntryKind::File;
}

ZipOutcome ZipArchive::Count(std::int64_t& count) {
  ZipOutcome outcome;
  count = 0;
  if (!Exists()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  OpenZip zip;
  if (!zip.Open(path_, ZIP_RDONLY, outcome)) return outcome;
  count = zip_get_num_entries(zip.Get(), 0);
  if (count < 0) count = 0;
  return outcome;
}

ZipOutcome ZipArchive::List() {
  aborted_ = false;
  ZipOutcome outcome;
  if (!Exists()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  OpenZip zip;
  if (!zip.Open(path_, ZIP_RDONLY, outcome)) return outcome;
  std::vector<ArchiveMember> members;
  if (!ReadMembers(zip.Get(), members, outcome, path_)) return outcome;
  for (const ArchiveMember& member : members) {
    if (aborted_) {
      outcome.Status = ZipStatus::Aborted;
      return outcome;
    }
    if (Events.OnListing) Events.OnListing(member);
    ++outcome.Processed;
  }
  if (aborted_) outcome.Status = ZipStatus::Aborted;
  return outcome;
}

ZipOutcome ZipArchive::Add(const std::vector<std::string>& paths, const AddOptions& options) {
  aborted_ = false;
  ZipOutcome outcome;

  struct Pending {
    std::string Path;
    std::string Name;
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
    if (!entry || entry.Value.Kind != platform::EntryKind::File || name.empty() ||
        (!options.IncludeHidden && ((entry.Value.Attributes & platform::kAttrHidden) || name.front() == '.'))) {
      outcome.Skipped.push_back(path);
      continue;
    }
    pending.push_back({path, name, entry.Value});
  }
  if (pending.empty()) return outcome;

  // The sources must outlive the archive handle, which frees them when it closes or discards.
  std::vector<std::unique_ptr<AddSource>> sources;
  OpenZip zip;
  if (!zip.Open(path_, ZIP_CREATE, outcome)) return outcome;
  zip_t* archive = zip.Get();
  zip.CancelOn(&aborted_);

  std::unordered_map<std::string, zip_uint64_t> byName;
  const zip_int64_t existing = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < existing; ++i) {
    if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)) {
      byName.emplace(platform::FoldCase(name), static_cast<zip_uint64_t>(i));
    }
  }

  const std::string what = "adding to " + path_;
  for (const Pending& item : pending) {
    auto source = std::make_unique<AddSource>(fs_, Events, aborted_);
    source->Path = item.Path;
    source->Name = item.Name;
    source->Size = item.Entry.Size;
    const std::uint32_t dosTime = item.Entry.DosTime < platform::kDosTimeFloor ? platform::kDosTimeFloor : item.Entry.DosTime;
    source->MTime = static_cast<time_t>(platform::UnixFromDosTime(dosTime).value_or(item.Entry.ModifiedSeconds));

    zip_source_t* data = zip_source_function(archive, &AddSource::Callback, source.get());
    if (data == nullptr) {
      SetFailure(outcome, archive, what);
      return outcome;
    }
    const std::string key = platform::FoldCase(item.Name);
    auto found = byName.find(key);
    zip_uint64_t index = 0;
    if (found != byName.end()) {
      source->Replacing = found->second < static_cast<zip_uint64_t>(existing);
      index = found->second;
      if (zip_file_replace(archive, index, data, 0) != 0) {
        zip_source_free(data);
        SetFailure(outcome, archive, what);
        return outcome;
      }
    } else {
      const zip_int64_t added = zip_file_add(archive, item.Name.c_str(), data, 0);
      if (added < 0) {
        zip_source_free(data);
        SetFailure(outcome, archive, what);
        return outcome;
      }
      index = static_cast<zip_uint64_t>(added);
      byName.emplace(key, index);
    }
    sources.push_back(std::move(source));

    const bool stored = IsStoredOnly(item.Name);
    const std::uint32_t bits = item.Entry.Attributes & kMemberAttributes;
    const std::uint32_t mode = S_IFREG | ((bits & platform::kAttrReadOnly) ? 0444u : 0644u);
    const bool encrypt = !options.Password.empty();
    if (zip_set_file_compression(archive, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : static_cast<zip_uint32_t>(options.Level)) != 0 ||
        zip_file_set_mtime(archive, index, sources.back()->MTime, 0) != 0 ||
        zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (mode << 16) | bits) != 0 ||
        zip_file_set_encryption(archive, index, encrypt ? ZIP_EM_AES_256 : ZIP_EM_NONE,
                                encrypt ? options.Password.c_str() : nullptr) != 0) {
      SetFailure(outcome, archive, what);
      return outcome;
    }
  }

  if (!zip.Close(outcome, path_)) {
    for (const auto& source : sources) {
      if (zip_error_code_zip(&source->Error) != ZIP_ER_OK) {
        outcome.Detail = "adding " + source->Path + " to " + path_ + ": " + zip_error_strerror(&source->Error);
      }
    }
    if (aborted_) outcome.Status = ZipStatus::Aborted;
    return outcome;
  }
  outcome.Processed = static_cast<std::int64_t>(pending.size());
  return outcome;
}

ZipOutcome ZipArchive::Extract(const std::vector<std::string>& names, const std::string& folder,
                               const std::string& password) {
  aborted_ = false;
  ZipOutcome outcome;
  if (!Exists()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  // An empty folder would read as the root folder.
  if (folder.empty()) {
    SetSystemFailure(outcome, ZIP_ER_INVAL, 0, "expanding " + path_ + " into no folder");
    return outcome;
  }
  OpenZip zip;
  if (!zip.Open(path_, ZIP_RDONLY, outcome)) return outcome;
  zip_t* archive = zip.Get();
  if (!password.empty()) zip_set_default_password(archive, password.c_str());
  std::vector<ArchiveMember> members;
  if (!ReadMembers(archive, members, outcome, path_)) return outcome;

  const std::string targetFolder = engine::AddBackslash(folder);
  const auto buffer = std::make_unique_for_overwrite<char[]>(kExtractBlock);
  bool passwordRefused = false;

  // Writes one member into a temporary file of the folder that replaces the target when complete.
  auto extractOne = [&](const ArchiveMember& member, const std::string& fileName) -> ExtractResult {
    zip_file_t* file = zip_fopen_index(archive, member.Index, 0);
    if (file == nullptr) {
      const int code = zip_error_code_zip(zip_get_error(archive));
      if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD) return ExtractResult::WrongPassword;
      SetFailure(outcome, archive, "expanding " + member.Name + " from " + path_);
      return ExtractResult::Failed;
    }
    const std::string target = targetFolder + fileName;
    const std::string temp = targetFolder + engine::CopyTempName();
    FileHandle handle = kNoHandle;
    auto fail = [&](ExtractResult result) {
      zip_fclose(file);
      if (handle != kNoHandle) (void)fs_.Close(handle);
      (void)fs_.RemoveFile(temp);
      return result;
    };
    (void)fs_.RemoveFile(temp);
    auto opened = fs_.OpenWrite(temp, false);
    if (!opened) {
      SetSystemFailure(outcome, ZIP_ER_OPEN, opened.Error, "writing " + target);
      return fail(ExtractResult::Failed);
    }
    handle = opened.Value;
    std::int64_t done = 0;
    int lastPercent = -1;
    auto percent = [&](int value) {
      if (value == lastPercent) return;
      lastPercent = value;
      if (Events.OnStatus) Events.OnStatus(value);
    };
    for (;;) {
      if (aborted_) return fail(ExtractResult::Aborted);
      const zip_int64_t got = zip_fread(file, buffer.get(), kExtractBlock);
      if (got < 0) {
        zip_error_t* error = zip_file_get_error(file);
        // Traditional encryption takes a wrong password one time in 256; the checksum tells.
        if (member.Encrypted && zip_error_code_zip(error) == ZIP_ER_CRC) return fail(ExtractResult::WrongPassword);
        SetFailure(outcome, error, "expanding " + member.Name + " from " + path_);
        return fail(ExtractResult::Failed);
      }
      if (got == 0) break;
      auto written = fs_.Write(handle, buffer.get(), static_cast<std::size_t>(got));
      if (!written) {
        SetSystemFailure(outcome, ZIP_ER_WRITE, written.Error, "writing " + target);
        return fail(ExtractResult::Failed);
      }
      done += got;
      percent(done >= member.Size || member.Size <= 0 ? 100 : static_cast<int>(done * 100 / member.Size));
    }
    percent(100);
    if (aborted_) return fail(ExtractResult::Aborted);
    zip_fclose(file);
    file = nullptr;
    auto cleanup = [&](int zipError, int systemError, const std::string& what) {
      SetSystemFailure(outcome, zipError, systemError, what);
      if (handle != kNoHandle) (void)fs_.Close(handle);
      (void)fs_.RemoveFile(temp);
      return ExtractResult::Failed;
    };
    if (auto timed = fs_.SetFileDosTime(handle, member.DosTime); !timed) {
      return cleanup(ZIP_ER_WRITE, timed.Error, "setting the time of " + target);
    }
    // A failed attribute change is ignored, as for any copy.
    (void)fs_.SetNewFileAttributes(handle, member.Attributes & kMemberAttributes);
    auto closed = fs_.Close(handle);
    handle = kNoHandle;
    if (!closed) return cleanup(ZIP_ER_WRITE, closed.Error, "writing " + target);
    if (auto renamed = fs_.Rename(temp, target); !renamed) {
      return cleanup(ZIP_ER_RENAME, renamed.Error, "replacing " + target);
    }
    return ExtractResult::Done;
  };

  for (const ArchiveMember* member : SelectMembers(members, names, outcome)) {
    if (aborted_) {
      outcome.Status = ZipStatus::Aborted;
      return outcome;
    }
    const std::optional<std::string> fileName = MemberFileName(member->Name);
    if (!fileName || SamePath(targetFolder + *fileName, path_)) {
      outcome.Refused.push_back(member->Name);
      continue;
    }
    if (Events.OnExtracting) Events.OnExtracting(member->Name, member->Size);
    switch (aborted_ ? ExtractResult::Aborted : extractOne(*member, *fileName)) {
      case ExtractResult::Done:
        ++outcome.Processed;
        break;
      case ExtractResult::WrongPassword:
        if (Events.OnPwdQuery && !Events.OnPwdQuery(member->Name)) {
          outcome.Status = ZipStatus::Aborted;
          return outcome;
        }
        passwordRefused = true;
        outcome.Skipped.push_back(member->Name);
        break;
      case ExtractResult::Failed:
        return outcome;
      case ExtractResult::Aborted:
        outcome.Status = ZipStatus::Aborted;
        return outcome;
    }
  }
  if (passwordRefused) outcome.Status = ZipStatus::WrongPassword;
  return outcome;
}

ZipOutcome ZipArchive::Delete(const std::vector<std::string>& names) {
  aborted_ = false;
  ZipOutcome outcome;
  if (!Exists()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  if (names.empty()) return outcome;
  OpenZip zip;
  if (!zip.Open(path_, 0, outcome)) return outcome;
  zip_t* archive = zip.Get();
  zip.CancelOn(&aborted_);
  std::vector<ArchiveMember> members;
  if (!ReadMembers(archive, members, outcome, path_)) return outcome;
  for (const ArchiveMember* member : SelectMembers(members, names, outcome)) {
    if (aborted_) break;
    if (Events.OnDeleting) Events.OnDeleting(member->Name);
    if (zip_delete(archive, member->Index) != 0) {
      SetFailure(outcome, archive, "deleting " + member->Name + " from " + path_);
      return outcome;
    }
    ++outcome.Processed;
  }
  if (aborted_) {
    outcome.Status = ZipStatus::Aborted;
    outcome.Processed = 0;
    return outcome;
  }
  if (outcome.Processed == 0) return outcome;
  if (!zip.Close(outcome, path_)) outcome.Processed = 0;
  return outcome;
}

ZipOutcome ZipArchive::ChangePassword(const std::string& oldPassword, const std::string& newPassword) {
  aborted_ = false;
  ZipOutcome outcome;
  if (!Exists()) {
    outcome.Status = ZipStatus::NoArchive;
    return outcome;
  }
  OpenZip zip;
  if (!zip.Open(path_, 0, outcome)) return outcome;
  zip_t* archive = zip.Get();
  zip.CancelOn(&aborted_);
  if (!oldPassword.empty()) zip_set_default_password(archive, oldPassword.c_str());
  const bool encrypt = !newPassword.empty();
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (zip_file_set_encryption(archive, static_cast<zip_uint64_t>(i), encrypt ? ZIP_EM_AES_256 : ZIP_EM_NONE,
                                encrypt ? newPassword.c_str() : nullptr) != 0) {
      SetFailure(outcome, archive, "changing the password of " + path_);
      return outcome;
    }
  }
  if (!zip.Close(outcome, path_)) {
    if (outcome.ZipError == ZIP_ER_WRONGPASSWD || outcome.ZipError == ZIP_ER_NOPASSWD) {
      outcome.Status = ZipStatus::WrongPassword;
    }
    return outcome;
  }
  outcome.Processed = count;
  return outcome;
}

}  // namespace halvoren::compression
