#include "analysis/log_years.h"

#include <string.h>  // memrchr (GNU)

#include <algorithm>
#include <bit>
#include <cstring>

#include "frame/scan.h"

namespace zelto {

namespace {

constexpr std::size_t kStampLength = 9;  // "+ 13 Nov "
constexpr std::size_t kMonthAt = 5;

constexpr char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A new year begins where the month falls by more than six: December to
// January, or a clock set back by more than half a year.
void SeeLine(YearStretches& years, const char* lineStart, std::uint64_t offset) {
  const int month = TimeStampMonth(lineStart);
  if (month == 0) return;
  if (years.month == 0) {
    years.firstOrdinal = 32 * month + 10 * (lineStart[2] - '0') + (lineStart[3] - '0');
  }
  if (month < years.month - 6) years.starts.push_back(offset);
  years.month = month;
}

// Nearly every line of a log has the month of the line before it, so a line
// whose month bytes equal the current month's is passed over unread.
bool SameMonth(const char* lineStart, int month) {
  return month != 0 && std::memcmp(lineStart + kMonthAt, kMonths + 3 * (month - 1), 3) == 0;
}

// The first "\n" in [from, size) behind which a line may begin whose month
// is not the current one; size when there is none. Nearly every line of a log
// has the month of the line before it, so the lines whose third month letter
// (8 bytes behind the newline) is the current month's are passed over 64
// bytes at a time. Only January and June ("n") and March and April ("r")
// share that letter; all four lie in the first seven months, after which no
// month can fall by more than six, so a line passed over in error changes no
// stretch. Near the end every newline is a candidate.
template <typename Scan>
std::size_t FindOtherMonthWith(const char* data, std::size_t from, std::size_t size, char third) {
  std::size_t i = from;
  for (; i + 64 + kStampLength <= size; i += 64) {
    const std::uint64_t mask = Scan::EqualNotEqual64(data + i, '\n', data + i + 8, third);
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  const void* found = std::memchr(data + i, '\n', size - i);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
}

#if ZELTO_SCAN_AVX2
// The same loop compiled for AVX2, so that its kernel runs inline.
[[gnu::target("avx2")]] std::size_t FindOtherMonthAvx2(const char* data, std::size_t from,
                                                       std::size_t size, char third) {
  std::size_t i = from;
  for (; i + 64 + kStampLength <= size; i += 64) {
    const std::uint64_t mask = scan::Avx2::EqualNotEqual64(data + i, '\n', data + i + 8, third);
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  return FindOtherMonthWith<scan::Best>(data, i, size, third);
}
#endif

std::size_t FindOtherMonth(const char* data, std::size_t from, std::size_t size, char third) {
#if ZELTO_SCAN_AVX2
  if (scan::HasAvx2()) return FindOtherMonthAvx2(data, from, size, third);
#endif
  return FindOtherMonthWith<scan::Best>(data, from, size, third);
}

}  // namespace

int TimeStampMonth(const char* line) {
  if (line[0] == '\n' || line[1] != ' ' || !IsDigit(line[2]) || !IsDigit(line[3]) ||
      line[4] != ' ' || line[8] != ' ') {
    return 0;
  }
  for (int month = 0; month < 12; ++month) {
    if (std::memcmp(line + kMonthAt, kMonths + 3 * month, 3) == 0) return month + 1;
  }
  return 0;
}

void ScanYearStretches(YearStretches& years, std::string_view bytes) {
  const std::uint64_t base = years.scanned;
  years.scanned += bytes.size();
  const char* data = bytes.data();
  const std::size_t size = bytes.size();

  // A line start seen earlier whose first 9 bytes were not all there yet.
  std::size_t from = 0;
  if (years.inHead) {
    const std::size_t line = std::min<std::size_t>(
        size, static_cast<std::size_t>(std::find(data, data + size, '\n') - data));
    const std::size_t take = std::min(line, kStampLength - years.head.size());
    years.head.append(data, take);
    if (years.head.size() == kStampLength) {
      SeeLine(years, years.head.data(), base - (kStampLength - take));
    }
    if (years.head.size() == kStampLength || line < size) {
      years.head.clear();
      years.inHead = false;
    }
    if (line == size) return;  // the line goes on in the next bytes
    from = line;               // its newline: the next line starts behind it
  }

  std::size_t at = from;
  while (at < size) {
    // A month of 0 (no time stamp yet) matches no letters of a line start.
    const char third = years.month > 0 ? kMonths[3 * (years.month - 1) + 2] : '\n';
    const std::size_t newline = FindOtherMonth(data, at, size, third);
    if (newline >= size) return;
    const std::size_t start = newline + 1;
    at = start;
    if (start + kStampLength <= size) {
      if (!SameMonth(data + start, years.month)) SeeLine(years, data + start, base + start);
      continue;
    }
    // The time stamp runs on into the next bytes (or the line is too short
    // for one, which the next newline or the end shows).
    years.head.assign(data + start, size - start);
    years.inHead = std::memchr(data + start, '\n', size - start) == nullptr;
    if (!years.inHead) years.head.clear();
  }
}

void SkimYearStretches(YearStretches& years, std::string_view bytes) {
  if (years.month == 0) {
    ScanYearStretches(years, bytes);  // the log's first time stamp is still to come
    return;
  }
  const char* data = bytes.data();
  std::size_t end = bytes.size();
  while (const void* found = memrchr(data, '\n', end)) {
    const auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (newline + 1 + kStampLength <= bytes.size() && TimeStampMonth(data + newline + 1) != 0) {
      // The scan goes on from this newline, behind which a line begins.
      years.scanned += newline;
      years.head.clear();
      years.inHead = false;
      ScanYearStretches(years, bytes.substr(newline));
      return;
    }
    end = newline;
  }
  ScanYearStretches(years, bytes);  // no time-stamped line begins in them
}

std::size_t StretchAt(const YearStretches& years, std::uint64_t offset) {
  return static_cast<std::size_t>(
      std::upper_bound(years.starts.begin(), years.starts.end(), offset) - years.starts.begin());
}

}  // namespace zelto
