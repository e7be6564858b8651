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

}  // namespace
}  // namespace zelto
