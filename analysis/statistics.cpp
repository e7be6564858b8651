/*
 * Books mailer sessions into the rows of the node, line and direction tables and merges such
 * statistics from separately read parts of the logs. A session ending goes through
 * BookEndedSession, which adds its bytes to the run totals, then BookSession for the line rows and
 * BookNodeSession for the node row. Node rows are found by padded name through NameIndex, which
 * stores row numbers, so reordering rows makes its entries stale. Line rows are found by entry
 * number and must exist before a session is booked. Merging keeps the same marks and limits, and
 * expects `from` to be the later part.
 */
#include "analysis/statistics.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "analysis/binkd_reasons.h"
#include "frame/text.h"

namespace zelto {

// Counts the boundaries at or before the time, starting from 16. For 9:05 (10905) the boundaries
// 0:15 to 8:45 have passed, 18 of them, which gives position 34. With 47 boundaries the result
// stays within 16-63 whatever the code.
int GridColumn(TimeCode code) {
  // Cells are centred on the full and half hours: the boundaries are the
  // quarter past and quarter to of every hour, from 0:15 to 23:15.
  int position = 16;
  for (int boundary = 0; boundary < 47; ++boundary) {
    const int minutes = 15 + 30 * boundary;
    // The boundary is turned into a time code before comparing: 525 minutes is 8:45, or 10845.
    if (10000 + 100 * (minutes / 60) + minutes % 60 <= code) ++position;
  }
  return position;
}

// Applying this to its own result changes nothing, so a name that is already padded may be passed
// through again, as BookNodeSession does.
std::string NodeName(std::string_view name) {
  std::string out(name.substr(0, kNodeNameLimit));
  for (char& c : out) {
    // Without the cast, a signed char would make bytes from 128 on negative, and letters of the
    // upper half would turn into "?".
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  // A node row begins with its name, and a tosser takes every echomail line
  // that begins with "SEEN-BY:" for a seen-by line, drops it from the text
  // and keeps the echomail from the nodes it names. A remote system names
  // itself in the log, so such a name loses its first letter.
  if (out.starts_with("SEEN-BY:")) out[0] = '?';
  // Padding is limited to short names because resize would also cut a name of 16 to 23 characters
  // back to 15.
  if (out.size() < kNodeNameLength) out.resize(kNodeNameLength, ' ');
  return out;
}

StatRow EmptyRow(std::string_view name15) {
  StatRow row;
  row.name = std::string(name15);
  row.grid = std::string(49, ' ');
  // Position 64 is the last of the 49 characters. The inner bars lie on real cells, one every two
  // hours, and are overwritten when such a cell is marked.
  for (int position = 16; position <= 64; position += 4) GridCell(row, position) = kBar;
  return row;
}

// Rows are appended, not placed at entryIndex, so the calls must come in entry order from 0. Both
// tables grow together, which lets BookSession use one index for both.
void NewLineRows(Statistics& statistics, int entryIndex,
                 const std::optional<std::string>& lineName) {
  // The fallback fills the name column exactly: 8 characters, a number of 4 and 3 blanks make 15.
  const std::string name =
      lineName ? NodeName(*lineName) : Format("Line-Nr %4i   ", entryIndex + 1);
  statistics.lineTable.rows.push_back(EmptyRow(name));
  statistics.directionTable.rows.push_back(EmptyRow(name));
}

void AddSessionToRow(StatRow& row, std::int64_t received, std::int64_t sent) {
  row.sessions = SaturatingAdd(row.sessions, 1);
  row.received = SaturatingAdd(row.received, received);
  row.sent = SaturatingAdd(row.sent, sent);
}

void MarkActivity(StatRow& row, int position) {
  char& cell = GridCell(row, position);
  if (cell == kHalfBlock)
    cell = kFullBlock;
  else if (cell != kFullBlock)
    cell = kHalfBlock;
}

// Small letters stand for one call, capitals for two or more one way; "x" is one each way and "X"
// both ways with at least three in all. Calls in, out, in therefore give "i", "x", "X", and "X" no
// longer changes.
void MarkDirection(StatRow& row, int position, Direction direction) {
  const bool outgoing = direction == Direction::kOutgoing;
  char& cell = GridCell(row, position);
  switch (cell) {
    case 'X':
      break;
    case 'x':
      cell = 'X';
      break;
    case 'i':
      cell = outgoing ? 'x' : 'I';
      break;
    case 'I':
      cell = outgoing ? 'X' : 'I';
      break;
    case 'o':
      cell = outgoing ? 'O' : 'x';
      break;
    case 'O':
      cell = outgoing ? 'O' : 'X';
      break;
    default:
      cell = outgoing ? 'o' : 'i';
      break;
  }
}

void CountCell(StatRow& row, int position, Direction direction) {
  // The position must be 16-63; the stored cell is then 0-47.
  const auto cell = static_cast<std::uint8_t>(position - 16);
  // Sessions are booked in the order of the log, so their cell is nearly
  // always the last one counted, or a new one behind it.
  auto at = row.cells.end();
  while (at != row.cells.begin() && std::prev(at)->cell >= cell) --at;
  // `at` is now the first entry not below the cell, so inserting there keeps the order that
  // AddCellCounts relies on. With cells 3 and 10 counted, cell 7 goes in before 10.
  if (at == row.cells.end() || at->cell != cell) at = row.cells.insert(at, CellCount{cell, 0, 0});
  std::int64_t& count = direction == Direction::kOutgoing ? at->out : at->in;
  count = SaturatingAdd(count, 1);
}

namespace {

// Folds the upper half of a 64-bit hash into the lower. The widening before the shift keeps it
// defined where size_t has 32 bits, since shifting by the full width is not.
std::uint32_t NameHash(std::string_view name) {
  const std::size_t h = std::hash<std::string_view>{}(name);
  return static_cast<std::uint32_t>(h ^ (static_cast<std::uint64_t>(h) >> 32));
}

}  // namespace

// Probes slot by slot from the hash's place until the name or a free slot turns up. Add keeps at
// least half the slots free, so the loop ends.
std::size_t NameIndex::Find(std::string_view name, const std::vector<StatRow>& rows) const {
  if (slots_.empty()) return npos;
  const std::uint32_t hash = NameHash(name);
  // The number of slots is a power of two (16, then doubled), so the mask replaces a division.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return npos;
    if (static_cast<std::uint32_t>(slot >> 32) != hash) continue;
    const std::size_t row = static_cast<std::uint32_t>(slot) - std::size_t{1};
    // Equal hash parts do not prove equal names, so the row's own name decides; on a mismatch the
    // probe goes on.
    if (row < rows.size() && rows[row].name == name) return row;
  }
}

// Must start at the same slot as Find, or the entry would not be found again. It needs a free
// slot, which Add provides first.
void NameIndex::Place(std::uint64_t slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = slot;
}

void NameIndex::Add(std::string_view name, std::size_t row) {
  // At most half the slots in use, so that probes stay short.
  if ((size_ + 1) * 2 > slots_.size()) {
    // After the swap, slots_ is the larger empty array and `old` holds the former entries. The
    // first name makes 16 slots; the ninth makes 32, since 9 * 2 exceeds 16. Each slot carries its
    // hash, so moving it needs no names.
    std::vector<std::uint64_t> old(std::max<std::size_t>(16, slots_.size() * 2), 0);
    old.swap(slots_);
    for (const std::uint64_t slot : old) {
      if (slot != 0) Place(slot);
    }
  }
  // The row is stored plus one so that row 0 with a hash of 0 is not mistaken for a free slot.
  Place(std::uint64_t{NameHash(name)} << 32 | static_cast<std::uint32_t>(row + 1));
  ++size_;
}

void NameIndex::clear() {
  slots_.clear();
  size_ = 0;
}

// Returns a row number instead of a reference, because a later push_back may move the rows.
std::size_t RowOf(Statistics& statistics, StatTable& table, std::string name, bool limited) {
  std::size_t found = table.index.Find(name, table.rows);
  // Names that already have a row are still found at the limit; a new one is redirected. The
  // shared row comes on top of the limit, so the table can hold kNodeRowLimit + 1 rows.
  if (found == NameIndex::npos && limited && table.rows.size() >= kNodeRowLimit) {
    statistics.nodeRowsFull = true;
    name = NodeName(kOtherNodesName);
    found = table.index.Find(name, table.rows);
  }
  if (found == NameIndex::npos) {
    table.rows.push_back(EmptyRow(name));
    found = table.rows.size() - 1;
    table.index.Add(name, found);
  }
  return found;
}

// The row of the node named `name` (a padded node name).
static std::size_t NodeRowOf(Statistics& statistics, std::string name) {
  return RowOf(statistics, statistics.nodeTable, std::move(name), true);
}

void AddBinkdCounts(BinkdNodeCounts& into, const BinkdNodeCounts& c) {
  into.inOk = SaturatingAdd(into.inOk, c.inOk);
  into.inFailed = SaturatingAdd(into.inFailed, c.inFailed);
  into.outOk = SaturatingAdd(into.outOk, c.outOk);
  into.outFailed = SaturatingAdd(into.outFailed, c.outFailed);
  into.unreached = SaturatingAdd(into.unreached, c.unreached);
  into.filesReceived = SaturatingAdd(into.filesReceived, c.filesReceived);
  into.filesSent = SaturatingAdd(into.filesSent, c.filesSent);
  into.bytesReceived = SaturatingAdd(into.bytesReceived, c.bytesReceived);
  into.bytesSent = SaturatingAdd(into.bytesSent, c.bytesSent);
  // A floating-point sum does not wrap, so it is added plainly.
  into.transferSeconds += c.transferSeconds;
}

void BookNodeSession(Statistics& statistics, const std::string& nodeName, std::int64_t received,
                     std::int64_t sent, int position, Direction direction) {
  // The reference holds because no row is added before the function ends.
  StatRow& row = statistics.nodeTable.rows[NodeRowOf(statistics, NodeName(nodeName))];
  AddSessionToRow(row, received, sent);
  MarkActivity(row, position);
  CountCell(row, position, direction);
}

void BookSession(Statistics& statistics, int entryIndex, const std::string& nodeName,
                 Direction direction, TimeCode startCode, std::int64_t received,
                 std::int64_t sent) {
  const int position = GridColumn(startCode);
  const auto entry = static_cast<std::size_t>(entryIndex);
  // An entry without a row, or a negative index, which becomes a huge number here, skips the line
  // row; the node row below is booked all the same.
  if (entry < statistics.lineTable.rows.size()) {
    AddSessionToRow(statistics.lineTable.rows[entry], received, sent);
    MarkActivity(statistics.lineTable.rows[entry], position);
    CountCell(statistics.lineTable.rows[entry], position, direction);
  }
  if (entry < statistics.directionTable.rows.size()) {
    AddSessionToRow(statistics.directionTable.rows[entry], received, sent);
    MarkDirection(statistics.directionTable.rows[entry], position, direction);
  }
  BookNodeSession(statistics, nodeName, received, sent, position, direction);
}

void BookEndedSession(Statistics& statistics, int entryIndex, const std::string& nodeName,
                      Direction direction, TimeCode startCode, std::int64_t received,
                      std::int64_t sent) {
  RunTotals& totals = statistics.totals;
  totals.bytesReceived = SaturatingAdd(totals.bytesReceived, received);
  totals.bytesSent = SaturatingAdd(totals.bytesSent, sent);
  BookSession(statistics, entryIndex, nodeName, direction, startCode, received, sent);
}

namespace {

// A cell's sessions as the marks count them: one, or two for "two or more".
int ActivityCount(char cell) { return cell == kHalfBlock ? 1 : cell == kFullBlock ? 2 : 0; }

// A direction cell's sessions each way; "X" stands for both ways and three or
// more in all, which (2, 1) gives again.
struct DirectionCount {
  int in = 0, out = 0;
};

DirectionCount DirectionOf(char cell) {
  switch (cell) {
    case 'i':
      return {1, 0};
    case 'I':
      return {2, 0};
    case 'o':
      return {0, 1};
    case 'O':
      return {0, 2};
    case 'x':
      return {1, 1};
    case 'X':
      return {2, 1};
    default:
      return {};
  }
}

// `empty` is the character to keep when there are no calls, so bars and blanks survive a merge.
// "I" with "o" counts as (2, 1) and gives "X"; "i" with "o" gives "x".
char DirectionCell(DirectionCount n, char empty) {
  if (n.in > 0 && n.out > 0) return n.in + n.out == 2 ? 'x' : 'X';
  if (n.in > 0) return n.in == 1 ? 'i' : 'I';
  if (n.out > 0) return n.out == 1 ? 'o' : 'O';
  return empty;
}

void AddRowNumbers(StatRow& into, const StatRow& from) {
  into.sessions = SaturatingAdd(into.sessions, from.sessions);
  into.received = SaturatingAdd(into.received, from.received);
  into.sent = SaturatingAdd(into.sent, from.sent);
}

// The cell counts of both rows, in cell order.
void AddCellCounts(StatRow& into, const StatRow& from) {
  if (from.cells.empty()) return;
  std::vector<CellCount> sum;
  sum.reserve(into.cells.size() + from.cells.size());
  auto a = into.cells.cbegin();
  auto b = from.cells.cbegin();
  // Merges two lists that are each in cell order, adding up cells found in both: 3, 10 with 10, 12
  // gives 3, 10, 12. The end of a list is tested before its iterator is read.
  while (a != into.cells.cend() || b != from.cells.cend()) {
    if (b == from.cells.cend() || (a != into.cells.cend() && a->cell < b->cell)) {
      sum.push_back(*a++);
    } else if (a == into.cells.cend() || b->cell < a->cell) {
      sum.push_back(*b++);
    } else {
      sum.push_back({a->cell, SaturatingAdd(a->in, b->in), SaturatingAdd(a->out, b->out)});
      ++a, ++b;
    }
  }
  into.cells = std::move(sum);
}

}  // namespace

void MergeActivityRow(StatRow& into, const StatRow& from) {
  AddRowNumbers(into, from);
  AddCellCounts(into, from);
  for (std::size_t i = 0; i < into.grid.size() && i < from.grid.size(); ++i) {
    const int n = ActivityCount(into.grid[i]) + ActivityCount(from.grid[i]);
    // A count of 0 leaves the bar or blank alone, which also preserves the closing bar. Two half
    // blocks make a full one.
    if (n > 0) into.grid[i] = n == 1 ? kHalfBlock : kFullBlock;
  }
}

// Leaves the exact cell counts out, as BookSession books none into direction rows.
void MergeDirectionRow(StatRow& into, const StatRow& from) {
  AddRowNumbers(into, from);
  for (std::size_t i = 0; i < into.grid.size() && i < from.grid.size(); ++i) {
    const DirectionCount a = DirectionOf(into.grid[i]), b = DirectionOf(from.grid[i]);
    into.grid[i] = DirectionCell({a.in + b.in, a.out + b.out}, into.grid[i]);
  }
}

// The order of the arguments matters for the link days, where a later good session outweighs
// earlier failures. The coverage and linksCounted of `into` stay as they are.
void MergeStatistics(Statistics& into, const Statistics& from) {
  RunTotals& totals = into.totals;
  totals.sessions = SaturatingAdd(totals.sessions, from.totals.sessions);
  totals.bytesReceived = SaturatingAdd(totals.bytesReceived, from.totals.bytesReceived);
  totals.bytesSent = SaturatingAdd(totals.bytesSent, from.totals.bytesSent);
  totals.onlineSeconds = SaturatingAdd(totals.onlineSeconds, from.totals.onlineSeconds);
  // Rows are paired by position, so both sides need the same entries in the same order; surplus
  // rows of `from` are not added.
  for (std::size_t i = 0; i < from.lineTable.rows.size() && i < into.lineTable.rows.size(); ++i) {
    MergeActivityRow(into.lineTable.rows[i], from.lineTable.rows[i]);
  }
  for (std::size_t i = 0;
       i < from.directionTable.rows.size() && i < into.directionTable.rows.size(); ++i) {
    MergeDirectionRow(into.directionTable.rows[i], from.directionTable.rows[i]);
  }
  for (const StatRow& row : from.nodeTable.rows) {
    // The name is already in its padded form and serves as the key directly. The row of the other
    // nodes is merged by its name like the rest.
    MergeActivityRow(into.nodeTable.rows[NodeRowOf(into, row.name)], row);
  }
  for (const auto& [address, counts] : from.binkdNodes) {
    AddBinkdCounts(BinkdCountsOf(into, address), counts);
  }
  AddBinkdCounts(into.binkdOtherNodes, from.binkdOtherNodes);
  for (const auto& [address, day] : from.linkDays) {
    // A node beyond the limit has no link day, and its figures are left out.
    if (LinkDay* found = LinkDayOf(into, address)) AddLaterLinkDay(*found, day);
  }
  into.nodeRowsFull = into.nodeRowsFull || from.nodeRowsFull;
}

BinkdNodeCounts& BinkdCountsOf(Statistics& statistics, const NodeAddress& address) {
  auto& nodes = statistics.binkdNodes;
  // The lookup comes before the [] below, which would itself insert the address and grow the map
  // past the limit.
  if (nodes.size() >= kNodeRowLimit && !nodes.contains(address)) {
    statistics.nodeRowsFull = true;
    return statistics.binkdOtherNodes;
  }
  return nodes[address];
}

LinkDay* LinkDayOf(Statistics& statistics, const NodeAddress& address) {
  auto& days = statistics.linkDays;
  if (days.size() >= kNodeRowLimit && !days.contains(address)) return nullptr;
  return &days[address];
}

// Leaves `failures` alone, which goes on counting the whole day. The -1 means that no failure has
// followed the good session yet.
void CountGoodSession(LinkDay& day, std::int64_t second) {
  day.goodSessions = SaturatingAdd(day.goodSessions, 1);
  day.lastGoodSecond = second;
  day.failuresAfterGood = {};
  day.firstFailedAfterGoodSecond = -1;
}

void CountLinkFailure(LinkDay& day, LinkReason reason, std::string_view text, std::int64_t second) {
  const auto r = static_cast<std::size_t>(reason);
  day.failures[r] = SaturatingAdd(day.failures[r], 1);
  day.failuresAfterGood[r] = SaturatingAdd(day.failuresAfterGood[r], 1);
  // Keeps the first failure after the good session: good at 100, failed at 200 and 300 leaves 200.
  // Second 0 is a valid time, hence the test for a negative value.
  if (day.firstFailedAfterGoodSecond < 0) day.firstFailedAfterGoodSecond = second;
  day.lastReason = reason;
  day.lastReasonText = LinkReasonText(text);
}

void AddLaterLinkDay(LinkDay& into, const LinkDay& later) {
  for (std::size_t r = 0; r < kLinkReasonCount; ++r) {
    into.failures[r] = SaturatingAdd(into.failures[r], later.failures[r]);
  }
  // A good session in the later part ends the earlier run of failures, so the later values replace
  // it. Without one the run goes on: 3 failures and then 2 for the same reason make 5, while a
  // later good session followed by 1 leaves 1.
  if (later.goodSessions > 0) {
    into.goodSessions = SaturatingAdd(into.goodSessions, later.goodSessions);
    into.lastGoodSecond = later.lastGoodSecond;
    into.failuresAfterGood = later.failuresAfterGood;
    into.firstFailedAfterGoodSecond = later.firstFailedAfterGoodSecond;
  } else {
    for (std::size_t r = 0; r < kLinkReasonCount; ++r) {
      into.failuresAfterGood[r] =
          SaturatingAdd(into.failuresAfterGood[r], later.failuresAfterGood[r]);
    }
    // The earlier part's first failure stands, as it came first; the later one counts when there
    // was none.
    if (into.firstFailedAfterGoodSecond < 0) {
      into.firstFailedAfterGoodSecond = later.firstFailedAfterGoodSecond;
    }
  }
  // A later part that names no reason keeps the earlier reason and its text, which are replaced
  // together so that they match.
  if (later.lastReason != LinkReason::kNone) {
    into.lastReason = later.lastReason;
    into.lastReasonText = later.lastReasonText;
  }
}

std::string NodeAddressText(const NodeAddress& address) {
  std::string text = std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
                     std::to_string(address.node);
  // Point 0 is the node itself and is not written: 2:240/5, but 2:240/5.1 for its point 1.
  if (address.point != 0) text += "." + std::to_string(address.point);
  return text;
}

}  // namespace zelto
