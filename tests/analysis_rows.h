// Expected statistics rows for the tests of the log analysis, spelled out
// from the row layout: name 1-15, grid 16-63, bar 64, then the numbers.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "analysis/statistics.h"

namespace zelto::test {

// 48 unmarked cells and the closing bar: every even hour begins with a bar,
// the other three cells of the two hours are blank; then the given marks.
inline std::string Grid(std::initializer_list<std::pair<int, char>> marks = {}) {
  std::string grid;
  for (int i = 0; i < 12; ++i) grid += "\xB3   ";
  grid += "\xB3";
  for (const auto& [position, mark] : marks) grid[static_cast<std::size_t>(position - 16)] = mark;
  return grid;
}

inline std::vector<std::string> Rows(const StatTable& table) {
  std::vector<std::string> rows;
  for (const StatRow& row : table.rows) rows.push_back(RowText(row));
  return rows;
}

}  // namespace zelto::test
