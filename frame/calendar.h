// Calendar days in local time: the key of a day in the history, and the
// arithmetic of weeks and months that a period report needs. Dates are
// proleptic Gregorian; a day is counted from local midnight to local
// midnight, so a day on which the clocks change has 23 or 25 hours.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <string>

namespace zelto {

// A local calendar date.
struct LocalDate {
  int year, month, day;
  auto operator<=>(const LocalDate&) const = default;
};

// Days from first to last, both included.
struct DayRange {
  LocalDate first, last;
  bool operator==(const DayRange&) const = default;
};

// "YYYY-MM-DD", the form a day is stored under.
std::string DateText(LocalDate date);

// Days since 1970-01-01 (negative before), and the date of such a number.
std::int64_t DayNumber(LocalDate date);
LocalDate DateOfNumber(std::int64_t number);

// Local midnight at the start of the date, as mktime finds it (the clock
// change decides whether that day is summer time).
std::time_t LocalMidnight(LocalDate date);

// The instant in local time as ISO 8601 with its offset from UTC,
// "2026-03-29T00:00:00+01:00" (seconds of an odd offset are left out).
std::string IsoInstant(std::time_t instant);

// The local calendar date of an instant.
LocalDate LocalDateOf(std::time_t instant);

// The date `days` days later (earlier when negative).
LocalDate AddDays(LocalDate date, int days);

// 1 for Monday to 7 for Sunday, as ISO 8601 counts the days of a week.
int IsoWeekday(LocalDate date);

// An ISO 8601 week: weeks run Monday to Sunday, and week 1 of a year is the
// one holding its first Thursday, so the first days of January may belong
// to the last week of the year before, and the last days of December to
// week 1 of the next.
struct IsoWeek {
  int year, week;
  bool operator==(const IsoWeek&) const = default;
};

IsoWeek IsoWeekOf(LocalDate date);

// The Monday that begins the week.
LocalDate MondayOf(IsoWeek week);

// How many ISO weeks the year has: 52, or 53.
int IsoWeeksIn(int year);

// Days of the month (1-12) in the year.
int DaysInMonth(int year, int month);

// Days of the range, both ends included.
int DayCount(DayRange range);

// The hours from local midnight of the range's first day to local midnight
// after its last, in the process's time zone: a week with the spring clock
// change has 167, one with the autumn change 169.
std::int64_t LocalHours(DayRange range);

}  // namespace zelto
