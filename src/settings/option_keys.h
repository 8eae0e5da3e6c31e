// The on/off options of the File Options group as the settings keep them: the key and default of
// the configuration file, and the place a batch row gives each one. The loader, the saver and
// both directions of a batch row read these tables, so an option is named once for all of them.
#pragma once

#include "engine/sync_options.h"
#include "settings/settings_state.h"

namespace halvoren::settings {

// On/off options of a group, loaded through SetOption so that their couplings run, in the order
// they are loaded and saved. A batch row holds one either as a bit of its attributes cell or in
// a yes/no column of its own; the options of other groups have neither.
struct OptionFlagKey {
  const char* Key;
  engine::Option Id;
  bool Default;
  int AttributeBit = 0;
  int BatchColumn = -1;
};

// [File Options]: the attribute checks, and (after the include text) what a run copies.
inline constexpr OptionFlagKey kAttributeKeys[] = {
    {"CheckArchive", engine::Option::CheckArchive, true, 32},
    {"CheckReadOnly", engine::Option::CheckReadOnly, true, 1},
    {"CheckSystem", engine::Option::CheckSystem, true, 4},
    {"CheckHidden", engine::Option::CheckHidden, true, 2},
};
inline constexpr OptionFlagKey kCopyKeys[] = {
    {"CreateSubFolderOption", engine::Option::CreateSubFolder, true, 0, kColCreateSubFolder},
    {"UpdateFilesOption", engine::Option::UpdateFilesOption, true, 0, kColUpdateFiles},
    {"AddFilesOption", engine::Option::AddFilesOption, true, 0, kColAddFiles},
    {"IncludeSubFolderOption", engine::Option::IncludeSubFolderOption, true, 0, kColIncludeSubFolder},
};

}  // namespace halvoren::settings
