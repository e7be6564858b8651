// Reports of several days from the history: the week, month or range of days
// that the command line or a -Y run asks for, built from the stored days,
// written beside the day's report and posted to the entries that take it.
#pragma once

#include <string>

#include "analysis/period.h"
#include "report/period_report.h"
#include "run/outcome.h"
#include "run/run.h"

namespace zelto {

// The heading of the requested period on the day `today`: the ISO week that
// holds the day (by default the week before today's), the month (by default
// the one before today's), or the range as given; with its hours as the local
// clock counts them.
PeriodHeading ResolvePeriod(const PeriodRequest& request, LocalDate today);

// The period that the report compares with: the week before, the month before
// (with its own number of days), or as many days directly before the range.
DayRange PreviousPeriod(const PeriodHeading& heading);

// The period report's file, beside the report: its stem with the period's key
// ("zelto-2026-W13.out").
std::string PeriodFileName(const Run& run, const PeriodHeading& heading);

// A period report of this run: its heading, its text, and whether its file
// was written (only a written report is posted).
struct PeriodReport {
  PeriodHeading heading{};
  std::string text;
  bool written = false;
  // The figures of the period and of the one before, as loaded: the outputs
  // beside the report (JSON, HTML) are built from them too.
  PeriodFigures current;
  PeriodFigures previous;
  std::string closingLine;
};

// The period that the command line asks for, on the run's day: kFatal, shown
// and named on standard error, when it begins after today or is a range of
// more days than the history keeps (HISTORYDAYS).
Outcome ResolveRequestedPeriod(Run& run, PeriodReport& report);

// Loads the period and the one before it from the history (the store the run
// holds open, else opened read-only) and builds the report's text, closed by
// the run's moment. No history (HISTORY NONE, no store yet, a refused store)
// or one that cannot be read: kFatal, shown with its reason.
Outcome BuildPeriodReport(Run& run, PeriodReport& report);

// Writes the text as the period's file, whole or not at all, replacing an
// earlier report of the period; kReportNotWritten when it cannot.
Outcome WritePeriodReport(Run& run, PeriodReport& report);

// Posts the written report, unless the run is report-only, to every entry
// that takes its kind, under the run's lock; a period that is over goes to
// each target once (the history's ledger), unless --repost. kPosted when a
// message went out, kPostingFailed when one asked for did not.
Outcome PostPeriodReport(Run& run, const PeriodReport& report);

// The -Y run's last stage: when the analysed day was a Sunday, the week it
// ends, when it was the last of its month, the month (both when both), each
// built, written and posted as above. Nothing without a history, or when the
// day's figures were not recorded (its report not written, a log in another
// dialect). A failure fails the run; the day's posting stays.
Outcome ReportCompletedPeriods(Run& run);

}  // namespace zelto
