#include "analysis/log_years.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "analysis/dialects.h"
#include "analysis/driver.h"
#include "frame/text.h"
#include "run/stages.h"
#include "statistics_rows.h"
#include "test_support.h"

namespace zelto {
namespace {

using test::Grid;
using test::Rows;

// The stretch starts of a log fed in pieces of every size from 1 to 11 and
// whole; all must agree.
std::vector<std::uint64_t> Starts(const std::string& log) {
  YearStretches whole;
  ScanYearStretches(whole, log);
  for (std::size_t piece = 1; piece <= 11; ++piece) {
    YearStretches years;
    for (std::size_t at = 0; at < log.size(); at += piece) {
      ScanYearStretches(years, std::string_view(log).substr(at, piece));
    }
    EXPECT_EQ(years.starts, whole.starts) << "pieces of " << piece << " in:\n" << log;
  }
  return whole.starts;
}

TEST(LogYears, AMonthMoreThanSixBelowThePreviousStartsANewYear) {
  struct Case {
    const char* what;
    std::string log;
    std::vector<std::uint64_t> starts;
  };
  const std::string nov = "+ 30 Nov 23:00:00 x\n";  // 20 bytes a line
  const std::string dec = "+ 31 Dec 23:59:59 x\n";
  const std::string jan = "  01 Jan 00:00:01 x\n";
  const std::string may = "* 02 May 10:00:00 x\n";
  const std::string jun = "* 02 Jun 10:00:00 x\n";
  const std::string oct = ": 30 Oct 23:00:00 x\n";
  const Case cases[] = {
      {"one year", nov + dec + dec, {}},
      {"the turn of the year", nov + dec + jan + jan, {40}},
      {"three years", dec + jan + may + nov + dec + jan, {20, 100}},
      {"a clock set back a month", nov + oct + nov, {}},
      {"set back six months", dec + jun + dec, {}},
      {"set back seven months", dec + may + dec, {20}},
      // Lines without a time stamp neither start a year nor interrupt one;
      // the month must be spelled as the C locale writes it.
      {"lines without a stamp",
       dec + "\n;; note\n+ 01 DEC 00:00:00\n" + "x 1 Jan 00:00\n\n" + jan,
       {20 + 1 + 8 + 18 + 14 + 1}},
      {"a stamp without its line end", dec + "+ 01 Jan ", {20}},
      {"a line too short for a stamp", dec + "+ 01 Jan", {}},
      {"the first line of a log", jan + dec + jan, {40}},
      {"CR LF line ends", "+ 31 Dec 23:59:59 x\r\n+ 01 Jan 00:00:00 x\r\n", {21}},
  };
  for (const Case& c : cases) EXPECT_EQ(Starts(c.log), c.starts) << c.what;

  YearStretches years;
  ScanYearStretches(years, dec + jan + may + nov + dec + jan);
  EXPECT_EQ(StretchCount(years), 3u);
  const std::pair<std::uint64_t, std::size_t> at[] = {{0, 0},  {19, 0},  {20, 1},
                                                      {99, 1}, {100, 2}, {500, 2}};
  for (const auto& [offset, stretch] : at) EXPECT_EQ(StretchAt(years, offset), stretch) << offset;
}

// The vector search passes over lines 16 or 32 bytes at a time; on random
// lines of random months (mostly the month before, as in a log) it must find
// the same year starts as a look at every line, in whatever pieces it reads.
// A log of 40,000 lines whose month jumps at random (a clock set anywhere,
// about every changeEvery lines),
// mixed with lines that have no time stamp or half of one; `want` gets the
// offsets of the lines that a look at every line finds to begin a new year.
std::string RandomYearLog(std::mt19937& random, std::vector<std::uint64_t>& want,
                          unsigned changeEvery = 200) {
  const auto pick = [&](unsigned n) { return static_cast<int>(random() % n); };
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string log;
  int month = 0, previous = 0;
  for (int i = 0; i < 40000; ++i) {
    if (pick(changeEvery) == 0) month = pick(12);
    std::string line;
    switch (pick(20)) {
      case 0:
        line = "";
        break;
      case 1:
        line = std::string(static_cast<std::size_t>(pick(9)), 'x');
        break;
      case 2:
        line = Format("+ 1%d %s", pick(10), months[pick(12)]);
        break;  // no blank behind
      case 3:
        line = Format("+ %02d %s ", pick(31), months[pick(12)]);
        break;  // a stamp, ends there
      default:
        line = Format("%c %02d %s %02d:%02d:%02d x%s", "+ :*"[pick(4)], 1 + pick(28), months[month],
                      pick(24), pick(60), pick(60),
                      std::string(static_cast<std::size_t>(pick(90)), 'y').c_str());
    }
    const int m = line.size() >= 9 ? TimeStampMonth((line + " ").c_str()) : 0;
    if (m != 0) {
      if (previous != 0 && m < previous - 6) want.push_back(log.size());
      previous = m;
    }
    log += line + (pick(10) == 0 ? "\r\n" : "\n");
  }
  return log;
}

TEST(LogYears, TheScanFindsWhatALookAtEveryLineFinds) {
  std::mt19937 random(20261216);
  const auto pick = [&](unsigned n) { return static_cast<int>(random() % n); };
  std::vector<std::uint64_t> want;
  const std::string log = RandomYearLog(random, want);
  ASSERT_GT(want.size(), 3u);
  for (int round = 0; round < 4; ++round) {
    YearStretches years;
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t piece =
          round == 0 ? log.size() : 1 + static_cast<std::size_t>(pick(round == 1 ? 40 : 5000));
      ScanYearStretches(years, std::string_view(log).substr(at, piece));
      at += piece;
    }
    EXPECT_EQ(years.starts, want) << round;
  }
}

// Skimming the bytes up to some point and scanning the rest notes the same
// year turns behind that point as scanning everything: the month that
// skimming leaves is the one that counts.
TEST(LogYears, SkimmingLeavesTheMonthThatTheTurnsBehindItNeed) {
  std::mt19937 random(1612);
  std::vector<std::uint64_t> want;
  const std::string log = RandomYearLog(random, want, 3);
  ASSERT_GT(want.size(), 3u);
  for (int round = 0; round < 300; ++round) {
    const std::size_t chunk = 1 + random() % (round % 2 ? 64 : 70000);
    const std::size_t skimmed = random() % log.size();
    YearStretches years;
    std::size_t at = 0;
    for (; at < skimmed; at += chunk) {
      SkimYearStretches(years, std::string_view(log).substr(at, chunk));
    }
    const std::size_t skimmedTo = at;
    for (; at < log.size(); at += chunk) {
      ScanYearStretches(years, std::string_view(log).substr(at, chunk));
    }
    // Scanned from `at` on, the chunk boundary behind the skimmed bytes.
    std::vector<std::uint64_t> got, behind;
    for (const std::uint64_t start : years.starts) {
      if (start >= skimmedTo) got.push_back(start);
    }
    for (const std::uint64_t start : want) {
      if (start >= skimmedTo) behind.push_back(start);
    }
    EXPECT_EQ(got, behind) << "chunks of " << chunk << ", skimmed up to " << skimmedTo;
  }
}

// A generated BINK log of one session a day at 12:00, whose bytes received
// tell the day: on the days that the test asks about, the year and a serial
// number; on every other day 1 byte.
struct YearLog {
  std::string text;
  int serial = 0;

  void Line(const char* mark, const std::tm& day, const std::string& time,
            const std::string& text_) {
    char date[16];
    std::strftime(date, sizeof date, "%d %b", &day);
    text += Format("%s %s %s.00 BINK %s\n", mark, date, time.c_str(), text_.c_str());
  }
  void Session(const std::tm& day, const std::string& time, std::int64_t received) {
    Line("+", day, time, "'CONNECT 33600/ARQ'");
    Line(" ", day, time,
         Format("Received: 1/%lld Sent: 0/0 Total: 1/1 CPS: 1", static_cast<long long>(received)));
    Line("*", day, time, "Seconds: 10  Tariff: 0  Fee: 0  RFee: 0  System: 1:2/3@fidonet");
  }
  // Every day from first to last (local noon instants), with the marked days.
  void Days(std::time_t first, std::time_t last, int markMonth, int markDay) {
    for (std::time_t t = first; t <= last; t += 86400) {
      const std::tm day = LocalTime(t);
      const bool marked = day.tm_mon + 1 == markMonth && day.tm_mday == markDay;
      Session(day, "12:00:00", marked ? (day.tm_year + 1900) * 10 + ++serial % 10 : 1);
    }
  }
};

std::time_t Noon(int year, int month, int day) {
  return test::LocalInstant(year, month, day, 12, 0, 0);
}

struct YearRun {
  test::TempDir dir;
  test::TestRun t;
  std::FILE* err = std::tmpfile();

  YearRun(const std::string& log, std::time_t written, std::time_t now)
      : t((setenv("TZ", "Europe/Berlin", 1), tzset(), now)) {
    test::WriteFile(dir.File("mailer.log"), log);
    utimbuf times{written, written};
    utime(dir.File("mailer.log").c_str(), &times);
    t.run.console.err = err;
    t.run.settings.MAILER = kBink;
    t.run.settings.MAILERLOG = {{dir.File("mailer.log"), std::nullopt}};
  }
  ~YearRun() { std::fclose(err); }
  std::string Errors() {
    std::fflush(err);
    std::rewind(err);
    std::string text;
    for (int c; (c = std::fgetc(err)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  // The received bytes of the sessions booked (the node row's total), and
  // the number of sessions.
  std::pair<std::int64_t, std::int64_t> Analyse() {
    AnalyseMailerLogs(t.run);
    const Statistics& s = t.run.statistics;
    if (s.nodeTable.rows.empty()) return {0, 0};
    return {s.nodeTable.rows[0].received, s.totals.sessions};
  }
};

// A log of three years that is never rotated holds 13 November three times;
// only the one of the analysed year counts, whichever way the day is chosen.
TEST(LogYears, TheDayOfTheAnalysedYearCountsOnce) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  YearLog log;
  log.Days(Noon(2024, 11, 1), Noon(2026, 12, 14), 11, 13);  // 13 Nov: 20241, 20252, 20263
  const std::time_t written = test::LocalInstant(2026, 12, 14, 12, 0, 10);
  struct Case {
    std::time_t now, date;  // date 0: -Y when yesterday, else today
    bool yesterday;
    std::int64_t received, sessions;
  };
  const Case cases[] = {
      {Noon(2026, 12, 15), Noon(2025, 11, 13), false, 20252, 1},
      {Noon(2026, 12, 15), Noon(2024, 11, 13), false, 20241, 1},
      {Noon(2026, 11, 14), 0, true, 20263, 1},                // -Y on the 14th; log written later
      {Noon(2026, 11, 13), 0, false, 20263, 1},               // today
      {Noon(2026, 12, 15), Noon(2023, 11, 13), false, 0, 0},  // before the log begins
  };
  for (const Case& c : cases) {
    YearRun run(log.text, written, c.now);
    run.t.run.analysedDay = c.date;
    run.t.run.yesterday = c.yesterday;
    EXPECT_EQ(run.Analyse(), std::make_pair(c.received, c.sessions)) << c.date;
    if (c.received == 0) {
      EXPECT_EQ(run.Errors(), "zelto: " + run.dir.File("mailer.log") +
                                  ": the log does not reach back to the year 2023\n");
      EXPECT_NE(run.t.ConsoleText().find("reicht nicht bis ins Jahr 2023 zurueck"),
                std::string::npos);
    } else {
      EXPECT_EQ(run.Errors(), "");
    }
  }
}

// A log that ends in January: yesterday, 31 December, is in the stretch
// before the newest one.
TEST(LogYears, DecemberOfALogThatEndsInJanuary) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  YearLog log;
  log.Days(Noon(2024, 12, 1), Noon(2027, 1, 1), 12, 31);  // 31 Dec: 20241, 20252, 20263
  const std::time_t written = Noon(2027, 1, 1);
  // 1 January is in the log three times; the session of 2027 has 1 byte.
  YearRun newYear(log.text, written, test::LocalInstant(2027, 1, 2, 0, 5, 0));
  newYear.t.run.yesterday = true;
  EXPECT_EQ(newYear.Analyse(), std::make_pair(std::int64_t{1}, std::int64_t{1}));
  YearRun december(log.text, written, Noon(2027, 1, 1));
  december.t.run.yesterday = true;
  EXPECT_EQ(december.Analyse(), std::make_pair(std::int64_t{20263}, std::int64_t{1}));
  YearRun earlier(log.text, written, Noon(2027, 1, 1));
  earlier.t.run.analysedDay = Noon(2025, 12, 31);
  EXPECT_EQ(earlier.Analyse(), std::make_pair(std::int64_t{20252}, std::int64_t{1}));
  // A modification time ahead of the run's clock counts as the run's year.
  YearRun ahead(log.text, Noon(2031, 6, 1), Noon(2027, 1, 1));
  ahead.t.run.yesterday = true;
  EXPECT_EQ(ahead.Analyse(), std::make_pair(std::int64_t{20263}, std::int64_t{1}));
}

// A log of several blocks, read up to its first line of the analysed day
// without looking at every line: the year that turns in the block of that
// line must still be noted where it turns. The analysed 1 January is the
// newest year's, right behind the turn.
TEST(LogYears, TheTurnInTheBlockOfTheFirstLineOfTheDayIsNotedWhereItTurns) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  YearLog log;
  for (std::time_t t = Noon(2025, 10, 1); t <= Noon(2026, 1, 3); t += 86400) {
    const std::tm day = LocalTime(t);
    const bool marked = day.tm_mon == 0 && day.tm_mday == 1;
    // Modem lines enough for the log to fill many read blocks.
    for (int n = 0; n < 400; ++n) log.Line(" ", day, "11:00:00", "'RING'");
    log.Session(day, "12:00:00", marked ? 20261 : 1);
  }
  ASSERT_GT(log.text.size(), std::size_t{1} << 20);
  YearRun run(log.text, Noon(2026, 1, 3), Noon(2026, 1, 2));
  run.t.run.yesterday = true;
  EXPECT_EQ(run.Analyse(), std::make_pair(std::int64_t{20261}, std::int64_t{1}));
  EXPECT_EQ(run.Errors(), "");
}

// A clock set back starts no new year unless the month falls by more than
// six: every line stamped with the analysed day in that year counts, the
// hours that came twice and the days of a month that came twice included.
TEST(LogYears, AClockSetBackCountsEveryLineOfTheDayInItsYear) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  const std::tm nov13 = LocalTime(Noon(2025, 11, 13));
  const std::tm nov14 = LocalTime(Noon(2025, 11, 14));
  const std::tm oct13 = LocalTime(Noon(2025, 10, 13));
  const std::tm apr13 = LocalTime(Noon(2025, 4, 13));
  YearLog hours;
  hours.Days(Noon(2024, 11, 1), Noon(2025, 11, 12), 11, 13);  // 13 Nov 2024: 20241
  hours.Session(nov13, "10:00:00", 100);
  hours.Session(nov13, "09:00:00", 200);  // set back an hour
  hours.Session(nov14, "00:30:00", 400);
  hours.Session(nov13, "23:30:00", 800);  // set back across midnight
  hours.Session(nov14, "01:00:00", 1);

  YearLog month;
  month.Days(Noon(2024, 11, 1), Noon(2025, 11, 12), 11, 13);
  month.Session(nov13, "10:00:00", 100);
  month.Session(oct13, "10:00:00", 1);  // set back a month
  month.Days(Noon(2025, 10, 14), Noon(2025, 11, 12), 0, 0);
  month.Session(nov13, "10:00:00", 200);

  // Set back by more than half a year: a new year begins, the newest one, and
  // the 13 November before the jump belongs to the year before.
  YearLog halfYear;
  halfYear.Days(Noon(2024, 11, 1), Noon(2025, 11, 12), 11, 13);
  halfYear.Session(nov13, "10:00:00", 100);
  halfYear.Session(apr13, "10:00:00", 1);  // November to April: seven months back

  struct Case {
    const char* what;
    const std::string& log;
    std::time_t date;
    std::int64_t received, sessions;
  };
  const Case cases[] = {
      {"hours", hours.text, Noon(2025, 11, 13), 100 + 200 + 800, 3},
      {"hours, the year before", hours.text, Noon(2024, 11, 13), 20241, 1},
      {"a month", month.text, Noon(2025, 11, 13), 100 + 200, 2},
      {"half a year", halfYear.text, Noon(2024, 11, 13), 100, 1},
  };
  for (const Case& c : cases) {
    YearRun run(c.log, Noon(2025, 12, 1), Noon(2025, 12, 1));
    run.t.run.analysedDay = c.date;
    EXPECT_EQ(run.Analyse(), std::make_pair(c.received, c.sessions)) << c.what;
  }
}

}  // namespace
}  // namespace zelto
