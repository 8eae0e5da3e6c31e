// Which target item answers for which source item, by name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace halvoren::engine {

struct TFileData;

inline constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);

// For every source name, the index of its target partner, or kNoPartner. A folder may hold names
// that differ only in case: a source name takes its exact partner first, and a partner differing
// only in case when it has no exact one and that target name is no other source name's own; no
// target item is the partner of two source items. Among equals the lowest index is taken.
[[nodiscard]] std::vector<std::size_t> MatchPartners(const std::vector<std::string_view>& source,
                                                     const std::vector<std::string_view>& target);
[[nodiscard]] std::vector<std::size_t> MatchPartners(const std::vector<std::string>& source,
                                                     const std::vector<std::string>& target);
// The same for two file lists, read in place: a large folder's names are not copied out first.
[[nodiscard]] std::vector<std::size_t> MatchPartners(const std::vector<TFileData>& source,
                                                     const std::vector<TFileData>& target);

}  // namespace halvoren::engine
