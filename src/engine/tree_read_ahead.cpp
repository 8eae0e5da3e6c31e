/*
 * Reads the sub-folder names of source and target folders on threads of its own, ahead of a caller
 * that walks the same tree. Work takes the last pair of pending_, puts both listings into names_
 * and appends the child pairs, which makes the order depth first; Take hands a listing out once
 * and removes it. waiting_ counts the listings begun but not taken and holds the threads back at
 * most_. One mutex guards this shared state; work_ wakes the threads and ready_ the callers.
 */
#include "engine/tree_read_ahead.h"

#include <algorithm>

#include "engine/partners.h"
#include "platform/paths.h"

namespace halvoren::engine {

FolderTreeReadAhead::FolderTreeReadAhead(platform::FileSystem& fs, const std::string& source,
                                         const std::string& target, std::vector<std::string> excluded, int threads,
                                         std::size_t most)
    : fs_(fs), excluded_(std::move(excluded)), most_(std::max<std::size_t>(most, 2)) {
  pending_.push_back(Pair{platform::AddBackslash(source), platform::AddBackslash(target)});
  threads = std::max(threads, 1);
  threads_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

FolderTreeReadAhead::~FolderTreeReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::optional<platform::IoValue<std::vector<std::string>>> FolderTreeReadAhead::Take(const std::string& folder,
                                                                                      bool hiddenToo) {
  // The folder must be spelled as the pairs are, closing separator included; hiddenToo asks for
  // the target side's listing.
  const std::string key = Key(folder, hiddenToo);
  std::unique_lock lock(mutex_);
  if (stopping_) return std::nullopt;
  if (!names_.contains(key)) {
    // Not begun yet: it is read next, unless the threads wait for names to be taken (then the
    // caller reads it itself and its folders are read ahead no more).
    auto pending = std::find_if(pending_.rbegin(), pending_.rend(), [&](const Pair& pair) {
      return (hiddenToo ? pair.Target : pair.Source) == folder;
    });
    // Only Take lowers waiting_, so at the limit a wait here could last until some other listing
    // is taken.
    if (pending == pending_.rend() || waiting_ >= most_) return std::nullopt;
    const Pair pair = *pending;
    // A reverse iterator's base() lies one past its element, hence the step before erasing.
    pending_.erase(std::next(pending).base());
    pending_.push_back(pair);
    work_.notify_one();
    ready_.wait(lock, [&] { return stopping_ || names_.contains(key); });
    if (stopping_) return std::nullopt;
  }
  // The entry exists from the start of the read, Ready comes at its end. It is looked up anew at
  // each wake, since another Take may have removed it meanwhile.
  ready_.wait(lock, [&] {
    const auto found = names_.find(key);
    return stopping_ || found == names_.end() || found->second.Ready;
  });
  const auto found = names_.find(key);
  if (found == names_.end() || !found->second.Ready) return std::nullopt;
  platform::IoValue<std::vector<std::string>> value = std::move(found->second.Value);
  names_.erase(found);
  --waiting_;
  lock.unlock();
  work_.notify_one();
  return value;
}

void FolderTreeReadAhead::Work() {
  for (;;) {
    Pair pair;
    {
      std::unique_lock lock(mutex_);
      // One pair adds two listings, so waiting_ can pass most_ by one: with most_ at 2, a pair
      // begun at 1 makes 3, and two must be taken before the next.
      work_.wait(lock, [&] { return stopping_ || (!pending_.empty() && waiting_ < most_); });
      if (stopping_) return;
      pair = std::move(pending_.back());
      pending_.pop_back();
      // Being read: a caller asking for it waits instead of reading it too.
      names_.try_emplace(Key(pair.Source, false));
      names_.try_emplace(Key(pair.Target, true));
      waiting_ += 2;
    }
    ready_.notify_all();
    platform::IoValue<std::vector<std::string>> source = platform::SubFolderNames(fs_, pair.Source, false);
    platform::IoValue<std::vector<std::string>> target = platform::SubFolderNames(fs_, pair.Target, true);
    std::vector<Pair> children;
    // After a failed source read no children are queued, but the failure is still stored for Take.
    if (source) {
      // The target folder of each source folder as the queue pairs them.
      const std::vector<std::size_t> partners = MatchPartners(source.Value, target.Value);
      for (std::size_t s = 0; s < source.Value.size(); ++s) {
        const std::string& name = source.Value[s];
        std::string child = pair.Source + name + "/";
        // The comparison is exact, closing "/" included; skipping the child keeps it and
        // everything below it from being read ahead.
        if (std::find(excluded_.begin(), excluded_.end(), child) != excluded_.end()) continue;
        const std::string& targetName = partners[s] == kNoPartner ? name : target.Value[partners[s]];
        children.push_back(Pair{std::move(child), pair.Target + targetName + "/"});
      }
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      Names& sourceNames = names_[Key(pair.Source, false)];
      sourceNames.Value = std::move(source);
      sourceNames.Ready = true;
      Names& targetNames = names_[Key(pair.Target, true)];
      targetNames.Value = std::move(target);
      targetNames.Ready = true;
      // The first sub-folder is the queue's next: it goes last, to be read first.
      for (auto child = children.rbegin(); child != children.rend(); ++child) pending_.push_back(std::move(*child));
    }
    ready_.notify_all();
    // Several children may have been added, enough work for more than one thread.
    work_.notify_all();
  }
}

}  // namespace halvoren::engine
