// Where HVInstall finds things: its own folder, the system folder, the documents of the group.
#pragma once

#include <string>

#include "install/group_commands.h"

namespace halvoren::install {

// The user's home folder: $HOME, else the password database's entry.
[[nodiscard]] std::string HomeFolder();

// The folder of HVInstall's own program file, with its trailing '/'.
[[nodiscard]] std::string OwnProgramFolder();

// The system folder the libraries move to: $HALVOREN_SYSTEM_DIR, else ~/.local/lib/halvoren.
[[nodiscard]] std::string SystemFolder();

// The names of the group's items relative to `programFolder`: the documents lie beside the
// programs in an unpacked copy and in ../share/halvoren/ in an installed one.
[[nodiscard]] GroupItemNames GroupItemsFor(const std::string& programFolder);

}  // namespace halvoren::install
