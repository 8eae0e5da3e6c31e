// The administrative password that keeps a hidden, running program from being opened or closed
// by others. The master password is a setting handed in by the caller, never a literal here.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace halvoren::automation {

// The prompt's test: the administrative password in any letter case, or the master password
// exactly (an empty master password accepts nothing).
[[nodiscard]] bool AdminPasswordAccepted(const std::string& adminPassword, const std::string& masterPassword,
                                         const std::string& typed);
// The old password of "Set Administrative Password": either password exactly; while none is set
// an empty old password is accepted too.
[[nodiscard]] bool OldPasswordAccepted(const std::string& adminPassword, const std::string& masterPassword,
                                       const std::string& old);

// The prompt before "Show" and "Exit" of the tray: nothing is asked while no administrative
// password is set. `ask` shows the prompt with an empty field and returns the typed text, or
// none for "Cancel"; a wrong text asks again. True when access is granted.
[[nodiscard]] bool AdminAccess(const std::string& adminPassword, const std::string& masterPassword,
                               const std::function<std::optional<std::string>()>& ask);

struct PasswordChange {
  std::string Old;
  std::string New;
};

inline constexpr const char* kWrongOldPasswordMessage = "Sorry, I do not recognize that Old Password.\nPlease try again.";

// "Set Administrative Password": `ask` shows the change dialog with both fields empty and
// returns them, or none for "&Cancel"; a wrong old password is told through `tell` and the
// dialog shown again. An accepted change replaces `adminPassword` (empty removes the protection)
// and calls `save` to write the password file. True when it changed.
bool SetAdministrativePassword(std::string& adminPassword, const std::string& masterPassword,
                               const std::function<std::optional<PasswordChange>()>& ask,
                               const std::function<void(const std::string&)>& tell,
                               const std::function<void()>& save);

}  // namespace halvoren::automation
