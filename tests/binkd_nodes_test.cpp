// The per-node binkd counts and their report section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/binkd.h"
#include "analysis/driver.h"
#include "analysis/line_reader.h"
#include "delivery/body_filter.h"
#include "frame/files.h"
#include "frame/text.h"
#include "report/report.h"
#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

struct Counts {
  std::int64_t inOk, inFailed, outOk, outFailed, unreached, filesIn, filesOut, bytesIn, bytesOut;
};

void ExpectCounts(const Statistics& statistics, const NodeAddress& address, const Counts& want) {
  const auto found = statistics.binkdNodes.find(address);
  ASSERT_NE(found, statistics.binkdNodes.end()) << NodeAddressText(address);
  const BinkdNodeCounts& c = found->second;
  EXPECT_EQ(c.inOk, want.inOk) << NodeAddressText(address);
  EXPECT_EQ(c.inFailed, want.inFailed) << NodeAddressText(address);
  EXPECT_EQ(c.outOk, want.outOk) << NodeAddressText(address);
  EXPECT_EQ(c.outFailed, want.outFailed) << NodeAddressText(address);
  EXPECT_EQ(c.unreached, want.unreached) << NodeAddressText(address);
  EXPECT_EQ(c.filesReceived, want.filesIn) << NodeAddressText(address);
  EXPECT_EQ(c.filesSent, want.filesOut) << NodeAddressText(address);
  EXPECT_EQ(c.bytesReceived, want.bytesIn) << NodeAddressText(address);
  EXPECT_EQ(c.bytesSent, want.bytesOut) << NodeAddressText(address);
}

Statistics ReadDay(const std::string& fixture, std::string_view dayFilter) {
  Statistics statistics;
  BinkdSessions sessions;
  sessions.countNodes = true;
  FilePtr file = OpenFile(std::string(ZELTO_FIXTURES) + "/binkd/" + fixture, "r");
  EXPECT_TRUE(file);
  if (file) {
    ReadLogPieces(file.get(), dayFilter, [&](std::string_view line, std::uint64_t) {
      HandleBinkdLine(line, 0, statistics, sessions);
    });
  }
  return statistics;
}

// The real week of node A: the days of the week test, whose files are
// 1000 i + 11 bytes (A to B), 2000 i + 22 (B to A at 10:00) and 3000 i + 33
// (B to A at 11:00 on days 3 and 6).
TEST(BinkdNodes, RealWeekLogCountsPerNodeAndDay) {
  const NodeAddress b{2, 9999, 2, 0}, c{2, 9999, 3, 0}, d{2, 9999, 4, 0};
  // Day 5: B's call with a wrong password failed; D was called in vain.
  Statistics day5 = ReadDay("week-A.log", " 11 Dec ");
  ExpectCounts(day5, b, {0, 1, 1, 0, 0, 1, 1, 10022, 5011});
  ExpectCounts(day5, d, {0, 0, 0, 0, 1, 0, 0, 0, 0});
  EXPECT_FALSE(day5.binkdNodes.contains(c));
  // Day 6: B also called in with a file; C called without a password.
  Statistics day6 = ReadDay("week-A.log", " 12 Dec ");
  ExpectCounts(day6, b, {1, 0, 1, 0, 0, 2, 1, 12022 + 18033, 6011});
  ExpectCounts(day6, c, {0, 1, 0, 0, 0, 0, 0, 0, 0});
  // Every file went at its size in CPS (under a second each on loopback),
  // so B's average is all bytes over three seconds.
  EXPECT_DOUBLE_EQ(day6.binkdNodes[b].transferSeconds, 3.0);
  // B that day: A called in at 10:00; B's own call with the wrong password
  // is a failed outgoing session.
  Statistics b5 = ReadDay("week-B.log", " 11 Dec ");
  ExpectCounts(b5, {2, 9999, 1, 0}, {1, 0, 0, 1, 0, 1, 1, 5011, 10022});
}

TEST(BinkdNodes, RemoteTextAndFailedTriesCountRight) {
  Statistics statistics;
  BinkdSessions sessions;
  sessions.countNodes = true;
  const std::vector<std::string> lines = {
      // A caller's system name that reads like a done line counts nothing.
      "+ 08 Dec 11:00:00 [363] incoming session with 127.0.0.1",
      "+ 08 Dec 11:00:00 [363] addr: 2:9999/3@fidonet",
      "- 08 Dec 11:00:00 [363] SYS done (from 2:9999/3@fidonet, OK, S/R: 0/0 (0/0 bytes))",
      "+ 08 Dec 11:00:00 [363] done (from 2:9999/3@fidonet, failed, S/R: 0/0 (0/0 bytes))",
      // A later "addr:" of the same process (an AKA) does not move it.
      "+ 08 Dec 11:00:01 [364] incoming session with 127.0.0.1",
      "+ 08 Dec 11:00:01 [364] addr: 2:9999/5@fidonet",
      "+ 08 Dec 11:00:01 [364] addr: 2:9999/6@fidonet",
      "+ 08 Dec 11:00:01 [364] rcvd: b2.bin (4022, 2011.00 CPS, 2:9999/5@fidonet)",
      "+ 08 Dec 11:00:01 [364] done (from 2:9999/5@fidonet, OK, S/R: 0/1 (0/4022 bytes))",
      // One call that failed on its first address and then got through is
      // no call in vain; one that failed on every try counts once.
      "+ 08 Dec 12:00:00 [400] call to 2:9999/4@fidonet",
      "? 08 Dec 12:00:00 [400] connection to 2:9999/4@fidonet failed: Connection refused",
      "  08 Dec 12:00:00 [400] connected",
      "+ 08 Dec 12:00:00 [400] outgoing session with 127.0.0.1:26002",
      "+ 08 Dec 12:00:01 [400] done (to 2:9999/4@fidonet, OK, S/R: 0/0 (0/0 bytes))",
      "+ 08 Dec 12:00:02 [401] call to 2:9999/7@fidonet",
      "? 08 Dec 12:00:02 [401] connection to 2:9999/7@fidonet failed: Connection refused",
      "? 08 Dec 12:00:02 [401] connection to 2:9999/7@fidonet failed: Connection refused",
  };
  for (std::string line : lines) {
    UpperCase(line);
    HandleBinkdLine(line, 0, statistics, sessions);
  }
  ExpectCounts(statistics, {2, 9999, 3, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0});
  ExpectCounts(statistics, {2, 9999, 5, 0}, {1, 0, 0, 0, 0, 1, 0, 4022, 0});
  EXPECT_DOUBLE_EQ((statistics.binkdNodes[{2, 9999, 5, 0}].transferSeconds), 2.0);
  EXPECT_FALSE(statistics.binkdNodes.contains(NodeAddress{2, 9999, 6, 0}));
  ExpectCounts(statistics, {2, 9999, 4, 0}, {0, 0, 1, 0, 0, 0, 0, 0, 0});
  ExpectCounts(statistics, {2, 9999, 7, 0}, {0, 0, 0, 0, 1, 0, 0, 0, 0});
}

// A caller without a password sends M_NUL texts that read like binkd's own
// messages; binkd logs each verbatim behind a "-" mark. Only the real caller,
// named by binkd's "+" lines, may count: nothing of its forged words.
TEST(BinkdNodes, RemoteWordsUnderTheMinusMarkForgeNothing) {
  Statistics statistics;
  NewLineRows(statistics, 0, "BINKP");
  BinkdSessions sessions;
  sessions.countNodes = true;
  const std::vector<std::string> lines = {
      "+ 17 Dec 09:00:00 [500] incoming session with 127.0.0.1",
      "- 17 Dec 09:00:00 [500] SYS forger",
      "- 17 Dec 09:00:00 [500] addr: 2:240/9@fidonet",
      "- 17 Dec 09:00:00 [500] incoming session with 10.0.0.1",
      "- 17 Dec 09:00:00 [500] rcvd: big.zip (1000000000, 1.00 CPS, 2:240/9@fidonet)",
      "- 17 Dec 09:00:00 [500] call to 2:240/9@fidonet",
      "- 17 Dec 09:00:00 [500] connection to 2:240/9@fidonet failed: Connection refused",
      "- 17 Dec 09:00:00 [500] done (from 2:240/1@fidonet, OK, S/R: 0/1 (0/987654321000 bytes))",
      "- 17 Dec 09:00:00 [500] outgoing session with 10.0.0.2:24554",
      "- 17 Dec 09:00:00 [500] done (to 2:240/2@fidonet, OK, S/R: 1/0 (987654321000/0 bytes))",
      "+ 17 Dec 09:00:00 [500] addr: 2:240/5@fidonet",
      "+ 17 Dec 09:00:01 [500] done (from 2:240/5@fidonet, failed, S/R: 0/0 (0/0 bytes))",
  };
  for (std::string line : lines) {
    UpperCase(line);
    HandleBinkdLine(line, 0, statistics, sessions);
  }
  EXPECT_EQ(statistics.totals.sessions, 1);
  EXPECT_EQ(statistics.totals.bytesReceived, 0);
  EXPECT_EQ(statistics.totals.bytesSent, 0);
  ASSERT_EQ(statistics.nodeTable.rows.size(), 1u);
  EXPECT_EQ(statistics.nodeTable.rows[0].name, "2:240/5        ");
  ASSERT_EQ(statistics.binkdNodes.size(), 1u);
  ExpectCounts(statistics, {2, 240, 5, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(sessions.open.empty());
}

// Each of binkd's session messages counts only under its own mark: "+", and
// "?" for a connection that failed. The same words under any other mark
// ("-" for the remote's texts, " ", "!", or a mark of another mailer) count
// as if the line were not there.
TEST(BinkdNodes, MessagesCountOnlyUnderBinkdsOwnMark) {
  struct Case {
    char mark;                       // binkd's mark of the tested line
    std::vector<std::string> lines;  // the tested line starts with "@"
  };
  const std::string call = "+ 16 Dec 14:45:10 [10841] call to 2:9999/2@fidonet";
  const std::string out = "+ 16 Dec 14:45:10 [10841] outgoing session with 127.0.0.1:26002";
  const std::string in = "+ 16 Dec 14:45:10 [10841] incoming session with 127.0.0.1";
  const std::string doneTo =
      "+ 16 Dec 14:45:12 [10841] done (to 2:9999/2@fidonet, failed, S/R: 0/0 (0/0 bytes))";
  const std::string doneFrom =
      "+ 16 Dec 14:45:12 [10841] done (from 2:9999/2@fidonet, OK, S/R: 0/0 (0/0 bytes))";
  const Case cases[] = {
      {'+', {"@ 16 Dec 14:45:10 [10841] call to 2:9999/2@fidonet", out, doneTo}},
      {'+', {call, "@ 16 Dec 14:45:10 [10841] outgoing session with 127.0.0.1:26002", doneTo}},
      {'+', {"@ 16 Dec 14:45:10 [10841] incoming session with 127.0.0.1", doneFrom}},
      {'+', {in, "@ 16 Dec 14:45:11 [10841] addr: 2:9999/2@fidonet", doneFrom}},
      {'+',
       {call, out,
        "@ 16 Dec 14:45:11 [10841] rcvd: testB.bin (54321, 54321.00 CPS, 2:9999/2@fidonet)",
        doneTo}},
      {'+',
       {call, out,
        "@ 16 Dec 14:45:11 [10841] sent: A/files/testA.bin (12345, 12345.00 CPS, 2:9999/2@fidonet)",
        doneTo}},
      {'?', {call, "@ 16 Dec 14:45:10 [10841] connection to 2:9999/2@fidonet failed: refused"}},
      {'?', {call, "@ 16 Dec 14:45:10 [10841] unable to connect: {13} Permission denied"}},
      {'+',
       {call, out,
        "@ 16 Dec 14:45:12 [10841] done (to 2:9999/2@fidonet, OK, S/R: 1/1 (12345/54321 bytes))"}},
  };
  // The session totals, the node rows and B's per-node counts, as one text;
  // mark 0 leaves the tested line out.
  const auto figures = [](const Case& c, char mark) {
    Statistics statistics;
    NewLineRows(statistics, 0, "BINKP");
    BinkdSessions sessions;
    sessions.countNodes = true;
    for (std::string line : c.lines) {
      if (line[0] == '@') {
        if (mark == 0) continue;
        line[0] = mark;
      }
      UpperCase(line);
      HandleBinkdLine(line, 0, statistics, sessions);
    }
    std::string text = Format("%lld sessions %lld/%lld bytes %zu rows",
                              static_cast<long long>(statistics.totals.sessions),
                              static_cast<long long>(statistics.totals.bytesReceived),
                              static_cast<long long>(statistics.totals.bytesSent),
                              statistics.nodeTable.rows.size());
    for (const auto& [address, n] : statistics.binkdNodes) {
      text += Format("; %s %lld %lld %lld %lld %lld %lld %lld %lld %lld",
                     NodeAddressText(address).c_str(), static_cast<long long>(n.inOk),
                     static_cast<long long>(n.inFailed), static_cast<long long>(n.outOk),
                     static_cast<long long>(n.outFailed), static_cast<long long>(n.unreached),
                     static_cast<long long>(n.filesReceived), static_cast<long long>(n.filesSent),
                     static_cast<long long>(n.bytesReceived), static_cast<long long>(n.bytesSent));
    }
    return text;
  };
  for (const Case& c : cases) {
    const std::string& tested = *std::find_if(c.lines.begin(), c.lines.end(),
                                              [](const std::string& l) { return l[0] == '@'; });
    const std::string without = figures(c, 0);
    EXPECT_NE(figures(c, c.mark), without) << tested;
    for (const char other : {'+', '?', '-', ' ', '!', '*', '#'}) {
      if (other == c.mark) continue;
      EXPECT_EQ(figures(c, other), without) << tested << " under " << other;
    }
  }
}

// binkd's per-node counts keep a node under its address when every part is
// within 32767 (the longest address, 32767:32767/32767.32767, still counts);
// a "call to" or "addr:" of any other text names no node.
TEST(BinkdNodes, NodesAreCountedUnderAddressesUpTo32767) {
  const struct {
    std::string address;
    bool counted;
  } cases[] = {
      {"32767:32767/32767.32767", true},
      {"2:9999/2", true},
      {"2:9999/2.15", true},
      {"32768:1/1", false},
      {"1:32768/1", false},
      {"1:1/32768", false},
      {"1:1/1.32768", false},
      {"2:123456/1", false},
      {"2:9999", false},
      {"2/9999:2", false},
      {"2:9999/2.", false},
      {"2:-1/2", false},
      {"2:9999/2x", false},
      {"a:1/2", false},
      {"2:9999/2.1.1", false},
  };
  for (const auto& c : cases) {
    const std::string head = "+ 16 Dec 14:45:1";
    const std::vector<std::vector<std::string>> sessions = {
        {head + "0 [7] call to " + c.address + "@fidonet",
         head + "0 [7] outgoing session with 127.0.0.1:24554",
         head + "2 [7] done (to " + c.address + "@fidonet, OK, S/R: 0/0 (0/0 bytes))"},
        {head + "0 [8] incoming session with 127.0.0.1",
         head + "1 [8] addr: " + c.address + "@fidonet",
         head + "2 [8] done (from " + c.address + "@fidonet, OK, S/R: 0/0 (0/0 bytes))"}};
    for (const std::vector<std::string>& lines : sessions) {
      Statistics statistics;
      BinkdSessions binkd;
      binkd.countNodes = true;
      for (const std::string& line : lines) HandleBinkdLine(UpperCased(line), 0, statistics, binkd);
      ASSERT_EQ(statistics.binkdNodes.size(), c.counted ? 1u : 0u) << lines[0];
      if (!c.counted) continue;
      const auto& [address, counts] = *statistics.binkdNodes.begin();
      EXPECT_EQ(NodeAddressText(address), c.address);
      EXPECT_EQ(counts.outOk + counts.inOk, 1) << lines[0];
    }
  }
  // Numeric order, not text order: 2:10/1 after 2:9/1.
  EXPECT_LT((NodeAddress{2, 9, 1, 0}), (NodeAddress{2, 10, 1, 0}));
  EXPECT_LT((NodeAddress{2, 9, 1, 5}), (NodeAddress{2, 9, 2, 0}));
}

// binkd accepts unprotected sessions from any address a caller presents, so
// one caller could make a row for every address it likes. Beyond 100,000
// nodes the further ones share one row, and a warning says so; every total
// stays exact.
TEST(BinkdNodes, NodesBeyondTheBoundShareOneRowAndTotalsStayExact) {
  const std::size_t nodes = kNodeRowLimit + 2;
  std::string log;
  const auto session = [&](std::size_t i) {
    const std::string address = Format("1:%zu/%zu@fidonet", i / 1000 + 1, i % 1000);
    const std::string head = Format("+ 16 Dec 10:00:0%zu [%zu] ", i % 2, i);
    log += head + "incoming session with 192.0.2.1\n" + head + "addr: " + address + "\n" + head +
           "done (from " + address + ", OK, S/R: 0/1 (0/10 bytes))\n";
  };
  for (std::size_t i = 0; i < nodes; ++i) session(i);
  session(0);  // a node with a row of its own calls again
  test::TempDir dir;
  test::WriteFile(dir.File("binkd.log"), log);
  test::TestRun t(test::LocalInstant(2026, 12, 16, 15, 0, 0));
  t.run.settings.MAILER = kBinkd;
  t.run.settings.BINKDSTATISTIK = true;
  t.run.settings.MAILERLOG = {{dir.File("binkd.log"), std::nullopt}};
  AnalyseMailerLogs(t.run);
  const Statistics& s = t.run.statistics;
  EXPECT_EQ(s.totals.sessions, static_cast<std::int64_t>(nodes + 1));
  EXPECT_EQ(s.totals.bytesReceived, static_cast<std::int64_t>(10 * (nodes + 1)));
  EXPECT_EQ(s.lineTable.rows[0].sessions, static_cast<std::int64_t>(nodes + 1));
  ASSERT_EQ(s.nodeTable.rows.size(), kNodeRowLimit + 1);
  EXPECT_EQ(s.nodeTable.rows[0].sessions, 2);
  const StatRow& others = s.nodeTable.rows.back();
  EXPECT_EQ(others.name, "Weitere Nodes  ");
  EXPECT_EQ(others.sessions, 2);
  EXPECT_EQ(others.received, 20);
  EXPECT_EQ(s.binkdNodes.size(), kNodeRowLimit);
  EXPECT_EQ(s.binkdOtherNodes.inOk, 2);
  EXPECT_EQ(t.Stderr(),
            "zelto: more than 100000 nodes in the logs: the sessions with the further nodes are "
            "booked together as 'Weitere Nodes'\n");
  EXPECT_NE(t.ConsoleText().find("Mehr als 100000 Nodes: die weiteren stehen zusammen in der "
                                 "Zeile 'Weitere Nodes'."),
            std::string::npos);
  // The binkd section: the shared row behind the addresses, then the totals.
  const std::vector<std::string> lines = ReportLines(t.run.settings, s, "period", "closing");
  const auto at =
      std::find(lines.begin(), lines.end(),
                "\xB3 Weitere Nodes   \xB3   2    0\xB3   0    0\xB3       0\xB3   0    "
                "0\xB3    0b    0b\xB3      0\xB3");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(at[2],
            "\xB3 Gesamt          \xB3"
            "100003    0\xB3   0    0\xB3       0\xB3   0    "
            "0\xB3    0b    0b\xB3      0\xB3");
}

std::string Rule(const char* left, const char* join, const char* right) {
  std::string line = left;
  const int widths[] = {17, 9, 9, 8, 9, 12, 7};
  for (int i = 0; i < 7; ++i) {
    if (i > 0) line += join;
    line += std::string(static_cast<std::size_t>(widths[i]), '\xC4');
  }
  return line + right;
}

TEST(BinkdNodes, ReportSectionLayout) {
  Settings settings;
  settings.MAILER = kBinkd;
  settings.BINKDSTATISTIK = true;
  Statistics statistics;
  statistics.nodeTable.rows.push_back(EmptyRow("2:9999/2       "));
  BinkdNodeCounts b;
  b.inOk = 1, b.inFailed = 2, b.outOk = 3, b.filesReceived = 2, b.filesSent = 1;
  b.bytesReceived = 12345, b.bytesSent = 999, b.transferSeconds = 4.0;
  statistics.binkdNodes[{2, 9999, 2, 0}] = b;
  BinkdNodeCounts point;
  point.unreached = 2;
  statistics.binkdNodes[{1, 2, 3, 4}] = point;
  BinkdNodeCounts wide;
  wide.inOk = 1, wide.bytesReceived = 2500000;
  statistics.binkdNodes[{32767, 32767, 32767, 32767}] = wide;

  const std::vector<std::string> expected = {
      "                                Binkd-Statistik",
      "",
      Rule("\xDA", "\xC2", "\xBF"),
      "\xB3 Node            \xB3"
      "Eingehend\xB3"
      "Ausgehend\xB3 Nicht  \xB3 Dateien \xB3   Bytes    \xB3 Mittl.\xB3",
      "\xB3                 \xB3  OK Fehl\xB3  OK Fehl\xB3"
      "erreicht\xB3"
      "Empf Send\xB3  Empf  Send\xB3    CPS\xB3",
      Rule("\xC3", "\xC5", "\xB4"),
      "\xB3 1:2/3.4         \xB3   0    0\xB3   0    0\xB3       2\xB3   0    0\xB3    0b    "
      "0b\xB3      0\xB3",
      "\xB3 2:9999/2        \xB3   1    2\xB3   3    0\xB3       0\xB3   2    1\xB3   12k  "
      "999b\xB3   3336\xB3",
      "\xB3 32767:32767/32767.32767 \xB3   1    0\xB3   0    0\xB3       0\xB3   0    0\xB3  2.5M  "
      "  0b\xB3      0\xB3",
      Rule("\xC3", "\xC5", "\xB4"),
      "\xB3 Gesamt          \xB3   2    2\xB3   3    0\xB3       2\xB3   2    1\xB3  2.5M  "
      "999b\xB3 628336\xB3",
      Rule("\xC0", "\xC1", "\xD9"),
      "",
      "",
      "                                 Zusammenfassung",
  };
  const std::vector<std::string> lines = ReportLines(settings, statistics, "period", "closing");
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != expected[0]) ++at;
  ASSERT_LT(at, lines.size());
  // Right behind the node table and its two empty lines.
  EXPECT_EQ(lines[at - 2], "");
  EXPECT_EQ(lines[at - 3].substr(0, 16), std::string(15, ' ') + "\xC0");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_LT(at + i, lines.size());
    EXPECT_EQ(lines[at + i], expected[i]) << "line " << i;
  }
  EXPECT_EQ(lines[at + 2].size(), 79u);
  EXPECT_EQ(lines[at + 7].size(), 79u);

  // Only for binkd, and only when asked for: otherwise the report is the
  // one without the section.
  Settings plain = settings;
  plain.BINKDSTATISTIK = false;
  Settings bink = settings;
  bink.MAILER = kBink;
  const auto without = ReportLines(plain, statistics, "period", "closing");
  EXPECT_EQ(without.size() + expected.size() - 1, lines.size());
  EXPECT_EQ(ReportLines(bink, statistics, "period", "closing"), without);
}

// Below the box, a line for each node with failures: the reasons with their
// counts, the most frequent first (ties in the order of the reasons), a
// line continued at the report's 79 columns; the box stays as it was.
TEST(BinkdNodes, ReasonLinesBelowTheBox) {
  Settings settings;
  settings.MAILER = kBinkd;
  settings.BINKDSTATISTIK = true;
  Statistics statistics;
  statistics.nodeTable.rows.push_back(EmptyRow("2:5020/1       "));
  const NodeAddress one{2, 5020, 1, 0}, quiet{2, 5020, 2, 0}, wide{32767, 32767, 32767, 32767};
  statistics.binkdNodes[one] = {0, 3, 1, 2, 2, 0, 0, 0, 0, 0.0};
  statistics.binkdNodes[quiet].inOk = 1;
  statistics.binkdNodes[wide] = {0, 6, 0, 1, 0, 0, 0, 0, 0, 0.0};
  auto count = [&](const NodeAddress& address, LinkReason reason, std::int64_t n) {
    statistics.linkDays[address].failures[static_cast<std::size_t>(reason)] = n;
  };
  count(one, LinkReason::kWrongPassword, 3);
  count(one, LinkReason::kNoConnect, 2);
  statistics.linkDays[quiet].goodSessions = 1;
  for (const LinkReason r :
       {LinkReason::kWrongPassword, LinkReason::kBusy, LinkReason::kNotAllowed,
        LinkReason::kNoConnect, LinkReason::kTimeout, LinkReason::kCutOff, LinkReason::kOther}) {
    count(wide, r, 1);
  }
  const std::vector<std::string> foot = {
      Rule("\xC0", "\xC1", "\xD9"),
      "  2:5020/1       falsches Passwort 3, keine Verbindung 2",
      "  32767:32767/32767.32767 falsches Passwort 1, besetzt 1, nicht erlaubt 1,",
      "                 keine Verbindung 1, Zeitablauf 1, abgebrochen 1, sonstiges 1",
      "",
      "",
      "                                 Zusammenfassung",
  };
  const std::vector<std::string> lines = ReportLines(settings, statistics, "period", "closing");
  const auto at = std::find(lines.begin(), lines.end(), foot[0]);
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, static_cast<std::ptrdiff_t>(foot.size()));
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(foot.size())), foot);
  settings.language = Language::kEnglish;
  const std::vector<std::string> english = ReportLines(settings, statistics, "period", "closing");
  const auto en = std::find(english.begin(), english.end(), foot[0]);
  ASSERT_NE(en, english.end());
  EXPECT_EQ(en[1], "  2:5020/1       wrong password 3, could not connect 2");
  EXPECT_EQ(en[2], "  32767:32767/32767.32767 wrong password 1, busy 1, not allowed 1,");
  EXPECT_EQ(en[3], "                 could not connect 1, timeout 1, cut off 1, other 1");
  EXPECT_EQ(en[4], "");

  // Option 5 leaves the reason lines out with the box; the empty lines
  // after them and the next section are copied again.
  settings.language = Language::kGerman;
  std::vector<std::string> kept;
  BodyFilter filter;
  for (const std::string& line : lines) {
    if (FilterReportLine(filter, line, "5")) kept.push_back(line);
  }
  const std::string body = JoinReportLines(kept);
  EXPECT_EQ(body.find("falsches Passwort"), std::string::npos);
  EXPECT_EQ(body.find("keine Verbindung 1"), std::string::npos);
  EXPECT_NE(body.find("\r\n\r\n\r\n                                 Zusammenfassung"),
            std::string::npos);
  // Another section left out keeps them.
  filter = BodyFilter{};
  kept.clear();
  for (const std::string& line : lines) {
    if (FilterReportLine(filter, line, "4")) kept.push_back(line);
  }
  EXPECT_NE(std::find(kept.begin(), kept.end(), foot[2]), kept.end());
  EXPECT_EQ(JoinReportLines(kept).find("Zusammenfassung"), std::string::npos);
}

TEST(BinkdNodes, OptionFiveLeavesTheSectionOut) {
  Settings settings;
  settings.MAILER = kBinkd;
  settings.BINKDSTATISTIK = true;
  settings.LINEAUSWERTUNG = true;
  Statistics statistics;
  statistics.nodeTable.rows.push_back(EmptyRow("2:9999/2       "));
  NewLineRows(statistics, 0, std::nullopt);
  statistics.binkdNodes[{2, 9999, 2, 0}].outOk = 1;
  const auto lines = ReportLines(settings, statistics, "period", "closing");
  for (const char* options : {"5", "135"}) {
    BodyFilter filter;
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
      std::string trimmed = line;
      TrimRight(trimmed);
      if (FilterReportLine(filter, trimmed, options)) kept.push_back(trimmed);
    }
    std::string body;
    for (const auto& k : kept) body += k + "\n";
    EXPECT_EQ(body.find("Binkd-Statistik"), std::string::npos) << options;
    EXPECT_EQ(body.find("\xB3 2:9999/2        \xB3"), std::string::npos) << options;
    EXPECT_NE(body.find("Zusammenfassung"), std::string::npos) << options;
    // What follows the section is copied again.
    EXPECT_EQ(kept.back(), "--- Zelto/2 V0.03i");
  }
}

}  // namespace
}  // namespace zelto
