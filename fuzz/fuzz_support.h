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
// the lines of the analysed day: ended at its first NUL, trimmed on the
// right, upper-cased. Every line counts as one of the analysed day.
inline std::vector<std::string> PreparedLines(std::string_view input) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t from = 0;
  while (from <= input.size()) {
    std::size_t end = input.find('\n', from);
    if (end == std::string_view::npos) end = input.size();
    if (PreparePiece(input.substr(from, end - from), "", line)) lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

}  // namespace zelto::fuzz
