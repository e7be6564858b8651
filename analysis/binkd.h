// The binkd log dialect. binkd runs every session in a process (or thread)
// of its own, so the lines of parallel sessions interleave; the "[pid]"
// field behind the time stamp ties the lines of one session together.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "analysis/statistics.h"

namespace zelto {

// A session whose opening line was seen and whose done line was not yet.
struct BinkdOpenSession {
  TimeCode startCode = 0;        // cell of the booking
  std::int64_t startSecond = 0;  // seconds since midnight, for the online time
};

// The open sessions by pid. A session leaves the table at its done line, so
// the table holds only the sessions open at one time.
struct BinkdSessions {
  std::unordered_map<std::string, BinkdOpenSession> open;
};

// Reads one prepared line (trimmed at the end, upper case, of the analysed
// day): "OUTGOING/INCOMING SESSION WITH" opens the session of its pid, "DONE ("
// books it into the statistics and run totals under MAILERLOG entry
// entryIndex; every other line changes nothing.
void HandleBinkdLine(std::string_view line, int entryIndex, Statistics& statistics,
                     BinkdSessions& sessions);

}  // namespace zelto
