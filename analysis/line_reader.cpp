#include "analysis/line_reader.h"

#include <ctime>

#include "frame/date_lines.h"

namespace zelto {

using line_reader::kNeverFollowing;
using line_reader::ReadByLine;
using line_reader::ReadPieces;
using line_reader::TrimEnd;

std::string_view CutPiece(std::string_view piece) {
  piece = piece.substr(0, piece.find('\0'));
  return TrimEnd(piece.data(), piece.data() + piece.size());
}

bool PreparePiece(std::string_view piece, std::string_view dayFilter, std::string_view& line) {
  line = CutPiece(piece);
  return PosOf(line, dayFilter) > 0;
}

void ReadLogPiecesByLine(std::FILE* file, std::string_view dayFilter, const LineHandler& handle) {
  ReadByLine(
      file, dayFilter,
      [&](std::string_view line, std::uint64_t offset, bool) { handle(line, offset); },
      kNeverFollowing);
}

void ReadLogPieces(std::FILE* file, std::string_view dayFilter, const LineHandler& handle,
                   std::size_t blockSize, const BytesObserver& observe) {
  ReadPieces(
      file, dayFilter,
      [&](std::string_view line, std::uint64_t offset, bool) { handle(line, offset); }, blockSize,
      observe, kNeverFollowing);
}

void ReadLogPiecesFollowing(std::FILE* file, std::string_view dayFilter,
                            const FollowingLineHandler& handle,
                            const std::function<bool()>& following, std::size_t blockSize) {
  if (blockSize == 0) {
    ReadByLine(file, dayFilter, handle, following);
  } else {
    ReadPieces(file, dayFilter, handle, blockSize, {}, following);
  }
}

// A time stamp's day ("x 16 Dec ..."), as a number that grows through the
// year: 32 times the month plus the day; -1 for a line without one.
int DayOrdinal(std::string_view line) {
  if (line.size() < 9) return -1;
  const int month = TimeStampMonth(line.data());
  if (month == 0) return -1;
  return 32 * month + 10 * (line[2] - '0') + (line[3] - '0');
}

// Whether the line's time stamp lies behind the following day. A date up to
// half a year before it is a clock set back, not a later day.
bool PastFollowingDay(std::string_view line, const DayTexts& days) {
  const int ordinal = DayOrdinal(line);
  if (ordinal < 0 || days.nextOrdinal < 0) return false;
  const int ahead = (ordinal - days.nextOrdinal + 12 * 32) % (12 * 32);
  return ahead > 0 && ahead < 6 * 32;
}

// The day filter (" 15 Dec ") of the day after the one of dayFilter in the
// year; "" for a filter that names no day.
std::string FollowingDayFilter(std::string_view dayFilter, int year) {
  const int ordinal = DayOrdinal("x" + std::string(dayFilter));
  if (ordinal < 0) return "";
  // Noon of the next day; mktime carries the day into the next month and year.
  std::tm next{};
  next.tm_year = year - 1900;
  next.tm_mon = ordinal / 32 - 1;
  next.tm_mday = ordinal % 32 + 1;
  next.tm_hour = 12;
  next.tm_isdst = -1;
  return DateLineAt(std::mktime(&next), DateLineKind::DayFilter, true);
}

}  // namespace zelto
