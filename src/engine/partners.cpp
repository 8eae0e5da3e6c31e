#include "engine/partners.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/text.h"

namespace halvoren::engine {

std::vector<std::size_t> MatchPartners(const std::vector<std::string_view>& source,
                                       const std::vector<std::string_view>& target) {
  // The targets in name order, equal names by index: a sorted list of indices costs a few bytes
  // per name where a hash table costs a node each, and a folder may hold a great many names.
  std::vector<std::uint32_t> byExact(target.size());
  std::iota(byExact.begin(), byExact.end(), std::uint32_t{0});
  std::sort(byExact.begin(), byExact.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int order = target[a].compare(target[b]);
    return order != 0 ? order < 0 : a < b;
  });
  // The folded tables are built at the first name without an exact partner: a folder whose
  // names all match as they are spelt (every no-change run) never needs them.
  std::optional<std::unordered_multimap<std::string, std::size_t>> byFolded;
  std::optional<std::unordered_set<std::string_view>> sourceNames;
  std::vector<bool> taken(target.size(), false);

  std::vector<std::size_t> partners(source.size(), kNoPartner);
  for (std::size_t s = 0; s < source.size(); ++s) {
    const std::string_view name = source[s];
    std::size_t match = kNoPartner;
    auto at = std::lower_bound(byExact.begin(), byExact.end(), name,
                               [&](std::uint32_t t, std::string_view wanted) { return target[t] < wanted; });
    for (; at != byExact.end() && target[*at] == name; ++at) {
      if (!taken[*at]) {
        match = *at;
        break;
      }
    }
    if (match == kNoPartner && !target.empty()) {
      if (!byFolded) {
        byFolded.emplace();
        byFolded->reserve(target.size());
        for (std::size_t i = 0; i < target.size(); ++i) byFolded->emplace(platform::FoldCase(target[i]), i);
        sourceNames.emplace(source.begin(), source.end());
      }
      const auto range = byFolded->equal_range(platform::FoldCase(name));
      for (auto it = range.first; it != range.second; ++it) {
        if (taken[it->second] || sourceNames->contains(target[it->second])) continue;
        if (match == kNoPartner || it->second < match) match = it->second;
      }
    }
    if (match != kNoPartner) taken[match] = true;
    partners[s] = match;
  }
  return partners;
}

std::vector<std::size_t> MatchPartners(const std::vector<std::string>& source,
                                       const std::vector<std::string>& target) {
  return MatchPartners(std::vector<std::string_view>(source.begin(), source.end()),
                       std::vector<std::string_view>(target.begin(), target.end()));
}

}  // namespace halvoren::engine
