/*
 * Holds a report page as an ordered list of lines that can be edited in the middle and searched by
 * text without scanning the page. Lines sit in blocks of separately allocated nodes, and a hash
 * table keyed by case-folded text points at those nodes. A search goes from hash to node to block
 * to line number; access by number goes through the block start indexes. An edit has to keep
 * blocks, starts, count and hash table in step. The public editing methods also adjust the
 * selection flags and then tell the observer.
 */
#include "reporting/report_lists.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "platform/text.h"

namespace halvoren::reporting {

namespace {

// Lines live in blocks of a few hundred: an insertion or removal moves at most one block's
// pointers and renumbers the blocks' start indexes.
constexpr std::size_t kMaxBlock = 1024;
// Half of kMaxBlock, so a freshly filled block takes 512 insertions and only the 513th splits it.
constexpr std::size_t kFillBlock = 512;
// A block that falls below this is merged with a neighbour if both fit into kMaxBlock. A split
// leaves halves of 512 and 513 lines, well above it, so splits and merges do not alternate.
constexpr std::size_t kMinBlock = 128;

}  // namespace

// Between calls the block sizes add up to Count, Starts has one entry per block and ByFolded has
// one entry per node.
struct ReportPage::Impl {
  struct Block;
  // Allocated one by one so that its address stays the same while blocks shift, split or merge;
  // ByFolded and the references returned by ReportPage::Entry depend on that.
  struct Node {
    ReportEntry Entry;
    // Leads IndexOf from a node to its block, so Split and MergeWithNext must reset it for the
    // nodes they move.
    Block* Owner = nullptr;
  };
  struct Block {
    std::vector<std::unique_ptr<Node>> Nodes;
    // Position of this block in Blocks, kept by Renumber.
    std::size_t Ordinal = 0;
  };

  std::vector<std::unique_ptr<Block>> Blocks;
  // Index of the first line of each block; blocks are never empty, so it rises strictly.
  std::vector<std::size_t> Starts;
  std::size_t Count = 0;
  // Hash of the case-folded line -> the nodes with that hash (duplicates occur: a file matched
  // twice). Only the hash is kept, not a folded copy of every line: pages get large.
  std::unordered_multimap<std::uint64_t, Node*> ByFolded;

  // Equal hashes only make two lines candidates; the searches compare the texts afterwards. The
  // multiplication wraps around, which is well defined for an unsigned type.
  [[nodiscard]] static std::uint64_t FoldedHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : platform::FoldCase(text)) {
      hash ^= c;
      hash *= 1099511628211ULL;
    }
    return hash;
  }

  // Needs index < Count. The last start not above the index marks the block: with starts 0, 512,
  // 1024 and index 600, upper_bound stops at 1024, so the result is block 1, position 88.
  [[nodiscard]] std::pair<std::size_t, std::size_t> Locate(std::size_t index) const {
    auto it = std::upper_bound(Starts.begin(), Starts.end(), index);
    const auto block = static_cast<std::size_t>(it - Starts.begin()) - 1;
    return {block, index - Starts[block]};
  }

  // Scans just the node's own block, then adds that block's start. The node must still be in the
  // page.
  [[nodiscard]] std::size_t IndexOf(const Node* node) const {
    const Block& block = *node->Owner;
    auto it = std::find_if(block.Nodes.begin(), block.Nodes.end(),
                           [node](const std::unique_ptr<Node>& n) { return n.get() == node; });
    return Starts[block.Ordinal] + static_cast<std::size_t>(it - block.Nodes.begin());
  }

  // Rebuilds ordinals and starts from block `from` on, after blocks were added or taken out. Each
  // start builds on the one before it, so the entries below `from` must already be right.
  void Renumber(std::size_t from) {
    Starts.resize(Blocks.size());
    for (std::size_t k = from; k < Blocks.size(); ++k) {
      Blocks[k]->Ordinal = k;
      Starts[k] = k == 0 ? 0 : Starts[k - 1] + Blocks[k - 1]->Nodes.size();
    }
  }

  // Enough when one line came or went and the list of blocks is unchanged; the edited block itself
  // keeps its start.
  void ShiftStartsAfter(std::size_t block, bool up) {
    for (std::size_t k = block + 1; k < Starts.size(); ++k) up ? ++Starts[k] : --Starts[k];
  }

  // Must run while the node still holds the text it was indexed under, because the hash is
  // computed again from it. Duplicates share a hash, so the node is picked by address.
  void Unindex(Node* node) {
    auto range = ByFolded.equal_range(FoldedHash(EntryLineText(node->Entry)));
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == node) {
        ByFolded.erase(it);
        return;
      }
    }
  }

  // `hash` must be the FoldedHash of the entry's line; an index past the end appends.
  void Insert(std::size_t index, ReportEntry entry, std::uint64_t hash) {
    index = std::min(index, Count);
    if (Blocks.empty()) {
      Blocks.push_back(std::make_unique<Block>());
      Renumber(0);
    }
    std::size_t block = Blocks.size() - 1;
    std::size_t pos = Blocks[block]->Nodes.size();
    // At the very end there is no line to locate, so the defaults above, the end of the last
    // block, stay.
    if (index < Count) std::tie(block, pos) = Locate(index);

    auto node = std::make_unique<Node>();
    node->Entry = std::move(entry);
    node->Owner = Blocks[block].get();
    Node* raw = node.get();
    // Indexed before it is placed: if the vector cannot grow, `node` still owns the node, so `raw`
    // is valid for taking the index entry out again.
    ByFolded.emplace(hash, raw);
    try {
      Blocks[block]->Nodes.insert(Blocks[block]->Nodes.begin() + static_cast<std::ptrdiff_t>(pos), std::move(node));
    } catch (...) {
      Unindex(raw);
      throw;
    }
    ++Count;
    ShiftStartsAfter(block, true);
    if (Blocks[block]->Nodes.size() > kMaxBlock) Split(block);
  }

  // Moves the upper half into a new block right behind. At 1025 lines, 512 stay and 513 move; the
  // hash table needs no change because the nodes keep their addresses.
  void Split(std::size_t block) {
    auto tail = std::make_unique<Block>();
    auto& nodes = Blocks[block]->Nodes;
    const auto half = static_cast<std::ptrdiff_t>(nodes.size() / 2);
    tail->Nodes.assign(std::make_move_iterator(nodes.begin() + half), std::make_move_iterator(nodes.end()));
    nodes.erase(nodes.begin() + half, nodes.end());
    for (auto& node : tail->Nodes) node->Owner = tail.get();
    Blocks.insert(Blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(tail));
    Renumber(block);
  }

  // Moves the lines of block `first` + 1 to the end of block `first`.
  void MergeWithNext(std::size_t first) {
    Block& into = *Blocks[first];
    for (auto& node : Blocks[first + 1]->Nodes) {
      node->Owner = &into;
      into.Nodes.push_back(std::move(node));
    }
    Blocks.erase(Blocks.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    Renumber(first);
  }

  // An index past the end is ignored.
  void RemoveAt(std::size_t index) {
    if (index >= Count) return;
    auto [block, pos] = Locate(index);
    auto& nodes = Blocks[block]->Nodes;
    Unindex(nodes[pos].get());
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(pos));
    --Count;
    ShiftStartsAfter(block, false);
    // Copied now, because the erase or merge below can destroy the block that `nodes` refers to.
    const std::size_t left = nodes.size();
    if (left == 0) {
      Blocks.erase(Blocks.begin() + static_cast<std::ptrdiff_t>(block));
      Renumber(block);
    } else if (left < kMinBlock) {
      // The next block is tried first, then the previous one. With 127 lines left and neighbours
      // of 1000, neither fits into 1024 and the small block stays.
      if (block + 1 < Blocks.size() && left + Blocks[block + 1]->Nodes.size() <= kMaxBlock) {
        MergeWithNext(block);
      } else if (block > 0 && left + Blocks[block - 1]->Nodes.size() <= kMaxBlock) {
        MergeWithNext(block - 1);
      }
    }
  }

  [[nodiscard]] std::int64_t FindNoCase(const std::string& line) const {
    if (Count == 0) return -1;
    auto range = ByFolded.equal_range(FoldedHash(line));
    // Count stands for "not found". The table returns duplicates in no page order, so the smallest
    // index is kept.
    std::size_t first = Count;
    for (auto it = range.first; it != range.second; ++it) {
      if (platform::EqualsNoCase(EntryLineText(it->second->Entry), line)) first = std::min(first, IndexOf(it->second));
    }
    return first < Count ? static_cast<std::int64_t>(first) : -1;
  }

  // An exact match wins even over an earlier one that differs in case: with "a.txt" at 2 and
  // "A.TXT" at 5, searching for "A.TXT" gives 5.
  [[nodiscard]] std::int64_t FindExactFirst(const std::string& line) const {
    if (Count == 0) return -1;
    auto range = ByFolded.equal_range(FoldedHash(line));
    std::size_t exact = Count;
    std::size_t folded = Count;
    for (auto it = range.first; it != range.second; ++it) {
      const std::string text = EntryLineText(it->second->Entry);
      if (text == line) {
        exact = std::min(exact, IndexOf(it->second));
      } else if (platform::EqualsNoCase(text, line)) {
        folded = std::min(folded, IndexOf(it->second));
      }
    }
    const std::size_t found = exact < Count ? exact : folded;
    return found < Count ? static_cast<std::int64_t>(found) : -1;
  }

  // Prefers the first line with the same name, folder and text apart from case, then falls back to
  // a search by text alone. That fallback also considers the TextKept entries passed over here.
  [[nodiscard]] std::int64_t FindSameItem(const ReportEntry& wanted) const {
    const std::string line = EntryLineText(wanted);
    if (Count == 0) return -1;
    auto range = ByFolded.equal_range(FoldedHash(line));
    std::size_t same = Count;
    for (auto it = range.first; it != range.second; ++it) {
      const ReportEntry& entry = it->second->Entry;
      if (entry.TextKept || entry.Name != wanted.Name || entry.Folder != wanted.Folder) continue;
      if (platform::EqualsNoCase(EntryLineText(entry), line)) same = std::min(same, IndexOf(it->second));
    }
    if (same < Count) return static_cast<std::int64_t>(same);
    return FindExactFirst(line);
  }

  void Clear() {
    ByFolded.clear();
    Blocks.clear();
    Starts.clear();
    Count = 0;
  }

  // Fills blocks directly instead of inserting line by line: 1200 lines become blocks of 512, 512
  // and 176. Starts and ordinals are worked out once at the end.
  void ReplaceAll(std::vector<ReportEntry> lines) {
    Clear();
    ByFolded.reserve(lines.size());
    for (std::size_t at = 0; at < lines.size(); at += kFillBlock) {
      auto block = std::make_unique<Block>();
      const std::size_t end = std::min(lines.size(), at + kFillBlock);
      block->Nodes.reserve(end - at);
      for (std::size_t i = at; i < end; ++i) {
        auto node = std::make_unique<Node>();
        node->Entry = std::move(lines[i]);
        node->Owner = block.get();
        ByFolded.emplace(FoldedHash(EntryLineText(node->Entry)), node.get());
        block->Nodes.push_back(std::move(node));
      }
      Blocks.push_back(std::move(block));
    }
    Count = lines.size();
    Renumber(0);
  }
};

ReportPage::ReportPage() : impl_(std::make_unique<Impl>()) {}
// Defaulted here and not in the class, because destroying impl_ needs the complete Impl.
ReportPage::~ReportPage() = default;
ReportPage::ReportPage(ReportPage&&) noexcept = default;
ReportPage& ReportPage::operator=(ReportPage&&) noexcept = default;

void ReportPage::Tell(PageChange::Kind what, std::size_t first, std::size_t count) const {
  if (observer_ != nullptr) observer_->PageChanged(PageChange{page_, what, first, count});
}

ReportPage::Impl& ReportPage::Edit() {
  // A moved-from page is an empty page again at its next edit.
  if (!impl_) impl_ = std::make_unique<Impl>();
  return *impl_;
}

std::size_t ReportPage::Size() const { return impl_ ? impl_->Count : 0; }

// The reference stays good while other lines are inserted or removed; it ends with its own line or
// when the page is cleared or replaced.
const ReportEntry& ReportPage::Entry(std::size_t index) const {
  if (index >= Size()) throw std::out_of_range("ReportPage::Entry");
  auto [block, pos] = impl_->Locate(index);
  return impl_->Blocks[block]->Nodes[pos]->Entry;
}

std::string ReportPage::Line(std::size_t index) const {
  if (index >= Size()) throw std::out_of_range("ReportPage::Line");
  return EntryLineText(Entry(index));
}

std::vector<std::string> ReportPage::Lines() const {
  std::vector<std::string> lines;
  if (!impl_) return lines;
  lines.reserve(impl_->Count);
  for (const auto& block : impl_->Blocks) {
    for (const auto& node : block->Nodes) lines.push_back(EntryLineText(node->Entry));
  }
  return lines;
}

void ReportPage::Insert(std::size_t index, ReportEntry entry) {
  index = std::min(index, Size());
  // Taken before the entry is moved from on the next line.
  const std::uint64_t hash = Impl::FoldedHash(EntryLineText(entry));
  Edit().Insert(index, std::move(entry), hash);
  // Selected may be shorter than the page, and rows beyond its end count as unselected. An
  // insertion out there needs no flag; one inside must shift the later flags.
  if (!Selected.empty() && index <= Selected.size()) {
    Selected.insert(Selected.begin() + static_cast<std::ptrdiff_t>(index), false);
  }
  Tell(PageChange::Kind::Inserted, index, 1);
}

void ReportPage::Append(ReportEntry entry) { Insert(Size(), std::move(entry)); }

void ReportPage::Insert(std::size_t index, const std::string& line, LineKind kind) {
  ReportEntry entry = ParseReportLine(line, -1);
  entry.Kind = kind;
  Insert(index, std::move(entry));
}

void ReportPage::Append(const std::string& line, LineKind kind) { Insert(Size(), line, kind); }

LineKind ReportPage::Kind(std::size_t index) const { return Entry(index).Kind; }

void ReportPage::RemoveAt(std::size_t index) { RemoveRange(index, 1); }

// The count is cut to what is there: on 10 lines, first 8 and count 5 removes 2. The observer gets
// one notice for the whole range.
void ReportPage::RemoveRange(std::size_t first, std::size_t count) {
  if (first >= Size()) return;
  count = std::min(count, Size() - first);
  if (count == 0) return;
  // From the last row up: the rows before each one keep their places.
  for (std::size_t row = first + count; row-- > first;) impl_->RemoveAt(row);
  if (first < Selected.size()) {
    const std::size_t end = std::min(Selected.size(), first + count);
    Selected.erase(Selected.begin() + static_cast<std::ptrdiff_t>(first),
                   Selected.begin() + static_cast<std::ptrdiff_t>(end));
  }
  Tell(PageChange::Kind::Removed, first, count);
}

std::int64_t ReportPage::FindNoCase(const std::string& line) const { return impl_ ? impl_->FindNoCase(line) : -1; }

std::int64_t ReportPage::FindExactFirst(const std::string& line) const {
  return impl_ ? impl_->FindExactFirst(line) : -1;
}

std::int64_t ReportPage::FindSameItem(const ReportEntry& entry) const {
  return impl_ ? impl_->FindSameItem(entry) : -1;
}

void ReportPage::Clear() {
  if (impl_) impl_->Clear();
  Selected.clear();
  Tell(PageChange::Kind::Reset, 0, 0);
}

// Flags go by row number and would mark unrelated lines, so the selection is dropped.
void ReportPage::ReplaceEntries(std::vector<ReportEntry> entries) {
  Edit().ReplaceAll(std::move(entries));
  Selected.clear();
  Tell(PageChange::Kind::Reset, 0, 0);
}

void ReportPage::ReplaceAll(const std::vector<std::string>& lines) {
  std::vector<ReportEntry> entries;
  entries.reserve(lines.size());
  for (const std::string& line : lines) entries.push_back(ParseReportLine(line, -1));
  ReplaceEntries(std::move(entries));
}

bool ReportPage::IsSelected(std::size_t index) const { return index < Selected.size() && Selected[index]; }

// Flags beyond the last line are not counted.
std::size_t ReportPage::SelectedCount() const {
  const std::size_t upTo = std::min(Selected.size(), Size());
  return static_cast<std::size_t>(std::count(Selected.begin(), Selected.begin() + static_cast<std::ptrdiff_t>(upTo), true));
}

void ReportPage::SelectAll() { Selected.assign(Size(), true); }

void ReportPage::UnselectAll() { Selected.clear(); }

}  // namespace halvoren::reporting
