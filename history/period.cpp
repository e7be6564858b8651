// Reading a period from the store: every stored day of a stretch of
// calendar days, summed. Each table is read in one query over the date
// range, in the order of its key (date, then row), so that a month of a busy
// hub loads in one pass over each table rather than one lookup per day.
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frame/text.h"
#include "history/cells.h"
#include "history/sqlite.h"
#include "history/store.h"

namespace zelto {

namespace {

constexpr std::int64_t kNodeRow = 0;

struct PeriodReading {
  PeriodFigures& figures;
  std::vector<std::string> days;  // the stored days, in date order, as the queries give them
  std::string damage;             // what is wrong with a stored row that cannot be read
};

Status ReadFailure(sqlite3* db) { return Failed(EIO, ErrorText(db)); }

bool BindRange(Statement& query, const DayRange& range) {
  return query.BindText(1, DateText(range.first)) && query.BindText(2, DateText(range.last));
}

void AddTotals(RunTotals& into, const RunTotals& day) {
  into.sessions = SaturatingAdd(into.sessions, day.sessions);
  into.bytesReceived = SaturatingAdd(into.bytesReceived, day.bytesReceived);
  into.bytesSent = SaturatingAdd(into.bytesSent, day.bytesSent);
  into.onlineSeconds = SaturatingAdd(into.onlineSeconds, day.onlineSeconds);
}

// The days the store holds: their totals, and which of them are partial;
// the days of the range it does not hold are missing.
bool ReadDays(sqlite3* db, PeriodReading& reading) {
  PeriodFigures& figures = reading.figures;
  Statement query(db,
                  "SELECT date, from_start AND to_end, sessions, bytes_received, bytes_sent,"
                  " online_seconds, node_rows_full FROM day WHERE date BETWEEN ?1 AND ?2"
                  " ORDER BY date");
  bool row = false, stepped = BindRange(query, figures.range);
  while (stepped && (stepped = query.Step(&row)) && row) {
    reading.days.push_back(query.Bytes(0));
    AddTotals(figures.statistics.totals,
              {query.Integer(2), query.Integer(3), query.Integer(4), query.Integer(5)});
    figures.statistics.nodeRowsFull |= query.Integer(6) != 0;
    LocalDate date{};
    const bool complete = query.Integer(1) != 0;
    if (!complete && std::sscanf(reading.days.back().c_str(), "%d-%d-%d", &date.year, &date.month,
                                 &date.day) == 3) {
      figures.partial.push_back(date);
    }
  }
  if (!stepped) return false;
  std::size_t held = 0;
  for (LocalDate day = figures.range.first; day <= figures.range.last; day = AddDays(day, 1)) {
    if (held < reading.days.size() && reading.days[held] == DateText(day)) {
      ++held;
    } else {
      figures.missing.push_back(day);
    }
  }
  return true;
}

// Each recorded day's own totals, in date order, for the period's per-day
// figures; kept apart from ReadDays, which sums them.
bool ReadDayFigures(sqlite3* db, PeriodFigures& figures) {
  Statement query(db,
                  "SELECT date, sessions, bytes_received, bytes_sent FROM day"
                  " WHERE date BETWEEN ?1 AND ?2 ORDER BY date");
  bool row = false, stepped = BindRange(query, figures.range);
  while (stepped && (stepped = query.Step(&row)) && row) {
    PeriodDay day;
    if (std::sscanf(query.Bytes(0).c_str(), "%d-%d-%d", &day.date.year, &day.date.month,
                    &day.date.day) != 3) {
      continue;
    }
    day.sessions = query.Integer(1);
    day.bytesReceived = query.Integer(2);
    day.bytesSent = query.Integer(3);
    figures.days.push_back(day);
  }
  return stepped;
}

// Whether the store holds the day of a row's date, looked for from the day
// before on: the rows of a day that is not recorded are left out.
bool HeldDay(const PeriodReading& reading, std::size_t& at, std::string_view date) {
  while (at < reading.days.size() && reading.days[at] < date) ++at;
  return at < reading.days.size() && reading.days[at] == date;
}

// Adds a day's cells (in cell order) to the row's, kept in cell order: one
// walk along both, a cell the row lacks put in its place.
void AddCells(StatRow& row, const std::vector<CellCount>& cells) {
  std::size_t at = 0;
  for (const CellCount& cell : cells) {
    while (at < row.cells.size() && row.cells[at].cell < cell.cell) ++at;
    if (at == row.cells.size() || row.cells[at].cell != cell.cell) {
      row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(at), {cell.cell, 0, 0});
    }
    row.cells[at].in = SaturatingAdd(row.cells[at].in, cell.in);
    row.cells[at].out = SaturatingAdd(row.cells[at].out, cell.out);
  }
}

// The node and line rows, summed by their booked name; with `cells`, their
// half-hour cells too.
bool ReadRows(HistoryStore& store, PeriodReading& reading, bool cells) {
  Statistics& statistics = reading.figures.statistics;
  Statement query(store.db(), std::string("SELECT date, kind, name, sessions, received, sent, ") +
                                  (cells ? CellsColumn(store.schema()) : "NULL") + " FROM " +
                                  RowTable(store.schema()) +
                                  " WHERE date BETWEEN ?1 AND ?2 ORDER BY date, kind, ord");
  std::size_t at = 0;
  std::vector<CellCount> dayCells;
  bool row = false, stepped = BindRange(query, reading.figures.range);
  while (stepped && (stepped = query.Step(&row)) && row) {
    if (!HeldDay(reading, at, query.View(0))) continue;
    const bool node = query.Integer(1) == kNodeRow;
    StatTable& table = node ? statistics.nodeTable : statistics.lineTable;
    StatRow& into = table.rows[RowOf(statistics, table, query.Bytes(2), node)];
    into.sessions = SaturatingAdd(into.sessions, query.Integer(3));
    into.received = SaturatingAdd(into.received, query.Integer(4));
    into.sent = SaturatingAdd(into.sent, query.Integer(5));
    if (!node) ++reading.figures.lineDays;
    if (!cells) continue;
    if (!UnpackCells(query.View(6), dayCells)) {
      reading.damage = "the cells of a row of " + std::string(query.View(0)) + " are damaged";
      return false;
    }
    AddCells(into, dayCells);
  }
  return stepped;
}

// The node rows of a store of schema 4 on, packed a day to a row, summed
// by their booked name as ReadRows sums those of an older one (where they
// come before the day's line rows, which go to a table of their own).
bool ReadNodes(HistoryStore& store, PeriodReading& reading, bool cells) {
  if (store.schema() < 4) return true;
  Statistics& statistics = reading.figures.statistics;
  Statement query(store.db(),
                  "SELECT date, rows FROM nodes WHERE date BETWEEN ?1 AND ?2 ORDER BY date");
  std::size_t at = 0;
  PackedRow packed;
  bool row = false, stepped = BindRange(query, reading.figures.range);
  while (stepped && (stepped = query.Step(&row)) && row) {
    if (!HeldDay(reading, at, query.View(0))) continue;
    PackedRows rows = ReadPackedRows(query.View(1), cells);
    while (NextPackedRow(rows, packed)) {
      StatRow& into =
          statistics.nodeTable.rows[RowOf(statistics, statistics.nodeTable, packed.name, true)];
      into.sessions = SaturatingAdd(into.sessions, packed.sessions);
      into.received = SaturatingAdd(into.received, packed.received);
      into.sent = SaturatingAdd(into.sent, packed.sent);
      AddCells(into, packed.cells);
    }
    if (rows.damaged) {
      reading.damage = "the node rows of " + std::string(query.View(0)) + " are damaged";
      return false;
    }
  }
  return stepped;
}

// binkd's counts per address, summed; beyond kNodeRowLimit addresses the
// further ones go with the other nodes, as on a day.
bool ReadBinkd(sqlite3* db, PeriodReading& reading) {
  Statistics& statistics = reading.figures.statistics;
  Statement query(db,
                  "SELECT other, zone, net, node, point, in_ok, in_failed, out_ok, out_failed,"
                  " unreached, files_received, files_sent, bytes_received, bytes_sent,"
                  " transfer_seconds FROM binkd WHERE date BETWEEN ?1 AND ?2");
  bool row = false, stepped = BindRange(query, reading.figures.range);
  while (stepped && (stepped = query.Step(&row)) && row) {
    const NodeAddress address{
        static_cast<int>(query.Integer(1)), static_cast<int>(query.Integer(2)),
        static_cast<int>(query.Integer(3)), static_cast<int>(query.Integer(4))};
    const BinkdNodeCounts counts{query.Integer(5),  query.Integer(6),  query.Integer(7),
                                 query.Integer(8),  query.Integer(9),  query.Integer(10),
                                 query.Integer(11), query.Integer(12), query.Integer(13),
                                 query.Real(14)};
    const bool other = query.Integer(0) != 0 || (statistics.binkdNodes.size() >= kNodeRowLimit &&
                                                 !statistics.binkdNodes.contains(address));
    AddBinkdCounts(other ? statistics.binkdOtherNodes : statistics.binkdNodes[address], counts);
  }
  return stepped;
}

// The grid marks of a summed row, as a day's would show them: a half block
// for one session in the half hour, a full block for more.
void MarkGrid(StatRow& row) {
  for (const CellCount& cell : row.cells) {
    const std::int64_t sessions = SaturatingAdd(cell.in, cell.out);
    if (sessions > 0) GridCell(row, 16 + cell.cell) = sessions == 1 ? kHalfBlock : kFullBlock;
  }
}

// Node rows in unsigned byte order of their names, as a day's report sorts
// them (std::string compares its bytes as unsigned char).
void SortPeriodNodeRows(StatTable& table) {
  std::sort(table.rows.begin(), table.rows.end(),
            [](const StatRow& a, const StatRow& b) { return a.name < b.name; });
  table.index.clear();
  for (std::size_t i = 0; i < table.rows.size(); ++i) table.index.Add(table.rows[i].name, i);
}

}  // namespace

Status LoadPeriod(HistoryStore& store, DayRange range, PeriodFigures& figures,
                  PeriodDetail detail) {
  figures = PeriodFigures{};
  figures.range = range;
  PeriodReading reading{figures, {}, {}};
  // One read transaction, so that a recording between the queries cannot
  // mix two versions of a day.
  if (!Execute(store.db(), "BEGIN")) return ReadFailure(store.db());
  const bool full = detail == PeriodDetail::kFull;
  const bool done = ReadDays(store.db(), reading) && ReadNodes(store, reading, full) &&
                    ReadRows(store, reading, full) &&
                    (!full || ReadDayFigures(store.db(), figures)) &&
                    (!full || ReadBinkd(store.db(), reading));
  Status status = done                     ? Status{}
                  : reading.damage.empty() ? ReadFailure(store.db())
                                           : Failed(EIO, reading.damage);
  Execute(store.db(), "COMMIT");
  if (!status.ok()) return status;
  for (StatTable* table : {&figures.statistics.nodeTable, &figures.statistics.lineTable}) {
    for (StatRow& row : table->rows) MarkGrid(row);
  }
  SortPeriodNodeRows(figures.statistics.nodeTable);
  return {};
}

}  // namespace zelto
