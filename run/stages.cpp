#include "run/stages.h"

#include <cinttypes>
#include <cstring>
#include <filesystem>

#include "analysis/driver.h"
#include "delivery/posting.h"
#include "frame/console.h"
#include "frame/console_texts.h"
#include "frame/date_lines.h"
#include "frame/failure.h"
#include "frame/files.h"
#include "frame/runlog.h"
#include "frame/text.h"
#include "frame/write_as.h"
#include "report/report.h"
#include "report/texts.h"
#include "run/posted_once.h"
#include "run/serials.h"

namespace zelto {

FailureChannels ChannelsOf(Run& run) { return {run.console, run.settings, run.clock}; }

Outcome ReadConfiguration(Run& run) {
  const Status read = ReadConfigurationFile(run.configFileName, run.settings, run.console);
  if (!read.ok()) {
    ShowFailure(ChannelsOf(run), ConfigurationUnreadable(run.console, run.configFileName, read));
    return Outcome::kFatal;
  }
  // From here on the console speaks the configured language.
  run.console.language = run.settings.language;
  PlaceReportFiles(run);
  // Said once, at the first entry: the later ones fail the same way.
  const Status logged = AppendRunLog(run.settings, run.clock, "", RunLogKind::Start);
  if (!logged.ok()) {
    Diagnose(run.console, "cannot write run log '" + run.settings.ZELTOLOGFILE + "'",
             logged.Reason());
  }
  // No dialect would read the logs: the run cannot do its job.
  return run.settings.mailerUnknown ? Outcome::kUnknownMailer : Outcome::kDone;
}

std::time_t AnalysedDayInstant(const Run& run) {
  if (run.analysedDay != 0) return run.analysedDay;
  return run.yesterday ? YesterdayNoon(run.clock.now()) : run.clock.now();
}

// A configuration kept where the system keeps configuration (/etc) names a
// directory of its own for the report; the names stay those of the
// configuration's stem. Without REPORTDIR the report stays beside the
// configuration.
void PlaceReportFiles(Run& run) {
  if (run.settings.REPORTDIR.empty()) return;
  namespace fs = std::filesystem;
  run.reportFileName = run.settings.REPORTDIR + fs::path(run.reportFileName).filename().string();
  run.previousReportFileName =
      run.settings.REPORTDIR + fs::path(run.previousReportFileName).filename().string();
}

std::string AnalysedDayText(const Run& run, DateLineKind kind) {
  const Language language = run.settings.language;
  if (run.analysedDay != 0) return DateLineAt(run.analysedDay, kind, true, language);
  return run.yesterday ? DateLineYesterday(run.clock, kind, language)
                       : DateLineToday(run.clock, kind, language);
}

int AnalysedYear(const Run& run) { return LocalTime(AnalysedDayInstant(run)).tm_year + 1900; }

Failure ConfigurationUnreadable(const Console& console, const std::string& fileName,
                                const Status& status) {
  return {ConsoleSays(console, ConsoleText::kCannotOpenFile, {"'" + fileName + "'"}), std::nullopt,
          "cannot read configuration '" + fileName + "'", status.Reason()};
}

Failure NodeRowsFull(const Console& console) {
  const std::string limit = std::to_string(kNodeRowLimit);
  const std::string others(kOtherNodesName);
  return {ConsoleSays(console, ConsoleText::kNodeRowsFull,
                      {limit, ShownName(others, console.language)}),
          std::nullopt, "more than " + limit + " nodes in the logs",
          "the sessions with the further nodes are booked together as '" + others + "'"};
}

Outcome AnalyseMailerLogs(Run& run) {
  if (!AnalyseLogsOfDay(run.settings, run.clock, AnalysedDayText(run, DateLineKind::DayFilter),
                        AnalysedYear(run), run.console, run.statistics)) {
    return Outcome::kFatal;
  }
  if (run.statistics.nodeRowsFull) ShowFailure(ChannelsOf(run), NodeRowsFull(run.console));
  // A log read in the wrong dialect: the run reports what the others gave,
  // and fails.
  for (const LogSummary& log : run.statistics.logs) {
    if (log.otherDialect) return Outcome::kOtherDialect;
  }
  return Outcome::kDone;
}

namespace {

// The notice of a day without sessions: the day and the logs read, with
// their sizes, so that a wrong path or an empty log shows at once.
void DiagnoseQuietDay(Run& run) {
  const std::tm day = LocalTime(AnalysedDayInstant(run));
  std::string logs;
  const auto& entries = run.settings.MAILERLOG;
  for (std::size_t i = 0; i < entries.size() && i < run.statistics.logs.size(); ++i) {
    const LogSummary& log = run.statistics.logs[i];
    if (!log.opened) continue;
    if (!logs.empty()) logs += ", ";
    logs += Format("'%s' (%" PRId64 " bytes)", entries[i].path.c_str(), log.size);
  }
  Diagnose(run.console, Format("no session on %04d-%02d-%02d in %s", day.tm_year + 1900,
                               day.tm_mon + 1, day.tm_mday, logs.c_str()));
}

// A report that cannot be written: shown, logged with its name and named on
// standard error with the reason.
Failure ReportNotWritten(const Run& run, const std::string& reason) {
  return {
      ConsoleSays(run.console, ConsoleText::kCannotWriteFile, {"'" + run.reportFileName + "'"}) +
          "\n",
      RunLogEntry{RunLogKind::FileError, run.reportFileName},
      "cannot write report '" + run.reportFileName + "'", reason};
}

// Run as root, a report directory whose way others may change is not
// written to: an error on a day with sessions, a warning on a quiet day.
Outcome RefuseReportDirectory(Run& run, const DirectoryWriter& writer, bool sessions) {
  Failure failure = ReportNotWritten(run, writer.problem + "; refused when run as root");
  if (!sessions) {
    failure.console.clear();
    failure.entry.reset();
  }
  ShowFailure(ChannelsOf(run), failure);
  return sessions ? Outcome::kReportNotWritten : Outcome::kDone;
}

void DiagnoseRotation(Run& run, const Status& status) {
  Diagnose(
      run.console,
      "cannot rename report '" + run.reportFileName + "' to '" + run.previousReportFileName + "'",
      status.Reason());
}

}  // namespace

Outcome WriteReport(Run& run) {
  SortNodeRows(run.statistics.nodeTable);
  const DirectoryWriter writer = WriterOfDirectory(ReportDirectory(run));
  if (!writer.usable) {
    return RefuseReportDirectory(run, writer, !run.statistics.nodeTable.rows.empty());
  }
  if (run.statistics.nodeTable.rows.empty()) {
    // A quiet day still moves the last report aside; it is never posted again.
    const WriteAs as(writer);
    const Status rotated = RotateReportFiles(run.reportFileName, run.previousReportFileName);
    if (!rotated.ok()) DiagnoseRotation(run, rotated);
    DiagnoseQuietDay(run);
    Print(run.console, "\n");
    return Outcome::kDone;
  }
  // The closing line names the moment of the run, also on a yesterday run.
  const std::vector<std::string> lines =
      ReportLines(run.settings, run.statistics, AnalysedDayText(run, DateLineKind::Period),
                  DateLineToday(run.clock, DateLineKind::Closing, run.settings.language));
  run.reportText = JoinReportLines(lines);
  const ReportPlacement placed = [&run, &writer] {
    const WriteAs as(writer);
    return PutReportInPlace(run.reportFileName, run.previousReportFileName, run.reportText);
  }();
  Outcome outcome = Outcome::kDone;
  if (placed.status.ok()) {
    run.reportWritten = true;
  } else {
    switch (placed.step) {
      case ReportStep::kWrite:
        ShowFailure(ChannelsOf(run), ReportNotWritten(run, placed.status.Reason()));
        break;
      case ReportStep::kRotate:
        DiagnoseRotation(run, placed.status);
        break;
      case ReportStep::kPublish:
        Diagnose(run.console, "cannot put the new report in place as '" + run.reportFileName + "'",
                 placed.status.Reason());
        break;
    }
    outcome = Outcome::kReportNotWritten;
  }
  Print(run.console, "\n");
  return outcome;
}

PostingContext PostingOf(Run& run) {
  return {run.settings, run.clock, run.console, run.reportText, run.serials};
}

Outcome PostReport(Run& run) {
  if (run.reportOnly || !run.reportWritten) return Outcome::kDone;
  run.serials = NodeSerials(run);
  PostingContext posting = PostingOf(run);
  posting.ledger = DayLedger(run);
  const PostingOutcome outcome = PostToEveryTarget(posting);
  // A message asked for and lost is a failed run, however many others went out.
  if (outcome.failed > 0) return Outcome::kPostingFailed;
  return outcome.posted > 0 ? Outcome::kPosted : Outcome::kDone;
}

}  // namespace zelto
