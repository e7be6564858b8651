// The outputs beside the report: the analysed day's or period's figures as
// JSON and as an HTML page, where the command line (--json FILE, --html
// FILE) or the configuration (JSONFILE, HTMLFILE) asks for them. They are
// written on every run that writes or would write a report, a quiet day
// too (with zeros), so that a collector never takes an old file for today's.
#pragma once

#include <string>

#include "report/output_view.h"
#include "run/outcome.h"
#include "run/period.h"
#include "run/run.h"

namespace zelto {

// The files the run writes: the command line's in place of the
// configuration's; "" for none, "-" for standard output.
struct OutputTargets {
  std::string json;
  std::string html;
};
OutputTargets TargetsOf(const Run& run);

// The node's own address as its posting entries name it: the address of the
// first usable ECHOAREA entry, else the sender of the first usable ANNAME
// entry; "" when there is none.
std::string OwnNodeAddress(const Settings& settings);

// The span of one local calendar day, or of a period report.
OutputSpan DaySpan(LocalDate day, bool complete);
OutputSpan PeriodSpan(const PeriodHeading& heading, const PeriodModel& period);

// Writes the outputs of the analysed day, each whole or not at all, mode
// 0644 (a web server or collector reads them). One that cannot be written is
// shown, logged and named on standard error: kOutputNotWritten, the others
// still written, and the report and its posting go on.
Outcome WriteDayOutputs(Run& run);

// The same for a period report built from the history.
Outcome WritePeriodOutputs(Run& run, const PeriodReport& report);

}  // namespace zelto
