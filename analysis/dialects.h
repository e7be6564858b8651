// The readers of the mailer-log dialects. Each is handed the prepared lines of
// the analysed day (trimmed at the end, leading characters untouched, so
// positions are those of the log file) one by one, follows the session in
// them through the shared SessionState and books finished sessions into the
// statistics and run totals. A line is read as if it were upper case: the
// keywords are matched without regard to case, and the fields that are kept
// (node names) are upper-cased, which gives what upper-casing the whole line
// first would give, at a fraction of the work.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/statistics.h"
#include "frame/settings.h"

namespace zelto {

// Reads one prepared line of a BinkleyTerm-style log (dialect kCanta or
// kBink; they differ only in what counts as a begin line).
void HandleCantaBinkLine(std::string_view line, int entryIndex, Dialect dialect,
                         Statistics& statistics);

// Reads one prepared line of a Xenia log.
void HandleXeniaLine(std::string_view line, int entryIndex, Statistics& statistics);

// The time stamp of a log line as a TimeCode: the hour at positions 10-11 and
// the minute at 13-14 (mark, blank, "dd Mmm ", then "hh:mm"); missing digits
// read as 0.
TimeCode LineTime(std::string_view line);

// The message text of a log line: what the mailer wrote behind the time
// stamp and its own tag ("BINK", "XEN", binkd's "[pid]"), leading blanks
// skipped. Lines of every dialect read "M DD Mon HH:MM:SS[.hh] TAG  text";
// "" when the line is shorter. Keywords count only at the start of this text
// (or in a fixed field of the message that it starts), never inside text
// that a remote system supplied, which always follows some of the mailer's
// own words.
std::string_view MessageText(std::string_view line);

// A count or duration read from a log (decimal conversion, saturating); a
// negative one counts as 0, so that no log text can make a total shrink.
std::int64_t LogNumber(std::string_view text);

}  // namespace zelto
