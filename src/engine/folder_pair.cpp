/*
 * Judges a source and target folder by what they are on disk rather than by how their paths are
 * spelled. NestingProblem first works out the folder the run would really write into, lets
 * NestingOf compare folder identities up both paths, and turns the relation into a refusal, a
 * folder to exclude, or nothing. The medium checks work together over context.SourceMedia:
 * RememberSourceMedium stores a folder's medium once, and MissingSourceProblem later compares the
 * current one with it. Both use the path without its trailing slash as the key, so they must go on
 * agreeing on that form.
 */
#include "engine/folder_pair.h"

#include <optional>
#include <vector>

#include "engine/context.h"
#include "engine/file_data.h"
#include "engine/partners.h"
#include "platform/file_system.h"
#include "platform/folder_identity.h"
#include "platform/mounts.h"
#include "platform/real_path.h"
#include "platform/text.h"

namespace halvoren::engine {

namespace {

// The canonical path of a folder that may not exist yet: its nearest existing parent resolved.
std::optional<std::string> CanonicalFolder(const std::string& path) {
  // Missing parts move from `text` to `rest` one at a time until RealPath succeeds. If only
  // /data/a exists and resolves to /mnt/x, then /data/a/new/sub puts "sub", then "new/sub" into
  // `rest`, and the result is /mnt/x/new/sub.
  std::string text = WithoutTrailingSlash(path);
  std::string rest;
  while (!text.empty()) {
    if (std::optional<std::string> real = platform::RealPath(text)) {
      return rest.empty() ? *real : WithoutTrailingSlash(*real) + "/" + rest;
    }
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0) break;
    rest = rest.empty() ? text.substr(slash + 1) : text.substr(slash + 1) + "/" + rest;
    text = text.substr(0, slash);
  }
  return std::nullopt;
}

// The parent of a canonical path; empty above "/".
std::string Parent(const std::string& path) {
  if (path == "/" || path.empty()) return {};
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

struct Step {
  std::string Path;
  platform::FolderIdentity Identity;
};

// The folders above a canonical path that exist, nearest first, with their identities.
std::vector<Step> AncestorsOf(const std::string& path) {
  std::vector<Step> steps;
  // The path itself is not among the steps. A parent without an identity is passed over and the
  // climb goes on, so a target that does not exist yet can still find the source further up.
  for (std::string at = Parent(path); !at.empty(); at = Parent(at)) {
    if (std::optional<platform::FolderIdentity> identity = platform::IdentityOf(at)) steps.push_back({at, *identity});
  }
  return steps;
}

enum class Nesting { Apart, Same, SourceInsideTarget, TargetInsideSource };

struct PairNesting {
  Nesting Relation = Nesting::Apart;
  // For TargetInsideSource: the target's path below the source, without slashes at its ends.
  std::string Below;
};

// Sameness is tested before the climbs because AncestorsOf leaves out the folder itself. A path
// that cannot be resolved gives Apart.
PairNesting NestingOf(const std::string& source, const std::string& into) {
  const std::optional<std::string> realSource = platform::RealPath(source);
  const std::optional<std::string> realInto = CanonicalFolder(into);
  if (!realSource || !realInto) return {};
  const std::optional<platform::FolderIdentity> sourceId = platform::IdentityOf(*realSource);
  if (!sourceId) return {};
  const std::optional<platform::FolderIdentity> intoId = platform::IdentityOf(*realInto);
  if (intoId && *intoId == *sourceId) return {Nesting::Same, {}};
  for (const Step& step : AncestorsOf(*realInto)) {
    if (step.Identity == *sourceId) {
      // The cut is made in the target's own canonical path, since a bind mount can give the source
      // a different one. For the step /a and the target /a/b/c, two characters plus the slash make
      // 3 and leave "b/c"; the root already ends in its slash, so 1 is enough there.
      const std::size_t skip = step.Path == "/" ? 1 : step.Path.size() + 1;
      return {Nesting::TargetInsideSource, realInto->substr(skip)};
    }
  }
  // A target that does not exist yet has no identity and cannot hold the source.
  if (intoId) {
    for (const Step& step : AncestorsOf(*realSource)) {
      if (step.Identity == *intoId) return {Nesting::SourceInsideTarget, {}};
    }
  }
  return {};
}

const char* RelationText(Nesting relation) {
  switch (relation) {
    case Nesting::Same:
      return "the target is the source folder itself";
    case Nesting::TargetInsideSource:
      return "the target lies inside the source folder";
    case Nesting::SourceInsideTarget:
      return "the source lies inside the target folder";
    case Nesting::Apart:
      break;
  }
  return "";
}

}  // namespace

bool IntoSubFolder(const std::string& source, const std::string& target, bool createSubFolder) {
  const std::string sourceName = LastPathPart(WithoutTrailingSlash(source));
  return createSubFolder && !platform::EqualsNoCase(LastPathPart(WithoutTrailingSlash(target)), sourceName);
}

std::string RunTargetFolder(const std::string& source, const std::string& target, bool createSubFolder) {
  const std::string sourceName = LastPathPart(WithoutTrailingSlash(source));
  // A source without a last path part has no name to give a sub-folder, so the target is used as
  // it is.
  if (sourceName.empty() || !IntoSubFolder(source, target, createSubFolder)) return target;
  return AddBackslash(target) + sourceName;
}

std::string TargetSubFolderName(platform::FileSystem& fs, const std::string& parent, const std::string& name) {
  if (parent.empty()) return name;
  if (platform::IsFolder(fs, AddBackslash(parent) + name)) return name;
  const std::vector<std::string> folders = platform::SubFolderNames(fs, AddBackslash(parent), true).Value;
  // One name is asked for, so the answer holds one entry: an index into `folders` or kNoPartner.
  const std::size_t partner = MatchPartners({name}, folders).front();
  return partner == kNoPartner ? name : folders[partner];
}

std::string NestingProblem(platform::FileSystem& fs, const std::string& source, const std::string& target,
                           bool createSubFolder, bool deleting, bool monitoring, std::string* excluded) {
  // The folder the run goes into: a folder named like the source in another case is the one it
  // takes, and that one may hold the source.
  std::string into = target;
  if (IntoSubFolder(source, target, createSubFolder)) {
    const std::string sourceName = LastPathPart(WithoutTrailingSlash(source));
    if (!sourceName.empty()) into = AddBackslash(target) + TargetSubFolderName(fs, target, sourceName);
  }
  const PairNesting nesting = NestingOf(source, into);
  if (nesting.Relation == Nesting::Apart) return {};
  const std::string shownSource = WithoutTrailingSlash(source);
  const std::string shownTarget = WithoutTrailingSlash(into);
  // This comes first because deleting forbids each relation other than Apart, including a source
  // inside the target, which the next test lets through.
  if (deleting) {
    return std::string(RelationText(nesting.Relation)) + " (" + shownSource + " and " + shownTarget +
           ") and unmatched files would be deleted; choose folders apart from each other";
  }
  if (nesting.Relation == Nesting::SourceInsideTarget) return {};
  if (monitoring) {
    return std::string(RelationText(nesting.Relation)) + " (" + shownSource + " and " + shownTarget +
           "), so the monitor would see every copy as a change; choose folders apart from each other";
  }
  // When both folders are the same, `excluded` stays untouched. The path keeps the caller's
  // spelling of the source: /a/ with "b/c" below it gives /a/b/c/.
  if (nesting.Relation == Nesting::TargetInsideSource && excluded != nullptr) {
    *excluded = AddBackslash(AddBackslash(shownSource) + nesting.Below);
  }
  return {};
}

std::string MissingSourceProblem(SyncContext& context, const std::string& source) {
  const std::string folder = WithoutTrailingSlash(source);
  const std::vector<platform::MountEntry> mounts = context.Fs.Mounts();
  if (platform::OnAbsentMedium(folder, mounts)) {
    return "the source folder " + folder + " is missing: nothing is mounted on its medium folder " +
           platform::DriveRoot(folder, mounts);
  }
  const auto chosen = context.SourceMedia.find(folder);
  // A source that was never remembered has nothing to be compared with and passes. For a
  // remembered one, a medium that cannot be determined now counts as changed.
  if (chosen == context.SourceMedia.end()) return {};
  const std::optional<platform::FolderMedium> now = platform::MediumOf(folder);
  if (now && platform::SameMedium(chosen->second, *now)) return {};
  return "the source folder " + folder +
         " is missing: it no longer lies on the file system it was synchronised from (its medium is gone or "
         "another one is mounted there)";
}

void RememberSourceMedium(SyncContext& context, const std::string& source) {
  const std::string folder = WithoutTrailingSlash(source);
  // The first medium stays the reference; replacing it here would let another medium mounted later
  // take its place unnoticed. A medium that cannot be read is not stored, so the next call tries
  // again.
  if (context.SourceMedia.count(folder) != 0) return;
  if (std::optional<platform::FolderMedium> medium = platform::MediumOf(folder)) context.SourceMedia.emplace(folder, *medium);
}

}  // namespace halvoren::engine
