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

// What the lines of a log change.
struct LogState {
  Statistics statistics;
  BinkdSessions binkd;
  std::int64_t unended = 0;  // sessions of the day without an end up to the following day's end
};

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

bool AnalyseMailerLogs(const Settings& settings, const Clock& clock, std::string_view dayFilter,
                       int year, Console& console, Statistics& statistics) {
  LogState state;  // binkd's parallel sessions too stay open across log files
  state.statistics = std::move(statistics);
  state.statistics.session = SessionState{};
  state.statistics.totals = RunTotals{};
  state.statistics.logs.assign(settings.MAILERLOG.size(), LogSummary{});
  state.binkd.countNodes = settings.BINKDSTATISTIK;
  const std::string nextDayFilter = FollowingDayFilter(dayFilter, year);
  const DayTexts days{dayFilter, nextDayFilter, DayOrdinal("x" + nextDayFilter)};
  const Dialect dialect = settings.MAILER;
  Print(console, "\n");

  const std::vector<MailerLogEntry>& entries = settings.MAILERLOG;
  bool anyRead = false, readError = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int entryIndex = static_cast<int>(i);
    const std::string& path = entries[i].path;
    NewLineRows(state.statistics, entryIndex, entries[i].lineName);
    const auto summary = [&]() -> LogSummary& { return state.statistics.logs[i]; };
    const auto diagnose = [&](const std::string& file, const std::string& reason = {}) {
      Diagnose(console, "cannot read mailer log '" + file + "'",
               reason.empty() ? std::strerror(summary().error) : reason);
    };
    const auto announce = [&](const std::string& file) {
      SetColor(console, 15, 0);
      Print(console, "Lese Mailer-Logdatei: ");
      SetColor(console, 10, 0);
      Print(console, EscapeControlBytes(file) + "\n");
    };
    // A pattern may name the current log and its rotated predecessors: all of
    // them are one log of this line, read oldest first. The run log says
    // "nicht gefunden" for a missing log and for one that cannot be opened
    // alike; standard error tells which.
    LogFileSet set = OpenLogFiles(path);
    for (const RefusedLogFile& refused : set.refused) {
      summary().error = refused.error;
      announce(refused.path);
      // A FIFO, device or directory is no log: skipped without blocking.
      Print(console,
            "Ich kann die Datei '" + EscapeControlBytes(refused.path) + "' nicht oeffnen !?!\n");
      AppendRunLog(settings, clock, refused.path, RunLogKind::MailerLogMissing);
      Diagnose(console, "cannot read mailer log '" + refused.path + "'", refused.reason);
    }
    for (const SkippedLogFile& skipped : set.skipped) {
      Print(console, "Die Datei '" + EscapeControlBytes(skipped.path) +
                         "' gehoert nicht zum Log '" + skipped.logName +
                         "' und wird uebergangen.\n");
      Diagnose(console, "mailer log '" + path + "': skipped '" + skipped.path + "'",
               "not '" + skipped.logName + "' or one of its rotated forms");
    }
    if (set.files.empty()) {
      if (set.refused.empty()) {
        summary().error = ENOENT;  // no file, or a pattern that matches none
        AppendRunLog(settings, clock, path, RunLogKind::MailerLogMissing);
        diagnose(path);
      }
      continue;
    }
    summary().opened = true;
    bool failed = false;
    bool reached = false;
    for (LogFile& file : set.files) {
      announce(file.path);
      summary().size += file.size;
      // A file last written before the analysed year holds nothing of it.
      const int back = NewestYear(file.modified.tv_sec, clock) - year;
      if (back < 0) {
        reached = true;
        continue;
      }
      // A file beyond those held open is opened at its turn; one that cannot
      // be read leaves the log incomplete.
      if (!OpenLogStream(file)) {
        summary().error = EIO;
        diagnose(file.path, file.status->error);
        AppendRunLog(settings, clock, file.path, RunLogKind::FileError);
        failed = true;
        break;
      }
      // The session state runs on from one log into the next: a session
      // still open at the end of one file is finished, and booked, by the next.
      errno = 0;
      LogState fileState = CarriedState(state, i);
      // The dialect is chosen once for the log, so that its reader runs
      // inline in the loop over the lines: the reader of each dialect of
      // kDialects (frame/dialect.h), one case each.
      const auto readAs = [&](auto handleLine) {
        return ReadLogOfYear(
            file.stream.get(), days, back, fileState,
            [&](std::string_view line, LogState& into, bool following) {
              if (!following) CountDayLine(line, into.statistics.logs[i], dialect);
              handleLine(line, into, following);
            },
            [&](const LogState& into) { return OpenSessions(into, dialect) > 0; },
            [&](LogState& into) {
              into.unended += static_cast<std::int64_t>(OpenSessions(into, dialect));
              DropOpenSessions(into, dialect);
            });
      };
      bool found = false;
      switch (dialect) {
        case kCanta:
        case kBink:
          found = readAs([&](std::string_view line, LogState& into, bool following) {
            if (following) {
              HandleCantaBinkLine(line, entryIndex, dialect, into.statistics, true);
            } else {
              HandleCantaBinkLine(line, entryIndex, dialect, into.statistics);
            }
          });
          break;
        case kXenia:
          found = readAs([&](std::string_view line, LogState& into, bool following) {
            HandleXeniaLine(line, entryIndex, into.statistics, following);
          });
          break;
        case kBinkd:
          found = readAs([&](std::string_view line, LogState& into, bool following) {
            HandleBinkdLine(line, entryIndex, into.statistics, into.binkd, following);
          });
          break;
        case kNoDialect:  // the logs are read, nothing is recognised
          found = readAs([](std::string_view, LogState&, bool) {});
          break;
      }
      MergeLogState(state, std::move(fileState), i);
      reached = found || reached;
      // A read error is no end of the day (a compressed file cut short is
      // one): what follows it is unknown, so the sessions found are not the
      // day's.
      if (std::ferror(file.stream.get())) {
        summary().error = errno != 0 ? errno : EIO;
        diagnose(file.path, file.status->error);
        AppendRunLog(settings, clock, file.path, RunLogKind::FileError);
        failed = true;
        break;
      }
      if (!file.status->warning.empty()) {
        Diagnose(console, "mailer log '" + file.path + "'", file.status->warning);
      }
      file.stream.reset();
    }
    if (failed) {
      readError = true;
      continue;
    }
    anyRead = true;
    CheckDialect(summary(), dialect, path, console);
    if (!reached) {
      Print(console,
            Format("Die Datei '%s' reicht nicht bis ins Jahr %d zurueck.\n", path.c_str(), year));
      Diagnose(console, path, Format("the log does not reach back to the year %d", year));
    }
  }
  // What is still open at the end of the logs was open at the run's moment.
  state.unended += static_cast<std::int64_t>(OpenSessions(state, dialect));
  DropOpenSessions(state, dialect);
  NoteUnendedSessions(console, state.unended);
  AddBinkdOnlineTime(state.binkd, state.statistics.totals);
  statistics = std::move(state.statistics);
  if (!anyRead && !readError) Diagnose(console, "no mailer log could be read");
  return anyRead && !readError;
}

}  // namespace zelto
