// The readers of the mailer-log dialects. Each is handed the prepared lines of
// the analysed day (trimmed at the end, leading characters untouched, so
// positions are those of the log file) one by one, follows the session in
// them through the shared SessionState and books finished sessions into the
// statistics and run totals. A line is read as if it were upper case: the
// keywords are matched without regard to case, and the fields that are kept
// (node names) are upper-cased, which gives what upper-casing the whole line
// first would give, at a fraction of the work.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The message text of a log line: what the mailer wrote behind the time
// stamp and its own tag ("BINK", "XEN", binkd's "[pid]"), leading blanks
// skipped. Lines of every dialect read "M DD Mon HH:MM:SS[.hh] TAG  text";
// "" when the line is shorter. Keywords count only at the start of this text
// (or in a fixed field of the message that it starts), never inside text
// that a remote system supplied, which always follows some of the mailer's
// own words.
// MessageTextScanned reads the fields one after the other, a word at a time.
inline std::string_view MessageTextScanned(std::string_view line) {
  constexpr std::size_t kTimeStart = 9;  // "M DD Mon " before the time
  if (line.size() <= kTimeStart) return {};
  std::size_t i = detail::SkipNonBlanks(line, kTimeStart);       // the time stamp
  i = detail::SkipNonBlanks(line, detail::SkipBlanks(line, i));  // the mailer's tag
  return line.substr(detail::SkipBlanks(line, i));
}

// The same, from one mask of the blanks among the 32 bytes behind the date
// (two loads within the line): the four fields then follow from the mask,
// without a step that waits for the one before. A line whose fields reach
// further is scanned.
inline std::string_view MessageText(std::string_view line) {
#if defined(__SSE2__)
  constexpr std::size_t kTimeStart = 9;
  if (line.size() < kTimeStart + 16) return MessageTextScanned(line);
  const auto avail = static_cast<unsigned>(std::min<std::size_t>(line.size() - kTimeStart, 32));
  const __m128i blank = _mm_set1_epi8(' ');
  const auto blanksAt = [&](std::size_t from) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + from));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, blank)));
  };
  // Bit k: the byte at kTimeStart + k is a blank, or lies behind the line.
  std::uint32_t blanks = blanksAt(kTimeStart) | blanksAt(kTimeStart + avail - 16) << (avail - 16);
  const bool whole = avail < 32;  // the mask reaches the end of the line
  if (whole) blanks |= ~std::uint32_t{0} << avail;
  const auto from = [](std::uint32_t mask, int bit) { return mask & (~std::uint32_t{0} << bit); };
  if (blanks == 0) return MessageTextScanned(line);
  const int timeEnd = std::countr_zero(blanks);
  const std::uint32_t tag = from(~blanks, timeEnd);
  if (tag == 0) return whole ? std::string_view() : MessageTextScanned(line);
  const std::uint32_t tagEnd = from(blanks, std::countr_zero(tag));
  if (tagEnd == 0) return MessageTextScanned(line);
  const std::uint32_t text = from(~blanks, std::countr_zero(tagEnd));
  if (text == 0) return whole ? std::string_view() : MessageTextScanned(line);
  return line.substr(kTimeStart + static_cast<std::size_t>(std::countr_zero(text)));
#else
  return MessageTextScanned(line);
#endif
}

// A count or duration read from a log (decimal conversion, saturating); a
// negative one counts as 0, so that no log text can make a total shrink.
std::int64_t LogNumber(std::string_view text);

}  // namespace zelto
