// Reading the store: a stored day's figures, and what --check shows of it.
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#include "history/cells.h"
#include "history/sqlite.h"
#include "history/store.h"

namespace zelto {

namespace {

Status ReadFailure(sqlite3* db) { return Failed(EIO, ErrorText(db)); }

// Succeeds only when all three numbers convert: "2026-03-25" gives 2026, 3 and 25, while "2026-03"
// yields two and is refused.
bool ParseDate(const std::string& text, LocalDate& date) {
  return std::sscanf(text.c_str(), "%d-%d-%d", &date.year, &date.month, &date.day) == 3;
}

// False means that SQLite failed. A day the store lacks is a success with found false, which lets
// LoadDay skip the other tables without reporting an error.
bool LoadTotals(sqlite3* db, const std::string& date, StoredDay& stored, bool& found) {
  Statement query(db,
                  "SELECT from_start, to_end, last_line, sessions, bytes_received, bytes_sent,"
                  " online_seconds, node_rows_full FROM day WHERE date = ?1");
  if (!query.BindText(1, date) || !query.Step(&found)) return false;
  if (!found) return true;
  stored.coverage = {query.Integer(0) != 0, query.Integer(1) != 0,
                     static_cast<std::time_t>(query.Integer(2))};
  stored.totals = {query.Integer(3), query.Integer(4), query.Integer(5), query.Integer(6)};
  stored.nodeRowsFull = query.Integer(7) != 0;
  return true;
}

// Appends rows in their recorded order, kind 0 to the nodes and any other kind to the lines. The
// table and cells column depend on the schema, so their names are joined into the SQL, while the
// date is bound.
bool LoadRows(HistoryStore& store, const std::string& date, StoredDay& stored,
              std::string& damage) {
  Statement rows(store.db(), std::string("SELECT kind, name, sessions, sessions_in, sessions_out,"
                                         " received, sent, ") +
                                 CellsColumn(store.schema()) + " FROM " + RowTable(store.schema()) +
                                 " WHERE date = ?1 ORDER BY kind, ord");
  bool row = false, stepped = rows.BindText(1, date);
  // The loop ends with stepped true after the last row and false on an SQLite error, so returning
  // stepped tells the two apart.
  while (stepped && (stepped = rows.Step(&row)) && row) {
    auto& table = rows.Integer(0) == 0 ? stored.nodes : stored.lines;
    StoredRow& into = table.emplace_back(StoredRow{rows.Bytes(1),
                                                   rows.Integer(2),
                                                   rows.Integer(3),
                                                   rows.Integer(4),
                                                   rows.Integer(5),
                                                   rows.Integer(6),
                                                   {}});
    // The view lies in SQLite's memory and lasts only until the next Step, so the cells are
    // unpacked within this pass.
    if (!UnpackCells(rows.View(7), into.cells)) {
      damage = "the cells of a row of " + date + " are damaged";
      return false;
    }
  }
  return stepped;
}

// The day's node rows, packed into one row of `nodes` (a store of schema 4
// on; an older one holds them in its row table).
bool LoadNodes(HistoryStore& store, const std::string& date, StoredDay& stored,
               std::string& damage) {
  if (store.schema() < 4) return true;
  Statement query(store.db(), "SELECT rows FROM nodes WHERE date = ?1");
  bool row = false;
  if (!query.BindText(1, date) || !query.Step(&row)) return false;
  // A day without a packed row simply has no node rows; that is no failure.
  if (!row) return true;
  PackedRows rows = ReadPackedRows(query.View(0));
  PackedRow packed;
  while (NextPackedRow(rows, packed)) {
    stored.nodes.push_back({packed.name, packed.sessions, packed.sessionsIn, packed.sessionsOut,
                            packed.received, packed.sent, packed.cells});
  }
  // NextPackedRow stops at damage as well as at the end, so the flag must be checked after the
  // loop. Rows read before the damage stay in stored.
  if (rows.damaged) damage = "the node rows of " + date + " are damaged";
  return !rows.damaged;
}

bool LoadBinkd(sqlite3* db, const std::string& date, StoredDay& stored) {
  Statement query(db,
                  "SELECT other, zone, net, node, point, in_ok, in_failed, out_ok, out_failed,"
                  " unreached, files_received, files_sent, bytes_received, bytes_sent,"
                  " transfer_seconds FROM binkd WHERE date = ?1");
  bool row = false, stepped = query.BindText(1, date);
  while (stepped && (stepped = query.Step(&row)) && row) {
    const NodeAddress address{
        static_cast<int>(query.Integer(1)), static_cast<int>(query.Integer(2)),
        static_cast<int>(query.Integer(3)), static_cast<int>(query.Integer(4))};
    // A row flagged as other fills the single shared count and its address is ignored; the rest
    // are keyed by address, the entry being created on first use.
    BinkdNodeCounts& counts =
        query.Integer(0) != 0 ? stored.binkdOtherNodes : stored.binkdNodes[address];
    counts = {query.Integer(5),  query.Integer(6),  query.Integer(7),  query.Integer(8),
              query.Integer(9),  query.Integer(10), query.Integer(11), query.Integer(12),
              query.Integer(13), query.Real(14)};
  }
  return stepped;
}

}  // namespace

// A missing day returns success with found false and stored empty. After a failure stored may be
// partly filled, so check the status before using it.
Status LoadDay(HistoryStore& store, LocalDate day, StoredDay& stored, bool& found) {
  stored = StoredDay{};
  const std::string date = DateText(day);
  // One read transaction, so that a recording between the queries cannot
  // mix two versions of the day.
  if (!Execute(store.db(), "BEGIN")) return ReadFailure(store.db());
  std::string damage;
  const bool done =
      LoadTotals(store.db(), date, stored, found) &&
      (!found || (LoadNodes(store, date, stored, damage) && LoadRows(store, date, stored, damage) &&
                  LoadBinkd(store.db(), date, stored)));
  // The status is made before COMMIT, which would replace the connection's error text. Damage has
  // its own message because SQLite reports no error for it. COMMIT runs after a failure too, so
  // the read transaction does not stay open.
  Status status = done ? Status{} : damage.empty() ? ReadFailure(store.db()) : Failed(EIO, damage);
  Execute(store.db(), "COMMIT");
  return status;
}

// Lists the stored days, the gaps between them and the days not covered from start to end. Each
// day is compared only with the one before it, so the query must return them in date order.
Status SummariseHistory(HistoryStore& store, StoreSummary& summary) {
  summary = StoreSummary{};
  std::int64_t schema = 0;
  if (!QueryInteger(store.db(), "PRAGMA user_version", schema)) return ReadFailure(store.db());
  summary.schema = static_cast<int>(schema);
  Statement days(store.db(), "SELECT date, from_start AND to_end FROM day ORDER BY date");
  bool row = false, stepped = true;
  while ((stepped = days.Step(&row)) && row) {
    LocalDate date{};
    if (!ParseDate(days.Bytes(0), date)) continue;
    // With 2026-03-25 followed by 2026-03-28, the 26th is before the 28th, so the gap runs from
    // the 26th to the 27th. Adjacent days give equal dates and no gap; nothing is reported before
    // the first day.
    if (!summary.days.empty() && AddDays(summary.days.back(), 1) < date) {
      summary.gaps.push_back({AddDays(summary.days.back(), 1), AddDays(date, -1)});
    }
    summary.days.push_back(date);
    if (days.Integer(1) == 0) summary.partial.push_back(date);
  }
  return stepped ? Status{} : ReadFailure(store.db());
}

}  // namespace zelto
