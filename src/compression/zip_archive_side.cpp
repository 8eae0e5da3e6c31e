/*
 * Passes the engine's archive requests on to the zip component. The calls for one folder build on
 * each other: PrepareFolder sets the archive name and extract folder, AddFile queues paths in
 * FilesToProcess, and ProcessFolder stores that queue in one operation. ExtractFile instead writes
 * its member at once.
 */
#include "compression/zip_archive_side.h"

#include "engine/context.h"
#include "engine/file_copy.h"
#include "engine/stop_and_errors.h"

namespace halvoren::compression {

using engine::Side;

void ZipArchiveSide::ClearFileList() { zip_.FilesToProcess.clear(); }

void ZipArchiveSide::ListArchiveSide(Side side) {
  const Side other = side == Side::Source ? Side::Target : Side::Source;
  zip_.Panel(side).ViewCompressed = true;
  zip_.Panel(other).ViewCompressed = false;
  // Moves the single ArchiveName to this side's archive, so the other panel's view goes off first.
  ListArchive(context_, zip_, side);
}

void ZipArchiveSide::ViewsOff() {
  zip_.Panel(Side::Source).ViewCompressed = false;
  zip_.Panel(Side::Target).ViewCompressed = false;
}

void ZipArchiveSide::PrepareFolder(Side side) {
  // The first folder of a run comes after the log has opened.
  zip_.WriteHeldMessages();
  // Also ends a folder that never reached ProcessFolder, before ArchiveName changes.
  zip_.EndFolder();
  zip_.CompressionMessage = "Preparing";
  zip_.CompressionMessageVisible = true;
  context_.ArchiveName = FolderArchiveName(context_, zip_, side);
  zip_.ExtractDirectory = engine::AddBackslash(context_.Work().TargetFolder);
}

int ZipArchiveSide::AddFile(const std::string& path, const std::string& text) {
  std::string reason;
  if (!zip_.PlaceFile(path, reason)) {
    engine::HandleRunError(context_, engine::MessageLabel("Zip Error:") + "compressing, not added: " + path + ": " + reason,
                           engine::kErrorLogOnly);
    // The refused path is not queued; those queued earlier stay.
    return static_cast<int>(engine::kTransferFailed);
  }
  zip_.FilesToProcess.push_back(path);
  context_.StatusMsg(text);
  return static_cast<int>(engine::kTransferDone);
}

int ZipArchiveSide::ExtractFile(const std::string& member, const std::string& text) {
  context_.StatusMsg(text);
  return zip_.ExtractMember(member);
}

int ZipArchiveSide::ProcessFolder(Side archiveSide) {
  zip_.EndFolder();
  // An empty list would extract every member; extracted members were written as they came.
  if (archiveSide == Side::Source || zip_.FilesToProcess.empty()) {
    // PrepareFolder does not empty this list, so leftovers could enter the next folder's archive.
    zip_.FilesToProcess.clear();
    zip_.CompressionMessageVisible = false;
    return static_cast<int>(engine::kTransferDone);
  }
  return RunZipOperation(context_, zip_, ZipMode::Add);
}

std::string ZipArchiveSide::FolderArchive(const std::string& folder) {
  // With ".ZIP", "/home/me/Docs" gives "/home/me/Docs/Docs.ZIP"; a mount point takes the ROOT_
  // form.
  const std::vector<platform::MountEntry> mounts = context_.CurrentMounts();
  return FolderArchivePath(folder, zip_.CompressedExt(), mounts);
}

// Overwrites ArchiveName and the queue without restoring them: called before ProcessFolder, it
// would drop pending adds.
int ZipArchiveSide::DeleteMembers(const std::string& archive, const std::vector<std::string>& names) {
  context_.ArchiveName = archive;
  zip_.FilesToProcess = names;
  return RunZipDelete(context_, zip_);
}

}  // namespace halvoren::compression
