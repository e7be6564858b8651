// The run record: everything that lives for one run, handed to every stage,
// so that a test can run one stage, or a whole run, in-process. The stages
// are in run/stages.h, the sequence of a whole run in run/run_sequence.h.
#pragma once

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "analysis/statistics.h"
#include "delivery/mail_file.h"
#include "frame/clock.h"
#include "frame/configuration.h"
#include "frame/console.h"
#include "history/links.h"
#include "history/store.h"
#include "report/period_report.h"
#include "run/outcome.h"

namespace zelto {

// A report of several days from the history (--week, --month, --from/--to),
// as the command line names it: the day whose ISO week is meant, the first
// day of the month, or the first and last day of the range. An unset day
// (year 0) asks for the default: the last complete week or month.
struct PeriodRequest {
  PeriodKind kind = PeriodKind::kWeek;
  LocalDate day{0, 0, 0};
  LocalDate last{0, 0, 0};
};

struct Run {
  // Run parameters, set once at start-up.
  std::string configFileName = "zelto.cfg";
  std::string reportFileName = "zelto.out";
  std::string previousReportFileName = "zelto.old";
  bool reportOnly = false;      // -OUT
  bool yesterday = false;       // -Y
  std::time_t analysedDay = 0;  // an instant of a past day to analyse whole; 0: none
  bool checkOnly = false;       // --check: read and tell, write and post nothing
  bool importOnly = false;      // --import: every day of the logs into the history, nothing else
  bool linksOnly = false;       // --links: the link watch from the history, nothing else
  bool reportWritten = false;   // this run wrote the report file: only it is posted
  bool repost = false;          // --repost: post a day or period again where it went before
  int lockWaitSeconds = 60;     // how long a run waits for another to finish
  // The period of --week, --month or --from/--to, reported from the history
  // in place of a day; none on a day run.
  std::optional<PeriodRequest> period;
  // --json FILE and --html FILE: the figures as JSON and as an HTML page
  // besides the report, in place of JSONFILE and HTMLFILE; "-" is standard
  // output. Empty: as the configuration says.
  std::string jsonFile;
  std::string htmlFile;
  // Where "-" writes: standard output, taken from the console, whose text
  // then goes nowhere, so that the output is all that standard output holds.
  std::FILE* standardOutput = stdout;

  Settings settings;
  Console console;
  Clock clock;
  Statistics statistics;
  std::string reportText;  // the report this run wrote: what posting sends
  SerialSource serials;    // the MSGID serials of the messages this run posts
  // The history store, held open read-write from the stage that records the
  // day to the end of the run (postings and serials go into it); empty with
  // HISTORY NONE or when it could not be opened.
  std::optional<HistoryStore> history;
  bool historyWarned = false;  // a store that failed the postings was named once
  // The link watch of the analysed day, set by the link stage with MAILER
  // BINKD (not known, with the reason, without a history or expected links);
  // and, on a run for a complete day, the links whose state changed, to
  // alert about.
  std::optional<LinkWatch> linkWatch;
  std::vector<LinkChange> linkChanges;
  std::vector<Outcome> outcomes;  // what each stage that ran found: the exit code
};

}  // namespace zelto
