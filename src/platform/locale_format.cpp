#include "platform/locale_format.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/dos_time.h"
#include "platform/file_system.h"

namespace halvoren::platform {

namespace {

struct Formats {
  std::string ShortDate = "%m/%d/%y";
  std::string LongTime = "%H:%M:%S";
  char Thousands = ',';
  char Decimal = '.';
};

std::mutex& FormatsMutex() {
  static std::mutex mutex;
  return mutex;
}

Formats& LoadedFormats() {
  static Formats formats;
  return formats;
}

Formats CurrentFormats() {
  std::lock_guard lock(FormatsMutex());
  return LoadedFormats();
}

// The separators are single bytes in this program; a multi-byte one (a UTF-8 no-break space in
// many European locales) becomes a plain blank, anything else the C form.
char SeparatorOf(const char* text, char fallback) {
  if (text == nullptr || text[0] == '\0') return fallback;
  if (text[1] == '\0') return text[0];
  if (std::strcmp(text, "\xC2\xA0") == 0 || std::strcmp(text, "\xE2\x80\xAF") == 0) return ' ';
  return fallback;
}

std::string Format(const std::string& format, const std::tm& tm) {
  char buffer[256];
  const std::size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &tm);
  return std::string(buffer, length);
}

std::tm TmOfDosTime(std::uint32_t dosTime) {
  std::tm tm = CalendarOfDosTime(dosTime);
  // Week day and day of the year for formats that show them; the fields themselves are shown as
  // packed, also when they do not form a real date.
  std::tm calendar = tm;
  if (timegm(&calendar) != static_cast<std::time_t>(-1)) {
    tm.tm_wday = calendar.tm_wday;
    tm.tm_yday = calendar.tm_yday;
  }
  return tm;
}

bool IsMidnight(const std::tm& tm) { return tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0; }

std::string DateTimeOf(const std::tm& tm) {
  const Formats formats = CurrentFormats();
  std::string text = Format(formats.ShortDate, tm);
  if (!IsMidnight(tm)) text += ' ' + Format(formats.LongTime, tm);
  return text;
}

}  // namespace

void LoadLocaleFormats() {
  // Without TZ the C library looks at /etc/localtime again at every time conversion, which is
  // a status call per copied file; naming the same file once keeps the zone and drops the calls.
  if (std::getenv("TZ") == nullptr) {
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
  }
  Formats formats;
  const char* date = nl_langinfo(D_FMT);
  if (date != nullptr && date[0] != '\0') formats.ShortDate = date;
  const char* time = nl_langinfo(T_FMT);
  if (time != nullptr && time[0] != '\0') formats.LongTime = time;
  if (const std::lconv* conv = std::localeconv()) {
    formats.Thousands = SeparatorOf(conv->thousands_sep, ',');
    formats.Decimal = SeparatorOf(conv->decimal_point, '.');
  }
  std::lock_guard lock(FormatsMutex());
  LoadedFormats() = formats;
}

std::string ShortDateText(std::uint32_t dosTime) { return Format(CurrentFormats().ShortDate, TmOfDosTime(dosTime)); }

std::string LongTimeText(std::uint32_t dosTime) { return Format(CurrentFormats().LongTime, TmOfDosTime(dosTime)); }

std::string DateTimeText(std::uint32_t dosTime) { return DateTimeOf(TmOfDosTime(dosTime)); }

std::string TimeStampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr) return DateTimeText(kDosTimeFloor);
  return DateTimeOf(tm);
}

char ThousandsSeparator() { return CurrentFormats().Thousands; }

char DecimalSeparator() { return CurrentFormats().Decimal; }

}  // namespace halvoren::platform
