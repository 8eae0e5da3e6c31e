// What the settings layer keeps besides SyncOptions and LogOptions: the window's own settings,
// the dial-up and "Pro Options" values, the item lists of the option fields, the recent folder
// entries and the two batch grids. Plain data: the window shows it, the settings routines fill
// and read it.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/sync_options.h"
#include "settings/password.h"

namespace halvoren::engine {
class SyncContext;
}

namespace halvoren::settings {

inline constexpr int kBatchColumnCount = 33;
inline constexpr int kClearedBatchRows = 6;
inline constexpr const char* kDefaultBatchDescription = "Batch Directory Synchronization";
inline constexpr const char* kDefaultBatchFileName = "NewBatch";

// Columns of a batch row.
enum BatchColumn : int {
  kColRowNumber = 0,
  kColSource = 1,
  kColDirection = 2,
  kColTarget = 3,
  kColAttributes = 4,
  kColDateMode = 5,
  kColDateFrom = 6,
  kColDateTo = 7,
  kColPastDays = 8,
  kColIncludeSubFolder = 9,
  kColUseCompression = 10,
  kColUpdateFiles = 11,
  kColAddFiles = 12,
  kColInclude = 13,
  kColExclude = 14,
  kColMaxFileSize = 15,
  kColMinFileSize = 16,
  kColCreateSubFolder = 17,
  kColUseLogFile = 19,
  kColLogOverwrite = 20,
  kColLogFileName = 22,
  kColLogOverwriteCopy = 23,
  kColReplicate = 25,
  kColDeletionDelay = 26,
  kColDeleteUnmatched = 27,
  kColCompressExpand = 28,
  kColCompressionSpeed = 29,
  kColPassword = 30,
  kColUseRas = 31,
  kColPhoneBookEntry = 32,
};

using BatchRow = std::array<std::string, kBatchColumnCount>;

// Row 0 is the heading; a cleared grid has 6 numbered data rows with row 1 selected.
[[nodiscard]] std::vector<BatchRow> ClearedBatchRows();

struct BatchGrid {
  std::vector<BatchRow> Rows = ClearedBatchRows();
  // The selected data row; 0 when none is selected.
  int Selected = 1;

  [[nodiscard]] int DataRows() const { return static_cast<int>(Rows.size()) - 1; }
  [[nodiscard]] bool ValidRow(int row) const { return row >= 1 && row <= DataRows(); }
  [[nodiscard]] const std::string& Cell(int row, int column) const;
  void SetCell(int row, int column, std::string text);
  // Source and target both filled.
  [[nodiscard]] bool IsBatchItem(int row) const;
};

enum class Colour { Black, Red, Navy };

// The run display of the "Synchronize" page.
struct RunDisplay {
  std::string SyncButtonCaption = "Synchronize &Source to Target";
  std::string SyncOptUseCompressionCaption = "Use Compression";
  Colour SyncOptUseCompressionColour = Colour::Black;
  Colour SyncSourceColour = Colour::Navy;
  Colour SyncTargetColour = Colour::Navy;
  // Switching "Run Batch List" on hands the options its rows set to the batch list: the file
  // selection and the deletion switches stay closed while it is checked, until the handler
  // next runs with it unchecked.
  bool BatchListHoldsRowOptions = false;
  // Path labels and free-space labels of the run display.
  std::string SyncSource;
  std::string SyncTarget;
  std::string SDriveSpaceValue;
  std::string TDriveSpaceValue;
  std::string RemainingTargetSpace;
  // The entries the two drive lists select.
  std::string SourceDrive;
  std::string TargetDrive;
};

// What a batch row sets, as it stood before a row of the active list was first applied.
struct RowBaseOptions {
  engine::SyncOptions Options;
  std::string LogFileName;
  bool UseLogFileCheck = true;
  bool ReportLogOverwrite = false;
  bool UseRAS = false;
  bool DialUpControlsEnabled = false;
  int PhoneBookEntry = 0;
  std::string DialUpEntryName;
  std::string PassWordName;
};

struct BatchState {
  BatchGrid Build;   // BuildBatchGrid, "Build Batch Lists"
  BatchGrid Active;  // BatchSyncGrid, "Run Batch Lists"
  // The building grid edits single cells (else whole rows are selected and can be dragged).
  bool BuildEditingMode = false;
  bool UpdateEnabled = false;  // "&Update"
  bool DeleteEnabled = false;  // "&Delete"
  bool EditEnabled = false;    // "&Edit"
  bool RunBatchListEnabled = false;
  std::string OpenBatchFileEdit = kDefaultBatchFileName;
  std::string DescriptionEdit = kDefaultBatchDescription;
  std::string CurrentBatchFile = "None";
  RunDisplay Display;
  // Every row of the active list starts from these, so that no row's options reach another
  // row; kept from the first row applied until the active grid is cleared or loaded again.
  std::optional<RowBaseOptions> RowBase;
};

struct SettingsState {
  // "Application Options".
  int MainLeft = 50;
  int MainTop = 100;
  int ReportLeft = 50;
  int ReportTop = 100;
  // The report window's size; 0 until it has been shown (it then opens at its own size).
  int ReportWidth = 0;
  int ReportHeight = 0;
  // The remembered left edge the window returns to from its parked position.
  int HomeLeft = 50;
  // Width of the screen; a left edge beyond it means the window is parked. 0: not known.
  int ScreenWidth = 0;
  bool ShowHint = false;                // ShowHints1
  bool MenuAutoPopup = true;            // EnablePopUpMenus1
  int ShowBottomMenu = 0;               // selected option pane (TabSet2)
  int ShowTopMenu = 0;                  // selected main page (TabSet1)
  bool ExpandOptionsDisplay = false;    // ExpandOptions1
  bool SaveSettingsOnExit = true;       // SaveSettingsOnExit1
  bool SortFileLists = false;           // SortFileLists1
  // Files a run copies side by side; 0 (the default, not saved) leaves it to the machine, 1 copies
  // one file after another.
  int CopiesInFlight = 0;

  // Compression and the administrative prompt.
  std::string CompressedExt = ".ZIP";
  std::string PassWordName;
  bool SavePasswordEnabled = true;
  std::string AdminPassword;
  std::string MasterPassword = DefaultMasterPassword();

  // "Pro Options".
  bool ProOptionsEnabled = false;
  bool MonitorAtStart = false;
  bool MonitorSourceDriveCheck = false;
  bool PoleEvery = false;
  std::string PoleSecs = "0";
  bool RunSyncSched = false;
  std::string RunSyncEveryMin = "0";

  // "Dial-Up Options".
  bool UseRAS = false;
  std::string UserName;
  std::string PassWord;
  std::string PhoneNumber;
  std::string CBNumber;
  std::string Domain;
  std::string DeviceName;
  std::string RedialAttempts = "1";
  std::string RedialInterval = "60";
  // Entries of AccountNoCombo and the selected one (-1: none).
  std::vector<std::string> PhoneBookEntries = {"Use manual settings"};
  int PhoneBookEntry = 0;
  std::string DialUpEntryName = "Use manual settings";
  bool DialUpControlsEnabled = false;
  // The dial-up controls are closed while a dial started by hand is going on.
  bool DialUpControlsHeld = false;

  // Item lists of the option fields (their design histories until a load replaces them) and
  // their selected item (-1: none).
  std::vector<std::string> IncludeItems = {"*.*", "*.DOC;*.WKS;"};
  int IncludeSelected = -1;
  std::vector<std::string> ExcludeItems = {".SWP;.BAK;.TMP;", ".SWP;.BAK;.TMP;.EXE;.DSM;"};
  int ExcludeSelected = -1;
  // BatchFileLoadList: recent batch files, most recent first, and one empty entry.
  std::vector<std::string> BatchFileLoadList = {""};
  int BatchFileLoadIndex = -1;
  std::string BatchFileLoadText;

  // The recent folder menu entries RecentFolder1..4 and the separator above them.
  std::array<std::string, 4> RecentFolders;
  std::array<bool, 4> RecentFolderVisible{};
  bool RecentSeparatorVisible = false;

  // Enabled state of the "Today" command of the From-To date mode.
  bool TodayFromEnabled = false;

  // What the last configuration load refused to take (a size limit that is no number of bytes),
  // as the message it showed; empty when it took everything. An unattended run does not start
  // on such a load.
  std::string RefusedSetting;

  BatchState Batch;

  // Points a folder panel at a folder (the dial-up layer dials first when needed) and returns
  // whether the panel now shows it; unset, a folder is opened when it exists.
  std::function<bool(engine::SyncContext&, const std::string& folder, bool targetPanel)> OpenFolderWithDialUp;
};

// The administrative prompt: AdminPassword in any letter case, or the master password exactly.
[[nodiscard]] bool AdminPasswordAccepts(const SettingsState& settings, const std::string& typed);
// The old password of "Set Administrative Password": AdminPassword or the master password,
// letter case counting; an empty one while no administrative password is set.
[[nodiscard]] bool AdminOldPasswordAccepted(const SettingsState& settings, const std::string& old);

}  // namespace halvoren::settings
