/*
 * Renders the figures of a day or a period as JSON and HTML and writes them to files or standard
 * output. WriteDayOutputs and WritePeriodOutputs each return early when no target is named;
 * otherwise they gather model, tables, span and node address into an OutputView and hand it to
 * WriteOutputs, which renders and writes each target in turn. WritePeriodOutputs needs a report
 * that BuildPeriodReport has already filled, since it takes the figures and the closing line from
 * there.
 */
#include "run/outputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "delivery/posting.h"
#include "frame/console_texts.h"
#include "frame/date_lines.h"
#include "frame/failure.h"
#include "frame/files.h"
#include "frame/text.h"
#include "frame/write_as.h"
#include "report/render_html.h"
#include "report/render_json.h"
#include "report/report.h"
#include "run/stages.h"

namespace zelto {

namespace {

// The files are read by others (a web server, a monitoring collector).
constexpr unsigned kOutputMode = 0644;

// There is no default label, so that a compiler can warn when a new PeriodKind is not handled.
SpanKind SpanKindOf(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::kWeek:
      return SpanKind::kWeek;
    case PeriodKind::kMonth:
      return SpanKind::kMonth;
    case PeriodKind::kRange:
      break;
  }
  return SpanKind::kRange;
}

// The end is exclusive: the span of 3 March runs from its midnight to that of 4 March. Stepping by
// calendar day and not by 24 hours keeps this right on days when the clocks change.
OutputSpan SpanOf(SpanKind kind, std::string key, DayRange days, bool complete) {
  return {kind,
          std::move(key),
          days,
          IsoInstant(LocalMidnight(days.first)),
          IsoInstant(LocalMidnight(AddDays(days.last, 1))),
          complete};
}

// Writes bytes to standard output, or whole as the file `name` (run as root,
// as the one who may change the way to its directory).
Status WriteOutput(Run& run, const std::string& name, const std::string& bytes) {
  if (name == "-") {
    std::FILE* out = run.standardOutput != nullptr ? run.standardOutput : stdout;
    // A short fwrite need not set errno, so it is cleared first and EIO stands in when it stays 0.
    // The flush brings errors of buffered output, such as a full disk, to light here instead of at
    // exit.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fflush(out) != 0) {
      return Failed(errno != 0 ? errno : EIO);
    }
    return {};
  }
  const DirectoryWriter writer =
      WriterOfDirectory(std::filesystem::path(name).parent_path().string());
  if (!writer.usable) return Failed(EACCES, writer.problem + "; refused when run as root");
  // The guard has to live until WriteWholeFile returns, so that the file is created under the
  // identity chosen for its directory.
  const WriteAs as(writer);
  return WriteWholeFile(name, bytes, kOutputMode);
}

// Renders and writes each output asked for; kOutputNotWritten when one
// could not be written.
Outcome WriteOutputs(Run& run, const OutputView& view) {
  const OutputTargets targets = TargetsOf(run);
  // The name is a reference into targets, which must therefore outlive the table below.
  struct Output {
    const std::string& name;
    const char* kind;
    std::string (*render)(const OutputView&);
  };
  const Output outputs[] = {{targets.json, "JSON", RenderJson}, {targets.html, "HTML", RenderHtml}};
  Outcome outcome = Outcome::kDone;
  for (const Output& output : outputs) {
    if (output.name.empty()) continue;
    const Status written = WriteOutput(run, output.name, output.render(view));
    // A failure is shown and remembered, but the loop goes on, so a bad JSON path does not cost
    // the HTML page.
    if (written.ok()) continue;
    const std::string shown = output.name == "-" ? "standard output" : output.name;
    ShowFailure(
        ChannelsOf(run),
        {"\n" + ConsoleSays(run.console, ConsoleText::kCannotWriteFile, {"'" + shown + "'"}) + "\n",
         RunLogEntry{RunLogKind::FileError, shown},
         std::string("cannot write ") + output.kind + " file '" + shown + "'", written.Reason()});
    outcome = Outcome::kOutputNotWritten;
  }
  return outcome;
}

// Trim works in place, hence the copy taken by value.
std::string Trimmed(std::string text) {
  Trim(text);
  return text;
}

}  // namespace

// Each file is decided by itself: --json alone replaces JSONFILE and leaves HTMLFILE in force. An
// empty name on the command line falls back to the configuration and so cannot switch an output
// off.
OutputTargets TargetsOf(const Run& run) {
  return {run.jsonFile.empty() ? run.settings.JSONFILE : run.jsonFile,
          run.htmlFile.empty() ? run.settings.HTMLFILE : run.htmlFile};
}

std::string OwnNodeAddress(const Settings& settings) {
  for (const std::string& entry : settings.ECHOAREA) {
    // A non-empty problem text marks an entry as unusable, and the next one is tried; ANNAME is
    // reached only when no ECHOAREA entry is usable.
    if (!EchoAreaProblem(entry).empty()) continue;
    const std::string rest = SplitSectionOptions(entry).rest;
    return Trimmed(Mid(rest, PosOf(rest, "@") + 1, 0));
  }
  for (const std::string& entry : settings.ANNAME) {
    if (!NetmailProblem(entry).empty()) continue;
    const std::string rest = SplitSectionOptions(entry).rest;
    return Trimmed(Left(rest, PosOf(rest, "#") - 1));
  }
  return {};
}

OutputSpan DaySpan(LocalDate day, bool complete) {
  return SpanOf(SpanKind::kDay, DateText(day), {day, day}, complete);
}

// One missing or partial day is enough to mark the whole period as incomplete: a month with 30
// recorded days of which one is partial is not complete.
OutputSpan PeriodSpan(const PeriodHeading& heading, const PeriodModel& period) {
  return SpanOf(SpanKindOf(heading.kind), PeriodKey(heading), heading.range,
                period.missing.empty() && period.partial.empty());
}

Outcome WriteDayOutputs(Run& run) {
  const OutputTargets targets = TargetsOf(run);
  if (targets.json.empty() && targets.html.empty()) return Outcome::kDone;
  const Statistics& statistics = run.statistics;
  const ReportModel model =
      BuildReportModel(run.settings, statistics, AnalysedDayText(run, DateLineKind::Period),
                       DateLineToday(run.clock, DateLineKind::Closing, run.settings.language));
  // The span comes from the analysed day, while the instant further down is the moment of the run;
  // on a run for yesterday they differ. The closing nullptr tells the renderers that no period
  // belongs to the view.
  const OutputView view{
      model,
      statistics.nodeTable,
      statistics.lineTable,
      DaySpan(LocalDateOf(AnalysedDayInstant(run)), statistics.coverage.complete()),
      run.settings,
      OwnNodeAddress(run.settings),
      IsoInstant(run.clock.now()),
      nullptr};
  return WriteOutputs(run, view);
}

Outcome WritePeriodOutputs(Run& run, const PeriodReport& report) {
  const OutputTargets targets = TargetsOf(run);
  if (targets.json.empty() && targets.html.empty()) return Outcome::kDone;
  const PeriodModel period =
      BuildPeriodModel(run.settings, report.current, report.previous, report.closingLine);
  // The view keeps a pointer to the local period model, so it must not be used beyond this call.
  const OutputView view{period.model,
                        report.current.statistics.nodeTable,
                        report.current.statistics.lineTable,
                        PeriodSpan(report.heading, period),
                        run.settings,
                        OwnNodeAddress(run.settings),
                        IsoInstant(run.clock.now()),
                        &period};
  return WriteOutputs(run, view);
}

}  // namespace zelto
