/*
 * Checks which typed texts pass as the administrative password, and how the prompt and the change
 * dialog repeat until they are answered or cancelled. A table compares the two acceptance rules
 * side by side. The loop tests feed AdminAccess and SetAdministrativePassword from a queue of
 * scripted answers, and count the dialogs shown, the messages told and the saves.
 */
#include "automation/admin_password.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace halvoren::automation {
namespace {

const std::string kMaster = "KQ72";

TEST(AdminPasswordTest, PromptTakesAdminPasswordInAnyCaseAndMasterExactly) {
  const struct {
    std::string Admin;
    std::string Master;
    std::string Typed;
    bool Prompt;  // accepted by the prompt
    bool Old;     // accepted as the old password
  } cases[] = {
      {"Secret", kMaster, "Secret", true, true},
      {"Secret", kMaster, "sECRET", true, false},
      {"Secret", kMaster, "KQ72", true, true},
      {"Secret", kMaster, "kq72", false, false},
      {"Secret", kMaster, "wrong", false, false},
      {"Secret", kMaster, "", false, false},
      // The first password is set with an empty old one.
      {"", kMaster, "", true, true},
      {"", kMaster, "x", false, false},
      // The master password is a setting; another value replaces the default.
      {"Secret", "Other9", "Other9", true, true},
      {"Secret", "Other9", "KQ72", false, false},
      {"Secret", "", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("admin '" + c.Admin + "' master '" + c.Master + "' typed '" + c.Typed + "'");
    EXPECT_EQ(AdminPasswordAccepted(c.Admin, c.Master, c.Typed), c.Prompt);
    EXPECT_EQ(OldPasswordAccepted(c.Admin, c.Master, c.Typed), c.Old);
  }
}

// Answers of a dialog, front first; an empty queue is Cancel.
template <class T>
std::function<std::optional<T>()> Answers(std::deque<std::optional<T>>& answers, int& shown) {
  // Captures the queue and the counter by reference, so both must outlive the returned function.
  // The counter goes up before the queue is looked at, so a Cancel counts as a dialog shown too.
  return [&answers, &shown]() -> std::optional<T> {
    ++shown;
    if (answers.empty()) return std::nullopt;
    std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
  };
}

TEST(AdminPasswordTest, PromptAsksAgainAfterAWrongPasswordUntilRightOrCancel) {
  int shown = 0;
  std::deque<std::optional<std::string>> typed;
  // With no admin password set, access is granted without asking: the queue is empty, and a dialog
  // would have meant Cancel.
  EXPECT_TRUE(AdminAccess("", kMaster, Answers(typed, shown)));
  EXPECT_EQ(shown, 0);

  // The counter is still 0 here, so the 3 is two refusals plus "SECRET", which matches in another
  // case.
  typed = {"nope", "kq72", "SECRET"};
  EXPECT_TRUE(AdminAccess("Secret", kMaster, Answers(typed, shown)));
  EXPECT_EQ(shown, 3);

  shown = 0;
  typed = {"nope", std::nullopt};
  EXPECT_FALSE(AdminAccess("Secret", kMaster, Answers(typed, shown)));
  EXPECT_EQ(shown, 2);
}

TEST(AdminPasswordTest, ChangeNeedsTheOldPasswordAndSavesTheNewOne) {
  std::string admin = "Secret";
  int shown = 0;
  int saved = 0;
  std::vector<std::string> told;
  // The first old password differs from "Secret" in case alone, which the prompt would take but
  // the change refuses, so the dialog comes twice and one message is told.
  std::deque<std::optional<PasswordChange>> dialogs = {PasswordChange{"secret", "New1"}, PasswordChange{"Secret", "New1"}};
  EXPECT_TRUE(SetAdministrativePassword(
      admin, kMaster, Answers(dialogs, shown), [&](const std::string& text) { told.push_back(text); },
      [&] { ++saved; }));
  EXPECT_EQ(admin, "New1");
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(told, std::vector<std::string>{kWrongOldPasswordMessage});
  EXPECT_EQ(saved, 1);

  // Cancel changes nothing; an empty new password through the master removes the protection.
  dialogs = {std::nullopt};
  EXPECT_FALSE(SetAdministrativePassword(admin, kMaster, Answers(dialogs, shown), nullptr, [&] { ++saved; }));
  EXPECT_EQ(admin, "New1");
  dialogs = {PasswordChange{"KQ72", ""}};
  EXPECT_TRUE(SetAdministrativePassword(admin, kMaster, Answers(dialogs, shown), nullptr, [&] { ++saved; }));
  EXPECT_EQ(admin, "");
  // One save from each successful change; the cancelled dialog in between added none.
  EXPECT_EQ(saved, 2);
}

}  // namespace
}  // namespace halvoren::automation
