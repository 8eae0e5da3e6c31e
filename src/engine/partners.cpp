#include "engine/partners.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/text.h"

namespace halvoren::engine {

std::vector<std::size_t> MatchPartners(const std::vector<std::string>& source,
                                       const std::vector<std::string>& target) {
  std::unordered_multimap<std::string, std::size_t> byExact;
  std::unordered_multimap<std::string, std::size_t> byFolded;
  byExact.reserve(target.size());
  byFolded.reserve(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) {
    byExact.emplace(target[i], i);
    byFolded.emplace(platform::FoldCase(target[i]), i);
  }
  const std::unordered_set<std::string> sourceNames(source.begin(), source.end());
  std::vector<bool> taken(target.size(), false);
  auto lowestFree = [&](auto range, auto accept) {
    std::size_t best = kNoPartner;
    for (auto it = range.first; it != range.second; ++it) {
      if (taken[it->second] || !accept(it->second)) continue;
      if (best == kNoPartner || it->second < best) best = it->second;
    }
    return best;
  };

  std::vector<std::size_t> partners(source.size(), kNoPartner);
  for (std::size_t s = 0; s < source.size(); ++s) {
    const std::string& name = source[s];
    std::size_t match = lowestFree(byExact.equal_range(name), [](std::size_t) { return true; });
    if (match == kNoPartner) {
      match = lowestFree(byFolded.equal_range(platform::FoldCase(name)),
                         [&](std::size_t t) { return !sourceNames.contains(target[t]); });
    }
    if (match != kNoPartner) taken[match] = true;
    partners[s] = match;
  }
  return partners;
}

}  // namespace halvoren::engine
