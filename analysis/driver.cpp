#include "analysis/driver.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "analysis/binkd.h"
#include "analysis/canta_bink.h"
#include "analysis/dialects.h"
#include "analysis/line_reader.h"
#include "frame/console.h"
#include "frame/date_lines.h"
#include "frame/files.h"
#include "frame/log_files.h"
#include "frame/runlog.h"
#include "frame/text.h"

namespace zelto {

namespace {

// The year in which the log was last written, by its modification time. A
// time ahead of the run's clock (a file from a machine whose clock runs
// ahead, or a test run at a chosen instant) is taken as the run's year.
int NewestYear(std::time_t written, const Clock& clock) {
  const std::time_t now = clock.now();
  return LocalTime(std::min(written, now)).tm_year + 1900;
}

// The time stamp of the last line read for a day ("+ 15 Dec 10:00:00"): the
// lines of every dialect begin so.
struct LastStamp {
  static constexpr std::size_t kLength = 17;
  char text[kLength] = {};
  bool seen = false;
};

void NoteStamp(LastStamp& last, std::string_view line) {
  if (line.size() < LastStamp::kLength || line[1] != ' ' || line[4] != ' ' || line[8] != ' ' ||
      line[11] != ':' || line[14] != ':') {
    return;
  }
  std::memcpy(last.text, line.data(), LastStamp::kLength);
  last.seen = true;
}

// What the lines of a log change.
struct LogState {
  Statistics statistics;
  BinkdSessions binkd;
  std::int64_t unended = 0;  // sessions of the day without an end up to the following day's end
  LastStamp last;            // of the lines read for the day
};

// Where a log reaches back to: its first time-stamped line, or a file of it
// last written before the analysed year (not read, since it holds nothing of
// that year).
struct LogStart {
  bool olderFile = false;
  int year = 0;
  int ordinal = -1;  // DayOrdinal of the first time-stamped line; -1: none
};

// Notes the first time stamp of a log's file, whose stretches end in the
// year `newest`, unless an earlier file had one.
void NoteLogStart(LogStart& start, const YearStretches& years, int newest) {
  if (start.olderFile || start.ordinal >= 0 || years.firstOrdinal < 0) return;
  start.year = newest - static_cast<int>(StretchCount(years) - 1);
  start.ordinal = years.firstOrdinal;
}

// Whether the log began before the day `ordinal` of `year`.
bool ReachesBefore(const LogStart& start, int year, int ordinal) {
  if (start.olderFile) return true;
  if (start.ordinal < 0) return false;
  return start.year < year || (start.year == year && start.ordinal < ordinal);
}

// Local midnight at the start of the day `days` after the day `ordinal` of
// `year` (mktime carries the day into the next month and year).
std::time_t MidnightAfter(int year, int ordinal, int days) {
  std::tm day{};
  day.tm_year = year - 1900;
  day.tm_mon = ordinal / 32 - 1;
  day.tm_mday = ordinal % 32 + days;
  day.tm_isdst = -1;
  return std::mktime(&day);
}

// The instant of a time stamp read for the day `ordinal` of `year`: one
// more than half a year before the day lies in the next year (a following
// day's line behind 31 December).
std::time_t StampInstant(const LastStamp& last, int year, int ordinal) {
  const std::string_view text(last.text, LastStamp::kLength);
  const int stamped = last.seen ? DayOrdinal(text) : -1;
  if (stamped < 0) return 0;
  const auto number = [&](std::size_t at) { return 10 * (text[at] - '0') + (text[at + 1] - '0'); };
  std::tm at{};
  at.tm_year = year - 1900 + (stamped + 6 * 32 < ordinal ? 1 : 0);
  at.tm_mon = stamped / 32 - 1;
  at.tm_mday = stamped % 32;
  at.tm_hour = number(9);
  at.tm_min = number(12);
  at.tm_sec = number(15);
  at.tm_isdst = -1;
  return std::mktime(&at);
}

// How much of the day `ordinal` of `year` the logs cover: from its start when
// every log began before it, to its end when the day is over at the run's
// moment and every session begun on it was followed to its end.
DayCoverage CoverageOf(const LogState& state, const std::vector<LogStart>& starts, int year,
                       int ordinal, const Clock& clock) {
  DayCoverage coverage;
  coverage.fromStart = !starts.empty();
  for (const LogStart& start : starts) {
    coverage.fromStart = coverage.fromStart && ReachesBefore(start, year, ordinal);
  }
  coverage.toEnd = state.unended == 0 && clock.now() >= MidnightAfter(year, ordinal, 1);
  coverage.lastLine = StampInstant(state.last, year, ordinal);
  return coverage;
}

// The sessions begun on the analysed day that are still open.
std::size_t OpenSessions(const LogState& state, Dialect dialect) {
  if (dialect == kBinkd) return state.binkd.open.size();
  return state.statistics.session.phase != SessionPhase::kIdle ? 1 : 0;
}

// A session counts only once its end has been read: the open ones are
// dropped, and XENIA, which counts a session at its address line, takes
// that count back.
void DropOpenSessions(LogState& state, Dialect dialect) {
  if (dialect == kBinkd) {
    DropOpenBinkdSessions(state.binkd);
    return;
  }
  SessionState& session = state.statistics.session;
  if (session.phase == SessionPhase::kIdle) return;
  if (dialect == kXenia) {
    state.statistics.totals.sessions =
        SaturatingAdd(state.statistics.totals.sessions, -session.counted);
  }
  session.phase = SessionPhase::kIdle;
  session.direction = Direction::kIncoming;
  session.counted = 0;
}

// The state in which a file of entry `entry` is read: the sessions still
// open run on into it; its tables start empty and are merged into the
// entry's afterwards, so that a log of many files costs what its lines cost.
LogState CarriedState(const LogState& state, std::size_t entry) {
  LogState carried;
  carried.statistics.session = state.statistics.session;
  carried.statistics.logs.resize(entry + 1);
  carried.statistics.lineTable.rows.resize(entry + 1, EmptyRow(""));
  carried.statistics.directionTable.rows.resize(entry + 1, EmptyRow(""));
  carried.binkd.open = state.binkd.open;
  carried.binkd.peers = state.binkd.peers;
  carried.binkd.countNodes = state.binkd.countNodes;
  return carried;
}

void MergeLogState(LogState& into, LogState&& from, std::size_t entry) {
  MergeStatistics(into.statistics, from.statistics);
  into.statistics.logs[entry].dayLines += from.statistics.logs[entry].dayLines;
  for (std::size_t d = 0; d < kDialectCount; ++d) {
    into.statistics.logs[entry].layoutLines[d] += from.statistics.logs[entry].layoutLines[d];
  }
  into.statistics.session = std::move(from.statistics.session);
  into.binkd.open = std::move(from.binkd.open);
  into.binkd.peers = std::move(from.binkd.peers);
  AddBinkdPeriods(into.binkd, from.binkd);
  into.unended += from.unended;
  if (from.last.seen) into.last = from.last;
}

// layout is read in the wrong dialect (MAILER BINK on a binkd log, say): a
// configuration fault, noted in the summary and named with the dialect that
// the lines do have.
void CheckDialect(LogSummary& log, Dialect dialect, const std::string& path, Console& console) {
  const auto lines = [&](Dialect d) { return log.layoutLines[static_cast<std::size_t>(d)]; };
  if (dialect == kNoDialect || log.dayLines == 0 || lines(dialect) > 0) return;
  log.otherDialect = true;
  for (const DialectRow& row : kDialects) {
    if (lines(row.dialect) > lines(log.foundDialect)) log.foundDialect = row.dialect;
  }
  if (lines(log.foundDialect) == 0) log.foundDialect = kNoDialect;
  const auto name = [](Dialect d) { return std::string(DialectName(d)); };
  const bool known = log.foundDialect != kNoDialect;
  Print(console, Format("Die Datei '%s' hat %" PRId64
                        " Zeilen des Tages, keine im Format von MAILER %s (%s).\n",
                        path.c_str(), log.dayLines, name(dialect).c_str(),
                        known ? ("sondern " + name(log.foundDialect)).c_str()
                              : "in keinem bekannten Format"));
  Diagnose(console, "mailer log '" + path + "'",
           Format("%" PRId64 " lines of the day, none in the layout of MAILER %s; ", log.dayLines,
                  name(dialect).c_str()) +
               (known ? "they are in the layout of " + name(log.foundDialect)
                      : "they are of no known dialect"));
}

// Tells that sessions begun on the analysed day had not ended where the
// logs end (still open at the run's moment) or by the end of the following
// day: they are not counted.
void NoteUnendedSessions(Console& console, std::int64_t unended) {
  if (unended == 0) return;
  Print(console,
        Format("Hinweis: %" PRId64 " Session(s) des Tages noch nicht beendet, nicht gezaehlt.\n",
               unended));
  Diagnose(console, Format("%" PRId64 " session(s) of the day not ended yet", unended),
           "not counted");
}

}  // namespace

namespace {

// What the reading of every log of the analysed day shares.
struct LogPass {
  const Settings& settings;
  const Clock& clock;
  Console& console;
  const DayTexts& days;
  int year;
  Dialect dialect;
};

// How the reading of one file of a log ended: it reached the analysed day
// (or lies wholly before the analysed year), it did not, or it failed.
enum class FileRead { kReached, kNotReached, kFailed };

// How the reading of one MAILERLOG entry ended.
enum class LogRead { kRead, kMissing, kFailed };

// "cannot read mailer log" on standard error, with the reason the reading
// gave, else the system's text of the log's error.
void DiagnoseUnreadable(Console& console, const std::string& file, const std::string& reason,
                        int error) {
  Diagnose(console, "cannot read mailer log '" + file + "'",
           reason.empty() ? std::strerror(error) : reason);
}

void AnnounceLogFile(Console& console, const std::string& file) {
  SetColor(console, 15, 0);
  Print(console, "Lese Mailer-Logdatei: ");
  SetColor(console, 10, 0);
  Print(console, EscapeControlBytes(file) + "\n");
}

// The matches of a log's pattern that are not read. The run log says "nicht
// gefunden" for a missing log and for one that cannot be opened alike;
// standard error tells which.
void TellPassedOverFiles(const LogPass& pass, const LogFileSet& set, const std::string& path,
                         LogSummary& summary) {
  for (const RefusedLogFile& refused : set.refused) {
    summary.error = refused.error;
    AnnounceLogFile(pass.console, refused.path);
    // A FIFO, device or directory is no log: skipped without blocking.
    Print(pass.console,
          "Ich kann die Datei '" + EscapeControlBytes(refused.path) + "' nicht oeffnen !?!\n");
    AppendRunLog(pass.settings, pass.clock, refused.path, RunLogKind::MailerLogMissing);
    Diagnose(pass.console, "cannot read mailer log '" + refused.path + "'", refused.reason);
  }
  for (const SkippedLogFile& skipped : set.skipped) {
    Print(pass.console, "Die Datei '" + EscapeControlBytes(skipped.path) +
                            "' gehoert nicht zum Log '" + skipped.logName +
                            "' und wird uebergangen.\n");
    Diagnose(pass.console, "mailer log '" + path + "': skipped '" + skipped.path + "'",
             "not '" + skipped.logName + "' or one of its rotated forms");
  }
}

// Reads the lines of one file of the log of entry i with the reader of the
// run's dialect; true when the file reached the analysed day. The dialect is
// chosen once for the file, so that its reader runs inline in the loop over
// the lines: the reader of each dialect of kDialects (frame/dialect.h), one
// case each.
bool ReadLinesAs(Dialect dialect, LogFile& file, const DayTexts& days, int back,
                 LogState& fileState, YearStretches& years, std::size_t i) {
  const int entryIndex = static_cast<int>(i);
  const auto readAs = [&](auto handleLine) {
    return ReadLogOfYear(
        file.stream.get(), days, back, fileState, years,
        [&](std::string_view line, LogState& into, bool following) {
          if (!following) CountDayLine(line, into.statistics.logs[i], dialect);
          NoteStamp(into.last, line);
          handleLine(line, into, following);
        },
        [&](const LogState& into) { return OpenSessions(into, dialect) > 0; },
        [&](LogState& into) {
          into.unended += static_cast<std::int64_t>(OpenSessions(into, dialect));
          DropOpenSessions(into, dialect);
        });
  };
  switch (dialect) {
    case kCanta:
    case kBink:
      return readAs([&](std::string_view line, LogState& into, bool following) {
        if (following) {
          HandleCantaBinkLine(line, entryIndex, dialect, into.statistics, true);
        } else {
          HandleCantaBinkLine(line, entryIndex, dialect, into.statistics);
        }
      });
    case kXenia:
      return readAs([&](std::string_view line, LogState& into, bool following) {
        HandleXeniaLine(line, entryIndex, into.statistics, following);
      });
    case kBinkd:
      return readAs([&](std::string_view line, LogState& into, bool following) {
        HandleBinkdLine(line, entryIndex, into.statistics, into.binkd, following);
      });
    case kNoDialect:  // the logs are read, nothing is recognised
      break;
  }
  return readAs([](std::string_view, LogState&, bool) {});
}

// Reads one file of the log of entry i into state. The session state runs on
// from one file into the next: a session still open at the end of one file
// is finished, and booked, by the next.
FileRead ReadLogFile(const LogPass& pass, LogFile& file, LogState& state, LogStart& start,
                     std::size_t i) {
  AnnounceLogFile(pass.console, file.path);
  state.statistics.logs[i].size += file.size;
  // A file last written before the analysed year holds nothing of it.
  const int back = NewestYear(file.modified.tv_sec, pass.clock) - pass.year;
  if (back < 0) {
    start.olderFile = true;
    return FileRead::kReached;
  }
  // A file beyond those held open is opened at its turn; one that cannot be
  // read leaves the log incomplete.
  if (!OpenLogStream(file)) {
    state.statistics.logs[i].error = EIO;
    DiagnoseUnreadable(pass.console, file.path, file.status->error, EIO);
    AppendRunLog(pass.settings, pass.clock, file.path, RunLogKind::FileError);
    return FileRead::kFailed;
  }
  errno = 0;
  LogState fileState = CarriedState(state, i);
  YearStretches years;
  const bool found = ReadLinesAs(pass.dialect, file, pass.days, back, fileState, years, i);
  MergeLogState(state, std::move(fileState), i);
  NoteLogStart(start, years, pass.year + back);
  // A read error is no end of the day (a compressed file cut short is one):
  // what follows it is unknown, so the sessions found are not the day's.
  if (std::ferror(file.stream.get())) {
    LogSummary& summary = state.statistics.logs[i];
    summary.error = errno != 0 ? errno : EIO;
    DiagnoseUnreadable(pass.console, file.path, file.status->error, summary.error);
    AppendRunLog(pass.settings, pass.clock, file.path, RunLogKind::FileError);
    return FileRead::kFailed;
  }
  if (!file.status->warning.empty()) {
    Diagnose(pass.console, "mailer log '" + file.path + "'", file.status->warning);
  }
  file.stream.reset();
  return found ? FileRead::kReached : FileRead::kNotReached;
}

// Reads the log of entry i: a pattern may name the current log and its
// rotated predecessors, all of them one log of this line, read oldest first.
LogRead ReadLog(const LogPass& pass, LogState& state, LogStart& start, std::size_t i) {
  const MailerLogEntry& entry = pass.settings.MAILERLOG[i];
  const std::string& path = entry.path;
  NewLineRows(state.statistics, static_cast<int>(i), entry.lineName);
  LogFileSet set = OpenLogFiles(path);
  TellPassedOverFiles(pass, set, path, state.statistics.logs[i]);
  if (set.files.empty()) {
    if (set.refused.empty()) {
      state.statistics.logs[i].error = ENOENT;  // no file, or a pattern that matches none
      AppendRunLog(pass.settings, pass.clock, path, RunLogKind::MailerLogMissing);
      DiagnoseUnreadable(pass.console, path, {}, ENOENT);
    }
    return LogRead::kMissing;
  }
  state.statistics.logs[i].opened = true;
  bool reached = false;
  for (LogFile& file : set.files) {
    const FileRead read = ReadLogFile(pass, file, state, start, i);
    if (read == FileRead::kFailed) return LogRead::kFailed;
    reached = reached || read == FileRead::kReached;
  }
  CheckDialect(state.statistics.logs[i], pass.dialect, path, pass.console);
  if (!reached) {
    Print(pass.console, Format("Die Datei '%s' reicht nicht bis ins Jahr %d zurueck.\n",
                               path.c_str(), pass.year));
    Diagnose(pass.console, path, Format("the log does not reach back to the year %d", pass.year));
  }
  return LogRead::kRead;
}

}  // namespace

bool AnalyseLogsOfDay(const Settings& settings, const Clock& clock, std::string_view dayFilter,
                      int year, Console& console, Statistics& statistics) {
  LogState state;  // binkd's parallel sessions too stay open across log files
  state.statistics = std::move(statistics);
  state.statistics.session = SessionState{};
  state.statistics.totals = RunTotals{};
  state.statistics.logs.assign(settings.MAILERLOG.size(), LogSummary{});
  state.binkd.countNodes = settings.BINKDSTATISTIK;
  const std::string nextDayFilter = FollowingDayFilter(dayFilter, year);
  const DayTexts days{dayFilter, nextDayFilter, DayOrdinal("x" + nextDayFilter)};
  const LogPass pass{settings, clock, console, days, year, settings.MAILER};
  Print(console, "\n");

  bool anyRead = false, readError = false;
  std::vector<LogStart> starts(settings.MAILERLOG.size());
  for (std::size_t i = 0; i < settings.MAILERLOG.size(); ++i) {
    const LogRead read = ReadLog(pass, state, starts[i], i);
    anyRead = anyRead || read == LogRead::kRead;
    readError = readError || read == LogRead::kFailed;
  }
  // What is still open at the end of the logs was open at the run's moment.
  state.unended += static_cast<std::int64_t>(OpenSessions(state, pass.dialect));
  DropOpenSessions(state, pass.dialect);
  NoteUnendedSessions(console, state.unended);
  AddBinkdOnlineTime(state.binkd, state.statistics.totals);
  const int ordinal = DayOrdinal("x" + std::string(dayFilter));
  state.statistics.coverage = CoverageOf(state, starts, year, ordinal, clock);
  statistics = std::move(state.statistics);
  if (!anyRead && !readError) Diagnose(console, "no mailer log could be read");
  return anyRead && !readError;
}

}  // namespace zelto
