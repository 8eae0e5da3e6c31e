/*
 * Checks the date, time and separator texts built from packed DOS times, in the C locale and
 * before any locale is loaded, where both must give the same forms.
 */
#include "platform/locale_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cctype>

#include "platform/dos_time.h"

namespace halvoren::platform {
namespace {

// An even second, which the two-second steps of the packed form keep unchanged.
const std::uint32_t kAfternoon = PackDosDateTime({2024, 3, 5, 14, 7, 8});
const std::uint32_t kMidnight = PackDosDateTime({1999, 12, 31, 0, 0, 0});

void ExpectCForms() {
  EXPECT_EQ(ShortDateText(kAfternoon), "03/05/24");
  EXPECT_EQ(LongTimeText(kAfternoon), "14:07:08");
  EXPECT_EQ(DateTimeText(kAfternoon), "03/05/24 14:07:08");
  // A time of exactly midnight is left out of the combined text, though LongTimeText still shows
  // it.
  EXPECT_EQ(DateTimeText(kMidnight), "12/31/99");
  EXPECT_EQ(LongTimeText(kMidnight), "00:00:00");
  EXPECT_EQ(ThousandsSeparator(), ',');
  EXPECT_EQ(DecimalSeparator(), '.');
}

TEST(LocaleFormatTest, CLocaleForms) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  LoadLocaleFormats();
  ExpectCForms();
  EXPECT_EQ(DateTimeText(PackDosDateTime({2024, 3, 5, 0, 0, 2})), "03/05/24 00:00:02");
}

TEST(LocaleFormatTest, FormsWithoutLoadingTheLocale) {
  // In a fresh copy of the program, so that no earlier test has loaded the locale.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failed checks in the child process do not reach the parent by themselves, so the exit code
  // carries them.
  EXPECT_EXIT(
      {
        ExpectCForms();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// True when `text` has the shape of `form`, where '9' stands for any digit.
bool HasForm(const std::string& text, const std::string& form) {
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    // The cast keeps bytes above 127 from reaching isdigit as negative values, which is undefined.
    const bool fits = form[i] == '9' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == form[i];
    if (!fits) return false;
  }
  return true;
}

TEST(LocaleFormatTest, TimeStampNowHasSeconds) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  LoadLocaleFormats();
  const std::string stamp = TimeStampNow();
  // The short form is right when the clock stands at midnight.
  EXPECT_TRUE(HasForm(stamp, "99/99/99 99:99:99") || HasForm(stamp, "99/99/99")) << stamp;
}

}  // namespace
}  // namespace halvoren::platform
