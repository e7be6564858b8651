// How much of a day the mailer logs cover, and the analysis of every day of
// the logs in one pass, which must give each day what the analysis of that
// day alone gives.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "analysis/statistics.h"
#include "frame/configuration.h"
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
    bool secondLogMissing;
    DayCoverage expected;
  };
  const Case cases[] = {
      {"yesterday, the log reaching back before it",
       before + day + after,
       tomorrow,
       false,
       {true, true, test::LocalInstant(2026, 12, 15, 10, 1, 1)}},
      {"the log begins on the day",
       day + after,
       tomorrow,
       false,
       {false, true, test::LocalInstant(2026, 12, 15, 10, 1, 1)}},
      {"today: the day is not over",
       before + day,
       today,
       false,
       {true, false, test::LocalInstant(2026, 12, 15, 10, 1, 1)}},
      {"a session across midnight, followed to its end",
       before + day + acrossMidnight + after,
       tomorrow,
       false,
       {true, true, test::LocalInstant(2026, 12, 16, 0, 2, 30)}},
      {"a session still open where the log ends",
       before + day + unended,
       tomorrow,
       false,
       {true, false, test::LocalInstant(2026, 12, 15, 23, 59, 0)}},
      {"a second log of the node is missing",
       before + day + after,
       tomorrow,
       true,
       {false, true, test::LocalInstant(2026, 12, 15, 10, 1, 1)}},
      {"no line of the day", before + after, tomorrow, false, {true, true, 0}},
  };
  for (const Case& c : cases) {
    test::TestRun t(c.now);
    test::WriteFile(dir.File("bink.log"), c.log);
    t.run.settings.MAILER = kBink;
    t.run.settings.MAILERLOG = {{dir.File("bink.log"), std::nullopt}};
    if (c.secondLogMissing) t.run.settings.MAILERLOG.push_back({dir.File("gone.log"), "X"});
    Statistics statistics;
    AnalyseLogsOfDay(t.run.settings, t.run.clock, " 15 Dec ", 2026, t.run.console, statistics);
    EXPECT_EQ(statistics.coverage.fromStart, c.expected.fromStart) << c.what;
    EXPECT_EQ(statistics.coverage.toEnd, c.expected.toEnd) << c.what;
    EXPECT_EQ(statistics.coverage.lastLine, c.expected.lastLine) << c.what;
  }
}

}  // namespace
}  // namespace zelto
