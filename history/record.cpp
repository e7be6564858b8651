// The recording of a day into the store, and reading it back.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "history/cells.h"
#include "history/links.h"
#include "history/sqlite.h"
#include "history/store.h"

namespace zelto {

namespace {

// The kind of a row of the `lines` table (node rows, kind 0, are packed
// into `nodes`).
constexpr std::int64_t kLineRow = 1;

// Runs the statements of one recording and counts them, so that the test
// seam can stop it at any one of them.
struct Recorder {
  sqlite3* db;
  RecordStop stop;
  int count = 0;

  bool Stopped() {
    if (count++ != stop.statement) return false;
    if (stop.exitProcess) _exit(9);
    return true;
  }
  bool Step(Statement& statement, bool* row = nullptr) {
    if (Stopped()) return false;
    const bool done = statement.Step(row);
    statement.Reset();
    return done;
  }
  bool Execute(const std::string& sql) { return !Stopped() && zelto::Execute(db, sql); }
};

// The session counts of a row each way, summed over its cells.
void SessionsEachWay(const StatRow& row, std::int64_t& in, std::int64_t& out) {
  in = out = 0;
  for (const CellCount& cell : row.cells) {
    in += cell.in;
    out += cell.out;
  }
}

bool InsertDay(Recorder& recorder, const std::string& date, const Statistics& figures) {
  Statement insert(recorder.db,
                   "INSERT INTO day (date, from_start, to_end, last_line, sessions,"
                   " bytes_received, bytes_sent, online_seconds, node_rows_full, links)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  const DayCoverage& coverage = figures.coverage;
  const RunTotals& totals = figures.totals;
  return insert.BindText(1, date) && insert.Bind(2, coverage.fromStart) &&
         insert.Bind(3, coverage.toEnd) && insert.Bind(4, coverage.lastLine) &&
         insert.Bind(5, totals.sessions) && insert.Bind(6, totals.bytesReceived) &&
         insert.Bind(7, totals.bytesSent) && insert.Bind(8, totals.onlineSeconds) &&
         insert.Bind(9, figures.nodeRowsFull) && insert.Bind(10, figures.linksCounted) &&
         recorder.Step(insert);
}

// Rows go in up to kAtOnce with one statement, the date and kind that they
// share bound once: a day of a busy hub inserts tens of thousands of rows,
// and one statement for many costs little more than one for each.
constexpr std::size_t kAtOnce = 16;

// The INSERT statements of the row table for 1 to kAtOnce rows, each made
// when first needed: the shared values are ?1 (date) and ?2 (kind), the
// kEach further values of row i (from 0) follow from ?(3 + kEach * i) on.
class RowInserts {
 public:
  static constexpr int kEach = 8;

  explicit RowInserts(sqlite3* db) : db_(db) {}

  Statement& For(std::size_t rows) {
    std::unique_ptr<Statement>& insert = statements_[rows];
    if (!insert) {
      std::string sql =
          "INSERT INTO lines (date, kind, ord, name, sessions, sessions_in,"
          " sessions_out, received, sent, cells) VALUES ";
      for (std::size_t i = 0; i < rows; ++i) {
        sql += i == 0 ? "(?1, ?2" : ", (?1, ?2";
        for (int k = 0; k < kEach; ++k) sql += ", ?" + std::to_string(At(i, k));
        sql += ")";
      }
      insert = std::make_unique<Statement>(db_, sql);
    }
    return *insert;
  }

  // The parameter of value k of row i.
  static int At(std::size_t i, int k) { return 3 + kEach * static_cast<int>(i) + k; }

 private:
  sqlite3* db_;
  std::unique_ptr<Statement> statements_[kAtOnce + 1];
};

// The node or line rows `first` to `first + count` of a table, with their
// order in the table and their packed cells.
bool InsertRowValues(Recorder& recorder, RowInserts& inserts, const std::string& date,
                     std::int64_t kind, const StatTable& table, std::size_t first,
                     std::size_t count) {
  Statement& insert = inserts.For(count);
  // The names and packed cells stay until the statement has run: SQLite
  // takes them without a copy.
  std::string cells[kAtOnce];
  bool bound = insert.BindText(1, date) && insert.Bind(2, kind);
  for (std::size_t i = 0; bound && i < count; ++i) {
    const StatRow& stat = table.rows[first + i];
    std::int64_t in = 0, out = 0;
    SessionsEachWay(stat, in, out);
    cells[i] = PackCells(stat.cells);
    bound = insert.Bind(RowInserts::At(i, 0), static_cast<std::int64_t>(first + i)) &&
            insert.BindBlob(RowInserts::At(i, 1), stat.name, false) &&
            insert.Bind(RowInserts::At(i, 2), stat.sessions) &&
            insert.Bind(RowInserts::At(i, 3), in) && insert.Bind(RowInserts::At(i, 4), out) &&
            insert.Bind(RowInserts::At(i, 5), stat.received) &&
            insert.Bind(RowInserts::At(i, 6), stat.sent) &&
            insert.BindText(RowInserts::At(i, 7), cells[i], false);
  }
  return bound && recorder.Step(insert);
}

// The day's node rows, packed into its one row of `nodes`.
bool InsertNodes(Recorder& recorder, const std::string& date, const StatTable& table) {
  std::string packed = "[";
  // About 60 bytes a row with a few cells: reserved once for a busy hub.
  packed.reserve(64 * table.rows.size() + 2);
  for (const StatRow& row : table.rows) {
    std::int64_t in = 0, out = 0;
    SessionsEachWay(row, in, out);
    const std::int64_t figures[] = {row.sessions, in, out, row.received, row.sent};
    AppendPackedRow(packed, row.name, figures, row.cells);
  }
  packed += ']';
  Statement insert(recorder.db, "INSERT INTO nodes (date, rows) VALUES (?1, ?2)");
  return insert.BindText(1, date) && insert.BindText(2, packed, false) && recorder.Step(insert);
}

bool InsertRows(Recorder& recorder, const std::string& date, std::int64_t kind,
                const StatTable& table) {
  RowInserts inserts(recorder.db);
  for (std::size_t first = 0; first < table.rows.size(); first += kAtOnce) {
    const std::size_t count = std::min(kAtOnce, table.rows.size() - first);
    if (!InsertRowValues(recorder, inserts, date, kind, table, first, count)) return false;
  }
  return true;
}

bool InsertBinkd(Recorder& recorder, Statement& insert, const std::string& date, bool other,
                 const NodeAddress& address, const BinkdNodeCounts& counts) {
  const std::int64_t values[] = {counts.inOk,      counts.inFailed,      counts.outOk,
                                 counts.outFailed, counts.unreached,     counts.filesReceived,
                                 counts.filesSent, counts.bytesReceived, counts.bytesSent};
  bool bound = insert.BindText(1, date) && insert.Bind(2, other) && insert.Bind(3, address.zone) &&
               insert.Bind(4, address.net) && insert.Bind(5, address.node) &&
               insert.Bind(6, address.point) && insert.BindReal(16, counts.transferSeconds);
  for (int i = 0; bound && i < 9; ++i) bound = insert.Bind(7 + i, values[i]);
  return bound && recorder.Step(insert);
}

bool InsertBinkdNodes(Recorder& recorder, const std::string& date, const Statistics& figures) {
  Statement insert(recorder.db,
                   "INSERT INTO binkd VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12,"
                   " ?13, ?14, ?15, ?16)");
  for (const auto& [address, counts] : figures.binkdNodes) {
    if (!InsertBinkd(recorder, insert, date, false, address, counts)) return false;
  }
  if (figures.binkdOtherNodes == BinkdNodeCounts{}) return true;
  return InsertBinkd(recorder, insert, date, true, NodeAddress{}, figures.binkdOtherNodes);
}

bool InsertLinkDays(Recorder& recorder, const std::string& date, const Statistics& figures) {
  if (figures.linkDays.empty()) return true;
  Statement insert(recorder.db,
                   std::string("INSERT INTO link_day VALUES (") + kLinkDayParameters + ")");
  for (const auto& [address, linkDay] : figures.linkDays) {
    if (!BindLinkDay(insert, date, address, linkDay) || !recorder.Step(insert)) return false;
  }
  return true;
}

// Whether the store holds the day already, and from which coverage.
bool StoredCoverage(Recorder& recorder, const std::string& date, bool& stored,
                    DayCoverage& coverage) {
  Statement query(recorder.db, "SELECT from_start, to_end, last_line FROM day WHERE date = ?1");
  if (!query.BindText(1, date) || recorder.Stopped() || !query.Step(&stored)) return false;
  if (stored) {
    coverage.fromStart = query.Integer(0) != 0;
    coverage.toEnd = query.Integer(1) != 0;
    coverage.lastLine = static_cast<std::time_t>(query.Integer(2));
  }
  return true;
}

bool DeleteDay(Recorder& recorder, const std::string& date) {
  for (const char* table : {"nodes", "lines", "binkd", "link_day", "day"}) {
    Statement remove(recorder.db, std::string("DELETE FROM ") + table + " WHERE date = ?1");
    if (!remove.BindText(1, date) || !recorder.Step(remove)) return false;
  }
  return true;
}

Recorded FailedRecording(sqlite3* db) {
  Recorded failed{RecordOutcome::kFailed, Failed(EIO, ErrorText(db))};
  const int error = sqlite3_system_errno(db);
  if (error != 0 && sqlite3_errcode(db) != SQLITE_OK) failed.status = Failed(error);
  zelto::Execute(db, "ROLLBACK");
  return failed;
}

}  // namespace

Recorded RecordDayStopping(HistoryStore& store, LocalDate day, const Statistics& figures,
                           RecordStop stop) {
  Recorder recorder{store.db(), stop};
  const std::string date = DateText(day);
  if (!recorder.Execute("BEGIN IMMEDIATE")) return FailedRecording(store.db());
  bool stored = false;
  DayCoverage coverage;
  if (!StoredCoverage(recorder, date, stored, coverage)) return FailedRecording(store.db());
  if (stored && !CoversAtLeast(figures.coverage, coverage)) {
    zelto::Execute(store.db(), "ROLLBACK");
    return {RecordOutcome::kKeptStored, {}};
  }
  const bool done = DeleteDay(recorder, date) && InsertDay(recorder, date, figures) &&
                    InsertNodes(recorder, date, figures.nodeTable) &&
                    InsertRows(recorder, date, kLineRow, figures.lineTable) &&
                    InsertBinkdNodes(recorder, date, figures) &&
                    InsertLinkDays(recorder, date, figures) && recorder.Execute("COMMIT");
  if (!done) return FailedRecording(store.db());
  return {RecordOutcome::kRecorded, {}};
}

Recorded RecordDay(HistoryStore& store, LocalDate day, const Statistics& figures) {
  return RecordDayStopping(store, day, figures, RecordStop{});
}

Status DropDaysBefore(HistoryStore& store, LocalDate oldestKept) {
  Recorder recorder{store.db(), RecordStop{}};
  const std::string date = DateText(oldestKept);
  bool done = recorder.Execute("BEGIN IMMEDIATE");
  for (const char* table : {"nodes", "lines", "binkd", "link_day", "day"}) {
    Statement remove(store.db(), std::string("DELETE FROM ") + table + " WHERE date < ?1");
    done = done && remove.BindText(1, date) && recorder.Step(remove);
  }
  done = done && recorder.Execute("COMMIT");
  return done ? Status{} : FailedRecording(store.db()).status;
}

}  // namespace zelto
