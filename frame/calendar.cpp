/*
 * Turns dates into serial day numbers and back, so that steps and differences between dates are
 * integer arithmetic untouched by clock changes. The week functions, AddDays and DayCount rest on
 * that pair. The time zone enters through LocalMidnight and LocalTime; LocalHours combines both
 * sides, stepping by day number and then measuring between real midnights.
 */
#include "frame/calendar.h"

#include <cstdio>
#include <ctime>

#include "frame/clock.h"

namespace zelto {

std::time_t LocalMidnight(LocalDate date) {
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  // The 0 left by tm{} would claim standard time and could put a summer midnight an hour off.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string DateText(LocalDate date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Howard Hinnant's civil calendar algorithms: the year taken from March, so
// that the leap day ends it, in eras of 400 years of 146,097 days.
std::int64_t DayNumber(LocalDate date) {
  const int y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted to round down: y = -1 gives era
  // -1, year 399 of it.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the days before month m: for May, 308 / 5 = 61.
  const int dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // The subtraction makes 1970-01-01 day 0: 4 * 146097 + 135080 - 719468.
  return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

LocalDate DateOfNumber(std::int64_t number) {
  const std::int64_t z = number + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // Leap days come out before the division; the last term keeps the era's final day, 146096, in
  // year 399 instead of 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

LocalDate AddDays(LocalDate date, int days) { return DateOfNumber(DayNumber(date) + days); }

// 1970-01-01 was a Thursday.
int IsoWeekday(LocalDate date) {
  // The remainder is negative before 1970, hence + 7; + 3 makes Monday 0.
  const std::int64_t sinceMonday = (DayNumber(date) % 7 + 7 + 3) % 7;
  return static_cast<int>(sinceMonday) + 1;
}

// A week belongs to the year of its Thursday.
IsoWeek IsoWeekOf(LocalDate date) {
  // Friday 2027-01-01 moves to Thursday 2026-12-31, day 364 counted from 0, so week 53 of 2026.
  const LocalDate thursday = AddDays(date, 4 - IsoWeekday(date));
  const std::int64_t dayOfYear = DayNumber(thursday) - DayNumber({thursday.year, 1, 1});
  return {thursday.year, static_cast<int>(dayOfYear / 7) + 1};
}

// 4 January always lies in week 1.
LocalDate MondayOf(IsoWeek week) {
  const LocalDate fourth{week.year, 1, 4};
  return AddDays(fourth, 7 * (week.week - 1) - (IsoWeekday(fourth) - 1));
}

// 28 December always lies in the year's last week.
int IsoWeeksIn(int year) { return IsoWeekOf({year, 12, 28}).week; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

int DayCount(DayRange range) {
  return static_cast<int>(DayNumber(range.last) - DayNumber(range.first) + 1);
}

std::int64_t LocalHours(DayRange range) {
  const std::time_t from = LocalMidnight(range.first);
  // Adding 24 hours to the last midnight would miss a clock change on that day.
  const std::time_t to = LocalMidnight(AddDays(range.last, 1));
  return static_cast<std::int64_t>(std::difftime(to, from)) / 3600;
}

std::string IsoInstant(std::time_t instant) {
  const std::tm local = LocalTime(instant);
  const long offset = local.tm_gmtoff;
  // Dropping the sign first keeps both parts non-negative: -12600 seconds becomes 210 minutes,
  // "-03:30".
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

LocalDate LocalDateOf(std::time_t instant) {
  const std::tm day = LocalTime(instant);
  return {day.tm_year + 1900, day.tm_mon + 1, day.tm_mday};
}

}  // namespace zelto
