#include "analysis/driver.h"

#include <string.h>  // memmem, memrchr (GNU)
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/binkd.h"
#include "analysis/dialects.h"
#include "analysis/log_years.h"
#include "frame/files.h"
#include "frame/console.h"
#include "frame/log_files.h"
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

// An observer sees the bytes in runs small enough to be still in the
// processor's cache from their reading; the block search comes after.
constexpr std::size_t kObservedRun = std::size_t{128} << 10;

// fread of `wanted` bytes, each run shown to observe as soon as it is read.
std::size_t ReadObserved(std::FILE* file, char* into, std::size_t wanted, const BytesObserver& observe) {
  if (!observe) return std::fread(into, 1, wanted, file);
  std::size_t got = 0;
  while (got < wanted) {
    const std::size_t run = std::min(wanted - got, kObservedRun);
    const std::size_t n = std::fread(into + got, 1, run, file);
    if (n > 0) observe(std::string_view(into + got, n));
    got += n;
    if (n < run) break;  // the end of the file as it is now, or a read error
  }
  return got;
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
  long offset = std::ftell(file);
  while (ReadLinePiece(file, piece, &ended)) {
    if (lineStart && PreparePiece(piece, dayFilter, line)) {
      handle(line, static_cast<std::uint64_t>(std::max(offset, 0L)));
    }
    lineStart = ended;
    offset = std::ftell(file);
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
                   std::size_t blockSize, const BytesObserver& observe) {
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
    const std::size_t got = ReadObserved(file, buffer.data() + filled, wanted, observe);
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
      if (pieceStart == lineStart &&
          PreparePiece(std::string_view(at(pieceStart), pieceEnd - pieceStart), dayFilter, line)) {
        handle(line, pieceStart);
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

namespace {

// The year in which the log was last written, by its modification time. A
// time ahead of the run's clock (a file from a machine whose clock runs
// ahead, or a test run at a chosen instant) is taken as the run's year.
int NewestYear(std::time_t written, const Clock& clock) {
  const std::time_t now = clock.now();
  return LocalTime(std::min(written, now)).tm_year + 1900;
}

// What the lines of a log change; kept whole for the year that counts.
struct LogState {
  Statistics statistics;
  BinkdSessions binkd;
};

// Reads one log so that only the analysed day of the analysed year counts.
// The lines are handed on as they come, stretch by stretch, and the state
// after each stretch is kept as long as it may still turn out to be the year
// wanted: the stretches are numbered from the end of the log, which shows
// only when the log has been read. `back` is how many years the analysed
// year lies before the newest stretch.
bool ReadLogOfYear(std::FILE* file, std::string_view dayFilter, int back, LogState& state,
                   const std::function<void(const std::string&, LogState&)>& handle) {
  const LogState before = state;
  YearStretches years;
  std::deque<std::optional<LogState>> finished;  // the last `back` stretches; none: untouched
  std::size_t current = 0;
  bool touched = false;
  const auto finishStretch = [&] {
    if (back > 0) {
      finished.push_back(touched ? std::optional<LogState>(state) : std::nullopt);
      if (finished.size() > static_cast<std::size_t>(back)) finished.pop_front();
    }
    if (touched) state = before;
    touched = false;
    ++current;
  };
  ReadLogPieces(
      file, dayFilter,
      [&](std::string& line, std::uint64_t offset) {
        const std::size_t stretch = StretchAt(years, offset);
        while (current < stretch) finishStretch();
        touched = true;
        handle(line, state);
      },
      std::size_t{1} << 20, [&](std::string_view bytes) { ScanYearStretches(years, bytes); });
  const std::size_t count = StretchCount(years);
  while (current + 1 < count) finishStretch();
  if (back == 0) return true;
  if (count <= static_cast<std::size_t>(back)) {
    state = before;  // the log begins after the analysed year
    return false;
  }
  // The oldest stretch kept is the one `back` years before the newest.
  state = finished.front() ? *finished.front() : before;
  return true;
}

}  // namespace

bool AnalyseMailerLogs(const Settings& settings, const Clock& clock, std::string_view dayFilter,
                       int year, Console& console, Statistics& statistics) {
  LogState state;  // binkd's parallel sessions too stay open across log files
  state.statistics = std::move(statistics);
  state.statistics.session = SessionState{};
  state.statistics.totals = RunTotals{};
  state.statistics.logs.assign(settings.MAILERLOG.size(), LogSummary{});
  Print(console, "\n");

  const std::vector<MailerLogEntry>& entries = settings.MAILERLOG;
  bool anyRead = false, readError = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int entryIndex = static_cast<int>(i);
    const std::string& path = entries[i].path;
    NewLineRows(state.statistics, entryIndex, entries[i].lineName);
    // The summary lives in the state, which a year's lines may replace.
    const auto summary = [&]() -> LogSummary& { return state.statistics.logs[i]; };
    const auto diagnose = [&](const std::string& file) {
      Diagnose(console, "cannot read mailer log '" + file + "'", std::strerror(summary().error));
    };
    // A pattern may name the current log and its rotated predecessors: all of
    // them are one log of this line, read oldest first. The run log says
    // "nicht gefunden" for a missing log and for one that cannot be opened
    // alike; standard error tells which.
    LogFileSet set = OpenLogFiles(path);
    for (const RefusedLogFile& refused : set.refused) {
      summary().error = refused.error;
      SetColor(console, 15, 0);
      Print(console, "Lese Mailer-Logdatei: ");
      SetColor(console, 10, 0);
      Print(console, refused.path + "\n");
      // A FIFO, device or directory is no log: skipped without blocking.
      Print(console, "Ich kann die Datei '" + refused.path + "' nicht oeffnen !?!\n");
      WriteRunLog(settings, clock, refused.path, RunLogMailerLogMissing);
      Diagnose(console, "cannot read mailer log '" + refused.path + "'", refused.reason);
    }
    if (set.files.empty()) {
      if (set.refused.empty()) {
        summary().error = ENOENT;  // no file, or a pattern that matches none
        WriteRunLog(settings, clock, path, RunLogMailerLogMissing);
        diagnose(path);
      }
      continue;
    }
    summary().opened = true;
    bool failed = false;
    bool reached = false;
    for (LogFile& file : set.files) {
      SetColor(console, 15, 0);
      Print(console, "Lese Mailer-Logdatei: ");
      SetColor(console, 10, 0);
      Print(console, file.path + "\n");
      summary().size += file.size;
      // A file last written before the analysed year holds nothing of it.
      const int back = NewestYear(file.modified.tv_sec, clock) - year;
      if (back < 0) {
        reached = true;
        continue;
      }
      // The session state runs on from one log into the next: a session
      // still open at the end of one file is finished, and booked, by the next.
      errno = 0;
      reached = ReadLogOfYear(file.stream.get(), dayFilter, back, state,
                              [&](const std::string& line, LogState& into) {
                                ++into.statistics.logs[i].dayLines;
                                HandleLine(settings.MAILER, line, entryIndex, into.statistics,
                                           into.binkd);
                              }) ||
                reached;
      // A read error is no end of the day (a compressed file cut short is
      // one): what follows it is unknown, so the sessions found are not the
      // day's.
      if (std::ferror(file.stream.get())) {
        summary().error = errno != 0 ? errno : EIO;
        diagnose(file.path);
        WriteRunLog(settings, clock, file.path, RunLogFileError);
        failed = true;
        break;
      }
      file.stream.reset();
    }
    if (failed) {
      readError = true;
      continue;
    }
    anyRead = true;
    if (!reached) {
      Print(console, Format("Die Datei '%s' reicht nicht bis ins Jahr %d zurueck.\n", path.c_str(), year));
      Diagnose(console, path, Format("the log does not reach back to the year %d", year));
    }
  }
  AddBinkdOnlineTime(state.binkd, state.statistics.totals);
  statistics = std::move(state.statistics);
  if (!anyRead && !readError) Diagnose(console, "no mailer log could be read");
  return anyRead && !readError;
}

}  // namespace zelto
