#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "history/cells.h"

namespace zelto {
namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

TEST(HistoryCells, PackedAsJsonTriplesInCellOrder) {
  EXPECT_EQ(PackCells({}), "[]");
  EXPECT_EQ(PackCells({{0, 0, 1}, {18, 300, 2}, {47, 3'000'000'000'000, 0}}),
            "[[0,0,1],[18,300,2],[47,3000000000000,0]]");
  const std::vector<CellCount> cells = {{5, 1, 0}, {6, 0, 256}, {47, kMost, kMost}};
  std::vector<CellCount> back = {{9, 9, 9}};
  ASSERT_TRUE(UnpackCells(PackCells(cells), back));
  EXPECT_EQ(back, cells);
}

// What a reader accepts beside the text as written: JSON's white space, cells
// out of order or given twice (summed), numbers too long for 64 bits (held
// at the largest); and what it refuses.
TEST(HistoryCells, ReadsWhatJsonAllowsAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool read;
    std::vector<CellCount> cells;
  } const cases[] = {
      {"[]", true, {}},
      {" [ ] ", true, {}},
      {"[ [18, 1, 2] ,\n[19,0,1] ]", true, {{18, 1, 2}, {19, 0, 1}}},
      {"[[19,0,1],[18,1,2],[19,5,0]]", true, {{18, 1, 2}, {19, 5, 1}}},
      {"[[0,99999999999999999999,1]]", true, {{0, kMost, 1}}},
      {"[[0,000000000000000000000007,1]]", true, {{0, 7, 1}}},
      {"[[1,-2,0]]", true, {{1, -2, 0}}},
      {"", false, {}},
      {"[", false, {}},
      {"[[1,2]]", false, {}},
      {"[[1,2,3,4]]", false, {}},
      {"[[48,1,0]]", false, {}},
      {"[[-1,1,0]]", false, {}},
      {"[[1,1,0],]", false, {}},
      {"[[1,1,0]] x", false, {}},
      {"[[1,1.5,0]]", false, {}},
      {"[[\"1\",1,0]]", false, {}},
      {"{}", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<CellCount> cells = {{3, 3, 3}};
    EXPECT_EQ(UnpackCells(c.text, cells), c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(cells, c.cells) << c.text;
    }
  }
}

// A day's node rows packed into one JSON text: each row's name (a quote, a
// backslash and a control character escaped as JSON escapes them, a byte of
// code page 437 as it is), its five figures and its cells, read back alike.
TEST(HistoryCells, NodeRowsPackedIntoOneTextAndReadBack) {
  std::string text = "[";
  AppendPackedRow(text, "2:240/1        ", {3, 2, 1, 52000, 1200}, {{18, 1, 1}, {19, 1, 0}});
  AppendPackedRow(text, "a\"b\\c\x01\x84", {0, 0, 0, 0, kMost}, std::vector<CellCount>{});
  AppendPackedRow(text, "x", {1, 1, 0, 5, 6}, std::string_view("[[47,1,0]]"));
  text += ']';
  EXPECT_EQ(text,
            "[[\"2:240/1        \",3,2,1,52000,1200,[[18,1,1],[19,1,0]]],"
            "[\"a\\\"b\\\\c\\u0001\x84\",0,0,0,0,9223372036854775807,[]],"
            "[\"x\",1,1,0,5,6,[[47,1,0]]]]");
  PackedRows rows = ReadPackedRows(text);
  PackedRow row;
  ASSERT_TRUE(NextPackedRow(rows, row));
  EXPECT_EQ(row.name, "2:240/1        ");
  EXPECT_EQ((std::vector<std::int64_t>{row.sessions, row.sessionsIn, row.sessionsOut, row.received,
                                       row.sent}),
            (std::vector<std::int64_t>{3, 2, 1, 52000, 1200}));
  EXPECT_EQ(row.cells, (std::vector<CellCount>{{18, 1, 1}, {19, 1, 0}}));
  ASSERT_TRUE(NextPackedRow(rows, row));
  EXPECT_EQ(row.name, "a\"b\\c\x01\x84");
  EXPECT_EQ(row.sent, kMost);
  EXPECT_TRUE(row.cells.empty());
  ASSERT_TRUE(NextPackedRow(rows, row));
  EXPECT_EQ(row.name, "x");
  EXPECT_EQ(row.cells, (std::vector<CellCount>{{47, 1, 0}}));
  EXPECT_FALSE(NextPackedRow(rows, row));
  EXPECT_FALSE(rows.damaged);
}

// Texts as JSON allows them (white space, the other escapes) are read; a
// text cut short or of another shape is damaged, never read in part as if
// the day ended there.
TEST(HistoryCells, PackedNodeRowsReadAsJsonAllowsOrDamaged) {
  struct Case {
    const char* text;
    std::size_t rows;  // read before the end
    bool damaged;
    const char* lastName;
  } const cases[] = {
      {"[]", 0, false, ""},
      {" [ ] ", 0, false, ""},
      {"[ [\"n\\/\\t\\u00e4\" , 1,1,0 ,2,3, [ ] ] ]\n", 1, false, "n/\t\xc3\xa4"},
      {"[[\"a\",1,1,0,2,3,[]],[\"b\",1,1,0,2,3,[[1,1,0]]]]", 2, false, "b"},
      {"", 0, true, ""},
      {"[", 0, true, ""},
      {"[[\"a\",1,1,0,2,3,[]]", 1, true, "a"},
      {"[[\"a\",1,1,0,2,3,[]],]", 1, true, "a"},
      {"[[\"a\",1,1,0,2,3,[]]] x", 1, true, "a"},
      {"[[\"a\",1,1,0,2,[]]]", 0, true, ""},
      {"[[\"a,1,1,0,2,3,[]]]", 0, true, ""},
      {"[[\"a\\q\",1,1,0,2,3,[]]]", 0, true, ""},
      {"[[\"a\\u00g1\",1,1,0,2,3,[]]]", 0, true, ""},
      {"[[\"a\",1,1,0,2,3,[[48,1,0]]]]", 0, true, ""},
      {"[[7,1,1,0,2,3,[]]]", 0, true, ""},
  };
  for (const Case& c : cases) {
    PackedRows rows = ReadPackedRows(c.text);
    PackedRow row;
    std::size_t read = 0;
    std::string last;
    while (NextPackedRow(rows, row)) {
      ++read;
      last = row.name;
    }
    EXPECT_EQ(read, c.rows) << c.text;
    EXPECT_EQ(rows.damaged, c.damaged) << c.text;
    EXPECT_EQ(last, c.lastName) << c.text;
  }
}

}  // namespace
}  // namespace zelto
