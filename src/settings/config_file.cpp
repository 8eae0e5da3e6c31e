/*
 * Moves the program's settings between an INI-style file and memory, where they live partly in the
 * SyncContext (engine and log options) and partly in SettingsState. Constant tables tie keys to an
 * option or a field, and paired read and write helpers walk the same table, so a key added to a
 * table is both loaded and saved. A load runs ReadConfigFile and, except at startup, ReadProConfig
 * after it; the order of steps inside matters, because later steps depend on options set earlier.
 * A save loads the existing file, changes the known keys in that copy and writes it back. The
 * functions at the end wrap these for startup, menu commands, the command line switch and closing,
 * and differ in quiet level, messages and refresh.
 */
#include "settings/config_file.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/context.h"
#include "engine/listing_read_ahead.h"
#include "engine/option_entries.h"
#include "engine/scoped_value.h"
#include "platform/dos_time.h"
#include "platform/locale_format.h"
#include "platform/text.h"
#include "reporting/log_switches.h"
#include "settings/batch_file.h"
#include "settings/batch_grid.h"
#include "settings/batch_run.h"
#include "settings/file_text.h"
#include "settings/option_keys.h"
#include "settings/profile_file.h"

namespace halvoren::settings {

using engine::Option;
using engine::SetOption;
using engine::SyncContext;

namespace {

constexpr const char* kMisc = "Misc Options";
constexpr const char* kCompression = "Compression Options";
constexpr const char* kApplication = "Application Options";
constexpr const char* kReport = "Report Options";
constexpr const char* kFile = "File Options";
constexpr const char* kExcludeList = "Exclude File List";
constexpr const char* kIncludeList = "Include Filter List";
constexpr const char* kBatchList = "Batch File List";
constexpr const char* kRecentList = "Recent Folder List";
constexpr const char* kPro = "Pro Options";
constexpr const char* kDialUp = "Dial-Up Options";
// Stands in the file for an empty exclude item. ListEntries callers drop empty values, so without
// this mark the blank row would lose its place in the list between a save and the next load.
constexpr const char* kBlankItem = "_BLANK_";

// Values go through SetOption one by one, in table order, instead of straight into the options, so
// a handler tied to an option runs during the load. A missing key gives the default held in the
// table.
void ReadFlags(SyncContext& context, const ProfileFile& profile, const char* section,
               std::span<const OptionFlagKey> keys) {
  for (const OptionFlagKey& key : keys) SetOption(context, key.Id, profile.ReadBool(section, key.Key, key.Default));
}

void WriteFlags(const engine::SyncOptions& options, ProfileFile& profile, const char* section,
                std::span<const OptionFlagKey> keys) {
  for (const OptionFlagKey& key : keys) profile.WriteBool(section, key.Key, engine::BoolOption(options, key.Id));
}

// Options of a group that hold a number or a text, loaded through SetOption in the order they are
// loaded and saved. A text option marked EmptyIsDefault never holds an empty value: an empty
// key loads, and an empty option is saved, as the default.
enum class OptionKind { Flag, Number, Text };
struct OptionValueKey {
  const char* Key;
  Option Id;
  // Kind selects which of the fields below count; the three builder functions fill the rest with
  // values that are not used. Adding a kind means adding a case to both ReadOptions and
  // WriteOptions.
  OptionKind Kind;
  bool FlagDefault;
  int NumberDefault;
  // Used only by the save, since a load goes through Id. It is a function and not a member pointer
  // because some options have to be cast to int before they can be written.
  int (*Number)(const engine::SyncOptions&);
  const char* TextDefault;
  std::string engine::SyncOptions::*Text;
  bool EmptyIsDefault;
};
// Needs no way to read the option back: a flag is saved by its id through BoolOption.
constexpr OptionValueKey FlagOption(const char* key, Option id, bool fallback) {
  return {key, id, OptionKind::Flag, fallback, 0, nullptr, "", nullptr, false};
}
constexpr OptionValueKey NumberOption(const char* key, Option id, int fallback,
                                      int (*number)(const engine::SyncOptions&)) {
  return {key, id, OptionKind::Number, false, fallback, number, "", nullptr, false};
}
constexpr OptionValueKey TextOption(const char* key, Option id, const char* fallback,
                                    std::string engine::SyncOptions::*text, bool emptyIsDefault = false) {
  return {key, id, OptionKind::Text, false, 0, nullptr, fallback, text, emptyIsDefault};
}
// [Compression Options].
constexpr OptionValueKey kCompressionKeys[] = {
    FlagOption("Use Compression", Option::UseCompression, false),
    NumberOption("CompressExpand", Option::CompressExpand, 0,
                 [](const engine::SyncOptions& o) { return static_cast<int>(o.CompressExpand); }),
    NumberOption("Compression Speed", Option::CompressionSpeed, 0,
                 [](const engine::SyncOptions& o) { return static_cast<int>(o.CompressionSpeed); }),
    TextOption("CompressedFileExt", Option::CompressedFileExt, "ZIP", &engine::SyncOptions::CompressedFileExt, true),
};

// [Report Options]: after the log switches, the log files, then what the report shows.
struct LogFileKey {
  const char* Key;
  // One of Name and Size is set and the other is null. The load and save loops test Name first and
  // then use NameDefault or SizeDefault to match.
  std::string reporting::LogOptions::*Name;
  std::int64_t reporting::LogOptions::*Size;
  const char* NameDefault;
  int SizeDefault;
};
constexpr LogFileKey kLogFileKeys[] = {
    {"LogFileName", &reporting::LogOptions::LogFileName, nullptr, "Halvoren.Log", 0},
    {"PreReportFileName", &reporting::LogOptions::PreReportFileName, nullptr, "PreSync.Log", 0},
    {"LogSize", nullptr, &reporting::LogOptions::MaxLogFileSize, "", 32000},
};

// [File Options]: the size limits, after what a run copies. A limit that is no number of bytes is
// refused at load (ReadConfigFile).
constexpr OptionValueKey kSizeLimitKeys[] = {
    TextOption("MaxFileSize", Option::MaxFileSize, "0", &engine::SyncOptions::MaxFileSize),
    TextOption("MinFileSize", Option::MinFileSize, "0", &engine::SyncOptions::MinFileSize),
};

// [File Options]: the deletion of unmatched target items, after the lists' place in the load.
// Replication is loaded only with the deletion it needs (ReadConfigFile).
constexpr OptionValueKey kDeletionKeys[] = {
    FlagOption("DeleteUnmatched", Option::DeleteUnmatched, false),
    NumberOption("DeleteUnmatchedWarningDelay", Option::DeletionDelay, 10,
                 [](const engine::SyncOptions& o) { return o.DeletionDelay; }),
    FlagOption("ReplicateFolders", Option::ReplicateFolders, false),
};

// Later keys see the effect of earlier ones, because each value is applied before the next one is
// read. ReadConfigFile also calls this with a span of one key when it has to treat the
// neighbouring keys by hand.
void ReadOptions(SyncContext& context, const ProfileFile& profile, const char* section,
                 std::span<const OptionValueKey> keys) {
  for (const OptionValueKey& key : keys) {
    switch (key.Kind) {
      case OptionKind::Flag:
        SetOption(context, key.Id, profile.ReadBool(section, key.Key, key.FlagDefault));
        break;
      case OptionKind::Number:
        SetOption(context, key.Id, profile.ReadInteger(section, key.Key, key.NumberDefault));
        break;
      case OptionKind::Text: {
        std::string text = profile.ReadString(section, key.Key, key.TextDefault);
        // ReadString's default covers a key that is absent; this line covers one that is present
        // but empty. "CompressedFileExt=" therefore loads as "ZIP", while an empty MaxFileSize,
        // which lacks the mark, would be passed on as empty.
        if (text.empty() && key.EmptyIsDefault) text = key.TextDefault;
        SetOption(context, key.Id, text);
        break;
      }
    }
  }
}

// Takes the context and not just the options, because saving can change an option: an empty text
// marked EmptyIsDefault is replaced in memory too, so that memory and file agree after the save.
void WriteOptions(SyncContext& context, ProfileFile& profile, const char* section,
                  std::span<const OptionValueKey> keys) {
  // A reference, so the text written below is the one SetOption has just put in place, not a copy
  // from before it.
  const engine::SyncOptions& options = context.Options;
  for (const OptionValueKey& key : keys) {
    switch (key.Kind) {
      case OptionKind::Flag:
        profile.WriteBool(section, key.Key, engine::BoolOption(options, key.Id));
        break;
      case OptionKind::Number:
        profile.WriteInteger(section, key.Key, key.Number(options));
        break;
      case OptionKind::Text:
        if ((options.*key.Text).empty() && key.EmptyIsDefault) SetOption(context, key.Id, key.TextDefault);
        profile.WriteString(section, key.Key, options.*key.Text);
        break;
    }
  }
}

// Values of the settings that take what is read as it is, in the order they are saved: an
// on/off value, or a text.
struct SettingKey {
  const char* Key;
  // Flag and Text are member pointers of which one is set. The helpers test Flag for null to tell
  // an on/off value from a text, so a row with both would be treated as a flag.
  bool SettingsState::*Flag;
  std::string SettingsState::*Text;
  bool FlagDefault;
  const char* TextDefault;
};
constexpr SettingKey FlagKey(const char* key, bool SettingsState::*field, bool fallback) {
  return {key, field, nullptr, fallback, ""};
}
constexpr SettingKey TextKey(const char* key, std::string SettingsState::*field, const char* fallback) {
  return {key, nullptr, field, false, fallback};
}
// [Pro Options]: the source polling and the schedule.
constexpr SettingKey kWatchKeys[] = {
    FlagKey("Pole Source", &SettingsState::PoleEvery, false),
    TextKey("Pole Source Every", &SettingsState::PoleSecs, "0"),
    FlagKey("Sched Sync", &SettingsState::RunSyncSched, false),
    TextKey("Sched Sync Every", &SettingsState::RunSyncEveryMin, "0"),
};
// [Dial-Up Options]: the account before the password, the line after it.
constexpr SettingKey kDialUpAccountKeys[] = {
    FlagKey("Use Dial-Up Service", &SettingsState::UseRAS, false),
    TextKey("User Name", &SettingsState::UserName, ""),
};
constexpr SettingKey kDialUpLineKeys[] = {
    TextKey("Phone Number", &SettingsState::PhoneNumber, ""),
    TextKey("CallBack Number", &SettingsState::CBNumber, ""),
    TextKey("Domain", &SettingsState::Domain, ""),
    TextKey("Device Name", &SettingsState::DeviceName, ""),
};

// [Dial-Up Options]: the whole numbers after the line. The retry counts are held as the text of
// their boxes: a text that is no whole number stops the save at its key.
struct NumberKey {
  const char* Key;
  // A row sets either Text or Number. With Text the value is held as a string: the load converts
  // the integer to text, and the save has to parse it back and can fail there.
  std::string SettingsState::*Text;
  int SettingsState::*Number;
  int Default;
};
constexpr NumberKey kDialUpNumberKeys[] = {
    {"Retry Attempts", &SettingsState::RedialAttempts, nullptr, 1},
    {"Retry Interval Seconds", &SettingsState::RedialInterval, nullptr, 60},
    {"Use PhoneBook Entry", nullptr, &SettingsState::PhoneBookEntry, 0},
};

// Stores straight into the fields without SetOption, so no option handler runs and the order of
// the rows has no effect on the result of a load.
void ReadSettings(SettingsState& settings, const ProfileFile& profile, const char* section,
                  std::span<const SettingKey> keys) {
  for (const SettingKey& key : keys) {
    if (key.Flag != nullptr) {
      settings.*key.Flag = profile.ReadBool(section, key.Key, key.FlagDefault);
    } else {
      settings.*key.Text = profile.ReadString(section, key.Key, key.TextDefault);
    }
  }
}

void WriteSettings(const SettingsState& settings, ProfileFile& profile, const char* section,
                   std::span<const SettingKey> keys) {
  for (const SettingKey& key : keys) {
    if (key.Flag != nullptr) {
      profile.WriteBool(section, key.Key, settings.*key.Flag);
    } else {
      profile.WriteString(section, key.Key, settings.*key.Text);
    }
  }
}

// [Application Options], in the order they are saved, each with the load that reads it: the main
// window's place only from the default file at the window's start, the report window's place on
// its own, the selected pages with the pro options of the default file, the list sorting after
// the lists.
enum class ApplicationLoad { MainWindow, Always, Lists, ProDefault, ReportWindow };
struct ApplicationKey {
  const char* Key;
  // Matters to the load alone. WriteApplicationKeys ignores it and goes through the whole table,
  // whichever loads have run before.
  ApplicationLoad When;
  int SettingsState::*Number;
  bool SettingsState::*Flag;
  Option Id;  // a key held as an option: neither field is set
  int NumberDefault;
  bool FlagDefault;
  // A number saved only once it is known (above 0): a window size never shown is not stored.
  bool OnlyWhenSet = false;
};
constexpr ApplicationKey AppNumber(const char* key, ApplicationLoad when, int SettingsState::*field, int fallback,
                                   bool onlyWhenSet = false) {
  // Option{} only fills the place: the read and write loops look at Number and Flag first and
  // reach Id when both are null.
  return {key, when, field, nullptr, Option{}, fallback, false, onlyWhenSet};
}
constexpr ApplicationKey AppFlag(const char* key, ApplicationLoad when, bool SettingsState::*field, bool fallback) {
  return {key, when, nullptr, field, Option{}, 0, fallback};
}
constexpr ApplicationKey AppOption(const char* key, ApplicationLoad when, Option id, bool fallback) {
  return {key, when, nullptr, nullptr, id, 0, fallback};
}
constexpr ApplicationKey kApplicationKeys[] = {
    AppNumber("MainLeft", ApplicationLoad::MainWindow, &SettingsState::MainLeft, 50),
    AppNumber("MainTop", ApplicationLoad::MainWindow, &SettingsState::MainTop, 100),
    AppNumber("ReportLeft", ApplicationLoad::ReportWindow, &SettingsState::ReportLeft, 50),
    AppNumber("ReportTop", ApplicationLoad::ReportWindow, &SettingsState::ReportTop, 100),
    AppNumber("ReportWidth", ApplicationLoad::ReportWindow, &SettingsState::ReportWidth, 0, true),
    AppNumber("ReportHeight", ApplicationLoad::ReportWindow, &SettingsState::ReportHeight, 0, true),
    AppFlag("ShowHint", ApplicationLoad::Always, &SettingsState::ShowHint, false),
    AppFlag("MenuAutoPopup", ApplicationLoad::Always, &SettingsState::MenuAutoPopup, true),
    AppNumber("ShowBottomMenu", ApplicationLoad::ProDefault, &SettingsState::ShowBottomMenu, 0),
    AppNumber("ShowTopMenu", ApplicationLoad::ProDefault, &SettingsState::ShowTopMenu, 0),
    AppFlag("ExpandOptionsDisplay", ApplicationLoad::ProDefault, &SettingsState::ExpandOptionsDisplay, false),
    AppFlag("SaveSettingsOnExit", ApplicationLoad::Always, &SettingsState::SaveSettingsOnExit, true),
    AppFlag("SortFileLists", ApplicationLoad::Lists, &SettingsState::SortFileLists, false),
    AppOption("DisplayMessages", ApplicationLoad::Always, Option::DisplayMessages, true),
    AppNumber("CopiesInFlight", ApplicationLoad::Always, &SettingsState::CopiesInFlight, 0, true),
};

// Reads the keys of one load; `context` is needed only for the keys held as options.
void ReadApplicationKeys(SyncContext* context, SettingsState& settings, const ProfileFile& profile,
                         ApplicationLoad when) {
  for (const ApplicationKey& key : kApplicationKeys) {
    if (key.When != when) continue;
    if (key.Number != nullptr) {
      settings.*key.Number = profile.ReadInteger(kApplication, key.Key, key.NumberDefault);
    } else if (key.Flag != nullptr) {
      // Flag is tested after Number, and a row with neither is an option key. Without a context
      // such a key is skipped and the option keeps its value.
      settings.*key.Flag = profile.ReadBool(kApplication, key.Key, key.FlagDefault);
    } else if (context != nullptr) {
      SetOption(*context, key.Id, profile.ReadBool(kApplication, key.Key, key.FlagDefault));
    }
  }
}

void WriteApplicationKeys(const engine::SyncOptions& options, const SettingsState& settings, ProfileFile& profile) {
  for (const ApplicationKey& key : kApplicationKeys) {
    if (key.Number != nullptr) {
      // Skipping leaves whatever the loaded file already holds for the key. With ReportWidth 0 in
      // memory and 640 in the file, the file still says 640 after the save.
      if (key.OnlyWhenSet && settings.*key.Number <= 0) continue;
      profile.WriteInteger(kApplication, key.Key, settings.*key.Number);
    } else if (key.Flag != nullptr) {
      profile.WriteBool(kApplication, key.Key, settings.*key.Flag);
    } else {
      profile.WriteBool(kApplication, key.Key, engine::BoolOption(options, key.Id));
    }
  }
}

// [Pro Options]: a stored "on" starts the monitor with the window; the monitor's state is saved.
constexpr struct {
  const char* Key;
  bool Default;
} kMonitorKey{"Real-Time Monitoring", false};

// A list section's values in line order: a repeated key counts once with its first value, an
// empty value counts as absent.
std::vector<std::pair<std::string, std::string>> ListEntries(const ProfileFile& profile, const char* section) {
  std::vector<std::pair<std::string, std::string>> unique;
  for (auto& entry : profile.SectionEntries(section)) {
    // Keys are compared without regard to case, as the names in an INI file are. The scan over the
    // kept entries makes the work grow with the square of the section's length.
    const bool seen = std::any_of(unique.begin(), unique.end(),
                                  [&](const auto& kept) { return platform::EqualsNoCase(kept.first, entry.first); });
    if (!seen) unique.push_back(std::move(entry));
  }
  return unique;
}

// A load selects the first row of a list, so moving the selected row to the front before a save is
// what makes the selection survive. The other rows keep their order: [a, b, c] with 2 selected
// becomes [c, a, b]. An index outside the list, such as -1 for no selection, changes nothing.
void MoveSelectedToTop(std::vector<std::string>& items, int& selected) {
  if (selected < 0 || selected >= static_cast<int>(items.size())) return;
  std::rotate(items.begin(), items.begin() + selected, items.begin() + selected + 1);
  selected = 0;
}

// Builds the text alone; ReadDateWindow decides whether it is shown and sets the dates it names.
std::string DateWarning(std::uint32_t from, std::uint32_t to) {
  auto dateAndTime = [](std::uint32_t value) {
    return platform::ShortDateText(value) + " " + platform::LongTimeText(value);
  };
  return "For compatibility reasons, dates are now being stored as integers in the INI file.\n\n"
         "Updating To-From dates to: " +
         dateAndTime(from) + " and " + dateAndTime(to) +
         " respectively.\n\nPlease verify To-From dates being used in the File Options screen.";
}

// [File Options]: the date window, in the order it is saved. The two bounds are stored as the
// packed date of their labels and read before the mode, which needs them.
enum class DateKeyKind { Mode, Bound, TodayFrom, PastDays };
struct DateKey {
  const char* Key;
  Option Id;
  // Tells load and save how to treat the row: Mode is an on/off option, Bound a packed date that
  // ReadDateWindow reads, TodayFrom a field of SettingsState, and PastDays an option held as text.
  DateKeyKind Kind;
  bool FlagDefault;
  const char* TextDefault;
};
constexpr DateKey kDateKeys[] = {
    {"UseDatesFromTo", Option::UseDatesFromTo, DateKeyKind::Mode, false, ""},
    {"UseDateFrom", Option::UseDateFrom, DateKeyKind::Bound, false, "2162688"},
    // An absent upper bound is today.
    {"UseDateTo", Option::UseDateTo, DateKeyKind::Bound, false, ""},
    {"TodayFrom", Option::UseDatesFromTo, DateKeyKind::TodayFrom, false, ""},
    {"UseDatesNoDays", Option::UseDatesNoDays, DateKeyKind::Mode, false, ""},
    {"PastDaysCount", Option::PastDaysCount, DateKeyKind::PastDays, false, "3"},
    {"UseDatesAll", Option::UseDatesAll, DateKeyKind::Mode, true, ""},
};
// The result of the search is dereferenced without a test for the end, so the id must be
// UseDateFrom or UseDateTo, the two rows of kind Bound.
const DateKey& DateBoundKey(Option id) {
  return *std::find_if(std::begin(kDateKeys), std::end(kDateKeys),
                       [id](const DateKey& key) { return key.Kind == DateKeyKind::Bound && key.Id == id; });
}

// Sets both bounds or neither from the file: if one of the texts is not a whole number, the two
// are replaced together by the floor date and today. This keeps a stored bound from being paired
// with a substitute for the other.
void ReadDateWindow(SyncContext& context, const ProfileFile& profile) {
  const std::uint32_t today = platform::DosToday(context.Time);
  const DateKey& fromKey = DateBoundKey(Option::UseDateFrom);
  const DateKey& toKey = DateBoundKey(Option::UseDateTo);
  const std::string fromText = profile.ReadString(kFile, fromKey.Key, fromKey.TextDefault);
  // Today is passed as the default here because the table cannot hold it; the empty TextDefault of
  // the UseDateTo row is not used.
  const std::string toText = profile.ReadString(kFile, toKey.Key, std::to_string(today));
  long long from = 0;
  long long to = 0;
  if (ParseWholeNumber(fromText, from) && ParseWholeNumber(toText, to)) {
    // A stored 0 means no date: it becomes the floor for the lower bound and today for the upper
    // one. The cast to 32 unsigned bits also turns a negative number, as PackedDateText writes for
    // large values, back into the packed date it came from.
    const std::uint32_t fromValue = from == 0 ? platform::kDosTimeFloor : static_cast<std::uint32_t>(from);
    const std::uint32_t toValue = to == 0 ? today : static_cast<std::uint32_t>(to);
    SetOption(context, Option::UseDateFrom, engine::TypedDateText(fromValue));
    SetOption(context, Option::UseDateTo, engine::TypedDateText(toValue));
    return;
  }
  // The mode keys are read after this function, so the mode tested here is the one in force before
  // this load. When it is off, the dates are replaced without a message.
  if (context.Options.UseDatesFromTo) {
    (void)context.Ui.ShowMessage(DateWarning(platform::kDosTimeFloor, today), engine::BoxKind::Warning,
                                 engine::Buttons::Ok, engine::kMrOk);
  }
  // The date fields hold the mm/dd/yy form their change handler reads.
  SetOption(context, Option::UseDateFrom, engine::TypedDateText(platform::kDosTimeFloor));
  SetOption(context, Option::UseDateTo, engine::TypedDateText(today));
}

// Applies the rows first and then settles on one mode from what the options hold afterwards. The
// file may have several modes on, or none, and the rest of the program needs exactly one to be
// chosen here.
void ReadDateMode(SyncContext& context, SettingsState& settings, const ProfileFile& profile) {
  for (const DateKey& key : kDateKeys) {
    switch (key.Kind) {
      case DateKeyKind::Mode:
        SetOption(context, key.Id, profile.ReadBool(kFile, key.Key, key.FlagDefault));
        break;
      case DateKeyKind::Bound:
        // Already loaded by ReadDateWindow, which has to run first.
        break;
      case DateKeyKind::TodayFrom:
        settings.TodayFromEnabled = profile.ReadBool(kFile, key.Key, key.FlagDefault);
        break;
      case DateKeyKind::PastDays:
        SetOption(context, key.Id, profile.ReadString(kFile, key.Key, key.TextDefault));
        break;
    }
  }
  const engine::SyncOptions& options = context.Options;
  // From-To wins over the number of past days, and all dates is the fallback when neither is on. A
  // file with the three modes off therefore ends with UseDatesAll on.
  const Option mode = options.UseDatesFromTo   ? Option::UseDatesFromTo
                      : options.UseDatesNoDays ? Option::UseDatesNoDays
                                               : Option::UseDatesAll;
  SetOption(context, mode, true);
  // Follows the mode that was chosen, and so replaces what the TodayFrom key gave in the loop
  // above.
  settings.TodayFromEnabled = mode == Option::UseDatesFromTo;
}

// Rebuilds the three lists from their sections and selects the first row of the exclude and
// include lists. Each list is given at least one row before front() is called on it, so an absent
// section is handled like an empty one.
void ReadLists(SyncContext& context, SettingsState& settings, const ProfileFile& profile) {
  std::vector<std::string>& batchFiles = settings.BatchFileLoadList;
  batchFiles.clear();
  for (auto& [key, value] : ListEntries(profile, kBatchList)) {
    if (!value.empty()) batchFiles.push_back(value);
  }
  // Only non-empty names were added above, so this puts one blank row at the end. With no names in
  // the file the blank row is also the first, and front() returns an empty name.
  if (std::find(batchFiles.begin(), batchFiles.end(), "") == batchFiles.end()) batchFiles.emplace_back();
  if (settings.Batch.Active.IsBatchItem(1)) {
    // Row 1 is made current once the whole file is read (ReadConfigFile), so that what the
    // file sets is what every row of the list starts from.
    RunBatchFile(context, settings, BatchSender::BatchFileLoadList, batchFiles.front());
    settings.BatchFileLoadIndex = 0;
    settings.BatchFileLoadText = batchFiles.front();
  } else {
    // Outside a batch list there is no selected row; -1 is also the value that makes
    // MoveSelectedToTop leave the list alone at the next save.
    settings.BatchFileLoadIndex = -1;
    settings.BatchFileLoadText.clear();
  }

  std::vector<std::string>& excludes = settings.ExcludeItems;
  excludes.clear();
  for (auto& [key, value] : ListEntries(profile, kExcludeList)) {
    // Key and value are joined so that the mark is found right after an equals sign. The line
    // "3=_BLANK_" gives an empty row at that place in the list, and a longer value that starts
    // with the mark does too.
    if ((key + "=" + value).find(std::string("=") + kBlankItem) != std::string::npos) {
      excludes.emplace_back();
    } else if (!value.empty()) {
      excludes.push_back(value);
    }
  }
  if (std::find(excludes.begin(), excludes.end(), "") == excludes.end()) excludes.emplace_back();
  settings.ExcludeSelected = 0;
  // The first row is the active one. If the blank was selected at the last save it comes first
  // here, and the exclude text is set to empty.
  SetOption(context, Option::ExcludeString, excludes.front());

  std::vector<std::string>& includes = settings.IncludeItems;
  includes.clear();
  for (auto& [key, value] : ListEntries(profile, kIncludeList)) {
    if (!value.empty()) includes.push_back(value);
  }
  // Makes sure the filter that takes all files can be chosen, and that the list has a first row.
  // It goes to the end, so filters from the file keep their places and the first of them becomes
  // the active one.
  if (std::find(includes.begin(), includes.end(), "*.*") == includes.end()) includes.emplace_back("*.*");
  settings.IncludeSelected = 0;
  SetOption(context, Option::IncludeString, includes.front());
}

void WriteLists(SyncContext& context, SettingsState& settings, ProfileFile& profile) {
  // The sections are erased before they are written because their keys are row numbers. A list
  // that has become shorter would otherwise leave its old last rows in the file, and the next load
  // would bring them back.
  profile.EraseSection(kExcludeList);
  MoveSelectedToTop(settings.ExcludeItems, settings.ExcludeSelected);
  bool blankWritten = false;
  for (std::size_t i = 0; i < settings.ExcludeItems.size(); ++i) {
    const std::string& item = settings.ExcludeItems[i];
    if (item.empty()) {
      // One blank is enough, as a load gives the list a blank row anyway. The number of a skipped
      // row stays unused, which does no harm because a load goes by line order.
      if (blankWritten) continue;
      profile.WriteString(kExcludeList, std::to_string(i), kBlankItem);
      blankWritten = true;
    } else {
      profile.WriteString(kExcludeList, std::to_string(i), item);
      // An item with this very text reads back as the blank row, so it counts as the blank having
      // been written.
      if (item == kBlankItem) blankWritten = true;
    }
  }

  profile.EraseSection(kIncludeList);
  MoveSelectedToTop(settings.IncludeItems, settings.IncludeSelected);
  // Counts only the rows written, so these keys run from 1 without gaps, unlike the other two
  // lists, which use the row's index from 0.
  int number = 1;
  for (const std::string& item : settings.IncludeItems) {
    if (!item.empty()) profile.WriteString(kIncludeList, std::to_string(number++), item);
  }

  profile.EraseSection(kBatchList);
  MoveSelectedToTop(settings.BatchFileLoadList, settings.BatchFileLoadIndex);
  for (std::size_t i = 0; i < settings.BatchFileLoadList.size(); ++i) {
    if (!settings.BatchFileLoadList[i].empty()) {
      profile.WriteString(kBatchList, std::to_string(i), settings.BatchFileLoadList[i]);
    }
  }

  profile.EraseSection(kRecentList);
  std::array<std::string, 4>& recent = settings.RecentFolders;
  const std::string text = context.SourcePanel.Folder + " >> " + context.TargetPanel.Folder;
  // The result counts from 1, with 0 for a folder pair that is not in the list. At 1 the pair is
  // already in front and nothing has to move.
  const int index = RecentFolderIndex(settings, text);
  if (index >= 2) {
    // The old first entry takes the place of the one that is moving up. With [A, B, C, D] and C
    // current, the index is 3 and the list becomes [C, B, A, D].
    recent[static_cast<std::size_t>(index - 1)] = recent[0];
  } else if (index == 0) {
    // A new pair pushes the others down and the last one drops out: [A, B, C, D] with E current
    // becomes [E, A, B, C]. The loop runs from the end so that no entry is overwritten before it
    // has been copied, and it stops at 1, which keeps the unsigned n from passing below 0.
    for (std::size_t n = 3; n >= 1; --n) {
      if (!recent[n - 1].empty()) recent[n] = recent[n - 1];
    }
  }
  recent[0] = text;
  for (std::size_t n = 0; n < recent.size(); ++n) {
    if (!recent[n].empty()) profile.WriteString(kRecentList, "Recent Folder" + std::to_string(n + 1), recent[n]);
  }
}

// The same text is shown to the user and kept in RefusedSetting, so it names the key, the value
// and the file.
std::string SizeLimitRefusal(const std::string& key, const std::string& value, const std::string& path) {
  return "Size limit not loaded: " + key + " '" + value + "' in " + path +
         " is not a number of bytes (a whole number from 0 up)";
}

// Written as a signed 32-bit number: a packed date with its top bit set comes out negative, for
// example 2147483648 as -2147483648. The bits are the same, and ReadDateWindow casts them back to
// unsigned.
std::string PackedDateText(std::uint32_t packed) { return std::to_string(static_cast<std::int32_t>(packed)); }

}  // namespace

// The two parts are joined as they stand, with no separator added between them.
std::string DefaultConfigFilePath(const std::string& programFolder) { return programFolder + kDefaultConfigFileName; }

void ReadConfigFile(SyncContext& context, SettingsState& settings, platform::FileSystem& fs, const std::string& path,
                    bool fromMainWindow, const std::string& defaultConfigFile) {
  const ProfileFile profile = ProfileFile::Load(fs, path);
  // An exact comparison of the two texts, so a caller that wants the default file treated as such
  // passes the same string for both. The window place and the passwords depend on it.
  const bool isDefault = path == defaultConfigFile;
  reporting::LogOptions& log = context.LogOptions;
  // Cleared at the start, so after this function an empty text means that no size limit of this
  // file was refused.
  settings.RefusedSetting.clear();

  if (fromMainWindow && isDefault) {
    ReadApplicationKeys(&context, settings, profile, ApplicationLoad::MainWindow);
    // Keeps the window's starting place; WriteConfigFile falls back to it when the window is
    // beyond the right edge at the save.
    settings.HomeLeft = settings.MainLeft;
  }
  ReadApplicationKeys(&context, settings, profile, ApplicationLoad::Always);
  // The setting keeps the number as stored, while the engine gets the value worked out from it. A
  // stored number of 0 or less is not written back at the next save.
  context.State.CopiesInFlight = engine::CopiesInFlightFor(settings.CopiesInFlight);

  ReadOptions(context, profile, kCompression, kCompressionKeys);
  const std::string& extension = context.Options.CompressedFileExt;
  // Adds the dot when it is missing and limits the result to ten characters with the dot: "ZIP"
  // gives ".ZIP" and ".zip" stays as it is. front() needs a text that is not empty, which the
  // EmptyIsDefault mark on the key provides for.
  settings.CompressedExt = (extension.front() == '.' ? extension : "." + extension).substr(0, 10);

  if (isDefault) {
    const StoredPasswords passwords = ReadPasswordFile(fs, context.ProgramFolder);
    // Without a password file the passwords in memory are kept, not cleared.
    if (passwords.FileFound) {
      settings.PassWordName = passwords.Compression;
      settings.AdminPassword = passwords.Administrative;
    }
    settings.SavePasswordEnabled = false;
  }

  for (const reporting::LogSwitch& key : reporting::kLogSwitches) {
    log.*key.Field = profile.ReadBool(kReport, key.Key, key.Default);
  }
  for (const LogFileKey& key : kLogFileKeys) {
    if (key.Name != nullptr) {
      // A log name is kept to a file in the program folder.
      log.*key.Name = LogNameInProgramFolder(profile.ReadString(kReport, key.Key, key.NameDefault), key.NameDefault);
    } else {
      log.*key.Size = profile.ReadInteger(kReport, key.Key, key.SizeDefault);
    }
  }
  // Has to follow the loop above, which sets the log's name and the size limit it works with.
  context.Log.ApplyLogSizeLimit();
  ReadFlags(context, profile, kReport, kReportFormKeys);

  // The bounds come before the mode, because switching a mode on makes use of them.
  ReadDateWindow(context, profile);
  ReadDateMode(context, settings, profile);

  ReadFlags(context, profile, kFile, kAttributeKeys);
  ReadFlags(context, profile, kFile, kCopyKeys);
  // A limit that is no number of bytes would exclude every file without a word: it is refused,
  // and the limit stays as it was. The lower limit is read first, so that when both are refused
  // the kept refusal names it.
  for (std::size_t i = std::size(kSizeLimitKeys); i-- > 0;) {
    const OptionValueKey& key = kSizeLimitKeys[i];
    const std::string limit = profile.ReadString(kFile, key.Key, key.TextDefault);
    if (engine::SizeLimitValid(limit)) {
      SetOption(context, key.Id, limit);
      continue;
    }
    const std::string refusal = SizeLimitRefusal(key.Key, limit, path);
    // Each refusal is shown, but only the first is kept.
    if (settings.RefusedSetting.empty()) settings.RefusedSetting = refusal;
    (void)context.Ui.ShowMessage(refusal, engine::BoxKind::Warning, engine::Buttons::Ok, engine::kMrOk);
  }

  // Asked before ReadLists runs the batch file again, and used once more at the end, so both steps
  // go by the state the load started from.
  const bool reloadsBatchList = settings.Batch.Active.IsBatchItem(1);
  // The list's rows start from what this file sets, also when its batch file cannot be read again.
  if (reloadsBatchList) settings.Batch.RowBase.reset();
  ReadLists(context, settings, profile);

  ReadApplicationKeys(&context, settings, profile, ApplicationLoad::Lists);

  // Holds what the file says about the deletion for the ReplicateFolders row. It depends on
  // DeleteUnmatched standing earlier in kDeletionKeys.
  bool deleteUnmatched = false;
  for (const OptionValueKey& key : kDeletionKeys) {
    if (key.Id == Option::DeleteUnmatched) {
      deleteUnmatched = profile.ReadBool(kFile, key.Key, key.FlagDefault);
      // Raised QuietLevel is the marker that keeps the confirmation notice of a load away.
      engine::ScopedValue<int> quiet(context.QuietLevel, std::max(context.QuietLevel, 1));
      SetOption(context, key.Id, deleteUnmatched);
    } else if (key.Id == Option::ReplicateFolders) {
      // The key is looked at only when the deletion is on. A file with ReplicateFolders on and
      // DeleteUnmatched off loads with both off.
      SetOption(context, key.Id, deleteUnmatched && profile.ReadBool(kFile, key.Key, key.FlagDefault));
    } else {
      // DeleteUnmatchedWarningDelay needs no special care, so it goes through the normal reader as
      // a span of one.
      ReadOptions(context, profile, kFile, std::span(&key, 1));
    }
  }
  // The deletion handler runs only on a change. With DeleteUnmatched on before and after the load,
  // the report keys read above would switch off the UnMatched list the deletion works from.
  if (context.Options.DeleteUnmatched) {
    // Written straight into the options, since the handler that would do this has not run when the
    // option did not change. It must stay after the report and deletion keys.
    context.Options.UseReportForm = true;
    context.Options.ListUnMatchedFiles = true;
  }

  for (std::size_t n = 0; n < settings.RecentFolders.size(); ++n) {
    const std::string caption = profile.ReadString(kRecentList, "Recent Folder" + std::to_string(n + 1), "");
    if (!caption.empty()) settings.RecentFolders[n] = caption;
    // An entry is shown only when this file has a caption for it, whatever text the slot still
    // holds.
    settings.RecentFolderVisible[n] = !caption.empty();
  }
  settings.RecentSeparatorVisible = settings.RecentFolderVisible[0];

  // The last step, so that row 1 is set up on top of all that the file has set. Done any earlier,
  // the keys read afterwards would overwrite the row's own values.
  if (reloadsBatchList) (void)InitiateBatchItem(context, settings, 1);
}

// Reads the groups that ReadConfigFile leaves out. It loads the file again from disk, so it can be
// called with the path alone and shares no profile with the first pass.
void ReadProConfig(SyncContext& context, SettingsState& settings, platform::FileSystem& fs, const std::string& path,
                   const std::string& defaultConfigFile) {
  const ProfileFile profile = ProfileFile::Load(fs, path);
  if (path == defaultConfigFile) {
    ReadApplicationKeys(&context, settings, profile, ApplicationLoad::ProDefault);
  }
  settings.ProOptionsEnabled = true;
  // Can only switch the start of the monitor on. A file with the key off leaves MonitorAtStart as
  // it was, so an earlier request stays in force.
  if (profile.ReadBool(kPro, kMonitorKey.Key, kMonitorKey.Default)) settings.MonitorAtStart = true;
  ReadFlags(context, profile, kPro, kPreDeleteKeys);
  ReadSettings(settings, profile, kPro, kWatchKeys);
  ReadFlags(context, profile, kFile, kTargetSpaceKeys);

  ReadSettings(settings, profile, kDialUp, kDialUpAccountKeys);
  // Handled apart from the tables because the stored form has to be converted; WriteConfigFile
  // applies ProtectDialUpPassword on the way out.
  settings.PassWord = DialUpPasswordFromProfile(profile.ReadString(kDialUp, "Pass Word", ""));
  ReadSettings(settings, profile, kDialUp, kDialUpLineKeys);
  for (const NumberKey& key : kDialUpNumberKeys) {
    const int number = profile.ReadInteger(kDialUp, key.Key, key.Default);
    if (key.Text != nullptr) {
      // The number has been read as an integer, so after a load these texts can be parsed again
      // and do not stop the next save.
      settings.*key.Text = std::to_string(number);
    } else {
      settings.*key.Number = number;
    }
  }
  // The stored index is checked against the entries present now, as the phone book may have
  // changed since the save. With 3 entries, 0 to 2 give a name, and -1 or 3 gives an empty one;
  // the index itself is kept.
  const bool known = settings.PhoneBookEntry >= 0 &&
                     settings.PhoneBookEntry < static_cast<int>(settings.PhoneBookEntries.size());
  settings.DialUpEntryName = known ? settings.PhoneBookEntries[static_cast<std::size_t>(settings.PhoneBookEntry)] : "";
  settings.DialUpControlsEnabled = settings.UseRAS;
  // Comes last, so that whoever is notified finds the fields complete.
  context.Ui.NotifyChanged(engine::Changed::Options);
}

// Works on a profile in memory and touches the disk only in save(), so a failure before that
// leaves the file as it was. The function also changes settings: the lists are reordered, empty
// defaults are filled in and row 1 of an active batch list becomes current. It returns true only
// when the file has been written in full.
bool WriteConfigFile(SyncContext& context, SettingsState& settings, platform::FileSystem& fs, const std::string& path) {
  int readError = 0;
  ProfileFile profile = ProfileFile::Load(fs, path, &readError);
  auto unableToWrite = [&] {
    (void)context.Ui.ShowMessage("Unable to write to " + path, engine::BoxKind::Error, engine::Buttons::Ok,
                                 engine::kMrOk);
    return false;
  };
  // Saving over a file that could not be read would lose its other lines.
  if (readError != 0) return unableToWrite();
  // A file holding a password, however it got there, is kept from other users.
  auto save = [&] {
    // Asks the profile and not the settings, so a password line that came from the loaded file
    // counts as well, also when the save stops early.
    const bool secret = !DialUpPasswordFromProfile(profile.ReadString(kDialUp, "Pass Word", "")).empty();
    return profile.Save(fs, path, secret) ? true : unableToWrite();
  };
  // Keeps what has been set in the profile so far and then reports failure. If "Retry Attempts"
  // holds "3x", the keys before it are saved with their new values, and it and the keys after it
  // keep what the file had before.
  auto notInteger = [&](const std::string& text) {
    (void)context.Ui.ShowMessage("'" + text + "' is not a valid integer value", engine::BoxKind::Error,
                                 engine::Buttons::Ok, engine::kMrOk);
    (void)save();
    return false;
  };

  // This value is how HasCompileDate recognises a settings file, so a file saved without it would
  // be refused by the load commands.
  profile.WriteString(kMisc, "Compile Date", kCompileDate);
  profile.WriteString(kMisc, "Windows Version", kWindowsVersion);

  // A reference to the live options, so the writes below see what RunBatchListChanged changes in
  // them.
  const engine::SyncOptions& options = context.Options;
  WriteOptions(context, profile, kCompression, kCompressionKeys);

  // With a batch list active this makes row 1 current: the keys below hold its values.
  RunBatchListChanged(context, settings, BatchRunCaller::Other);

  // A window left beyond the right edge, for example on a second screen, would open out of sight
  // next time; its starting place is saved instead. A ScreenWidth of 0 means the width is not
  // known, and the place is saved as it is.
  if (settings.ScreenWidth > 0 && settings.MainLeft > settings.ScreenWidth) settings.MainLeft = settings.HomeLeft;
  WriteApplicationKeys(options, settings, profile);

  const reporting::LogOptions& log = context.LogOptions;
  for (const reporting::LogSwitch& key : reporting::kLogSwitches) profile.WriteBool(kReport, key.Key, log.*key.Field);
  for (const LogFileKey& key : kLogFileKeys) {
    if (key.Name != nullptr) {
      profile.WriteString(kReport, key.Key, log.*key.Name);
    } else {
      profile.WriteInteger(kReport, key.Key, log.*key.Size);
    }
  }
  WriteFlags(options, profile, kReport, kReportFormKeys);

  for (const DateKey& key : kDateKeys) {
    switch (key.Kind) {
      case DateKeyKind::Mode:
        profile.WriteBool(kFile, key.Key, engine::BoolOption(options, key.Id));
        break;
      case DateKeyKind::Bound:
        // Saves the packed value behind the date label, not the text of the date field, so the
        // file does not depend on a date format.
        profile.WriteString(kFile, key.Key,
                            PackedDateText(key.Id == Option::UseDateFrom ? options.DateFromLabel : options.DateToLabel));
        break;
      case DateKeyKind::TodayFrom:
        profile.WriteBool(kFile, key.Key, settings.TodayFromEnabled);
        break;
      case DateKeyKind::PastDays:
        profile.WriteString(kFile, key.Key, options.PastDaysCount);
        break;
    }
  }
  WriteFlags(options, profile, kFile, kAttributeKeys);
  profile.WriteString(kFile, "IncludeString", options.IncludeString);
  WriteFlags(options, profile, kFile, kCopyKeys);
  WriteOptions(context, profile, kFile, kSizeLimitKeys);
  WriteOptions(context, profile, kFile, kDeletionKeys);

  // Follows the batch step above, so the rows that are moved to the top are those selected once
  // row 1 is current.
  WriteLists(context, settings, profile);

  // Saves whether the monitor is running now, while a load puts the key into MonitorAtStart. The
  // two fields are different on purpose: the stored state becomes a request for the next start.
  profile.WriteBool(kPro, kMonitorKey.Key, settings.MonitorSourceDriveCheck);
  WriteFlags(options, profile, kPro, kPreDeleteKeys);
  WriteSettings(settings, profile, kPro, kWatchKeys);
  WriteFlags(options, profile, kFile, kTargetSpaceKeys);

  WriteSettings(settings, profile, kDialUp, kDialUpAccountKeys);
  // Must be set in the profile before save() runs, because save() looks at this key to decide
  // whether to keep the file from other users.
  profile.WriteString(kDialUp, "Pass Word", ProtectDialUpPassword(settings.PassWord));
  WriteSettings(settings, profile, kDialUp, kDialUpLineKeys);
  for (const NumberKey& key : kDialUpNumberKeys) {
    long long number = 0;
    if (key.Text == nullptr) {
      number = settings.*key.Number;
    } else if (!ParseWholeNumber(settings.*key.Text, number)) {
      return notInteger(settings.*key.Text);
    }
    profile.WriteInteger(kDialUp, key.Key, number);
  }
  return save();
}

// Gives the place counted from 1, so that 0 can mean not found; subtract 1 to index RecentFolders.
// Case is ignored, and the first match counts.
int RecentFolderIndex(const SettingsState& settings, const std::string& text) {
  for (std::size_t n = 0; n < settings.RecentFolders.size(); ++n) {
    if (platform::EqualsNoCase(settings.RecentFolders[n], text)) return static_cast<int>(n) + 1;
  }
  return 0;
}

// Reads the default file again just for this group, so the window's place does not depend on which
// settings file was loaded last. No context is passed, which is enough because the ReportWindow
// rows are plain numbers.
void ReadReportWindowPosition(SettingsState& settings, platform::FileSystem& fs, const std::string& defaultConfigFile) {
  const ProfileFile profile = ProfileFile::Load(fs, defaultConfigFile);
  ReadApplicationKeys(nullptr, settings, profile, ApplicationLoad::ReportWindow);
}

// A key that is absent and one with an empty value both count as no settings file. Only the
// presence of a text matters, not the date in it.
bool HasCompileDate(platform::FileSystem& fs, const std::string& path) {
  return !ProfileFile::Load(fs, path).ReadString(kMisc, "Compile Date", "").empty();
}

// Passing the default file as both paths, with fromMainWindow true, is what makes this the one
// load that sets the main window's place. The pro settings are not read here; ReadProConfig has to
// be called for them.
void LoadStartupSettings(SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                         const std::string& defaultConfigFile) {
  engine::ScopedValue<int> level(context.QuietLevel, 1, 0);
  ReadConfigFile(context, settings, fs, defaultConfigFile, true, defaultConfigFile);
}

// The file is checked before anything is changed, so a refused file leaves the current settings in
// force. True means that the file was recognised and read, not that each value was accepted: a
// refused size limit is found in RefusedSetting.
bool LoadSettingsCommand(SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                         const std::string& path, const std::string& defaultConfigFile) {
  if (!HasCompileDate(fs, path)) {
    (void)context.Ui.ShowMessage("Unrecognizable Configurtation File!", engine::BoxKind::Information,
                                 engine::Buttons::Ok, engine::kMrOk);
    return false;
  }
  {
    engine::ScopedValue<int> level(context.QuietLevel, 2, 0);
    ReadConfigFile(context, settings, fs, path, false, defaultConfigFile);
    ReadProConfig(context, settings, fs, path, defaultConfigFile);
  }
  context.RefreshFileListings();
  return true;
}

// Has no check for the compile date: a default file that lacks keys gives the defaults from the
// tables. As fromMainWindow is false, the main window stays where it is.
void LoadDefaultSettingsCommand(SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                                const std::string& defaultConfigFile) {
  {
    engine::ScopedValue<int> level(context.QuietLevel, 2, 0);
    ReadConfigFile(context, settings, fs, defaultConfigFile, false, defaultConfigFile);
    ReadProConfig(context, settings, fs, defaultConfigFile, defaultConfigFile);
  }
  context.RefreshFileListings();
}

// Shows no message for a file that is not recognised and leaves the refusal to the caller through
// the result. It does not refresh the listings either, unlike the two commands above.
bool LoadSwitchSettings(SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                        const std::string& path, const std::string& defaultConfigFile) {
  if (!HasCompileDate(fs, path)) return false;
  engine::ScopedValue<int> level(context.QuietLevel, 1, 0);
  ReadConfigFile(context, settings, fs, path, false, defaultConfigFile);
  ReadProConfig(context, settings, fs, path, defaultConfigFile);
  return true;
}

// True also covers the cases where nothing is to be saved, so false means that a wanted save
// failed. During a batch list run nothing is written, since the options then hold the values of a
// row and would replace the user's own.
bool SaveSettingsOnClose(SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                         const std::string& defaultConfigFile) {
  if (!settings.SaveSettingsOnExit || context.Options.RunBatchList) return true;
  return WriteConfigFile(context, settings, fs, defaultConfigFile);
}

}  // namespace halvoren::settings
