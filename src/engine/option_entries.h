// One entry per option: a click, a batch row, a settings load and a command-line switch all set
// options through these, so the couplings between options always run.
#pragma once

#include <string>

#include "engine/sync_options.h"

namespace halvoren::engine {

class SyncContext;

// Sets an on/off option (or a radio choice: setting one date choice on sets the others off).
void SetOption(SyncContext& context, Option option, bool value);
// Sets a text option (the include and exclude texts, sizes, days, typed dates, extension).
void SetOption(SyncContext& context, Option option, const std::string& value);
// Sets a number option (DeletionDelay, CompressExpand, CompressionSpeed).
void SetOption(SyncContext& context, Option option, int value);
// Keeps bare literals from choosing the bool entry.
inline void SetOption(SyncContext& context, Option option, const char* value) {
  SetOption(context, option, std::string(value));
}

// Messages off for the length of a step, when they were on; back on at its end, however it ends.
// Both changes go through SetOption, so the window's box follows.
class SilentMessages {
 public:
  explicit SilentMessages(SyncContext& context);
  ~SilentMessages();
  SilentMessages(const SilentMessages&) = delete;
  SilentMessages& operator=(const SilentMessages&) = delete;

 private:
  SyncContext& context_;
  bool restore_;
};

// The value of an on/off option (twins read their option).
[[nodiscard]] bool BoolOption(const SyncOptions& options, Option option);

// The "Today" button: today's date into UseDateTo as mm/dd/yy.
void TodayButtonClick(SyncContext& context);

}  // namespace halvoren::engine
