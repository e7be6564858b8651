#include "analysis/statistics.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "report/figures.h"
#include "report/report.h"
#include "statistics_rows.h"

namespace zelto {
namespace {

using enum Direction;

using test::Grid;
using test::Rows;
using test::RowText;

constexpr char kOne = '\xDE';
constexpr char kMany = '\xDB';

TEST(Statistics, GridColumnCellsAreCentredOnFullAndHalfHours) {
  struct Case {
    TimeCode code;
    int position;
  };
  const Case cases[] = {
      {0, 16},     {9999, 16},  {10000, 16}, {10007, 16}, {10014, 16}, {10015, 17},
      {10044, 17}, {10045, 18}, {10114, 18}, {10115, 19}, {10844, 33}, {10845, 34},
      {11403, 44}, {12244, 61}, {12245, 62}, {12314, 62}, {12315, 63}, {12340, 63},
      {12359, 63}, {12400, 63}, {99999, 63}, {-5, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(GridColumn(c.code), c.position) << c.code;
}

TEST(Statistics, NewLineRowsAreNamedOrNumbered) {
  Statistics s;
  NewLineRows(s, 0, "LEITUNG 1");
  NewLineRows(s, 1, "");
  NewLineRows(s, 2, std::nullopt);
  const std::vector<std::string> want = {
      "LEITUNG 1      " + Grid() + "  0        0        0",
      "               " + Grid() + "  0        0        0",
      "Line-Nr    3   " + Grid() + "  0        0        0",
  };
  EXPECT_EQ(Rows(s.lineTable), want);
  EXPECT_EQ(Rows(s.directionTable), want);
  // The grid, spelled out once: bars at 16, 20, ..., 60 and the closing one at 64.
  EXPECT_EQ(RowText(s.lineTable.rows[2]),
            "Line-Nr    3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   \xB3   "
            "\xB3   \xB3   \xB3"
            "  0        0        0");
  EXPECT_EQ(RowText(s.lineTable.rows[2]).size(), 85u);
}

TEST(Statistics, ActivityMarksGrowFromHalfToFullBlock) {
  StatRow row = EmptyRow("N              ");
  const std::vector<char> seen = {kOne, kMany, kMany};
  for (char want : seen) {
    MarkActivity(row, 16);  // a bar cell
    EXPECT_EQ(row.grid[0], want);
  }
  MarkActivity(row, 17);  // a blank cell
  MarkActivity(row, 63);
  EXPECT_EQ(RowText(row), "N              " + Grid({{16, kMany}, {17, kOne}, {63, kOne}}) +
                              "  0        0        0");
}

TEST(Statistics, DirectionMarksFollowTheOrderOfCalls) {
  struct Case {
    std::vector<int> outgoing;
    std::string marks;
  };
  const Case cases[] = {
      {{0, 0, 1}, "iIX"}, {{1, 0}, "ox"},     {{0, 1, 0}, "ixX"},
      {{1, 1, 1}, "oOO"}, {{0, 0, 0}, "iII"}, {{1, 1, 0}, "oOX"},
      {{0, 1}, "ix"},     {{1, 0, 1}, "oxX"}, {{0, 0, 1, 1}, "iIXX"},
  };
  for (const Case& c : cases) {
    for (int position : {20, 21}) {  // a bar cell and a blank one
      StatRow row = EmptyRow("N              ");
      std::string marks;
      for (int outgoing : c.outgoing) {
        MarkDirection(row, position, outgoing ? kOutgoing : kIncoming);
        marks += row.grid[static_cast<std::size_t>(position - 16)];
      }
      EXPECT_EQ(marks, c.marks) << position;
    }
  }
}

TEST(Statistics, BookSessionBooksLineDirectionAndNodeRows) {
  Statistics s;
  NewLineRows(s, 0, "A");
  NewLineRows(s, 1, "B");
  BookSession(s, 0, "1:2/3", kIncoming, 10007, 1200, 0);
  BookSession(s, 1, "1:2/3          ", kOutgoing, 10844, 300, 50);
  // Two points whose addresses agree in their first 15 characters stay two
  // rows; their names widen the rows past the 15-character column.
  BookSession(s, 1, "2:5020/12000.12345", kOutgoing, 10845, 7, 8);
  BookSession(s, 1, "2:5020/12000.12346", kIncoming, 10845, 1, 1);
  EXPECT_EQ(Rows(s.nodeTable),
            (std::vector<std::string>{
                "1:2/3          " + Grid({{16, kOne}, {33, kOne}}) + "  2     1500       50",
                "2:5020/12000.12345" + Grid({{34, kOne}}) + "  1        7        8",
                "2:5020/12000.12346" + Grid({{34, kOne}}) + "  1        1        1"}));
  EXPECT_EQ(ShortenRowVolumes(s.nodeTable.rows[1]),
            "2:5020/12000.12345" + Grid({{34, kOne}}) + "  1    7b    8b");
  EXPECT_EQ(Rows(s.lineTable),
            (std::vector<std::string>{
                "A              " + Grid({{16, kOne}}) + "  1     1200        0",
                "B              " + Grid({{33, kOne}, {34, kMany}}) + "  3      308       59"}));
  EXPECT_EQ(Rows(s.directionTable),
            (std::vector<std::string>{
                "A              " + Grid({{16, 'i'}}) + "  1     1200        0",
                "B              " + Grid({{33, 'o'}, {34, 'x'}}) + "  3      308       59"}));
}

// Tens of thousands of nodes, each booked three times, in an order that mixes new
// and known names: every node keeps one row, in the order of its first
// session, also after the rows are sorted and found again by name.
TEST(Statistics, ManyNodesKeepOneRowEach) {
  Statistics s;
  NewLineRows(s, 0, "A");
  constexpr int kNodes = 40000;
  const auto name = [](int n) { return "2:" + std::to_string(n % 500) + "/" + std::to_string(n); };
  for (int n = 0; n < kNodes; ++n) {
    BookSession(s, 0, name(n), kIncoming, 10000, 1, 0);
    BookSession(s, 0, name(n / 2), kIncoming, 10000, 0, 1);
  }
  // The first half was booked a second and third time as name(n / 2).
  for (int n = kNodes / 2; n < kNodes; ++n) {
    BookSession(s, 0, name(n), kIncoming, 10000, 0, 1);
    BookSession(s, 0, name(n), kIncoming, 10000, 0, 1);
  }
  ASSERT_EQ(s.nodeTable.rows.size(), static_cast<std::size_t>(kNodes));
  EXPECT_EQ(s.nodeTable.index.size(), static_cast<std::size_t>(kNodes));
  for (int n = 0; n < kNodes; ++n) {
    const StatRow& row = s.nodeTable.rows[static_cast<std::size_t>(n)];
    ASSERT_EQ(row.name, NodeName(name(n))) << n;
    ASSERT_EQ(row.sessions, 3) << n;
    ASSERT_EQ(row.received, 1) << n;
  }
  SortNodeRows(s.nodeTable);
  for (int n = 0; n < kNodes; n += 97) {
    const std::size_t row = s.nodeTable.index.Find(NodeName(name(n)), s.nodeTable.rows);
    ASSERT_LT(row, s.nodeTable.rows.size()) << n;
    EXPECT_EQ(s.nodeTable.rows[row].name, NodeName(name(n)));
  }
  EXPECT_EQ(s.nodeTable.index.Find("9:9/9", s.nodeTable.rows), NameIndex::npos);
}

TEST(Statistics, NodeNamesKeepNoControlBytes) {
  EXPECT_EQ(NodeName("1:2/3\x01\x1B[2J\x7F\x80"), "1:2/3??[2J\x7F\x80   ");
  EXPECT_EQ(NodeName(""), "               ");
  // Names are cut to 23 characters, the longest address; the "?" rule
  // covers all of them.
  EXPECT_EQ(NodeName("0123456789ABCDEF\x01"), "0123456789ABCDEF?");
  EXPECT_EQ(NodeName("32767:32767/32767.32767X\x01"), "32767:32767/32767.32767");
  EXPECT_EQ(NodeName("32767:32767/3276\x1B.32767"), "32767:32767/3276?.32767");
  // A name that would make its row a seen-by line of the echomail.
  EXPECT_EQ(NodeName("SEEN-BY: 1/1 2/2 3/3 4/4 5/5"), "?EEN-BY: 1/1 2/2 3/3 4/");
  EXPECT_EQ(NodeName("SEEN-BY 1/1"), "SEEN-BY 1/1    ");
}

// Beyond 999 sessions or 999,999,999 bytes a number is printed wider than its
// column (the row grows); nothing wraps or goes negative.
TEST(Statistics, NumbersBeyondTheirColumnsWidenTheRow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  StatRow row = EmptyRow("N              ");
  for (int i = 0; i < 1000; ++i) AddSessionToRow(row, 1000000, 0);
  EXPECT_EQ(RowText(row), "N              " + Grid() + "10001000000000        0");
  AddSessionToRow(row, kMax, kMax);
  AddSessionToRow(row, kMax, kMax);
  EXPECT_EQ(RowText(row),
            "N              " + Grid() + "1002" + "9223372036854775807" + "9223372036854775807");
}

}  // namespace
}  // namespace zelto
