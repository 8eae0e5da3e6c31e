// The checks a folder pair passes before anything is synchronised, shared by every way a run is
// started: whether one folder lies inside the other, and whether the source is still on the
// medium it lay on when it was chosen.
#pragma once

#include <string>

namespace halvoren::platform {
class FileSystem;
}

namespace halvoren::engine {

class SyncContext;

// Whether a run of `source` into `target` goes into a sub-folder named like the source: with
// Create Sub-Folder, unless the target already bears that name (letter case ignored).
[[nodiscard]] bool IntoSubFolder(const std::string& source, const std::string& target, bool createSubFolder);
// The folder a pair's files go to: with Create Sub-Folder the source's name below the target,
// unless the target already bears it (letter case ignored).
[[nodiscard]] std::string RunTargetFolder(const std::string& source, const std::string& target, bool createSubFolder);

// The name a target sub-folder of `parent` gets for the source name `name`: an existing folder
// of exactly that name, else one differing only in case (updated under its own name), else
// `name` itself.
[[nodiscard]] std::string TargetSubFolderName(platform::FileSystem& fs, const std::string& parent,
                                              const std::string& name);

// Why the pair must not run, or empty. The target is the folder the run goes into, also where
// that is an existing folder whose name differs from the source's in case only. Folders are compared by identity (file system and number)
// along both paths, so that a folder reached through a bind mount or a link of the other counts
// as inside it. `deleting`: unmatched items would be deleted, which one folder inside the other
// (or both the same) forbids; `monitoring`: the source is watched for changes, which a target
// inside it (or the source itself) would keep making. When the target lies inside the source and
// neither forbids it, `excluded` (if given) receives the source's folder that is the target, with
// a trailing '/', for the walk to leave out. A folder that cannot be reached is no problem here.
[[nodiscard]] std::string NestingProblem(platform::FileSystem& fs, const std::string& source, const std::string& target,
                                         bool createSubFolder, bool deleting, bool monitoring,
                                         std::string* excluded = nullptr);

// Why `source` counts as missing although a folder is there, or empty: it lies on a media folder
// with nothing mounted, or on another file system than when a run first took it (the bare mount
// point of a medium that went away, or another medium mounted in its place).
[[nodiscard]] std::string MissingSourceProblem(SyncContext& context, const std::string& source);
// Notes the medium of a source folder that passed the checks, the first time a run takes it.
void RememberSourceMedium(SyncContext& context, const std::string& source);

}  // namespace halvoren::engine
