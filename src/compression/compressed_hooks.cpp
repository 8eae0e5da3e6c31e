#include "compression/compressed_hooks.h"

#include "engine/context.h"
#include "engine/file_copy.h"
#include "engine/stop_and_errors.h"

namespace halvoren::compression {

void ConnectCompression(engine::SyncContext& context, ZipComponent& zip) {
  using engine::Side;
  engine::CompressionHooks& hooks = context.Compression;
  hooks.ClearFileList = [&zip] { zip.FilesToProcess.clear(); };
  hooks.ListArchiveSide = [&context, &zip](Side side) {
    const Side other = side == Side::Source ? Side::Target : Side::Source;
    zip.Panel(side).ViewCompressed = true;
    zip.Panel(other).ViewCompressed = false;
    ListArchive(context, zip, side);
  };
  hooks.ViewsOff = [&zip] {
    zip.Panel(Side::Source).ViewCompressed = false;
    zip.Panel(Side::Target).ViewCompressed = false;
  };
  hooks.PrepareFolder = [&context, &zip](Side side) {
    // The first folder of a run comes after the log has opened.
    zip.WriteHeldMessages();
    zip.EndFolder();
    zip.CompressionMessage = "Preparing";
    zip.CompressionMessageVisible = true;
    context.ArchiveName = FolderArchiveName(context, zip, side);
    zip.ExtractDirectory = engine::AddBackslash(context.TargetFolder);
  };
  // The files go into the archive in the folder's one operation; a name the archive cannot take
  // beside the others is refused now, so that it is never counted as added.
  hooks.AddFile = [&context, &zip](const std::string& path, const std::string& text) {
    std::string reason;
    if (!zip.PlaceFile(path, reason)) {
      engine::HandleRunError(context, engine::MessageLabel("Zip Error:") + "compressing, not added: " + path + ": " + reason,
                             engine::kErrorLogOnly);
      return static_cast<int>(engine::kTransferFailed);
    }
    zip.FilesToProcess.push_back(path);
    context.StatusMsg(text);
    return static_cast<int>(engine::kTransferDone);
  };
  // Members are extracted one by one as they are chosen, so that each counts only once written.
  hooks.ExtractFile = [&context, &zip](const std::string& member, const std::string& text) {
    context.StatusMsg(text);
    return zip.ExtractMember(member);
  };
  hooks.ProcessFolder = [&context, &zip](Side archiveSide) {
    zip.EndFolder();
    // An empty list would extract every member; extracted members were written as they came.
    if (archiveSide == Side::Source || zip.FilesToProcess.empty()) {
      zip.FilesToProcess.clear();
      zip.CompressionMessageVisible = false;
      return static_cast<int>(engine::kTransferDone);
    }
    return RunZipOperation(context, zip, ZipMode::Add);
  };
  hooks.StoredFiles = [&zip] { return zip.LastStored; };
  hooks.FolderArchive = [&context, &zip](const std::string& folder) {
    const std::vector<platform::MountEntry> mounts = context.CurrentMounts();
    return FolderArchivePath(folder, zip.CompressedExt(), mounts);
  };
  hooks.DeleteMembers = [&context, &zip](const std::string& archive, const std::vector<std::string>& names) {
    context.ArchiveName = archive;
    zip.FilesToProcess = names;
    return RunZipDelete(context, zip);
  };
}

}  // namespace halvoren::compression
