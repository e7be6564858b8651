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

std::string DateLineAt(std::time_t t, DateLineKind kind, bool yesterdayFormats) {
  static constexpr const char* kToday[] = {
      " %d %b ", "                    Von 0:00 bis %H:%M, %d %B %Y, %A",
      "MailerSessions ermittelt am %A, den %d %B %Y, %H:%M:%S von:",
      "MailerSession-Statistik vom %d.%m.%y Uhr %H:%M:%S"};
  static constexpr const char* kYesterday[] = {
      " %d %b ", "                    Von 0:00 bis 24:00, %d %B %Y, %A", "", ""};
  const char* format = (yesterdayFormats ? kYesterday : kToday)[static_cast<std::size_t>(kind)];
  const std::string text = FormatTime(format, LocalTime(t));
  return kind == DateLineKind::DayFilter ? text : GermanizeNames(text);
}

std::string DateLineToday(const Clock& clock, DateLineKind kind) {
  return DateLineAt(clock.now(), kind, false);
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

std::string DateLineYesterday(const Clock& clock, DateLineKind kind) {
  return DateLineAt(YesterdayNoon(clock.now()), kind, true);
}

}  // namespace zelto
