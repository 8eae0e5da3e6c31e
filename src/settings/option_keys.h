// The on/off options that the settings keep under a key of their own: the key and default of the
// configuration file, the window control that shows each one, and the place a batch row gives it.
// The loader, the saver, the window's option binding and both directions of a batch row read
// these tables, so an option is named once for all of them.
#pragma once

#include <span>

#include "engine/sync_options.h"
#include "settings/control_states.h"
#include "settings/settings_state.h"

namespace halvoren::settings {

// On/off options of a group, loaded through SetOption so that their couplings run, in the order
// they are loaded and saved. A batch row holds one either as a bit of its attributes cell or in
// a yes/no column of its own; the options of the other groups have neither.
struct OptionFlagKey {
  const char* Key;
  engine::Option Id;
  bool Default;
  ControlId Control;
  int AttributeBit = 0;
  int BatchColumn = -1;
};

// [File Options]: the attribute checks, and (after the include text) what a run copies.
inline constexpr OptionFlagKey kAttributeKeys[] = {
    {"CheckArchive", engine::Option::CheckArchive, true, ControlId::CheckArchive, 32},
    {"CheckReadOnly", engine::Option::CheckReadOnly, true, ControlId::CheckReadOnly, 1},
    {"CheckSystem", engine::Option::CheckSystem, true, ControlId::CheckSystem, 4},
    {"CheckHidden", engine::Option::CheckHidden, true, ControlId::CheckHidden, 2},
};
inline constexpr OptionFlagKey kCopyKeys[] = {
    {"CreateSubFolderOption", engine::Option::CreateSubFolder, true, ControlId::CreateSubFolder, 0,
     kColCreateSubFolder},
    {"UpdateFilesOption", engine::Option::UpdateFilesOption, true, ControlId::UpdateFilesOption, 0, kColUpdateFiles},
    {"AddFilesOption", engine::Option::AddFilesOption, true, ControlId::AddFilesOption, 0, kColAddFiles},
    {"IncludeSubFolderOption", engine::Option::IncludeSubFolderOption, true, ControlId::IncludeSubFolderOption, 0,
     kColIncludeSubFolder},
};

// [Report Options]: what the report shows, after the log files.
inline constexpr OptionFlagKey kReportFormKeys[] = {
    {"UseReportForm", engine::Option::UseReportForm, true, ControlId::UseReportForm},
    {"ListUnMatchedFiles", engine::Option::ListUnMatchedFiles, false, ControlId::ListUnMatchedFiles},
};

// [Pro Options]: the pre-sync deletion, before the polling and schedule keys; [File Options]: the
// target space check, saved after them.
inline constexpr OptionFlagKey kPreDeleteKeys[] = {
    {"Pre-Delete Unmatched Files", engine::Option::DeleteUnMatchPriorToSync, false,
     ControlId::DeleteUnMatchPriorToSync},
};
inline constexpr OptionFlagKey kTargetSpaceKeys[] = {
    {"Ignore Target Space", engine::Option::IgnoreTargetSpace, false, ControlId::IgnoreTargetSpace},
};

// Every table above, for those that go through all of them.
inline constexpr std::span<const OptionFlagKey> kOptionFlagTables[] = {
    kAttributeKeys, kCopyKeys, kReportFormKeys, kPreDeleteKeys, kTargetSpaceKeys,
};

}  // namespace halvoren::settings
