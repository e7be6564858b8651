/*
 * Checks the calendar arithmetic against tables of worked-out dates: day steps, ISO weeks, month
 * lengths and the local hours in a range of days. The date functions get plain values and their
 * results are compared directly. LocalHours also depends on the time zone of the process, so its
 * test switches TZ for each case and puts the former setting back at the end.
 */
#include "frame/calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace zelto {
namespace {

TEST(Calendar, DatesCountAcrossMonthsYearsAndLeapDays) {
  // The step of -1099 days crosses one leap day: from 10 March 2026 back to 7 March 2023 it is 3 *
  // 365 + 1 + 3 days.
  struct Case {
    LocalDate from;
    int days;
    LocalDate to;
  } const cases[] = {
      {{2024, 2, 28}, 1, {2024, 2, 29}},    {{2024, 3, 1}, -1, {2024, 2, 29}},
      {{2100, 2, 28}, 1, {2100, 3, 1}},     {{1999, 12, 31}, 1, {2000, 1, 1}},
      {{2026, 3, 10}, -1099, {2023, 3, 7}}, {{1969, 12, 31}, 1, {1970, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddDays(c.from, c.days), c.to) << DateText(c.from) << " " << c.days;
  }
  EXPECT_EQ(DateText({2026, 3, 7}), "2026-03-07");
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DateOfNumber(-1), (LocalDate{1969, 12, 31}));
  // Both ends of a range count: 25 to 28 February are four days, 1 to 3 March three.
  EXPECT_EQ(DayCount({{2026, 2, 25}, {2026, 3, 3}}), 7);
  EXPECT_EQ(DayCount({{2026, 3, 1}, {2026, 3, 1}}), 1);
}

// Weeks at the turns of years, where the first days of January belong to
// the year before or the last days of December to the next (checked against
// a printed ISO calendar).
TEST(Calendar, IsoWeeksAtTheTurnOfTheYear) {
  struct Case {
    LocalDate date;
    int weekday;
    IsoWeek week;
  } const cases[] = {
      {{2026, 3, 23}, 1, {2026, 13}}, {{2026, 3, 29}, 7, {2026, 13}},
      {{2021, 1, 1}, 5, {2020, 53}},  {{2021, 1, 4}, 1, {2021, 1}},
      {{2024, 12, 30}, 1, {2025, 1}}, {{2025, 12, 31}, 3, {2026, 1}},
      {{2027, 1, 3}, 7, {2026, 53}},  {{2027, 1, 4}, 1, {2027, 1}},
      {{2016, 1, 3}, 7, {2015, 53}},  {{2000, 2, 29}, 2, {2000, 9}},
      {{1970, 1, 1}, 4, {1970, 1}},   {{1969, 12, 29}, 1, {1970, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsoWeekday(c.date), c.weekday) << DateText(c.date);
    EXPECT_EQ(IsoWeekOf(c.date), c.week) << DateText(c.date);
  }
  EXPECT_EQ(MondayOf({2026, 13}), (LocalDate{2026, 3, 23}));
  // ISO week 1 is the week that holds 4 January. In 2026 that day is a Sunday, so the week's
  // Monday still lies in December 2025.
  EXPECT_EQ(MondayOf({2026, 1}), (LocalDate{2025, 12, 29}));
  EXPECT_EQ(MondayOf({2020, 53}), (LocalDate{2020, 12, 28}));
  EXPECT_EQ(MondayOf({2021, 1}), (LocalDate{2021, 1, 4}));
  EXPECT_EQ(IsoWeeksIn(2020), 53);
  EXPECT_EQ(IsoWeeksIn(2026), 53);
  EXPECT_EQ(IsoWeeksIn(2025), 52);
  EXPECT_EQ(IsoWeeksIn(2027), 52);
}

TEST(Calendar, DaysOfMonths) {
  EXPECT_EQ(DaysInMonth(2026, 1), 31);
  EXPECT_EQ(DaysInMonth(2026, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2026, 4), 30);
  EXPECT_EQ(DaysInMonth(2026, 12), 31);
}

// Local hours count the clock changes: Berlin's spring change (29 March
// 2026) takes an hour from its week and month, the autumn one (25 October)
// adds one; New York changes on other days.
TEST(Calendar, LocalHoursCountTheClockChanges) {
  // Over the whole year the two Berlin changes cancel out, which leaves 365 * 24 = 8760 hours.
  struct Case {
    const char* tz;
    DayRange range;
    std::int64_t hours;
  } const cases[] = {
      {"Europe/Berlin", {{2026, 3, 23}, {2026, 3, 29}}, 167},
      {"Europe/Berlin", {{2026, 10, 19}, {2026, 10, 25}}, 169},
      {"Europe/Berlin", {{2026, 3, 16}, {2026, 3, 22}}, 168},
      {"Europe/Berlin", {{2026, 3, 1}, {2026, 3, 31}}, 743},
      {"Europe/Berlin", {{2026, 3, 29}, {2026, 3, 29}}, 23},
      {"Europe/Berlin", {{2026, 1, 1}, {2026, 12, 31}}, 8760},
      {"America/New_York", {{2026, 3, 23}, {2026, 3, 29}}, 168},
      {"America/New_York", {{2026, 3, 8}, {2026, 3, 8}}, 23},
      {"UTC", {{2026, 3, 1}, {2026, 3, 12}}, 288},
  };
  const char* const before = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = before != nullptr ? before : "";
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    tzset();
    EXPECT_EQ(LocalHours(c.range), c.hours) << c.tz << " " << DateText(c.range.first);
  }
  if (before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    // An empty TZ and an unset one can mean different zones to the C library, so a variable that
    // was not there is removed again.
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace zelto
