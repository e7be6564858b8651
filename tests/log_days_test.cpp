// How much of a day the mailer logs cover, and the analysis of every day of
// the logs in one pass, which must give each day what the analysis of that
// day alone gives.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "analysis/statistics.h"
#include "frame/configuration.h"
#include "frame/text.h"
#include "statistics_rows.h"
#include "test_support.h"

namespace zelto {
namespace {

// A BINK session from hh:mm to the minute behind it, on the day "DD Mon".
std::string BinkSession(const std::string& day, const std::string& start, const std::string& end,
                        const std::string& node) {
  return "  " + day + " " + start + ":00.00 BINK 'CONNECT 33600'\n" + "  " + day + " " + start +
         ":05.00 BINK Received: 1/1K Sent: 1/2K Total: 2/3K CPS: 10\n" + "* " + day + " " + end +
         ":01.00 BINK Seconds: 61  Tariff: 0  Fee: 0  RFee: 0  System: " + node + "@fidonet\n";
}

TEST(DayCoverage, OfTheAnalysedDay) {
  test::BerlinTime zone;
  test::TempDir dir;
  const std::string before = BinkSession("14 Dec", "20:00", "20:01", "1:1/1");
  const std::string day = BinkSession("15 Dec", "10:00", "10:01", "1:1/2");
  const std::string after = BinkSession("16 Dec", "09:00", "09:01", "1:1/3");
  // Its end lines on the 16th: the session belongs to the 15th.
  const std::string acrossMidnight =
      "  15 Dec 23:59:00.00 BINK 'CONNECT 33600'\n"
      "  16 Dec 00:02:00.00 BINK Received: 1/1K Sent: 0/0 "
      "Total: 1/1K CPS: 10\n"
      "* 16 Dec 00:02:30.00 BINK Seconds: 150  Tariff: 0  Fee: 0  "
      "RFee: 0  System: 1:1/4@fidonet\n";
  const std::string unended = "  15 Dec 23:59:00.00 BINK 'CONNECT 33600'\n";
  const std::time_t tomorrow = test::LocalInstant(2026, 12, 16, 10, 0, 0);
  const std::time_t today = test::LocalInstant(2026, 12, 15, 14, 0, 0);
  struct Case {
    const char* what;
    std::string log;
    std::time_t now;
    std::string second;  // a second log of the node: "" none, "-" missing
    DayCoverage expected;
  };
  const Case cases[] = {
      {"yesterday, the log reaching back before it",
       before + day + after,
       tomorrow,
       "",
       {true, true, test::LocalInstant(2026, 12, 15, 10, 1, 1)}},
      {"the log begins on the day",
       day + after,
       tomorrow,
       "",
       {false, true, test::LocalInstant(2026, 12, 15, 10, 1, 1)}},
      {"today: the day is not over",
       before + day,
       today,
       "",
       {true, false, test::LocalInstant(2026, 12, 15, 10, 1, 1)}},
      {"a session across midnight, followed to its end",
       before + day + acrossMidnight + after,
       tomorrow,
       "",
       {true, true, test::LocalInstant(2026, 12, 16, 0, 2, 30)}},
      {"a session still open where the log ends",
       before + day + unended,
       tomorrow,
       "",
       {true, false, test::LocalInstant(2026, 12, 15, 23, 59, 0)}},
      {"a second log of the node is missing",
       before + day + after,
       tomorrow,
       "-",
       {false, true, test::LocalInstant(2026, 12, 15, 10, 1, 1)}},
      {"no line of the day", before + after, tomorrow, "", {true, true, 0}},
      // Each log covers the day only as far as it goes: a session left open
      // where the first of two logs ends is not ended by the other line's
      // log, and the last line is the latest of both logs.
      {"the first of two logs ends with a session open",
       before + day + unended,
       tomorrow,
       before + BinkSession("15 Dec", "11:00", "11:01", "1:1/5"),
       {true, false, test::LocalInstant(2026, 12, 15, 23, 59, 0)}},
      {"the second of two logs has the later last line",
       before + day + after,
       tomorrow,
       before + BinkSession("15 Dec", "12:00", "12:01", "1:1/5") + after,
       {true, true, test::LocalInstant(2026, 12, 15, 12, 1, 1)}},
      {"the first of two logs has the later last line",
       before + BinkSession("15 Dec", "12:00", "12:01", "1:1/5") + after,
       tomorrow,
       before + day + after,
       {true, true, test::LocalInstant(2026, 12, 15, 12, 1, 1)}},
  };
  for (const Case& c : cases) {
    test::TestRun t(c.now);
    test::WriteFile(dir.File("bink.log"), c.log);
    t.run.settings.MAILER = kBink;
    t.run.settings.MAILERLOG = {{dir.File("bink.log"), std::nullopt}};
    if (c.second == "-") t.run.settings.MAILERLOG.push_back({dir.File("gone.log"), "X"});
    if (!c.second.empty() && c.second != "-") {
      test::WriteFile(dir.File("line2.log"), c.second);
      t.run.settings.MAILERLOG.push_back({dir.File("line2.log"), "X"});
    }
    Statistics statistics;
    AnalyseLogsOfDay(t.run.settings, t.run.clock, " 15 Dec ", 2026, t.run.console, statistics);
    EXPECT_EQ(statistics.coverage.fromStart, c.expected.fromStart) << c.what;
    EXPECT_EQ(statistics.coverage.toEnd, c.expected.toEnd) << c.what;
    EXPECT_EQ(statistics.coverage.lastLine, c.expected.lastLine) << c.what;
  }
}

// What zelto-loggen writes for the days from `first` to `last`.
std::string GeneratedLog(const test::TempDir& dir, const char* dialect, const char* first,
                         const char* last) {
  const std::string out = dir.File("generated.log");
  const std::string command = std::string(ZELTO_LOGGEN) + " --dialect " + dialect + " --first " +
                              first + " --last " + last + " --sessions 12 --nodes 5 -o " + out;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return test::ReadFile(out);
}

// A session of node 1:999/1 begun on 31 December and ended on 1 January, and a
// line of 1 January whose text names 30 December, in each dialect.
struct DialectCase {
  const char* name;
  Dialect dialect;
  const char* acrossTheYear;
  const char* namingAnotherDay;
};

const DialectCase kDialectCases[] = {
    {"bink", kBink,
     "  31 Dec 23:58:00.00 BINK 'CONNECT 33600'\n"
     "  01 Jan 00:02:00.00 BINK Received: 1/7K Sent: 1/3K Total: 2/10K CPS: 10\n"
     "* 01 Jan 00:02:30.00 BINK Seconds: 270  Tariff: 0  Fee: 0  RFee: 0  System: "
     "1:999/1@fidonet\n",
     "  01 Jan 00:05:00.00 BINK Remote time 30 Dec 2026\n"},
    {"canta", kCanta,
     "  31 Dec 23:58:00.00 CANT 'CONNECT 33600'\n"
     "  01 Jan 00:02:00.00 CANT Received: 1/7K Sent: 1/3K Total: 2/10K CPS: 10\n"
     "* 01 Jan 00:02:30.00 CANT Seconds: 270  Tariff: 0  Fee: 0  RFee: 0  System: "
     "1:999/1@fidonet\n",
     "  01 Jan 00:05:00.00 CANT Remote time 30 Dec 2026\n"},
    {"xenia", kXenia,
     "+ 31 Dec 23:58:00 XEN  Incoming call at 33600 bps /ARQ\n"
     "= 31 Dec 23:58:05 XEN  Address: 1:999/1@fidonet\n"
     "+ 01 Jan 00:02:30 XEN  Incoming session for 4:30 min.\n",
     "= 01 Jan 00:05:00 XEN  Name: 30 Dec 2026\n"},
    {"binkd", kBinkd,
     "+ 31 Dec 23:58:00 [999] incoming session with 10.9.9.9\n"
     "+ 01 Jan 00:02:30 [999] done (from 1:999/1@fidonet, OK, S/R: 1/1 (3000/7000 bytes))\n",
     "- 01 Jan 00:05:00 [998] SYS 30 Dec 2026\n"},
};

void ExpectSameDay(const Statistics& every, const Statistics& one, const std::string& what) {
  EXPECT_EQ(test::Rows(every.nodeTable), test::Rows(one.nodeTable)) << what;
  EXPECT_EQ(test::Rows(every.lineTable), test::Rows(one.lineTable)) << what;
  EXPECT_EQ(test::Rows(every.directionTable), test::Rows(one.directionTable)) << what;
  EXPECT_EQ(every.totals.sessions, one.totals.sessions) << what;
  EXPECT_EQ(every.totals.bytesReceived, one.totals.bytesReceived) << what;
  EXPECT_EQ(every.totals.bytesSent, one.totals.bytesSent) << what;
  EXPECT_EQ(every.totals.onlineSeconds, one.totals.onlineSeconds) << what;
  EXPECT_TRUE(every.binkdNodes == one.binkdNodes) << what;
  EXPECT_EQ(every.binkdOtherNodes, one.binkdOtherNodes) << what;
  EXPECT_EQ(every.coverage, one.coverage) << what;
  ASSERT_EQ(every.logs.size(), one.logs.size()) << what;
  for (std::size_t i = 0; i < every.logs.size(); ++i) {
    EXPECT_EQ(every.logs[i].dayLines, one.logs[i].dayLines) << what;
    EXPECT_EQ(every.logs[i].size, one.logs[i].size) << what;
  }
}

// Five days across a new year, in two rotated files of one log cut in the
// middle of a day, and a second log of the last three days: every day of the
// one pass equals the analysis of that day alone, in every dialect.
TEST(EveryDay, EqualsTheAnalysisOfEachDayAlone) {
  test::BerlinTime zone;
  for (const DialectCase& c : kDialectCases) {
    test::TempDir dir;
    const std::string log = GeneratedLog(dir, c.name, "2026-12-29", "2026-12-31") +
                            c.acrossTheYear + c.namingAnotherDay +
                            GeneratedLog(dir, c.name, "2027-01-01", "2027-01-02");
    // Rotated in the afternoon of 30 December.
    const std::size_t cut = log.find('\n', log.find(" 30 Dec 14:")) + 1;
    ASSERT_NE(cut, 0u);
    test::WriteFile(dir.File("mailer.log.1"), log.substr(0, cut));
    test::WriteFile(dir.File("mailer.log"), log.substr(cut));
    test::WriteFile(dir.File("second.log"), log.substr(log.find(c.acrossTheYear)));
    const auto touch = [&](const std::string& name, std::time_t at) {
      const utimbuf times{at, at};
      ASSERT_EQ(utime(dir.File(name).c_str(), &times), 0);
    };
    touch("mailer.log.1", test::LocalInstant(2026, 12, 30, 14, 30, 0));
    touch("mailer.log", test::LocalInstant(2027, 1, 2, 23, 59, 0));
    touch("second.log", test::LocalInstant(2027, 1, 2, 23, 59, 0));

    test::TestRun t(test::LocalInstant(2027, 1, 3, 12, 0, 0));
    t.run.settings.MAILER = c.dialect;
    t.run.settings.BINKDSTATISTIK = true;
    t.run.settings.MAILERLOG = {{dir.File("mailer.log*"), std::nullopt},
                                {dir.File("second.log"), "ZWEITE"}};
    std::vector<LoggedDay> days;
    ASSERT_TRUE(AnalyseLogsOfEveryDay(t.run.settings, t.run.clock, t.run.console, days)) << c.name;
    std::vector<std::string> dates;
    for (const LoggedDay& day : days) {
      dates.push_back(Format("%04d-%02d-%02d", day.year, day.month, day.day));
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"2026-12-29", "2026-12-30", "2026-12-31",
                                               "2027-01-01", "2027-01-02"}))
        << c.name;
    for (const LoggedDay& day : days) {
      const std::string what = std::string(c.name) + " " + Format("%02d.%02d.", day.day, day.month);
      test::TestRun alone(test::LocalInstant(2027, 1, 3, 12, 0, 0));
      alone.run.settings = t.run.settings;
      static constexpr const char* kMonths[] = {"Dec", "Jan"};
      const std::string filter = Format(" %02d %s ", day.day, kMonths[day.month == 1 ? 1 : 0]);
      Statistics one;
      ASSERT_TRUE(AnalyseLogsOfDay(alone.run.settings, alone.run.clock, filter, day.year,
                                   alone.run.console, one))
          << what;
      EXPECT_GT(one.totals.sessions, 0) << what;
      ExpectSameDay(day.statistics, one, what);
    }
    // The session across the new year is the old year's. A day is complete
    // when every log reaches back before it: the second log begins on 31
    // December.
    ASSERT_EQ(days.size(), 5u) << c.name;
    const auto named = [](const Statistics& s) {
      for (const std::string& row : test::Rows(s.nodeTable)) {
        if (row.rfind("1:999/1", 0) == 0) return true;
      }
      return false;
    };
    EXPECT_TRUE(named(days[2].statistics)) << c.name;
    EXPECT_FALSE(named(days[3].statistics)) << c.name;
    for (std::size_t d = 0; d < days.size(); ++d) {
      EXPECT_EQ(days[d].statistics.coverage.complete(), d >= 3) << c.name << " " << d;
      EXPECT_TRUE(days[d].statistics.coverage.toEnd) << c.name << " " << d;
    }
    EXPECT_FALSE(days[1].statistics.coverage.fromStart) << c.name;
  }
}

}  // namespace
}  // namespace zelto
