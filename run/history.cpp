// The run's use of the history store: recording the analysed day, and what
// --check shows of the store.
#include "run/history.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "analysis/driver.h"
#include "frame/calendar.h"
#include "frame/console_texts.h"
#include "frame/failure.h"
#include "frame/text.h"
#include "frame/write_as.h"
#include "history/store.h"
#include "run/stages.h"

namespace zelto {

namespace {

// A history that cannot be used is a warning: the report and its posting
// matter more than the record of the day.
void HistoryWarning(Run& run, const std::string& path, const std::string& console,
                    const std::string& what, const Status& status) {
  ShowFailure(ChannelsOf(run), {console, std::nullopt, what + " '" + path + "'", status.Reason()});
}

void SayKeptStored(Run& run, const std::string& path, LocalDate day) {
  const std::string date = DateText(day);
  Print(run.console, ConsoleSays(run.console, ConsoleText::kKeptStoredDay, {date}));
  Diagnose(run.console, "history '" + path + "'",
           "day " + date + " kept: the stored figures cover more of it than the logs now do");
}

// Opens the store read-write and holds it in the run record for the rest of
// the run; a store that cannot be opened is a warning and leaves it empty.
bool HoldStore(Run& run, const std::string& path) {
  OpenedStore opened = OpenHistory(path, StoreMode::kReadWrite);
  if (!opened.store) {
    HistoryWarning(run, path, ConsoleSays(run.console, ConsoleText::kCannotOpenHistory, {path}),
                   "cannot open history", opened.status);
    return false;
  }
  run.history = std::move(opened.store);
  return true;
}

void RecordInStore(Run& run, const std::string& path, LocalDate day) {
  HistoryStore& store = *run.history;
  // A run for today sees the day before its end: its figures are partial
  // whatever the logs cover.
  const bool today = run.analysedDay == 0 && !run.yesterday;
  const DayCoverage coverage = run.statistics.coverage;
  if (today) run.statistics.coverage.toEnd = false;
  const Recorded recorded = RecordDay(store, day, run.statistics);
  run.statistics.coverage = coverage;
  if (recorded.outcome == RecordOutcome::kFailed) {
    HistoryWarning(run, path, ConsoleSays(run.console, ConsoleText::kCannotRecordDay, {path}),
                   "cannot record day " + DateText(day) + " in history", recorded.status);
    return;
  }
  if (recorded.outcome == RecordOutcome::kKeptStored) SayKeptStored(run, path, day);
  const LocalDate oldestKept = AddDays(LocalDateOf(run.clock.now()), -run.settings.HISTORYDAYS);
  const Status dropped = DropDaysBefore(store, oldestKept);
  if (!dropped.ok()) {
    HistoryWarning(run, path, ConsoleSays(run.console, ConsoleText::kCannotDropOldDays, {path}),
                   "cannot drop old days from history", dropped);
  }
}

// A failure of --import: the store or the logs it needs.
Outcome ImportFailure(Run& run, const std::string& console, const std::string& what,
                      const std::string& reason) {
  ShowFailure(ChannelsOf(run), {console, std::nullopt, what, reason});
  return Outcome::kFatal;
}

// What --import did with the days of the logs.
struct ImportCount {
  int recorded = 0, kept = 0, tooOld = 0, failed = 0;
};

void RecordLoggedDays(Run& run, HistoryStore& store, const std::string& path,
                      std::vector<LoggedDay>& days, LocalDate oldestKept, ImportCount& count) {
  for (LoggedDay& logged : days) {
    const LocalDate day{logged.year, logged.month, logged.day};
    if (day < oldestKept) {
      ++count.tooOld;
      continue;
    }
    const Recorded recorded = RecordDay(store, day, logged.statistics);
    if (recorded.outcome == RecordOutcome::kFailed) {
      ++count.failed;
      HistoryWarning(run, path, ConsoleSays(run.console, ConsoleText::kCannotRecordDay, {path}),
                     "cannot record day " + DateText(day) + " in history", recorded.status);
    } else if (recorded.outcome == RecordOutcome::kKeptStored) {
      ++count.kept;
    } else {
      ++count.recorded;
    }
  }
}

Outcome ImportInto(Run& run, const std::string& path) {
  OpenedStore opened = OpenHistory(path, StoreMode::kReadWrite);
  if (!opened.store) {
    return ImportFailure(run, ConsoleSays(run.console, ConsoleText::kCannotOpenHistory, {path}),
                         "cannot open history '" + path + "'", opened.status.Reason());
  }
  std::vector<LoggedDay> days;
  if (!AnalyseLogsOfEveryDay(run.settings, run.clock, run.console, days)) {
    return ImportFailure(run, ConsoleSays(run.console, ConsoleText::kNothingImported), "--import",
                         "the mailer logs could not be read; nothing recorded");
  }
  const LocalDate oldestKept = AddDays(LocalDateOf(run.clock.now()), -run.settings.HISTORYDAYS);
  ImportCount count;
  RecordLoggedDays(run, *opened.store, path, days, oldestKept, count);
  const Status dropped = DropDaysBefore(*opened.store, oldestKept);
  if (!dropped.ok()) {
    HistoryWarning(run, path, ConsoleSays(run.console, ConsoleText::kCannotDropOldDays, {path}),
                   "cannot drop old days from history", dropped);
  }
  Print(run.console, ConsoleSays(run.console, ConsoleText::kImported,
                                 {path, std::to_string(count.recorded), std::to_string(count.kept),
                                  std::to_string(count.tooOld)}));
  return count.failed > 0 ? Outcome::kFatal : Outcome::kDone;
}

std::string RangeText(const Console& console, const DayRange& range) {
  return range.first == range.last ? DateText(range.first)
                                   : ConsoleSays(console, ConsoleText::kRangeTo,
                                                 {DateText(range.first), DateText(range.last)});
}

}  // namespace

std::string HistoryPath(const Run& run) {
  if (!run.settings.HISTORY.empty()) return run.settings.HISTORY;
  return std::filesystem::path(run.reportFileName).replace_extension(".db").string();
}

Outcome RecordHistory(Run& run) {
  // A day whose report could not be put in place is recorded by the run that
  // writes it; figures missing a log in another dialect are no day's figures.
  const auto faulty = [](Outcome o) {
    return o == Outcome::kReportNotWritten || o == Outcome::kOtherDialect;
  };
  if (run.settings.historyOff || std::any_of(run.outcomes.begin(), run.outcomes.end(), faulty)) {
    return Outcome::kDone;
  }
  const std::string path = HistoryPath(run);
  const std::string directory = std::filesystem::path(path).parent_path().string();
  const DirectoryWriter writer = WriterOfDirectory(directory);
  if (!writer.usable) {
    HistoryWarning(run, path, ConsoleSays(run.console, ConsoleText::kCannotOpenHistory, {path}),
                   "cannot open history", Failed(EACCES, writer.problem));
    return Outcome::kDone;
  }
  // Run as root, the store and its journal are written as the one who may
  // change the way to them, and belong to the directory's owner. The store
  // stays open for the rest of the run: the postings go into it.
  const WriteAs as(writer);
  if (!run.history && !HoldStore(run, path)) return Outcome::kDone;
  RecordInStore(run, path, LocalDateOf(AnalysedDayInstant(run)));
  return Outcome::kDone;
}

Outcome ImportHistory(Run& run) {
  if (run.settings.historyOff) {
    return ImportFailure(run, ConsoleSays(run.console, ConsoleText::kNoHistoryToImport), "--import",
                         "HISTORY NONE: there is no history to record into");
  }
  const std::string path = HistoryPath(run);
  const std::string directory = std::filesystem::path(path).parent_path().string();
  const DirectoryWriter writer = WriterOfDirectory(directory);
  if (!writer.usable) {
    return ImportFailure(run, ConsoleSays(run.console, ConsoleText::kCannotOpenHistory, {path}),
                         "cannot open history '" + path + "'", writer.problem);
  }
  const WriteAs as(writer);
  return ImportInto(run, path);
}

std::string HistoryCheckText(const Run& run) {
  const Console& c = run.console;
  if (run.settings.historyOff) return ConsoleSays(c, ConsoleText::kHistoryNone);
  const std::string path = HistoryPath(run);
  OpenedStore opened = OpenHistory(path, StoreMode::kReadOnly);
  if (!opened.store) {
    return opened.status.error == ENOENT
               ? ConsoleSays(c, ConsoleText::kHistoryNotCreated, {path})
               : ConsoleSays(c, ConsoleText::kHistoryNotUsable, {path, opened.status.Reason()});
  }
  StoreSummary summary;
  const Status read = SummariseHistory(*opened.store, summary);
  if (!read.ok()) return ConsoleSays(c, ConsoleText::kHistoryNotReadable, {path, read.Reason()});
  std::string text =
      ConsoleSays(c, ConsoleText::kHistorySchema, {path, std::to_string(summary.schema)});
  if (summary.days.empty()) return text + ConsoleSays(c, ConsoleText::kHistoryNoDay);
  text += ConsoleSays(c, ConsoleText::kHistoryDays,
                      {std::to_string(summary.days.size()),
                       RangeText(c, {summary.days.front(), summary.days.back()})});
  if (!summary.partial.empty()) {
    text += ConsoleSays(c, ConsoleText::kHistoryPartial, {std::to_string(summary.partial.size())});
  }
  std::string gaps;
  for (const DayRange& gap : summary.gaps) gaps += (gaps.empty() ? "" : ", ") + RangeText(c, gap);
  return text + (gaps.empty() ? ConsoleSays(c, ConsoleText::kHistoryNoGaps)
                              : ConsoleSays(c, ConsoleText::kHistoryGaps, {gaps}));
}

}  // namespace zelto
