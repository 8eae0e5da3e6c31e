#include "engine/partners.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/file_data.h"
#include "platform/text.h"

namespace halvoren::engine {

namespace {

std::string_view NameAt(const std::vector<std::string_view>& names, std::size_t i) { return names[i]; }
std::string_view NameAt(const std::vector<std::string>& names, std::size_t i) { return names[i]; }
std::string_view NameAt(const std::vector<TFileData>& items, std::size_t i) { return items[i].FileName; }

// The target names by their exact spelling: an open table of indices, a few bytes per name where
// a node-based map costs a node each, and one comparison per lookup where a sorted list costs a
// dozen (a folder may hold a great many names).
template <class Names>
class ExactNames {
 public:
  explicit ExactNames(const Names& names) : names_(names) {
    std::size_t capacity = 8;
    while (capacity * 3 < names.size() * 4) capacity *= 2;
    slots_.assign(capacity, kEmpty);
    mask_ = capacity - 1;
    // Inserted in index order, equal names lie along their probe sequence lowest index first.
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::size_t slot = std::hash<std::string_view>{}(NameAt(names, i)) & mask_;
      while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
      slots_[slot] = static_cast<std::uint32_t>(i);
    }
  }

  // The lowest index spelt exactly `name` that `taken` does not hold; kNoPartner when none.
  [[nodiscard]] std::size_t FirstFree(std::string_view name, const std::vector<bool>& taken) const {
    for (std::size_t slot = std::hash<std::string_view>{}(name) & mask_; slots_[slot] != kEmpty;
         slot = (slot + 1) & mask_) {
      const std::uint32_t index = slots_[slot];
      if (!taken[index] && NameAt(names_, index) == name) return index;
    }
    return kNoPartner;
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  const Names& names_;
  std::vector<std::uint32_t> slots_;
  std::size_t mask_ = 0;
};

template <class Names>
std::vector<std::size_t> Match(const Names& source, const Names& target) {
  const ExactNames<Names> byExact(target);
  // The folded tables are built at the first name without an exact partner: a folder whose
  // names all match as they are spelt (every no-change run) never needs them.
  std::optional<std::unordered_multimap<std::string, std::size_t>> byFolded;
  std::optional<std::unordered_set<std::string_view>> sourceNames;
  std::vector<bool> taken(target.size(), false);

  std::vector<std::size_t> partners(source.size(), kNoPartner);
  for (std::size_t s = 0; s < source.size(); ++s) {
    const std::string_view name = NameAt(source, s);
    std::size_t match = byExact.FirstFree(name, taken);
    if (match == kNoPartner && !target.empty()) {
      if (!byFolded) {
        byFolded.emplace();
        byFolded->reserve(target.size());
        for (std::size_t i = 0; i < target.size(); ++i) byFolded->emplace(platform::FoldCase(NameAt(target, i)), i);
        sourceNames.emplace();
        sourceNames->reserve(source.size());
        for (std::size_t i = 0; i < source.size(); ++i) sourceNames->insert(NameAt(source, i));
      }
      const auto range = byFolded->equal_range(platform::FoldCase(name));
      for (auto it = range.first; it != range.second; ++it) {
        if (taken[it->second] || sourceNames->contains(NameAt(target, it->second))) continue;
        if (match == kNoPartner || it->second < match) match = it->second;
      }
    }
    if (match != kNoPartner) taken[match] = true;
    partners[s] = match;
  }
  return partners;
}

}  // namespace

std::vector<std::size_t> MatchPartners(const std::vector<std::string_view>& source,
                                       const std::vector<std::string_view>& target) {
  return Match(source, target);
}

std::vector<std::size_t> MatchPartners(const std::vector<std::string>& source,
                                       const std::vector<std::string>& target) {
  return Match(source, target);
}

std::vector<std::size_t> MatchPartners(const std::vector<TFileData>& source, const std::vector<TFileData>& target) {
  return Match(source, target);
}

}  // namespace halvoren::engine
