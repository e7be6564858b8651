#include "analysis/driver.h"

#include <string.h>  // memmem, memrchr (GNU)
#include <sys/stat.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/binkd.h"
#include "analysis/dialects.h"
#include "frame/files.h"
#include "frame/runlog.h"
#include "frame/text.h"

namespace zelto {

namespace {

constexpr std::uint64_t kPiece = kLinePieceLength;

// The first occurrence of the day filter in a block. Nearly every byte of a
// big log belongs to another day, so the search is the hot loop of a run: it
// tests two bytes of the filter at 16 positions at a time and compares the
// whole filter only where both fit, which beats memmem on log text full of
// blanks and digits.
const void* FindDayFilter(const char* block, std::size_t size, std::string_view filter) {
  const std::size_t m = filter.size();
#if defined(__SSE2__)
  if (m >= 4 && size >= m) {
    const std::size_t a = 1, b = m - 2;
    const __m128i wantA = _mm_set1_epi8(filter[a]);
    const __m128i wantB = _mm_set1_epi8(filter[b]);
    std::size_t i = 0;
    for (; i + m + 16 <= size; i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + a));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + b));
      auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, wantA), _mm_cmpeq_epi8(y, wantB))));
      while (mask != 0) {
        const int bit = __builtin_ctz(mask);
        if (std::memcmp(block + i + bit, filter.data(), m) == 0) return block + i + bit;
        mask &= mask - 1;
      }
    }
    return memmem(block + i, size - i, filter.data(), m);
  }
#endif
  return memmem(block, size, filter.data(), m);
}

void HandleLine(int dialect, const std::string& line, int entryIndex, Statistics& statistics,
                BinkdSessions& binkdSessions) {
  switch (dialect) {
    case kCanta:
    case kBink:
      HandleCantaBinkLine(line, entryIndex, dialect, statistics);
      break;
    case kXenia:
      HandleXeniaLine(line, entryIndex, statistics);
      break;
    case kBinkd:
      HandleBinkdLine(line, entryIndex, statistics, binkdSessions);
      break;
    default:
      break;  // no dialect configured: the logs are read, nothing is recognised
  }
}

}  // namespace

bool PreparePiece(std::string_view piece, std::string_view dayFilter, std::string& line) {
  line.assign(piece.substr(0, piece.find('\0')));
  TrimRight(line);
  // Before upper-casing: the month of the filter is matched as "Dec", not "DEC".
  if (PosOf(line, dayFilter) == 0) return false;
  UpperCase(line);
  return true;
}

void ReadLogPiecesByLine(std::FILE* file, std::string_view dayFilter, const LineHandler& handle) {
  std::string piece, line;
  bool lineStart = true;
  bool ended = false;
  while (ReadLinePiece(file, piece, &ended)) {
    if (lineStart && PreparePiece(piece, dayFilter, line)) handle(line);
    lineStart = ended;
  }
}

// The pieces of a line are its bytes (line end included) cut into runs of
// kPiece from the line's start, so the piece that holds a byte follows from
// the start of its line alone. The buffer covers the file from `base`; every
// piece that ends at or before `cursor` is done, and lineStart is the start
// of the line that holds `cursor`. A match of the filter is looked for only
// where the whole piece around it is in the buffer; the piece is then handed
// to PreparePiece, which decides (the match may straddle the piece's end, lie
// behind a NUL byte, or vanish with trailing blanks). Pieces without a match
// are never looked at.
void ReadLogPieces(std::FILE* file, std::string_view dayFilter, const LineHandler& handle,
                   std::size_t blockSize) {
  if (dayFilter.empty() || dayFilter.size() > kPiece) {
    ReadLogPiecesByLine(file, dayFilter, handle);
    return;
  }
  std::vector<char> buffer(std::max<std::size_t>(blockSize, 1) + 2 * kPiece);
  std::uint64_t base = 0;
  std::size_t filled = 0;
  std::uint64_t cursor = 0;
  std::uint64_t lineStart = 0;
  bool atEnd = false;
  std::string line;
  const auto at = [&](std::uint64_t offset) { return buffer.data() + (offset - base); };
  const auto offsetOf = [&](const void* p) {
    return base + static_cast<std::uint64_t>(static_cast<const char*>(p) - buffer.data());
  };

  while (true) {
    // Keep what a later piece may begin with: at most kPiece bytes before the
    // cursor, so memory stays fixed however long the lines are.
    const std::uint64_t keep = std::max(base, cursor > kPiece ? cursor - kPiece : 0);
    const auto drop = static_cast<std::size_t>(keep - base);
    std::memmove(buffer.data(), buffer.data() + drop, filled - drop);
    filled -= drop;
    base = keep;
    const std::size_t wanted = buffer.size() - filled;
    const std::size_t got = std::fread(buffer.data() + filled, 1, wanted, file);
    filled += got;
    // A short read is the end of the file as it is now (or a read error).
    atEnd = got < wanted;

    const std::uint64_t end = base + filled;
    const std::uint64_t limit = atEnd ? end : end - kPiece;
    while (cursor < limit) {
      const std::uint64_t searchEnd = std::min(end, limit + dayFilter.size() - 1);
      const void* match = FindDayFilter(static_cast<const char*>(at(cursor)), searchEnd - cursor, dayFilter);
      if (match == nullptr) break;
      const std::uint64_t matchAt = offsetOf(match);
      if (const void* newline = memrchr(at(cursor), '\n', matchAt - cursor)) {
        lineStart = offsetOf(newline) + 1;
      }
      const std::uint64_t pieceStart = lineStart + (matchAt - lineStart) / kPiece * kPiece;
      const auto span = static_cast<std::size_t>(std::min(kPiece, end - pieceStart));
      const void* newline = std::memchr(at(pieceStart), '\n', span);
      const std::uint64_t pieceEnd = newline ? offsetOf(newline) + 1 : pieceStart + span;
      if (pieceStart == lineStart && PreparePiece(std::string_view(at(pieceStart), pieceEnd - pieceStart), dayFilter, line)) {
        handle(line);
      }
      if (newline) lineStart = pieceEnd;
      cursor = pieceEnd;
    }
    if (atEnd) return;
    if (cursor < limit) {
      if (const void* newline = memrchr(at(cursor), '\n', limit - cursor)) {
        lineStart = offsetOf(newline) + 1;
      }
      cursor = limit;
    }
  }
}

bool AnalyseMailerLogs(const Settings& settings, const Clock& clock, std::string_view dayFilter,
                       Console& console, Statistics& statistics) {
  statistics.session = SessionState{};
  statistics.totals = RunTotals{};
  statistics.logs.assign(settings.MAILERLOG.size(), LogSummary{});
  BinkdSessions binkdSessions;  // binkd's parallel sessions, open across log files too
  Print(console, "\n");

  const std::vector<MailerLogEntry>& entries = settings.MAILERLOG;
  bool anyRead = false, readError = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int entryIndex = static_cast<int>(i);
    const std::string& path = entries[i].path;
    LogSummary& summary = statistics.logs[i];
    NewLineRows(statistics, entryIndex, entries[i].lineName);
    const auto diagnose = [&] {
      Diagnose(console, "cannot read mailer log '" + path + "'", std::strerror(summary.error));
    };
    // The run log says "nicht gefunden" for a missing log and for one that
    // cannot be opened alike; standard error tells which.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
      summary.error = errno;
      WriteRunLog(settings, clock, path, RunLogMailerLogMissing);
      diagnose();
      continue;
    }
    SetColor(console, 15, 0);
    Print(console, "Lese Mailer-Logdatei: ");
    SetColor(console, 10, 0);
    Print(console, path + "\n");
    errno = 0;
    FilePtr file = OpenFile(path, "r");
    if (!file) {
      // A FIFO, device or directory is no log: skipped without blocking.
      summary.error = errno != 0 ? errno : EISDIR;
      Print(console, "Ich kann die Datei '" + path + "' nicht oeffnen !?!\n");
      WriteRunLog(settings, clock, path, RunLogMailerLogMissing);
      Diagnose(console, "cannot read mailer log '" + path + "'", LastOpenError());
      continue;
    }
    summary.opened = true;
    if (fstat(fileno(file.get()), &info) == 0) summary.size = info.st_size;
    // The session state runs on from one log into the next: a session still
    // open at the end of one file is finished, and booked, by the next.
    ReadLogPieces(file.get(), dayFilter, [&](std::string& line) {
      ++summary.dayLines;
      HandleLine(settings.MAILER, line, entryIndex, statistics, binkdSessions);
    });
    // A read error is no end of the day: what follows it is unknown, so the
    // sessions found are not the day's.
    if (std::ferror(file.get())) {
      summary.error = errno != 0 ? errno : EIO;
      diagnose();
      WriteRunLog(settings, clock, path, RunLogFileError);
      readError = true;
      continue;
    }
    anyRead = true;
  }
  if (!anyRead && !readError) Diagnose(console, "no mailer log could be read");
  return anyRead && !readError;
}

}  // namespace zelto
