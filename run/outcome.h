// What each stage of a run found, and the exit code that a run's findings
// make together: cron and the sysop's scripts read that code.
#pragma once

#include <vector>

namespace zelto {

// What a stage found, as far as the rest of the run and its exit code care.
enum class Outcome {
  kDone,              // the stage did its job, or had nothing to do
  kFatal,             // the run cannot do its job: the later stages do not run
  kUnknownMailer,     // MAILER names no dialect, so no log can be read: as fatal
  kOtherDialect,      // a log holds the day in another dialect than MAILER names
  kReportNotWritten,  // a day with sessions whose report could not be put in place
  kOutputNotWritten,  // a JSON or HTML file asked for could not be written
  kPosted,            // packets or netmail messages went out, all that were asked for
  kPostingFailed,     // a message that the configuration asks for is not in place
};

// True when the stages after this outcome do not run.
bool EndsRun(Outcome outcome);

// The exit code of a run with these outcomes: 1 when the run could not do
// its job (whatever was posted besides), else 13 when messages were posted,
// else 0 (a quiet day too).
int ExitCode(const std::vector<Outcome>& outcomes);

}  // namespace zelto
