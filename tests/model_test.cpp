/*
 * Checks the step from collected statistics to the model a report is written from, comparing
 * values and never rendered text. Most cases fill Settings and Statistics by hand, pass both to
 * BuildReportModel and look at the sections, rows and totals that come back; the grid and online
 * time conversions are called directly. Statistics are filled before the model is built, as each
 * test compares the model with what was booked up to that call. Expected numbers are compared
 * exactly, floating-point ones included.
 */
#include "report/model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zelto {
namespace {

TEST(Model, GridMarksBecomeTheSessionsTheyStandFor) {
  struct Case {
    char mark;
    HalfHour want;
  };
  // The first number is never below the sum of the other two: 'X' gives 3 = 2 + 1, while '\xDB'
  // gives 2 with neither of the others set.
  const Case cases[] = {
      {' ', {0, 0, 0}}, {'\xB3', {0, 0, 0}}, {'\xDE', {1, 0, 0}}, {'\xDB', {2, 0, 0}},
      {'i', {1, 1, 0}}, {'I', {2, 2, 0}},    {'o', {1, 0, 1}},    {'O', {2, 0, 2}},
      {'x', {2, 1, 1}}, {'X', {3, 2, 1}},
  };
  for (const Case& c : cases) {
    StatRow row = EmptyRow("A              ");
    GridCell(row, 17) = c.mark;  // 0:15 to 0:44
    // No mark stands for more than 3 sessions, so a total of 7 shows that the row's totals are
    // carried over and not added up from the cells. Three different values would also expose
    // swapped fields.
    row.sessions = 7, row.received = 8, row.sent = 9;
    const GridRow model = GridRowOf(row);
    EXPECT_EQ(model.cells[1], c.want) << c.mark;
    EXPECT_EQ(model.cells[0], HalfHour{}) << c.mark;  // the bar of hour 0: nothing began
    EXPECT_EQ(model.name, "A              ");
    EXPECT_EQ(model.sessions, 7);
    EXPECT_EQ(model.received, 8);
    EXPECT_EQ(model.sent, 9);
  }
}

TEST(Model, SectionsFollowTheSettingsInReportOrder) {
  using S = ReportSection;
  struct Case {
    bool lineTables, binkdStatistics;
    Dialect mailer;
    std::vector<S> want;
  };
  // The line tables bring two sections, kLine and kInOut, together. kBinkd needs both its setting
  // and the kBinkd dialect.
  const Case cases[] = {
      {false, false, kBinkd, {S::kNode, S::kSummary}},
      {true, false, kBink, {S::kNode, S::kLine, S::kInOut, S::kSummary}},
      {false, true, kBinkd, {S::kNode, S::kBinkd, S::kSummary}},
      {true, true, kBinkd, {S::kNode, S::kLine, S::kInOut, S::kBinkd, S::kSummary}},
      // The binkd section is binkd's own: another dialect has no such counts.
      {true, true, kBink, {S::kNode, S::kLine, S::kInOut, S::kSummary}},
  };
  // The same booked session serves every case, so empty line and direction rows can only come from
  // the setting, not from a lack of data.
  Statistics statistics;
  NewLineRows(statistics, 0, "LEITUNG 1");
  BookSession(statistics, 0, "1:2/3", Direction::kIncoming, 10007, 1, 2);
  for (const Case& c : cases) {
    Settings settings;
    settings.LINEAUSWERTUNG = c.lineTables;
    settings.BINKDSTATISTIK = c.binkdStatistics;
    settings.MAILER = c.mailer;
    settings.MAILERLOG = {{"a.log", "LEITUNG 1"}};
    const ReportModel model = BuildReportModel(settings, statistics, "period", "closing");
    EXPECT_EQ(model.sections, c.want) << c.lineTables << c.binkdStatistics;
    EXPECT_EQ(model.nodes.size(), 1u);
    EXPECT_EQ(model.lines.size(), c.lineTables ? 1u : 0u);
    EXPECT_EQ(model.directions.size(), c.lineTables ? 1u : 0u);
  }
}

TEST(Model, BinkdRowsInAddressOrderThenFurtherNodesThenExactTotals) {
  Settings settings;
  settings.MAILER = kBinkd;
  settings.BINKDSTATISTIK = true;
  Statistics statistics;
  BinkdNodeCounts a;
  a.inOk = 1, a.bytesReceived = 12345, a.bytesSent = 999, a.transferSeconds = 4.0;
  BinkdNodeCounts b;
  // Any further byte would overflow the total, and half a second of transfer doubles this count
  // when the rate is worked out.
  b.outFailed = 2, b.bytesReceived = std::numeric_limits<std::int64_t>::max();
  b.transferSeconds = 0.5;
  // Entered with zone 2 before zone 1, so the expected order cannot be that of entry. The last
  // number of the address is shown only when it is not 0.
  statistics.binkdNodes[{2, 9999, 2, 0}] = a;
  statistics.binkdNodes[{1, 2, 3, 4}] = b;
  statistics.binkdOtherNodes.unreached = 3;
  const ReportModel model = BuildReportModel(settings, statistics, "", "");
  ASSERT_EQ(model.binkdNodes.size(), 3u);
  EXPECT_EQ(model.binkdNodes[0].name, "1:2/3.4");
  EXPECT_EQ(model.binkdNodes[1].name, "2:9999/2");
  EXPECT_EQ(model.binkdNodes[2].name, "Weitere Nodes");
  EXPECT_EQ(model.binkdNodes[1].averageCps, 3336);  // 13,344 bytes in 4 s
  EXPECT_EQ(model.binkdNodes[2].averageCps, 0);     // no file, no time
  // A rate beyond 64 bits is held at the limit.
  EXPECT_EQ(model.binkdNodes[0].averageCps, std::numeric_limits<std::int64_t>::max());
  // The total takes in the further nodes too: the 3 unreached come from there alone. Received
  // bytes stay at the 64-bit limit although 12,345 more are added to it.
  const BinkdRow& total = model.binkdTotal;
  EXPECT_EQ(total.name, "Gesamt");
  EXPECT_EQ(total.counts.inOk, 1);
  EXPECT_EQ(total.counts.outFailed, 2);
  EXPECT_EQ(total.counts.unreached, 3);
  EXPECT_EQ(total.counts.bytesReceived, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(total.counts.bytesSent, 999);
  EXPECT_EQ(total.counts.transferSeconds, 4.5);
}

TEST(Model, SummaryHoldsTheRunTotalsAndTheirFigures) {
  Settings settings;
  // Two logs without a line name still count as two lines, which gives 2 * 86,400 = 172,800
  // seconds as the base of the utilisation.
  settings.MAILERLOG = {{"a.log", std::nullopt}, {"b.log", std::nullopt}};
  Statistics statistics;
  // 90,061 seconds are 25 * 3,600 + 60 + 1, so each part of the split time is nonzero and the
  // hours pass a full day.
  statistics.totals = {4, 1084342, 13545, 90061};
  const ReportModel model = BuildReportModel(settings, statistics, "", "");
  EXPECT_EQ(model.lineCount, 2);
  const SummaryFigures& s = model.summary;
  EXPECT_EQ(s.sessions, 4);
  EXPECT_EQ(s.bytesReceived, 1084342);
  EXPECT_EQ(s.bytesSent, 13545);
  EXPECT_EQ(s.onlineSeconds, 90061);
  EXPECT_EQ(s.online.hours, 25);
  EXPECT_EQ(s.online.minutes, 1);
  EXPECT_EQ(s.online.seconds, 1);
  // 9,006,100 over 172,800, each in single precision.
  EXPECT_EQ(s.utilisationPercent, static_cast<double>(9006100.0f) / 172800.0f);
}

TEST(Model, OnlineTimeSplitsSecondsWithoutAnHourLimit) {
  struct Case {
    std::int64_t seconds, h, m, s;
  };
  // 360,000 seconds must stay 100 hours, neither wrapped into days nor cut to two digits; 86,399
  // is the last second before minutes and seconds both carry.
  const Case cases[] = {{0, 0, 0, 0}, {3725, 1, 2, 5}, {360000, 100, 0, 0}, {86399, 23, 59, 59}};
  for (const Case& c : cases) {
    const OnlineTime t = SplitOnlineTime(c.seconds);
    EXPECT_EQ(t.hours, c.h) << c.seconds;
    EXPECT_EQ(t.minutes, c.m) << c.seconds;
    EXPECT_EQ(t.seconds, c.s) << c.seconds;
  }
}

}  // namespace
}  // namespace zelto
