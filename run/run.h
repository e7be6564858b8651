// The run record: everything that lives for one run, handed to every stage,
// so that a test can run one stage, or a whole run, in-process.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statistics.h"
#include "delivery/mail_file.h"
#include "frame/clock.h"
#include "frame/configuration.h"
#include "frame/console.h"
#include "frame/date_lines.h"
#include "frame/failure.h"
#include "frame/runlog.h"
#include "frame/version.h"

namespace zelto {

struct Run {
  // Run parameters, set once at start-up.
  std::string configFileName = "zelto.cfg";
  std::string reportFileName = "zelto.out";
  std::string previousReportFileName = "zelto.old";
  bool reportOnly = false;      // -OUT
  bool yesterday = false;       // -Y
  std::time_t analysedDay = 0;  // an instant of a past day to analyse whole; 0: none
  int exitCode = 0;             // 13 once a packet or netmail message is written
  bool finished = false;        // a fatal error ended the run; later stages are skipped
  bool checkOnly = false;       // --check: read and tell, write and post nothing
  bool reportWritten = false;   // this run wrote the report file: only it is posted
  int lockWaitSeconds = 60;     // how long a run waits for another to finish

  Settings settings;
  Console console;
  Clock clock;
  Statistics statistics;
  std::string reportText;  // the report this run wrote: what posting sends
  SerialSource serials;    // the MSGID serials of the messages this run posts
};

// What the command line asks for: a run, the usage or version text, or
// nothing because an option is unusable (error holds the German message).
struct CommandLineResult {
  enum Action { kRun, kHelp, kVersion, kError } action = kRun;
  std::string error;
};

// Derives the three file names from the program path (or from --config FILE)
// and reads the switches -OUT and -Y (any letter case), --date and --check;
// -h, --help and --version end the reading where they stand. Any other argument
// beginning with "--" is an error; other arguments are ignored.
CommandLineResult ReadCommandLine(Run& run, const std::vector<std::string>& arguments);

void ShowTitle(Run& run);

// The stages of a run, each on the run record; each hands its stage what it
// uses of the run.

// Where the run shows its failures: its console and its run log.
FailureChannels ChannelsOf(Run& run);

// Reads the configuration file, places the report files and writes the run
// log's start entry; ends the run (FatalError) when the file cannot be opened.
void ReadConfiguration(Run& run);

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

// Follows every session of the analysed day in the mailer logs; a read
// error, or no log read at all, ends the run (FatalError).
void AnalyseMailerLogs(Run& run);

// Sorts the node rows and, when at least one session was found, puts the new
// report in place (run.reportWritten), the old one becoming the previous
// report. A report that cannot be written or rotated is shown, logged and
// named on standard error with exit code 1, both earlier files left as they
// were. A day without sessions rotates the report aside and says so on
// standard error.
void WriteReport(Run& run);

// The directory of the report ("" for the current one).
std::string ReportDirectory(const Run& run);

// The name of a file of the run's own beside the report ("./" prefix for the
// current directory).
std::string BesideReport(const Run& run, const std::string& name);

// The node's MSGID serials: the last one kept beside the report (a damaged or
// unreadable state is a warning, and serials follow the clock), each new one
// written there and synced before it goes out. Called under the run's lock.
SerialSource NodeSerials(Run& run);

// What posting uses of the run.
PostingContext PostingOf(Run& run);

// Posts the report that this run wrote (the text held in memory), unless the
// run is report-only; the exit code becomes 1 when any message that the
// configuration asks for is not in place (the others stay), else 13 once a
// packet or netmail message is.
void PostReport(Run& run);

// A fatal error: the later stages do not run and the exit code is 1.
void FatalError(Run& run);

// Shows the closing text, writes the run log's end entry and returns the
// exit code; the one way every run ends.
int FinishRun(Run& run);

// The whole run sequence; returns the exit code.
int RunProgram(Run& run, const std::vector<std::string>& arguments);

}  // namespace zelto
