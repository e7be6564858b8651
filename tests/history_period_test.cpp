/*
 * Days built by hand are recorded in a temporary store, and the sums LoadPeriod reads back for a
 * range of dates are compared with figures worked out from the sessions. Day books the sessions
 * into a Statistics, RecordDay writes it under a date, and LoadPeriod fills a PeriodFigures with
 * the summed tables and the lists of missing and partial dates. The day recorded just outside each
 * range is there to show a range that reaches too far.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/period.h"
#include "analysis/statistics.h"
#include "history/store.h"
#include "test_support.h"

namespace zelto {
namespace {

using test::TempDir;

// EXPECT_TRUE reports a failed open but lets the function go on, and ASSERT cannot be used in a
// function that returns a value. The abort therefore stands before the optional is dereferenced.
// The store is moved out, so the caller owns it and closes it by scope.
HistoryStore OpenOrFail(const std::string& path, StoreMode mode = StoreMode::kReadWrite) {
  OpenedStore opened = OpenHistory(path, mode);
  EXPECT_TRUE(opened.status.ok()) << opened.status.Reason();
  if (!opened.store) std::abort();
  return std::move(*opened.store);
}

// A day of two lines ("POTS" and an unnamed second one) with the given
// sessions booked, and totals of its own.
struct Session {
  // Index of the line row, counted from 0. Day makes two rows, so 0 and 1 are the values that fit.
  int line;
  const char* node;
  Direction direction;
  // The last four digits are the time of day: 10905 is 9:05, 12350 is 23:50 and 10005 is 0:05.
  TimeCode start;
  std::int64_t received, sent;
};

// The line rows are made before any session is booked, so that x.line has a row to refer to.
// Sessions and online seconds are put into the totals here by hand; byte totals are not set here.
Statistics Day(const std::vector<Session>& sessions, std::int64_t onlineSeconds,
               bool complete = true) {
  Statistics s;
  NewLineRows(s, 0, std::string("POTS"));
  NewLineRows(s, 1, std::nullopt);
  for (const Session& x : sessions) {
    BookEndedSession(s, x.line, x.node, x.direction, x.start, x.received, x.sent);
    ++s.totals.sessions;
  }
  s.totals.onlineSeconds = onlineSeconds;
  // The first flag says whether the day was covered from its start; false puts the date on the
  // period's partial list.
  s.coverage = {complete, true, 1774000000};
  return s;
}

std::vector<CellCount> CellsOf(const StatRow& row) { return row.cells; }

// Week 13 of 2026 holds three recorded days (the 25th partial), the 30th lies
// beyond it. Cells: 9:05 and 9:10 fall in cell 18, 23:50 in 47, 0:05 in 0.
TEST(HistoryPeriod, SumsTheStoredDaysOfTheRange) {
  TempDir dir;
  HistoryStore store = OpenOrFail(dir.File("zelto.db"));
  // The 3'000'000'000'000 bytes do not fit in 32 bits, so a sum narrowed on its way through the
  // store would show.
  Statistics monday = Day({{0, "2:2448/400", Direction::kIncoming, 10905, 1000, 20},
                           {1, "2:240/1", Direction::kOutgoing, 12350, 7, 3'000'000'000'000}},
                          600);
  // The key is zone, net, node, point. The seconds 1.5 here and 0.25 on Saturday have exact binary
  // forms, so their sum can be compared for equality.
  monday.binkdNodes[{2, 2448, 400, 0}] = {1, 0, 0, 0, 2, 3, 1, 900, 20, 1.5};
  monday.binkdOtherNodes = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0.0};
  Statistics wednesday = Day({{0, "2:2448/400", Direction::kIncoming, 10910, 5, 6},
                              {1, "1:1/1", Direction::kOutgoing, 10005, 0, 40}},
                             60, false);
  // Set on one day of three, which is enough for the whole period to carry the flag.
  wednesday.nodeRowsFull = true;
  Statistics saturday = Day({{0, "2:2448/400", Direction::kOutgoing, 10909, 100, 200}}, 1, true);
  saturday.binkdNodes[{2, 2448, 400, 0}] = {0, 1, 1, 0, 0, 1, 0, 100, 0, 0.25};
  // Its 99 online seconds and its node 3:3/3 would turn up in the sums if the range ran one day
  // too far.
  const Statistics after = Day({{0, "3:3/3", Direction::kIncoming, 11000, 9, 9}}, 99);
  ASSERT_EQ(RecordDay(store, {2026, 3, 23}, monday).outcome, RecordOutcome::kRecorded);
  ASSERT_EQ(RecordDay(store, {2026, 3, 25}, wednesday).outcome, RecordOutcome::kRecorded);
  ASSERT_EQ(RecordDay(store, {2026, 3, 28}, saturday).outcome, RecordOutcome::kRecorded);
  ASSERT_EQ(RecordDay(store, {2026, 3, 30}, after).outcome, RecordOutcome::kRecorded);

  PeriodFigures week;
  // Both ends belong to the range: the 23rd is summed and the 29th is reported as missing.
  ASSERT_TRUE(LoadPeriod(store, {{2026, 3, 23}, {2026, 3, 29}}, week).ok());
  EXPECT_EQ(week.range, (DayRange{{2026, 3, 23}, {2026, 3, 29}}));
  EXPECT_EQ(week.missing,
            (std::vector<LocalDate>{{2026, 3, 24}, {2026, 3, 26}, {2026, 3, 27}, {2026, 3, 29}}));
  EXPECT_EQ(week.partial, (std::vector<LocalDate>{{2026, 3, 25}}));
  // Three recorded days with two line rows each; Saturday's second line counts although no session
  // ran on it.
  EXPECT_EQ(week.lineDays, 6);
  const Statistics& s = week.statistics;
  EXPECT_EQ(s.totals.sessions, 5);
  EXPECT_EQ(s.totals.bytesReceived, 1000 + 7 + 5 + 0 + 100);
  EXPECT_EQ(s.totals.bytesSent, 20 + 3'000'000'000'000 + 6 + 40 + 200);
  // 600 + 60 + 1.
  EXPECT_EQ(s.totals.onlineSeconds, 661);
  EXPECT_TRUE(s.nodeRowsFull);

  // The summed rows come in the order of their names, not of their booking: 2:240/1 stands before
  // 2:2448/400 because '0' sorts before '4' in the fifth place.
  ASSERT_EQ(s.nodeTable.rows.size(), 3u);
  const StatRow& one = s.nodeTable.rows[0];
  const StatRow& b = s.nodeTable.rows[1];
  const StatRow& a = s.nodeTable.rows[2];
  EXPECT_EQ(one.name, "1:1/1          ");
  EXPECT_EQ(b.name, "2:240/1        ");
  EXPECT_EQ(a.name, "2:2448/400     ");
  // 1000 + 5 + 100 bytes came in and 20 + 6 + 200 went out over the three days.
  EXPECT_EQ(a.sessions, 3);
  EXPECT_EQ(a.received, 1105);
  EXPECT_EQ(a.sent, 226);
  // A cell is its index, incoming sessions, outgoing sessions. The calls at 9:05 and 9:10 came in
  // and the one at 9:09 went out, all in half hour 18.
  EXPECT_EQ(CellsOf(a), (std::vector<CellCount>{{18, 2, 1}}));
  EXPECT_EQ(CellsOf(b), (std::vector<CellCount>{{47, 0, 1}}));
  EXPECT_EQ(CellsOf(one), (std::vector<CellCount>{{0, 0, 1}}));
  EXPECT_EQ(a.grid[18], kFullBlock);
  EXPECT_EQ(b.grid[47], kHalfBlock);
  // The name index has to be filled for the summed table too, and it is searched with the padded
  // name.
  EXPECT_NE(s.nodeTable.index.Find(a.name, s.nodeTable.rows), NameIndex::npos);

  ASSERT_EQ(s.lineTable.rows.size(), 2u);
  EXPECT_EQ(s.lineTable.rows[0].name, "POTS           ");
  EXPECT_EQ(s.lineTable.rows[0].sessions, 3);
  EXPECT_EQ(CellsOf(s.lineTable.rows[0]), (std::vector<CellCount>{{18, 2, 1}}));
  // A line without a name is shown by its number counted from 1, so index 1 becomes 2.
  EXPECT_EQ(s.lineTable.rows[1].name, "Line-Nr    2   ");
  EXPECT_EQ(s.lineTable.rows[1].sessions, 2);
  EXPECT_EQ(s.lineTable.rows[1].sent, 3'000'000'000'040);
  // Cells are in ascending order, so Wednesday's 0:05 call precedes Monday's at 23:50.
  EXPECT_EQ(CellsOf(s.lineTable.rows[1]), (std::vector<CellCount>{{0, 0, 1}, {47, 0, 1}}));

  ASSERT_EQ(s.binkdNodes.size(), 1u);
  // Added field by field: files received are 3 + 1, bytes received 900 + 100.
  EXPECT_EQ(s.binkdNodes.at({2, 2448, 400, 0}),
            (BinkdNodeCounts{1, 1, 1, 0, 2, 4, 1, 1000, 20, 1.75}));
  EXPECT_EQ(s.binkdOtherNodes, (BinkdNodeCounts{0, 1, 0, 0, 0, 0, 0, 0, 0, 0.0}));

  // Each recorded day's own totals, for the period's bars per day; the
  // missing days have none, the 30th lies beyond the range.
  EXPECT_EQ(week.days, (std::vector<PeriodDay>{{{2026, 3, 23}, 2, 1007, 3'000'000'000'020},
                                               {{2026, 3, 25}, 2, 5, 46},
                                               {{2026, 3, 28}, 1, 100, 200}}));

  // The sums alone: the same rows and totals, without cells or binkd counts.
  PeriodFigures sums;
  ASSERT_TRUE(LoadPeriod(store, week.range, sums, PeriodDetail::kSums).ok());
  EXPECT_EQ(sums.missing, week.missing);
  EXPECT_EQ(sums.partial, week.partial);
  EXPECT_EQ(sums.lineDays, 6);
  EXPECT_EQ(sums.statistics.totals.bytesSent, s.totals.bytesSent);
  ASSERT_EQ(sums.statistics.nodeTable.rows.size(), 3u);
  EXPECT_EQ(sums.statistics.nodeTable.rows[2].name, "2:2448/400     ");
  EXPECT_EQ(sums.statistics.nodeTable.rows[2].received, 1105);
  EXPECT_TRUE(sums.statistics.nodeTable.rows[2].cells.empty());
  EXPECT_TRUE(sums.statistics.binkdNodes.empty());
}

// A range the store holds nothing of: every day missing, nothing summed.
// A read-only store serves a period too.
TEST(HistoryPeriod, EmptyRangeIsAllMissing) {
  TempDir dir;
  {
    HistoryStore store = OpenOrFail(dir.File("zelto.db"));
    // The day before the range, so its 5 online seconds must stay out of the sums.
    ASSERT_EQ(RecordDay(store, {2026, 2, 27}, Day({}, 5)).outcome, RecordOutcome::kRecorded);
  }
  HistoryStore store = OpenOrFail(dir.File("zelto.db"), StoreMode::kReadOnly);
  PeriodFigures figures;
  ASSERT_TRUE(LoadPeriod(store, {{2026, 2, 28}, {2026, 3, 2}}, figures).ok());
  // 2026 is no leap year, so 28 February is followed by 1 March.
  EXPECT_EQ(figures.missing, (std::vector<LocalDate>{{2026, 2, 28}, {2026, 3, 1}, {2026, 3, 2}}));
  EXPECT_TRUE(figures.partial.empty());
  EXPECT_EQ(figures.lineDays, 0);
  EXPECT_TRUE(figures.statistics.nodeTable.rows.empty());
  EXPECT_TRUE(figures.statistics.lineTable.rows.empty());
  EXPECT_EQ(figures.statistics.totals.onlineSeconds, 0);
}

}  // namespace
}  // namespace zelto
