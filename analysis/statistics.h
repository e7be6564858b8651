// The session statistics of a run: one row per remote node (the node table),
// one per mailer line (the line table) and a direction row per line (the
// direction table), each with a grid of 48 half-hour cells, and the four run
// totals.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/links.h"
#include "frame/configuration.h"
#include "frame/fido_address.h"

namespace zelto {

inline constexpr char kBar = '\xB3';                // "│"
inline constexpr char kHalfBlock = '\xDE';          // one session began in the cell
inline constexpr char kFullBlock = '\xDB';          // two or more began there
inline constexpr std::size_t kNodeNameLength = 15;  // the name column of a row
// The longest FidoNet address, 32767:32767/32767.32767: node rows are told
// apart by this many characters of their name, and a longer name than the
// column widens its row.
inline constexpr std::size_t kNodeNameLimit = 23;
// At most this many distinct nodes get rows of their own. binkd accepts an
// unprotected session from any address a caller presents, so a caller could
// otherwise make the tables, and the report, as large as it likes; the
// sessions with further nodes are booked together in one row, so that every
// total stays exact.
inline constexpr std::size_t kNodeRowLimit = 100000;
// That row's name: in mixed case, which no node name taken from a log (they
// are upper-cased) can be.
inline constexpr std::string_view kOtherNodesName = "Weitere Nodes";
// The name under which a session without a usable address is booked (a XENIA
// address line without zone and net, a binkd session that never learnt the
// remote's address); mixed case too.
inline constexpr std::string_view kUnknownNodeName = "Unbekannt";

// 10000 + 100 * hour + minute (9:05 is 10905).
using TimeCode = int;

// Grid position 16-63 of the half-hour cell holding the time: 16 covers 0:00
// to 0:14, 17 covers 0:15 to 0:44, ..., 63 covers 23:15 to the end of the day.
int GridColumn(TimeCode code);

// The sessions begun in one half-hour cell of a row, by who placed the call:
// the exact counts behind the grid's marks, which the history keeps.
struct CellCount {
  std::uint8_t cell = 0;  // 0-47: the cell of grid position 16 + cell
  std::int64_t in = 0;    // calls the remote placed
  std::int64_t out = 0;   // calls this node placed
  bool operator==(const CellCount&) const = default;
};

// A statistics row: its name in positions 1-15 (wider for a long node name),
// the grid of 48 half-hour cells in positions 16-63 and the closing bar at 64,
// then the session count and the bytes each way. The numbers are kept as
// numbers so that nothing wraps.
struct StatRow {
  std::string name;  // 15 characters, up to 23 for a long node name
  std::string grid;  // row positions 16-64: 48 cells and the closing bar
  std::int64_t sessions = 0;
  std::int64_t received = 0;
  std::int64_t sent = 0;
  // The cells with sessions, in cell order (node and line rows; a direction
  // row leaves them to its line row).
  std::vector<CellCount> cells;
};

// The character at a 1-based row position 16-64.
inline char& GridCell(StatRow& row, int position) {
  return row.grid[static_cast<std::size_t>(position - 16)];
}

// The rows of a table by name. Open addressing in one array whose slots hold
// part of the name's hash and the row number: a busy hub books sessions with
// tens of thousands of nodes, and a lookup then costs one cache miss for the
// slot (and the row itself), not the three of a table of linked nodes.
class NameIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The row whose name is `name`, or npos.
  std::size_t Find(std::string_view name, const std::vector<StatRow>& rows) const;
  // Adds `row`, named `name`, which the index does not hold yet.
  void Add(std::string_view name, std::size_t row);
  void clear();
  std::size_t size() const { return size_; }

 private:
  // Puts a slot's value into the first free slot from its hash on.
  void Place(std::uint64_t slot);

  std::vector<std::uint64_t> slots_;  // hash part << 32 | (row + 1); 0: free
  std::size_t size_ = 0;
};

struct StatTable {
  std::vector<StatRow> rows;  // append order
  NameIndex index;            // name -> row (the node table only)
};

struct RunTotals {
  std::int64_t sessions = 0;
  std::int64_t bytesReceived = 0;
  std::int64_t bytesSent = 0;
  std::int64_t onlineSeconds = 0;
};

// How far the session being followed has come: a connect line opens it, the
// remote's address (or a BBS caller) identifies it.
enum class SessionPhase { kIdle, kConnected, kIdentified };

// Who placed the call of a session.
enum class Direction { kIncoming, kOutgoing };

// The session being followed, shared by the dialect readers and carried over
// from one log file to the next.
struct SessionState {
  SessionPhase phase = SessionPhase::kIdle;
  Direction direction = Direction::kIncoming;  // outgoing once a dialling line was seen
  TimeCode startCode = 0;
  std::string nodeName;  // 15 characters once set
  std::int64_t received = 0;
  std::int64_t sent = 0;
  std::string summaryLine;   // CANTA and BINK: last transfer summary line, as logged
  std::int64_t counted = 0;  // XENIA: sessions counted at the address lines of this one
};

// What reading one MAILERLOG entry found.
struct LogSummary {
  bool opened = false;        // the file could be opened for reading
  int error = 0;              // errno of the failed open or read; 0 when none
  std::int64_t size = 0;      // bytes of the file when it was opened
  std::int64_t dayLines = 0;  // lines (pieces) of the analysed day handed on
  // Lines of the day by the dialect whose layout they have (kNoDialect: none
  // known), counted until one in the configured dialect's layout is seen.
  std::int64_t layoutLines[kDialectCount] = {};
  // The day's lines are none of them in the configured dialect's layout (a
  // configuration fault), and the dialect whose layout most of them have.
  bool otherDialect = false;
  Dialect foundDialect = Dialect::kNoDialect;
};

// Adds the sessions, volumes and grid of `from` to `into`: the cells as if
// the sessions of both had been booked into one row (activity: one or more,
// and the exact cell counts; direction: how many each way).
void MergeActivityRow(StatRow& into, const StatRow& from);
void MergeDirectionRow(StatRow& into, const StatRow& from);

// A FidoNet address as numbers, ordered zone, net, node, point.
using NodeAddress = FidoAddress;

// The address as binkd writes it: "Z:N/F", with ".P" for a point.
std::string NodeAddressText(const NodeAddress& address);

// What binkd's log tells about the sessions with one node on the analysed day.
struct BinkdNodeCounts {
  std::int64_t inOk = 0, inFailed = 0, outOk = 0, outFailed = 0;
  std::int64_t unreached = 0;  // calls that reached nobody
  std::int64_t filesReceived = 0, filesSent = 0;
  std::int64_t bytesReceived = 0, bytesSent = 0;
  double transferSeconds = 0;  // each file's size over its CPS, summed
  bool operator==(const BinkdNodeCounts&) const = default;
};

// How much of the analysed calendar day the logs that were read cover. A day
// is complete when they reach back before its first minute (a time-stamped
// line of an earlier day of the same year was read or skipped) and every
// session begun on the day was followed to its end on a day that is over. The
// first day of the oldest rotated log, and a run for today, are partial.
struct DayCoverage {
  bool fromStart = false;    // the logs reach back before the day's first minute
  bool toEnd = false;        // the day is over and every session begun on it ended
  std::time_t lastLine = 0;  // the instant of the last time-stamped line read; 0: none
  bool complete() const { return fromStart && toEnd; }
  bool operator==(const DayCoverage&) const = default;
};

// Whether figures built from `offered` may replace figures built from
// `stored`: only when they cover at least as much of the day, never less (a
// run after rotation dropped the day's first lines must not overwrite it).
inline bool CoversAtLeast(const DayCoverage& offered, const DayCoverage& stored) {
  return offered.fromStart >= stored.fromStart && offered.toEnd >= stored.toEnd &&
         offered.lastLine >= stored.lastLine;
}

struct Statistics {
  std::vector<LogSummary> logs;                       // one per MAILERLOG entry, in entry order
  std::map<NodeAddress, BinkdNodeCounts> binkdNodes;  // at most kNodeRowLimit
  BinkdNodeCounts binkdOtherNodes;                    // the nodes beyond kNodeRowLimit, together
  bool nodeRowsFull = false;                          // sessions were booked as kOtherNodesName
  // binkd's good and failed calls and sessions by node and reason, at most
  // kNodeRowLimit nodes (the link watch asks for its links only).
  LinkDays linkDays;
  StatTable nodeTable;       // one row per remote node, in booking order until sorted
  StatTable lineTable;       // one row per MAILERLOG entry: sessions begun in each half hour
  StatTable directionTable;  // one row per MAILERLOG entry: the direction of those calls
  RunTotals totals;
  DayCoverage coverage;  // how much of the analysed day the logs cover
  // Whether linkDays was kept for the day (binkd's log, read for the link
  // watch or the failure section): a day recorded without it tells nothing
  // about the links.
  bool linksCounted = false;
  SessionState session;
};

// A node name as booked: cut to 23 characters, bytes below 32 replaced by
// "?" (no log text may start a control line in a posted message), the "S"
// of a leading "SEEN-BY:" too, padded with blanks to at least 15.
std::string NodeName(std::string_view name);

// An unmarked row: the name, bars at 16, 20, ..., 60 and 64, zero numbers.
StatRow EmptyRow(std::string_view name15);

// The row named `name` (padded) of the table, made when there is none. With
// `limited` (the node table), once the table holds kNodeRowLimit rows a
// further name shares the row of the other nodes, and nodeRowsFull is set.
std::size_t RowOf(Statistics& statistics, StatTable& table, std::string name, bool limited);

// Adds binkd's counts c to into, sums held at the largest 64-bit value.
void AddBinkdCounts(BinkdNodeCounts& into, const BinkdNodeCounts& c);

// Appends the row pair of MAILERLOG entry entryIndex (from 0): named by its
// lineName, or "Line-Nr %4i" (entryIndex + 1) when the entry names no line.
void NewLineRows(Statistics& statistics, int entryIndex,
                 const std::optional<std::string>& lineName);

// One more session with these volumes (sums held, never wrapped).
void AddSessionToRow(StatRow& row, std::int64_t received, std::int64_t sent);

// Bar or blank -> 0xDE -> 0xDB, which stays.
void MarkActivity(StatRow& row, int position);

// i, I, o, O, x, X by the old mark and the direction of the call.
void MarkDirection(StatRow& row, int position, Direction direction);

// One more session begun in the cell of grid position 16-63, placed by the
// remote (incoming) or by this node.
void CountCell(StatRow& row, int position, Direction direction);

// Finds or creates the node's row (by its whole name) and books into it; a
// node beyond kNodeRowLimit is booked in the row kOtherNodesName.
void BookNodeSession(Statistics& statistics, const std::string& nodeName, std::int64_t received,
                     std::int64_t sent, int position, Direction direction = Direction::kIncoming);

// Books a finished session into the entry's line rows and the node's row;
// does not touch the run totals.
void BookSession(Statistics& statistics, int entryIndex, const std::string& nodeName,
                 Direction direction, TimeCode startCode, std::int64_t received, std::int64_t sent);

// Adds the tables and run totals of `from`, read from a later part of the
// logs, to `into`: node rows by name, line rows by entry, binkd's per-node
// counts by address. The session state and the log summaries stay.
void MergeStatistics(Statistics& into, const Statistics& from);

// The step every dialect reader takes when a session ends: its bytes go into
// the run totals, and it is booked as BookSession does. Counting the session
// itself is left to the reader, since the dialects count it at different
// lines.
void BookEndedSession(Statistics& statistics, int entryIndex, const std::string& nodeName,
                      Direction direction, TimeCode startCode, std::int64_t received,
                      std::int64_t sent);

// The binkd counts of a node, created at its first use; those of a node
// beyond kNodeRowLimit are binkdOtherNodes.
BinkdNodeCounts& BinkdCountsOf(Statistics& statistics, const NodeAddress& address);

// The link day of a node, created at its first use; nullptr for a node
// beyond kNodeRowLimit.
LinkDay* LinkDayOf(Statistics& statistics, const NodeAddress& address);

// A good session with the node, ended at `second`: the failures after the
// last good session start again.
void CountGoodSession(LinkDay& day, std::int64_t second);

// A failed call or session, at `second`, for `reason`, with binkd's text.
void CountLinkFailure(LinkDay& day, LinkReason reason, std::string_view text, std::int64_t second);

// Adds the link day `later`, read from a later part of the logs, to `into`.
void AddLaterLinkDay(LinkDay& into, const LinkDay& later);

}  // namespace zelto
