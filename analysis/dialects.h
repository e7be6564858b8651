// The readers of the mailer-log dialects. Each is handed the prepared lines of
// the analysed day (trimmed at the end, leading characters untouched, so
// positions are those of the log file) one by one, follows the session in
// them through the shared SessionState and books finished sessions into the
// statistics and run totals. A line is read as if it were upper case: the
// keywords are matched without regard to case, and the fields that are kept
// (node names) are upper-cased, which gives what upper-casing the whole line
// first would give, at a fraction of the work.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/statistics.h"
#include "frame/settings.h"

namespace zelto {

// Reads one prepared line of a BinkleyTerm-style log (dialect kCanta or
// kBink; they differ only in what counts as a begin line).
void HandleCantaBinkLine(std::string_view line, int entryIndex, Dialect dialect,
                         Statistics& statistics);

// Reads one prepared line of a Xenia log.
void HandleXeniaLine(std::string_view line, int entryIndex, Statistics& statistics);

// The time stamp of a log line as a TimeCode: the hour at positions 10-11 and
// the minute at 13-14 (mark, blank, "dd Mmm ", then "hh:mm"); missing digits
// read as 0.
TimeCode LineTime(std::string_view line);

// The message text of a log line: what the mailer wrote behind the time
// stamp and its own tag ("BINK", "XEN", binkd's "[pid]"), leading blanks
// skipped. Lines of every dialect read "M DD Mon HH:MM:SS[.hh] TAG  text";
// "" when the line is shorter. Keywords count only at the start of this text
// (or in a fixed field of the message that it starts), never inside text
// that a remote system supplied, which always follows some of the mailer's
// own words.
namespace detail {

// The first blank (or non-blank) at or behind i, eight bytes at a time on a
// little-endian machine, where the first byte of a word is its lowest; the
// lowest zero byte of a word is found exactly by the borrow trick.
constexpr bool kWordSteps = std::endian::native == std::endian::little;

inline std::size_t SkipNonBlanks(std::string_view line, std::size_t i) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020u, kOnes = 0x0101010101010101u;
  for (; kWordSteps && i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, 8);
    const std::uint64_t x = word ^ kBlanks;
    const std::uint64_t zero = (x - kOnes) & ~x & (kOnes << 7);
    if (zero != 0) return i + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
  }
  while (i < line.size() && line[i] != ' ') ++i;
  return i;
}

inline std::size_t SkipBlanks(std::string_view line, std::size_t i) {
  for (; kWordSteps && i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, 8);
    const std::uint64_t x = word ^ 0x2020202020202020u;
    if (x != 0) return i + static_cast<std::size_t>(std::countr_zero(x)) / 8;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  return i;
}

}  // namespace detail

inline std::string_view MessageText(std::string_view line) {
  constexpr std::size_t kTimeStart = 9;  // "M DD Mon " before the time
  if (line.size() <= kTimeStart) return {};
  std::size_t i = detail::SkipNonBlanks(line, kTimeStart);       // the time stamp
  i = detail::SkipNonBlanks(line, detail::SkipBlanks(line, i));  // the mailer's tag
  return line.substr(detail::SkipBlanks(line, i));
}

// A count or duration read from a log (decimal conversion, saturating); a
// negative one counts as 0, so that no log text can make a total shrink.
std::int64_t LogNumber(std::string_view text);

}  // namespace zelto
