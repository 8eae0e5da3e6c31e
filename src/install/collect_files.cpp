/*
 * Lists folder entries by wildcard. CollectFiles cuts the masks text with SplitMasks, opens the
 * folder each mask points at, tests the entry names with MatchesMask and appends the sorted hits
 * to the caller's list. No state is kept between calls, and a name that fits two masks is appended
 * twice.
 */
#include "install/collect_files.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace halvoren::install {

namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string WithSlash(std::string path) {
  // An empty path stays empty, since a slash added to it would turn the current folder into the
  // root.
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  // Greedy matching with one back-track point: the last '*' seen.
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string::npos, starName = 0;
  while (n < name.size()) {
    // Tested before the literal comparison, so a '*' in the mask stays a wildcard even where the
    // name holds a '*' itself.
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || Folded(mask[m]) == Folded(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string::npos) {
      // The star takes one character more and matching restarts behind it: "*ab" against "aab"
      // fails at index 1, restarts there and succeeds.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::vector<std::string> SplitMasks(const std::string& masks) {
  if (masks.find(';') == std::string::npos) return {masks};
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t semicolon = masks.find(';'); semicolon != std::string::npos;
       semicolon = masks.find(';', start)) {
    result.push_back(masks.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  return result;
}

int CollectFiles(const std::string& folder, const std::string& masks, std::vector<std::string>& names) {
  int appended = 0;
  for (const std::string& full : SplitMasks(masks)) {
    // A mask may name a sub-folder of its own ("sub/*.dll"); the names found are bare names.
    const std::size_t slash = full.rfind('/');
    const std::string where = WithSlash(folder) + (slash == std::string::npos ? "" : full.substr(0, slash + 1));
    const std::string mask = slash == std::string::npos ? full : full.substr(slash + 1);
    // Left empty by ";;" or a mask ending in '/'; it could match no entry.
    if (mask.empty()) continue;

    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(where.empty() ? "." : where.c_str()), closedir);
    if (!dir) continue;
    std::vector<std::string> found;
    while (const dirent* entry = readdir(dir.get())) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      if (MatchesMask(entry->d_name, mask)) found.emplace_back(entry->d_name);
    }
    std::sort(found.begin(), found.end());
    names.insert(names.end(), found.begin(), found.end());
    appended += static_cast<int>(found.size());
  }
  return appended;
}

}  // namespace halvoren::install
