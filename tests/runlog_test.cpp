#include "frame/runlog.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "run/run.h"
#include "test_support.h"

namespace zelto {
namespace {

class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
};

TEST_F(RunLogTest, EveryKindHasItsExactLine) {
  const std::time_t tuesday = test::LocalInstant(2026, 12, 15, 4, 8, 53);
  struct Case {
    RunLogKind kind;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {RunLogKind::Start, "ignored", "+ 15.12.26 04:08:53 Di - Start Zelto/2 V0.03i\r\n"},
      {RunLogKind::End, "", "+ 15.12.26 04:08:53 Di - Ende  Zelto/2 V0.03i\r\n\r\n"},
      {RunLogKind::FileError, "/in/x.pkt", "! 15.12.26 04:08:53 Di - Dateifehler: /in/x.pkt\r\n"},
      {RunLogKind::Error, "Speicherfehler NodeStati",
       "! 15.12.26 04:08:53 Di - Speicherfehler NodeStati\r\n"},
      {RunLogKind::StatsPosted, "LOCAL.STATS",
       "* 15.12.26 04:08:53 Di - Stati an: LOCAL.STATS\r\n"},
      {RunLogKind::MailerLogMissing, "/log/b.log",
       ": 15.12.26 04:08:53 Di - Logfile: /log/b.log nicht gefunden!\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunLogLine(c.text, c.kind, tuesday), c.want) << c.want;
}

TEST_F(RunLogTest, WeekdaysAreGerman) {
  const char* want[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  for (int day = 0; day < 7; ++day) {
    const std::time_t t = test::LocalInstant(2026, 12, 13 + day, 12, 0, 0);  // 13 Dec 2026: Sunday
    EXPECT_EQ(RunLogLine("", RunLogKind::Start, t).substr(20, 2), want[day]);
  }
}

TEST_F(RunLogTest, AppendsPerEntryAndIsSilentWhenOffOrUnwritable) {
  test::TempDir dir;
  test::TestRun t(test::LocalInstant(2026, 12, 13, 23, 59, 59));
  const std::string log = dir.File("zelto.log");
  t.run.settings.ZELTOLOGFILE = log;
  WriteRunLog(t.run, "", RunLogKind::Start);  // off: nothing
  EXPECT_FALSE(test::Exists(log));
  t.run.settings.runLogEnabled = true;
  WriteRunLog(t.run, "", RunLogKind::Start);
  WriteRunLog(t.run, "", RunLogKind::End);
  EXPECT_EQ(test::ReadFile(log),
            "+ 13.12.26 23:59:59 So - Start Zelto/2 V0.03i\r\n"
            "+ 13.12.26 23:59:59 So - Ende  Zelto/2 V0.03i\r\n\r\n");
  t.run.settings.ZELTOLOGFILE = dir.File("no/such/dir/zelto.log");
  WriteRunLog(t.run, "", RunLogKind::Start);
  t.run.settings.ZELTOLOGFILE = "";
  WriteRunLog(t.run, "", RunLogKind::Start);
  EXPECT_EQ(t.ConsoleText(), "");
}

}  // namespace
}  // namespace zelto
