// Compressed synchronisation: a folder stored as one zip archive inside itself. The archive's
// members stand in a panel's file list like files on disk, and the files a folder pass chose are
// added to or extracted from the archive in one operation at the end of the folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compression/archive.h"
#include "engine/file_data.h"
#include "platform/mounts.h"

namespace halvoren::engine {
class SyncContext;
}

namespace halvoren::compression {

enum class ZipMode : int { Add = 1, Extract = 2 };

// What a folder panel shows of its folder's archive.
struct ArchivePanel {
  // "View Compressed" (SourceViewCompressed, TargetViewCompressed): checked and enabled.
  bool ViewCompressed = false;
  bool ViewCompressedEnabled = false;
  // The list, its file count and its folder size are drawn in red while they show an archive.
  bool Red = false;
  std::string FileCountText = "0";
  std::string FolderSizeText = "0";
};

// The program's one zip component: the state its operations share with their events, and the
// archive views of the two panels. Its current archive name (ZipFileName) is the context's
// ArchiveName, which the listings and the comparison already know as the archive in use.
class ZipComponent {
 public:
  // `passWordName` and `compressedExt` are the settings' values, read at every operation;
  // "Change Password" writes `passWordName`. A stop reaches Abort through the archive side.
  ZipComponent(engine::SyncContext& context, std::string& passWordName, const std::string& compressedExt);
  ~ZipComponent();
  ZipComponent(const ZipComponent&) = delete;
  ZipComponent& operator=(const ZipComponent&) = delete;

  // Full paths to add, or member names to extract (none: every member).
  std::vector<std::string> FilesToProcess;
  std::string ExtractDirectory;
  // The panel the listing fills: 1 source, 2 target.
  engine::Side SideTag = engine::Side::Target;
  // Bytes of the members started in the current operation, and of those the last listing took.
  std::int64_t ZipBytesDone = 0;
  std::int64_t ListedBytes = 0;
  // The label beside the gauges (CompressionMessage): "Preparing", "Compressing", "Writing", ...
  std::string CompressionMessage;
  bool CompressionMessageVisible = false;

  // The last listing found an archive it could not read (damaged, cut short, not readable).
  bool ListFailed = false;

  // The paths the last add was seen to store (their bytes are in the archive).
  std::vector<std::string> LastStored;

  // The archive at `path`, noting its rewrites in the program's working folder.
  [[nodiscard]] ZipArchive Archive(const std::string& path) const;

  // One folder's transfers as the folder pass collects them: the names placed in the target
  // archive so far, or the source archive held open while its members are extracted one by one.
  // Placing a file refuses it (with `reason`) when the archive cannot take its name.
  [[nodiscard]] bool PlaceFile(const std::string& path, std::string& reason);
  // Extracts one member of ArchiveName into ExtractDirectory now; returns its TransferResult.
  [[nodiscard]] int ExtractMember(const std::string& member);
  // Ends the folder's collection (closes the source archive).
  void EndFolder();

  [[nodiscard]] ArchivePanel& Panel(engine::Side side) { return panels_[side == engine::Side::Source ? 0 : 1]; }
  [[nodiscard]] const std::string& Password() const { return password_; }
  void SetPassword(const std::string& password) { password_ = password; }
  [[nodiscard]] const std::string& CompressedExt() const { return compressedExt_; }

  // Ends the operation in progress, if any, at its next block.
  void Abort();

  // Tells a message in the report and the sync log. A run lists its archive before its log is
  // open: such messages are kept, and WriteHeldMessages writes them once the log is open.
  void TellLogOnly(const std::string& message);
  void WriteHeldMessages();

  // Marks `archive` as the operation in progress for the life of the object.
  class Running {
   public:
    Running(ZipComponent& zip, ZipArchive& archive) : zip_(zip), previous_(zip.running_) { zip.running_ = &archive; }
    ~Running() { zip_.running_ = previous_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    ZipComponent& zip_;
    ZipArchive* previous_;
  };

 private:
  engine::SyncContext& context_;
  std::string& password_;
  const std::string& compressedExt_;
  ArchivePanel panels_[2];
  ZipArchive* running_ = nullptr;

  std::string planArchive_;
  std::unique_ptr<MemberNamePlan> plan_;
  std::unique_ptr<ZipArchive> extractArchive_;
  std::unique_ptr<MemberExtractor> extractor_;
  std::vector<std::string> held_;
};

// CompressedExt from the CompressedFileExt text: "." in front unless there is one, at most 10
// characters ("ZIP" gives ".ZIP", ".LONGEXTENSION" gives ".LONGEXTEN").
[[nodiscard]] std::string CompressedExtFrom(const std::string& compressedFileExt);

// The archive of a folder for runs and the panels: the folder + its last name + `compressedExt`;
// a drive root (a mount point, "/", a network root) keeps "ROOT_" + its last name + extension
// inside itself ("/ROOT_.ZIP", "/media/me/USB/ROOT_USB.ZIP").
[[nodiscard]] std::string FolderArchivePath(const std::string& folder, const std::string& compressedExt,
                                            const std::vector<platform::MountEntry>& mounts);
// The archive of a folder for the compressed-folder commands, which know no ROOT_ name ("/.ZIP").
[[nodiscard]] std::string CommandArchivePath(const std::string& folder, const std::string& compressedExt);
// FolderArchivePath of the source folder (side 1) or the target folder (side 2), with the mount
// table of the run (read now when the context holds none).
[[nodiscard]] std::string FolderArchiveName(const engine::SyncContext& context, const ZipComponent& zip,
                                            engine::Side side);

// Shows the archive of `side` in that side's file list (ArchiveName becomes that archive), drawn
// red; an archive that does not exist gives an empty list.
void ListArchive(engine::SyncContext& context, ZipComponent& zip, engine::Side side);
// Fills the side's list with the members of ArchiveName that match the include text (which
// gains a closing ";") and pass the selection test; returns the number of lines.
std::size_t FillListFromArchive(engine::SyncContext& context, ZipComponent& zip, engine::Side side);
// The panel's listing with its archive check: "View Compressed" is enabled while the folder's
// archive exists, and while it is checked the archive is listed instead of the folder.
void ListPanel(engine::SyncContext& context, ZipComponent& zip, engine::Side side);
// ListPanel in two steps, for a folder listed a batch at a time: the archive check, which lists
// the archive and returns true while "View Compressed" is checked (the folder is then not
// listed), and the panel's texts once the folder has been listed.
bool ListPanelArchive(engine::SyncContext& context, ZipComponent& zip, engine::Side side);
void FolderPanelListed(engine::SyncContext& context, ZipComponent& zip, engine::Side side);

// Adds FilesToProcess to ArchiveName (and empties FilesToProcess) or extracts FilesToProcess
// from it into ExtractDirectory, with the options of the run; returns ZipResult.
[[nodiscard]] int RunZipOperation(engine::SyncContext& context, ZipComponent& zip, ZipMode mode);
// Deletes the members FilesToProcess names from ArchiveName and empties FilesToProcess.
[[nodiscard]] int RunZipDelete(engine::SyncContext& context, ZipComponent& zip);
// The transfer result of an operation: 0 done (also for a missing archive), 1 failed or some
// members or files failed (each logged as a message with `description`, such as "compressing"),
// 2 members left out for their password, 3 the target had no room and the folder is left, 4
// aborted by a stop. Members passed over for a duplicate name are reported once per report.
// With `zip`, messages given before the log is open are kept for it (ZipComponent::TellLogOnly).
int ZipResult(engine::SyncContext& context, const ZipOutcome& outcome, const std::string& description,
              ZipComponent* zip = nullptr);

// The copy's space rule for a member about to be extracted into `folder`: 0 when it may go
// ahead, else the answer to "Does Not Have Enough Available Space!" (3 or 4).
int MemberSpaceCheck(engine::SyncContext& context, const ArchiveMember& member, const std::string& folder);

// The message of a member the password does not open.
[[nodiscard]] std::string WrongPasswordMessage(const std::string& memberName);

}  // namespace halvoren::compression
