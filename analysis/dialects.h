// The readers of the mailer-log dialects. Each is handed the prepared lines of
// the analysed day (trimmed at the end, leading characters untouched, so
// positions are those of the log file) one by one, follows the session in
// them through the shared SessionState and books finished sessions into the
// statistics and run totals. A line is read as if it were upper case: the
// keywords are matched without regard to case, and the fields that are kept
// (node names) are upper-cased, which gives what upper-casing the whole line
// first would give, at a fraction of the work. Implemented by two sources:
// xenia.cpp (HandleXeniaLine) and dialects.cpp (the helpers that every
// dialect shares: LineTime, LayoutOf, LogNumber); the inline
// helpers below serve the readers of every dialect.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/statistics.h"
#include "frame/configuration.h"
#include "frame/scan.h"

namespace zelto {

// The reader of BinkleyTerm-style logs (HandleCantaBinkLine) is in
// canta_bink.h.

// Reads one prepared line of a Xenia log. A line of the following day
// (following true) goes on with the session begun on the analysed day; its
// connect line opens none, so it ends that session unbooked.
void HandleXeniaLine(std::string_view line, int entryIndex, Statistics& statistics,
                     bool following = false);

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
// (two loads within the line). A field starts at a non-blank behind a blank,
// and the time stamp counts as started at the first byte even when that is a
// blank (an empty time stamp): the text is the third field, so its start is
// the third start in the mask, two steps that drop the lowest bit away. A
// line whose fields reach further is scanned.
inline std::string_view MessageText(std::string_view line) {
  constexpr std::size_t kTimeStart = 9;
  if (line.size() < kTimeStart + 16) return MessageTextScanned(line);
  const auto avail = static_cast<unsigned>(std::min<std::size_t>(line.size() - kTimeStart, 32));
  const auto blanksAt = [&](std::size_t from) { return scan::Equal16(line.data() + from, ' '); };
  // Bit k: the byte at kTimeStart + k is a blank, or lies behind the line.
  const std::uint32_t blanks = blanksAt(kTimeStart) |
                               blanksAt(kTimeStart + avail - 16) << (avail - 16) |
                               static_cast<std::uint32_t>(~std::uint64_t{0} << avail);
  const std::uint32_t words = ~blanks;
  std::uint32_t starts = (words & ~(words << 1)) | 1u;
  starts &= starts - 1;  // now the tag's start is the lowest
  starts &= starts - 1;  // and now the text's
  if (starts == 0) {
    const bool whole = avail < 32;  // the mask reaches the end of the line
    return whole ? std::string_view() : MessageTextScanned(line);
  }
  // Every start in the mask lies inside the line (the bytes behind it count
  // as blanks), so the view is built without substr's range check.
  const std::size_t at = kTimeStart + static_cast<std::size_t>(std::countr_zero(starts));
  return std::string_view(line.data() + at, line.size() - at);
}

// Keywords of up to eight bytes are tested against eight bytes of the line
// in one step: the bytes as one word, byte i at bits 8i.
inline std::uint64_t WordAt(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The same for up to eight bytes, zero bytes behind them; byte by byte.
inline std::uint64_t WordOf(std::string_view bytes) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  }
  return word;
}

// The first eight bytes of a message text, zero bytes behind a shorter one.
// The text lies in its line behind the time stamp, so the eight bytes that
// end a short text are within the line.
inline std::uint64_t MessageHead(std::string_view line, std::string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 8);
  if (n == 0) return 0;
  if (text.data() - line.data() >= 8) return WordAt(text.data() + n - 8) >> (8 * (8 - n));
  return WordOf(text);
}

// A keyword of up to eight bytes, matched against a word of text as
// StartsWithKeyword matches it: a letter of the keyword (which has no
// lower-case ones) takes its lower-case form as well, which is the same
// letter with bit 5 set; every other byte must be equal. A head keyword
// stands at the start of the word, a tail keyword at its end.
class WordKeyword {
 public:
  enum Place { kHead, kTail };
  consteval WordKeyword() = default;  // matches no word
  consteval explicit WordKeyword(std::string_view keyword, Place place = kHead)
      : keyword_(keyword) {
    if (keyword.size() > 8) {
      if (place == kTail) throw "a tail keyword has eight bytes at most";
      keyword = keyword.substr(0, 8);
    }
    const std::size_t shift = place == kHead ? 0 : 8 * (8 - keyword.size());
    word_ = 0;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
      const auto c = static_cast<unsigned char>(keyword[i]);
      if (c >= 'a' && c <= 'z') throw "keywords are written in upper case";
      const bool letter = c >= 'A' && c <= 'Z';
      word_ |= std::uint64_t{letter ? c | 0x20u : c} << (8 * i + shift);
      if (letter) fold_ |= std::uint64_t{0x20} << (8 * i + shift);
      care_ |= std::uint64_t{0xFF} << (8 * i + shift);
    }
  }
  bool In(std::uint64_t word) const { return ((word | fold_) & care_) == word_; }
  // The keyword's (first eight) bytes as In takes them, letters in lower case.
  constexpr std::uint64_t Word() const { return word_; }
  // The keyword as written, all of it.
  constexpr std::string_view Text() const { return keyword_; }

 private:
  std::string_view keyword_;
  std::uint64_t word_ = 1, fold_ = 0, care_ = 0;
};

// The dialect whose layout the line has, as its row in kDialects gives it:
// the time stamp ("M DD Mon HH:MM:SS", with hundredths where the dialect may
// write them) and the tag behind it. kNoDialect for any other line.
Dialect LayoutOf(std::string_view line);

// Counts a line of the analysed day in the log's summary: in dayLines, and
// by its layout until one in the configured dialect's layout has been seen.
[[gnu::always_inline]] inline void CountDayLine(std::string_view line, LogSummary& log,
                                                Dialect configured) {
  ++log.dayLines;
  if (log.layoutLines[static_cast<std::size_t>(configured)] > 0) return;
  ++log.layoutLines[static_cast<std::size_t>(LayoutOf(line))];
}

// A count or duration read from a log (decimal conversion, saturating); a
// negative one counts as 0, so that no log text can make a total shrink.
std::int64_t LogNumber(std::string_view text);

}  // namespace zelto
