// The run log: one line appended per noteworthy event of a run, when the
// configuration names a ZELTOLOGFILE. All line formats live in runlog.cpp.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "frame/clock.h"
#include "frame/settings.h"

namespace zelto {

enum RunLogKind {
  RunLogStart = 1,
  RunLogEnd = 2,
  RunLogFileError = 3,
  RunLogError = 4,
  RunLogStatsPosted = 5,
  RunLogMailerLogMissing = 7,
};

// The line of the given kind, for the instant t (local time), with CR LF.
std::string RunLogLine(std::string_view text, int kind, std::time_t t);

// Appends the line of the given kind to the run log, opening and closing the
// file for the entry; silent when the run log is off or cannot be opened.
void WriteRunLog(const Settings& settings, const Clock& clock, std::string_view text, int kind);

}  // namespace zelto
