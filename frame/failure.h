// The one way a failure is shown to the sysop: as the German console text,
// as the run log's fixed entry and as one line on standard error for cron,
// each where the failure has one.
#pragma once

#include <optional>
#include <string>

#include "frame/clock.h"
#include "frame/configuration.h"
#include "frame/console.h"
#include "frame/runlog.h"
#include "frame/status.h"

namespace zelto {

// Where failures are shown: the console (and standard error behind it), and
// the run log that the settings name, stamped at the clock's time.
struct FailureChannels {
  Console& console;
  const Settings& settings;
  const Clock& clock;
};

// One run-log entry: its kind and the text it names (a file, an area).
struct RunLogEntry {
  RunLogKind kind = RunLogKind::FileError;
  std::string text;
};

// A failure as it is shown; every channel is optional (empty: not shown
// there), as the texts that the sysop knows differ by failure.
struct Failure {
  std::string console;               // German console text (code page 437), with its line ends
  std::optional<RunLogEntry> entry;  // the run log's fixed entry
  std::string what;                  // standard error: "zelto: WHAT: REASON"
  std::string reason;                // the system's error text where there is one
};

// Shows the failure on each channel it has: the console text first, then the
// run-log entry, then the standard-error line.
void ShowFailure(const FailureChannels& channels, const Failure& failure);

}  // namespace zelto
