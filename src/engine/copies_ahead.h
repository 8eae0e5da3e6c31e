// Copies made ahead of the walk. While the walk works on one folder pair, the copy threads make
// the small copies that the listings read ahead of the next pairs show will be wanted, each into
// an unnamed file that nothing can reach. Only the walk's own pass puts one under a name, at its
// row's turn and only when the row asks for exactly the copy that was made; the others are
// dropped and leave nothing behind. Everything here runs on the walk's thread but the copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/copy_slot.h"
#include "engine/sync_options.h"
#include "platform/file_system.h"

namespace halvoren::engine {

class ListingReadAhead;
class TaskPool;

class CopiesAhead {
 public:
  CopiesAhead(platform::FileSystem& fs, TaskPool& pool, ListingReadAhead& listings, const SyncOptions& options,
              bool kernelCopy);
  // Drops every copy no pass took.
  ~CopiesAhead();
  CopiesAhead(const CopiesAhead&) = delete;
  CopiesAhead& operator=(const CopiesAhead&) = delete;

  // The walk is at queue position `position`, its target with `freeSpace` bytes free (-1 when
  // not known): the copies of the positions before it are dropped, and where its last pass
  // copied, those of this one and the next are begun.
  void Reach(std::size_t position, std::int64_t freeSpace);
  // Begins the copies of the positions after the walk's, as far as there is room and their
  // listings are read: called by a pass that copies, so a run that copies nothing plans nothing.
  void TopUp();
  // The copy made for `request` at the walk's position, or null: the pass then makes it itself.
  [[nodiscard]] std::shared_ptr<CopySlot> Claim(const CopyRequest& request);
  // Every copy dropped at once, and no more begun.
  void Stop();

  // At most this many copies begun and not taken, and of at most this many bytes; only files up
  // to kLargest bytes are made ahead.
  static constexpr std::size_t kMostCopies = 128;
  static constexpr std::int64_t kMostBytes = 32 * 1024 * 1024;
  static constexpr std::int64_t kLargest = 1024 * 1024;
  // The copies planned for one folder at most: a large folder's others are its pass's to make,
  // and its plan never holds a request per file.
  static constexpr std::size_t kMostPlanned = 2 * kMostCopies;
  // The positions past the walk's whose copies are made ahead.
  static constexpr std::size_t kPositions = 3;

 private:
  struct Planned {
    SlotCopy Job;
    bool Begun = false;
    // Claimed by the pass, or passed over by it.
    bool Gone = false;
  };
  struct Position {
    std::vector<Planned> Copies;
    std::unordered_map<std::string_view, std::size_t> ByName;
    // The first copy not begun yet.
    std::size_t NextToBegin = 0;
    // Where the unnamed files are made while the target folder does not exist yet.
    std::string MadeIn;
    std::shared_ptr<std::atomic<bool>> Cancel = std::make_shared<std::atomic<bool>>(false);
  };

  // False when its listings are not read yet.
  bool Plan(std::size_t position);
  void PlanFrom(std::size_t first);
  void Begin();
  void Drop(Position& position);
  void Release(const Planned& copy);

  platform::FileSystem& fs_;
  TaskPool& pool_;
  ListingReadAhead& listings_;
  SyncOptions options_;
  bool kernelCopy_;
  std::size_t reached_ = 0;
  bool allowed_ = false;
  bool stopped_ = false;
  // A pass has asked for copies since the walk last moved on.
  bool copying_ = false;
  std::map<std::size_t, Position> positions_;
  std::size_t begun_ = 0;
  std::int64_t begunBytes_ = 0;
};

}  // namespace halvoren::engine
