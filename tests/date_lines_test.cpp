/*
 * Checks the date texts of a report at fixed moments in a fixed time zone, so that the results
 * depend neither on the day nor on the machine. A moment built from local time goes into a Clock
 * that stands still, and the date line functions turn it into text for one kind of line and one
 * language. The time zone is state of the whole process: each test that works with local time sets
 * it first, and it has to be in place before a moment is computed.
 */
#include "frame/date_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

void UseBerlinTime() {
  setenv("TZ", "Europe/Berlin", 1);
  // Without tzset the C library may go on converting with the zone it read before.
  tzset();
}

Clock At(std::time_t t) {
  Clock clock;
  // The copy of t lets the clock outlive this call.
  clock.now = [t] { return t; };
  return clock;
}

using enum DateLineKind;

const std::string k20 = std::string(20, ' ');

TEST(DateLines, TodayAndYesterdayOfEveryKind) {
  UseBerlinTime();
  struct Case {
    int year, month, day, hour, minute, second;
    bool yesterday;
    DateLineKind kind;
    std::string want;
  };
  // A line about today ends at the minute of the clock, one about yesterday at 24:00. Closing and
  // Subject have no text for yesterday.
  const Case cases[] = {
      {2026, 12, 15, 14, 7, 33, false, DayFilter, " 15 Dec "},
      {2026, 12, 15, 14, 7, 33, true, DayFilter, " 14 Dec "},
      {2026, 12, 15, 14, 7, 33, false, Period,
       k20 + "Von 0:00 bis 14:07, 15 Dezember 2026, Dienstag"},
      {2026, 12, 15, 14, 7, 33, true, Period, k20 + "Von 0:00 bis 24:00, 14 Dezember 2026, Montag"},
      {2026, 12, 15, 14, 7, 33, false, Closing,
       "MailerSessions ermittelt am Dienstag, den 15 Dezember 2026, 14:07:33 von:"},
      {2026, 12, 15, 14, 7, 33, false, Subject,
       "MailerSession-Statistik vom 15.12.26 Uhr 14:07:33"},
      {2026, 12, 15, 14, 7, 33, true, Closing, ""},
      {2026, 12, 15, 14, 7, 33, true, Subject, ""},
      // Across a month end in a leap year and across a year end.
      {2024, 3, 1, 10, 0, 0, true, DayFilter, " 29 Feb "},
      {2024, 3, 1, 10, 0, 0, true, Period, k20 + "Von 0:00 bis 24:00, 29 Februar 2024, Donnerstag"},
      {2026, 1, 1, 0, 5, 0, true, DayFilter, " 31 Dec "},
      {2026, 1, 1, 0, 5, 0, true, Period, k20 + "Von 0:00 bis 24:00, 31 Dezember 2025, Mittwoch"},
      // The day filter keeps the English month; days below 10 keep their zero.
      {2026, 5, 5, 9, 1, 2, false, DayFilter, " 05 May "},
      {2026, 5, 5, 9, 1, 2, false, Period, k20 + "Von 0:00 bis 09:01, 05 Mai 2026, Dienstag"},
      // The longest text: Donnerstag and September.
      {2026, 9, 3, 23, 59, 59, false, Closing,
       "MailerSessions ermittelt am Donnerstag, den 03 September 2026, 23:59:59 von:"},
      {2026, 3, 2, 8, 0, 0, false, Closing,
       "MailerSessions ermittelt am Montag, den 02 Maerz 2026, 08:00:00 von:"},
  };
  for (const Case& c : cases) {
    const Clock clock = At(test::LocalInstant(c.year, c.month, c.day, c.hour, c.minute, c.second));
    const std::string got =
        c.yesterday ? DateLineYesterday(clock, c.kind) : DateLineToday(clock, c.kind);
    EXPECT_EQ(got, c.want) << c.year << "-" << c.month << "-" << c.day << " " << c.want;
  }
}

TEST(DateLines, EnglishDateLinesOfEveryKind) {
  UseBerlinTime();
  const Clock clock = At(test::LocalInstant(2026, 9, 3, 23, 59, 59));
  // Without a language argument, as in the table above, the texts are German.
  const Language en = Language::kEnglish;
  EXPECT_EQ(DateLineToday(clock, DayFilter, en), " 03 Sep ");
  EXPECT_EQ(DateLineToday(clock, Period, en),
            k20 + "From 0:00 to 23:59, 03 September 2026, Thursday");
  EXPECT_EQ(DateLineToday(clock, Closing, en),
            "MailerSessions counted on Thursday, 03 September 2026, 23:59:59 by:");
  EXPECT_EQ(DateLineToday(clock, Subject, en),
            "MailerSession statistics of 2026-09-03 at 23:59:59");
  EXPECT_EQ(DateLineYesterday(clock, DayFilter, en), " 02 Sep ");
  EXPECT_EQ(DateLineYesterday(clock, Period, en),
            k20 + "From 0:00 to 24:00, 02 September 2026, Wednesday");
  // Weekdays count from 0 for Sunday, months from 1 for January.
  EXPECT_EQ(WeekdayName(0, en), "Sunday");
  EXPECT_EQ(WeekdayName(6, Language::kGerman), "Samstag");
  EXPECT_EQ(MonthName(1, en), "January");
  EXPECT_EQ(MonthName(3, Language::kGerman), "Maerz");
  EXPECT_EQ(MonthName(12, Language::kGerman), "Dezember");
}

// Yesterday is the calendar day before today, also on the days on which
// summer time begins (23 hours) or ends (25 hours) and on the day after:
// now - 86,400 s would give the day before yesterday after the short day and
// today late on the long day.
TEST(DateLines, YesterdayIsTheCalendarDayBeforeAroundSummerTimeChanges) {
  struct Zone {
    const char* tz;
    int month, day;  // a day of a change; runs on it and on the day after
    const char* want[2];
  };
  const Zone zones[] = {
      {"Europe/Berlin", 3, 29, {" 28 Mar ", " 29 Mar "}},
      {"Europe/Berlin", 10, 25, {" 24 Oct ", " 25 Oct "}},
      {"America/New_York", 3, 8, {" 07 Mar ", " 08 Mar "}},
      {"America/New_York", 11, 1, {" 31 Oct ", " 01 Nov "}},
  };
  // No time lies between 02:00 and 03:00, an hour that both zones skip in spring. At 00:05 on 30
  // March in Berlin, 86,400 s earlier is 23:05 on the 28th; at 23:59 on 25 October it is 00:59 on
  // the same day.
  const int times[][2] = {{0, 5}, {0, 59}, {1, 30}, {3, 0}, {23, 59}};
  for (const Zone& zone : zones) {
    setenv("TZ", zone.tz, 1);
    tzset();
    for (int after = 0; after < 2; ++after) {
      for (const auto& time : times) {
        const Clock clock =
            At(test::LocalInstant(2026, zone.month, zone.day + after, time[0], time[1], 0));
        EXPECT_EQ(DateLineYesterday(clock, DayFilter), zone.want[after])
            << zone.tz << " 2026-" << zone.month << "-" << zone.day + after << " " << time[0] << ":"
            << time[1];
      }
    }
  }
  // The loop leaves the process in New York time, so the zone goes back before the next moment is
  // computed.
  UseBerlinTime();
  EXPECT_EQ(DateLineYesterday(At(test::LocalInstant(2026, 3, 30, 0, 5, 0)), Period),
            k20 + "Von 0:00 bis 24:00, 29 Maerz 2026, Sonntag");
}

TEST(DateLines, GermanizeReplacesTheFirstOccurrenceOfEachName) {
  // Only the first May changes. A name is also found inside a longer word, so Mondays becomes
  // Montags.
  EXPECT_EQ(GermanizeNames("May May, Sunday March"), "Mai May, Sonntag Maerz");
  EXPECT_EQ(GermanizeNames("Mondays in October"), "Montags in Oktober");
  EXPECT_EQ(GermanizeNames(""), "");
}

TEST(DateLines, AnalysedDayFollowsTheRun) {
  UseBerlinTime();
  test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
  EXPECT_EQ(AnalysedDayText(t.run, DayFilter), " 15 Dec ");
  t.run.yesterday = true;
  EXPECT_EQ(AnalysedDayText(t.run, DayFilter), " 14 Dec ");
  EXPECT_EQ(AnalysedDayText(t.run, Period), k20 + "Von 0:00 bis 24:00, 14 Dezember 2026, Montag");
  // A given day takes precedence over the yesterday flag, which is still set: the text names 3
  // November and not the 2nd.
  t.run.analysedDay = test::LocalInstant(2026, 11, 3, 12, 0, 0);
  EXPECT_EQ(AnalysedDayText(t.run, DayFilter), " 03 Nov ");
  EXPECT_EQ(AnalysedDayText(t.run, Period), k20 + "Von 0:00 bis 24:00, 03 November 2026, Dienstag");
  EXPECT_EQ(AnalysedYear(t.run), 2026);
  t.run.analysedDay = test::LocalInstant(2024, 2, 29, 12, 0, 0);
  EXPECT_EQ(AnalysedYear(t.run), 2024);
  // Five minutes into 2027 the year depends on the flag: the day before is 31 December 2026.
  test::TestRun newYear(test::LocalInstant(2027, 1, 1, 0, 5, 0));
  EXPECT_EQ(AnalysedYear(newYear.run), 2027);
  newYear.run.yesterday = true;
  EXPECT_EQ(AnalysedYear(newYear.run), 2026);
}

}  // namespace
}  // namespace zelto
