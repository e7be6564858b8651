// Expected statistics rows for the tests of the log analysis, spelled out
// from the row layout: name 1-15, grid 16-63, bar 64, then the numbers.
#pragma once

#include <gtest/gtest.h>

#include <cinttypes>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "analysis/statistics.h"
#include "frame/text.h"

namespace zelto::test {

// A booked row as one text, to compare with an expected row spelled out:
// name, grid and closing bar, then "%3i%9i%9i" of sessions and bytes.
inline std::string RowText(const StatRow& row) {
  return row.name + row.grid +
         Format("%3" PRId64 "%9" PRId64 "%9" PRId64, row.sessions, row.received, row.sent);
}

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

// Log lines no mailer writes and what reading them must give: no
// out-of-range access, no wrapped or negative sum, no control byte in a name.
struct BadInputCase {
  const char* what;
  std::vector<std::string> lines;
  std::string nodeRow;  // "" when no node row is expected
  RunTotals totals;
};

// Reads each case's lines on a fresh day with one unnamed line through read
// (one log line into the statistics) and checks the node rows and totals.
template <typename Read>
void ExpectDefinedResults(Read read, std::initializer_list<BadInputCase> cases) {
  for (const BadInputCase& c : cases) {
    SCOPED_TRACE(c.what);
    Statistics s;
    NewLineRows(s, 0, std::nullopt);
    for (const std::string& line : c.lines) read(line, s);
    EXPECT_EQ(Rows(s.nodeTable),
              c.nodeRow.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.nodeRow});
    EXPECT_EQ(s.totals.sessions, c.totals.sessions);
    EXPECT_EQ(s.totals.bytesReceived, c.totals.bytesReceived);
    EXPECT_EQ(s.totals.bytesSent, c.totals.bytesSent);
    EXPECT_EQ(s.totals.onlineSeconds, c.totals.onlineSeconds);
  }
}

}  // namespace zelto::test
