/*
 * Runs the analysis of mailer logs over fixtures and over logs written on the spot, and compares
 * the tables and totals it leaves in the run's statistics. Most tests fill in the settings
 * (dialect and log entries) and the day, call AnalyseMailerLogs and read node, line and direction
 * rows as text. One test passes lines straight to the dialect readers instead. Log stamps carry no
 * year and no zone, so the zone is set before any moment is computed, and tests with several files
 * also set modification times.
 */
#include "analysis/driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "analysis/binkd.h"
#include "analysis/canta_bink.h"
#include "analysis/dialects.h"
#include "analysis/line_reader.h"
#include "analysis/statistics.h"
#include "frame/configuration.h"
#include "frame/files.h"
#include "frame/text.h"
#include "report/report.h"
#include "run/stages.h"
#include "statistics_rows.h"
#include "test_support.h"

namespace zelto {
namespace {

using test::Grid;
using test::Rows;

const std::string kFixtures = std::string(ZELTO_FIXTURES) + "/analysis/";

void UseBerlinTime() {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
}

// Two BINK logs of 15 December: a session of the first one is finished by the
// first line of the second and booked under the second entry; lines of the
// 14th (and one with "DEC" in upper case) would each change the result if
// they were read; the third log does not exist.
struct TwoLogNode {
  test::TempDir dir;
  // The initialiser runs before the constructor body, so the zone has to be set inside it: the
  // comma operator sets Berlin time first and then yields the instant, which LocalInstant would
  // otherwise compute in whatever zone the process has.
  test::TestRun t{(UseBerlinTime(), test::LocalInstant(2026, 12, 15, 14, 7, 33))};
  TwoLogNode() {
    Settings& s = t.run.settings;
    s.MAILER = kBink;
    s.runLogEnabled = true;
    s.ZELTOLOGFILE = dir.File("zelto.log");
    s.MAILERLOG = {{kFixtures + "bink-line1.log", "LEITUNG 1"},
                   {kFixtures + "bink-line2.log", std::nullopt},
                   {dir.File("missing.log"), "LEITUNG 3"}};
  }
};

TEST(Driver, FollowsSessionsAcrossLogsAndLogsAMissingOne) {
  TwoLogNode node;
  AnalyseMailerLogs(node.t.run);
  const Statistics& s = node.t.run.statistics;
  // A row holds the name in 15 columns, the 48 half hours of the day in the cells 16 to 63, then
  // sessions, bytes received and bytes sent. A session marks the cell in which it began, 16 + 2 *
  // hour, plus 1 from minute 30 on: cell 33 is 08:30 to 08:59. The missing log keeps its row with
  // zeros.
  EXPECT_EQ(Rows(s.lineTable),
            (std::vector<std::string>{
                "LEITUNG 1      " + Grid({{16, '\xDE'}}) + "  1     5000      700",
                "Line-Nr    2   " + Grid({{33, '\xDE'}, {40, '\xDE'}, {42, '\xDE'}}) +
                    "  3     3200     3000",
                "LEITUNG 3      " + Grid() + "  0        0        0"}));
  EXPECT_EQ(
      Rows(s.directionTable),
      (std::vector<std::string>{
          "LEITUNG 1      " + Grid({{16, 'o'}}) + "  1     5000      700",
          "Line-Nr    2   " + Grid({{33, 'i'}, {40, 'i'}, {42, 'i'}}) + "  3     3200     3000",
          "LEITUNG 3      " + Grid() + "  0        0        0"}));
  EXPECT_EQ(Rows(s.nodeTable),
            (std::vector<std::string>{
                "1:2/3          " + Grid({{16, '\xDE'}, {42, '\xDE'}}) + "  2     7000     3700",
                "2:240/5        " + Grid({{33, '\xDE'}}) + "  1     1200        0",
                "User BBS       " + Grid({{40, '\xDE'}}) + "  1        0        0"}));
  EXPECT_EQ(s.totals.sessions, 4);
  EXPECT_EQ(s.totals.onlineSeconds, 100 + 60 + 1170 + 65);
  EXPECT_EQ(s.totals.bytesReceived, 8200);
  EXPECT_EQ(s.totals.bytesSent, 3700);

  EXPECT_EQ(node.t.ConsoleText(), "\nLese Mailer-Logdatei: " + kFixtures +
                                      "bink-line1.log\nLese Mailer-Logdatei: " + kFixtures +
                                      "bink-line2.log\n");
  EXPECT_EQ(
      test::ReadFile(node.dir.File("zelto.log")),
      ": 15.12.26 14:07:33 Di - Logfile: " + node.dir.File("missing.log") + " nicht gefunden!\r\n");
}

TEST(Driver, YesterdayRunReadsOnlyTheLinesOfYesterday) {
  TwoLogNode node;
  // Makes the 14th the analysed day, although the clock still says the 15th.
  node.t.run.yesterday = true;
  AnalyseMailerLogs(node.t.run);
  const Statistics& s = node.t.run.statistics;
  // The 14th holds a connect at 23:58, which the begin line of 00:01:10 on
  // the 15th ends unbooked; the cost line stamped the 14th behind it then
  // finds no session open and adds no seconds.
  EXPECT_TRUE(s.nodeTable.rows.empty());
  EXPECT_EQ(s.lineTable.rows.size(), 3u);
  EXPECT_EQ(s.totals.sessions, 0);
  EXPECT_EQ(s.totals.onlineSeconds, 0);
}

TEST(Driver, EntriesWithoutReadableLogOrDialectKeepEmptyRows) {
  UseBerlinTime();
  test::TempDir dir;
  test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
  t.run.settings.runLogEnabled = true;
  t.run.settings.ZELTOLOGFILE = dir.File("zelto.log");
  AnalyseMailerLogs(t.run);  // no entries at all
  EXPECT_TRUE(t.run.statistics.lineTable.rows.empty());
  EXPECT_EQ(t.ConsoleText(), "\n");

  // A directory is no log file; with no dialect a readable log books nothing.
  t.run.settings.MAILERLOG = {{dir.path(), std::nullopt},
                              {kFixtures + "bink-line1.log", std::nullopt}};
  // The second call works on the same run. The first one added no rows, so the two rows below come
  // from this one. The log read without a dialect leaves no line in the run log; only the
  // directory does.
  AnalyseMailerLogs(t.run);
  EXPECT_EQ(Rows(t.run.statistics.lineTable),
            (std::vector<std::string>{"Line-Nr    1   " + Grid() + "  0        0        0",
                                      "Line-Nr    2   " + Grid() + "  0        0        0"}));
  EXPECT_TRUE(t.run.statistics.nodeTable.rows.empty());
  EXPECT_EQ(t.run.statistics.totals.onlineSeconds, 0);
  EXPECT_EQ(test::ReadFile(dir.File("zelto.log")),
            ": 15.12.26 14:07:33 Di - Logfile: " + dir.path() + " nicht gefunden!\r\n");
}

TEST(Driver, RemoteTextForgesNoSession) {
  test::TempDir dir;
  UseBerlinTime();
  // Fills a line so that the log line copied behind it starts past the first 1023 bytes. The BINK
  // prefix has 26 bytes, so there it starts at offset 26 + 998 = 1024. A reader that split long
  // lines and took the rest for a new line would book it.
  const std::string pad(1023 - 25, 'x');
  struct Case {
    const char* what;
    Dialect dialect;
    std::string log;
  };
  // The one session that counts: node 1:1/1, 61 seconds, 1K = 1000 bytes each way.
  const std::string binkSession =
      "  15 Dec 10:00:00.00 BINK 'CONNECT 33600'\n"
      "  15 Dec 10:01:00.00 BINK Received: 1/1K Sent: 1/1K Total: 2/2K CPS: 10\n"
      "* 15 Dec 10:01:01.00 BINK Seconds: 61  Tariff: 0  Fee: 0  RFee: 0  System: 1:1/1@fidonet\n";
  // The connect line opens a second session, so that a reader that took a keyword from the wrong
  // place would have something to book for 6:6/6, with 86,400 seconds. The keywords stand behind a
  // system name or behind the padding, and no real end line follows, so the session stays
  // unbooked.
  const std::string forgedBink =
      "  15 Dec 11:00:00.00 BINK 'CONNECT 33600'\n"
      "* 15 Dec 11:00:05.00 BINK 6:6/6@ Received: 1/99999999K Sent: 0/0 Total: 1/1 CPS: 1 "
      "Seconds: 86400 Tariff: 0 Fee: 0 System: 6:6/6@x (6:6/6)\n"
      "* 15 Dec 11:00:06.00 BINK " +
      pad +
      "  15 Dec 11:00:06.00 BINK Received: 1/99999999K Sent: "
      "0/0 Total: 1/1 CPS: 1\n"
      "* 15 Dec 11:00:07.00 BINK " +
      pad +
      "* 15 Dec 11:00:07.00 BINK Seconds: 86400  Tariff: 0  "
      "Fee: 0  RFee: 0  System: 6:6/6\n";
  const std::string xeniaSession =
      "+ 15 Dec 10:00:00 XEN  Incoming call at 33600 bps /ARQ\n"
      "= 15 Dec 10:00:05 XEN  Address: 1:1/1@fidonet\n"
      "+ 15 Dec 10:00:30 XEN  Incoming session for 0:30 min.\n";
  const Case cases[] = {
      {"BINK: keywords inside a system name and behind 1023 bytes", kBink,
       binkSession + forgedBink},
      {"CANTA: the same", kCanta, binkSession + forgedBink},
      {"XENIA: keywords in the name, city and file name fields", kXenia,
       xeniaSession +
           "+ 15 Dec 11:00:00 XEN  Incoming call at 33600 bps /ARQ\n"
           "= 15 Dec 11:00:05 XEN  Name: Incoming call at 1 Address: 6:6/6 HRECV: x (99999999b)\n"
           "= 15 Dec 11:00:05 XEN  City: " +
           pad +
           "+ 15 Dec 11:00:05 XEN  Address: 6:6/6\n"
           "+ 15 Dec 11:00:06 XEN  HRECV: a (99999999b) (5b), 0 min.\n"
           "+ 15 Dec 11:00:07 XEN  Sysop: x Incoming session for 999:00 min.\n"
           "= 15 Dec 11:00:08 XEN  Name: x : begin\n"},
      {"BINKD: session lines in the remote's SYS text behind 1023 bytes", kBinkd,
       "+ 15 Dec 10:00:00 [11] incoming session with 127.0.0.1\n"
       "+ 15 Dec 10:00:30 [11] done (from 1:1/1@fidonet, OK, S/R: 0/0 (0/0 bytes))\n"
       "  15 Dec 11:00:00 [12] SYS " +
           pad +
           "+ 15 Dec 11:00:00 [13] incoming session with x\n"
           "  15 Dec 11:00:00 [12] ZYZ " +
           pad +
           "+ 15 Dec 11:00:01 [13] done (from 6:6/6, OK, S/R: 0/0 "
           "(1/999999999999 bytes))\n"},
  };
  for (const Case& c : cases) {
    test::TestRun t(test::LocalInstant(2026, 12, 15, 14, 7, 33));
    test::WriteFile(dir.File("forged.log"), c.log);
    t.run.settings.MAILER = c.dialect;
    t.run.settings.MAILERLOG = {{dir.File("forged.log"), std::nullopt}};
    AnalyseMailerLogs(t.run);
    const std::vector<std::string> rows = Rows(t.run.statistics.nodeTable);
    ASSERT_EQ(rows.size(), 1u) << c.what;
    EXPECT_EQ(rows[0].substr(0, 15), "1:1/1          ") << c.what;
    EXPECT_EQ(t.run.statistics.totals.sessions, 1) << c.what;
    // The limits lie between the real sessions, of 61 or 30 seconds and at most 1000 bytes, and
    // the copied figures, which would add 86,400 seconds, 999 minutes or at least 99,999,999
    // bytes.
    EXPECT_LT(t.run.statistics.totals.onlineSeconds, 100) << c.what;
    EXPECT_LE(t.run.statistics.totals.bytesReceived, 1000) << c.what;
  }
}

// The readers match their keywords in the line as the log has it, without
// regard to case, and upper-case only what they keep: a line must book
// exactly what its upper-cased form books, in every dialect. Random lines of
// keyword pieces in any case, cut keywords, umlauts and stray colons,
// parentheses and quotes.
TEST(Driver, ReadersBookALineAsItsUpperCasedForm) {
  std::mt19937 random(1215);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // The pieces are whole fields, fields cut short and fragments, so that random joins give lines
  // that book something as well as near misses. The umlaut name is split into two literals because
  // a hex escape takes in all hex digits behind it, and the next letter, e, is one.
  const char* pieces[] = {
      "connect ",
      "'Connect ",
      "'CONNECT'",
      "begin, ",
      "Begin, Cantaloup RP",
      "dialing ",
      "Dialling ",
      "spawning bbs",
      "Received: 2/34k ",
      "Sent: 1/1200 ",
      "total: 3/35K ",
      "cps: 372",
      "Received: 2/34K Sent: 1/1200 Total: 3/35K CPS: 372",
      "Seconds: 95  Tariff: 1  Fee: 48  RFee: 0  System: 2:2474/41@fidonet",
      "Seconds: 9  Tariff: 1  Fee: 4  RFee: 0  System: 2:2474/Aa@fidonet",
      "Seconds: 95 ",
      "Tariff: 1 ",
      "fee: 48 ",
      "System: 2:2474/400@fidonet",
      "system: 0/0",
      "System: gr\x81\xE1"
      "e\x84:1/2@x",
      "system: bbs",
      "Connected at ",
      "Incoming call at",
      "Address: 2:24/1@fidonet ",
      "address: 3:3/3.1@Net",
      "Address: 2:2a/b@x ",
      "HRecv: a.pkt (12b)",
      "zsend/32 b (34 bytes)",
      "Connection for 1:37 min.",
      "incoming session for 2:05",
      "Xenia Mailer : Begin (Task=1)",
      " : begin",
      "outgoing session with ",
      "Incoming Session With ",
      "done (to 2:24/1@fidonet, ok, s/r: 1/2 (300/400 bytes))",
      "Done (From 1:2/3@f, failed, ",
      "Done (From 1:2/Ab@f, OK, S/R: 1/2 (3/4 Bytes))",
      "call to 2:24/7@fidonet",
      "addr: 9:9/9@x",
      "rcvd: f.pkt (100, 5.5 cps, 1:2/3@x)",
      "Unable to connect",
      "connection to 1:2/3 failed",
      "sent: g (7, 0.0 CPS, x)",
      "  ",
      "x",
      "\x84\x94\x81\x8E\x99\x9A",
      "::",
      "''",
      "(",
      ")",
  };
  const char* tags[] = {"BINK ", "BINK ", "XEN ", "[123] ", "[77] "};
  for (const Dialect dialect : {kBink, kCanta, kXenia, kBinkd}) {
    // One set of results per spelling. The readers carry their state from line to line in these
    // objects, so the raw and the upper-cased lines must each stay with their own set.
    Statistics raw, upper;
    BinkdSessions rawSessions, upperSessions;
    rawSessions.countNodes = upperSessions.countNodes = true;
    // Makes row 0, the row that the handler calls below name, so it comes before the first line.
    NewLineRows(raw, 0, std::nullopt);
    NewLineRows(upper, 0, std::nullopt);
    for (int i = 0; i < 30000; ++i) {
      std::string line = std::string(pick(2) ? "+" : "*") + " 15 Dec " +
                         std::to_string(10 + pick(14)) + ":" + std::to_string(10 + pick(50)) + ":" +
                         std::to_string(10 + pick(50)) + " ";
      line += tags[pick(std::size(tags))];
      for (std::size_t n = 1 + pick(3); n > 0; --n) line += pieces[pick(std::size(pieces))];
      // Lowers about a third of the letters, in the month and the tag as well. The cast to
      // unsigned char is needed because tolower is undefined for negative values, which the umlaut
      // bytes are where char is signed.
      for (char& c : line) {
        if (pick(3) == 0) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      // Copied after the lowering, so that the two lines differ in case alone.
      std::string shouted = line;
      UpperCase(shouted);
      switch (dialect) {
        case kXenia:
          HandleXeniaLine(line, 0, raw);
          HandleXeniaLine(shouted, 0, upper);
          break;
        case kBinkd:
          HandleBinkdLine(line, 0, raw, rawSessions);
          HandleBinkdLine(shouted, 0, upper, upperSessions);
          break;
        default:
          HandleCantaBinkLine(line, 0, dialect, raw);
          HandleCantaBinkLine(shouted, 0, dialect, upper);
      }
    }
    // Comes after the last line, since the time of the BINKD sessions is added to the totals from
    // what the sessions hold; for the other dialects they are still empty.
    AddBinkdOnlineTime(rawSessions, raw.totals);
    AddBinkdOnlineTime(upperSessions, upper.totals);
    // Guards against a comparison of two empty results: the random lines must have booked enough
    // sessions.
    EXPECT_GT(upper.totals.sessions, 50) << static_cast<int>(dialect);
    EXPECT_EQ(Rows(raw.nodeTable), Rows(upper.nodeTable)) << static_cast<int>(dialect);
    EXPECT_EQ(Rows(raw.directionTable), Rows(upper.directionTable)) << static_cast<int>(dialect);
    EXPECT_EQ(raw.totals.sessions, upper.totals.sessions) << static_cast<int>(dialect);
    EXPECT_EQ(raw.totals.onlineSeconds, upper.totals.onlineSeconds) << static_cast<int>(dialect);
    EXPECT_EQ(raw.totals.bytesReceived, upper.totals.bytesReceived) << static_cast<int>(dialect);
    EXPECT_EQ(raw.totals.bytesSent, upper.totals.bytesSent) << static_cast<int>(dialect);
    // Writes each node's counts as one line of text, so that the vectors can be compared and a
    // difference is printed readably. The casts fit %lld whatever the integer type, and the
    // seconds are compared to six decimals.
    const auto counts = [](const Statistics& st) {
      std::vector<std::string> out;
      for (const auto& [address, c] : st.binkdNodes) {
        out.push_back(
            NodeAddressText(address) +
            Format(" %lld %lld %lld %lld %lld %lld %lld %lld %lld %.6f",
                   static_cast<long long>(c.inOk), static_cast<long long>(c.inFailed),
                   static_cast<long long>(c.outOk), static_cast<long long>(c.outFailed),
                   static_cast<long long>(c.unreached), static_cast<long long>(c.filesReceived),
                   static_cast<long long>(c.filesSent), static_cast<long long>(c.bytesReceived),
                   static_cast<long long>(c.bytesSent), c.transferSeconds));
      }
      return out;
    };
    EXPECT_EQ(counts(raw), counts(upper)) << static_cast<int>(dialect);
  }
}

// One dial-up session in the lines of a dialect: its connect line, the line
// that names the remote and its volumes, and its end line, stamped "DD Mon
// HH:MM:SS" each; received and sent in thousands of bytes.
std::vector<std::string> DialUpSession(Dialect dialect, const std::string& connect,
                                       const std::string& middle, const std::string& end,
                                       const std::string& node, int received, int sent,
                                       int seconds) {
  // XENIA spreads over five lines what the others put in three, and gives the length as minutes
  // and seconds: 120 becomes 2:00. The volume gets its thousands from the format, so received 3 is
  // written as 3000b.
  if (dialect == kXenia) {
    return {
        "+ " + connect + " XEN  Incoming call at 33600 bps /ARQ",
        "= " + middle + " XEN  Address: " + node + "@fidonet",
        "+ " + middle + Format(" XEN  HRECV: a.pkt (%d000b), 0 min.", received),
        "+ " + middle + Format(" XEN  HSEND: b.pkt (%d000b), 0 min.", sent),
        "+ " + end + Format(" XEN  Incoming session for %d:%02d min.", seconds / 60, seconds % 60)};
  }
  // Callers pick single lines by index, so the order connect, volumes, end has to stay.
  const std::string tag = dialect == kBink ? ".00 BINK " : ".00 CANT ";
  return {"  " + connect + tag + "'CONNECT 33600'",
          "  " + middle + tag +
              Format("Received: 1/%dK Sent: 1/%dK Total: 2/1K CPS: 9", received, sent),
          "* " + end + tag + Format("Seconds: %d  Tariff: 0  Fee: 0  RFee: 0  System: ", seconds) +
              node + "@fidonet"};
}

void AppendLines(std::string& log, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) log += line + "\n";
}

// A session belongs to the day it began, in every dial-up dialect: one begun
// on the 14th and ended on the 15th, one of the 15th, one begun at 23:59 on
// the 15th and ended on the 16th, one of the 16th. Each day counts its own.
TEST(Driver, DialUpSessionAcrossMidnightCountsOnTheDayItBegan) {
  UseBerlinTime();
  test::TempDir dir;
  for (const Dialect dialect : {kBink, kCanta, kXenia}) {
    std::string log;
    AppendLines(log, DialUpSession(dialect, "14 Dec 23:58:00", "15 Dec 00:00:30", "15 Dec 00:01:00",
                                   "1:1/1", 1, 0, 120));
    AppendLines(log, DialUpSession(dialect, "15 Dec 10:00:00", "15 Dec 10:00:30", "15 Dec 10:01:00",
                                   "1:1/2", 2, 1, 60));
    AppendLines(log, DialUpSession(dialect, "15 Dec 23:59:00", "16 Dec 00:00:50", "16 Dec 00:01:00",
                                   "1:1/3", 3, 4, 120));
    AppendLines(log, DialUpSession(dialect, "16 Dec 00:05:00", "16 Dec 00:05:30", "16 Dec 00:06:00",
                                   "1:1/4", 5, 0, 60));
    test::WriteFile(dir.File("mailer.log"), log);
    struct Day {
      int day;
      std::vector<std::string> nodes;
      RunTotals totals;  // sessions, received, sent, online seconds
    };
    // The session from 23:59 on the 15th to 00:01 on the 16th fills the last cell of the 15th, 63,
    // with all its bytes, though they were logged behind midnight. So the 15th has 2000 + 3000
    // bytes received, 1000 + 4000 sent and 60 + 120 seconds.
    const Day days[] = {
        {14,
         {"1:1/1          " + Grid({{63, '\xDE'}}) + "  1     1000        0"},
         {1, 1000, 0, 120}},
        {15,
         {"1:1/2          " + Grid({{36, '\xDE'}}) + "  1     2000     1000",
          "1:1/3          " + Grid({{63, '\xDE'}}) + "  1     3000     4000"},
         {2, 5000, 5000, 180}},
        {16,
         {"1:1/4          " + Grid({{16, '\xDE'}}) + "  1     5000        0"},
         {1, 5000, 0, 60}},
    };
    for (const Day& d : days) {
      // The run takes place on the 17th, when all four sessions are over; noon just picks the
      // date.
      test::TestRun t(test::LocalInstant(2026, 12, 17, 9, 0, 0));
      t.run.analysedDay = test::LocalInstant(2026, 12, d.day, 12, 0, 0);
      t.run.settings.MAILER = dialect;
      t.run.settings.MAILERLOG = {{dir.File("mailer.log"), std::nullopt}};
      AnalyseMailerLogs(t.run);
      const Statistics& s = t.run.statistics;
      const std::string what = Format("dialect %d, day %d", static_cast<int>(dialect), d.day);
      EXPECT_EQ(Rows(s.nodeTable), d.nodes) << what;
      EXPECT_EQ(s.totals.sessions, d.totals.sessions) << what;
      EXPECT_EQ(s.totals.bytesReceived, d.totals.bytesReceived) << what;
      EXPECT_EQ(s.totals.bytesSent, d.totals.bytesSent) << what;
      EXPECT_EQ(s.totals.onlineSeconds, d.totals.onlineSeconds) << what;
      EXPECT_EQ(s.lineTable.rows[0].sessions, d.totals.sessions) << what;
      EXPECT_EQ(t.Stderr(), "") << what;
    }
  }
}

// The lines behind midnight are followed into the next file of a pattern
// (the log rotated at midnight) and across the turn of the year; a session
// without an end by the end of the following day, or still open where the
// logs end, is not counted, and a notice says so.
TEST(Driver, SessionOfTheDayIsFollowedUpToTheEndOfTheFollowingDay) {
  UseBerlinTime();
  struct Case {
    const char* what;
    int month, day;
    std::vector<std::vector<std::string>> files;  // oldest first
    std::int64_t sessions, online;
    std::string stderrText;
  };
  const std::string kNotice = "zelto: 1 session(s) of the day not ended yet: not counted\n";
  // The stamps below span other lengths than the 77 seconds in the end line, so an online time of
  // 77 shows that the end line's own figure is booked. The lines come back as connect [0], volumes
  // [1] and end [2].
  const auto session = [](const char* connect, const char* middle, const char* end) {
    return DialUpSession(kBink, connect, middle, end, "1:1/1", 1, 1, 77);
  };
  // The line of 30 December precedes the analysed day in the same file, in which 1 January follows
  // 31 December without a year in the stamps.
  std::vector<std::string> newYear = {"  30 Dec 10:00:00.00 BINK begin, BT/2"};
  for (const std::string& line : session("31 Dec 23:59:00", "01 Jan 00:00:10", "01 Jan 00:01:00")) {
    newYear.push_back(line);
  }
  // In the first case the begin line stands between volumes and end: it closes the session, and
  // the end line then finds none to book. No notice is due, since the session did not stay open.
  // In the third case the end is stamped the 17th, a day too late.
  const Case cases[] = {
      {"ended unbooked by a begin line behind midnight",
       12,
       15,
       {{session("15 Dec 23:59:00", "15 Dec 23:59:59", "16 Dec 00:01:00")[0],
         session("15 Dec 23:59:00", "15 Dec 23:59:59", "16 Dec 00:01:00")[1],
         "+ 16 Dec 00:00:00.00 BINK begin, BT/2",
         session("15 Dec 23:59:00", "15 Dec 23:59:59", "16 Dec 00:01:00")[2]}},
       0,
       0,
       ""},
      {"the end in the next file",
       12,
       15,
       {{session("15 Dec 23:59:00", "15 Dec 23:59:59", "16 Dec 00:01:00")[0],
         session("15 Dec 23:59:00", "15 Dec 23:59:59", "16 Dec 00:01:00")[1]},
        {session("15 Dec 23:59:00", "15 Dec 23:59:59", "16 Dec 00:01:00")[2]}},
       1,
       77,
       ""},
      {"no end by the end of the 16th",
       12,
       15,
       {session("15 Dec 23:59:00", "16 Dec 08:00:00", "17 Dec 00:01:00")},
       0,
       0,
       kNotice},
      {"still open where the log ends",
       12,
       15,
       {{session("15 Dec 23:59:00", "16 Dec 08:00:00", "16 Dec 08:01:00")[0]}},
       0,
       0,
       kNotice},
      {"across the turn of the year", 12, 31, {newYear}, 1, 77, ""},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      std::string log;
      AppendLines(log, c.files[i]);
      // Numbers fall as files get newer, as in a rotation: of two files the older is bink.log.2.
      // The order by name is thus the reverse of the order in time.
      const std::string path = dir.File(Format("bink.log.%zu", c.files.size() - i));
      test::WriteFile(path, log);
      // Oldest first by modification time; the newest file is of 2027 when
      // the log crossed the turn of the year.
      const std::time_t written =
          test::LocalInstant(2026, c.month, c.day, 23, 0, 0) + 86400 + static_cast<std::time_t>(i);
      // Both access and modification time are set; left alone, they would be the time of the test
      // run and say nothing about the year of the log.
      const timespec times[2] = {{written, 0}, {written, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    test::TestRun t(test::LocalInstant(2027, 1, 2, 9, 0, 0));
    t.run.analysedDay = test::LocalInstant(2026, c.month, c.day, 12, 0, 0);
    t.run.settings.MAILER = kBink;
    t.run.settings.MAILERLOG = {{dir.File("bink.log*"), std::nullopt}};
    AnalyseMailerLogs(t.run);
    EXPECT_EQ(t.run.statistics.totals.sessions, c.sessions) << c.what;
    EXPECT_EQ(t.run.statistics.totals.onlineSeconds, c.online) << c.what;
    EXPECT_EQ(t.Stderr(), c.stderrText) << c.what;
  }
}

// A log in many files (a pattern over its rotated parts) gives what the same
// lines in one file give: each file is read on its own and merged, node rows
// by name, the grid cells of a line and of its directions by their counts
// (in, out and both ways within one cell across files).
TEST(Driver, LogInManyFilesCountsAsOneFile) {
  UseBerlinTime();
  std::vector<std::vector<std::string>> sessions;
  // One session every 13 minutes from 08:00 to 20:47, so a half hour holds more than one, and
  // splitting the log puts sessions of the same cell into different files. Every third one begins
  // with a dialling line and so goes out. Nodes and volumes cycle with different periods.
  for (int k = 0; k < 60; ++k) {
    const int minute = 8 * 60 + k * 13;
    const std::string start = Format("15 Dec %02d:%02d:00", minute / 60, minute % 60);
    const std::string end = Format("15 Dec %02d:%02d:30", minute / 60, minute % 60);
    std::vector<std::string> lines;
    if (k % 3 == 0) lines.push_back(": " + start + ".00 BINK Dialing 0301234567");
    for (const std::string& line :
         DialUpSession(kBink, start, end, end, Format("1:1/%d", k % 7), k % 5, k % 4, 30)) {
      lines.push_back(line);
    }
    sessions.push_back(lines);
  }
  const auto analyse = [&](std::size_t files) {
    test::TempDir dir;
    for (std::size_t f = 0; f < files; ++f) {
      std::string log;
      // Whole-number division cuts the 60 sessions into neighbouring slices without gap or
      // overlap: 7 files begin at 0, 8, 17, 25, 34, 42 and 51.
      for (std::size_t k = f * sessions.size() / files; k < (f + 1) * sessions.size() / files;
           ++k) {
        AppendLines(log, sessions[k]);
      }
      const std::string path = dir.File(Format("bink.log.%03zu", files - f));
      test::WriteFile(path, log);
      const std::time_t written =
          test::LocalInstant(2026, 12, 15, 20, 0, 0) + static_cast<std::time_t>(f);
      const timespec times[2] = {{written, 0}, {written, 0}};
      // EXPECT and not ASSERT: the latter returns without a value, which a lambda with a result
      // cannot do.
      EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    test::TestRun t(test::LocalInstant(2026, 12, 15, 23, 0, 0));
    t.run.settings.MAILER = kBink;
    t.run.settings.MAILERLOG = {{dir.File("bink.log.*"), std::nullopt}};
    AnalyseMailerLogs(t.run);
    // The order of node rows may depend on how the log was split; sorting makes the rows
    // comparable.
    SortNodeRows(t.run.statistics.nodeTable);
    return t.run.statistics;
  };
  const Statistics one = analyse(1);
  ASSERT_EQ(one.totals.sessions, 60);
  // Seven files hold eight or nine sessions each, sixty files one each.
  for (const std::size_t files : {std::size_t{7}, std::size_t{60}}) {
    const Statistics many = analyse(files);
    EXPECT_EQ(Rows(many.nodeTable), Rows(one.nodeTable)) << files;
    EXPECT_EQ(Rows(many.lineTable), Rows(one.lineTable)) << files;
    EXPECT_EQ(Rows(many.directionTable), Rows(one.directionTable)) << files;
    EXPECT_EQ(many.totals.sessions, one.totals.sessions) << files;
    EXPECT_EQ(many.totals.onlineSeconds, one.totals.onlineSeconds) << files;
    EXPECT_EQ(many.totals.bytesReceived, one.totals.bytesReceived) << files;
    EXPECT_EQ(many.logs[0].dayLines, one.logs[0].dayLines) << files;
  }
  // The grid of the line holds cells of one, two and more sessions, each way.
  const std::string& directions = one.directionTable.rows[0].grid;
  for (const char mark : {'i', 'I', 'x', 'X'}) {
    EXPECT_NE(directions.find(mark), std::string::npos) << mark << " " << directions;
  }
}

}  // namespace
}  // namespace zelto
