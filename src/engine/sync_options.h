// Every option value a run reads, named after the control that shows it. The engine reads the
// values at the moment it needs them, so whatever sets them between folder pairs (a batch row, a
// settings load, a switch) changes the following steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvoren::engine {

enum class CompressDirection : int { CompressTarget = 0, ExpandSource = 1 };
enum class CompressionSpeedChoice : int { Normal = 0, Maximum = 1, Fastest = 2 };

struct SyncOptions {
  // Selection of files.
  bool CheckArchive = true;
  bool CheckReadOnly = true;
  bool CheckSystem = true;
  bool CheckHidden = true;
  std::string IncludeString = "*.*";
  std::string ExcludeString;
  std::string MinFileSize = "0";
  std::string MaxFileSize = "0";
  bool UseDatesAll = true;
  bool UseDatesNoDays = false;
  std::string PastDaysCount = "3";
  bool UseDatesFromTo = false;
  std::string UseDateFrom = "01/01/80";
  std::string UseDateTo;
  std::uint32_t UseDateFromValue = 0x00210000;
  std::uint32_t UseDateToValue = 0;

  // What a run does.
  bool AddFilesOption = true;
  bool UpdateFilesOption = true;
  bool AlwaysOverWrite = false;
  bool IncludeSubFolderOption = true;
  bool CreateSubFolder = true;
  bool DeleteUnmatched = false;
  int DeletionDelay = 10;
  bool DeleteUnMatchPriorToSync = false;
  bool ReplicateFolders = false;
  bool IgnoreTargetSpace = false;
  bool UseCompression = false;
  CompressDirection CompressExpand = CompressDirection::CompressTarget;
  CompressionSpeedChoice CompressionSpeed = CompressionSpeedChoice::Normal;
  std::string CompressedFileExt = "ZIP";
  bool ListUnMatchedFiles = false;
  bool UseReportForm = true;
  bool DisplayMessages = true;
  bool RunBatchList = false;

  // Derived values, kept current by the option entries.
  std::vector<std::string> ExcludeList;
  // The fragments as the selection tests them: upper-cased, cut to 25 characters, empty ones left
  // out; built once here, not for every listed file.
  std::vector<std::string> ExcludeMatchers;
  std::uint32_t DateFromLabel = 0x00210000;
  std::uint32_t DateToLabel = 0;
  std::string UseFileDatesLabel;
};

// The options that have an entry of their own. Twins name the second control of an option.
enum class Option {
  CheckArchive, CheckReadOnly, CheckSystem, CheckHidden,
  IncludeString, ExcludeString, MinFileSize, MaxFileSize,
  UseDatesAll, UseDatesNoDays, UseDatesFromTo, PastDaysCount, UseDateFrom, UseDateTo,
  AddFilesOption, UpdateFilesOption, AlwaysOverWrite, IncludeSubFolderOption, CreateSubFolder,
  DeleteUnmatched, DeletionDelay, DeleteUnMatchPriorToSync, ReplicateFolders, IgnoreTargetSpace,
  UseCompression, CompressExpand, CompressionSpeed, CompressedFileExt,
  ListUnMatchedFiles, UseReportForm, DisplayMessages, RunBatchList,
  // Twin controls.
  SyncOptIncludeSub, SyncOptAdd, SyncOptUpdate, SyncOptReplicate, SyncOptUseCompression,
};

// The control name of an option ("CheckArchive", "SyncOptAdd", ...).
[[nodiscard]] const char* OptionName(Option option);
// The option a twin stands for; other options map to themselves.
[[nodiscard]] Option TwinOf(Option option);

// Fragments of an exclusion text: blanks removed, cut at ";", each fragment once (letter case
// ignored), in order of first appearance; an empty text gives an empty list.
[[nodiscard]] std::vector<std::string> BuildExcludeList(const std::string& excludeString);
// ExcludeList and ExcludeMatchers from ExcludeString.
void RebuildExcludeList(SyncOptions& options);

// A size limit is active unless its text begins with the digit 0; its value is the whole number
// the text holds (0 for text that is not a number).
[[nodiscard]] bool SizeLimitActive(const std::string& limit);
[[nodiscard]] std::int64_t SizeLimitValue(const std::string& limit);
// A size limit text that means what it says: empty, or a whole number of bytes from 0 up that
// fits 64 bits (blanks around it allowed). "10 MB", "-5" and an overflowing number are not: read
// as a limit they would exclude every file.
[[nodiscard]] bool SizeLimitValid(const std::string& limit);

// A date typed as mm/dd/yy (two-digit years 80-99 are 1980-1999, 00-79 are 2000-2079; four
// digits are taken as they are) as a packed DOS date at midnight; 0 when it is no date.
[[nodiscard]] std::uint32_t ParseTypedDate(const std::string& text);
// A packed date as mm/dd/yy.
[[nodiscard]] std::string TypedDateText(std::uint32_t dosTime);

}  // namespace halvoren::engine
