// The binkd log dialect. binkd runs every session in a process (or thread)
// of its own, so the lines of parallel sessions interleave; the "[pid]"
// field behind the time stamp ties the lines of one session together.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/links.h"
#include "analysis/statistics.h"

namespace zelto {

// A session whose opening line was seen and whose done line was not yet.
struct BinkdOpenSession {
  TimeCode startCode = 0;        // cell of the booking
  std::int64_t startSecond = 0;  // seconds since midnight, for the online time
  // What a session that ends without its done line is booked with: its
  // direction, the remote's first address ("addr:", up to "@") and the bytes
  // of the files it completed.
  Direction direction = Direction::kIncoming;
  std::string address;
  std::int64_t received = 0, sent = 0;
};

// A stretch of the day, [start, end) in seconds since midnight.
struct BinkdPeriod {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// Whom a binkd process talks to: the node it calls ("call to"), or the first
// address that a caller presents ("addr:"); what the process transfers and
// how its session ends is counted for that node.
struct BinkdPeer {
  NodeAddress address;
  bool unreached = false;  // a call of this process failed to connect
  // The first failure that the process's own lines named, for its end: a
  // session ended "failed", or never ended, counts with it.
  LinkReason reason = LinkReason::kNone;
  std::string reasonText;  // as kept in a link day
  // What the link day held before the failed connection of this call was
  // counted in it, for when a later try of the same call connects.
  LinkReason reasonBefore = LinkReason::kNone;
  std::string textBefore;
  std::int64_t firstAfterGoodBefore = -1;
};

// The open sessions by pid. A session leaves the table at its done line, so
// the table holds only the sessions open at one time. The finished sessions
// leave their periods, by MAILERLOG entry: the online time of a line is the
// time during which at least one of its sessions was open.
struct BinkdSessions {
  std::unordered_map<std::string, BinkdOpenSession> open;
  std::vector<std::vector<BinkdPeriod>> periods;  // by entry index
  std::unordered_map<std::string, BinkdPeer> peers;
  // Whether the per-node counts (statistics.binkdNodes) are kept: only for
  // a report that shows them.
  bool countNodes = false;
  // Whether each node's link day (statistics.linkDays) is kept: for the
  // failure section's reasons and for the link watch.
  bool countLinks = false;
};

// Reads one prepared line of the analysed day (trimmed at the end, in the
// log's case; keywords are matched without regard to case): "OUTGOING/
// INCOMING SESSION WITH" opens the session of its pid, "DONE (" books it into
// the statistics and run totals under MAILERLOG entry entryIndex. A session
// whose process ended without a done line is booked as failed, with the
// address and files seen: at its parent's "rc(PID)=" line, at binkd's next
// "BEGIN" and at a new session line of its pid. A line of the following day
// (following true) opens no session. A message counts only under binkd's own mark for it
// ("+", or "?" for a failed connection); a "-" line, the remote's words,
// never does.
void HandleBinkdLine(std::string_view line, int entryIndex, Statistics& statistics,
                     BinkdSessions& sessions, bool following = false);

// Forgets the open sessions without booking them (their end was not read).
void DropOpenBinkdSessions(BinkdSessions& sessions);

// Adds the session periods of `from`, read from a later part of the logs.
void AddBinkdPeriods(BinkdSessions& into, BinkdSessions& from);

// The seconds covered by at least one of the periods (merged in place,
// sorted); periods are clipped to the day and the day after it.
std::int64_t CoveredSeconds(std::vector<BinkdPeriod>& periods);

// Adds the online time of every line, the union of its session periods, to
// the run totals. binkd runs sessions in parallel, so their durations summed
// would count the same second several times and let the utilisation of a line
// pass 100%. Called once, after the last log.
void AddBinkdOnlineTime(BinkdSessions& sessions, RunTotals& totals);

}  // namespace zelto
