#include "history/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

#include "frame/files.h"
#include "history/cells.h"
#include "history/sqlite.h"

namespace zelto {

namespace {

// Marks the file as ours in the database header ("ZELT"): a SQLite file of
// another program is told apart from a store, and left alone.
constexpr std::int32_t kApplicationId = 0x5A454C54;

// How long a reader waits for the nightly run's commit, and a recording run
// for a reader, before giving up.
constexpr int kBusyMilliseconds = 30000;

// The schema, one step per version: step i brings a store of version i to
// version i + 1. A step is never changed once released; a change of the
// schema is a new step.
const std::string kSchemaSteps[] = {
    // 1: the days, their rows (node and line), the exact counts of each
    // half-hour cell with sessions, and binkd's counts per node.
    "CREATE TABLE day ("
    " date TEXT PRIMARY KEY,"  // YYYY-MM-DD, local
    " from_start INTEGER NOT NULL, to_end INTEGER NOT NULL, last_line INTEGER NOT NULL,"
    " sessions INTEGER NOT NULL, bytes_received INTEGER NOT NULL,"
    " bytes_sent INTEGER NOT NULL, online_seconds INTEGER NOT NULL,"
    " node_rows_full INTEGER NOT NULL);"
    "CREATE TABLE row ("
    " date TEXT NOT NULL, kind INTEGER NOT NULL, ord INTEGER NOT NULL, name BLOB NOT NULL,"
    " sessions INTEGER NOT NULL, sessions_in INTEGER NOT NULL, sessions_out INTEGER NOT NULL,"
    " received INTEGER NOT NULL, sent INTEGER NOT NULL,"
    " PRIMARY KEY (date, kind, ord)) WITHOUT ROWID;"
    "CREATE TABLE cell ("
    " date TEXT NOT NULL, kind INTEGER NOT NULL, ord INTEGER NOT NULL, cell INTEGER NOT NULL,"
    " sessions_in INTEGER NOT NULL, sessions_out INTEGER NOT NULL,"
    " PRIMARY KEY (date, kind, ord, cell)) WITHOUT ROWID;"
    "CREATE TABLE binkd ("
    " date TEXT NOT NULL, other INTEGER NOT NULL,"
    " zone INTEGER NOT NULL, net INTEGER NOT NULL, node INTEGER NOT NULL, point INTEGER NOT NULL,"
    " in_ok INTEGER NOT NULL, in_failed INTEGER NOT NULL, out_ok INTEGER NOT NULL,"
    " out_failed INTEGER NOT NULL, unreached INTEGER NOT NULL,"
    " files_received INTEGER NOT NULL, files_sent INTEGER NOT NULL,"
    " bytes_received INTEGER NOT NULL, bytes_sent INTEGER NOT NULL,"
    " transfer_seconds REAL NOT NULL,"
    " PRIMARY KEY (date, other, zone, net, node, point)) WITHOUT ROWID;",
    // 2: what was posted where (each day or period once per target), and
    // the last MSGID serial of the node.
    "CREATE TABLE posting ("
    " report TEXT NOT NULL, period TEXT NOT NULL, target TEXT NOT NULL,"
    " msgid TEXT NOT NULL, posted INTEGER NOT NULL,"
    " PRIMARY KEY (report, period, target)) WITHOUT ROWID;"
    "CREATE TABLE serial (name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;",
    // 3: the cells of a row packed into the row itself (history/cells.h),
    // where a row per cell made a month of a busy hub slow to read back.
    std::string("ALTER TABLE row ADD COLUMN cells TEXT NOT NULL DEFAULT '[]';"
                "UPDATE row SET cells = ") +
        kCellsOfCellTable + ";DROP TABLE cell;",
    // 4: a day's node rows packed into one row of `nodes` (history/cells.h),
    // the line rows kept apart in `lines`; the view `row` shows both as the
    // table of that name held them before. The node rows of the stores'
    // days are packed by PackStoredNodeRows between this and the next step.
    "ALTER TABLE row RENAME TO lines;"
    "CREATE TABLE nodes (date TEXT PRIMARY KEY, rows TEXT NOT NULL);",
    // 5: the link watch: what binkd's log told of each node on a day (good
    // sessions, failed calls and sessions by reason, all of the day and
    // after its last good session, the latest failure's reason and text),
    // whether a day was recorded with them at all, the state each expected
    // link was last found in, and the alerts sent about a change of it.
    "ALTER TABLE day ADD COLUMN links INTEGER NOT NULL DEFAULT 0;"
    "CREATE TABLE link_day ("
    " date TEXT NOT NULL,"
    " zone INTEGER NOT NULL, net INTEGER NOT NULL, node INTEGER NOT NULL, point INTEGER NOT NULL,"
    " good_sessions INTEGER NOT NULL, last_good_second INTEGER NOT NULL,"
    " first_failed_after_good_second INTEGER NOT NULL,"
    " wrong_password INTEGER NOT NULL, busy INTEGER NOT NULL, not_allowed INTEGER NOT NULL,"
    " no_connect INTEGER NOT NULL, timeout INTEGER NOT NULL, cut_off INTEGER NOT NULL,"
    " other INTEGER NOT NULL,"
    " wrong_password_after_good INTEGER NOT NULL, busy_after_good INTEGER NOT NULL,"
    " not_allowed_after_good INTEGER NOT NULL, no_connect_after_good INTEGER NOT NULL,"
    " timeout_after_good INTEGER NOT NULL, cut_off_after_good INTEGER NOT NULL,"
    " other_after_good INTEGER NOT NULL,"
    " last_reason INTEGER NOT NULL, last_reason_text BLOB NOT NULL,"
    " PRIMARY KEY (date, zone, net, node, point)) WITHOUT ROWID;"
    "CREATE TABLE link_state ("
    " zone INTEGER NOT NULL, net INTEGER NOT NULL, node INTEGER NOT NULL, point INTEGER NOT NULL,"
    " health INTEGER NOT NULL, since TEXT NOT NULL, reason INTEGER NOT NULL,"
    " reason_text BLOB NOT NULL, evaluated TEXT NOT NULL,"
    " PRIMARY KEY (zone, net, node, point)) WITHOUT ROWID;"
    "CREATE TABLE link_alert ("
    " zone INTEGER NOT NULL, net INTEGER NOT NULL, node INTEGER NOT NULL, point INTEGER NOT NULL,"
    " health INTEGER NOT NULL, since TEXT NOT NULL, target TEXT NOT NULL,"
    " msgid TEXT NOT NULL, sent INTEGER NOT NULL,"
    " PRIMARY KEY (zone, net, node, point, health, since, target)) WITHOUT ROWID;",
};

// What follows step 4 once the node rows are packed.
constexpr const char* kAfterPacking =
    "DELETE FROM lines WHERE kind = 0;"
    "CREATE VIEW row (date, kind, ord, name, sessions, sessions_in, sessions_out, received,"
    " sent, cells) AS"
    " SELECT nodes.date, 0, n.key, json_extract(n.value, '$[0]'), json_extract(n.value, '$[1]'),"
    " json_extract(n.value, '$[2]'), json_extract(n.value, '$[3]'),"
    " json_extract(n.value, '$[4]'), json_extract(n.value, '$[5]'),"
    " json_extract(n.value, '$[6]') FROM nodes, json_each(nodes.rows) AS n"
    " UNION ALL SELECT date, kind, ord, name, sessions, sessions_in, sessions_out, received,"
    " sent, cells FROM lines;";
static_assert(std::extent_v<decltype(kSchemaSteps)> == kHistorySchema);

Status StoreFailure(std::string why) { return Failed(EIO, std::move(why)); }

// Creates a missing store file: mode 0640 whatever the umask, so that the
// group (a monitoring user) may read it, and run as root owned like its
// directory. An existing file, or a symbolic link, stays as it is.
Status CreateStoreFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (fd < 0) return errno == EEXIST ? Status{} : FailedWithErrno();
  (void)!fchmod(fd, 0640);
  OwnLikeDirectory(fd, path);
  close(fd);
  return {};
}

// The header's application id and schema version; false when the file is no
// SQLite database at all.
bool ReadStamp(sqlite3* db, std::int64_t& applicationId, std::int64_t& version,
               std::int64_t& objects) {
  return QueryInteger(db, "PRAGMA application_id", applicationId) &&
         QueryInteger(db, "PRAGMA user_version", version) &&
         QueryInteger(db, "SELECT count(*) FROM sqlite_master", objects);
}

// Packs the node rows of every stored day, as the row table of schema 3
// held them (now `lines`), into the day's row of `nodes`; their cells are
// taken over as they were written.
bool PackStoredNodeRows(sqlite3* db) {
  Statement rows(db,
                 "SELECT date, name, sessions, sessions_in, sessions_out, received, sent, cells"
                 " FROM lines WHERE kind = 0 ORDER BY date, ord");
  Statement insert(db, "INSERT INTO nodes (date, rows) VALUES (?1, ?2)");
  std::string date, packed;
  const auto flush = [&] {
    packed += ']';
    const bool done = insert.BindText(1, date) && insert.BindText(2, packed) && insert.Step();
    insert.Reset();
    return done;
  };
  bool row = false, done = true;
  while (done && (done = rows.Step(&row)) && row) {
    if (rows.View(0) != date) {
      done = date.empty() || flush();
      date = rows.View(0);
      packed = "[";
    }
    const std::int64_t figures[] = {rows.Integer(2), rows.Integer(3), rows.Integer(4),
                                    rows.Integer(5), rows.Integer(6)};
    AppendPackedRow(packed, rows.View(1), figures, rows.View(7));
  }
  return done && (date.empty() || flush());
}

// Brings the store to kHistorySchema in one transaction, from the version it
// holds when the transaction has begun (another run may have done it).
Status Migrate(sqlite3* db) {
  if (!Execute(db, "BEGIN IMMEDIATE")) return StoreFailure(ErrorText(db));
  std::int64_t applicationId = 0, version = 0, objects = 0;
  bool done = ReadStamp(db, applicationId, version, objects);
  for (std::int64_t step = version; done && step < kHistorySchema; ++step) {
    done = Execute(db, kSchemaSteps[step]);
    if (step == 3) done = done && PackStoredNodeRows(db) && Execute(db, kAfterPacking);
  }
  done = done && Execute(db, "PRAGMA application_id = " + std::to_string(kApplicationId)) &&
         Execute(db, "PRAGMA user_version = " + std::to_string(kHistorySchema)) &&
         Execute(db, "COMMIT");
  if (done) return {};
  Status failed = StoreFailure(ErrorText(db));
  Execute(db, "ROLLBACK");
  return failed;
}

// Whether the open file is a store this program can use, bringing an older
// one up to date when it may write; `schema` is the version it then has.
Status AcceptStore(sqlite3* db, StoreMode mode, int& schema) {
  std::int64_t applicationId = 0, version = 0, objects = 0;
  if (!ReadStamp(db, applicationId, version, objects)) {
    return StoreFailure("not a history store (" + ErrorText(db) + ")");
  }
  const bool empty = applicationId == 0 && version == 0 && objects == 0;
  if (!empty && applicationId != kApplicationId) {
    return StoreFailure("not a history store (a database of another program)");
  }
  if (version > kHistorySchema) {
    return StoreFailure("history store of a newer schema (" + std::to_string(version) +
                        "; this program knows " + std::to_string(kHistorySchema) + ")");
  }
  schema = static_cast<int>(version);
  if (mode == StoreMode::kReadOnly) {
    return empty ? StoreFailure("holds no history yet") : Status{};
  }
  schema = kHistorySchema;
  return version < kHistorySchema || empty ? Migrate(db) : Status{};
}

}  // namespace

HistoryStore::~HistoryStore() { sqlite3_close_v2(db_); }

HistoryStore& HistoryStore::operator=(HistoryStore&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    schema_ = other.schema_;
  }
  return *this;
}

OpenedStore OpenHistory(const std::string& path, StoreMode mode) {
  OpenedStore opened;
  if (mode == StoreMode::kReadWrite) {
    opened.status = CreateStoreFile(path);
    if (!opened.status.ok()) return opened;
  }
  // Never SQLITE_OPEN_CREATE: the file was made above, with its mode and
  // owner, or a read-only open finds none.
  const int flags = (mode == StoreMode::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  HistoryStore store(db);
  if (rc != SQLITE_OK) {
    const int error = sqlite3_system_errno(db);
    opened.status = error != 0 ? Failed(error) : StoreFailure(ErrorText(db));
    return opened;
  }
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  sqlite3_extended_result_codes(db, 1);
  int schema = kHistorySchema;
  opened.status = AcceptStore(db, mode, schema);
  if (opened.status.ok()) opened.store = HistoryStore(store.Release(), schema);
  return opened;
}

}  // namespace zelto
