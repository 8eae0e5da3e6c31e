/*
 * Copies the libraries kind by kind into the system folder, then compares both folders and deletes
 * what is identical. Progress goes out through `show`, and the closing text is shown even when
 * nothing was moved.
 */
#include "install/library_move.h"

#include "install/collect_files.h"

namespace halvoren::install {

namespace {

std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

MoveSummary MoveLibraries(const std::string& programFolder, const std::string& systemFolder, FileOps& ops,
                          const std::function<void(const std::string&)>& show) {
  MoveSummary summary;
  const std::string from = WithSlash(programFolder);
  const std::string to = WithSlash(systemFolder);
  show(kMovingFilesText);

  std::vector<std::string> names;
  // An empty system folder must stop here: WithSlash leaves it empty, and `to + name` would then
  // point into the working directory.
  if (CollectFiles(from, kAllLibrariesMask, names) > 0 && !systemFolder.empty() && ops.MakeFolders(to)) {
    struct Kind {
      const char* Mask;
      bool Replace;
    };
    for (const Kind kind : {Kind{kCompressionLibrariesMask, false}, Kind{kDialUpLibrariesMask, true}}) {
      names.clear();
      (void)CollectFiles(from, kind.Mask, names);
      for (const std::string& name : names) {
        show(name);
        if (ops.CopyFile(from + name, to + name, kind.Replace)) summary.Copied.push_back(name);
      }
    }
    names.clear();
    (void)CollectFiles(from, kEveryLibraryMask, names);
    // Deletion depends on the comparison and not on summary.Copied, so a library whose identical
    // system copy already existed is removed too.
    for (const std::string& name : names) {
      if (ops.SameContent(from + name, to + name) && ops.RemoveFile(from + name)) summary.Deleted.push_back(name);
    }
  }

  show(kInstallationDoneText);
  return summary;
}

}  // namespace halvoren::install
