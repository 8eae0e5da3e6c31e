/*
 * Checks typed passwords against the administrative and the master one, and runs the two password
 * dialogs as loops over callbacks. Each loop ends only with an accepted password or a cancelled
 * dialog; showing and saving are left to the callbacks.
 */
#include "automation/admin_password.h"

#include "platform/text.h"

namespace halvoren::automation {

bool AdminPasswordAccepted(const std::string& adminPassword, const std::string& masterPassword,
                           const std::string& typed) {
  return platform::EqualsNoCase(typed, adminPassword) || (!masterPassword.empty() && typed == masterPassword);
}

bool OldPasswordAccepted(const std::string& adminPassword, const std::string& masterPassword, const std::string& old) {
  // While no password is set, adminPassword is empty and equals an old password left blank, so a
  // first password can be set.
  return old == adminPassword || (!masterPassword.empty() && old == masterPassword);
}

bool AdminAccess(const std::string& adminPassword, const std::string& masterPassword,
                 const std::function<std::optional<std::string>()>& ask) {
  if (adminPassword.empty()) return true;
  for (;;) {
    const std::optional<std::string> typed = ask();
    if (!typed) return false;
    if (AdminPasswordAccepted(adminPassword, masterPassword, *typed)) return true;
  }
}

bool SetAdministrativePassword(std::string& adminPassword, const std::string& masterPassword,
                               const std::function<std::optional<PasswordChange>()>& ask,
                               const std::function<void(const std::string&)>& tell,
                               const std::function<void()>& save) {
  for (;;) {
    const std::optional<PasswordChange> change = ask();
    if (!change) return false;
    if (OldPasswordAccepted(adminPassword, masterPassword, change->Old)) {
      adminPassword = change->New;
      // Assigned before save runs, so the caller's string already holds the new password when the
      // file is written.
      if (save) save();
      return true;
    }
    if (tell) tell(kWrongOldPasswordMessage);
  }
}

}  // namespace halvoren::automation
