// Configuration files (".CFG"): reading them into the options and the settings state, writing
// them back, the recent folder entries kept in them, and the menu commands that load them.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "settings/settings_state.h"

namespace halvoren::engine {
class SyncContext;
}

namespace halvoren::settings {

inline constexpr const char* kDefaultConfigFileName = "RU35Dav.CFG";
inline constexpr const char* kCompileDate = "April 14, 1997";
inline constexpr const char* kWindowsVersion = "Linux";

// The program folder's "RU35Dav.CFG".
[[nodiscard]] std::string DefaultConfigFilePath(const std::string& programFolder);

// Loads the general settings of `path`; a missing file or key gives the defaults. Only a load
// for the main window of `defaultConfigFile` itself moves the window, and only a load of
// `defaultConfigFile` reads the password file. The caller sets QuietLevel.
void ReadConfigFile(engine::SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                    const std::string& path, bool fromMainWindow, const std::string& defaultConfigFile);
// Loads the display keys (of `defaultConfigFile` only), the "Pro Options", "Ignore Target Space"
// and the "Dial-Up Options".
void ReadProConfig(engine::SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                   const std::string& path, const std::string& defaultConfigFile);
// Writes every key, keeping the lines of the file that it does not name. On a field that is not
// a whole number it shows "'%s' is not a valid integer value" and saves the keys written so far;
// a file that cannot be read or written shows "Unable to write to %s" and stays as it was.
// False after either message.
bool WriteConfigFile(engine::SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                     const std::string& path);

// 1 to 4: the first recent folder entry whose caption equals `text` without regard to letter
// case; 0 when none does.
[[nodiscard]] int RecentFolderIndex(const SettingsState& settings, const std::string& text);

// "ReportLeft" and "ReportTop" (and the window's size, "ReportWidth" and "ReportHeight"), read
// when the report window is made; it keeps them up to date while it is shown.
void ReadReportWindowPosition(SettingsState& settings, platform::FileSystem& fs, const std::string& defaultConfigFile);

// "Compile Date" of "Misc Options" is present and not empty.
[[nodiscard]] bool HasCompileDate(platform::FileSystem& fs, const std::string& path);

// The callers, each with the QuietLevel of its occasion.
// Program start: the default file for the main window at level 1.
void LoadStartupSettings(engine::SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                         const std::string& defaultConfigFile);
// "Load Settings": both readers at level 2 and the file lists rebuilt, if the file carries a
// compile date; otherwise "Unrecognizable Configurtation File!" and nothing is loaded.
bool LoadSettingsCommand(engine::SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                         const std::string& path, const std::string& defaultConfigFile);
// "&Load Default Settings": both readers on the default file at level 2, file lists rebuilt.
void LoadDefaultSettingsCommand(engine::SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                                const std::string& defaultConfigFile);
// The "-C" switch: both readers at level 1 if the file carries a compile date, silently.
bool LoadSwitchSettings(engine::SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                        const std::string& path, const std::string& defaultConfigFile);
// The main window closing: saves the default file when asked for and no batch list is active.
bool SaveSettingsOnClose(engine::SyncContext& context, SettingsState& settings, platform::FileSystem& fs,
                         const std::string& defaultConfigFile);

}  // namespace halvoren::settings
