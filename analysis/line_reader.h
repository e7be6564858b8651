// Reading a mailer log line by line: the first piece of every line that
// holds the analysed day's text (and, while a session of the day is open, of
// the lines behind it) goes to the dialect's reader, while the rest of a big
// log is skipped by a search over blocks of it. The readers are templates
// here, so that the dialect's reader runs inline in the loop over the lines;
// analysis/line_reader.cpp holds the rest.
#pragma once

#include <string.h>  // memrchr (GNU)

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "analysis/day_search.h"
#include "analysis/log_years.h"
#include "frame/files.h"
#include "frame/scan.h"
#include "frame/text.h"

namespace zelto {

// Receives each prepared line of a log, in file order, with the file offset
// of the piece that it was cut from: a view into the reader's buffer, valid
// during the call.
using LineHandler = std::function<void(std::string_view line, std::uint64_t offset)>;

// Sees every byte of a log once, in file order, each before any piece that
// holds it is handed on: the bytes of each block read, before the first
// piece in the block is handed on (piecesFollow true), or once the block has
// been searched in vain (false).
using BytesObserver = std::function<void(std::string_view bytes, bool piecesFollow)>;

// A piece of a log line as read, ended at its first NUL byte and without
// trailing white space: the line that the dialect readers get, its case as
// in the log (they match their keywords without regard to case).
std::string_view CutPiece(std::string_view piece);

// Cuts a piece (CutPiece) into `line` and tells whether it then contains the
// day filter (case-sensitive: the month is matched as "Dec", not "DEC").
bool PreparePiece(std::string_view piece, std::string_view dayFilter, std::string_view& line);

// Hands the first piece of every log line that PreparePiece accepts to
// handle, in file order; a piece cut from a longer line (1023 bytes without a
// line end or a NUL byte) is handed whole, its trailing blanks included, so
// that its reader can tell that the line goes on behind it. A line is read in pieces of at most
// 1023 bytes (as a 1024-byte line buffer does); the rest of a longer line is dropped, since what
// the mailer writes itself fits the first piece, and anything beyond it is text of a remote system
// that could otherwise pose as lines of its own. Reads in blocks of blockSize bytes with fixed
// memory and skips, by a substring search over the block, all pieces that cannot hold the filter;
// reads up to the end of file that it sees (a log may be growing meanwhile) or the first read
// error. The stream must be fresh: a stream on a file is switched to unbuffered reading.
void ReadLogPieces(std::FILE* file, std::string_view dayFilter, const LineHandler& handle,
                   std::size_t blockSize = std::size_t{256} << 10,
                   const BytesObserver& observe = {});

// The same result, piece by piece with a 1024-byte line buffer: the plain
// reading that ReadLogPieces must equal.
void ReadLogPiecesByLine(std::FILE* file, std::string_view dayFilter, const LineHandler& handle);

// Receives a piece as LineHandler does, and whether it holds the day filter.
using FollowingLineHandler =
    std::function<void(std::string_view line, std::uint64_t offset, bool dayLine)>;

// ReadLogPieces (blockSize 0: ReadLogPiecesByLine) that also hands on the
// first piece of every other line while following() is true, as the log
// analysis does behind the last line of the day while a session is open.
void ReadLogPiecesFollowing(std::FILE* file, std::string_view dayFilter,
                            const FollowingLineHandler& handle,
                            const std::function<bool()>& following, std::size_t blockSize);

// A time stamp's day ("x 16 Dec ..."), as a number that grows through the
// year: 32 times the month plus the day; -1 for a line without one.
int DayOrdinal(std::string_view line);

// The analysed day and the day after it, as the logs' time stamps write them.
struct DayTexts {
  std::string_view day;   // " 15 Dec "
  std::string_view next;  // " 16 Dec "
  int nextOrdinal = -1;
};

// Whether the line's time stamp lies behind the following day. A date up to
// half a year before it is a clock set back, not a later day.
bool PastFollowingDay(std::string_view line, const DayTexts& days);

// The day filter (" 15 Dec ") of the day after the one of dayFilter in the
// year; "" for a filter that names no day.
std::string FollowingDayFilter(std::string_view dayFilter, int year);

namespace line_reader {

constexpr std::uint64_t kPiece = kLinePieceLength;
constexpr std::size_t kPieceBytes = kLinePieceLength;

// A log is read in blocks of this size, which stay in the processor's cache
// from their copying by the kernel through the search over them.
constexpr std::size_t kBlockSize = std::size_t{256} << 10;

// The bytes [from, to) without trailing white space.
inline std::string_view TrimEnd(const char* from, const char* to) {
  while (to > from && IsWhite(static_cast<unsigned char>(to[-1]))) --to;
  return std::string_view(from, static_cast<std::size_t>(to - from));
}

// Room in front of each block for what a later piece may begin with (at most
// two pieces' worth), so that every block is read to a page boundary.
constexpr std::size_t kHeadroom = 4096;

struct FreeBuffer {
  void operator()(char* p) const { std::free(p); }
};

// The plain reading, piece by piece: the first piece of every line that holds
// the filter, and of every other line while `following` says so.
template <typename Handle, typename Following>
void ReadByLine(std::FILE* file, std::string_view dayFilter, Handle&& handle,
                const Following& following) {
  std::string piece;
  std::string_view line;
  bool lineStart = true;
  bool ended = false;
  long offset = std::ftell(file);
  while (ReadLinePiece(file, piece, &ended)) {
    if (lineStart) {
      const bool dayLine = PreparePiece(piece, dayFilter, line);
      if (dayLine || following()) {
        const bool lineCut = !ended && piece.size() == kPieceBytes;
        handle(lineCut ? std::string_view(piece) : line,
               static_cast<std::uint64_t>(std::max(offset, 0L)), dayLine);
      }
    }
    lineStart = ended;
    offset = std::ftell(file);
  }
}

inline constexpr auto kNeverFollowing = [] { return false; };

// Where a line ends in the bytes [p, p + span): its newline (none when the
// span has none) and where it is cut, at its first NUL byte, else at the
// newline, else at the end of the span.
struct LineEnd {
  const char* newline;
  const char* cut;
};

// Looks at 64 bytes a round, up to 63 bytes beyond the span (the read buffer
// has room behind its end): nearly every log line ends in the first round,
// and the next line's start follows from the masks in a few steps, without
// a call.
inline LineEnd FindLineEnd(const char* p, std::size_t span) {
  const char* nul = p + span;
  for (std::size_t i = 0; i < span; i += 64) {
    const std::uint64_t newlines = scan::Equal64(p + i, '\n');
    if (nul == p + span && scan::HasNul64(p + i)) [[unlikely]] {
      const std::uint64_t nuls = scan::Equal64(p + i, '\0');
      nul = p + std::min<std::size_t>(span, i + static_cast<std::size_t>(std::countr_zero(nuls)));
    }
    if (newlines != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(newlines));
      if (at >= span) break;
      return {p + at, std::min(nul, p + at)};
    }
  }
  return {nullptr, nul};
}

// Bytes behind the end of the read buffer that FindLineEnd and the masks of
// the lines (NewlineMasks, LineMasks) may look at.
constexpr std::size_t kTailRoom = 128;

// The newlines of a stretch of the read buffer, found 64 bytes at a time
// from an address aligned to 64 bytes, each byte looked at once however the
// lines fall: for walking a run of lines one after the other.
class NewlineMasks {
 public:
  explicit NewlineMasks(const char* p) { Load(Chunk(p)); }

  // The first newline at or behind p and before stop, nullptr when there is
  // none; `zero` tells whether a NUL byte may lie before it. p only grows
  // from call to call, and the buffer has room for the chunk that holds
  // stop.
  const char* Find(const char* p, const char* stop, bool& zero) {
    if (p >= chunk_ + 64) Load(Chunk(p));
    std::uint64_t newlines = newlines_ & (~std::uint64_t{0} << (p - chunk_));
    zero = zero_;
    while (newlines == 0) {
      if (chunk_ + 64 >= stop) return nullptr;
      Load(chunk_ + 64);
      newlines = newlines_;
      zero = zero || zero_;
    }
    const char* newline = chunk_ + std::countr_zero(newlines);
    return newline < stop ? newline : nullptr;
  }

 private:
  static const char* Chunk(const char* p) {
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{63});
  }

  void Load(const char* chunk) {
    chunk_ = chunk;
    newlines_ = scan::Equal64(chunk, '\n');
    zero_ = scan::HasNul64(chunk);
  }

  const char* chunk_ = nullptr;
  std::uint64_t newlines_ = 0;
  bool zero_ = false;
};

// The read buffer: the blocks of a log, each read behind what is kept of the
// ones before (at most two pieces' worth), so memory stays fixed however long
// the lines are. Every block is read in full (the buffering of the stream
// would only copy it once more), to a page-aligned place; a big buffer of its
// own is mapped by malloc at an address that the kernel copies into more
// slowly.
struct BlockBuffer {
  std::unique_ptr<char, FreeBuffer> storage;
  char* block = nullptr;   // where each block is read to
  char* origin = nullptr;  // the byte at file offset `base`
  std::uint64_t base = 0;
  std::size_t filled = 0;  // bytes from `base` in the buffer
  std::size_t readSize = 0;
  std::size_t got = 0;  // bytes of the last block read

  // False when there is no memory for it.
  bool Make(std::size_t blockSize) {
    readSize = std::max<std::size_t>(blockSize, 2 * kPiece + 1);
    const std::size_t storageSize = (kHeadroom + readSize + kTailRoom + 4095) / 4096 * 4096;
    storage.reset(static_cast<char*>(std::aligned_alloc(4096, storageSize)));
    if (storage == nullptr) return false;
    std::memset(storage.get(), 0, storageSize);
    block = origin = storage.get() + kHeadroom;
    return true;
  }

  const char* At(std::uint64_t offset) const { return origin + (offset - base); }
  std::uint64_t OffsetOf(const void* p) const {
    return base + static_cast<std::uint64_t>(static_cast<const char*>(p) - origin);
  }
  std::uint64_t End() const { return base + filled; }
  // A short read is the end of the file as it is now (or a read error).
  bool AtEnd() const { return got < readSize; }

  // Keeps the bytes from file offset `keep` on and reads the next block.
  void Read(std::FILE* file, std::uint64_t keep) {
    const auto kept = static_cast<std::size_t>(End() - keep);
    std::memmove(block - kept, At(keep), kept);
    origin = block - kept;
    base = keep;
    got = std::fread(block, 1, readSize, file);
    filled = kept + got;
  }
};

// Whether the day text stands at p: one compare of 8 bytes for " 30 Nov ".
struct DayText {
  std::string_view text;
  std::uint64_t word = 0;

  explicit DayText(std::string_view dayFilter) : text(dayFilter) {
    if (text.size() == 8) std::memcpy(&word, text.data(), 8);
  }
  bool At(const char* p) const {
    if (text.size() != 8) return std::memcmp(p, text.data(), text.size()) == 0;
    std::uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    return bytes == word;
  }
};

// The pieces of a line are its bytes (line end included) cut into runs of
// kPiece from the line's start, so the piece that holds a byte follows from
// the start of its line alone. Every piece that ends at or before `cursor`
// is done, and lineStart is the start of the line that holds `cursor`. A
// match of the filter is looked for only where the whole piece around it is
// in the buffer. It is the first match in its piece (an earlier one would
// have been found before), so the piece holds the filter exactly when that
// match ends inside the piece as cut at its first NUL byte and trimmed.
// Pieces without a match are never looked at, except while `following()` is
// true: then the first piece of every line is handed on, a line of the day
// with dayLine true, any other with false.
template <typename Handle, typename Following>
struct LineCursor {
  BlockBuffer& buffer;
  const DayText day;
  Handle& handle;
  const BytesObserver& observe;
  const Following& following;
  std::uint64_t cursor = 0;
  std::uint64_t lineStart = 0;
  bool unobserved = false;  // the bytes of the last block have not gone to `observe`

  // Reads the next block and hands on its pieces; false at the end of file.
  bool NextBlock(std::FILE* file) {
    buffer.Read(file, std::max(buffer.base, cursor > kPiece ? cursor - kPiece : 0));
    unobserved = observe && buffer.got > 0;
    const std::uint64_t end = buffer.End();
    const std::uint64_t limit = buffer.AtEnd() ? end : end - kPiece;
    while (cursor < limit) {
      const std::uint64_t searchEnd = std::min(end, limit + day.text.size() - 1);
      if (cursor == lineStart) {
        WalkDayLines(searchEnd);
        if (cursor >= limit) break;
      }
      if (following()) [[unlikely]] {
        HandFollowingLine(limit);
      } else if (!HandNextMatch(searchEnd)) {
        break;
      }
    }
    Observe(false);
    if (buffer.AtEnd()) return false;
    if (cursor < limit) {
      if (const void* newline = memrchr(buffer.At(cursor), '\n', limit - cursor)) {
        lineStart = buffer.OffsetOf(newline) + 1;
      }
      cursor = limit;
    }
    return true;
  }

 private:
  // The new bytes go to the observer before the first piece among them is
  // handed on, or once they have been searched in vain.
  void Observe(bool piecesFollow) {
    if (unobserved) observe(std::string_view(buffer.block, buffer.got), piecesFollow);
    unobserved = false;
  }

  void Hand(std::string_view line, std::uint64_t offset, bool dayLine) {
    if (unobserved) [[unlikely]]
      Observe(true);
    handle(line, offset, dayLine);
  }

  // On a day of many sessions, most lines are of the analysed day, their
  // time stamp behind a mark character at the start of the line: such a
  // stretch is walked line by line, each line a piece of its own.
  void WalkDayLines(std::uint64_t searchEnd) {
    const char* p = buffer.At(cursor);
    const char* const searchStop = buffer.At(searchEnd);
    const char* const bufferEnd = buffer.At(buffer.End());
    NewlineMasks newlines(p);
    while (p + 1 + day.text.size() <= searchStop && *p != '\n' && day.At(p + 1) && !day.At(p)) {
      bool zero = false;
      const char* const newline = newlines.Find(
          p, p + std::min(kPieceBytes, static_cast<std::size_t>(bufferEnd - p)), zero);
      if (newline == nullptr) break;  // a longer line: read in pieces
      const void* nul =
          zero ? std::memchr(p, '\0', static_cast<std::size_t>(newline - p)) : nullptr;
      const std::string_view line = TrimEnd(p, nul ? static_cast<const char*>(nul) : newline);
      if (1 + day.text.size() <= line.size()) {
        Hand(line, buffer.OffsetOf(p), true);
      } else if (following()) [[unlikely]] {
        Hand(line, buffer.OffsetOf(p), false);  // cut before the day text by a NUL byte
      }
      p = newline + 1;
    }
    cursor = lineStart = buffer.OffsetOf(p);
  }

  // While a session of the day is open past its last line, the lines behind
  // it are handed on one by one, each first piece whole in the buffer here,
  // and the rest of a longer line is passed over.
  void HandFollowingLine(std::uint64_t limit) {
    if (cursor != lineStart) {
      const void* newline = std::memchr(buffer.At(cursor), '\n', limit - cursor);
      cursor = newline ? buffer.OffsetOf(newline) + 1 : limit;
      if (newline) lineStart = cursor;
      return;
    }
    const auto span = static_cast<std::size_t>(std::min(kPiece, buffer.End() - cursor));
    const char* const piece = buffer.At(cursor);
    const auto [newline, cut] = FindLineEnd(piece, span);
    const std::string_view line = TrimEnd(piece, cut);
    const bool dayLine = FindDayText(line.data(), line.size(), day.text) != nullptr;
    const bool lineCut = newline == nullptr && cut == piece + kPieceBytes;
    Hand(lineCut ? std::string_view(piece, kPieceBytes) : line, cursor, dayLine);
    cursor = newline ? buffer.OffsetOf(newline) + 1 : cursor + span;
    if (newline) lineStart = cursor;
  }

  // Finds the next match of the day text and hands on the piece around it
  // when that piece begins its line; false when the block holds no match.
  bool HandNextMatch(std::uint64_t searchEnd) {
    const char* match = nullptr;
    if (cursor == lineStart && cursor + 1 + day.text.size() <= searchEnd &&
        day.At(buffer.At(cursor) + 1) && !day.At(buffer.At(cursor))) {
      match = buffer.At(cursor) + 1;
      if (*buffer.At(cursor) == '\n') lineStart = cursor + 1;  // an empty line before it
    } else {
      match =
          FindDayText(buffer.At(cursor), static_cast<std::size_t>(searchEnd - cursor), day.text);
      if (match == nullptr) return false;
      if (const void* newline = memrchr(buffer.At(cursor), '\n', buffer.OffsetOf(match) - cursor)) {
        lineStart = buffer.OffsetOf(newline) + 1;
      }
    }
    const std::uint64_t matchAt = buffer.OffsetOf(match);
    const std::uint64_t pieceStart = lineStart + (matchAt - lineStart) / kPiece * kPiece;
    const auto span = static_cast<std::size_t>(std::min(kPiece, buffer.End() - pieceStart));
    const char* const piece = buffer.At(pieceStart);
    // The line is cut at its first NUL byte; the piece ends at the newline.
    const auto [newline, cut] = FindLineEnd(piece, span);
    const std::string_view line = TrimEnd(piece, cut);
    const std::uint64_t pieceEnd = newline ? buffer.OffsetOf(newline) + 1 : pieceStart + span;
    if (pieceStart == lineStart && matchAt - pieceStart + day.text.size() <= line.size()) {
      const bool lineCut = newline == nullptr && cut == piece + kPieceBytes;
      Hand(lineCut ? std::string_view(piece, kPieceBytes) : line, pieceStart, true);
    }
    if (newline) lineStart = pieceEnd;
    cursor = pieceEnd;
    return true;
  }
};

// Reads the log block by block and hands on the pieces that hold the day
// text (and, while following() is true, the first piece of every line).
template <typename Handle, typename Following>
void ReadPieces(std::FILE* file, std::string_view dayFilter, Handle&& handle, std::size_t blockSize,
                const BytesObserver& observe, const Following& following) {
  BlockBuffer buffer;
  const bool made = buffer.Make(blockSize);
  if (dayFilter.empty() || dayFilter.size() > kPiece || !made) {
    ReadByLine(file, dayFilter, handle, following);
    return;
  }
  // A plain file is read straight into the block. A stream that is no file
  // (the inflated bytes of a gzip log) keeps its own buffer: unbuffered, stdio
  // would fetch its bytes from zlib one at a time.
  if (fileno(file) >= 0) std::setvbuf(file, nullptr, _IONBF, 0);
  LineCursor<std::remove_reference_t<Handle>, Following> lines{buffer, DayText(dayFilter), handle,
                                                               observe, following};
  while (lines.NextBlock(file)) {
  }
}

}  // namespace line_reader

// The month 1-12 whose English abbreviation (as the "C" locale writes it)
// stands at p, else 0.
inline int MonthAt(const char* p) {
  const std::uint32_t key = static_cast<unsigned char>(p[0]) |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16;
  constexpr auto k = [](const char* m) {
    return static_cast<std::uint32_t>(m[0]) | static_cast<std::uint32_t>(m[1]) << 8 |
           static_cast<std::uint32_t>(m[2]) << 16;
  };
  switch (key) {
    case k("Jan"):
      return 1;
    case k("Feb"):
      return 2;
    case k("Mar"):
      return 3;
    case k("Apr"):
      return 4;
    case k("May"):
      return 5;
    case k("Jun"):
      return 6;
    case k("Jul"):
      return 7;
    case k("Aug"):
      return 8;
    case k("Sep"):
      return 9;
    case k("Oct"):
      return 10;
    case k("Nov"):
      return 11;
    case k("Dec"):
      return 12;
    default:
      return 0;
  }
}

// The day whose text (" 15 Dec ") stands at p, as its DayOrdinal; -1 when
// none does. The 8 bytes from p are read.
inline int DayTextAt(const char* p) {
  if (p[0] != ' ' || p[3] != ' ' || p[7] != ' ') return -1;
  if (p[1] < '0' || p[1] > '9' || p[2] < '0' || p[2] > '9') return -1;
  const int month = MonthAt(p + 4);
  const int day = 10 * (p[1] - '0') + (p[2] - '0');
  return month != 0 && day >= 1 && day <= 31 ? 32 * month + day : -1;
}

// The days whose text a line holds anywhere, each once, in the order of their
// first place: the day analysis reads the line as a line of each of them.
// `stamped` is the day of the line's time stamp (its text behind the mark).
struct DaysOfLine {
  static constexpr std::size_t kMost = 16;
  int ordinals[kMost];
  std::size_t count = 0;
  int stamped = -1;
  bool Holds(int ordinal) const {
    return std::find(ordinals, ordinals + count, ordinal) != ordinals + count;
  }
  void Add(int ordinal) {
    if (!Holds(ordinal) && count < kMost) ordinals[count++] = ordinal;
  }
};

// The day text of a time stamp (its 8 bytes as one word, 0 for none) and
// its DayOrdinal.
struct StampDay {
  std::uint64_t text = 0;
  int ordinal = -1;
};

// Adds the day of the line's time stamp behind its mark, or of a day text
// in its place, to the days of a line of `size` bytes (at least 8) from p.
// `stamp` holds the last time stamp's day text, which the lines behind it
// nearly all repeat.
inline void AddStampDay(DaysOfLine& days, const char* p, std::size_t size, StampDay& stamp) {
  std::uint64_t text;
  std::memcpy(&text, p + 1, sizeof text);
  const bool room = size > 8;  // for a day text behind the mark
  if (room && text == stamp.text && stamp.text != 0) {
    days.stamped = days.ordinals[days.count++] = stamp.ordinal;
  } else if (const int first = DayTextAt(p); first >= 0) {
    days.ordinals[days.count++] = first;
  } else if (const int stamped = room ? DayTextAt(p + 1) : -1; stamped >= 0) {
    stamp = {text, stamped};
    days.stamped = days.ordinals[days.count++] = stamped;
  }
}

// Adds the days whose text stands in the message of the line, from its third
// byte on: at the places with a blank 3 and 7 bytes behind a blank, found
// from the blanks of 64 bytes (and of the 64 behind them, where a day text
// may reach into those). The 63 bytes behind the line must be readable.
inline void AddMessageDays(DaysOfLine& days, const char* p, std::size_t size) {
  const std::size_t last = size - 8;  // the last place a day text may begin
  for (std::size_t i = 2; i <= last; i += 64) {
    const std::uint64_t blanks = scan::Equal64(p + i, ' ');
    const std::uint64_t behind = last - i > 56 ? scan::Equal64(p + i + 64, ' ') : 0;
    std::uint64_t shapes = blanks & (blanks >> 3 | behind << 61) & (blanks >> 7 | behind << 57);
    if (last - i < 63) shapes &= (std::uint64_t{2} << (last - i)) - 1;
    for (; shapes != 0; shapes &= shapes - 1) {
      const int ordinal = DayTextAt(p + i + static_cast<std::size_t>(std::countr_zero(shapes)));
      if (ordinal >= 0) days.Add(ordinal);
    }
  }
}

// The days whose text stands in the `size` bytes from p (a line as the day
// analysis matches it), in the order of their first place; the 63 bytes
// behind them must be readable, what lies there is masked off.
inline DaysOfLine DaysOfLineAt(const char* p, std::size_t size, StampDay& stamp) {
  DaysOfLine days;
  if (size < 8) return days;
  AddStampDay(days, p, size, stamp);
  AddMessageDays(days, p, size);
  return days;
}

inline DaysOfLine FindDaysOfLine(std::string_view line) {
  // A copy with room behind it, for a line that does not lie in a read buffer.
  alignas(64) static thread_local char padded[line_reader::kPieceBytes + 128] = {};
  std::memcpy(padded, line.data(), line.size());
  StampDay stamp;
  return DaysOfLineAt(padded, line.size(), stamp);
}

namespace line_reader {

// The newlines of a run of lines as NewlineMasks finds them, and the places
// where a day text may begin: a blank with blanks 3 and 7 bytes behind it.
// Nearly every line has no such place behind its time stamp, which these
// masks, made once for each 64 bytes, tell without a look at the line.
class LineMasks {
 public:
  explicit LineMasks(const char* p) { Load(Chunk(p)); }

  // As NewlineMasks::Find; `dayTexts` tells whether a day text may begin in
  // the line from p behind its first two bytes (the mark and the blank of
  // its time stamp): false only when none can.
  const char* Find(const char* p, const char* stop, bool& zero, bool& dayTexts) {
    if (p >= chunk_ + 64) Load(Chunk(p));
    const std::uint64_t from = ~std::uint64_t{0} << (p - chunk_);
    std::uint64_t newlines = newlines_ & from;
    std::uint64_t earlier = 0;  // of the chunks of the line before the current one
    std::uint64_t shapes = shapes_ & from & ~(std::uint64_t{3} << (p - chunk_));
    zero = zero_;
    while (newlines == 0) {
      if (chunk_ + 64 >= stop) return nullptr;
      Load(chunk_ + 64);
      earlier |= shapes;
      shapes = shapes_;
      newlines = newlines_;
      zero = zero || zero_;
    }
    const int at = std::countr_zero(newlines);
    dayTexts = (earlier | (shapes & ((std::uint64_t{1} << at) - 1))) != 0;
    const char* newline = chunk_ + at;
    return newline < stop ? newline : nullptr;
  }

 private:
  static const char* Chunk(const char* p) {
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{63});
  }

  // Loads the masks of the chunk at `chunk`: the blanks of the chunk behind
  // it are needed too, and kept for the next load.
  void Load(const char* chunk) {
    const bool next = chunk_ != nullptr && chunk == chunk_ + 64;
    const std::uint64_t blanks = next ? nextBlanks_ : scan::Equal64(chunk, ' ');
    nextBlanks_ = scan::Equal64(chunk + 64, ' ');
    shapes_ = blanks & (blanks >> 3 | nextBlanks_ << 61) & (blanks >> 7 | nextBlanks_ << 57);
    chunk_ = chunk;
    newlines_ = scan::Equal64(chunk, '\n');
    zero_ = scan::HasNul64(chunk);
  }

  const char* chunk_ = nullptr;
  std::uint64_t newlines_ = 0;
  std::uint64_t shapes_ = 0;
  std::uint64_t nextBlanks_ = 0;  // the blanks of the chunk behind
  bool zero_ = false;
};

// Walks the lines from file offset `cursor` that end in the buffer within
// their first piece, and hands each on with the days whose text it holds;
// gives the offset of the first line that it left (a longer line, or one that
// goes on in the next block). The read buffer has room behind its end for
// the masks and for the day texts looked for near it.
template <typename Handle>
std::uint64_t WalkLines(const BlockBuffer& buffer, std::uint64_t cursor, const Handle& handle,
                        StampDay& stamp) {
  const char* p = buffer.At(cursor);
  const char* const bufferEnd = buffer.At(buffer.End());
  LineMasks masks(p);
  while (p < bufferEnd) {
    bool zero = false, dayTexts = false;
    const char* const newline = masks.Find(
        p, p + std::min(kPieceBytes, static_cast<std::size_t>(bufferEnd - p)), zero, dayTexts);
    if (newline == nullptr) break;
    const void* nul = zero ? std::memchr(p, '\0', static_cast<std::size_t>(newline - p)) : nullptr;
    const std::string_view line = TrimEnd(p, nul ? static_cast<const char*>(nul) : newline);
    DaysOfLine days;
    if (line.size() >= 8) {
      AddStampDay(days, p, line.size(), stamp);
      if (dayTexts) AddMessageDays(days, p, line.size());
    }
    handle(line, buffer.OffsetOf(p), days);
    p = newline + 1;
  }
  return buffer.OffsetOf(p);
}

// Reads the log block by block and hands on the first piece of every line:
// handle(line, offset, days), where `line` is what the dialect readers get
// (as ReadPieces hands it) and `days` the days whose text stands in the piece
// cut at its first NUL byte and trimmed. Every block's bytes go to `observe`
// before the first piece in it.
template <typename Handle>
void ReadEveryLine(std::FILE* file, const Handle& handle, const BytesObserver& observe) {
  BlockBuffer buffer;
  if (!buffer.Make(kBlockSize)) return;
  if (fileno(file) >= 0) std::setvbuf(file, nullptr, _IONBF, 0);
  std::uint64_t cursor = 0;  // where the next line begins, or the rest of a long line
  bool rest = false;         // cursor lies behind the first piece of a longer line
  StampDay stamp;
  for (;;) {
    buffer.Read(file, std::max(buffer.base, std::min(cursor, buffer.End())));
    if (buffer.got > 0) observe(std::string_view(buffer.block, buffer.got), true);
    const std::uint64_t end = buffer.End();
    while (cursor < end) {
      if (!rest) {
        cursor = WalkLines(buffer, cursor, handle, stamp);
        if (cursor >= end) break;
      }
      const auto span = static_cast<std::size_t>(std::min(kPiece, end - cursor));
      const char* const piece = buffer.At(cursor);
      if (rest) {
        const void* newline = std::memchr(piece, '\n', static_cast<std::size_t>(end - cursor));
        cursor = newline ? buffer.OffsetOf(newline) + 1 : end;
        rest = newline == nullptr;
        continue;
      }
      const auto [newline, cut] = FindLineEnd(piece, span);
      if (newline == nullptr && span < kPieceBytes && !buffer.AtEnd()) break;  // more to read
      const std::string_view matchable = TrimEnd(piece, cut);
      const bool lineCut = newline == nullptr && cut == piece + kPieceBytes;
      handle(lineCut ? std::string_view(piece, kPieceBytes) : matchable, cursor,
             FindDaysOfLine(matchable));
      cursor = newline ? buffer.OffsetOf(newline) + 1 : cursor + span;
      rest = newline == nullptr && span == kPieceBytes;
    }
    if (buffer.AtEnd()) return;
  }
}

}  // namespace line_reader

// The reading of one day in one file of a log, for the analysis of every
// day: its state, its year stretch in the file and its following day.
template <typename State>
struct FileDay {
  static constexpr std::size_t kCarried = static_cast<std::size_t>(-1);
  std::size_t stretch = kCarried;  // kCarried: a day of the files before, with sessions open
  int ordinal = 0;
  int year = 0;          // of a carried day
  std::string next;      // the following day's text, " 16 Dec "
  int nextOrdinal = -1;  // and its DayOrdinal
  bool stamped = false;  // a line's time stamp is of this day
  State state;
};

// The days read from one file of a log, in the order of their first line;
// `open` those with a session begun on them still open.
template <typename State>
struct FileDays {
  std::deque<FileDay<State>> days;
  std::vector<FileDay<State>*> open;
};

// The reading of the lines of one log file for every day in it (ReadLogDays).
template <typename State, typename DayOf, typename Read, typename SessionsOpen,
          typename EndOpenSessions>
struct DayLines {
  // No day is read alone: no line's stamped day (DaysOfLine::stamped) is.
  static constexpr int kNone = -2;

  FileDays<State>& days;
  const YearStretches& years;
  const DayOf& dayOf;
  const Read& read;
  const SessionsOpen& sessionsOpen;
  const EndOpenSessions& endOpenSessions;
  std::size_t stretch = 0;
  FileDay<State>* recent = nullptr;
  // The day whose lines are read alone (the recent one, while no other day
  // has a session open), and its ordinal and stretch.
  FileDay<State>* alone = nullptr;
  int aloneOrdinal = kNone;
  std::size_t aloneStretch = 0;
  std::vector<FileDay<State>*> touched;

  // Nearly every line is stamped with the day of the line before and names
  // no other: it goes to that day alone.
  void Hand(std::string_view line, std::uint64_t offset, const DaysOfLine& lineDays) {
    while (stretch < years.starts.size() && years.starts[stretch] <= offset) ++stretch;
    if (lineDays.count == 1 && lineDays.stamped == aloneOrdinal && stretch == aloneStretch)
        [[likely]] {
      alone->stamped = true;
      read(line, alone->state, false);
      const bool open = sessionsOpen(alone->state);
      if (open == days.open.empty()) {
        if (open) {
          days.open.push_back(alone);
        } else {
          days.open.clear();
        }
      }
      return;
    }
    Share(line, lineDays);
  }

  // A line of several days, of another day than the recent one, or behind a
  // day with a session open: each day looks at it.
  [[gnu::noinline]] void Share(std::string_view line, const DaysOfLine& lineDays) {
    touched.clear();
    FollowOpenDays(line, lineDays);
    for (std::size_t k = 0; k < lineDays.count; ++k) {
      const int ordinal = lineDays.ordinals[k];
      if (recent == nullptr || recent->ordinal != ordinal || recent->stretch != stretch) {
        recent = &dayOf(stretch, ordinal);
      }
      recent->stamped = recent->stamped || lineDays.stamped == ordinal;
      ReadShared(line, recent->state, false);
      touched.push_back(recent);
    }
    for (FileDay<State>* day : touched) {
      const bool open = sessionsOpen(day->state);
      const auto at = std::find(days.open.begin(), days.open.end(), day);
      if (open && at == days.open.end()) days.open.push_back(day);
      if (!open && at != days.open.end()) days.open.erase(at);
    }
    const bool readAlone = recent != nullptr &&
                           (days.open.empty() || (days.open.size() == 1 && days.open[0] == recent));
    alone = readAlone ? recent : nullptr;
    aloneOrdinal = readAlone ? recent->ordinal : kNone;
    aloneStretch = readAlone ? recent->stretch : 0;
  }

  // The reading of a line by the dialect's reader outside the fast path,
  // kept out of line so that the reader's code is inlined once, there.
  [[gnu::noinline]] void ReadShared(std::string_view line, State& state, bool following) {
    read(line, state, following);
  }

  // The line as one following each day with a session open whose text it
  // does not hold: read when it is stamped with the following day, the end
  // of those sessions when it lies past that day.
  void FollowOpenDays(std::string_view line, const DaysOfLine& lineDays) {
    for (FileDay<State>* day : days.open) {
      if (lineDays.Holds(day->ordinal)) continue;
      if (line.size() > day->next.size() && line.substr(1, day->next.size()) == day->next) {
        ReadShared(line, day->state, true);
      } else if (PastFollowingDay(line, DayTexts{{}, day->next, day->nextOrdinal})) {
        endOpenSessions(day->state);
      }
      touched.push_back(day);
    }
  }
};

// Reads one log file for every day in it, each line as the reading of one
// day alone (ReadLogOfYear) would read it for each day: as a line of each
// day whose text it holds, as a line following a day whose sessions are open
// when it holds the following day's text at its time stamp, and as the end of
// those sessions when its time stamp lies past that following day. The
// state of a day new in the file comes from dayOf(stretch, ordinal, stamped),
// which adds it to `days`; the year stretches of the file are left in
// `years`.
template <typename State, typename DayOf, typename Read, typename SessionsOpen,
          typename EndOpenSessions>
void ReadLogDays(std::FILE* file, FileDays<State>& days, YearStretches& years, const DayOf& dayOf,
                 const Read& read, const SessionsOpen& sessionsOpen,
                 const EndOpenSessions& endOpenSessions) {
  using Lines = DayLines<State, DayOf, Read, SessionsOpen, EndOpenSessions>;
  Lines lines{days,    years,        dayOf, read, sessionsOpen, endOpenSessions, 0, nullptr,
              nullptr, Lines::kNone, 0,     {}};
  line_reader::ReadEveryLine(
      file,
      [&](std::string_view line, std::uint64_t offset, const DaysOfLine& lineDays) {
        lines.Hand(line, offset, lineDays);
      },
      [&](std::string_view bytes, bool) { ScanYearStretches(years, bytes); });
}

// The state of the log analysis through the year stretches of one log: the
// state after each stretch is kept as long as it may still turn out to be
// the year wanted, since the stretches are numbered from the end of the log,
// which shows only when the log has been read. `back` is how many years the
// analysed year lies before the newest stretch.
template <typename State>
class YearStates {
 public:
  YearStates(State& state, int back) : state_(state), before_(state), back_(back) {}

  // A line of the day in stretch `stretch` (from 0, the oldest) is read next.
  void DayLine(std::size_t stretch) {
    while (current_ < stretch) FinishStretch();
    KeepCarried();
    touched_ = true;
  }

  // A line behind the day (following day, or a later one that ends the open
  // sessions) is read next.
  void FollowingLine() { carried_ = carried_ || !touched_; }

  // After the last line, with the log's `count` stretches: leaves the state
  // of the analysed year; false when the log begins after that year.
  bool Finish(std::size_t count) {
    while (current_ + 1 < count) FinishStretch();
    KeepCarried();
    if (back_ == 0) return true;
    if (count <= static_cast<std::size_t>(back_)) {
      state_ = before_;  // the log begins after the analysed year
      return false;
    }
    // The oldest stretch kept is the one `back` years before the newest.
    state_ = finished_.front() ? *finished_.front() : before_;
    return true;
  }

 private:
  // Lines that went on with the sessions of the files before, ahead of any
  // line of the day in this stretch: they stay whatever year it turns out to be.
  void KeepCarried() {
    if (carried_ && !touched_) before_ = state_;
    carried_ = false;
  }

  void FinishStretch() {
    KeepCarried();
    if (back_ > 0) {
      finished_.push_back(touched_ ? std::optional<State>(state_) : std::nullopt);
      if (finished_.size() > static_cast<std::size_t>(back_)) finished_.pop_front();
    }
    if (touched_) state_ = before_;
    touched_ = false;
    ++current_;
  }

  State& state_;
  State before_;  // the state before the day's lines of the current stretch
  const int back_;
  std::deque<std::optional<State>> finished_;  // the last `back` stretches; none: untouched
  std::size_t current_ = 0;
  bool touched_ = false;  // a line of the day has changed the state in this stretch
  bool carried_ = false;
};

// Reads one log so that only the analysed day of the analysed year counts
// (YearStates). The lines are handed on as they come, stretch by stretch.
// Behind the day's lines, those of the following day go on to `read`
// (following true) while a session of the day is open (sessionsOpen(state));
// they belong to the stretch of the day, whatever year they fall in. A line
// past the following day ends the sessions still open (endOpenSessions(state)).
// `years` is left with the log's year stretches and its first time stamp.
template <typename State, typename Read, typename SessionsOpen, typename EndOpenSessions>
bool ReadLogOfYear(std::FILE* file, const DayTexts& days, int back, State& state,
                   YearStretches& years, const Read& read, const SessionsOpen& sessionsOpen,
                   const EndOpenSessions& endOpenSessions) {
  YearStates<State> states(state, back);
  const auto hand = [&](std::string_view line, std::uint64_t offset, bool dayLine) {
    if (dayLine) {
      states.DayLine(years.starts.empty() ? 0 : StretchAt(years, offset));
      read(line, state, false);
    } else if (line.size() > days.next.size() && line.substr(1, days.next.size()) == days.next) {
      states.FollowingLine();
      read(line, state, true);
    } else if (PastFollowingDay(line, days)) {
      states.FollowingLine();
      endOpenSessions(state);
    }
  };
  // Only the year turns behind a line of the day can move it out of the
  // newest year: up to the first block that holds such a line, the month of
  // the last line is enough.
  bool scanFully = false;
  const auto observe = [&](std::string_view bytes, bool piecesFollow) {
    scanFully = scanFully || piecesFollow || back > 0;
    if (scanFully) {
      ScanYearStretches(years, bytes);
    } else {
      SkimYearStretches(years, bytes);
    }
  };
  line_reader::ReadPieces(file, days.day, hand, line_reader::kBlockSize, observe,
                          [&] { return sessionsOpen(state); });
  return states.Finish(StretchCount(years));
}

}  // namespace zelto
