#include "engine/partners.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/text.h"

namespace halvoren::engine {

std::vector<std::size_t> MatchPartners(const std::vector<std::string_view>& source,
                                       const std::vector<std::string_view>& target) {
  std::unordered_multimap<std::string_view, std::size_t> byExact;
  byExact.reserve(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) byExact.emplace(target[i], i);
  // The folded tables are built at the first name without an exact partner: a folder whose
  // names all match as they are spelt (every no-change run) never needs them.
  std::optional<std::unordered_multimap<std::string, std::size_t>> byFolded;
  std::optional<std::unordered_set<std::string_view>> sourceNames;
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
    const std::string_view name = source[s];
    std::size_t match = lowestFree(byExact.equal_range(name), [](std::size_t) { return true; });
    if (match == kNoPartner && !target.empty()) {
      if (!byFolded) {
        byFolded.emplace();
        byFolded->reserve(target.size());
        for (std::size_t i = 0; i < target.size(); ++i) byFolded->emplace(platform::FoldCase(target[i]), i);
        sourceNames.emplace(source.begin(), source.end());
      }
      match = lowestFree(byFolded->equal_range(platform::FoldCase(name)),
                         [&](std::size_t t) { return !sourceNames->contains(target[t]); });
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
