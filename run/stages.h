// The stages of a run, each on the run record: each hands the part below
// what it uses of the run, and returns what it found (run/outcome.h).
#pragma once

#include <ctime>
#include <string>

#include "delivery/posting.h"
#include "frame/date_lines.h"
#include "frame/failure.h"
#include "run/run.h"

namespace zelto {

// Where the run shows its failures: its console and its run log.
FailureChannels ChannelsOf(Run& run);

// Reads the configuration file, places the report files and writes the run
// log's start entry. Fatal when the file cannot be opened; an unknown MAILER
// ends the run too, after the start entry.
Outcome ReadConfiguration(Run& run);

// An instant of the analysed day: now; on a -Y run, noon of the local calendar
// day before today; or the day that the run was told to analyse.
std::time_t AnalysedDayInstant(const Run& run);

// Moves the report and the previous report into REPORTDIR when the
// configuration names one, keeping their file names.
void PlaceReportFiles(Run& run);

// The day filter or the period line for the analysed day: today, yesterday on a
// -Y run, or the day that the run was told to analyse.
std::string AnalysedDayText(const Run& run, DateLineKind kind);

// The year (four digits) of the analysed day.
int AnalysedYear(const Run& run);

// Follows every session of the analysed day in the mailer logs. Fatal on a
// read error or when no log was read at all; a log that holds the day in
// another dialect than MAILER is a configuration fault, the others' figures
// still reported.
Outcome AnalyseMailerLogs(Run& run);

// Sorts the node rows and, when at least one session was found, puts the new
// report in place (run.reportWritten), the old one becoming the previous
// report. A report that cannot be written or rotated is shown, logged and
// named on standard error (kReportNotWritten), both earlier files left as
// they were. A day without sessions rotates the report aside and says so on
// standard error.
Outcome WriteReport(Run& run);

// The configuration file cannot be opened: the run cannot start.
Failure ConfigurationUnreadable(const Console& console, const std::string& fileName,
                                const Status& status);

// The notice that the node table is full: the sessions of further nodes
// share one row (a warning, not a failure of the run).
Failure NodeRowsFull(const Console& console);

// What posting uses of the run.
PostingContext PostingOf(Run& run);

// Posts the report that this run wrote (the text held in memory), unless the
// run is report-only: kPostingFailed when any message that the configuration
// asks for is not in place (the others stay), else kPosted once a packet or
// netmail message is.
Outcome PostReport(Run& run);

}  // namespace zelto
