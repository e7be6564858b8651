#include "frame/date_lines.h"

#include <ctime>
#include <string_view>

#include "frame/text.h"

namespace zelto {

namespace {

constexpr std::string_view kGermanNames[][2] = {
    {"Sunday", "Sonntag"},     {"Monday", "Montag"},      {"Tuesday", "Dienstag"},
    {"Wednesday", "Mittwoch"}, {"Thursday", "Donnerstag"}, {"Friday", "Freitag"},
    {"Saturday", "Samstag"},   {"January", "Januar"},     {"February", "Februar"},
    {"March", "Maerz"},        {"April", "April"},        {"May", "Mai"},
    {"June", "Juni"},          {"July", "Juli"},          {"August", "August"},
    {"September", "September"}, {"October", "Oktober"},   {"November", "November"},
    {"December", "Dezember"}};

// strftime in the "C" locale (the process never sets LC_TIME): English names.
std::string FormatTime(const char* format, const std::tm& tm) {
  char buffer[256] = {};
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, n);
}

}  // namespace

std::string GermanizeNames(std::string text) {
  for (const auto& row : kGermanNames) {
    const int p = PosOf(text, row[0]);
    if (p == 0) continue;
    text = Left(text, p - 1) + std::string(row[1]) +
           Mid(text, p + static_cast<int>(row[0].size()), 0);
  }
  return text;
}

std::string DateLineAt(std::time_t t, int kind, bool yesterdayFormats) {
  static constexpr const char* kToday[] = {
      " %d %b ", "                    Von 0:00 bis %H:%M, %d %B %Y, %A",
      "MailerSessions ermittelt am %A, den %d %B %Y, %H:%M:%S von:",
      "MailerSession-Statistik vom %d.%m.%y Uhr %H:%M:%S"};
  static constexpr const char* kYesterday[] = {
      " %d %b ", "                    Von 0:00 bis 24:00, %d %B %Y, %A", "", ""};
  if (kind < 1 || kind > 4) return {};
  const char* format = (yesterdayFormats ? kYesterday : kToday)[kind - 1];
  const std::string text = FormatTime(format, LocalTime(t));
  return kind == 1 ? text : GermanizeNames(text);
}

std::string DateLineToday(const Clock& clock, int kind) {
  return DateLineAt(clock.now(), kind, false);
}

std::string DateLineYesterday(const Clock& clock, int kind) {
  return DateLineAt(clock.now() - 86400, kind, true);
}

}  // namespace zelto
