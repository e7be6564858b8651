/*
 * Keeps the link watch's figures, states and sent alerts in SQLite tables and reads them back. Day
 * figures go in through BindLinkDay, which fills an insert the caller prepared and runs, and come
 * back through LoadLinkHistories as each node's days since its last good session. UpdateLinkStates
 * compares an evaluated watch with the stored states, replaces them and gives the links that went
 * into or out of trouble. For such a change, FindAlert tells whether a target has heard of it and
 * RecordAlert notes that it has. The insert, the readers and the column constants all rest on one
 * column order of link_day.
 */
#include "history/links.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#include "history/sqlite.h"

namespace zelto {

namespace {

// Takes the error text from the connection, so it has to be called before a further statement such
// as COMMIT or ROLLBACK can replace that text.
Status Failure(sqlite3* db) { return Failed(EIO, ErrorText(db)); }

// The copy gives sscanf the terminating zero that a string_view need not have. A failed parse may
// leave some fields written, so the date counts only when this returns true.
bool ParseDate(std::string_view text, LocalDate& date) {
  const std::string copy(text);
  return std::sscanf(copy.c_str(), "%d-%d-%d", &date.year, &date.month, &date.day) == 3;
}

// The first column of a link_day row's failures by reason (wrong password,
// busy, ... other: the reasons after kNone, in their order), and of those
// after the day's last good session.
constexpr int kFailuresColumn = 8;
// kLinkReasonCount includes kNone, which has no column, hence the minus one. The 24 parameters of
// kLinkDayParameters leave room for seven reasons: failures in columns 8-14, those after the last
// good session in 15-21, the last reason in 22 and its text in 23.
constexpr int kFailuresAfterGoodColumn = kFailuresColumn + kLinkReasonCount - 1;
constexpr int kLastReasonColumn = kFailuresAfterGoodColumn + kLinkReasonCount - 1;

// A stored number outside the enum's range reads as kNone, so that the result can index an array
// of kLinkReasonCount entries.
LinkReason ReasonOf(std::int64_t value) {
  return value > 0 && value < static_cast<std::int64_t>(kLinkReasonCount)
             ? static_cast<LinkReason>(value)
             : LinkReason::kNone;
}

// A link_day row read by "SELECT l.*": the node's address and its LinkDay.
LinkDay LinkDayOf(const Statement& row, FidoAddress& address) {
  // Column 0 is the date, which the caller parses itself.
  address = {static_cast<int>(row.Integer(1)), static_cast<int>(row.Integer(2)),
             static_cast<int>(row.Integer(3)), static_cast<int>(row.Integer(4))};
  LinkDay day;
  day.goodSessions = row.Integer(5);
  day.lastGoodSecond = row.Integer(6);
  day.firstFailedAfterGoodSecond = row.Integer(7);
  // Starts at 1 to pass over kNone: reason 1 is read from columns 8 and 15, reason 7 from 14 and
  // 21.
  for (std::size_t r = 1; r < kLinkReasonCount; ++r) {
    day.failures[r] = row.Integer(kFailuresColumn + static_cast<int>(r) - 1);
    day.failuresAfterGood[r] = row.Integer(kFailuresAfterGoodColumn + static_cast<int>(r) - 1);
  }
  day.lastReason = ReasonOf(row.Integer(kLastReasonColumn));
  day.lastReasonText = row.Bytes(kLastReasonColumn + 1);
  return day;
}

// The oldest day recorded with link figures, up to lastDay.
bool LoadOldestLinkDay(sqlite3* db, const std::string& lastDay, LinkHistories& histories) {
  Statement query(db, "SELECT min(date) FROM day WHERE links = 1 AND date <= ?1");
  bool row = false;
  if (!query.BindText(1, lastDay) || !query.Step(&row)) return false;
  // min() gives one row even when no day matches, its value then NULL, so having a row is not
  // enough: the date must parse too.
  histories.anyDay = row && ParseDate(query.View(0), histories.oldestDay);
  return true;
}

// Each node's days from its last good session on (all of them when it had
// none), in date order.
bool LoadLinkDays(sqlite3* db, const std::string& lastDay, LinkHistories& histories) {
  // The day of the last good session is itself included, since calls may have failed later that
  // day. A node with good sessions on days 3 and 5 and failures on 6 and 7 gives days 5, 6 and 7.
  // Dates are compared as text, which needs them written year first with leading zeros.
  Statement query(db,
                  "WITH good AS (SELECT zone, net, node, point,"
                  " max(CASE WHEN good_sessions > 0 THEN date END) AS last_good"
                  " FROM link_day WHERE date <= ?1 GROUP BY zone, net, node, point)"
                  " SELECT l.* FROM link_day AS l JOIN good USING (zone, net, node, point)"
                  " WHERE l.date <= ?1 AND (good.last_good IS NULL OR l.date >= good.last_good)"
                  " ORDER BY l.zone, l.net, l.node, l.point, l.date");
  bool row = false, stepped = query.BindText(1, lastDay);
  // The end of the rows leaves stepped true and row false, while an error leaves stepped false;
  // the return value thus tells the two apart.
  while (stepped && (stepped = query.Step(&row)) && row) {
    LocalDate date{};
    // A row whose date does not parse is left out without failing the whole load.
    if (!ParseDate(query.View(0), date)) continue;
    FidoAddress address;
    const LinkDay day = LinkDayOf(query, address);
    AddLinkDay(histories.links[address], date, day);
  }
  return stepped;
}

// Fills four consecutive parameters from first on; SQLite numbers parameters from 1.
bool BindAddress(Statement& statement, int first, const FidoAddress& address) {
  return statement.Bind(first, address.zone) && statement.Bind(first + 1, address.net) &&
         statement.Bind(first + 2, address.node) && statement.Bind(first + 3, address.point);
}

// A commit in a rollback journal is only certain once the journal's removal
// is on the disk too (see the postings): a state or an alert that a power
// cut undid would be told again.
bool Durable(sqlite3* db) { return Execute(db, "PRAGMA synchronous = EXTRA"); }

// The day a link's current state began.
LocalDate StateSince(const LinkStatus& status, LocalDate evaluated) {
  // A link that is not in trouble but never had a good session has no day of its own to count
  // from, so the evaluated day stands in.
  if (InTrouble(status.health)) return status.troubleSince;
  return status.everGood ? status.lastGoodDay : evaluated;
}

struct StoredState {
  bool found = false;
  LinkHealth health = LinkHealth::kGood;
  std::string evaluated;
};

// False means that the query failed; a link without a stored state returns true with found false.
bool LoadState(sqlite3* db, const FidoAddress& address, StoredState& state) {
  Statement query(db,
                  "SELECT health, evaluated FROM link_state"
                  " WHERE zone = ?1 AND net = ?2 AND node = ?3 AND point = ?4");
  if (!BindAddress(query, 1, address) || !query.Step(&state.found)) return false;
  if (state.found) {
    // These numbers must agree with the LinkHealth values that UpdateState stores by a cast. Any
    // number other than 1 or 2 reads as good.
    state.health = query.Integer(0) == 2   ? LinkHealth::kCritical
                   : query.Integer(0) == 1 ? LinkHealth::kWarning
                                           : LinkHealth::kGood;
    state.evaluated = query.Bytes(1);
  }
  return true;
}

// Keeps the link's state as of the watch's day; a change of state gives
// its LinkChange.
bool UpdateState(sqlite3* db, const LinkStatus& status, const std::string& day, LocalDate evaluated,
                 std::vector<LinkChange>& changes) {
  StoredState stored;
  if (!LoadState(db, status.link.address, stored)) return false;
  // Only a strictly later day wins: with day 10 stored, a watch of day 9 changes nothing, while a
  // second one of day 10 replaces the state.
  if (stored.found && stored.evaluated > day) return true;
  const LocalDate since = StateSince(status, evaluated);
  // Compared before the row is replaced below. Going from warning to critical stores the new
  // health but reports nothing, and running the same watch again finds the new state and reports
  // nothing either.
  if (stored.found && InTrouble(stored.health) != InTrouble(status.health)) {
    changes.push_back(
        {status.link, stored.health, status.health, since, status.mainReason, status.reasonText});
  }
  // The insert names no columns, so the parameters have to follow the table's own order.
  Statement keep(db,
                 "INSERT OR REPLACE INTO link_state VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  return BindAddress(keep, 1, status.link.address) &&
         keep.Bind(5, static_cast<int>(status.health)) && keep.BindText(6, DateText(since)) &&
         keep.Bind(7, static_cast<int>(status.mainReason)) && keep.BindBlob(8, status.reasonText) &&
         keep.BindText(9, day) && keep.Step();
}

}  // namespace

bool BindLinkDay(Statement& insert, std::string_view date, const FidoAddress& address,
                 const LinkDay& linkDay) {
  bool bound = insert.BindText(1, date) && BindAddress(insert, 2, address) &&
               insert.Bind(6, linkDay.goodSessions) && insert.Bind(7, linkDay.lastGoodSecond) &&
               insert.Bind(8, linkDay.firstFailedAfterGoodSecond);
  for (std::size_t r = 1; bound && r < kLinkReasonCount; ++r) {
    const int offset = static_cast<int>(r) - 1;
    // Parameters count from 1 and result columns from 0, hence the extra one: the failures of
    // reason 1 are bound as parameter 9 and read back from column 8.
    bound = insert.Bind(kFailuresColumn + 1 + offset, linkDay.failures[r]) &&
            insert.Bind(kFailuresAfterGoodColumn + 1 + offset, linkDay.failuresAfterGood[r]);
  }
  // Bound as a blob, the text keeps its bytes whatever their encoding.
  return bound && insert.Bind(kLastReasonColumn + 1, static_cast<int>(linkDay.lastReason)) &&
         insert.BindBlob(kLastReasonColumn + 2, linkDay.lastReasonText);
}

Status LoadLinkHistories(HistoryStore& store, LocalDate lastDay, LinkHistories& histories) {
  histories = LinkHistories{};
  // An older store is no error: the histories stay empty and the status is good.
  if (store.schema() < kLinkSchema) return {};
  const std::string date = DateText(lastDay);
  // One read transaction, so that a recording between the queries cannot
  // mix two versions of a day.
  if (!Execute(store.db(), "BEGIN")) return Failure(store.db());
  const bool done =
      LoadOldestLinkDay(store.db(), date, histories) && LoadLinkDays(store.db(), date, histories);
  // Built before the COMMIT, which runs after a failed query too, so that the read transaction
  // does not stay open.
  const Status status = done ? Status{} : Failure(store.db());
  Execute(store.db(), "COMMIT");
  return status;
}

Status NewestLinkDay(HistoryStore& store, LocalDate& day, bool& found) {
  found = false;
  if (store.schema() < kLinkSchema) return {};
  Statement query(store.db(), "SELECT max(date) FROM day WHERE links = 1");
  bool row = false;
  if (!query.Step(&row)) return Failure(store.db());
  found = row && ParseDate(query.View(0), day);
  return {};
}

Status UpdateLinkStates(HistoryStore& store, const LinkWatch& watch,
                        std::vector<LinkChange>& changes) {
  changes.clear();
  sqlite3* db = store.db();
  // SQLite does not let the synchronous setting change inside a transaction, so it comes first.
  // BEGIN IMMEDIATE takes the write lock at once, so no other writer can alter a state between its
  // reading and its replacement.
  if (!Durable(db) || !Execute(db, "BEGIN IMMEDIATE")) return Failure(db);
  const std::string day = DateText(watch.day);
  bool done = true;
  for (const LinkStatus& status : watch.links) {
    // After the first failure the remaining links are passed over, as the whole transaction is
    // undone anyway.
    done = done && UpdateState(db, status, day, watch.day, changes);
  }
  // A COMMIT that fails goes on to the rollback below like any failed update.
  if (done && Execute(db, "COMMIT")) return {};
  const Status failed = Failure(db);
  Execute(db, "ROLLBACK");
  // The changes gathered so far belong to states that were not kept; the next run would find and
  // report them again.
  changes.clear();
  return failed;
}

Status FindAlert(HistoryStore& store, const LinkChange& change, const std::string& target,
                 bool& sent) {
  sent = false;
  Statement find(store.db(),
                 "SELECT 1 FROM link_alert WHERE zone = ?1 AND net = ?2 AND node = ?3"
                 " AND point = ?4 AND health = ?5 AND since = ?6 AND target = ?7");
  // An alert is the same only if address, new health, since and target all match, so trouble that
  // begins on another day is told anew.
  const bool done =
      BindAddress(find, 1, change.link.address) && find.Bind(5, static_cast<int>(change.to)) &&
      find.BindText(6, DateText(change.since)) && find.BindText(7, target) && find.Step(&sent);
  return done ? Status{} : Failure(store.db());
}

Status RecordAlert(HistoryStore& store, const LinkChange& change, const std::string& target,
                   const std::string& msgid, std::time_t sent) {
  // The insert below opens no transaction here, so outside one SQLite commits it by itself, and
  // the setting must be in place before it runs.
  if (!Durable(store.db())) return Failure(store.db());
  Statement record(store.db(),
                   "INSERT OR REPLACE INTO link_alert VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  const bool done =
      BindAddress(record, 1, change.link.address) && record.Bind(5, static_cast<int>(change.to)) &&
      record.BindText(6, DateText(change.since)) && record.BindText(7, target) &&
      record.BindText(8, msgid) && record.Bind(9, static_cast<std::int64_t>(sent)) && record.Step();
  return done ? Status{} : Failure(store.db());
}

}  // namespace zelto
