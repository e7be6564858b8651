// The run log: one line appended per noteworthy event of a run, when the
// configuration names a ZELTOLOGFILE. All line formats live in runlog.cpp.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "frame/clock.h"
#include "frame/configuration.h"
#include "frame/status.h"

namespace zelto {

// What a run-log line reports; each kind has its mark and wording.
enum class RunLogKind { Start, End, FileError, Error, StatsPosted, MailerLogMissing };

// The line of the given kind, for the instant t (local time), with CR LF.
std::string RunLogLine(std::string_view text, RunLogKind kind, std::time_t t);

// Appends the line of the given kind to the run log, opening and closing the
// file for the entry. Done when the line was written or the run log is off.
Status AppendRunLog(const Settings& settings, const Clock& clock, std::string_view text,
                    RunLogKind kind);

// Whether the run log can be written at path, found without writing to it:
// done for a writable regular file, or a name that can be created in a
// writable directory.
Status CheckRunLog(const std::string& path);

}  // namespace zelto
