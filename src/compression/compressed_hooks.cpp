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
    zip.CompressionMessage = "Preparing";
    zip.CompressionMessageVisible = true;
    context.ArchiveName = FolderArchiveName(context, zip, side);
    zip.ExtractDirectory = engine::AddBackslash(context.TargetFolder);
  };
  // The files are transferred by the folder's one operation; collecting one cannot fail.
  hooks.AddFile = [&context, &zip](const std::string& path, const std::string& text) {
    zip.FilesToProcess.push_back(path);
    context.StatusMsg(text);
    return static_cast<int>(engine::kTransferDone);
  };
  hooks.ExtractFile = [&context, &zip](const std::string& member, const std::string& text) {
    zip.FilesToProcess.push_back(member);
    context.StatusMsg(text);
    return static_cast<int>(engine::kTransferDone);
  };
  hooks.ProcessFolder = [&context, &zip](Side archiveSide) {
    // An empty list would extract every member.
    if (zip.FilesToProcess.empty()) {
      zip.CompressionMessageVisible = false;
      return static_cast<int>(engine::kTransferDone);
    }
    if (archiveSide == Side::Target) return RunZipOperation(context, zip, ZipMode::Add);
    zip.ExtractDirectory = engine::AddBackslash(context.TargetFolder);
    const int result = RunZipOperation(context, zip, ZipMode::Extract);
    zip.FilesToProcess.clear();
    return result;
  };
  hooks.FolderArchive = [&context, &zip](const std::string& folder) {
    const std::vector<platform::MountEntry> mounts = context.Mounts.empty() ? platform::ReadMounts() : context.Mounts;
    return FolderArchivePath(folder, zip.CompressedExt(), mounts);
  };
  hooks.DeleteMembers = [&context, &zip](const std::string& archive, const std::vector<std::string>& names) {
    context.ArchiveName = archive;
    zip.FilesToProcess = names;
    return RunZipDelete(context, zip);
  };
}

}  // namespace halvoren::compression
