// The archive side of compressed synchronisation. The compression layer implements it; the
// engine knows archives only through it. Without one (SyncContext::Archive is null) a run
// behaves as if UseCompression were off.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/file_data.h"

namespace halvoren::engine {

class ArchiveSide {
 public:
  virtual ~ArchiveSide() = default;

  // Empties the list of files to process.
  virtual void ClearFileList() = 0;
  // Switches the archive view of `side` on and the other one off, and lists the side's archive
  // into that side's file list; ArchiveName becomes that archive.
  virtual void ListArchiveSide(Side side) = 0;
  // The last ListArchiveSide found an archive it could not read: its list says nothing of what
  // the folder holds.
  [[nodiscard]] virtual bool ListingFailed() const { return false; }
  // Switches both archive views off.
  virtual void ViewsOff() = 0;
  // Before a folder's transfers: "Preparing" shown, ArchiveName set to the archive of `side`
  // and the extraction folder to the target folder.
  virtual void PrepareFolder(Side side) = 0;
  // Collects one file for the folder's operation: a full source path to compress, or a member
  // name to extract; `text` says what is done. Returns a TransferResult.
  [[nodiscard]] virtual int AddFile(const std::string& path, const std::string& text) = 0;
  [[nodiscard]] virtual int ExtractFile(const std::string& member, const std::string& text) = 0;
  // Adds the collected files to the archive in use, or extracts them into the extraction
  // folder (Side::Source: the archive is the source's). Nothing collected does nothing.
  [[nodiscard]] virtual int ProcessFolder(Side archiveSide) = 0;
  // After an add of ProcessFolder: the full paths of the files the archive was seen to hold;
  // nothing when the side cannot tell, and a folder's files then count only when ProcessFolder
  // came through as a whole.
  [[nodiscard]] virtual std::optional<std::vector<std::string>> StoredFiles() = 0;
  // The archive a folder (ending in '/') is kept in.
  [[nodiscard]] virtual std::string FolderArchive(const std::string& folder) = 0;
  // Deletes the named members from `archive`. Returns a TransferResult.
  [[nodiscard]] virtual int DeleteMembers(const std::string& archive, const std::vector<std::string>& names) = 0;
  // A stop: the archive operation under way ends as soon as it can.
  virtual void Abort() = 0;
};

}  // namespace halvoren::engine
