#include "frame/date_lines.h"

#include <ctime>
#include <string_view>

#include "frame/text.h"

namespace zelto {

namespace {

// strftime in the "C" locale (the process never sets LC_TIME): English names.
std::string FormatTime(const char* format, const std::tm& tm) {
  char buffer[256] = {};
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, n);
}

}  // namespace

namespace {

void Germanize(std::string& text, const CalendarName& name) {
  const int p = PosOf(text, name.english);
  if (p == 0) return;
  text = Left(text, p - 1) + std::string(name.german) +
         Mid(text, p + static_cast<int>(name.english.size()), 0);
}

}  // namespace

std::string GermanizeNames(std::string text) {
  for (const CalendarName& name : kWeekdayNames) Germanize(text, name);
  for (const CalendarName& name : kMonthNames) Germanize(text, name);
  return text;
}

std::string_view WeekdayName(int weekday, Language language) {
  const CalendarName& name = kWeekdayNames[static_cast<std::size_t>(weekday % 7)];
  return language == Language::kEnglish ? name.english : name.german;
}

std::string_view MonthName(int month, Language language) {
  const CalendarName& name = kMonthNames[static_cast<std::size_t>((month + 11) % 12)];
  return language == Language::kEnglish ? name.english : name.german;
}

namespace {

// The formats of each kind, in DateLineKind order: today's and yesterday's
// (which has no closing line or subject of its own), per language.
struct DateFormats {
  const char* today[4];
  const char* yesterday[4];
};

constexpr DateFormats kGermanFormats = {
    {" %d %b ", "                    Von 0:00 bis %H:%M, %d %B %Y, %A",
     "MailerSessions ermittelt am %A, den %d %B %Y, %H:%M:%S von:",
     "MailerSession-Statistik vom %d.%m.%y Uhr %H:%M:%S"},
    {" %d %b ", "                    Von 0:00 bis 24:00, %d %B %Y, %A", "", ""}};

constexpr DateFormats kEnglishFormats = {
    {" %d %b ", "                    From 0:00 to %H:%M, %d %B %Y, %A",
     "MailerSessions counted on %A, %d %B %Y, %H:%M:%S by:",
     "MailerSession statistics of %Y-%m-%d at %H:%M:%S"},
    {" %d %b ", "                    From 0:00 to 24:00, %d %B %Y, %A", "", ""}};

}  // namespace

std::string DateLineAt(std::time_t t, DateLineKind kind, bool yesterdayFormats, Language language) {
  const DateFormats& formats = language == Language::kEnglish ? kEnglishFormats : kGermanFormats;
  const char* format =
      (yesterdayFormats ? formats.yesterday : formats.today)[static_cast<std::size_t>(kind)];
  const std::string text = FormatTime(format, LocalTime(t));
  if (kind == DateLineKind::DayFilter || language == Language::kEnglish) return text;
  return GermanizeNames(text);
}

std::string DateLineToday(const Clock& clock, DateLineKind kind, Language language) {
  return DateLineAt(clock.now(), kind, false, language);
}

std::time_t YesterdayNoon(std::time_t now) {
  // Noon lies well inside the day whatever daylight saving does at its edges;
  // mktime carries day 0 back into the previous month (and year).
  std::tm day = LocalTime(now);
  day.tm_mday -= 1;
  day.tm_hour = 12;
  day.tm_min = 0;
  day.tm_sec = 0;
  day.tm_isdst = -1;
  return std::mktime(&day);
}

std::string DateLineYesterday(const Clock& clock, DateLineKind kind, Language language) {
  return DateLineAt(YesterdayNoon(clock.now()), kind, true, language);
}

}  // namespace zelto
