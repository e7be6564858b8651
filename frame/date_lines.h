// The dated texts of a run: the day filter, the report's period line and
// closing line, and the subject of posted messages, in the report's language
// (German unless asked otherwise). The day filter is always English: it must
// match the month abbreviation of the mailer logs.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "frame/clock.h"
#include "frame/language.h"

namespace zelto {

// The English names of the "C" locale and the German ones, weekdays in
// tm_wday order (Sunday first), months in tm_mon order. The abbreviations of
// the logs, the run log and the FidoNet date are their first letters.
struct CalendarName {
  std::string_view english;
  std::string_view german;
};
inline constexpr CalendarName kWeekdayNames[7] = {
    {"Sunday", "Sonntag"},     {"Monday", "Montag"},       {"Tuesday", "Dienstag"},
    {"Wednesday", "Mittwoch"}, {"Thursday", "Donnerstag"}, {"Friday", "Freitag"},
    {"Saturday", "Samstag"}};
inline constexpr CalendarName kMonthNames[12] = {
    {"January", "Januar"},  {"February", "Februar"},  {"March", "Maerz"},
    {"April", "April"},     {"May", "Mai"},           {"June", "Juni"},
    {"July", "Juli"},       {"August", "August"},     {"September", "September"},
    {"October", "Oktober"}, {"November", "November"}, {"December", "Dezember"}};

// The name of a weekday (tm_wday, Sunday 0) and of a month (1 to 12) in a
// language.
std::string_view WeekdayName(int weekday, Language language);
std::string_view MonthName(int month, Language language);

enum class DateLineKind {
  DayFilter,  // " 15 Dec ", as the mailer logs date their lines
  Period,     // the report's period line
  Closing,    // the report's closing line
  Subject,    // the subject of posted messages
};

// The text of the kind for the present moment.
std::string DateLineToday(const Clock& clock, DateLineKind kind,
                          Language language = Language::kGerman);

// Local noon of the calendar day before the day of now. Not now - 86,400 s:
// after the 23-hour day that starts summer time, that instant lies on the day
// before yesterday in the first hour after midnight.
std::time_t YesterdayNoon(std::time_t now);

// The text of the kind for yesterday, the calendar day before today (the day
// filter and the period line; the others give "").
std::string DateLineYesterday(const Clock& clock, DateLineKind kind,
                              Language language = Language::kGerman);

// The text of the kind for instant t, with the today or the yesterday formats.
std::string DateLineAt(std::time_t t, DateLineKind kind, bool yesterdayFormats,
                       Language language = Language::kGerman);

// Replaces the first occurrence of every English weekday and month name by
// the German one, in table order.
std::string GermanizeNames(std::string text);

}  // namespace zelto
