#include "analysis/driver.h"
#include "delivery/posting.h"
#include "frame/date_lines.h"
#include "frame/files.h"
#include "frame/runlog.h"
#include "frame/text.h"
#include "report/report.h"
#include "run/run.h"

namespace zelto {

void WriteRunLog(const Run& run, std::string_view text, int kind) {
  WriteRunLog(run.settings, run.clock, text, kind);
}

void ReadConfiguration(Run& run) {
  if (!ReadConfiguration(run.configFileName, run.settings, run.console)) {
    FatalError(run);
    return;
  }
  WriteRunLog(run, "", RunLogStart);
}

std::string AnalysedDayText(const Run& run, int kind) {
  if (run.analysedDay != 0) return DateLineAt(run.analysedDay, kind, true);
  return run.yesterday ? DateLineYesterday(run.clock, kind) : DateLineToday(run.clock, kind);
}

void AnalyseMailerLogs(Run& run) {
  AnalyseMailerLogs(run.settings, run.clock, AnalysedDayText(run, 1), run.console, run.statistics);
}

void WriteReport(Run& run) {
  SortNodeRows(run.statistics.NodeStati);
  RotateReportFiles(run.reportFileName, run.previousReportFileName);
  if (!run.statistics.NodeStati.rows.empty()) {
    // The closing line names the moment of the run, also on a yesterday run.
    const std::vector<std::string> lines = ReportLines(
        run.settings, run.statistics, AnalysedDayText(run, 2), DateLineToday(run.clock, 3));
    // A full disk or a crash never leaves a truncated report for the posting
    // to send.
    if (!WriteWholeFile(run.reportFileName, JoinReportLines(lines))) {
      Print(run.console,
            Format("Ich kann die Datei '%s' nicht schreiben !?!\n", run.reportFileName.c_str()));
      WriteRunLog(run, run.reportFileName, RunLogFileError);
    }
  }
  Print(run.console, "\n");
}

PostingContext PostingOf(Run& run) {
  return {run.settings, run.clock, run.console, run.reportFileName, run.messageCounter};
}

void PostReport(Run& run) {
  if (run.reportOnly) return;
  if (PostReport(PostingOf(run))) run.exitCode = 13;
}

}  // namespace zelto
