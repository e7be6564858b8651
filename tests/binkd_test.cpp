#include "analysis/binkd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis/driver.h"
#include "frame/text.h"
#include "report/figures.h"
#include "report/report.h"
#include "run/stages.h"
#include "statistics_rows.h"
#include "test_support.h"

namespace zelto {
namespace {

// Row text pieces, spelled out: an unmarked grid has a bar at every fourth
// cell from position 16 and the closing bar at 64.
constexpr char kUnmarkedGrid[] =
    "\xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3";

// The expected row: name padded to 15, the grid with marks at row positions,
// then "%3i%9i%9i".
std::string Row(const std::string& name, std::vector<std::pair<int, char>> marks,
                const char* numbers) {
  std::string grid = kUnmarkedGrid;
  for (const auto& [position, mark] : marks) grid[static_cast<std::size_t>(position - 16)] = mark;
  return name + std::string(15 - name.size(), ' ') + grid + numbers;
}

// Feeds log lines as the driver hands them on: trimmed at the end, upper case.
void Feed(Statistics& statistics, BinkdSessions& sessions, const std::vector<std::string>& lines,
          int entryIndex = 0) {
  for (std::string line : lines) {
    TrimRight(line);
    UpperCase(line);
    HandleBinkdLine(line, entryIndex, statistics, sessions);
  }
}

void WriteFileLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  test::WriteFile(path, bytes);
}

struct Fixture {
  Statistics statistics;
  BinkdSessions sessions;
  Fixture() { NewLineRows(statistics, 0, "BINKP"); }
};

std::vector<std::string> RowTexts(const StatTable& table) {
  std::vector<std::string> texts;
  for (const StatRow& row : table.rows) texts.push_back(test::RowText(row));
  return texts;
}

TEST(Binkd, InterleavedSessionsOfSeveralPids) {
  Fixture f;
  Feed(
      f.statistics, f.sessions,
      {
          "  16 Dec 09:58:00 [200] BEGIN, binkd/1.1a-115/Linux -s binkd.cfg",
          // A refused call: no session.
          "+ 16 Dec 09:59:40 [301] call to 2:240/1@fidonet",
          "? 16 Dec 09:59:41 [301] connection to 2:240/1@fidonet failed: Connection refused",
          "+ 16 Dec 09:59:50 [302] call to 2:240/5@fidonet",
          "+ 16 Dec 09:59:51 [302] outgoing session with 10.0.0.5:24554",
          "+ 16 Dec 10:00:05 [303] incoming session with 10.0.0.7",
          // Free text of the remote side neither ends nor books a session.
          "- 16 Dec 10:00:06 [303] SYS Evil done (to 9:9/9@fidonet, OK, S/R: 1/1 (999/999 bytes))",
          "+ 16 Dec 10:00:06 [302] rcvd: a.pkt (1000, 500.00 CPS, 2:240/5@fidonet)",
          // A failed password is still a session.
          "+ 16 Dec 10:00:07 [304] incoming session with 10.0.0.8",
          "? 16 Dec 10:00:08 [304] `CRAM-MD5-0123': incorrect password",
          "+ 16 Dec 10:00:08 [304] done (from 2:240/8@fidonet, failed, S/R: 0/0 (0/0 bytes))",
          "+ 16 Dec 10:01:31 [302] done (to 2:240/5@fidonet, OK, S/R: 3/1 (2048/1000 bytes))",
          "+ 16 Dec 10:14:59 [303] done (from 2:240/7.1@othernet, OK, S/R: 0/2 (0/70000 bytes))   ",
          "+ 16 Dec 10:15:00 [305] incoming session with 10.0.0.9",
          "+ 16 Dec 10:15:03 [305] done (from 10.0.0.9, failed, S/R: 0/0 (0/0 bytes))",
          // The done line of a session that opened on another day.
          "+ 16 Dec 10:20:00 [306] done (to 2:240/5@fidonet, OK, S/R: 1/0 (5/0 bytes))",
          // A second opening line of a pid ends the first, booked as failed
          // without an address.
          "+ 16 Dec 11:00:00 [307] outgoing session with 10.0.0.1:24554",
          "+ 16 Dec 12:00:00 [307] outgoing session with 10.0.0.1:24554",
          "+ 16 Dec 12:00:30 [307] done (to 1:1/1@fidonet, OK, S/R: 1/1 (10/20 bytes))",
      });
  const char half = kHalfBlock;
  const char full = kFullBlock;
  EXPECT_EQ(RowTexts(f.statistics.nodeTable),
            (std::vector<std::string>{
                Row("2:240/8", {{36, half}}, "  1        0        0"),
                Row("2:240/5", {{36, half}}, "  1     1000     2048"),
                Row("2:240/7.1", {{36, half}}, "  1    70000        0"),
                Row("Unbekannt", {{37, half}, {38, half}}, "  2        0        0"),
                Row("1:1/1", {{40, half}}, "  1       20       10"),
            }));
  EXPECT_EQ(RowTexts(f.statistics.lineTable),
            std::vector<std::string>{Row("BINKP", {{36, full}, {37, half}, {38, half}, {40, half}},
                                         "  6    71020     2058")});
  EXPECT_EQ(RowTexts(f.statistics.directionTable),
            std::vector<std::string>{Row("BINKP", {{36, 'X'}, {37, 'i'}, {38, 'o'}, {40, 'o'}},
                                         "  6    71020     2058")});
  const RunTotals& t = f.statistics.totals;
  EXPECT_EQ(t.sessions, 6);
  EXPECT_EQ(t.bytesReceived, 71020);
  EXPECT_EQ(t.bytesSent, 2058);
  EXPECT_EQ(t.onlineSeconds, 0);  // counted once, after the last log
  AddBinkdOnlineTime(f.sessions, f.statistics.totals);
  // 302, 303 and 304 overlap from 9:59:51 to 10:14:59 (908 s); then 3, the
  // hour of the first session of 307 and 30.
  EXPECT_EQ(t.onlineSeconds, 908 + 3 + 3600 + 30);
  EXPECT_TRUE(f.sessions.open.empty());
}

// A session whose process ends without a done line (killed, or binkd
// restarted) is booked as failed at its parent's rc line or at binkd's next
// BEGIN, with the address and the files it had; the failure section counts it.
TEST(Binkd, SessionWithoutDoneLineEndsAsFailed) {
  Fixture f;
  f.sessions.countNodes = true;
  Feed(f.statistics, f.sessions,
       {
           "+ 16 Dec 10:00:00 [41] incoming session with 10.0.0.1",
           "+ 16 Dec 10:00:01 [41] addr: 2:240/1@fidonet",
           "+ 16 Dec 10:00:02 [41] rcvd: a.pkt (300, 100.00 CPS, 2:240/1@fidonet)",
           "- 16 Dec 10:00:03 [41] rc(41)=0",  // the remote's words end nothing
           "  16 Dec 10:00:10 [40] rc(41)=1",
           "+ 16 Dec 11:00:00 [42] call to 2:240/2@fidonet",
           "+ 16 Dec 11:00:01 [42] outgoing session with 10.0.0.2:24554",
           "+ 16 Dec 11:00:02 [42] addr: 2:240/2@fidonet",
           "+ 16 Dec 11:00:03 [42] sent: b.pkt (700, 100.00 CPS, 2:240/2@fidonet)",
           "  16 Dec 11:00:20 [50] BEGIN, binkd/1.1a-115/Linux -s binkd.cfg",
           "+ 16 Dec 11:00:30 [42] done (to 2:240/2@fidonet, OK, S/R: 1/0 (700/0 bytes))",
       });
  const char half = kHalfBlock;
  EXPECT_EQ(RowTexts(f.statistics.nodeTable),
            (std::vector<std::string>{Row("2:240/1", {{36, half}}, "  1      300        0"),
                                      Row("2:240/2", {{38, half}}, "  1        0      700")}));
  EXPECT_EQ(f.statistics.totals.sessions, 2);
  EXPECT_TRUE(f.sessions.open.empty());
  AddBinkdOnlineTime(f.sessions, f.statistics.totals);
  EXPECT_EQ(f.statistics.totals.onlineSeconds, 10 + 19);
  EXPECT_EQ(f.statistics.binkdNodes[(NodeAddress{2, 240, 1, 0})].inFailed, 1);
  EXPECT_EQ(f.statistics.binkdNodes[(NodeAddress{2, 240, 1, 0})].filesReceived, 1);
  EXPECT_EQ(f.statistics.binkdNodes[(NodeAddress{2, 240, 2, 0})].outFailed, 1);
  EXPECT_EQ(f.statistics.binkdNodes[(NodeAddress{2, 240, 2, 0})].outOk, 0);
}

// A binkd started to poll ("binkd -p -P node", from cron, say) runs beside the
// daemon: its BEGIN ends none of the daemon's sessions, which end with their
// done lines as usual. A daemon's BEGIN (with or without "-P node") still ends
// them.
TEST(Binkd, APollStartedBesideTheDaemonEndsNoSession) {
  for (const char* options : {"-p -P 2:240/3 binkd.cfg", "-P 2:240/3 -vp binkd.cfg", "-p"}) {
    Fixture f;
    f.sessions.countNodes = true;
    Feed(f.statistics, f.sessions,
         {
             "+ 16 Dec 11:00:00 [42] call to 2:240/2@fidonet",
             "+ 16 Dec 11:00:01 [42] outgoing session with 10.0.0.2:24554",
             "+ 16 Dec 11:00:02 [42] addr: 2:240/2@fidonet",
             "  16 Dec 11:00:20 [50] BEGIN, binkd/1.1a-115/Linux " + std::string(options),
             "+ 16 Dec 11:00:30 [42] done (to 2:240/2@fidonet, OK, S/R: 1/0 (700/0 bytes))",
         });
    EXPECT_EQ(f.statistics.binkdNodes[(NodeAddress{2, 240, 2, 0})].outOk, 1) << options;
    EXPECT_EQ(f.statistics.binkdNodes[(NodeAddress{2, 240, 2, 0})].outFailed, 0) << options;
    EXPECT_EQ(f.statistics.totals.sessions, 1) << options;
    EXPECT_TRUE(f.sessions.open.empty()) << options;
  }
  for (const char* options : {"-s binkd.cfg", "-P 2:240/3 binkd.cfg", "-C -P 2:240/3@fidonet"}) {
    Fixture f;
    f.sessions.countNodes = true;
    Feed(f.statistics, f.sessions,
         {
             "+ 16 Dec 11:00:01 [42] outgoing session with 10.0.0.2:24554",
             "+ 16 Dec 11:00:02 [42] addr: 2:240/2@fidonet",
             "  16 Dec 11:00:20 [50] BEGIN, binkd/1.1a-115/Linux " + std::string(options),
         });
    EXPECT_EQ(f.statistics.totals.sessions, 1) << options;
    EXPECT_TRUE(f.sessions.open.empty()) << options;
  }
}

TEST(Binkd, LinesThatAreNotOpeningOrDoneLinesChangeNothing) {
  Fixture f;
  Feed(f.statistics, f.sessions, {"+ 16 Dec 08:00:00 [42] outgoing session with 127.0.0.1:24554"});
  const std::vector<std::string> inert = {
      "+ 16 Dec 08:00:01 done (to 2:1/1@fidonet, OK, S/R: 0/0 (7/7 bytes))",
      "+ 16 Dec 08:00:02 [4x] done (to 2:1/1@fidonet, OK, S/R: 0/0 (7/7 bytes))",
      "+ 16 Dec 08:00:03 [] done (to 2:1/1@fidonet, OK, S/R: 0/0 (7/7 bytes))",
      "+ 16 Dec 08:00:04 [42]done (to 2:1/1@fidonet, OK, S/R: 0/0 (7/7 bytes))",
      "+ 16 Dec 08:00:05  [42] done (to 2:1/1@fidonet, OK, S/R: 0/0 (7/7 bytes))",
      "- 16 Dec 08:00:07 [42] LOC somewhere incoming session with x",
      "? 16 Dec 08:00:08 [42] rerror: done (to 2:1/1@fidonet, OK, S/R: 0/0 (7/7 bytes))",
      "",
      "+ 16 Dec",
  };
  for (const std::string& line : inert) {
    Feed(f.statistics, f.sessions, {line});
    EXPECT_EQ(f.statistics.totals.sessions, 0) << line;
    EXPECT_EQ(f.statistics.nodeTable.rows.size(), 0u) << line;
  }
  // The session is still the one opened at 8:00:00.
  Feed(f.statistics, f.sessions,
       {"+ 16 Dec 08:10:00 [42] done (to 2:1/1@fidonet, OK, S/R: 1/0 (3/0 bytes))"});
  EXPECT_EQ(f.statistics.totals.sessions, 1);
  AddBinkdOnlineTime(f.sessions, f.statistics.totals);
  EXPECT_EQ(f.statistics.totals.onlineSeconds, 600);
  EXPECT_EQ(f.statistics.totals.bytesSent, 3);
}

TEST(Binkd, DoneLineGivesNodeNameAndDirection) {
  // The direction mark of a session at 8:00 lands in grid position 32.
  struct Case {
    const char* behindDone;
    const char* name;
    char direction;
  };
  const Case cases[] = {
      {"to 2:9999/2@fidonet, OK", "2:9999/2", 'o'},
      {"from 2:240/5, OK", "2:240/5", 'i'},
      {"from 2:2448/99999.123@fidonet, OK", "2:2448/99999.123", 'i'},
      {"from 10.0.0.9, failed", "Unbekannt", 'i'},
      {"to 2:240@fidonet, failed", "Unbekannt", 'o'},
      {"from 2:1/\0015@x, OK", "2:1/?5", 'i'},  // \001, then "5"
      {"?, failed", "Unbekannt", 'i'},          // a caller that never gave its address
  };
  for (const Case& c : cases) {
    Fixture f;
    Feed(f.statistics, f.sessions,
         {"+ 16 Dec 08:00:00 [7] incoming session with 127.0.0.1",
          std::string("+ 16 Dec 08:00:00 [7] done (") + c.behindDone + ", S/R: 0/0 (0/0 bytes))"});
    ASSERT_EQ(f.statistics.nodeTable.rows.size(), 1u) << c.behindDone;
    const std::string name = c.name;
    EXPECT_EQ(f.statistics.nodeTable.rows[0].name,
              name + std::string(name.size() < 15 ? 15 - name.size() : 0, ' '));
    EXPECT_EQ(f.statistics.directionTable.rows[0].grid[32 - 16], c.direction) << c.behindDone;
    EXPECT_TRUE(f.sessions.open.empty());
  }
}

TEST(Binkd, OnlineTimeAcrossMidnightAndTheEndOfSummerTime) {
  struct Case {
    const char* open;
    const char* done;
    std::int64_t seconds;
    int position;
  };
  const Case cases[] = {
      {"16 Dec 23:50:00", "17 Dec 00:10:00", 1200, 63},  // crossed midnight: counted whole
      {"27 Oct 02:59:50", "27 Oct 02:00:10", 20, 22},    // 3:00 summer time became 2:00
      {"16 Dec 00:00:00", "16 Dec 23:59:59", 86399, 16},
  };
  for (const Case& c : cases) {
    Fixture f;
    Feed(f.statistics, f.sessions,
         {std::string("+ ") + c.open + " [9] outgoing session with 127.0.0.1:1",
          std::string("+ ") + c.done + " [9] done (to 1:2/3, OK, S/R: 0/0 (0/0 bytes))"});
    AddBinkdOnlineTime(f.sessions, f.statistics.totals);
    EXPECT_EQ(f.statistics.totals.onlineSeconds, c.seconds) << c.open;
    EXPECT_EQ(f.statistics.nodeTable.rows[0].grid[static_cast<std::size_t>(c.position - 16)],
              kHalfBlock)
        << c.open;
  }
}

TEST(Binkd, ByteCountsNeverWrapOrGoNegative) {
  Fixture f;
  const std::string huge = "99999999999999999999999";
  for (int i = 0; i < 2; ++i) {
    Feed(f.statistics, f.sessions,
         {"+ 16 Dec 08:00:00 [1] incoming session with 127.0.0.1",
          "+ 16 Dec 08:00:01 [1] done (from 1:2/3, OK, S/R: 1/1 (" + huge + "/" + huge +
              " bytes))"});
  }
  Feed(f.statistics, f.sessions,
       {"+ 16 Dec 08:00:00 [1] incoming session with 127.0.0.1",
        "+ 16 Dec 08:00:01 [1] done (from 1:2/4, OK, S/R: 1/1 (-5/-7 bytes))"});
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(f.statistics.totals.bytesSent, kMax);
  EXPECT_EQ(f.statistics.totals.bytesReceived, kMax);
  EXPECT_EQ(f.statistics.nodeTable.rows[0].received, kMax);
  EXPECT_EQ(f.statistics.nodeTable.rows[1].received, 0);
  EXPECT_EQ(f.statistics.nodeTable.rows[1].sent, 0);
  EXPECT_EQ(f.statistics.totals.sessions, 3);
}

TEST(Binkd, RealLogsOfTwoNodesThroughTheDriver) {
  // Node A called B (files both ways), called an absent node (refused, no
  // session) and refused B's call with a wrong password; B's log is the other
  // side of both sessions.
  test::TestRun t(test::LocalInstant(2026, 12, 16, 15, 0, 0));
  t.run.settings.MAILER = kBinkd;
  t.run.settings.MAILERLOG = {{ZELTO_FIXTURES "/binkd/binkd-A.log", "NODE A"},
                              {ZELTO_FIXTURES "/binkd/binkd-B.log", std::nullopt}};
  AnalyseMailerLogs(t.run);
  const Statistics& s = t.run.statistics;
  const char full = kFullBlock;
  EXPECT_EQ(RowTexts(s.nodeTable), (std::vector<std::string>{
                                       Row("2:9999/2", {{46, full}}, "  2    54321    12359"),
                                       Row("2:9999/1", {{46, full}}, "  2    12359    54321"),
                                   }));
  EXPECT_EQ(RowTexts(s.lineTable), (std::vector<std::string>{
                                       Row("NODE A", {{46, full}}, "  2    54321    12359"),
                                       Row("Line-Nr    2", {{46, full}}, "  2    12359    54321"),
                                   }));
  EXPECT_EQ(RowTexts(s.directionTable),
            (std::vector<std::string>{
                Row("NODE A", {{46, 'x'}}, "  2    54321    12359"),
                Row("Line-Nr    2", {{46, 'x'}}, "  2    12359    54321"),
            }));
  EXPECT_EQ(s.totals.sessions, 4);
  EXPECT_EQ(s.totals.bytesReceived, 66680);
  EXPECT_EQ(s.totals.bytesSent, 66680);
  EXPECT_EQ(s.totals.onlineSeconds, 0);
}

// A session belongs to the day it began: on the 16th, the two sessions
// begun before midnight count whole (the done line of 77 lies ten minutes
// into the 17th), the one begun after it does not; on the 17th only that one.
TEST(Binkd, SessionAcrossMidnightIsBookedOnTheDayItBegan) {
  test::TempDir dir;
  WriteFileLines(dir.File("binkd.log"),
                 {
                     "+ 16 Dec 23:50:00 [77] outgoing session with 127.0.0.1:24554",
                     "+ 16 Dec 23:59:59 [78] incoming session with 127.0.0.1",
                     "+ 17 Dec 00:00:01 [78] done (from 2:1/2@fidonet, OK, S/R: 0/1 (0/100 bytes))",
                     "+ 17 Dec 00:10:00 [77] done (to 2:1/1@fidonet, OK, S/R: 1/0 (500/0 bytes))",
                     "+ 17 Dec 00:20:00 [79] incoming session with 127.0.0.1",
                     "+ 17 Dec 00:20:30 [79] done (from 2:1/3@fidonet, OK, S/R: 0/0 (0/0 bytes))",
                 });
  for (const bool yesterday : {false, true}) {
    test::TestRun t(test::LocalInstant(2026, 12, 17, 9, 0, 0));
    t.run.yesterday = yesterday;
    t.run.settings.MAILER = kBinkd;
    t.run.settings.MAILERLOG = {{dir.File("binkd.log"), std::nullopt}};
    AnalyseMailerLogs(t.run);
    const Statistics& s = t.run.statistics;
    const std::vector<std::string> nodes =
        yesterday
            ? std::vector<std::string>{Row("2:1/2", {{63, kHalfBlock}}, "  1      100        0"),
                                       Row("2:1/1", {{63, kHalfBlock}}, "  1        0      500")}
            : std::vector<std::string>{Row("2:1/3", {{17, kHalfBlock}}, "  1        0        0")};
    EXPECT_EQ(RowTexts(s.nodeTable), nodes) << yesterday;
    EXPECT_EQ(s.totals.sessions, yesterday ? 2 : 1);
    // 23:50:00 to 00:10:00, which holds 23:59:59 to 00:00:01.
    EXPECT_EQ(s.totals.onlineSeconds, yesterday ? 1200 : 30);
    EXPECT_EQ(t.Stderr(), "");
  }
}

// The per-node section follows the same rule: the files and the end of a
// session begun at 23:59:58 count on the 16th, whose addr, rcvd and done
// lines lie behind midnight, and nothing of it on the 17th.
TEST(Binkd, NodeCountsOfASessionAcrossMidnightStayOnItsDay) {
  test::TempDir dir;
  WriteFileLines(dir.File("binkd.log"),
                 {
                     "+ 16 Dec 23:59:58 [78] incoming session with 127.0.0.1",
                     "+ 17 Dec 00:00:01 [78] addr: 2:1/2@fidonet",
                     "+ 17 Dec 00:00:03 [78] rcvd: a.pkt (100, 50.00 CPS, 2:1/2@fidonet)",
                     "+ 17 Dec 00:00:04 [78] done (from 2:1/2@fidonet, OK, S/R: 0/1 (0/100 bytes))",
                 });
  for (const bool yesterday : {false, true}) {
    test::TestRun t(test::LocalInstant(2026, 12, 17, 9, 0, 0));
    t.run.yesterday = yesterday;
    t.run.settings.MAILER = kBinkd;
    t.run.settings.BINKDSTATISTIK = true;
    t.run.settings.MAILERLOG = {{dir.File("binkd.log"), std::nullopt}};
    AnalyseMailerLogs(t.run);
    const auto& nodes = t.run.statistics.binkdNodes;
    EXPECT_EQ(nodes.size(), yesterday ? 1u : 0u) << yesterday;
    if (!yesterday || nodes.empty()) continue;
    const BinkdNodeCounts& c = nodes.begin()->second;
    EXPECT_EQ(NodeAddressText(nodes.begin()->first), "2:1/2");
    EXPECT_EQ(c.inOk, 1);
    EXPECT_EQ(c.filesReceived, 1);
    EXPECT_EQ(c.bytesReceived, 100);
  }
}

// binkd runs sessions in parallel, so the online time of its line is the
// time during which at least one session was open, and the summary keeps its
// columns however many sessions overlap.
TEST(Binkd, ParallelSessionsCountTheirCommonTimeOnce) {
  struct Case {
    int parallel;
    std::int64_t seconds;
    const char* online;
    const char* utilisation;
  };
  // n sessions open at 10:00:00 + k and done at 12:00:00 + k for k = 0..n-1,
  // so together they cover 10:00:00 to 12:00:00 + (n - 1): 7200 + n - 1 s of
  // the 86,400 s of one line.
  const Case cases[] = {
      {1, 7200, "02:00:00", "    8.33%"},   // 720000 / 86400 = 8.333
      {2, 7201, "02:00:01", "    8.33%"},   // 720100 / 86400 = 8.334
      {50, 7249, "02:00:49", "    8.39%"},  // 724900 / 86400 = 8.390
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::vector<std::string> lines;
    for (int k = 0; k < c.parallel; ++k) {
      lines.push_back(
          Format("+ 16 Dec 10:00:%02d [%d] incoming session with 10.0.0.%d", k, 100 + k, k));
    }
    for (int k = 0; k < c.parallel; ++k) {
      lines.push_back(Format(
          "+ 16 Dec 12:00:%02d [%d] done (from 2:240/%d@fidonet, OK, S/R: 1/0 (0/100 bytes))", k,
          100 + k, k));
    }
    WriteFileLines(dir.File("binkd.log"), lines);
    test::TestRun t(test::LocalInstant(2026, 12, 16, 23, 0, 0));
    t.run.settings.MAILER = kBinkd;
    t.run.settings.MAILERLOG = {{dir.File("binkd.log"), std::nullopt}};
    AnalyseMailerLogs(t.run);
    const RunTotals& totals = t.run.statistics.totals;
    EXPECT_EQ(totals.sessions, c.parallel);
    EXPECT_EQ(totals.onlineSeconds, c.seconds) << c.parallel;
    EXPECT_EQ(UtilisationText(totals.onlineSeconds, 1), std::string(c.utilisation).substr(4));
    SortNodeRows(t.run.statistics.nodeTable);
    const std::vector<std::string> report =
        ReportLines(t.run.settings, t.run.statistics, "period", "closing");
    const auto online = std::find_if(report.begin(), report.end(), [](const std::string& line) {
      return line.find("Zeit online") != std::string::npos;
    });
    ASSERT_NE(online, report.end());
    EXPECT_EQ(online->substr(online->size() - 24),
              std::string(" Zeit online: ") + c.online + " \xB3");
    EXPECT_EQ(online[1].substr(online[1].size() - 24),
              std::string(" Auslastung :") + c.utilisation + " \xB3");
    EXPECT_EQ(online->size(), 79u);
    EXPECT_EQ(online[1].size(), 79u);
  }
}

TEST(Binkd, OnlineTimeIsTheUnionOfPeriodsOfTheDayAndTheNext) {
  struct Case {
    std::vector<BinkdPeriod> periods;
    std::int64_t covered;
  };
  const Case cases[] = {
      {{}, 0},
      {{{100, 200}, {150, 250}, {250, 300}, {400, 400}}, 200},  // overlap, touch, empty
      {{{500, 600}, {0, 1000}, {2000, 2001}}, 1001},            // one inside another
      {{{-50, 50}, {86000, 90000}}, 50 + 4000},                 // into the next day
      {{{0, 86400}, {0, 86400}, {3600, 7200}}, 86400},          // never above a day
      {{{170000, 180000}}, 2 * 86400 - 170000},                 // clipped to two days
  };
  for (const Case& c : cases) {
    std::vector<BinkdPeriod> periods = c.periods;
    EXPECT_EQ(CoveredSeconds(periods), c.covered) << c.periods.size();
  }
}

}  // namespace
}  // namespace zelto
