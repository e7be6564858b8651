// Shared pieces of the fuzz targets: stopping on a broken invariant, and
// cutting fuzz input into the prepared lines that the dialect readers get.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/driver.h"
#include "analysis/statistics.h"
#include "frame/text.h"

namespace zelto::fuzz {

// A broken invariant is a finding: say which and stop, so that libFuzzer
// keeps the input (and the seed runner fails).
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::abort();
}

inline void Expect(bool condition, const char* what) {
  if (!condition) Fail(what);
}

inline void ExpectNoProblem(const std::string& problem) {
  if (!problem.empty()) Fail(problem);
}

// The input's lines (split at LF), each prepared as the log driver prepares
// the lines of the analysed day: ended at its first NUL and trimmed on the
// right, in the case of the input. Every line counts as one of the analysed
// day.
inline std::vector<std::string> PreparedLines(std::string_view input) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from <= input.size()) {
    std::size_t end = input.find('\n', from);
    if (end == std::string_view::npos) end = input.size();
    lines.emplace_back(CutPiece(input.substr(from, end - from)));
    from = end + 1;
  }
  return lines;
}

// The same lines upper-cased as a whole: what the readers, which match their
// keywords without regard to case, must read exactly as the lines themselves.
inline std::vector<std::string> UpperCasedLines(const std::vector<std::string>& lines) {
  std::vector<std::string> upper;
  for (const std::string& line : lines) upper.push_back(UpperCased(line));
  return upper;
}

// Every row and total of two analyses are the same.
inline void ExpectSameStatistics(const Statistics& a, const Statistics& b, const char* what) {
  const auto same = [](const StatTable& x, const StatTable& y) {
    if (x.rows.size() != y.rows.size()) return false;
    for (std::size_t i = 0; i < x.rows.size(); ++i) {
      if (RowText(x.rows[i]) != RowText(y.rows[i])) return false;
    }
    return true;
  };
  Expect(same(a.NodeStati, b.NodeStati) && same(a.LineStati, b.LineStati) &&
             same(a.InOutStati, b.InOutStati) && a.totals.sessions == b.totals.sessions &&
             a.totals.bytesReceived == b.totals.bytesReceived &&
             a.totals.bytesSent == b.totals.bytesSent &&
             a.totals.onlineSeconds == b.totals.onlineSeconds,
         what);
}

}  // namespace zelto::fuzz
