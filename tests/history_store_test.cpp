/*
 * These tests write days into SQLite store files and check both what the store's functions return
 * and what the file itself holds. SampleDay supplies one known day, whose `extra` bytes tell a
 * replacing day from the stored one, and the Raw helpers reach the file past the store's own code.
 * Interrupted recordings, refused files, damaged rows and older schemas are all made from these
 * pieces. Older schemas are built with SQL, then opened by a reader, which must leave the bytes
 * alone, and after that by a writer, which migrates on opening.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "analysis/statistics.h"
#include "history/cells.h"
#include "history/store.h"
#include "test_support.h"

namespace zelto {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The SQL and the expected texts below spell this date out as '2026-12-14', so the two must change
// together.
constexpr LocalDate kDay{2026, 12, 14};

// Runs SQL on a store file directly, as the sqlite3 tool would.
void RawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper alone; the calling test runs on.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  // The message is allocated by SQLite and has to be released by it, after it has been printed. A
  // null pointer is accepted here.
  sqlite3_free(error);
  sqlite3_close(db);
}

// Gives the first column of the first row, or -1 if the query cannot be prepared or yields no row.
// A count of 0 therefore also proves that the table exists.
std::int64_t RawInteger(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  std::int64_t value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  // The statement goes before the connection, because sqlite3_close refuses to close while a
  // statement is open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

// Like RawInteger, with "(none)" for a query that fails or finds nothing. The column must not be
// NULL, since a string is built from its pointer.
std::string RawText(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  std::string value = "(none)";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

// Aborts without a store, since there would be nothing to return. Called as a statement of its
// own, it opens the file and closes it again at once, which is enough to create a store or migrate
// one.
HistoryStore OpenOrFail(const std::string& path, StoreMode mode = StoreMode::kReadWrite) {
  OpenedStore opened = OpenHistory(path, mode);
  EXPECT_TRUE(opened.status.ok()) << opened.status.Reason();
  if (!opened.store) std::abort();
  return std::move(*opened.store);
}

// A day of two lines: node A called in at 9:05 and at 9:20, this node called
// A at 9:10 and B at 23:50 on the second line; binkd counted both nodes and
// one beyond the row limit.
Statistics SampleDay(std::int64_t extra = 0) {
  // `extra` goes into the bytes received by the first session, so node A holds 1006 + extra and
  // the whole day 3'000'000'001'006 + extra.
  Statistics s;
  NewLineRows(s, 0, std::string("POTS"));
  NewLineRows(s, 1, std::nullopt);
  BookEndedSession(s, 0, "2:2448/400", Direction::kIncoming, 10905, 1000 + extra, 20);
  BookEndedSession(s, 0, "2:2448/400", Direction::kOutgoing, 10910, 5, 7);
  BookEndedSession(s, 0, "2:2448/400", Direction::kIncoming, 10920, 1, 2);
  // The control character at the end of the name is there to be replaced: the stored row shows
  // "2:240/1?".
  BookEndedSession(s, 1, "2:240/1\x01", Direction::kOutgoing, 12350, 3'000'000'000'000, 0);
  s.totals.sessions = 4;
  s.totals.onlineSeconds = 4321;
  // Each field has a value that can be told from most of its neighbours, so swapped columns show
  // up. The last one, 12.625, is exact in binary and survives a REAL column unchanged.
  s.binkdNodes[{2, 2448, 400, 0}] = {2, 1, 1, 0, 3, 4, 5, 1006, 29, 12.625};
  s.binkdNodes[{2, 240, 1, 7}] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0.0};
  s.binkdOtherNodes = {1, 0, 0, 0, 0, 1, 0, 10, 0, 0.5};
  // Covered from the start, covered to the end, and the time of the last line.
  s.coverage = {true, true, 1765753200};
  return s;
}

TEST(HistoryStore, DayRoundTripKeepsExactFigures) {
  TempDir dir;
  HistoryStore store = OpenOrFail(dir.File("zelto.db"));
  ASSERT_EQ(RecordDay(store, kDay, SampleDay()).outcome, RecordOutcome::kRecorded);

  StoredDay day;
  bool found = false;
  ASSERT_TRUE(LoadDay(store, kDay, day, found).ok());
  ASSERT_TRUE(found);
  EXPECT_EQ(day.coverage, (DayCoverage{true, true, 1765753200}));
  EXPECT_EQ(day.totals.sessions, 4);
  // 1000 + 5 + 1 from node A and 3'000'000'000'000 from node B.
  EXPECT_EQ(day.totals.bytesReceived, 3'000'000'001'006);
  EXPECT_EQ(day.totals.bytesSent, 29);
  EXPECT_EQ(day.totals.onlineSeconds, 4321);
  // 9:05 and 9:10 fall in the cell of 9:00 (18), 9:20 in that of 9:30, 23:50
  // in the last one.
  const std::vector<StoredRow> nodes = {
      {"2:2448/400     ", 3, 2, 1, 1006, 29, {{18, 1, 1}, {19, 1, 0}}},
      {"2:240/1?       ", 1, 0, 1, 3'000'000'000'000, 0, {{47, 0, 1}}},
  };
  // The figures equal those of the node rows because A was in contact on the first line alone and
  // B on the second alone.
  const std::vector<StoredRow> lines = {
      {"POTS           ", 3, 2, 1, 1006, 29, {{18, 1, 1}, {19, 1, 0}}},
      {"Line-Nr    2   ", 1, 0, 1, 3'000'000'000'000, 0, {{47, 0, 1}}},
  };
  EXPECT_EQ(day.nodes, nodes);
  EXPECT_EQ(day.lines, lines);
  const Statistics sample = SampleDay();
  EXPECT_EQ(day.binkdNodes, sample.binkdNodes);
  EXPECT_EQ(day.binkdOtherNodes, sample.binkdOtherNodes);

  // A quiet day is a day too: zeros, not a gap.
  Statistics quiet;
  // One line row and no session, so the day has something to store besides its zeros.
  NewLineRows(quiet, 0, std::nullopt);
  ASSERT_EQ(RecordDay(store, {2026, 12, 15}, quiet).outcome, RecordOutcome::kRecorded);
  ASSERT_TRUE(LoadDay(store, {2026, 12, 15}, day, found).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(day.totals.sessions, 0);
  ASSERT_EQ(day.lines.size(), 1u);
  EXPECT_TRUE(day.lines[0].cells.empty());
  // A date that was not recorded is no error: the status is ok and `found` alone tells the
  // difference.
  ASSERT_TRUE(LoadDay(store, {2026, 12, 16}, day, found).ok());
  EXPECT_FALSE(found);
}

TEST(HistoryStore, CellCountsOfMergedStatisticsAddUp) {
  Statistics a = SampleDay(), b = SampleDay();
  // The sums go into `a`.
  MergeStatistics(a, b);
  ASSERT_EQ(a.nodeTable.rows.size(), 2u);
  // Equal cell indexes are added together, not listed twice: {18,1,1} from each day gives
  // {18,2,2}.
  EXPECT_EQ(a.nodeTable.rows[0].cells, (std::vector<CellCount>{{18, 2, 2}, {19, 2, 0}}));
  EXPECT_EQ(a.lineTable.rows[1].cells, (std::vector<CellCount>{{47, 0, 2}}));
}

// Whether a day built from `offered` replaces one built from `stored`.
TEST(HistoryStore, RicherDayIsKeptPoorerRefusedEqualReplaced) {
  // A coverage is read as from start, to end, last line. Losing either flag or ending one second
  // earlier keeps the stored day, while an equal coverage replaces it, so a day can be recorded
  // again from the same log.
  struct Case {
    DayCoverage stored, offered;
    RecordOutcome outcome;
  } const cases[] = {
      {{true, true, 2000}, {false, true, 2000}, RecordOutcome::kKeptStored},
      {{true, true, 2000}, {true, false, 2000}, RecordOutcome::kKeptStored},
      {{true, true, 2000}, {true, true, 1999}, RecordOutcome::kKeptStored},
      {{true, true, 2000}, {true, true, 2000}, RecordOutcome::kRecorded},
      {{false, false, 100}, {true, false, 100}, RecordOutcome::kRecorded},
      {{true, false, 100}, {true, true, 200}, RecordOutcome::kRecorded},
  };
  for (const Case& c : cases) {
    // Each case has a store of its own; otherwise the day left by the case before would decide the
    // outcome.
    TempDir dir;
    HistoryStore store = OpenOrFail(dir.File("zelto.db"));
    // The 7 extra bytes show which of the two days the store holds afterwards: a total ending in
    // 1006 is the first, one ending in 1013 the second.
    Statistics first = SampleDay(), second = SampleDay(7);
    first.coverage = c.stored;
    second.coverage = c.offered;
    ASSERT_EQ(RecordDay(store, kDay, first).outcome, RecordOutcome::kRecorded);
    EXPECT_EQ(RecordDay(store, kDay, second).outcome, c.outcome);
    StoredDay day;
    bool found = false;
    ASSERT_TRUE(LoadDay(store, kDay, day, found).ok());
    const bool replaced = c.outcome == RecordOutcome::kRecorded;
    // Coverage and figures must come from the same day, whichever of the two was kept.
    EXPECT_EQ(day.coverage, replaced ? c.offered : c.stored);
    EXPECT_EQ(day.totals.bytesReceived, replaced ? 3'000'000'001'013 : 3'000'000'001'006);
  }
}

// Checks that the file holds one whole SampleDay, told apart by `extra`. A recording deletes the
// old rows before it writes new ones, so a half-done one would show as missing rows or as figures
// of both days.
void ExpectHoldsSample(const std::string& path, std::int64_t extra) {
  HistoryStore store = OpenOrFail(path);
  StoredDay day;
  bool found = false;
  ASSERT_TRUE(LoadDay(store, kDay, day, found).ok());
  ASSERT_TRUE(found);
  EXPECT_EQ(day.nodes.size(), 2u);
  EXPECT_EQ(day.lines.size(), 2u);
  ASSERT_FALSE(day.nodes.empty());
  EXPECT_EQ(day.nodes[0].received, 1006 + extra);
  EXPECT_EQ(day.binkdNodes.size(), 2u);
  EXPECT_EQ(RawInteger(path, "SELECT count(*) FROM row, json_each(row.cells)"), 6);
  // Two nodes and the one row for the nodes beyond the limit.
  EXPECT_EQ(RawInteger(path, "SELECT count(*) FROM binkd"), 3);
}

// A run killed at any statement of a recording leaves the old day whole;
// the next open rolls the journal back.
TEST(HistoryStore, KilledRecordingLeavesTheOldDayWhole) {
  TempDir dir;
  const std::string path = dir.File("zelto.db");
  {
    // This store is closed again before the first fork, because an SQLite connection must not be
    // carried into a child process.
    HistoryStore store = OpenOrFail(path);
    ASSERT_EQ(RecordDay(store, kDay, SampleDay()).outcome, RecordOutcome::kRecorded);
  }
  // The number of the statement to stop at grows until a recording gets through untouched, so the
  // loop needs no count of the statements and follows when one is added.
  for (int statement = 0;; ++statement) {
    SCOPED_TRACE(statement);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child opens the store for itself and leaves by _exit, so neither the test framework's
    // exit handlers nor the destructor of `dir`, which belongs to the parent, run in it.
    if (child == 0) {
      OpenedStore opened = OpenHistory(path, StoreMode::kReadWrite);
      if (!opened.store) _exit(2);
      // With true the process ends at the given statement; the test after this one passes false
      // and gets a failed statement instead.
      const Recorded r = RecordDayStopping(*opened.store, kDay, SampleDay(7), {statement, true});
      _exit(r.outcome == RecordOutcome::kRecorded ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The stop is an exit with code 9, not a signal. The child's own codes are 0, 2 and 3, so they
    // cannot be taken for it.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) {
      ExpectHoldsSample(path, 7);
      // Without this bound a stop that had no effect would let the very first recording through,
      // and the test would pass having tried nothing.
      EXPECT_GT(statement, 10);
      break;
    }
    // This has to be an ASSERT: a child that keeps ending with 2 or 3 would otherwise keep the
    // loop running without end.
    ASSERT_EQ(WEXITSTATUS(status), 9);
    ExpectHoldsSample(path, 0);
  }
}

// A statement that fails (disk full, I/O error) rolls the day back too, and
// the store stays usable.
TEST(HistoryStore, FailedStatementRollsTheDayBack) {
  TempDir dir;
  const std::string path = dir.File("zelto.db");
  HistoryStore store = OpenOrFail(path);
  ASSERT_EQ(RecordDay(store, kDay, SampleDay()).outcome, RecordOutcome::kRecorded);
  // BEGIN, the stored coverage, four deletes, the day, the node rows, the
  // line rows, three binkd rows, COMMIT.
  for (int statement : {0, 1, 3, 7, 8, 10, 12}) {
    // Counted from 0, these are BEGIN, the stored coverage, the second delete, the node rows, the
    // line rows, the second binkd row and COMMIT.
    const Recorded r = RecordDayStopping(store, kDay, SampleDay(7), {statement, false});
    EXPECT_EQ(r.outcome, RecordOutcome::kFailed) << statement;
    EXPECT_FALSE(r.status.ok());
  }
  ExpectHoldsSample(path, 0);
  // Recorded through the same connection on purpose: a transaction left open by one of the
  // failures would make this BEGIN fail.
  EXPECT_EQ(RecordDay(store, kDay, SampleDay(7)).outcome, RecordOutcome::kRecorded);
}

TEST(HistoryStore, ForeignOrNewerFilesAreRefusedAndKept) {
  TempDir dir;
  const std::string text = dir.File("text.db"), other = dir.File("other.db");
  const std::string newer = dir.File("newer.db");
  // Plain text, which lacks the header of an SQLite file.
  WriteFile(text, std::string(3000, 'x') + "\n");
  // A sound SQLite database, but with tables and an application id that are not the store's.
  RawSql(other, "CREATE TABLE mail (id INTEGER); INSERT INTO mail VALUES (1);");
  { OpenOrFail(newer); }
  // The store is otherwise a proper one; the schema number alone makes it too new.
  RawSql(newer, "PRAGMA user_version = " + std::to_string(kHistorySchema + 1));
  struct Case {
    std::string path, reason;
  } const cases[] = {
      {text, "not a history store"},
      {other, "not a history store (a database of another program)"},
      {newer, "history store of a newer schema"},
  };
  for (const Case& c : cases) {
    const std::string before = ReadFile(c.path);
    // Read-write comes first, as the mode that could change the file; the bytes are compared after
    // both.
    for (StoreMode mode : {StoreMode::kReadWrite, StoreMode::kReadOnly}) {
      OpenedStore opened = OpenHistory(c.path, mode);
      EXPECT_FALSE(opened.store.has_value()) << c.path;
      // rfind with position 0 looks at the start of the text alone, so the reason may go on after
      // the expected words.
      EXPECT_EQ(opened.status.Reason().rfind(c.reason, 0), 0u) << opened.status.Reason();
    }
    EXPECT_EQ(ReadFile(c.path), before) << c.path;
    EXPECT_FALSE(test::Exists(c.path + "-journal"));
  }
}

TEST(HistoryStore, NewStoreIsGroupReadableAndReadOnlyCreatesNothing) {
  TempDir dir;
  const std::string path = dir.File("zelto.db");
  // Opening for reading must fail on a missing file and must not leave an empty one behind.
  EXPECT_FALSE(OpenHistory(path, StoreMode::kReadOnly).store.has_value());
  EXPECT_FALSE(test::Exists(path));
  // Under this mask a file created in the usual way would lose its group bits and end as 0600, so
  // 0640 below shows that the mode is set regardless of the mask.
  const mode_t old = umask(077);
  { OpenOrFail(path); }
  // The mask belongs to the whole process and would otherwise affect the tests that follow.
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // The same number as 1514490964, which the hand-made store of the next test writes in decimal.
  EXPECT_EQ(RawInteger(path, "PRAGMA application_id"), 0x5A454C54);
  EXPECT_EQ(RawInteger(path, "PRAGMA user_version"), kHistorySchema);
}

// The first released schema, made by hand as that program made it.
TEST(HistoryStore, OlderSchemaIsMigratedByAWriterOnly) {
  TempDir dir;
  const std::string path = dir.File("zelto.db");
  // The SQL is written out in full instead of being derived from the present schema, so that later
  // schema changes cannot alter this starting point. Without the application id and version at its
  // end the file would not count as a store of schema 1.
  RawSql(path,
         "CREATE TABLE day (date TEXT PRIMARY KEY, from_start INTEGER NOT NULL,"
         " to_end INTEGER NOT NULL, last_line INTEGER NOT NULL, sessions INTEGER NOT NULL,"
         " bytes_received INTEGER NOT NULL, bytes_sent INTEGER NOT NULL,"
         " online_seconds INTEGER NOT NULL, node_rows_full INTEGER NOT NULL);"
         "CREATE TABLE row (date TEXT NOT NULL, kind INTEGER NOT NULL, ord INTEGER NOT NULL,"
         " name BLOB NOT NULL, sessions INTEGER NOT NULL, sessions_in INTEGER NOT NULL,"
         " sessions_out INTEGER NOT NULL, received INTEGER NOT NULL, sent INTEGER NOT NULL,"
         " PRIMARY KEY (date, kind, ord)) WITHOUT ROWID;"
         "CREATE TABLE cell (date TEXT NOT NULL, kind INTEGER NOT NULL, ord INTEGER NOT NULL,"
         " cell INTEGER NOT NULL, sessions_in INTEGER NOT NULL, sessions_out INTEGER NOT NULL,"
         " PRIMARY KEY (date, kind, ord, cell)) WITHOUT ROWID;"
         "CREATE TABLE binkd (date TEXT NOT NULL, other INTEGER NOT NULL, zone INTEGER NOT NULL,"
         " net INTEGER NOT NULL, node INTEGER NOT NULL, point INTEGER NOT NULL,"
         " in_ok INTEGER NOT NULL, in_failed INTEGER NOT NULL, out_ok INTEGER NOT NULL,"
         " out_failed INTEGER NOT NULL, unreached INTEGER NOT NULL,"
         " files_received INTEGER NOT NULL, files_sent INTEGER NOT NULL,"
         " bytes_received INTEGER NOT NULL, bytes_sent INTEGER NOT NULL,"
         " transfer_seconds REAL NOT NULL,"
         " PRIMARY KEY (date, other, zone, net, node, point)) WITHOUT ROWID;"
         "INSERT INTO day VALUES ('2026-12-14', 1, 1, 1765753200, 9, 100, 200, 300, 0);"
         "PRAGMA application_id = 1514490964; PRAGMA user_version = 1;");
  {
    HistoryStore reader = OpenOrFail(path, StoreMode::kReadOnly);
    StoreSummary summary;
    ASSERT_TRUE(SummariseHistory(reader, summary).ok());
    // The reader reports the schema it finds in the file, not the one the program writes.
    EXPECT_EQ(summary.schema, 1);
  }
  EXPECT_EQ(RawInteger(path, "PRAGMA user_version"), 1);
  { OpenOrFail(path); }
  // Opening for writing was enough to migrate; no day had to be recorded.
  EXPECT_EQ(RawInteger(path, "PRAGMA user_version"), kHistorySchema);
  // Schema 1 had neither `posting` nor `serial`. A missing table would give -1, so 0 means the
  // migration created them empty.
  EXPECT_EQ(RawInteger(path, "SELECT count(*) FROM posting"), 0);
  EXPECT_EQ(RawInteger(path, "SELECT count(*) FROM serial"), 0);
  EXPECT_EQ(RawInteger(path, "SELECT sessions FROM day WHERE date = '2026-12-14'"), 9);
}

// A period's summed rows, one line each: name, sessions, bytes, cells.
std::string RowsText(const StatTable& table) {
  // Names keep their padding and rows their order, so two equal texts mean the same rows in the
  // same sequence.
  std::string text;
  for (const StatRow& row : table.rows) {
    text += row.name + " " + std::to_string(row.sessions) + " " + std::to_string(row.received) +
            " " + std::to_string(row.sent) + " " + PackCells(row.cells) + "\n";
  }
  return text;
}

// Turns a store of this schema back into one of schema 3, which kept the
// node rows in the table `row` beside the line rows, a row each, and had no
// link figures.
void MakeThirdSchema(const std::string& path) {
  // The order matters. The view `row` must go before `lines` can take over its name, and `nodes`
  // can be dropped only after its JSON has been unpacked. Each array element becomes a row of kind
  // 0 with its position as `ord`; elements 0 to 6 are name, sessions, in, out, received, sent and
  // cells. The name is cast because that schema kept it as a BLOB.
  RawSql(path,
         "ALTER TABLE day DROP COLUMN links;"
         "DROP TABLE link_day; DROP TABLE link_state; DROP TABLE link_alert;"
         "DROP VIEW row; ALTER TABLE lines RENAME TO row;"
         "INSERT INTO row SELECT nodes.date, 0, n.key, CAST(json_extract(n.value, '$[0]') AS BLOB),"
         " json_extract(n.value, '$[1]'), json_extract(n.value, '$[2]'),"
         " json_extract(n.value, '$[3]'), json_extract(n.value, '$[4]'),"
         " json_extract(n.value, '$[5]'), json_extract(n.value, '$[6]')"
         " FROM nodes, json_each(nodes.rows) AS n;"
         "DROP TABLE nodes; PRAGMA user_version = 3;");
}

// A store of the third schema: a reader that may not change it reads it as
// it is; a writer packs each day's node rows into one row of `nodes`, and
// the view `row` shows the rows as that schema's table held them.
TEST(HistoryStore, NodeRowsOfThirdSchemaAreReadAndPacked) {
  TempDir dir;
  const std::string path = dir.File("zelto.db");
  StoredDay recorded;
  bool found = false;
  {
    HistoryStore store = OpenOrFail(path);
    ASSERT_EQ(RecordDay(store, kDay, SampleDay()).outcome, RecordOutcome::kRecorded);
    ASSERT_EQ(RecordDay(store, {2026, 12, 15}, SampleDay(7)).outcome, RecordOutcome::kRecorded);
    // Read back before the file is turned into the old schema, as the yardstick for both later
    // openings.
    ASSERT_TRUE(LoadDay(store, kDay, recorded, found).ok());
  }
  MakeThirdSchema(path);
  // Used on the old table and later on the view of the same name, so it names columns both have.
  // The inner ORDER BY fixes the sequence; without it the two texts could differ through row order
  // alone.
  const std::string rowsSql =
      "SELECT group_concat(date || ' ' || kind || ' ' || ord || ' ' || rtrim(name) || ' ' ||"
      " sessions || ' ' || sessions_in || ' ' || sessions_out || ' ' || received || ' ' || sent"
      " || ' ' || cells, ';') FROM (SELECT * FROM row ORDER BY date, kind, ord)";
  const std::string rows = RawText(path, rowsSql);
  // Taken after the change to schema 3 and before the reader, so that a single byte written by the
  // reader would show.
  const std::string before = ReadFile(path);
  PeriodFigures period;
  {
    HistoryStore reader = OpenOrFail(path, StoreMode::kReadOnly);
    EXPECT_EQ(reader.schema(), 3);
    StoredDay day;
    ASSERT_TRUE(LoadDay(reader, kDay, day, found).ok());
    EXPECT_EQ(day.nodes, recorded.nodes);
    EXPECT_EQ(day.lines, recorded.lines);
    // Both days are summed from the old layout here, for comparison with the packed one below.
    ASSERT_TRUE(LoadPeriod(reader, {kDay, {2026, 12, 15}}, period).ok());
  }
  EXPECT_EQ(ReadFile(path), before);
  {
    HistoryStore writer = OpenOrFail(path);
    EXPECT_EQ(writer.schema(), kHistorySchema);
    StoredDay day;
    ASSERT_TRUE(LoadDay(writer, kDay, day, found).ok());
    EXPECT_EQ(day.nodes, recorded.nodes);
    EXPECT_EQ(day.lines, recorded.lines);
    PeriodFigures packed;
    ASSERT_TRUE(LoadPeriod(writer, {kDay, {2026, 12, 15}}, packed).ok());
    // The layout must not change a sum: rows, order and cells are the same before and after
    // packing.
    EXPECT_EQ(RowsText(packed.statistics.nodeTable), RowsText(period.statistics.nodeTable));
    EXPECT_EQ(RowsText(packed.statistics.lineTable), RowsText(period.statistics.lineTable));
    // Twice 3'000'000'000'000, plus 1006 for the first day and 1013 for the second.
    EXPECT_EQ(packed.statistics.totals.bytesReceived, 6'000'000'002'019);
  }
  EXPECT_EQ(RawInteger(path, "PRAGMA user_version"), kHistorySchema);
  // One array per node in the order of `ord`: name, sessions, in, out, received, sent, then the
  // cells as nested arrays. MakeThirdSchema and the damage cases below rely on this form.
  EXPECT_EQ(RawText(path, "SELECT rows FROM nodes WHERE date = '2026-12-14'"),
            "[[\"2:2448/400     \",3,2,1,1006,29,[[18,1,1],[19,1,0]]],"
            "[\"2:240/1?       \",1,0,1,3000000000000,0,[[47,0,1]]]]");
  // Kind 0 marks node rows, and after the migration these live in `nodes` alone.
  EXPECT_EQ(RawInteger(path, "SELECT count(*) FROM lines WHERE kind = 0"), 0);
  EXPECT_EQ(RawText(path, rowsSql), rows);
}

// A store of the second schema, which kept a row per cell, made from a day
// recorded now: a reader that may not change it reads the cells as they are
// (a cell beyond the grid passed over, as that program's readers did); a
// writer packs them into their rows and drops the cell table.
TEST(HistoryStore, CellTableOfSecondSchemaIsReadAndPacked) {
  TempDir dir;
  const std::string path = dir.File("zelto.db");
  StoredDay recorded;
  bool found = false;
  {
    HistoryStore store = OpenOrFail(path);
    ASSERT_EQ(RecordDay(store, kDay, SampleDay()).outcome, RecordOutcome::kRecorded);
    ASSERT_TRUE(LoadDay(store, kDay, recorded, found).ok());
  }
  // Schema 2 is reached by way of schema 3, whose `row` table still has the `cells` column to
  // unpack.
  MakeThirdSchema(path);
  // Each element of `cells` becomes a row of its own: [18,1,1] turns into cell 18 with one session
  // in and one out. The added cell 48 belongs to node B and lies past the last half hour, 47. The
  // column is dropped once its content has been copied.
  RawSql(path,
         "CREATE TABLE cell (date TEXT NOT NULL, kind INTEGER NOT NULL, ord INTEGER NOT NULL,"
         " cell INTEGER NOT NULL, sessions_in INTEGER NOT NULL, sessions_out INTEGER NOT NULL,"
         " PRIMARY KEY (date, kind, ord, cell)) WITHOUT ROWID;"
         "INSERT INTO cell SELECT date, kind, ord, c.value ->> 0, c.value ->> 1, c.value ->> 2"
         " FROM row, json_each(row.cells) AS c;"
         "INSERT INTO cell VALUES ('2026-12-14', 0, 1, 48, 5, 5);"
         "ALTER TABLE row DROP COLUMN cells; PRAGMA user_version = 2;");
  // The six cells of the sample day and the added one.
  ASSERT_EQ(RawInteger(path, "SELECT count(*) FROM cell"), 7);
  const std::string before = ReadFile(path);
  {
    HistoryStore reader = OpenOrFail(path, StoreMode::kReadOnly);
    EXPECT_EQ(reader.schema(), 2);
    StoredDay day;
    ASSERT_TRUE(LoadDay(reader, kDay, day, found).ok());
    // Equal to the day as recorded, so cell 48 was left out and did not make the reading fail.
    EXPECT_EQ(day.nodes, recorded.nodes);
    EXPECT_EQ(day.lines, recorded.lines);
    PeriodFigures period;
    ASSERT_TRUE(LoadPeriod(reader, {kDay, kDay}, period).ok());
    ASSERT_EQ(period.statistics.nodeTable.rows.size(), 2u);
    // Node A is row 1 here and row 0 in the stored day, because a period sorts its rows by name
    // and a day keeps the order of booking.
    EXPECT_EQ(period.statistics.nodeTable.rows[1].cells, recorded.nodes[0].cells);
  }
  EXPECT_EQ(ReadFile(path), before);
  {
    HistoryStore writer = OpenOrFail(path);
    EXPECT_EQ(writer.schema(), kHistorySchema);
    StoredDay day;
    ASSERT_TRUE(LoadDay(writer, kDay, day, found).ok());
    // Packing leaves out cell 48 as well; otherwise node B would have a second cell.
    EXPECT_EQ(day.nodes, recorded.nodes);
    EXPECT_EQ(day.lines, recorded.lines);
  }
  EXPECT_EQ(RawInteger(path, "PRAGMA user_version"), kHistorySchema);
  EXPECT_EQ(RawInteger(path, "SELECT count(*) FROM sqlite_master WHERE name = 'cell'"), 0);
  // Node rows come first, then line rows, as the view gives them.
  EXPECT_EQ(RawText(path, "SELECT group_concat(cells, ' ') FROM row"),
            "[[18,1,1],[19,1,0]] [[47,0,1]] [[18,1,1],[19,1,0]] [[47,0,1]]");
}

// Rows that cannot be read (a store damaged or edited by hand) are a
// failure of the reading, never figures made up from part of them; the sums
// of a period (no cells) pass over the cells of a row.
TEST(HistoryStore, DamagedRowsAreAReadFailure) {
  struct Case {
    // The first and third damage break the JSON of the whole `nodes` text, in which the cells are
    // nested, so even the sums cannot be read. The second leaves sound JSON with a cell past 47,
    // which is noticed only when cells are wanted. The fourth breaks the separate `cells` column
    // of a line row, which the sums do not read.
    const char* damage;
    bool sumsRead;
  } const cases[] = {
      {"UPDATE nodes SET rows = substr(rows, 1, 40)", false},
      {"UPDATE nodes SET rows = replace(rows, '[[18,1,1]', '[[48,1,1]')", true},
      {"UPDATE nodes SET rows = replace(rows, '[[18,1,1]', '[[18,1')", false},
      {"UPDATE lines SET cells = '[[18,1,1],[19,1' WHERE ord = 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    TempDir dir;
    const std::string path = dir.File("zelto.db");
    {
      HistoryStore store = OpenOrFail(path);
      ASSERT_EQ(RecordDay(store, kDay, SampleDay()).outcome, RecordOutcome::kRecorded);
    }
    // The store was closed before the damage is done, and is opened for reading alone afterwards.
    RawSql(path, c.damage);
    HistoryStore store = OpenOrFail(path, StoreMode::kReadOnly);
    StoredDay day;
    bool found = false;
    const Status loaded = LoadDay(store, kDay, day, found);
    EXPECT_FALSE(loaded.ok());
    // The reason has to name the date, so that the damaged day can be found in a store of many.
    EXPECT_NE(loaded.Reason().find("2026-12-14"), std::string::npos) << loaded.Reason();
    PeriodFigures period;
    const Status full = LoadPeriod(store, {kDay, kDay}, period);
    EXPECT_FALSE(full.ok());
    EXPECT_NE(full.Reason().find("2026-12-14"), std::string::npos) << full.Reason();
    EXPECT_EQ(LoadPeriod(store, {kDay, kDay}, period, PeriodDetail::kSums).ok(), c.sumsRead);
  }
}

TEST(HistoryStore, OlderDaysAreDroppedAndGapsShown) {
  TempDir dir;
  HistoryStore store = OpenOrFail(dir.File("zelto.db"));
  Statistics partial = SampleDay();
  // Missing its start is enough to make a day partial; it still counts as recorded and is no gap.
  partial.coverage.fromStart = false;
  for (LocalDate day : {LocalDate{2026, 1, 1}, LocalDate{2026, 1, 2}, LocalDate{2026, 1, 5}}) {
    ASSERT_EQ(RecordDay(store, day, day.day == 5 ? partial : SampleDay()).outcome,
              RecordOutcome::kRecorded);
  }
  // The given date itself stays: 1 January goes and 2 January is kept.
  ASSERT_TRUE(DropDaysBefore(store, {2026, 1, 2}).ok());
  StoreSummary summary;
  ASSERT_TRUE(SummariseHistory(store, summary).ok());
  EXPECT_EQ(summary.schema, kHistorySchema);
  EXPECT_EQ(summary.days, (std::vector<LocalDate>{{2026, 1, 2}, {2026, 1, 5}}));
  EXPECT_EQ(summary.partial, (std::vector<LocalDate>{{2026, 1, 5}}));
  // Gaps are looked for between the stored days, so 3 and 4 January form one range and the dropped
  // 1 January none.
  EXPECT_EQ(summary.gaps, (std::vector<DayRange>{{{2026, 1, 3}, {2026, 1, 4}}}));
  // The rows of a dropped day must go along with its entry in `day`; the view covers node and line
  // rows at once.
  EXPECT_EQ(RawInteger(dir.File("zelto.db"), "SELECT count(*) FROM row WHERE date < '2026-01-02'"),
            0);
}

}  // namespace
}  // namespace zelto
