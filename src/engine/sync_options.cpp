/*
 * Turns option values, mostly kept as typed text, into what a run can test: exclusion fragments,
 * byte limits and packed DOS dates. Only RebuildExcludeList writes to the options it is given; it
 * has to run after a change of ExcludeString, or the derived lists still follow the old text. A
 * size or date that cannot be read gives 0 instead of an error, so SizeLimitValid is there to tell
 * a bad limit from a real 0.
 */
#include "engine/sync_options.h"

#include <charconv>
#include <cstdio>
#include <unordered_set>

#include "platform/dos_time.h"
#include "platform/text.h"

namespace halvoren::engine {

const char* OptionName(Option option) {
  switch (option) {
    case Option::CheckArchive: return "CheckArchive";
    case Option::CheckReadOnly: return "CheckReadOnly";
    case Option::CheckSystem: return "CheckSystem";
    case Option::CheckHidden: return "CheckHidden";
    case Option::IncludeString: return "IncludeString";
    case Option::ExcludeString: return "ExcludeString";
    case Option::MinFileSize: return "MinFileSize";
    case Option::MaxFileSize: return "MaxFileSize";
    case Option::UseDatesAll: return "UseDatesAll";
    case Option::UseDatesNoDays: return "UseDatesNoDays";
    case Option::UseDatesFromTo: return "UseDatesFromTo";
    case Option::PastDaysCount: return "PastDaysCount";
    case Option::UseDateFrom: return "UseDateFrom";
    case Option::UseDateTo: return "UseDateTo";
    case Option::AddFilesOption: return "AddFilesOption";
    case Option::UpdateFilesOption: return "UpdateFilesOption";
    case Option::AlwaysOverWrite: return "AlwaysOverWrite";
    case Option::IncludeSubFolderOption: return "IncludeSubFolderOption";
    case Option::CreateSubFolder: return "CreateSubFolder";
    case Option::DeleteUnmatched: return "DeleteUnmatched";
    case Option::DeletionDelay: return "DeletionDelay";
    case Option::DeleteUnMatchPriorToSync: return "DeleteUnMatchPriorToSync";
    case Option::ReplicateFolders: return "ReplicateFolders";
    case Option::IgnoreTargetSpace: return "IgnoreTargetSpace";
    case Option::UseCompression: return "UseCompression";
    case Option::CompressExpand: return "CompressExpand";
    case Option::CompressionSpeed: return "CompressionSpeed";
    case Option::CompressedFileExt: return "CompressedFileExt";
    case Option::ListUnMatchedFiles: return "ListUnMatchedFiles";
    case Option::UseReportForm: return "UseReportForm";
    case Option::DisplayMessages: return "DisplayMessages";
    case Option::RunBatchList: return "RunBatchList";
    case Option::SyncOptIncludeSub: return "SyncOptIncludeSub";
    case Option::SyncOptAdd: return "SyncOptAdd";
    case Option::SyncOptUpdate: return "SyncOptUpdate";
    case Option::SyncOptReplicate: return "SyncOptReplicate";
    case Option::SyncOptUseCompression: return "SyncOptUseCompression";
  }
  return "";
}

Option TwinOf(Option option) {
  switch (option) {
    case Option::SyncOptIncludeSub: return Option::IncludeSubFolderOption;
    case Option::SyncOptAdd: return Option::AddFilesOption;
    case Option::SyncOptUpdate: return Option::UpdateFilesOption;
    case Option::SyncOptReplicate: return Option::ReplicateFolders;
    case Option::SyncOptUseCompression: return Option::UseCompression;
    default: return option;
  }
}

std::vector<std::string> BuildExcludeList(const std::string& excludeString) {
  std::vector<std::string> list;
  std::string text;
  for (char c : excludeString) {
    // Blanks go from inside a fragment too: "my docs; *.bak" becomes "mydocs;*.bak".
    if (c != ' ') text += c;
  }
  if (text.empty()) return list;
  // The closing ";" makes each find below succeed. Without it the last end would be npos, end + 1
  // would wrap to 0 and the loop would start over for good.
  if (text.back() != ';') text += ';';
  std::unordered_set<std::string> seen;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    std::string fragment = text.substr(start, end - start);
    // The set compares folded spellings while the list keeps the first one typed: "*.Bak;;*.BAK"
    // gives "*.Bak" and an empty fragment.
    if (seen.insert(platform::FoldCase(fragment)).second) list.push_back(fragment);
    start = end + 1;
  }
  return list;
}

void RebuildExcludeList(SyncOptions& options) {
  options.ExcludeList = BuildExcludeList(options.ExcludeString);
  options.ExcludeMatchers.clear();
  for (const std::string& fragment : options.ExcludeList) {
    if (!fragment.empty()) options.ExcludeMatchers.push_back(platform::UpperCase(fragment).substr(0, 25));
  }
}

// Only the first character counts: "0" is off, "500" is on, and an empty text is on with a value
// of 0.
bool SizeLimitActive(const std::string& limit) { return limit.empty() || limit[0] != '0'; }

std::int64_t SizeLimitValue(const std::string& limit) {
  std::int64_t value = 0;
  const char* begin = limit.data();
  const char* end = begin + limit.size();
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // from_chars takes no leading blanks, hence the trimming, and stops at the first character that
  // does not fit: "10 MB" leaves ptr before the end and gives 0, as do an overflow and a text of
  // blanks only. "-5" does give -5.
  if (ec != std::errc() || ptr != end) return 0;
  return value;
}

bool SizeLimitValid(const std::string& limit) {
  const std::size_t first = limit.find_first_not_of(' ');
  if (first == std::string::npos) return true;
  const std::size_t last = limit.find_last_not_of(' ');
  // from_chars would accept a minus sign, so a first character other than a digit is refused here.
  if (limit[first] < '0' || limit[first] > '9') return false;
  std::int64_t value = 0;
  const char* end = limit.data() + last + 1;
  auto [ptr, ec] = std::from_chars(limit.data() + first, end, value);
  return ec == std::errc() && ptr == end;
}

std::uint32_t ParseTypedDate(const std::string& text) {
  int month = 0;
  int day = 0;
  int year = 0;
  char tail = 0;
  // The fourth field is there to catch leftovers: "1/2/99x" fills all four and is refused, as is a
  // blank after the year.
  if (std::sscanf(text.c_str(), "%d/%d/%d%c", &month, &day, &year, &tail) != 3) return 0;
  if (year < 0) return 0;
  if (year < 100) year += year >= 80 ? 1900 : 2000;
  // A DOS date keeps the year in seven bits counted from 1980, so 2107 is the last that can be
  // packed; the range has to be checked before packing.
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  platform::DosDateTime value;
  value.Year = year;
  value.Month = month;
  value.Day = day;
  std::uint32_t packed = platform::PackDosDateTime(value);
  // 02/30 and the like are no dates.
  if (!platform::UnixFromDosTime(packed)) return 0;
  return packed;
}

std::string TypedDateText(std::uint32_t dosTime) {
  platform::DosDateTime value = platform::UnpackDosDateTime(dosTime);
  char text[16];
  // The remainders hold each field to two digits, so the text fits the buffer; 0x00210000 gives
  // "01/01/80".
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", value.Month % 100, value.Day % 100, value.Year % 100);
  return text;
}

}  // namespace halvoren::engine
