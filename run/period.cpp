#include "run/period.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "analysis/period.h"
#include "delivery/posting.h"
#include "frame/calendar.h"
#include "frame/console.h"
#include "frame/console_texts.h"
#include "frame/date_lines.h"
#include "frame/failure.h"
#include "frame/files.h"
#include "frame/text.h"
#include "frame/write_as.h"
#include "history/store.h"
#include "report/report.h"
#include "run/history.h"
#include "run/posted_once.h"
#include "run/serials.h"
#include "run/stages.h"

namespace zelto {

PeriodHeading ResolvePeriod(const PeriodRequest& request, LocalDate today) {
  PeriodHeading heading{request.kind, {request.day, request.last}, {0, 0}, 0};
  const bool byDefault = request.day.year == 0;
  switch (request.kind) {
    case PeriodKind::kWeek: {
      // The last complete week: the one before the week that holds today.
      heading.week = IsoWeekOf(byDefault ? AddDays(today, -7) : request.day);
      const LocalDate monday = MondayOf(heading.week);
      heading.range = {monday, AddDays(monday, 6)};
      break;
    }
    case PeriodKind::kMonth: {
      LocalDate first = request.day;
      if (byDefault) first = AddDays(LocalDate{today.year, today.month, 1}, -1);
      first.day = 1;
      heading.range = {first, {first.year, first.month, DaysInMonth(first.year, first.month)}};
      break;
    }
    case PeriodKind::kRange:
      break;
  }
  heading.hours = LocalHours(heading.range);
  return heading;
}

DayRange PreviousPeriod(const PeriodHeading& heading) {
  const DayRange& range = heading.range;
  switch (heading.kind) {
    case PeriodKind::kWeek:
      return {AddDays(range.first, -7), AddDays(range.last, -7)};
    case PeriodKind::kMonth: {
      const LocalDate last = AddDays(range.first, -1);
      return {{last.year, last.month, 1}, last};
    }
    case PeriodKind::kRange:
      break;
  }
  return {AddDays(range.first, -DayCount(range)), AddDays(range.first, -1)};
}

std::string PeriodFileName(const Run& run, const PeriodHeading& heading) {
  std::filesystem::path stem(run.reportFileName);
  stem.replace_extension();
  return stem.string() + "-" + PeriodKey(heading) + ".out";
}

namespace {

LocalDate Today(const Run& run) { return LocalDateOf(run.clock.now()); }

// A period report that cannot be built: the run cannot do its job.
Outcome PeriodFailure(Run& run, const std::string& console, const std::string& what,
                      const std::string& reason) {
  ShowFailure(ChannelsOf(run), {console, std::nullopt, what, reason});
  return Outcome::kFatal;
}

// The report letters of the posting entries: a range goes where week and
// month reports go.
ReportKind KindOf(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::kWeek:
      return ReportKind::kWeek;
    case PeriodKind::kMonth:
      return ReportKind::kMonth;
    case PeriodKind::kRange:
      break;
  }
  return ReportKind::kRange;
}

// The postings of a period go into the history, which the run then holds
// open read-write (a -Y run has it from recording the day). A store that
// cannot be opened stays empty: the ledger then posts to every target and
// says why.
void HoldStoreForPosting(Run& run) {
  if (run.history || run.settings.historyOff) return;
  const std::string path = HistoryPath(run);
  const DirectoryWriter writer =
      WriterOfDirectory(std::filesystem::path(path).parent_path().string());
  if (!writer.usable) return;
  const WriteAs as(writer);
  OpenedStore opened = OpenHistory(path, StoreMode::kReadWrite);
  if (opened.store) run.history = std::move(opened.store);
}

}  // namespace

Outcome ResolveRequestedPeriod(Run& run, PeriodReport& report) {
  const LocalDate today = Today(run);
  report.heading = ResolvePeriod(*run.period, today);
  const DayRange range = report.heading.range;
  const std::string key = PeriodKey(report.heading);
  if (today < range.first) {
    return PeriodFailure(run, ConsoleSays(run.console, ConsoleText::kPeriodNotBegun, {key}),
                         "period " + key, "it begins after today, " + DateText(today));
  }
  const int days = DayCount(range);
  const int kept = run.settings.HISTORYDAYS;
  if (report.heading.kind == PeriodKind::kRange && days > kept) {
    return PeriodFailure(
        run,
        ConsoleSays(run.console, ConsoleText::kPeriodLongerThanKept, {key, std::to_string(kept)}),
        "--from " + DateText(range.first) + " --to " + DateText(range.last),
        Format("%d days, more than the history keeps (accepted: at most HISTORYDAYS, %d days)",
               days, kept));
  }
  return Outcome::kDone;
}

Outcome BuildPeriodReport(Run& run, PeriodReport& report) {
  const std::string key = PeriodKey(report.heading);
  if (run.settings.historyOff) {
    return PeriodFailure(run, ConsoleSays(run.console, ConsoleText::kPeriodWithoutHistory, {key}),
                         "period " + key, "HISTORY NONE: there is no history to build it from");
  }
  const std::string path = HistoryPath(run);
  OpenedStore opened;
  if (!run.history) {
    opened = OpenHistory(path, StoreMode::kReadOnly);
    if (!opened.store) {
      const bool missing = opened.status.error == ENOENT;
      return PeriodFailure(run, ConsoleSays(run.console, ConsoleText::kCannotOpenHistory, {path}),
                           "cannot open history '" + path + "'",
                           opened.status.Reason() +
                               (missing ? "; zelto --import records the days of the logs" : ""));
    }
  }
  HistoryStore& store = run.history ? *run.history : *opened.store;
  PeriodFigures current, previous;
  Status loaded = LoadPeriod(store, report.heading.range, current);
  // Of the period before, the comparison shows the sums alone.
  if (loaded.ok()) {
    loaded = LoadPeriod(store, PreviousPeriod(report.heading), previous, PeriodDetail::kSums);
  }
  if (!loaded.ok()) {
    return PeriodFailure(run, ConsoleSays(run.console, ConsoleText::kCannotReadHistory, {path}),
                         "cannot read history '" + path + "'", loaded.Reason());
  }
  // The closing line names the moment of the run, as the day report's does.
  report.closingLine = DateLineToday(run.clock, DateLineKind::Closing, run.settings.language);
  report.text = JoinReportLines(
      PeriodReportLines(run.settings, report.heading, current, previous, report.closingLine));
  report.current = std::move(current);
  report.previous = std::move(previous);
  return Outcome::kDone;
}

Outcome WritePeriodReport(Run& run, PeriodReport& report) {
  const std::string name = PeriodFileName(run, report.heading);
  // Run as root, written as the one who may change the way to the report
  // directory, as the day's report is.
  const DirectoryWriter writer = WriterOfDirectory(ReportDirectory(run));
  Status written = Failed(EACCES, writer.problem + "; refused when run as root");
  if (writer.usable) {
    const WriteAs as(writer);
    written = WriteWholeFile(name, report.text);
  }
  if (!written.ok()) {
    ShowFailure(
        ChannelsOf(run),
        {"\n" + ConsoleSays(run.console, ConsoleText::kCannotWriteFile, {"'" + name + "'"}) + "\n",
         RunLogEntry{RunLogKind::FileError, name}, "cannot write report '" + name + "'",
         written.Reason()});
    return Outcome::kReportNotWritten;
  }
  report.written = true;
  Print(run.console, ConsoleSays(run.console, ConsoleText::kPeriodReportWritten,
                                 {PeriodKey(report.heading), name}));
  return Outcome::kDone;
}

Outcome PostPeriodReport(Run& run, const PeriodReport& report) {
  if (run.reportOnly || !report.written) return Outcome::kDone;
  HoldStoreForPosting(run);
  run.serials = NodeSerials(run);
  const ReportKind kind = KindOf(report.heading.kind);
  // A period that is over is posted to each target once; one still running
  // may be posted again as it grows.
  const bool over = report.heading.range.last < Today(run);
  PostingContext posting{run.settings, run.clock, run.console, report.text, run.serials};
  posting.kind = kind;
  posting.subject = PeriodSubject(report.heading, run.settings.language);
  posting.ledger = LedgerOf(run, kind, PeriodKey(report.heading), over && !run.repost);
  const PostingOutcome outcome = PostToEveryTarget(posting);
  if (outcome.failed > 0) return Outcome::kPostingFailed;
  return outcome.posted > 0 ? Outcome::kPosted : Outcome::kDone;
}

Outcome ReportCompletedPeriods(Run& run) {
  // The period would lack the day: it is reported by the run that records it.
  const auto unrecorded = [](Outcome o) {
    return o == Outcome::kReportNotWritten || o == Outcome::kOtherDialect;
  };
  if (!run.yesterday || run.analysedDay != 0 || run.settings.historyOff ||
      std::any_of(run.outcomes.begin(), run.outcomes.end(), unrecorded)) {
    return Outcome::kDone;
  }
  const LocalDate day = LocalDateOf(AnalysedDayInstant(run));
  std::vector<PeriodRequest> ended;
  if (IsoWeekday(day) == 7) ended.push_back({PeriodKind::kWeek, day, {0, 0, 0}});
  if (day.day == DaysInMonth(day.year, day.month)) {
    ended.push_back({PeriodKind::kMonth, {day.year, day.month, 1}, {0, 0, 0}});
  }
  // The first failure stands for the stage; else posted when one was.
  Outcome result = Outcome::kDone;
  for (const PeriodRequest& request : ended) {
    PeriodReport report;
    report.heading = ResolvePeriod(request, Today(run));
    Outcome outcome = BuildPeriodReport(run, report);
    if (outcome == Outcome::kDone) outcome = WritePeriodReport(run, report);
    if (outcome == Outcome::kDone) outcome = PostPeriodReport(run, report);
    if (result == Outcome::kDone || (result == Outcome::kPosted && outcome != Outcome::kDone)) {
      result = outcome;
    }
  }
  return result;
}

}  // namespace zelto
