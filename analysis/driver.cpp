#include "analysis/driver.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "analysis/binkd.h"
#include "analysis/canta_bink.h"
#include "analysis/dialects.h"
#include "analysis/line_reader.h"
#include "frame/console.h"
#include "frame/console_texts.h"
#include "frame/date_lines.h"
#include "frame/failure.h"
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

// The time stamp of the last line read for a day, from the blank behind its
// mark (" 15 Dec 10:00:00"): the lines of every dialect begin so. Kept as two
// words, since it is copied for every line read.
struct LastStamp {
  static constexpr std::size_t kLength = 17;  // "+ 15 Dec 10:00:00"
  std::uint64_t words[2] = {};                // bytes 1-16; zero: none yet
};

// Copies the start of every line read (nearly all of them are time-stamped);
// the last one is looked at once, after the reading.
inline void NoteStamp(LastStamp& last, std::string_view line) {
  if (line.size() < LastStamp::kLength) return;
  std::memcpy(last.words, line.data() + 1, sizeof last.words);
}

// Whether binkd's link days are kept: for the failure section's reasons per
// node, and for the link watch.
bool CountsLinkDays(const Settings& settings) {
  return settings.BINKDSTATISTIK || settings.countLinkDays;
}

// What the lines of a log change.
struct LogState {
  Statistics statistics;
  BinkdSessions binkd;
  std::int64_t unended = 0;  // sessions of the day without an end up to the following day's end
  LastStamp last;            // of the lines read for the day
  // Of the logs read before: the instant of the latest last line, and
  // whether one of them ended with a session of the day still open (the
  // next log's lines cannot have ended it: they are of another line).
  std::time_t lastLine = 0;
  bool openAtLogEnd = false;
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
  char bytes[LastStamp::kLength] = {'x'};
  std::memcpy(bytes + 1, last.words, sizeof last.words);
  const std::string_view text(bytes, LastStamp::kLength);
  const int stamped = last.words[0] != 0 ? DayOrdinal(text) : -1;
  const auto digits = [&](std::size_t at) {
    return text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' && text[at + 1] <= '9';
  };
  if (stamped < 0 || !digits(9) || text[11] != ':' || !digits(12) || text[14] != ':' ||
      !digits(15)) {
    return 0;
  }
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
  coverage.toEnd =
      state.unended == 0 && !state.openAtLogEnd && clock.now() >= MidnightAfter(year, ordinal, 1);
  coverage.lastLine = std::max(state.lastLine, StampInstant(state.last, year, ordinal));
  return coverage;
}

// The sessions begun on the analysed day that are still open.
std::size_t OpenSessions(const LogState& state, Dialect dialect) {
  if (dialect == kBinkd) return state.binkd.open.size();
  return state.statistics.session.phase != SessionPhase::kIdle ? 1 : 0;
}

// The end of one MAILERLOG entry's log for the day `ordinal` of `year`: its
// last line and whether it ended with a session of the day open go into the
// coverage of the day.
void EndOfLog(LogState& state, Dialect dialect, int year, int ordinal) {
  state.lastLine = std::max(state.lastLine, StampInstant(state.last, year, ordinal));
  state.openAtLogEnd = state.openAtLogEnd || OpenSessions(state, dialect) > 0;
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
  carried.binkd.countLinks = state.binkd.countLinks;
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
  if (from.last.words[0] != 0) into.last = from.last;
  into.lastLine = std::max(into.lastLine, from.lastLine);
  into.openAtLogEnd = into.openAtLogEnd || from.openAtLogEnd;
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
  const std::string found =
      known ? ConsoleSays(console, ConsoleText::kInDialect, {name(log.foundDialect)})
            : ConsoleSays(console, ConsoleText::kInNoKnownDialect);
  Print(console, ConsoleSays(console, ConsoleText::kLogInOtherDialect,
                             {path, std::to_string(log.dayLines), name(dialect), found}));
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
  Print(console, ConsoleSays(console, ConsoleText::kSessionsNotEnded, {std::to_string(unended)}));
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

// A log file that cannot be read: the console text, the run-log entry of
// kind, and "cannot read mailer log" on standard error with the reason that
// the opening or reading gave, else the system's text of error.
void ShowUnreadable(const LogPass& pass, const std::string& file, std::string console,
                    RunLogKind kind, const Status& status, int error) {
  ShowFailure({pass.console, pass.settings, pass.clock},
              {std::move(console), RunLogEntry{kind, file}, "cannot read mailer log '" + file + "'",
               status.ok() ? std::strerror(error) : status.Reason()});
}

void AnnounceLogFile(Console& console, const std::string& file) {
  SetColor(console, 15, 0);
  Print(console, ConsoleSays(console, ConsoleText::kReadingLog));
  SetColor(console, 10, 0);
  Print(console, EscapeControlBytes(file) + "\n");
}

// The matches of a log's pattern that are not read. The run log says "nicht
// gefunden" for a missing log and for one that cannot be opened alike;
// standard error tells which.
void TellPassedOverFiles(const LogPass& pass, const LogFileSet& set, const std::string& path,
                         LogSummary& summary) {
  for (const RefusedLogFile& refused : set.refused) {
    summary.error = refused.status.error;
    AnnounceLogFile(pass.console, refused.path);
    // A FIFO, device or directory is no log: skipped without blocking.
    ShowUnreadable(pass, refused.path,
                   ConsoleSays(pass.console, ConsoleText::kCannotOpenFile,
                               {"'" + EscapeControlBytes(refused.path) + "'"}) +
                       "\n",
                   RunLogKind::MailerLogMissing, refused.status, refused.status.error);
  }
  for (const SkippedLogFile& skipped : set.skipped) {
    Print(pass.console, ConsoleSays(pass.console, ConsoleText::kFileNotOfLog,
                                    {EscapeControlBytes(skipped.path), skipped.logName}));
    Diagnose(pass.console, "mailer log '" + path + "': skipped '" + skipped.path + "'",
             "not '" + skipped.logName + "' or one of its rotated forms");
  }
}

// Runs body with the line reader of the dialect: the reader of each dialect of
// kDialects (frame/dialect.h), one case each, chosen once for a file so that
// it runs inline in the loop over the lines. The reader gets each line, the
// state it changes and whether the line follows the day's lines; it counts
// the line in the log's summary and notes its time stamp.
template <typename Body>
bool WithDialectReader(Dialect dialect, std::size_t i, const Body& body) {
  const int entryIndex = static_cast<int>(i);
  const auto reader = [&](auto handleLine) {
    return body([&](std::string_view line, LogState& into, bool following) {
      if (!following) CountDayLine(line, into.statistics.logs[i], dialect);
      NoteStamp(into.last, line);
      handleLine(line, into, following);
    });
  };
  switch (dialect) {
    case kCanta:
    case kBink:
      return reader([&](std::string_view line, LogState& into, bool following) {
        if (following) {
          HandleCantaBinkLine(line, entryIndex, dialect, into.statistics, true);
        } else {
          HandleCantaBinkLine(line, entryIndex, dialect, into.statistics);
        }
      });
    case kXenia:
      return reader([&](std::string_view line, LogState& into, bool following) {
        HandleXeniaLine(line, entryIndex, into.statistics, following);
      });
    case kBinkd:
      return reader([&](std::string_view line, LogState& into, bool following) {
        HandleBinkdLine(line, entryIndex, into.statistics, into.binkd, following);
      });
    case kNoDialect:  // the logs are read, nothing is recognised
      break;
  }
  return reader([](std::string_view, LogState&, bool) {});
}

// Reads the lines of one file of the log of entry i for the analysed day;
// true when the file reached the day.
bool ReadLinesAs(Dialect dialect, LogFile& file, const DayTexts& days, int back,
                 LogState& fileState, YearStretches& years, std::size_t i) {
  return WithDialectReader(dialect, i, [&](const auto& read) {
    return ReadLogOfYear(
        file.stream.get(), days, back, fileState, years, read,
        [&](const LogState& into) { return OpenSessions(into, dialect) > 0; },
        [&](LogState& into) {
          into.unended += static_cast<std::int64_t>(OpenSessions(into, dialect));
          DropOpenSessions(into, dialect);
        });
  });
}

// A file of the log of entry i, opened at its turn (a file beyond those held
// open); false, shown and logged, when it cannot be read.
bool OpenForReading(const LogPass& pass, LogFile& file, LogSummary& summary) {
  if (OpenLogStream(file)) return true;
  summary.error = EIO;
  ShowUnreadable(pass, file.path, "", RunLogKind::FileError, file.status->error, EIO);
  return false;
}

// A read error is no end of the log (a compressed file cut short is one):
// what follows it is unknown, so the sessions found are not the day's.
// Closes the file that was read.
FileRead FinishReading(const LogPass& pass, LogFile& file, LogSummary& summary, bool found) {
  if (std::ferror(file.stream.get())) {
    summary.error = errno != 0 ? errno : EIO;
    ShowUnreadable(pass, file.path, "", RunLogKind::FileError, file.status->error, summary.error);
    return FileRead::kFailed;
  }
  if (!file.status->warning.empty()) {
    Diagnose(pass.console, "mailer log '" + file.path + "'", file.status->warning);
  }
  file.stream.reset();
  return found ? FileRead::kReached : FileRead::kNotReached;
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
  if (!OpenForReading(pass, file, state.statistics.logs[i])) return FileRead::kFailed;
  errno = 0;
  LogState fileState = CarriedState(state, i);
  YearStretches years;
  const bool found = ReadLinesAs(pass.dialect, file, pass.days, back, fileState, years, i);
  MergeLogState(state, std::move(fileState), i);
  NoteLogStart(start, years, pass.year + back);
  return FinishReading(pass, file, state.statistics.logs[i], found);
}

// Reads the files of the log of entry i with readFile(file), false when one
// failed: a pattern may name the current log and its rotated predecessors,
// all of them one log of this line, read oldest first.
template <typename ReadFile>
LogRead ReadLogFiles(const LogPass& pass, LogSummary& summary, std::size_t i,
                     const ReadFile& readFile) {
  const std::string& path = pass.settings.MAILERLOG[i].path;
  LogFileSet set = OpenLogFiles(path);
  TellPassedOverFiles(pass, set, path, summary);
  if (set.files.empty()) {
    if (set.refused.empty()) {
      summary.error = ENOENT;  // no file, or a pattern that matches none
      ShowUnreadable(pass, path, "", RunLogKind::MailerLogMissing, Status{}, ENOENT);
    }
    return LogRead::kMissing;
  }
  summary.opened = true;
  for (LogFile& file : set.files) {
    if (!readFile(file)) return LogRead::kFailed;
  }
  return LogRead::kRead;
}

// Reads the log of entry i for the analysed day.
LogRead ReadLog(const LogPass& pass, LogState& state, LogStart& start, std::size_t i) {
  const MailerLogEntry& entry = pass.settings.MAILERLOG[i];
  const std::string& path = entry.path;
  NewLineRows(state.statistics, static_cast<int>(i), entry.lineName);
  bool reached = false;
  const LogRead logRead = ReadLogFiles(pass, state.statistics.logs[i], i, [&](LogFile& file) {
    const FileRead read = ReadLogFile(pass, file, state, start, i);
    reached = reached || read == FileRead::kReached;
    return read != FileRead::kFailed;
  });
  if (logRead != LogRead::kRead) return logRead;
  CheckDialect(state.statistics.logs[i], pass.dialect, path, pass.console);
  if (!reached) {
    Print(pass.console, ConsoleSays(pass.console, ConsoleText::kLogNotBackToYear,
                                    {path, std::to_string(pass.year)}));
    Diagnose(pass.console, path, Format("the log does not reach back to the year %d", pass.year));
  }
  return LogRead::kRead;
}

}  // namespace

namespace {

// The days of every log read so far, by year and DayOrdinal, with what their
// lines changed and whether a line's time stamp named them.
struct EveryDay {
  struct Day {
    LogState state;
    bool stamped = false;
  };
  std::map<std::pair<int, int>, Day> days;
  const Settings& settings;

  Day& DayOf(int year, int ordinal) {
    const auto [at, made] = days.try_emplace({year, ordinal});
    if (made) {
      Statistics& statistics = at->second.state.statistics;
      statistics.logs.assign(settings.MAILERLOG.size(), LogSummary{});
      for (std::size_t i = 0; i < settings.MAILERLOG.size(); ++i) {
        NewLineRows(statistics, static_cast<int>(i), settings.MAILERLOG[i].lineName);
      }
      at->second.state.binkd.countNodes = settings.BINKDSTATISTIK;
      at->second.state.binkd.countLinks = CountsLinkDays(settings);
    }
    return at->second;
  }
};

using DayInFile = FileDay<LogState>;

// The day text (" 15 Dec ") of a DayOrdinal.
std::string DayFilterText(int ordinal) {
  static constexpr char kMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  return Format(" %02d %.3s ", ordinal % 32, kMonthNames + 3 * (ordinal / 32 - 1));
}

// The days whose sessions are open at the start of a file of entry i go on
// into it, as the reading of each of them alone carries them from file to file.
FileDays<LogState> CarriedDays(EveryDay& every, std::size_t i) {
  FileDays<LogState> carried;
  for (auto& [key, day] : every.days) {
    if (OpenSessions(day.state, every.settings.MAILER) == 0) continue;
    DayInFile& into = carried.days.emplace_back();
    into.year = key.first;
    into.ordinal = key.second;
    into.state = CarriedState(day.state, i);
    into.next = FollowingDayFilter(DayFilterText(key.second), key.first);
    into.nextOrdinal = DayOrdinal("x" + into.next);
    carried.open.push_back(&into);
  }
  return carried;
}

// The day of a file's line of the day `ordinal` in year stretch `stretch`:
// the one read before in the file, a day carried into it, or a new one that
// goes on with what the files before left open of the same day.
DayInFile& FileDayOf(FileDays<LogState>& file,
                     std::map<std::pair<std::size_t, int>, DayInFile*>& index, EveryDay& every,
                     std::size_t stretch, int ordinal, int newest, std::size_t i) {
  DayInFile*& found = index[{stretch, ordinal}];
  if (found != nullptr) return *found;
  for (DayInFile& day : file.days) {
    if (day.stretch == DayInFile::kCarried && day.ordinal == ordinal) {
      day.stretch = stretch;
      return *(found = &day);
    }
  }
  DayInFile& day = file.days.emplace_back();
  day.stretch = stretch;
  day.ordinal = ordinal;
  // The following day of 28 February depends on the year, which the year
  // stretches tell only once the file is read: the newest is taken.
  day.next = FollowingDayFilter(DayFilterText(ordinal), newest);
  day.nextOrdinal = DayOrdinal("x" + day.next);
  const EveryDay::Day* before = nullptr;
  for (const auto& [key, known] : every.days) {
    if (key.second == ordinal) before = &known;
  }
  day.state = before ? CarriedState(before->state, i) : CarriedState(LogState{}, i);
  day.state.binkd.countNodes = every.settings.BINKDSTATISTIK;
  day.state.binkd.countLinks = CountsLinkDays(every.settings);
  return *(found = &day);
}

// Reads one file of the log of entry i for every day in it and adds each day
// read to `every`, in the year its stretch gives.
void ReadDaysOfFile(const LogPass& pass, LogFile& file, EveryDay& every, LogStart& start,
                    std::size_t i) {
  const int newest = NewestYear(file.modified.tv_sec, pass.clock);
  FileDays<LogState> days = CarriedDays(every, i);
  std::map<std::pair<std::size_t, int>, DayInFile*> index;
  YearStretches years;
  const Dialect dialect = pass.dialect;
  WithDialectReader(dialect, i, [&](const auto& read) {
    ReadLogDays(
        file.stream.get(), days, years,
        [&](std::size_t stretch, int ordinal) -> DayInFile& {
          return FileDayOf(days, index, every, stretch, ordinal, newest, i);
        },
        read, [&](const LogState& into) { return OpenSessions(into, dialect) > 0; },
        [&](LogState& into) {
          into.unended += static_cast<std::int64_t>(OpenSessions(into, dialect));
          DropOpenSessions(into, dialect);
        });
    return true;
  });
  const std::size_t stretches = StretchCount(years);
  for (DayInFile& day : days.days) {
    const int year = day.stretch == DayInFile::kCarried
                         ? day.year
                         : newest - static_cast<int>(stretches - 1 - day.stretch);
    EveryDay::Day& into = every.DayOf(year, day.ordinal);
    MergeLogState(into.state, std::move(day.state), i);
    // Its tables are the day's in `every` now: their memory goes to the
    // next day merged, so that a log of many days is held once, not twice.
    day.state = LogState{};
    into.stamped = into.stamped || day.stamped;
  }
  NoteLogStart(start, years, newest);
}

FileRead ReadLogFileDays(const LogPass& pass, LogFile& file, EveryDay& every, LogSummary& summary,
                         LogStart& start, std::size_t i) {
  AnnounceLogFile(pass.console, file.path);
  summary.size += file.size;
  if (!OpenForReading(pass, file, summary)) return FileRead::kFailed;
  errno = 0;
  ReadDaysOfFile(pass, file, every, start, i);
  return FinishReading(pass, file, summary, true);
}

// A day as it ends the analysis: its open sessions dropped, binkd's online
// time added, its coverage found, and the summary of each log.
LoggedDay FinishDay(const LogPass& pass, std::pair<int, int> key, LogState& state,
                    const std::vector<LogSummary>& summaries, const std::vector<LogStart>& starts) {
  state.unended += static_cast<std::int64_t>(OpenSessions(state, pass.dialect));
  DropOpenSessions(state, pass.dialect);
  AddBinkdOnlineTime(state.binkd, state.statistics.totals);
  state.statistics.coverage = CoverageOf(state, starts, key.first, key.second, pass.clock);
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    LogSummary& log = state.statistics.logs[i];
    log.opened = summaries[i].opened;
    log.error = summaries[i].error;
    log.size = summaries[i].size;
    log.otherDialect = summaries[i].otherDialect;
    log.foundDialect = summaries[i].foundDialect;
  }
  state.statistics.session = SessionState{};
  return {key.first, key.second / 32, key.second % 32, std::move(state.statistics)};
}

// Whether the day `ordinal` is a date of the year.
bool IsDate(int year, int ordinal) {
  std::tm day{};
  day.tm_year = year - 1900;
  day.tm_mon = ordinal / 32 - 1;
  day.tm_mday = ordinal % 32;
  day.tm_hour = 12;
  day.tm_isdst = -1;
  std::mktime(&day);
  return day.tm_mday == ordinal % 32;
}

// The lines of every day of a log in the layout of the configured dialect,
// or of another (CheckDialect over all of them).
void CheckDialectOfDays(const LogPass& pass, EveryDay& every, LogSummary& summary, std::size_t i) {
  for (const auto& [key, day] : every.days) {
    const LogSummary& log = day.state.statistics.logs[i];
    summary.dayLines += log.dayLines;
    for (std::size_t d = 0; d < kDialectCount; ++d) summary.layoutLines[d] += log.layoutLines[d];
  }
  CheckDialect(summary, pass.dialect, pass.settings.MAILERLOG[i].path, pass.console);
}

}  // namespace

bool AnalyseLogsOfEveryDay(const Settings& settings, const Clock& clock, Console& console,
                           std::vector<LoggedDay>& days) {
  const DayTexts noDay{};
  const LogPass pass{settings, clock, console, noDay, 0, settings.MAILER};
  Print(console, "\n");
  EveryDay every{{}, settings};
  std::vector<LogSummary> summaries(settings.MAILERLOG.size());
  std::vector<LogStart> starts(settings.MAILERLOG.size());
  bool anyRead = false, readError = false;
  for (std::size_t i = 0; i < settings.MAILERLOG.size(); ++i) {
    const LogRead read = ReadLogFiles(pass, summaries[i], i, [&](LogFile& file) {
      return ReadLogFileDays(pass, file, every, summaries[i], starts[i], i) != FileRead::kFailed;
    });
    if (read == LogRead::kRead) CheckDialectOfDays(pass, every, summaries[i], i);
    for (auto& [key, day] : every.days) EndOfLog(day.state, pass.dialect, key.first, key.second);
    anyRead = anyRead || read == LogRead::kRead;
    readError = readError || read == LogRead::kFailed;
  }
  days.clear();
  for (auto& [key, day] : every.days) {
    if (!day.stamped || !IsDate(key.first, key.second)) continue;
    days.push_back(FinishDay(pass, key, day.state, summaries, starts));
  }
  if (!anyRead && !readError) Diagnose(console, "no mailer log could be read");
  return anyRead && !readError;
}

bool AnalyseLogsOfDay(const Settings& settings, const Clock& clock, std::string_view dayFilter,
                      int year, Console& console, Statistics& statistics) {
  LogState state;  // binkd's parallel sessions too stay open across log files
  state.statistics = std::move(statistics);
  state.statistics.session = SessionState{};
  state.statistics.totals = RunTotals{};
  state.statistics.logs.assign(settings.MAILERLOG.size(), LogSummary{});
  state.binkd.countNodes = settings.BINKDSTATISTIK;
  state.binkd.countLinks = CountsLinkDays(settings);
  const std::string nextDayFilter = FollowingDayFilter(dayFilter, year);
  const DayTexts days{dayFilter, nextDayFilter, DayOrdinal("x" + nextDayFilter)};
  const LogPass pass{settings, clock, console, days, year, settings.MAILER};
  Print(console, "\n");

  bool anyRead = false, readError = false;
  std::vector<LogStart> starts(settings.MAILERLOG.size());
  const int ordinal = DayOrdinal("x" + std::string(dayFilter));
  for (std::size_t i = 0; i < settings.MAILERLOG.size(); ++i) {
    const LogRead read = ReadLog(pass, state, starts[i], i);
    EndOfLog(state, pass.dialect, year, ordinal);
    anyRead = anyRead || read == LogRead::kRead;
    readError = readError || read == LogRead::kFailed;
  }
  // What is still open at the end of the logs was open at the run's moment.
  state.unended += static_cast<std::int64_t>(OpenSessions(state, pass.dialect));
  DropOpenSessions(state, pass.dialect);
  NoteUnendedSessions(console, state.unended);
  AddBinkdOnlineTime(state.binkd, state.statistics.totals);
  state.statistics.coverage = CoverageOf(state, starts, year, ordinal, clock);
  statistics = std::move(state.statistics);
  if (!anyRead && !readError) Diagnose(console, "no mailer log could be read");
  return anyRead && !readError;
}

}  // namespace zelto
