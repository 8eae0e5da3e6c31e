// The compressed-folder commands of the folder panels: view a folder's archive, compress or
// consolidate a panel's listed files into it, expand it again, and the archive password.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compression/compressed_sync.h"
#include "platform/file_system.h"

namespace halvoren::engine {
struct SyncServices;
}

namespace halvoren::compression {

// What the commands need of the panels.
struct PanelHooks {
  // Points the panel of `side` at `folder` and rebuilds its list (the panel's BuildFileListing).
  // Unset: the context's folder of that side becomes `folder` and ListPanel rebuilds the list.
  std::function<void(engine::Side side, const std::string& folder)> ShowFolder;
};

// Deletes the named files of `folder` (ending in '/') as the panel's "Delete File" command does
// for a consolidation, without a question.
using DeleteListedFiles =
    std::function<void(engine::Side side, const std::string& folder, const std::vector<std::string>& names)>;

// "View Compressed" switched on (the archive is listed) or off (the folder is listed again).
void ViewCompressed(engine::SyncContext& context, ZipComponent& zip, engine::Side side, bool checked,
                    const PanelHooks& hooks = {});

// "Compress File List": after a confirmation, the listed files of the panel's folder (and, with
// IncludeSubFolderOption, of every folder below it, each into its own archive) are added to the
// folder's archive, which is never added to itself. The panel ends showing the archive.
void CompressFileList(engine::SyncContext& context, ZipComponent& zip, engine::Side side,
                      const PanelHooks& hooks = {});
// "Consolidate File List": the same, then the compressed files are deleted from each folder
// whose archive took them, so only the archive (and files the selection rules hide) remains.
void ConsolidateFileList(engine::SyncContext& context, ZipComponent& zip, engine::Side side,
                         const DeleteListedFiles& deleteFiles, const PanelHooks& hooks = {});
// "Expand Compressed Folder": after a confirmation, every member of the folder's archive (and,
// with IncludeSubFolderOption, of each folder below it) is extracted into that folder; a folder
// without an archive gives nothing. The archives stay.
void ExpandCompressedFolder(engine::SyncContext& context, ZipComponent& zip, engine::Side side,
                            const PanelHooks& hooks = {});

struct PasswordChangeAnswer {
  std::string Old;
  std::string New;
};

inline constexpr const char* kWrongOldPasswordText =
    "Sorry, I do not recognize that Old Password.\nPlease try again.";

// "Change Password": `ask` shows the "Password Change" dialog with both fields empty and returns
// them, or none for "&Cancel". A wrong old password is told and the dialog shown again. On a
// match the archive password becomes the new one, the batch row is marked changed, and each of
// `archives` that exists is re-encrypted from the old password to the new one. True when the
// password changed (the caller then enables "Save Password").
bool ChangePassword(engine::SyncContext& context, ZipComponent& zip,
                    const std::function<std::optional<PasswordChangeAnswer>()>& ask,
                    const std::vector<std::string>& archives = {});

// "Save Password": `write` is the settings layer's writer of the password file, handed the
// archive password. A failure is shown in an error box. True when written (the caller then
// disables "Save Password").
bool SavePassword(engine::SyncServices& services, const ZipComponent& zip,
                  const std::function<platform::IoStatus(const std::string& archivePassword)>& write);

}  // namespace halvoren::compression
